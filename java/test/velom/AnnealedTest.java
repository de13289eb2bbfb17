package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.networkOf;

import org.junit.jupiter.api.Test;

/**
 * The annealed MPE and MAP entries on the chain A -> B -> C of binary nodes, against the
 * most probable assignments found by enumerating its joint distribution; and what the binding
 * checks on the way to the search (arguments, their order, the tuning hand-over).
 */
class AnnealedTest {
    static final double TOLERANCE = 1e-12;
    static final double[] PRIOR_A = {0.6, 0.4};
    static final double[] B_GIVEN_A = {0.5, 0.5, 0.9, 0.1};
    static final double[] C_GIVEN_B = {0.2, 0.8, 0.7, 0.3};

    static AnnealedMapTuning tuning(double speed) {
        AnnealedMapTuning tuning = new AnnealedMapTuning();
        tuning.speed = speed;
        tuning.kMAP = 3;
        tuning.kRFC = 0.25;
        tuning.randSeed = 12345;
        tuning.numCycle = 3;
        return tuning;
    }

    /** A, B, C with handles 0, 1, 2. */
    static Network chain() {
        Network net = networkOf("A", "B", "C");
        net.addArc("A", "B");
        net.addArc("B", "C");
        net.setNodeDefinition("A", PRIOR_A);
        net.setNodeDefinition("B", B_GIVEN_A);
        net.setNodeDefinition("C", C_GIVEN_B);
        net.setRandSeed(17);
        return net;
    }

    static double joint(int[] x) {
        return PRIOR_A[x[0]] * B_GIVEN_A[x[0] * 2 + x[1]] * C_GIVEN_B[x[1] * 2 + x[2]];
    }

    /**
     * By enumeration: the outcomes of the MAP nodes (handles, in the order given) maximising
     * the joint summed over the other nodes, with the evidence (outcome or -1 per handle) held.
     * Returns the outcomes followed by P(assignment | evidence) and P(evidence).
     */
    static double[] bestByEnumeration(int[] mapNodes, int[] evidence) {
        double[] scores = new double[1 << mapNodes.length];
        double evidenceProbability = 0;
        for (int code = 0; code < 8; code++) {
            int[] x = {(code >> 2) & 1, (code >> 1) & 1, code & 1};
            boolean agrees = true;
            for (int h = 0; h < 3; h++) agrees &= evidence[h] < 0 || evidence[h] == x[h];
            if (!agrees) continue;
            int key = 0;
            for (int node : mapNodes) key = key * 2 + x[node];
            scores[key] += joint(x);
            evidenceProbability += joint(x);
        }
        int best = 0;
        for (int key = 1; key < scores.length; key++) if (scores[key] > scores[best]) best = key;
        double[] result = new double[mapNodes.length + 2];
        for (int i = mapNodes.length - 1, key = best; i >= 0; i--, key /= 2) result[i] = key % 2;
        result[mapNodes.length] = scores[best] / evidenceProbability;
        result[mapNodes.length + 1] = evidenceProbability;
        return result;
    }

    static void assertMatches(double[] expected, int[] outcomes, double firstScore, double secondScore) {
        double[] found = new double[outcomes.length + 2];
        for (int i = 0; i < outcomes.length; i++) found[i] = outcomes[i];
        found[outcomes.length] = firstScore;
        found[outcomes.length + 1] = secondScore;
        assertArrayEquals(expected, found, TOLERANCE);
    }

    static void assertMap(AnnealedMapResults map, int[] mapNodes, int[] evidence) {
        assertMatches(bestByEnumeration(mapNodes, evidence), map.outcomes, map.firstScore, map.secondScore);
    }

    @Test
    void mostProbableExplanationOfEveryNodeWithoutEvidence() {
        try (Network net = chain()) {
            MpeResults mpe = net.mostProbableExplanation();
            assertArrayEquals(new int[] {0, 1, 2}, mpe.nodes);
            assertMatches(bestByEnumeration(new int[] {0, 1, 2}, new int[] {-1, -1, -1}), mpe.outcomes,
                mpe.firstScore, mpe.secondScore);
            assertEquals(1.0, mpe.secondScore, TOLERANCE);

            net.setEvidence("C", 0);
            mpe = net.mostProbableExplanation();
            assertArrayEquals(new int[] {0, 1}, mpe.nodes);
            assertMatches(bestByEnumeration(new int[] {0, 1}, new int[] {-1, -1, 0}), mpe.outcomes, mpe.firstScore,
                mpe.secondScore);
            // The network's own evidence is left as it was.
            assertEquals(0, net.getEvidence("C"));
            assertEquals(false, net.isEvidence("A"));
        }
    }

    @Test
    void mapOutcomesComeInTheGivenOrder() {
        try (Network net = chain()) {
            // Summing B out makes (A, C) = (a0, c1) best, unlike the MPE's (a1, b0, c1).
            AnnealedMapResults map = net.annealedMap(new String[] {"C", "A"}, tuning(0.8));
            assertMap(map, new int[] {2, 0}, new int[] {-1, -1, -1});
            assertArrayEquals(new int[] {1, 0}, map.outcomes);
            assertMap(net.annealedMap(new int[] {0, 2}, null), new int[] {0, 2}, new int[] {-1, -1, -1});
            assertMap(net.annealedMap(new int[] {0}, null), new int[] {0}, new int[] {-1, -1, -1});
            net.setEvidence(2, 0);
            assertMap(net.annealedMap(new int[] {1, 0}, tuning(0.5)), new int[] {1, 0}, new int[] {-1, -1, 0});
            // A tuning the network refuses is dropped and the search runs with the stored one.
            assertMap(net.annealedMap(new String[] {"B"}, tuning(1.0)), new int[] {1}, new int[] {-1, -1, 0});
            // No MAP node: nothing to report but the probability of the evidence.
            map = net.annealedMap(new int[0], tuning(0.9));
            assertEquals(0, map.outcomes.length);
            assertEquals(bestByEnumeration(new int[0], new int[] {-1, -1, 0})[1], map.secondScore, TOLERANCE);
        }
    }

    @Test
    void mapNodesThatNameNoNodeAreRefused() {
        try (Network net = chain()) {
            // The MAP handles go to the engine unchecked by the binding; the engine refuses those
            // that name no node. An unknown id fails with the id, wherever it stands.
            assertFails("VELOM error -2 in function AnnealedMAP", -2, () -> net.annealedMap(new int[] {0, 3}, null));
            assertFails("Invalid node identifier: 'x'", 0, () -> net.annealedMap(new String[] {"A", "C", "x"}, null));
            assertFails("Invalid node identifier: null", 0, () -> net.annealedMap(new String[] {"A", null}, null));
            assertFails("MAP nodes array cannot be null", 0, () -> net.annealedMap((int[]) null, tuning(0.8)),
                () -> net.annealedMap((String[]) null, null));
            net.deleteNode(0);
            assertFails("VELOM error -2 in function AnnealedMAP", -2, () -> net.annealedMap(new int[] {0}, tuning(0.8)));
        }
    }
}
