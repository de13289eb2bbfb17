package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.chainOf;
import static velom.NetworkTest.logSomething;

import org.junit.jupiter.api.Test;

/** Node types, type changes, descriptions, marginalisation and handles reused after a delete. */
class NodeEditingTest {
    static final int TRUTH_TABLE = 20;
    static final int UTILITY = 8;
    static final int MAU = 520;

    @Test
    void typeChangesKeepArcsOutcomesAndEvidence() {
        try (Network net = chainOf("A", "B")) {
            String[] outcomes = net.getOutcomeIds(0);
            net.setEvidence(0, 1);
            // Multi-attribute utility is not built yet; code 3 is no definition type at all.
            assertFails("VELOM error -51 in function setNodeType", -51, () -> net.setNodeType(0, MAU),
                () -> net.setNodeType(1, 3));
            // The present type is accepted.
            net.setNodeType(1, CPT);
            net.setNodeType(0, TRUTH_TABLE);
            assertArrayEquals(new int[] {TRUTH_TABLE, CPT}, new int[] {net.getNodeType(0), net.getNodeType(1)});
            assertArrayEquals(new int[] {1}, net.getChildren(0));
            assertArrayEquals(new int[] {0}, net.getParents(1));
            assertArrayEquals(outcomes, net.getOutcomeIds(0));
            assertEquals(1, net.getEvidence(0));
        }
    }

    @Test
    void descriptionsKeepTheirTextAndAreTheNodesOwn() {
        try (Network net = NetworkTest.networkOf("A", "B")) {
            assertNull(net.getNodeDescription(0));
            // One text beyond the Basic Multilingual Plane, and the empty text, which is not null.
            for (String text : new String[] {"温度 x😀y\ttwo\nlines", ""}) {
                net.setNodeDescription(0, text);
                net.setNodeDescription(1, text + "!");
                assertArrayEquals(new String[] {text, text + "!"},
                    new String[] {net.getNodeDescription(0), net.getNodeDescription(1)});
            }
            net.setNodeDescription(0, "kept");
            net.setNodeName(0, "A name");
            assertEquals("kept", net.getNodeDescription(0));
            assertNull(net.getDescription());  // the network's own is another text
            assertFails(NetworkTest.NULL_STRING, 0, () -> net.setNodeDescription(0, null));
            assertEquals("kept", net.getNodeDescription(0));
        }
    }

    @Test
    void marginalisationFailureCarriesTheWholeLog() {
        try (Network net = chainOf("A", "B")) {
            int u = net.addNode(UTILITY, "U");
            net.addArc(1, u);
            net.setEvidence(0, 1);
            String head = "VELOM error -51 in function MarginalizeNode";
            logSomething(net);
            // A utility child has no conditional table to compute, so B cannot be summed out;
            // the refusal logs nothing of its own, and a bad node adds nothing to the log.
            assertFails(head + ". \nUnknown File Format", -51, () -> net.marginalizeNode(1));
            assertFails("Invalid node handle: 3", 0, () -> net.marginalizeNode(3));
            assertFails(head + ". \nUnknown File Format", -51, () -> net.marginalizeNode("B"));
            assertEquals(3, net.getNodeCount());
            assertArrayEquals(new int[] {1}, net.getParents(u));
            assertEquals(1, net.getEvidence(0));
            // Adding an arc empties the log.
            net.addArc(0, u);
            assertFails(head, -51, () -> net.marginalizeNode(1));
            assertArrayEquals(new int[] {1, 0}, net.getParents(u));
        }
    }

    @Test
    void marginalisingTheMiddleOfAChainKeepsThePosterior() {
        try (Network net = chainOf("A", "B", "C")) {
            net.setNodeDefinition(0, new double[] {0.6, 0.4});
            net.setNodeDefinition(1, new double[] {0.5, 0.5, 0.1, 0.9});
            net.setNodeDefinition(2, new double[] {0.6, 0.4, 0.3, 0.7});
            net.marginalizeNode(1);
            assertArrayEquals(new int[] {0}, net.getParents(2));
            assertArrayEquals(new String[] {"A", "C"}, net.getAllNodeIds());
            // P(C0 | A0) = 0.5 * 0.6 + 0.5 * 0.3 = 0.45, P(C0 | A1) = 0.1 * 0.6 + 0.9 * 0.3 = 0.33.
            assertArrayEquals(new double[] {0.45, 0.55, 0.33, 0.67}, net.getNodeDefinition(2), 1e-12);
            net.setEvidence(0, 1);
            net.updateBeliefs();
            assertArrayEquals(new double[] {0.33, 0.67}, net.getNodeValue(2), 1e-12);
        }
    }

    @Test
    void aReusedHandleIsANewNode() {
        try (Network net = chainOf("A", "B", "C")) {
            net.addArc(0, 2);
            net.setNodeDescription(1, "old B");
            net.deleteNode(1);
            assertArrayEquals(new int[] {2}, net.getChildren(0));
            assertArrayEquals(new int[] {0}, net.getParents(2));
            assertEquals(1, net.addNode(CPT, "D"));
            assertEquals(CPT, net.getNodeType(1));
            assertNull(net.getNodeDescription(1));
            assertArrayEquals(new int[0], net.getParents(1));
            assertArrayEquals(new int[0], net.getChildren(1));
            assertArrayEquals(new String[] {"A", "D", "C"}, net.getAllNodeIds());
            net.addArc(1, 2);
            assertArrayEquals(new String[] {"A", "D"}, net.getParentIds(2));
        }
    }
}
