package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.DefinitionsTest.conditional;
import static velom.DefinitionsTest.parentsOfQ;
import static velom.DefinitionsTest.tableOfQ;
import static velom.NetworkTest.assertFails;

import org.junit.jupiter.api.Test;

/** What belief updating leaves in the values of the network A -> Q <- B (handles 0, 2, 1). */
class ValuesTest {
    static final double[] PRIOR_A = {0.3, 0.7};
    static final double[] PRIOR_B = {0.2, 0.5, 0.3};
    static final double TOLERANCE = 1e-12;

    static Network definedNetwork() {
        Network net = parentsOfQ();
        net.setNodeDefinition(0, PRIOR_A);
        net.setNodeDefinition(1, PRIOR_B);
        net.setNodeDefinition(2, tableOfQ());
        return net;
    }

    /**
     * The beliefs of A (node 0), B (node 1) or Q (node 2) with Q observed in outcome q, or without
     * evidence for q < 0: the joint P(A) P(B) P(Q | A, B) summed over the other nodes and normalised.
     */
    static double[] beliefs(int node, int q) {
        double[] result = new double[node == 1 ? 3 : 2];
        double total = 0;
        for (int a = 0; a < 2; a++)
            for (int b = 0; b < 3; b++)
                for (int o = 0; o < 2; o++) {
                    if (q >= 0 && o != q) continue;
                    double joint = PRIOR_A[a] * PRIOR_B[b] * conditional(a, b, o);
                    result[node == 0 ? a : node == 1 ? b : o] += joint;
                    total += joint;
                }
        for (int i = 0; i < result.length; i++) result[i] /= total;
        return result;
    }

    /** The mean, or with deviation set the standard deviation, of the points under the probabilities. */
    static double moment(double[] probabilities, double[] points, boolean deviation) {
        double mean = 0, spread = 0;
        for (int i = 0; i < points.length; i++) mean += probabilities[i] * points[i];
        for (int i = 0; i < points.length; i++) spread += probabilities[i] * (points[i] - mean) * (points[i] - mean);
        return deviation ? Math.sqrt(spread) : mean;
    }

    @Test
    void valuesHoldTheBayesPosteriorsAfterAnUpdate() {
        try (Network net = definedNetwork()) {
            for (int q = -1; q < 2; q++) {
                if (q >= 0) net.setEvidence(2, q);
                net.updateBeliefs();
                for (int node = 0; node < 3; node++) {
                    if (node != 2 || q < 0) assertArrayEquals(beliefs(node, q), net.getNodeValue(node), TOLERANCE);
                }
            }
        }
    }

    @Test
    void meanAndDeviationFollowThePointValuesOfTheBeliefs() {
        try (Network net = definedNetwork()) {
            double[] pointsOfB = {1.5, 2.5, 10}, pointsOfQ = {-1, 4};
            net.setPointValues(1, pointsOfB);
            net.setPointValues(2, pointsOfQ);
            assertFails("VELOM error -4 in function GetMean", -4, () -> net.getNodeMean(1));
            assertFails("VELOM error -4 in function GetStdDev", -4, () -> net.getNodeStdDev(2));
            for (int q = -1; q < 2; q += 2) {
                if (q >= 0) net.setEvidence(2, q);
                net.updateBeliefs();
                for (boolean deviation : new boolean[] {false, true}) {
                    double expected = moment(beliefs(1, q), pointsOfB, deviation);
                    assertEquals(expected, deviation ? net.getNodeStdDev(1) : net.getNodeMean(1), TOLERANCE);
                    if (q < 0) {
                        expected = moment(beliefs(2, q), pointsOfQ, deviation);
                        assertEquals(expected, deviation ? net.getNodeStdDev(2) : net.getNodeMean(2), TOLERANCE);
                    }
                }
            }
        }
    }

    @Test
    void valueMethodsOfOtherNodeKindsRefuseOrAnswerEmpty() {
        try (Network net = definedNetwork()) {
            net.setPointValues(1, new double[] {1, 2, 3});
            String temporal = "VELOM error -51 in function GetTemporalMeanStdDev";
            String refusal = "Node 'Q' must be of type Equation";
            for (int updated = 0; updated < 2; updated++) {
                assertFails(temporal, -51, () -> net.getNodeTemporalMean(1), () -> net.getNodeTemporalStdDev(1));
                assertFails(refusal, 0, () -> net.isValueDiscretized(2), () -> net.getNodeSampleStats(2),
                    () -> net.getNodeSampleHistogram(2, 0.0, 1.0, 10), () -> net.getNodeSampleHistogram(2, 1.0, 1.0, 1));
                // Chance nodes of a Bayesian network have no indexing parents.
                assertArrayEquals(new int[0], net.getValueIndexingParents(2));
                assertArrayEquals(new String[0], net.getValueIndexingParentIds(2));
                net.updateBeliefs();
            }
            assertFails("Node 'A' must be of type Equation", 0, () -> net.getNodeSampleStats(0));
        }
    }
}
