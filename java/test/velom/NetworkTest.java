package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.function.Consumer;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

class NetworkTest {
    static final int CPT = 18;
    static final String INVALID_ID = "' is invalid - it should start with a letter and contain only letters, "
        + "digits and underscores";
    static final String NULL_STRING = "Unexpected null Java string.";

    /** Every call fails with this message and code. */
    static void assertFails(String message, int code, Executable... calls) {
        for (Executable call : calls) {
            VELOMException e = assertThrows(VELOMException.class, call);
            assertEquals(message, e.getMessage());
            assertEquals(code, e.getErrorCode());
        }
    }

    /** Leaves "Unknown File Format" in the network's log, by a write that fails. */
    static void logSomething(Network net) {
        assertFails("VELOM error -2 in function WriteFile. \nUnknown File Format", -2, () -> net.writeFile("out"));
    }

    /** A network of CPT nodes with these ids; their handles are 0, 1, ... in the order given. */
    static Network networkOf(String... ids) {
        Network net = new Network();
        for (String id : ids) net.addNode(CPT, id);
        return net;
    }

    /** CPT nodes with these ids, each the parent of the next; their handles are 0, 1, ... in the order given. */
    static Network chainOf(String... ids) {
        Network net = networkOf(ids);
        for (int child = 1; child < ids.length; child++) net.addArc(child - 1, child);
        return net;
    }

    /** The network of the file holding these lines, written to the path given first. */
    static Network readNetwork(Path file, String... lines) throws IOException {
        Files.writeString(file, String.join("\n", lines) + "\n");
        Network net = new Network();
        net.readFile(file.toString());
        return net;
    }

    @Test
    void libraryVersionAndCloseReleasingOnce() {
        assertEquals("2.4.0", Wrapper.NATIVE_VERSION);
        Network net = new Network();
        Network other = new Network();
        assertTrue(net.ptrNative != 0);
        net.addNode(CPT, "A");
        assertEquals(0, other.getNodeCount());
        try (other) {
            other.addNode(CPT, "B");
        }
        assertEquals(0, other.ptrNative);
        net.close();
        assertEquals(0, net.ptrNative);
        net.close();
        assertFails("The Network has been closed", 0, net::getNodeCount, () -> net.getNodeId(0), () -> net.getNode("A"),
            () -> net.setSampleCount(5), () -> net.readFile("a.xzun"), net::updateBeliefs, net::probEvidence,
            () -> net.setNodeName("A", "x"), net::mostProbableExplanation, () -> net.annealedMap(new int[] {0}, null),
            () -> net.annealedMap(new String[] {"A"}, null));
    }

    @Test
    void settingsOfANewNetworkAndTheirSetters() {
        try (Network net = new Network()) {
            // Each setting: its getter, its setter, the value of a new network, a value it takes
            // and values it drops without an exception.
            record Setting(Supplier<Object> get, Consumer<Object> set, Object initial, Object taken, Object... dropped) {}
            Setting[] settings = {
                new Setting(net::getRandSeed, v -> net.setRandSeed((int) v), 0, -77),
                new Setting(net::getSampleCount, v -> net.setSampleCount((int) v), 10000, 250, 0),
                new Setting(net::getDiscretizationSampleCount, v -> net.setDiscretizationSampleCount((int) v), 10000, 12,
                    -3),
                new Setting(net::isZeroAvoidanceEnabled, v -> net.setZeroAvoidanceEnabled((boolean) v), true, false),
                new Setting(net::isOutlierRejectionEnabled, v -> net.setOutlierRejectionEnabled((boolean) v), false, true),
                new Setting(net::isNoisyDecompositionEnabled, v -> net.setNoisyDecompositionEnabled((boolean) v), false,
                    true),
                new Setting(net::getNoisyDecompositionLimit, v -> net.setNoisyDecompositionLimit((int) v), 4, -5),
                new Setting(net::getBayesianAlgorithm, v -> net.setBayesianAlgorithm((int) v), 0, 12, 13, -1),
                new Setting(net::getInfluenceDiagramAlgorithm, v -> net.setInfluenceDiagramAlgorithm((int) v), 0, 1, 2)};
            for (Setting s : settings) assertEquals(s.initial(), s.get().get());
            for (Setting s : settings) s.set().accept(s.taken());
            for (Setting s : settings) {
                for (Object value : s.dropped()) s.set().accept(value);
                assertEquals(s.taken(), s.get().get());
            }
            assertEquals("Unnamed", net.getId());
            assertEquals("Unnamed", net.getName());
            assertNull(net.getDescription());
        }
    }

    @Test
    void idNameAndDescription() {
        try (Network net = new Network()) {
            net.setId("Alarm_2");
            net.setName("Alarm network, 2nd");
            net.setDescription("line 1\nline\t2");
            assertEquals("line 1\nline\t2", net.getDescription());
            for (String id : new String[] {"2abc", "", "a-b"}) assertFails("Identifier '" + id + INVALID_ID, 0, () -> net.setId(id));
            assertFails(NULL_STRING, 0, () -> net.setId(null), () -> net.setName(null), () -> net.setDescription(null));
            assertEquals("Alarm_2", net.getId());
            assertEquals("Alarm network, 2nd", net.getName());
        }
    }

    @Test
    void nodesByIdAndWalkingTheHandles() {
        try (Network net = new Network()) {
            assertEquals(-1, net.getFirstNode());
            assertArrayEquals(new int[0], net.getAllNodes());
            assertEquals(0, net.addNode(CPT));
            assertEquals(1, net.addNode(CPT, null));
            assertEquals(2, net.addNode(CPT, "C"));
            net.setNodeId(2, "Cz");
            assertEquals(2, net.getNode("Cz"));
            assertFails("Invalid node identifier: 'C'", 0, () -> net.getNode("C"));
            assertFails("Invalid node identifier: null", 0, () -> net.getNode(null));
            assertFails("VELOM error -32 in function SetId", -32, () -> net.setNodeId(0, "Cz"));
            assertFails("VELOM error -51 in function AddNode", -51, () -> net.addNode(3, "Z"));
            net.deleteNode(0);
            assertEquals(2, net.getNodeCount());
            assertEquals(1, net.getFirstNode());
            assertArrayEquals(new int[] {2, -1, -1, -1}, new int[] {net.getNextNode(1), net.getNextNode(2),
                net.getNextNode(-5), net.getNextNode(1000)});
            assertArrayEquals(new int[] {1, 2}, net.getAllNodes());
            assertEquals("Cz", net.getAllNodeIds()[1]);
            assertEquals(1.0, net.probEvidence(), 1e-12);
            net.deleteNode("Cz");
            assertArrayEquals(new int[] {1}, net.getAllNodes());
            assertEquals(0, net.addNode(CPT, "New"));
        }
    }

    @Test
    void fileFailuresCarryTheLogOfTheCallOnly() {
        try (Network net = new Network()) {
            // The log is emptied by every call: still one message.
            assertFails("VELOM error -2 in function ReadFile. \nUnknown File Format", -2, () -> net.readFile("network"),
                () -> net.readFile("a.b/network"), () -> net.readFile("net.xyz"));
            assertFails("VELOM error -2 in function WriteFile. \nUnknown File Format", -2, () -> net.writeFile("out.txt"));
            assertFails(NULL_STRING, 0, () -> net.readFile(null), () -> net.writeFile(null), () -> net.readString(null));

            // A failing update reports its own messages, not those of earlier calls.
            logSomething(net);
            net.addNode(CPT, "A");
            try {
                net.updateBeliefs();
            } catch (VELOMException e) {
                assertTrue(e.getMessage().startsWith("VELOM error " + e.getErrorCode() + " in function UpdateBeliefs"));
                assertFalse(e.getMessage().contains("Unknown File Format"), e.getMessage());
                assertTrue(e.getErrorCode() < 0);
            }
        }
    }
}
