package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.networkOf;

import java.util.Arrays;
import org.junit.jupiter.api.Test;

/** Definition tables as flat arrays, and the noisy-MAX methods on nodes of other kinds. */
class DefinitionsTest {
    static final double TOLERANCE = 1e-12;

    /** Q (2 outcomes, handle 2) with the parents A (2 outcomes, handle 0) and B (3 outcomes, handle 1), in that order. */
    static Network parentsOfQ() {
        Network net = networkOf("A", "B", "Q");
        net.addOutcome(1, "State2");
        net.addArc(0, 2);
        net.addArc(1, 2);
        return net;
    }

    /** P(Q = q | A = a, B = b): a different distribution for each of the six parent combinations. */
    static double conditional(int a, int b, int q) {
        double first = 0.05 + 0.1 * a + 0.3 * b;
        return q == 0 ? first : 1 - first;
    }

    /** The table of Q, written out parent combination by parent combination, Q's outcome innermost. */
    static double[] tableOfQ() {
        double[] table = new double[12];
        for (int a = 0, next = 0; a < 2; a++)
            for (int b = 0; b < 3; b++)
                for (int q = 0; q < 2; q++) table[next++] = conditional(a, b, q);
        return table;
    }

    @Test
    void tableOfANodeWithParentsHasTheParentsFirstAndTheOwnOutcomesFastest() {
        try (Network net = parentsOfQ()) {
            double[] uniform = new double[12];
            Arrays.fill(uniform, 0.5);
            assertArrayEquals(uniform, net.getNodeDefinition(2), 0);
            assertEquals(3, net.getNodeDefinition(1).length);
            net.updateBeliefs();
            assertArrayEquals(new double[] {0.5, 0.5}, net.getNodeValue(2), TOLERANCE);

            net.setNodeDefinition(2, tableOfQ());
            net.setNodeDefinition(1, new double[] {0.2, 0.3, 0.5});
            assertArrayEquals(tableOfQ(), net.getNodeDefinition(2), 0);
            // Element ((a * 3) + b) * 2 + q is the distribution the engine uses under A = a, B = b.
            for (int a = 0; a < 2; a++) {
                for (int b = 0; b < 3; b++) {
                    net.setEvidence(0, a);
                    net.setEvidence(1, b);
                    net.updateBeliefs();
                    assertArrayEquals(new double[] {conditional(a, b, 0), conditional(a, b, 1)}, net.getNodeValue(2),
                        TOLERANCE);
                }
            }
            net.clearAllEvidence();
            net.setNodeDefinition(0, new double[] {0.25, 0.75});
            net.updateBeliefs();
            assertArrayEquals(new double[] {0.25, 0.75}, net.getNodeValue(0), TOLERANCE);
            // Columns that do not sum to one are stored as given.
            double[] unnormalised = {0.9, 0.9, 0, 0, 2, 3, 0.1, 0.2, 0.3, 0.4, 1, 0};
            net.setNodeDefinition(2, unnormalised);
            assertArrayEquals(unnormalised, net.getNodeDefinition(2), 0);
        }
    }

    @Test
    void arraysOfTheWrongSizeOrNullAreRefusedAndLeaveTheTableAlone() {
        try (Network net = parentsOfQ()) {
            net.setNodeDefinition(2, tableOfQ());
            Object[][] sizes = {{2, 11, "Q': expected 12 and got 11"}, {2, 13, "Q': expected 12 and got 13"},
                {0, 0, "A': expected 2 and got 0"}};
            for (Object[] row : sizes) {
                assertFails("Invalid definition array size for node '" + row[2], 0,
                    () -> net.setNodeDefinition((int) row[0], new double[(int) row[1]]));
            }
            // The array is checked before the node.
            assertFails("Node definition array cannot be null", 0, () -> net.setNodeDefinition(2, null),
                () -> net.setNodeDefinition(99, null));
            assertArrayEquals(tableOfQ(), net.getNodeDefinition(2), 0);
            assertArrayEquals(new double[] {0.5, 0.5}, net.getNodeDefinition(0), 0);
        }
    }

    @Test
    void noisyMaxMethodsRefuseOtherNodes() {
        try (Network net = parentsOfQ()) {
            assertFails("Node 'Q' must be of type NoisyMax", 0, () -> net.getNoisyParentStrengths(2, 5),
                () -> net.getNoisyParentStrengths(2, "B"), () -> net.setNoisyParentStrengths(2, 0, new int[] {1, 0}),
                () -> net.setNoisyParentStrengths(2, "A", new int[] {1, 0}), () -> net.getNoisyExpandedDefinition(2),
                () -> net.getNoisyHenrionDefinition(2), () -> net.setNoisyHenrionDefinition(2, new double[4]));
            // Null arrays are refused before the node is looked at.
            assertFails("Parent strenghts array cannot be null", 0, () -> net.setNoisyParentStrengths(2, 0, null),
                () -> net.setNoisyParentStrengths(99, 0, null), () -> net.setNoisyParentStrengths("Q", "A", null));
            assertFails("Henrion probabilities array cannot be null", 0, () -> net.setNoisyHenrionDefinition(2, null),
                () -> net.setNoisyHenrionDefinition(99, null));
            // A parent given by id is resolved before the node's type is checked.
            assertFails("Node 'A' is not a child of node 'B'", 0, () -> net.getNoisyParentStrengths(0, "B"),
                () -> net.setNoisyParentStrengths(0, "B", new int[] {0, 1}));
            assertFails("Node 'A' is not a child of node 'Q'", 0, () -> net.getNoisyParentStrengths("A", "Q"));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getNoisyParentStrengths(2, "Z"));
            assertFails(NetworkTest.NULL_STRING, 0, () -> net.getNoisyParentStrengths(2, (String) null));

            // The synchronisation queries answer true for any node, and setting it does nothing.
            net.setNodeDefinition(2, tableOfQ());
            net.setNoisySynchronized(2, false);
            net.setNoisySynchronized("Nobody", false);
            assertArrayEquals(new boolean[] {true, true, true, true, true}, new boolean[] {net.isNoisySynchronized(2),
                net.isNoisySynchronized(-1), net.isNoisySynchronized((String) null), net.isNoisyExpanded(42),
                net.isNoisyExpanded("Q")});
            assertArrayEquals(tableOfQ(), net.getNodeDefinition(2), 0);
        }
    }
}
