package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.List;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;

/** What a user of the jar sees first: the version, a network's text, and loading the library. */
class PackagingTest {
    /** The child JVM of the relative-path test: prints the version the library reports. */
    public static void main(String[] args) {
        try (Network net = new Network()) {
            System.out.print(net.getLibraryBuild());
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

        String classPath = String.join(File.pathSeparator, codeSource(Network.class), codeSource(PackagingTest.class));
        Process child = new ProcessBuilder(List.of(Path.of(System.getProperty("java.home"), "bin", "java").toString(),
            "-cp", classPath, "-D" + Wrapper.LIBRARY_PATH_PROPERTY + "=" + relative, PackagingTest.class.getName()))
            .directory(folder.toFile()).redirectErrorStream(true).start();
        String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, child.waitFor(), output);
        assertEquals("2.4.0", output);
    }

    private static String codeSource(Class<?> type) throws Exception {
        return Path.of(type.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
    }
}
