package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import org.junit.jupiter.api.Test;

/** Belief updating by a sampling algorithm through the binding. */
class SamplingTest {
    @Test
    void likelihoodWeightingWithASeedRepeatsItselfAndApproachesClustering() {
        try (Network net = ArraysTest.chain()) {
            net.setEvidence(2, 0);
            net.updateBeliefs();
            double[] exact = net.getNodeValue(0);
            net.setBayesianAlgorithm(BeliefAlgorithm.LIKELIHOOD_WEIGHTING.code());
            net.setRandSeed(7);
            net.setSampleCount(400000);
            net.updateBeliefs();
            double[] first = net.getNodeValue(0);
            net.updateBeliefs();
            assertArrayEquals(first, net.getNodeValue(0), 0);
            // 400,000 samples of weights in [0, 1] with P(e) = 0.37: Hoeffding at a rate of 1e-6 over the
            // two entries bounds the error by 2t / (P(e) - t), t = sqrt(ln(8e6) / 800000) = 0.0045, about
            // 0.025; the exact posterior is (0.27, 0.1) / 0.37.
            assertArrayEquals(new double[] {0.27 / 0.37, 0.1 / 0.37}, exact, 1e-12);
            assertArrayEquals(exact, first, 0.025);
        }
    }
}
