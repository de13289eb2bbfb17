package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Fixtures.TOLERANCE;
import static velom.DynamicFixtures.binding;
import static velom.DynamicFixtures.engine;

import org.junit.jupiter.api.Test;

/** Multi-attribute utility nodes made and retyped through Java, and solved with the decision they combine. */
class MauTest {
    @Test
    void mauNodesAreMadeRetypedAndCombined() {
        try (Network net = new Network()) {
            int weather = net.addNode(NodeType.CPT.code(), "Weather");
            int choice = net.addNode(NodeType.LIST.code(), "Choice");
            int comfort = net.addNode(NodeType.TABLE.code(), "Comfort");
            int cost = net.addNode(NodeType.TABLE.code(), "Cost");
            net.setNodeDefinition(weather, new double[] {0.7, 0.3});
            net.addArc(weather, comfort);
            net.addArc(choice, comfort);
            net.addArc(choice, cost);
            // Comfort by (weather, choice); cost by choice.
            net.setNodeDefinition(comfort, new double[] {20, 100, 70, 0});
            net.setNodeDefinition(cost, new double[] {-15, 0});
            int total = net.addNode(NodeType.MAU.code(), "Total");
            assertEquals(NodeType.MAU.code(), net.getNodeType(total));
            net.addArc(comfort, total);
            net.addArc(cost, total);
            // A parentless CPT retyped to MAU, over the total with weight 2.
            int scaled = net.addNode(NodeType.CPT.code(), "Scaled");
            net.setNodeType(scaled, NodeType.MAU.code());
            assertEquals(NodeType.MAU.code(), net.getNodeType("Scaled"));
            net.addArc(total, scaled);
            net.setNodeDefinition(scaled, new double[] {2});
            net.updateBeliefs();
            // Expected comfort by choice: 0.7 x 20 + 0.3 x 70 = 35 and 0.7 x 100 = 70; cost -15 and 0.
            assertArrayEquals(new double[] {20, 70}, net.getNodeValue(total), TOLERANCE);
            assertArrayEquals(new double[] {40, 140}, net.getNodeValue(scaled), TOLERANCE);
            assertArrayEquals(new double[] {40, 140}, net.getNodeValue(choice), TOLERANCE);
            assertTrue(net.isValueValid(scaled));
            assertEquals(6, net.getNodeCount());
        }
    }

    /**
     * One expression per choice over two utilities: U1 by (W, Choice) with W 0.7 / 0.3, U2 by Choice. The arc from
     * U2 comes with the expressions that name it.
     */
    @Test
    void expressionsAreSetReadBackAndSolved() {
        try (Network net = new Network()) {
            int weather = net.addNode(NodeType.CPT.code(), "W");
            int choice = net.addNode(NodeType.LIST.code(), "Choice");
            int u1 = net.addNode(NodeType.TABLE.code(), "U1");
            int u2 = net.addNode(NodeType.TABLE.code(), "U2");
            int total = net.addNode(NodeType.MAU.code(), "Total");
            net.setNodeDefinition(weather, new double[] {0.7, 0.3});
            net.addArc(weather, u1);
            net.addArc(choice, u1);
            net.addArc(choice, u2);
            net.setNodeDefinition(u1, new double[] {10, 4, 20, 0});
            net.setNodeDefinition(u2, new double[] {3, 8});
            net.addArc(choice, total);
            net.addArc(u1, total);
            assertEquals(0, net.getMauExpressions(total).length);
            String[] expressions = {"U1+U2", "2*U1-U2"};
            net.setMauExpressions("Total", expressions);
            assertArrayEquals(expressions, net.getMauExpressions(total));
            assertArrayEquals(new int[] {choice, u1, u2}, net.getParents(total));
            net.updateBeliefs();
            // E[U1 | choice] = 0.7 x 10 + 0.3 x 20 = 13 and 0.7 x 4 = 2.8; the expressions give 13 + 3 and 5.6 - 8.
            assertArrayEquals(new double[] {16, 2 * 2.8 - 8}, net.getNodeValue(choice), TOLERANCE);
            net.setMauExpressions(total, null);
            assertEquals(0, net.getMauExpressions("Total").length);
            net.setMauExpressions(total, expressions);
            net.setMauExpressions(total, new String[0]);
            assertEquals(0, net.getMauExpressions(total).length);
        }
    }

    @Test
    void refusalsLeaveTheNetworkAsItWas() {
        DynamicFixtures.assertRefusals(
            binding(n -> n.getMauExpressions("U"), "Node 'U' must be of type MAU"),
            binding(n -> n.setMauExpressions(10, null), "Node 'U' must be of type MAU"),
            engine(n -> n.setMauExpressions("M", new String[] {"U", "U", "U"}), -2, "SetExpressions", "Wrong vector size"),
            new DynamicFixtures.Refusal(n -> n.setMauExpressions(11, new String[] {"U", "U*("}), -2,
                "VELOM error -2 in function SetExpressions. Can't parse expression at index 1", true),
            binding(n -> n.setMauExpressions("M", new String[] {"U", null}), "Unexpected null Java string."),
            binding(n -> n.setMauExpressions("Nobody", null), "Invalid node identifier: 'Nobody'"));
    }
}
