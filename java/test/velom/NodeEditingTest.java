package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.assertHandlesRefused;
import static velom.NetworkTest.assertIdsRefused;
import static velom.NetworkTest.chainOf;
import static velom.NetworkTest.logSomething;
import static velom.NetworkTest.networkOf;

import org.junit.jupiter.api.Test;

/** Node types, type changes, descriptions, marginalisation and handles reused after a delete. */
class NodeEditingTest {
    static final int TRUTH_TABLE = 20;
    static final String UNKNOWN_FORMAT = "Unknown File Format";

    static final int UTILITY = 8;
    static final int MAU = 520;

    @Test
    void typesAndChangeToThePresentType() {
        try (Network net = chainOf("A", "B")) {
            int a = 0, b = 1;
            String[] outcomes = net.getOutcomeIds(a);
            net.setEvidence(a, 1);
            assertEquals(CPT, net.getNodeType(a));
            assertEquals(CPT, net.getNodeType("B"));

            // The present type: accepted, and arcs, outcomes and evidence stay.
            net.setNodeType(a, CPT);
            net.setNodeType("B", CPT);
            assertEquals(CPT, net.getNodeType(a));
            assertArrayEquals(new int[] {b}, net.getChildren(a));
            assertArrayEquals(new int[] {a}, net.getParents(b));
            assertArrayEquals(outcomes, net.getOutcomeIds(a));
            assertEquals(1, net.getEvidence(a));

            // Multi-attribute utility is not built yet; code 3 is no definition type at all.
            assertFails("VELOM error -51 in function setNodeType", -51, () -> net.setNodeType(a, MAU));
            assertFails("VELOM error -51 in function setNodeType", -51, () -> net.setNodeType("B", 3));
            assertEquals(CPT, net.getNodeType(a));
            assertEquals(CPT, net.getNodeType(b));
            assertArrayEquals(new int[] {a}, net.getParents(b));

            // A real change keeps the arcs and the outcomes.
            net.setNodeType(a, TRUTH_TABLE);
            assertEquals(TRUTH_TABLE, net.getNodeType(a));
            assertArrayEquals(new int[] {b}, net.getChildren(a));
            assertArrayEquals(outcomes, net.getOutcomeIds(a));
        }
    }

    @Test
    void descriptionsKeepTheirTextAndAreTheNodesOwn() {
        // One text beyond the Basic Multilingual Plane, and the empty text, which is not null.
        String[] texts = {"温度 x😀y\ttwo\nlines", ""};
        try (Network net = networkOf("A", "B")) {
            int a = 0, b = 1;
            assertNull(net.getNodeDescription(a));
            assertNull(net.getNodeDescription("B"));
            for (String text : texts) {
                net.setNodeDescription(a, text);
                assertEquals(text, net.getNodeDescription(a));
                assertEquals(text, net.getNodeDescription("A"));
                net.setNodeDescription("B", text + "!");
                assertEquals(text + "!", net.getNodeDescription(b));
            }
            net.setNodeDescription(a, "kept");
            net.setNodeName(a, "A name");
            assertEquals("kept", net.getNodeDescription(a));
            assertEquals("A name", net.getNodeName(a));
            // The network's own description is another text.
            assertNull(net.getDescription());

            assertFails("Unexpected null Java string.", 0, () -> net.setNodeDescription(a, null));
            assertFails("Unexpected null Java string.", 0, () -> net.setNodeDescription("A", null));
            assertEquals("kept", net.getNodeDescription(a));
        }
    }

    @Test
    void marginalisationFailureCarriesTheWholeLog() {
        try (Network net = chainOf("A", "B")) {
            int a = 0, b = 1;
            int u = net.addNode(UTILITY, "U");
            net.addArc(b, u);
            net.setEvidence(a, 1);
            String head = "VELOM error -51 in function MarginalizeNode";
            // Left in the log by an earlier call.
            logSomething(net);

            // A utility child has no conditional table to compute, so B cannot
            // be summed out; the refusal logs nothing of its own.
            String first = ". \n" + UNKNOWN_FORMAT;
            assertFails(head + first, -51, () -> net.marginalizeNode(b));
            assertFails(head + first, -51, () -> net.marginalizeNode("B"));
            // A bad node is refused before the network is asked, adding nothing to the log.
            assertFails("Invalid node handle: 3", 0, () -> net.marginalizeNode(3));
            assertFails("Invalid node identifier: 'C'", 0, () -> net.marginalizeNode("C"));
            assertFails(head + first, -51, () -> net.marginalizeNode(b));
            // Nothing changed.
            assertEquals(3, net.getNodeCount());
            assertArrayEquals(new int[] {a}, net.getParents(b));
            assertArrayEquals(new int[] {b}, net.getParents(u));
            assertEquals(1, net.getEvidence(a));

            // Adding an arc empties the log.
            net.addArc(a, u);
            assertFails(head, -51, () -> net.marginalizeNode(b));
            assertArrayEquals(new int[] {b, a}, net.getParents(u));
        }
    }

    @Test
    void marginalisingTheMiddleOfAChainKeepsThePosterior() {
        try (Network net = chainOf("A", "B", "C")) {
            int a = 0, b = 1, c = 2;
            net.setNodeDefinition(a, new double[] {0.6, 0.4});
            net.setNodeDefinition(b, new double[] {0.5, 0.5, 0.1, 0.9});
            net.setNodeDefinition(c, new double[] {0.6, 0.4, 0.3, 0.7});

            net.marginalizeNode("B");
            assertEquals(2, net.getNodeCount());
            assertArrayEquals(new int[] {a}, net.getParents(c));
            assertArrayEquals(new String[] {"A", "C"}, net.getAllNodeIds());
            // P(C0 | A0) = 0.5 * 0.6 + 0.5 * 0.3 = 0.45, P(C0 | A1) = 0.1 * 0.6 + 0.9 * 0.3 = 0.33.
            assertArrayEquals(new double[] {0.45, 0.55, 0.33, 0.67}, net.getNodeDefinition(c), 1e-12);

            net.setEvidence(a, 1);
            net.updateBeliefs();
            assertArrayEquals(new double[] {0.33, 0.67}, net.getNodeValue(c), 1e-12);
        }
    }

    @Test
    void aReusedHandleIsANewNode() {
        try (Network net = chainOf("A", "B", "C")) {
            int a = 0, b = 1, c = 2;
            net.addArc(a, c);
            net.setNodeDescription(b, "old B");
            net.setNodeName(b, "Bee");

            net.deleteNode("B");
            assertArrayEquals(new int[] {c}, net.getChildren(a));
            assertArrayEquals(new int[] {a}, net.getParents(c));
            assertFails("Invalid node handle: " + b, 0, () -> net.getNodeDescription(b));
            assertFails("Invalid node handle: " + b, 0, () -> net.getParents(b));

            int d = net.addNode(CPT, "D");
            assertEquals(b, d);
            assertEquals("D", net.getNodeId(d));
            assertEquals(CPT, net.getNodeType(d));
            assertNull(net.getNodeDescription(d));
            assertArrayEquals(new int[0], net.getParents(d));
            assertArrayEquals(new int[0], net.getChildren(d));
            assertArrayEquals(new String[] {"A", "D", "C"}, net.getAllNodeIds());
            assertFails("Invalid node identifier: 'B'", 0, () -> net.getNodeDescription("B"));

            net.addArc("D", "C");
            assertArrayEquals(new String[] {"A", "D"}, net.getParentIds(c));
            assertArrayEquals(new int[] {c}, net.getChildren(a));
        }
    }

    @Test
    void badNodesAreRefusedByEveryNodeMethod() {
        try (Network net = networkOf("A", "Gone", "C")) {
            int a = 0, gone = 1;
            net.deleteNode(gone);
            // The handle is checked before the type and before the text.
            assertHandlesRefused(new int[] {-1, gone, 3},
                net::getNodeType, bad -> net.setNodeType(bad, 3), net::marginalizeNode,
                net::getNodeDescription, bad -> net.setNodeDescription(bad, null));
            assertIdsRefused(new String[] {null, "Gone"},
                net::getNodeType, bad -> net.setNodeType(bad, CPT), net::marginalizeNode,
                net::getNodeDescription, bad -> net.setNodeDescription(bad, "x"));
            assertEquals(2, net.getNodeCount());
            assertNull(net.getNodeDescription(a));
        }
    }
}
