package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.DefinitionsTest.conditional;
import static velom.DefinitionsTest.parentsOfQ;
import static velom.DefinitionsTest.tableOfQ;
import static velom.NetworkTest.assertFails;

import org.junit.jupiter.api.Test;

/** What belief updating leaves in the values of the network A -> Q <- B. */
class ValuesTest {
    static final double[] PRIOR_A = {0.3, 0.7};
    static final double[] PRIOR_B = {0.2, 0.5, 0.3};
    static final double TOLERANCE = 1e-12;

    static Network definedNetwork() {
        Network net = parentsOfQ();
        net.setNodeDefinition("A", PRIOR_A);
        net.setNodeDefinition("B", PRIOR_B);
        net.setNodeDefinition("Q", tableOfQ());
        return net;
    }

    /** P(A = a, B = b, Q = q) by the chain rule. */
    static double joint(int a, int b, int q) {
        return PRIOR_A[a] * PRIOR_B[b] * conditional(a, b, q);
    }

    /** P(Q), by summing the joint distribution; the posteriors below by Bayes' rule. */
    static double[] marginalOfQ() {
        double[] result = new double[2];
        for (int a = 0; a < 2; a++)
            for (int b = 0; b < 3; b++)
                for (int q = 0; q < 2; q++) result[q] += joint(a, b, q);
        return result;
    }

    static double[] posteriorOfA(int q) {
        double[] result = new double[2];
        for (int a = 0; a < 2; a++)
            for (int b = 0; b < 3; b++) result[a] += joint(a, b, q);
        return normalised(result);
    }

    static double[] posteriorOfB(int q) {
        double[] result = new double[3];
        for (int a = 0; a < 2; a++)
            for (int b = 0; b < 3; b++) result[b] += joint(a, b, q);
        return normalised(result);
    }

    static double[] normalised(double[] weights) {
        double total = 0;
        for (double w : weights) total += w;
        double[] result = new double[weights.length];
        for (int i = 0; i < weights.length; i++) result[i] = weights[i] / total;
        return result;
    }

    static double mean(double[] probabilities, double[] points) {
        double sum = 0;
        for (int i = 0; i < points.length; i++) sum += probabilities[i] * points[i];
        return sum;
    }

    static double deviation(double[] probabilities, double[] points) {
        double centre = mean(probabilities, points);
        double sum = 0;
        for (int i = 0; i < points.length; i++) sum += probabilities[i] * (points[i] - centre) * (points[i] - centre);
        return Math.sqrt(sum);
    }

    @Test
    void valuesHoldTheBayesPosteriorsAfterAnUpdate() {
        try (Network net = definedNetwork()) {
            int q = net.getNode("Q");
            assertFails("Invalid node handle: 3", 0, () -> net.getNodeValue(3));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getNodeValue("Z"));

            net.updateBeliefs();
            assertArrayEquals(marginalOfQ(), net.getNodeValue(q), TOLERANCE);
            assertArrayEquals(PRIOR_A, net.getNodeValue("A"), TOLERANCE);
            assertArrayEquals(PRIOR_B, net.getNodeValue("B"), TOLERANCE);

            for (int outcome = 0; outcome < 2; outcome++) {
                net.setEvidence(q, outcome);
                net.updateBeliefs();
                assertArrayEquals(posteriorOfA(outcome), net.getNodeValue("A"), TOLERANCE);
                assertArrayEquals(posteriorOfB(outcome), net.getNodeValue("B"), TOLERANCE);
            }
        }
    }

    @Test
    void meanAndDeviationFollowThePointValuesOfTheBeliefs() {
        try (Network net = definedNetwork()) {
            double[] pointsOfB = {1.5, 2.5, 10};
            double[] pointsOfQ = {-1, 4};
            net.setPointValues("B", pointsOfB);
            net.setPointValues("Q", pointsOfQ);
            int b = net.getNode("B");

            assertFails("VELOM error -4 in function GetMean", -4, () -> net.getNodeMean(b));
            assertFails("VELOM error -4 in function GetStdDev", -4, () -> net.getNodeStdDev("Q"));
            assertFails("Invalid node handle: 9", 0, () -> net.getNodeMean(9));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getNodeStdDev("Z"));

            net.updateBeliefs();
            assertEquals(mean(PRIOR_B, pointsOfB), net.getNodeMean(b), TOLERANCE);
            assertEquals(deviation(PRIOR_B, pointsOfB), net.getNodeStdDev(b), TOLERANCE);
            assertEquals(mean(marginalOfQ(), pointsOfQ), net.getNodeMean("Q"), TOLERANCE);
            assertEquals(deviation(marginalOfQ(), pointsOfQ), net.getNodeStdDev("Q"), TOLERANCE);

            net.setEvidence("Q", 1);
            net.updateBeliefs();
            assertEquals(mean(posteriorOfB(1), pointsOfB), net.getNodeMean("B"), TOLERANCE);
            assertEquals(deviation(posteriorOfB(1), pointsOfB), net.getNodeStdDev(b), TOLERANCE);
        }
    }

    @Test
    void perSliceMeansAndDeviationsNeedAPlateNode() {
        try (Network net = definedNetwork()) {
            net.setPointValues("B", new double[] {1, 2, 3});
            String mean = "VELOM error -51 in function GetTemporalMeanStdDev";
            assertFails(mean, -51, () -> net.getNodeTemporalMean(1));
            assertFails(mean, -51, () -> net.getNodeTemporalStdDev("B"));
            net.updateBeliefs();
            assertFails(mean, -51, () -> net.getNodeTemporalMean("B"));
            assertFails(mean, -51, () -> net.getNodeTemporalStdDev(1));
            assertFails("Invalid node handle: 5", 0, () -> net.getNodeTemporalMean(5));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getNodeTemporalStdDev("Z"));
        }
    }

    @Test
    void sampleMethodsRefuseNodesThatAreNoEquations() {
        try (Network net = definedNetwork()) {
            int q = net.getNode("Q");
            String refusal = "Node 'Q' must be of type Equation";
            assertFails(refusal, 0, () -> net.isValueDiscretized(q));
            assertFails(refusal, 0, () -> net.isValueDiscretized("Q"));
            assertFails(refusal, 0, () -> net.getNodeSampleStats(q));
            assertFails(refusal, 0, () -> net.getNodeSampleStats("Q"));
            assertFails(refusal, 0, () -> net.getNodeSampleHistogram(q, 0.0, 1.0, 10));
            assertFails(refusal, 0, () -> net.getNodeSampleHistogram("Q", 1.0, 1.0, 1));
            net.updateBeliefs();
            assertFails("Node 'A' must be of type Equation", 0, () -> net.getNodeSampleStats("A"));
            assertFails("Invalid node handle: -2", 0, () -> net.isValueDiscretized(-2));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getNodeSampleHistogram("Z", 0.0, 1.0, 2));
        }
    }

    @Test
    void chanceNodesOfABayesianNetworkHaveNoIndexingParents() {
        try (Network net = definedNetwork()) {
            int q = net.getNode("Q");
            assertArrayEquals(new int[0], net.getValueIndexingParents(q));
            assertArrayEquals(new String[0], net.getValueIndexingParentIds("Q"));
            net.updateBeliefs();
            assertArrayEquals(new int[0], net.getValueIndexingParents("Q"));
            assertArrayEquals(new String[0], net.getValueIndexingParentIds(q));
            assertFails("Invalid node handle: 3", 0, () -> net.getValueIndexingParents(3));
            assertFails("Invalid node identifier: 'Z'", 0, () -> net.getValueIndexingParentIds("Z"));
        }
    }
}
