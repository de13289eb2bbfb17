package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** What a user of the jar sees first: the version, a network's text, and loading the library. */
class PackagingTest {
    /**
     * The child JVM of the library-path tests: prints the version the library reports, or the
     * class and message of the load failure and of its cause, one per line.
     */
    public static void main(String[] args) {
        try (Network net = new Network()) {
            System.out.print(net.getLibraryBuild());
        } catch (UnsatisfiedLinkError e) {
            Throwable cause = e.getCause();
            System.out.print(String.join("\n", e.getClass().getName(), e.getMessage(),
                cause == null ? "no cause" : cause.getClass().getName(), cause == null ? "" : cause.getMessage()));
            System.exit(3);
        }
    }

    /** A finished child JVM: its exit code and standard output, and its standard error for messages. */
    record Child(String exitAndOutput, String errors) {}

    /** PackagingTest.main run in a JVM started in the folder with the options given. */
    static Child runChild(Path folder, List<String> options) throws Exception {
        String classPath = String.join(File.pathSeparator, codeSource(Network.class), codeSource(PackagingTest.class));
        String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        List<String> command = new ArrayList<>(List.of(java, "-cp", classPath));
        command.addAll(options);
        command.add(PackagingTest.class.getName());
        // Standard error goes to a file: the JVM may warn there about a file it tried to load.
        File errors = File.createTempFile("child", ".err");
        try {
            Process child = new ProcessBuilder(command).directory(folder.toFile()).redirectError(errors).start();
            String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            return new Child(child.waitFor() + " " + output, Files.readString(errors.toPath()));
        } finally {
            Files.delete(errors.toPath());
        }
    }

    @Test
    void versionAndText() throws Exception {
        Network net = new Network();
        try {
            assertEquals("2.4.0", net.getLibraryBuild());
            // The test classes share the package, so the jar's manifest is read from the jar itself.
            try (JarFile jar = new JarFile(codeSource(Network.class))) {
                assertEquals(jar.getManifest().getMainAttributes().getValue("Implementation-Version"),
                    net.getLibraryBuild());
            }
            assertEquals("Network Unnamed (0 nodes)", net.toString());
            net.setId("Chest");
            net.addNode(NodeType.CPT.code(), "A");
            assertEquals("Network Chest (1 node)", net.toString());
            net.addNode(NodeType.EQUATION.code(), "B");
            assertEquals("Network Chest (2 nodes)", net.toString());
        } finally {
            net.close();
        }
        assertEquals("Network (closed)", net.toString());
    }

    /** A JVM started in the library's parent folder finds it by a path relative to that folder. */
    @Test
    void relativeLibraryPathIsTakenFromTheWorkingFolder() throws Exception {
        Path library = Path.of(System.getProperty(Wrapper.LIBRARY_PATH_PROPERTY)).toAbsolutePath();
        Path folder = library.getParent().getParent();
        Path relative = folder.relativize(library);
        assertEquals(library.toString(), Wrapper.absoluteLibraryPath(library.toString()));

        Child child = runChild(folder, List.of("-D" + Wrapper.LIBRARY_PATH_PROPERTY + "=" + relative));
        assertEquals("0 2.4.0", child.exitAndOutput(), child.errors());
    }

    /** A library-path setting, and what a JVM started with it says: the version, or the load failure's text. */
    record PathRow(String name, List<String> options, String loaded, String failure) {}

    /**
     * An empty path falls back to java.library.path; a path naming no library, a missing file, or
     * no path and no library on java.library.path fail with an UnsatisfiedLinkError naming the
     * property and the path tried, the JVM's error as its cause.
     */
    @Test
    void libraryPathFallbackAndFailures(@TempDir Path folder) throws Exception {
        Path library = Path.of(System.getProperty(Wrapper.LIBRARY_PATH_PROPERTY)).toAbsolutePath();
        Path notLibrary = Files.writeString(folder.resolve("notALibrary.so"), "not a shared object");
        Path missing = folder.resolve("missing").resolve("libvelom.so");
        String property = "-D" + Wrapper.LIBRARY_PATH_PROPERTY + "=";
        String named = ", the file the system property velom.library.path names: ";
        PathRow[] rows = {
            new PathRow("empty path", List.of(property, "-Djava.library.path=" + library.getParent()), "2.4.0", null),
            new PathRow("no library at the path", List.of(property + notLibrary),
                null, "Can't load the VELOM library from " + notLibrary + named),
            new PathRow("missing file", List.of(property + missing), null,
                "Can't load the VELOM library from " + missing + named),
            new PathRow("no path, none on java.library.path", List.of("-Djava.library.path=" + folder), null,
                "Can't load the VELOM library as velom from java.library.path, the system property "
                    + "velom.library.path naming no file: "),
        };
        for (PathRow row : rows) {
            Child child = runChild(folder, row.options());
            String where = row.name() + ": " + child.errors();
            if (row.loaded() != null) {
                assertEquals("0 " + row.loaded(), child.exitAndOutput(), where);
                continue;
            }
            String[] lines = child.exitAndOutput().split("\n", -1);
            assertEquals(4, lines.length, where + child.exitAndOutput());
            assertEquals("3 java.lang.UnsatisfiedLinkError", lines[0], row.name());
            assertEquals("java.lang.UnsatisfiedLinkError", lines[2], row.name() + ": the cause");
            // The JVM's own text, which names the file or the folders searched, ends the message.
            assertEquals(row.failure() + lines[3], lines[1], row.name());
        }
    }

    private static String codeSource(Class<?> type) throws Exception {
        return Path.of(type.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
    }
}
