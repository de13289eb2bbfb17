package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

class NetworkTest {
    static final int CPT = 18;

    static VELOMException failure(Executable call) {
        return assertThrows(VELOMException.class, call);
    }

    static void assertFails(String message, int code, Executable call) {
        VELOMException e = failure(call);
        assertEquals(message, e.getMessage());
        assertEquals(code, e.getErrorCode());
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

    /** A call that names one node by its handle. */
    interface HandleCall {
        void run(int node) throws Throwable;
    }

    /** A call that names one node by its id. */
    interface IdCall {
        void run(String node) throws Throwable;
    }

    /** Every call fails with the message of a bad node handle, for each of these handles. */
    static void assertHandlesRefused(int[] handles, HandleCall... calls) {
        for (int handle : handles) {
            for (HandleCall call : calls) assertFails("Invalid node handle: " + handle, 0, () -> call.run(handle));
        }
    }

    /** Every call fails with the message of a bad node identifier, for each of these ids (null among them). */
    static void assertIdsRefused(String[] ids, IdCall... calls) {
        for (String id : ids) {
            String message = id == null ? "Invalid node identifier: null" : "Invalid node identifier: '" + id + "'";
            for (IdCall call : calls) assertFails(message, 0, () -> call.run(id));
        }
    }

    /** The network of the file holding these lines, written to the path given first. */
    static Network readNetwork(Path file, String... lines) throws IOException {
        Files.writeString(file, String.join("\n", lines) + "\n");
        Network net = new Network();
        net.readFile(file.toString());
        return net;
    }

    @Test
    void libraryReportsItsVersion() {
        assertEquals("2.4.0", Wrapper.NATIVE_VERSION);
    }

    @Test
    void closeReleasesOnceAndLaterCallsFail() {
        Network net = new Network();
        assertTrue(net.ptrNative != 0);
        net.addNode(CPT, "A");
        net.close();
        assertEquals(0, net.ptrNative);
        net.close();
        String closed = "The Network has been closed";
        assertFails(closed, 0, net::getNodeCount);
        assertFails(closed, 0, () -> net.getNodeId(0));
        assertFails(closed, 0, () -> net.getNode("A"));
        assertFails(closed, 0, () -> net.setSampleCount(5));
        assertFails(closed, 0, () -> net.readFile("a.xzun"));
        assertFails(closed, 0, net::updateBeliefs);
        assertFails(closed, 0, net::probEvidence);
        assertFails(closed, 0, () -> net.setNodeName("A", "x"));
    }

    @Test
    void networksAreIndependentAndTryWithResourcesCloses() {
        Network kept;
        try (Network a = new Network(); Network b = new Network()) {
            a.addNode(CPT, "A");
            assertEquals(1, a.getNodeCount());
            assertEquals(0, b.getNodeCount());
            kept = a;
        }
        assertEquals(0, kept.ptrNative);
    }

    @Test
    void settingsOfANewNetworkAndTheirSetters() {
        try (Network net = new Network()) {
            assertEquals(0, net.getBayesianAlgorithm());
            assertEquals(0, net.getInfluenceDiagramAlgorithm());
            assertEquals(0, net.getRandSeed());
            assertEquals(10000, net.getSampleCount());
            assertEquals(10000, net.getDiscretizationSampleCount());
            assertTrue(net.isZeroAvoidanceEnabled());
            assertFalse(net.isOutlierRejectionEnabled());
            assertFalse(net.isNoisyDecompositionEnabled());
            assertEquals(4, net.getNoisyDecompositionLimit());
            assertEquals("Unnamed", net.getId());
            assertEquals("Unnamed", net.getName());
            assertNull(net.getDescription());

            net.setRandSeed(-77);
            net.setSampleCount(250);
            net.setDiscretizationSampleCount(12);
            net.setZeroAvoidanceEnabled(false);
            net.setOutlierRejectionEnabled(true);
            net.setNoisyDecompositionEnabled(true);
            net.setNoisyDecompositionLimit(-5);
            net.setBayesianAlgorithm(12);
            net.setInfluenceDiagramAlgorithm(1);
            assertEquals(-77, net.getRandSeed());
            assertEquals(250, net.getSampleCount());
            assertEquals(12, net.getDiscretizationSampleCount());
            assertFalse(net.isZeroAvoidanceEnabled());
            assertTrue(net.isOutlierRejectionEnabled());
            assertTrue(net.isNoisyDecompositionEnabled());
            assertEquals(-5, net.getNoisyDecompositionLimit());
            assertEquals(12, net.getBayesianAlgorithm());
            assertEquals(1, net.getInfluenceDiagramAlgorithm());

            // Refused values are dropped without an exception.
            net.setSampleCount(0);
            net.setDiscretizationSampleCount(-3);
            net.setBayesianAlgorithm(13);
            net.setBayesianAlgorithm(-1);
            net.setInfluenceDiagramAlgorithm(2);
            assertEquals(250, net.getSampleCount());
            assertEquals(12, net.getDiscretizationSampleCount());
            assertEquals(12, net.getBayesianAlgorithm());
            assertEquals(1, net.getInfluenceDiagramAlgorithm());
        }
    }

    @Test
    void idNameAndDescription() {
        try (Network net = new Network()) {
            net.setId("Alarm_2");
            net.setName("Alarm network, 2nd");
            net.setDescription("line 1\nline\t2");
            assertEquals("Alarm_2", net.getId());
            assertEquals("Alarm network, 2nd", net.getName());
            assertEquals("line 1\nline\t2", net.getDescription());

            String rule = "' is invalid - it should start with a letter and contain only letters, digits and underscores";
            assertFails("Identifier '2abc" + rule, 0, () -> net.setId("2abc"));
            assertFails("Identifier '" + rule, 0, () -> net.setId(""));
            assertFails("Identifier 'a-b" + rule, 0, () -> net.setId("a-b"));
            assertFails("Unexpected null Java string.", 0, () -> net.setId(null));
            assertFails("Unexpected null Java string.", 0, () -> net.setName(null));
            assertFails("Unexpected null Java string.", 0, () -> net.setDescription(null));
            assertEquals("Alarm_2", net.getId());
            assertEquals("Alarm network, 2nd", net.getName());
        }
    }

    @Test
    void probabilityOfNoEvidenceIsOne() {
        try (Network net = new Network()) {
            net.addNode(CPT, "A");
            net.addNode(CPT, "B");
            assertEquals(1.0, net.probEvidence(), 1e-12);
        }
    }

    @Test
    void fileFailuresCarryTheLogOfTheCallOnly() {
        try (Network net = new Network()) {
            String unknown = ". \nUnknown File Format";
            assertFails("VELOM error -2 in function ReadFile" + unknown, -2, () -> net.readFile("network"));
            // The log is emptied by every call: still one message.
            assertFails("VELOM error -2 in function ReadFile" + unknown, -2, () -> net.readFile("a.b/network"));
            assertFails("VELOM error -2 in function ReadFile" + unknown, -2, () -> net.readFile("net.xyz"));
            assertFails("VELOM error -2 in function WriteFile" + unknown, -2, () -> net.writeFile("out.txt"));
            assertFails("Unexpected null Java string.", 0, () -> net.readFile(null));
            assertFails("Unexpected null Java string.", 0, () -> net.writeFile(null));
            assertFails("Unexpected null Java string.", 0, () -> net.readString(null));

            // A failing update reports its own messages, not those of earlier calls.
            assertFails("VELOM error -2 in function ReadFile" + unknown, -2, () -> net.readFile("x"));
            net.addNode(CPT, "A");
            try {
                net.updateBeliefs();
            } catch (VELOMException e) {
                String head = "VELOM error " + e.getErrorCode() + " in function UpdateBeliefs";
                assertTrue(e.getMessage().startsWith(head), e.getMessage());
                assertFalse(e.getMessage().contains("Unknown File Format"), e.getMessage());
                assertTrue(e.getErrorCode() < 0);
            }
        }
    }
}
