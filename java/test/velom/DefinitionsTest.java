package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.networkOf;

import java.util.Arrays;
import org.junit.jupiter.api.Test;

/** Definition tables as flat arrays, and the noisy-MAX methods on nodes of other kinds. */
class DefinitionsTest {
    static final double TOLERANCE = 1e-12;

    /** Q (2 outcomes) with the parents A (2 outcomes) and B (3 outcomes), in that parent order. */
    static Network parentsOfQ() {
        Network net = networkOf("A", "B", "Q");
        net.addOutcome("B", "State2");
        net.addArc("A", "Q");
        net.addArc("B", "Q");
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
        int next = 0;
        for (int a = 0; a < 2; a++)
            for (int b = 0; b < 3; b++)
                for (int q = 0; q < 2; q++) table[next++] = conditional(a, b, q);
        return table;
    }

    @Test
    void tableOfANodeWithParentsHasTheParentsFirstAndTheOwnOutcomesFastest() {
        try (Network net = parentsOfQ()) {
            int q = net.getNode("Q");
            double[] uniform = new double[12];
            Arrays.fill(uniform, 0.5);
            assertArrayEquals(uniform, net.getNodeDefinition(q), 0);
            assertEquals(3, net.getNodeDefinition("B").length);

            net.updateBeliefs();
            assertArrayEquals(new double[] {0.5, 0.5}, net.getNodeValue(q), TOLERANCE);

            double[] table = tableOfQ();
            net.setNodeDefinition(q, table);
            net.setNodeDefinition("B", new double[] {0.2, 0.3, 0.5});
            assertArrayEquals(table, net.getNodeDefinition(q), 0);
            assertArrayEquals(table, net.getNodeDefinition("Q"), 0);

            // Element ((a * 3) + b) * 2 + q is the distribution the engine uses under A = a, B = b.
            for (int a = 0; a < 2; a++) {
                for (int b = 0; b < 3; b++) {
                    net.setEvidence("A", a);
                    net.setEvidence("B", b);
                    net.updateBeliefs();
                    assertArrayEquals(new double[] {conditional(a, b, 0), conditional(a, b, 1)}, net.getNodeValue(q),
                        TOLERANCE);
                    net.clearAllEvidence();
                }
            }

            double[] priorOfA = {0.25, 0.75};
            net.setNodeDefinition("A", priorOfA);
            assertArrayEquals(priorOfA, net.getNodeDefinition("A"), 0);
            net.updateBeliefs();
            assertArrayEquals(priorOfA, net.getNodeValue("A"), TOLERANCE);
        }
    }

    @Test
    void columnsThatDoNotSumToOneAreStoredAsGiven() {
        try (Network net = parentsOfQ()) {
            double[] table = {0.9, 0.9, 0, 0, 2, 3, 0.1, 0.2, 0.3, 0.4, 1, 0};
            net.setNodeDefinition("Q", table);
            assertArrayEquals(table, net.getNodeDefinition("Q"), 0);
            net.setNodeDefinition(0, new double[] {0.2, 0.3});
            assertArrayEquals(new double[] {0.2, 0.3}, net.getNodeDefinition(0), 0);
        }
    }

    @Test
    void arraysOfTheWrongSizeOrNullAreRefusedAndLeaveTheTableAlone() {
        try (Network net = parentsOfQ()) {
            int q = net.getNode("Q");
            double[] table = tableOfQ();
            net.setNodeDefinition(q, table);

            assertFails("Invalid definition array size for node 'Q': expected 12 and got 11", 0,
                () -> net.setNodeDefinition(q, new double[11]));
            assertFails("Invalid definition array size for node 'Q': expected 12 and got 13", 0,
                () -> net.setNodeDefinition("Q", new double[13]));
            assertFails("Invalid definition array size for node 'A': expected 2 and got 0", 0,
                () -> net.setNodeDefinition("A", new double[0]));
            assertFails("Node definition array cannot be null", 0, () -> net.setNodeDefinition(q, null));
            // The array is checked before the node.
            assertFails("Node definition array cannot be null", 0, () -> net.setNodeDefinition(99, null));
            assertFails("Invalid node handle: 99", 0, () -> net.setNodeDefinition(99, new double[2]));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.setNodeDefinition("Z", new double[2]));
            assertFails("Invalid node identifier: null", 0, () -> net.setNodeDefinition((String) null, new double[2]));
            assertFails("Invalid node handle: -1", 0, () -> net.getNodeDefinition(-1));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getNodeDefinition("Z"));

            assertArrayEquals(table, net.getNodeDefinition(q), 0);
            assertArrayEquals(new double[] {0.5, 0.5}, net.getNodeDefinition("A"), 0);
        }
    }

    @Test
    void noisyMaxMethodsRefuseACptNode() {
        try (Network net = parentsOfQ()) {
            int q = net.getNode("Q");
            String refusal = "Node 'Q' must be of type NoisyMax";
            assertFails(refusal, 0, () -> net.getNoisyParentStrengths(q, 0));
            assertFails(refusal, 0, () -> net.getNoisyParentStrengths("Q", 5));
            assertFails(refusal, 0, () -> net.getNoisyParentStrengths(q, "A"));
            assertFails(refusal, 0, () -> net.getNoisyParentStrengths("Q", "B"));
            assertFails(refusal, 0, () -> net.setNoisyParentStrengths(q, 1, new int[] {2, 1, 0}));
            assertFails(refusal, 0, () -> net.setNoisyParentStrengths("Q", 0, new int[] {1, 0}));
            assertFails(refusal, 0, () -> net.setNoisyParentStrengths(q, "A", new int[] {1, 0}));
            assertFails(refusal, 0, () -> net.setNoisyParentStrengths("Q", "B", new int[] {0, 1, 2}));
            assertFails(refusal, 0, () -> net.getNoisyExpandedDefinition(q));
            assertFails(refusal, 0, () -> net.getNoisyExpandedDefinition("Q"));
            assertFails(refusal, 0, () -> net.getNoisyHenrionDefinition(q));
            assertFails(refusal, 0, () -> net.getNoisyHenrionDefinition("Q"));
            assertFails(refusal, 0, () -> net.setNoisyHenrionDefinition(q, new double[4]));
            assertFails(refusal, 0, () -> net.setNoisyHenrionDefinition("Q", new double[4]));
            assertFails("Node 'A' must be of type NoisyMax", 0, () -> net.getNoisyExpandedDefinition("A"));

            // Null arrays are refused before the node is looked at.
            assertFails("Parent strenghts array cannot be null", 0, () -> net.setNoisyParentStrengths(q, 0, null));
            assertFails("Parent strenghts array cannot be null", 0, () -> net.setNoisyParentStrengths(99, 0, null));
            assertFails("Parent strenghts array cannot be null", 0, () -> net.setNoisyParentStrengths("Q", "A", null));
            assertFails("Henrion probabilities array cannot be null", 0, () -> net.setNoisyHenrionDefinition(q, null));
            assertFails("Henrion probabilities array cannot be null", 0,
                () -> net.setNoisyHenrionDefinition(99, null));

            assertFails("Invalid node handle: 99", 0, () -> net.getNoisyParentStrengths(99, 0));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getNoisyHenrionDefinition("Z"));
        }
    }

    @Test
    void parentGivenByIdIsResolvedBeforeTheNodeTypeIsChecked() {
        try (Network net = parentsOfQ()) {
            int a = net.getNode("A");
            int q = net.getNode("Q");
            assertFails("Node 'A' is not a child of node 'B'", 0, () -> net.getNoisyParentStrengths(a, "B"));
            assertFails("Node 'A' is not a child of node 'Q'", 0, () -> net.getNoisyParentStrengths("A", "Q"));
            assertFails("Node 'A' is not a child of node 'B'", 0,
                () -> net.setNoisyParentStrengths(a, "B", new int[] {0, 1}));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getNoisyParentStrengths(q, "Z"));
            assertFails("Invalid node identifier: 'Z'", 0,
                () -> net.setNoisyParentStrengths("Q", "Z", new int[] {0, 1}));
            assertFails("Unexpected null Java string.", 0, () -> net.getNoisyParentStrengths(q, (String) null));
            assertFails("Invalid node handle: 7", 0, () -> net.getNoisyParentStrengths(7, "A"));
            assertFails("Invalid node identifier: 'Nobody'", 0, () -> net.getNoisyParentStrengths("Nobody", "A"));
            // A parent of Q resolves, and then the node's type is refused.
            assertFails("Node 'Q' must be of type NoisyMax", 0, () -> net.getNoisyParentStrengths(q, "B"));
        }
    }

    @Test
    void synchronisationQueriesAnswerTrueForAnyNode() {
        try (Network net = parentsOfQ()) {
            net.setNodeDefinition("Q", tableOfQ());
            assertTrue(net.isNoisySynchronized(2));
            assertTrue(net.isNoisySynchronized(99));
            assertTrue(net.isNoisySynchronized(-1));
            assertTrue(net.isNoisySynchronized("Nobody"));
            assertTrue(net.isNoisySynchronized((String) null));
            assertTrue(net.isNoisyExpanded(0));
            assertTrue(net.isNoisyExpanded(42));
            assertTrue(net.isNoisyExpanded("Nobody"));
            net.setNoisySynchronized(2, false);
            net.setNoisySynchronized("Nobody", false);
            assertTrue(net.isNoisySynchronized(2));
            assertTrue(net.isNoisyExpanded("Q"));
            assertArrayEquals(tableOfQ(), net.getNodeDefinition("Q"), 0);
        }
    }
}
