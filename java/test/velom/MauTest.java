package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Fixtures.CPT;
import static velom.Fixtures.DECISION;
import static velom.Fixtures.MAU;
import static velom.Fixtures.TOLERANCE;
import static velom.Fixtures.UTILITY;

import org.junit.jupiter.api.Test;

/** Multi-attribute utility nodes made and retyped through Java, and solved with the decision they combine. */
class MauTest {
    @Test
    void mauNodesAreMadeRetypedAndCombined() {
        try (Network net = new Network()) {
            int weather = net.addNode(CPT, "Weather");
            int choice = net.addNode(DECISION, "Choice");
            int comfort = net.addNode(UTILITY, "Comfort");
            int cost = net.addNode(UTILITY, "Cost");
            net.setNodeDefinition(weather, new double[] {0.7, 0.3});
            net.addArc(weather, comfort);
            net.addArc(choice, comfort);
            net.addArc(choice, cost);
            // Comfort by (weather, choice); cost by choice.
            net.setNodeDefinition(comfort, new double[] {20, 100, 70, 0});
            net.setNodeDefinition(cost, new double[] {-15, 0});
            int total = net.addNode(MAU, "Total");
            assertEquals(MAU, net.getNodeType(total));
            net.addArc(comfort, total);
            net.addArc(cost, total);
            // A parentless CPT retyped to MAU, over the total with weight 2.
            int scaled = net.addNode(CPT, "Scaled");
            net.setNodeType(scaled, MAU);
            assertEquals(MAU, net.getNodeType("Scaled"));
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
}
