package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.assertFails;

import org.junit.jupiter.api.Test;

class NodeResolutionTest {
    @Test
    void badHandlesAreRefusedWithTheHandle() {
        try (Network net = new Network()) {
            net.addNode(CPT, "A");
            net.addNode(CPT, "B");
            net.addNode(CPT, "C");
            net.deleteNode(1);
            for (int bad : new int[] {-1, 1, 3, 99, Integer.MIN_VALUE}) {
                assertFails("Invalid node handle: " + bad, 0, () -> net.getNodeId(bad));
                assertFails("Invalid node handle: " + bad, 0, () -> net.getNodeName(bad));
                assertFails("Invalid node handle: " + bad, 0, () -> net.setNodeName(bad, "x"));
                assertFails("Invalid node handle: " + bad, 0, () -> net.setNodeId(bad, "X"));
                assertFails("Invalid node handle: " + bad, 0, () -> net.deleteNode(bad));
            }
            assertEquals(2, net.getNodeCount());
        }
    }

    @Test
    void identifiersResolveToTheirNodeOrFail() {
        try (Network net = new Network()) {
            int a = net.addNode(CPT, "A");
            int b = net.addNode(CPT, "B");
            assertEquals(b, net.getNode("B"));
            net.setNodeName("B", "Bee");
            assertEquals("Bee", net.getNodeName(b));
            assertEquals("Bee", net.getNodeName("B"));
            net.setNodeId("B", "Bz");
            assertEquals(b, net.getNode("Bz"));

            assertFails("Invalid node identifier: null", 0, () -> net.getNode(null));
            assertFails("Invalid node identifier: null", 0, () -> net.deleteNode((String) null));
            assertFails("Invalid node identifier: null", 0, () -> net.setNodeName(null, "x"));
            assertFails("Invalid node identifier: 'B'", 0, () -> net.getNode("B"));
            // Case and surrounding blanks matter: ids compare byte for byte.
            assertFails("Invalid node identifier: 'a'", 0, () -> net.getNodeName("a"));
            assertFails("Invalid node identifier: ' A'", 0, () -> net.setNodeId(" A", "Q"));
            assertFails("Invalid node identifier: ''", 0, () -> net.deleteNode(""));

            assertFails("VELOM error -32 in function SetId", -32, () -> net.setNodeId(a, "Bz"));
            net.setNodeId(a, "A");
            assertFails("VELOM error -51 in function AddNode", -51, () -> net.addNode(3, "Z"));
            assertEquals(2, net.getNodeCount());
        }
    }

    @Test
    void walkingNodesSkipsDeletedHandles() {
        try (Network net = new Network()) {
            assertEquals(-1, net.getFirstNode());
            assertArrayEquals(new int[0], net.getAllNodes());
            assertEquals(0, net.addNode(CPT));
            assertEquals(1, net.addNode(CPT, null));
            assertEquals(2, net.addNode(CPT, "C"));
            net.deleteNode(0);
            assertEquals(2, net.getNodeCount());
            assertEquals(1, net.getFirstNode());
            assertEquals(2, net.getNextNode(1));
            assertEquals(-1, net.getNextNode(2));
            assertEquals(-1, net.getNextNode(-5));
            assertEquals(-1, net.getNextNode(1000));
            assertArrayEquals(new int[] {1, 2}, net.getAllNodes());
            assertEquals("C", net.getAllNodeIds()[1]);
            net.deleteNode("C");
            assertArrayEquals(new int[] {1}, net.getAllNodes());
            assertEquals(0, net.addNode(CPT, "New"));
        }
    }
}
