package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Refusals.engine;
import static velom.Refusals.row;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import velom.learning.DataMatch;
import velom.learning.DataSet;

/** Copies, distributed EM counts, the log's redirection, user-defined functions, relevance, instance counts and confidence intervals. */
class NetworkMiscTest {
    @TempDir Path folder;

    /** A -> B: P(A) = (0.125, 0.875), P(B | A) = ((0.3, 0.7), (0.6, 0.4)). */
    static Network pair() {
        Network net = Fixtures.networkOf("A", "B");
        net.addArc(0, 1);
        net.setNodeDefinition("A", new double[] {0.125, 0.875});
        net.setNodeDefinition("B", new double[] {0.3, 0.7, 0.6, 0.4});
        return net;
    }

    @Test
    void copyAndDistributedEmCounts() {
        try (Network net = pair(); Network copy = net.cloneme()) {
            assertNotEquals(net, copy);
            copy.setNodeDefinition("A", new double[] {0.5, 0.5});
            assertArrayEquals(new double[] {0.125, 0.875}, net.getNodeDefinition("A"), 0);
            assertArrayEquals(new double[] {0.3, 0.7, 0.6, 0.4}, copy.getNodeDefinition("B"), 0);

            // By hand, with B = b0: P(B = b0) = 0.5625, P(A = a0 | b0) = 0.0375 / 0.5625.
            net.setEvidence("B", 0);
            double a0 = 0.0375 / 0.5625, a1 = 0.525 / 0.5625;
            double[] counts = new double[6];
            net.distributedHelperEM(counts);
            assertArrayEquals(new double[] {a0, a1, a0, 0, a1, 0}, counts, 1e-12);
            Refusals.check(() -> Arrays.toString(net.getNodeDefinition("B")),
                row("null counts", () -> net.distributedHelperEM(null), "missing counts array"),
                row("short counts", () -> net.distributedHelperEM(new double[5]), "Counts array too short: 6 values needed"));
        }
    }

    @Test
    void logRedirectionUserFunctionsAndRelevance() throws IOException {
        try (Network net = pair()) {
            Path log = folder.resolve("engine.log");
            String invalid = "Invalid file descriptor, only 1 (stdout) or 2 (stderr) are valid";
            Refusals.check(() -> "",
                engine("descriptor 3", () -> net.redirectLog(3), -2, "RedirectToFile", invalid),
                engine("descriptor 0", () -> net.redirectLog(0), -2, "RedirectToFile", invalid),
                engine("folder that does not exist", () -> net.redirectLog(OverloadsTest.UNOPENABLE_LOG), -103,
                    "RedirectToFile", "Cannot open the log file for writing: " + OverloadsTest.UNOPENABLE_LOG),
                row("null path", () -> net.redirectLog((String) null), "Unexpected null Java string."));
            Files.writeString(log, "before\n");
            net.redirectLog(log.toString());
            VELOMException failure = assertThrows(VELOMException.class, () -> net.readString("not a network"));
            // The log keeps nothing now: the message has no detail, the file has the entries.
            assertEquals("VELOM error " + failure.getErrorCode() + " in function ReadString", failure.getMessage());
            // Replacing the redirect closes the file; entries are appended.
            net.redirectLog(folder.resolve("second.log").toString());
            String written = Files.readString(log);
            assertTrue(written.startsWith("before\n" + failure.getErrorCode() + ": "), written);

            assertArrayEquals(new String[0], net.getExtFunctions());
            net.setExtFunctions(new String[] {"twice(x) = 2*x", "sq(x) = x*x"});
            String[] functions = net.getExtFunctions();
            assertEquals(2, functions.length);
            VELOMException refused = assertThrows(VELOMException.class,
                () -> net.setExtFunctions(new String[] {"ok(x) = x", "bad(x) = x +"}));
            assertTrue(refused.getMessage().startsWith("VELOM error -4 in function SetExtFunctions. Error in function #1 at position "),
                refused.getMessage());
            assertArrayEquals(functions, net.getExtFunctions());
            Refusals.check(() -> Arrays.toString(net.getExtFunctions()),
                row("null definitions", () -> net.setExtFunctions(null), "Function definition array cannot be null"),
                row("null definition", () -> net.setExtFunctions(new String[] {null}), "Unexpected null Java string."));

            for (boolean on : new boolean[] {true, false, true}) {
                net.setRelevanceEnabled(on);
                assertEquals(on, net.isRelevanceEnabled());
            }
            assertTrue(net.getLibraryBuild().contains(Wrapper.NATIVE_VERSION), net.getLibraryBuild());
        }
    }

    /**
     * A Hugin file whose first table holds a word is read with that table passed over; the read
     * succeeds, and the file the log is redirected to names what was refused while the network is
     * still open.
     */
    @Test
    void redirectedLogHoldsWhatAReadRefusedBeforeTheNetworkCloses() throws IOException {
        Path hugin = folder.resolve("refused.net"), log = folder.resolve("read.log");
        Files.writeString(hugin, "net\n{\n}\nnode a\n{\n  states = (\"y\" \"n\");\n}\n"
            + "node b\n{\n  states = (\"y\" \"n\");\n}\npotential (a)\n{\n  data = (0.2 x);\n}\n"
            + "potential (b | a)\n{\n  data = ((0.5 0.5) (0.1 0.9));\n}\n");
        try (Network net = new Network()) {
            net.redirectLog(log.toString());
            net.readFile(hugin.toString());
            assertArrayEquals(new String[] {"a", "b"}, net.getAllNodeIds());
            assertArrayEquals(new double[] {0.5, 0.5, 0.1, 0.9}, net.getNodeDefinition("b"), 0);
            assertEquals("-127: (line 14) : ERROR: 'x' : Unexpected\n", Files.readString(log));
        }
    }

    /** In a child JVM: the log goes to descriptor args[0], a read fails, the exit status is minus its code. */
    public static void main(String[] args) {
        int status = 0;
        try (Network net = new Network()) {
            net.redirectLog(Integer.parseInt(args[0]));
            net.readString("not a network");
        } catch (VELOMException e) {
            status = -e.getErrorCode();
        }
        System.exit(status);
    }

    /** After redirectLog(1) the failing read's entry is on standard output, after redirectLog(2) on standard error. */
    @Test
    void logRedirectedToStandardOutputAndError() throws Exception {
        String classPath = String.join(File.pathSeparator, codeSource(Network.class), codeSource(NetworkMiscTest.class),
            codeSource(Test.class));
        String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        String library = Path.of(System.getProperty(Wrapper.LIBRARY_PATH_PROPERTY)).toAbsolutePath().toString();
        for (int descriptor : new int[] {1, 2}) {
            Path[] streams = {folder.resolve("out" + descriptor), folder.resolve("err" + descriptor)};
            Process child = new ProcessBuilder(List.of(java, "-cp", classPath, "-D" + Wrapper.LIBRARY_PATH_PROPERTY + "=" + library,
                NetworkMiscTest.class.getName(), Integer.toString(descriptor)))
                .redirectOutput(streams[0].toFile()).redirectError(streams[1].toFile()).start();
            String entry = -child.waitFor() + ": ";
            String chosen = Files.readString(streams[descriptor - 1]), other = Files.readString(streams[2 - descriptor]);
            assertTrue(entry.startsWith("-") && chosen.startsWith(entry), descriptor + ": " + chosen + " / " + other);
            assertFalse(other.contains(entry), descriptor + ": " + other);
        }
    }

    private static String codeSource(Class<?> type) throws Exception {
        return Path.of(type.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
    }

    @Test
    void instanceCountsAndConfidenceIntervals() {
        try (Network net = pair(); Network withDecision = pair(); InstanceCounts counts = new InstanceCounts();
            DataSet data = new DataSet()) {
            withDecision.addNode(NodeType.LIST.code(), "D");
            data.addIntVariable("A", -1);
            data.addIntVariable("B", -1);
            for (int r = 0; r < 40; r++) {
                data.addEmptyRecord();
                data.setInt(0, r, r % 8 == 0 ? 0 : 1);
                data.setInt(1, r, r % 3 == 0 ? 0 : 1);
            }
            DataMatch[] matching = data.matchNetwork(net);
            Refusals.check(() -> "",
                row("no matching", () -> counts.calculate(net, data, new DataMatch[0]), "No matching specified"),
                engine("decision node", () -> counts.setUniform(withDecision, 5), -51, "SetUniform",
                    "Node 'D' of type LIST has no table to count instances for"),
                row("no nodes", () -> net.calcConfidenceIntervals(new int[0], counts, 0.9, 10, 1),
                    "No nodes specified for confidence intervals calculation."),
                row("no node ids", () -> net.calcConfidenceIntervals((String[]) null, counts, 0.9, 10, 1),
                    "No nodes specified for confidence intervals calculation."),
                row("absent id", () -> net.calcConfidenceIntervals(new String[] {"A", "Nobody"}, counts, 0.9, 10, 1),
                    "Invalid node identifier: 'Nobody'"));
            counts.setUniform(net, 5);
            Refusals.check(() -> "", engine("node twice", () -> net.calcConfidenceIntervals(new int[] {1, 1}, counts,
                0.9, 10, 1), -4, "CalcConfidenceIntervals", "\nTarget node [B] listed twice"));
            counts.calculate(net, data, matching);
            net.updateBeliefs();
            double[][] beliefs = {net.getNodeValue("A"), net.getNodeValue("B")};
            double[][] first = net.calcConfidenceIntervals(new int[] {0, 1}, counts, 0.9, 200, 17);
            assertArrayEquals(first, net.calcConfidenceIntervals(new String[] {"A", "B"}, counts, 0.9, 200, 17));
            assertFalse(Arrays.deepEquals(first, net.calcConfidenceIntervals(new int[] {0, 1}, counts, 0.9, 200, 18)));
            for (int node = 0; node < 2; node++) {
                assertEquals(4, first[node].length);
                for (int k = 0; k < 2; k++) {
                    double lower = first[node][2 * k], upper = first[node][2 * k + 1];
                    assertTrue(lower < beliefs[node][k] && beliefs[node][k] < upper,
                        "node " + node + " outcome " + k + ": " + Arrays.toString(first[node]));
                }
            }
            // Many more observations behind every row: narrower intervals.
            counts.setUniform(net, 100000);
            double[][] narrow = net.calcConfidenceIntervals(new int[] {0, 1}, counts, 0.9, 200, 17);
            assertTrue(narrow[1][1] - narrow[1][0] < first[1][1] - first[1][0], Arrays.deepToString(narrow));

            InstanceCounts closed = new InstanceCounts();
            closed.close();
            Network gone = pair();
            gone.close();
            Refusals.check(() -> "",
                row("closed counts", () -> net.calcConfidenceIntervals(new int[] {0}, closed, 0.9, 10, 1),
                    "The InstanceCounts has been closed"),
                row("closed network", () -> counts.setUniform(gone, 1), "The Network has been closed"),
                row("closed data set", () -> {
                    DataSet dropped = new DataSet();
                    dropped.close();
                    counts.calculate(net, dropped, matching);
                }, "The DataSet has been closed"));
        }
    }
}
