package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.DynamicFixtures.binding;
import static velom.DynamicFixtures.engine;

import org.junit.jupiter.api.Test;

/** DeMorgan parameters through Java: the table they give, their temporal forms, and their refusals. */
class DeMorganTest {
    /**
     * Prior 0.2; a cause C of weight 0.5 (acts in True), a barrier B of 0.4 (acts in False), an inhibitor I of 0.5
     * (acts in True). Promoting parents first, p + (1 - p) w each, then inhibiting ones, p (1 - w): P(D = True) by
     * (C, B, I), True before False.
     */
    static final double[] TRUE_BY_PARENTS = {
        0.6 * 0.5, 0.6, (0.6 + 0.4 * 0.4) * 0.5, 0.6 + 0.4 * 0.4,
        0.2 * 0.5, 0.2, (0.2 + 0.8 * 0.4) * 0.5, 0.2 + 0.8 * 0.4};

    @Test
    void theTableFollowsPriorTypesAndWeights() {
        try (Network net = new Network()) {
            for (String id : new String[] {"C", "B", "I", "D"}) net.addNode(NodeType.DEMORGAN.code(), id);
            for (String parent : new String[] {"C", "B", "I"}) net.addArc(parent, "D");
            assertEquals(0.5, net.getDeMorganPriorBelief("D"), 0);
            // A new parent is a cause of weight 0.
            assertEquals(Network.DEMORGAN_CAUSE, net.getDeMorganParentType(3, 1));
            assertEquals(0, net.getDeMorganParentWeight("D", "B"), 0);
            net.setDeMorganPriorBelief("D", 0.2);
            net.setDeMorganParentWeight(3, 0, 0.5);
            net.setDeMorganParentType("D", "B", Network.DEMORGAN_BARRIER);
            net.setDeMorganParentWeight("D", 1, 0.4);
            net.setDeMorganParentType(3, "I", Network.DEMORGAN_INHIBITOR);
            net.setDeMorganParentWeight(3, "I", 0.5);
            assertEquals(0.2, net.getDeMorganPriorBelief(3), 0);
            assertEquals(Network.DEMORGAN_BARRIER, net.getDeMorganParentType("D", "B"));
            assertEquals(0.4, net.getDeMorganParentWeight("D", 1), 0);
            for (int column = 0; column < 8; column++) {
                for (int parent = 0; parent < 3; parent++) net.setEvidence(parent, (column >> (2 - parent)) & 1);
                net.updateBeliefs();
                double p = TRUE_BY_PARENTS[column];
                assertArrayEquals(new double[] {p, 1 - p}, net.getNodeValue("D"), 1e-12, "column " + column);
            }
        }
    }

    @Test
    void temporalParentsHaveTheirOwnTypesAndWeights() {
        try (Network net = DynamicFixtures.dynamic()) {
            int d = net.getNode("D");
            assertEquals(Network.DEMORGAN_CAUSE, net.getDeMorganTemporalParentType(d, 1, 0));
            net.setDeMorganTemporalParentType("D", 1, "D", Network.DEMORGAN_REQUIREMENT);
            net.setDeMorganTemporalParentWeight(d, 1, 0, 0.75);
            assertEquals(Network.DEMORGAN_REQUIREMENT, net.getDeMorganTemporalParentType("D", 1, "D"));
            assertEquals(0.75, net.getDeMorganTemporalParentWeight(d, 1, "D"), 0);
            // The ordinary parent keeps its own.
            assertEquals(Network.DEMORGAN_CAUSE, net.getDeMorganParentType(d, 0));
            assertEquals(0, net.getDeMorganParentWeight(d, "A"), 0);
        }
    }

    @Test
    void refusalsLeaveTheNetworkAsItWas() {
        DynamicFixtures.assertRefusals(
            binding(n -> n.getDeMorganPriorBelief(0), "Node 'X' must be of type DeMorgan"),
            binding(n -> n.setDeMorganTemporalParentWeight("X", 1, 0, 0.5), "Node 'X' must be of type DeMorgan"),
            engine(n -> n.setDeMorganPriorBelief("D", 1.5), -4, "SetPriorBelief",
                "Prior belief of node 'D' (1.5) is not within 0..1"),
            engine(n -> n.setDeMorganParentWeight(4, 0, 1.5), -4, "SetParentWeight",
                "Weight of parent 0 of node 'D' (1.5) is not within 0..1"),
            engine(n -> n.setDeMorganParentWeight(4, 1, 0.5), -2, "SetParentWeight",
                "Invalid parent index 1 for node 'D', valid indices are 0..0"),
            engine(n -> n.setDeMorganParentType(4, 1, 0), -2, "SetParentType",
                "Invalid parent index 1 for node 'D', valid indices are 0..0"),
            engine(n -> n.getDeMorganParentType("D", 1), -1, "GetParentType",
                "Invalid parent index 1 for node 'D', valid indices are 0..0"),
            engine(n -> n.getDeMorganParentWeight(4, 1), -1, "GetParentWeight",
                "Invalid parent index 1 for node 'D', valid indices are 0..0"),
            binding(n -> n.setDeMorganParentType("D", "O", 1), "Node 'D' is not a child of node 'O'"),
            // The parent is looked for before the node's type is checked.
            binding(n -> n.getDeMorganParentType("O", "A"), "Node 'O' is not a child of node 'A'"),
            binding(n -> n.getDeMorganTemporalParentType("D", 1, "A"),
                "Node 'D' is not a temporal child of node 'A' with order 1"),
            binding(n -> n.getDeMorganTemporalParentWeight(4, 0, "D"),
                "Node 'D' is not a temporal child of node 'D' with order 0"),
            engine(n -> n.getDeMorganTemporalParentType(4, 2, 0), -1, "GetTemporalParentType",
                "Node 'D' has no temporal definition of order 2"),
            engine(n -> n.setDeMorganTemporalParentType(4, 1, 3, 0), -1, "SetTemporalParentType",
                "Invalid temporal parent index 3 for node 'D' and order 1, valid indices are 0..0"),
            engine(n -> n.getDeMorganTemporalParentWeight("D", 1, 1), -1, "GetTemporalParentWeight",
                "Invalid temporal parent index 1 for node 'D' and order 1, valid indices are 0..0"),
            engine(n -> n.setDeMorganTemporalParentWeight(4, 1, 0, -0.5), -4, "SetTemporalParentWeight",
                "Weight of temporal parent 0 of order 1 of node 'D' (-0.5) is not within 0..1"));
    }
}
