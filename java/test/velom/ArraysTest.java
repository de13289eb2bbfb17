package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static velom.Fixtures.TOLERANCE;

import org.junit.jupiter.api.Test;

/** Tables, evidence, values, point values, outcomes and search results as Java arrays, in and out. */
class ArraysTest {
    // The chain A -> B -> C of binary nodes. By hand: P(a0, c0) = 0.6 * (0.5 * 0.2 + 0.5 * 0.7) = 0.27,
    // P(a0, c1) = 0.33, P(a1, c0) = 0.4 * (0.9 * 0.2 + 0.1 * 0.7) = 0.1, P(a1, c1) = 0.3; P(c0) = 0.37.
    static Network chain() {
        Network net = Fixtures.networkOf("A", "B", "C");
        net.addArc(0, 1);
        net.addArc(1, 2);
        net.setNodeDefinition(0, new double[] {0.6, 0.4});
        net.setNodeDefinition(1, new double[] {0.5, 0.5, 0.9, 0.1});
        net.setNodeDefinition(2, new double[] {0.2, 0.8, 0.7, 0.3});
        return net;
    }

    static void assertBeliefs(Network net, int node, double... expected) {
        net.updateBeliefs();
        assertArrayEquals(expected, net.getNodeValue(node), TOLERANCE);
    }

    @Test
    void tablesHaveTheParentsSlowestAndNoisyParametersTheirOwnRows() {
        // Q with the parents A (2 outcomes) and B (3 outcomes): a different column for each combination.
        try (Network net = Fixtures.networkOf("A", "B", "Q")) {
            net.addOutcome(1, "State2");
            net.setNodeDefinition(1, new double[] {0.2, 0.5, 0.3});
            net.addArc(0, 2);
            net.addArc(1, 2);
            double[] table = new double[12];
            for (int i = 0; i < 12; i++) table[i] = i % 2 == 1 ? 1 - table[i - 1] : 0.05 + 0.1 * (i / 6) + 0.15 * (i % 6);
            net.setNodeDefinition(2, table);
            assertArrayEquals(table, net.getNodeDefinition(2), 0);
            // A table holding NaN is refused and leaves the one set before.
            double[] broken = table.clone();
            broken[3] = Double.NaN;
            assertThrows(VELOMException.class, () -> net.setNodeDefinition(2, broken));
            assertArrayEquals(table, net.getNodeDefinition(2), 0);
            for (int i = 0; i < 12; i += 2) {
                net.setEvidence(0, i / 6);
                net.setEvidence(1, i / 2 % 3);
                assertBeliefs(net, 2, table[i], table[i + 1]);
            }
            // The noisy-MAX N with the parent B. Parameter rows: B's three (the last the unit row), then the
            // leak; by hand, P(N = 1 | B = o) = row[k][1] * leak[1] for the row k standing for o.
            double[] parameters = {0.7, 0.3, 0.4, 0.6, 0, 1, 0.1, 0.9};
            double[] cpt = {0.73, 0.27, 0.46, 0.54, 0.1, 0.9};
            net.addNode(NodeType.NOISY_MAX.code(), "N");
            net.addArc(1, 3);
            net.setNodeDefinition(3, parameters);
            assertArrayEquals(parameters, net.getNodeDefinition(3), 0);
            assertArrayEquals(cpt, net.getNoisyExpandedDefinition(3), TOLERANCE);
            assertArrayEquals(new int[] {0, 1, 2}, net.getNoisyParentStrengths(3, 0));
            net.setNoisyParentStrengths(3, "B", new int[] {2, 0, 1});
            assertArrayEquals(new int[] {2, 0, 1}, net.getNoisyParentStrengths(3, 0));
            double[] henrion = {0.5, 0.5, 0.82, 0.18, 0, 1, 0.25, 0.75};
            net.setNoisyHenrionDefinition(3, henrion);
            assertArrayEquals(henrion, net.getNoisyHenrionDefinition(3), TOLERANCE);
        }
    }

    /** isEvidence, isRealEvidence, isPropagatedEvidence, isVirtualEvidence of the node. */
    static boolean[] flags(Network net, int node) {
        return new boolean[] {net.isEvidence(node), net.isRealEvidence(node), net.isPropagatedEvidence(node),
            net.isVirtualEvidence(node)};
    }

    /** hasPointValues, hasIntervals, hasOutcomeIds of the node. */
    static boolean[] valueFlags(Network net, int node) {
        return new boolean[] {net.hasPointValues(node), net.hasIntervals(node), net.hasOutcomeIds(node)};
    }

    @Test
    void evidenceValuesSearchResultsAndOutcomesOnTheChain() {
        try (Network net = chain()) {
            net.setEvidence(2, "State0");
            assertArrayEquals(new boolean[] {true, true, false, false}, flags(net, 2));
            assertEquals(0, net.getEvidence(2));
            assertEquals("State0", net.getEvidenceId(2));
            assertBeliefs(net, 0, 0.27 / 0.37, 0.1 / 0.37);
            net.clearEvidence(2);
            assertArrayEquals(new boolean[4], flags(net, 2));
            // Likelihoods 0.8, 0.2: P(a0) is in proportion 0.8 * 0.27 + 0.2 * 0.33 = 0.282, P(a1) 0.14.
            net.setVirtualEvidence(2, new double[] {0.8, 0.2});
            assertArrayEquals(new double[] {0.8, 0.2}, net.getVirtualEvidence(2), 0);
            assertEquals(false, net.isRealEvidence(2));
            assertEquals(true, net.isVirtualEvidence(2));
            assertBeliefs(net, 0, 0.282 / 0.422, 0.14 / 0.422);
            net.clearAllEvidence();
            assertArrayEquals(new boolean[4], flags(net, 2));
            net.setControlledValue(2, "State1");
            assertEquals(true, net.isControlled(2));
            assertEquals(1, net.getControlledValue(2));
            assertEquals("State1", net.getControlledValueId(2));
            assertBeliefs(net, 2, 0, 1);
            net.clearControlledValue(2);
            assertEquals(false, net.isControlled(2));
            net.setTarget(2, true);
            assertArrayEquals(new boolean[] {false, true}, new boolean[] {net.isTarget(1), net.isTarget(2)});
            net.clearAllTargets();
            assertEquals(false, net.isTarget(2));
            // P(C) = (0.37, 0.63) on the points -1, 4: mean -0.37 + 2.52 = 2.15, deviation 5 * sqrt(0.37 * 0.63).
            net.setPointValues(2, new double[] {-1, 4});
            assertEquals(false, net.isValueValid(2));
            net.updateBeliefs();
            assertEquals(2.15, net.getNodeMean(2), TOLERANCE);
            assertEquals(5 * Math.sqrt(0.37 * 0.63), net.getNodeStdDev(2), TOLERANCE);
            assertArrayEquals(new int[0], net.getValueIndexingParents(2));
            assertArrayEquals(new String[0], net.getValueIndexingParentIds(2));
            // The joint is largest at (a1, b0, c1), 0.4 * 0.9 * 0.8 = 0.288; with C = c0 at (a0, b1),
            // 0.6 * 0.5 * 0.7 = 0.21, and summing A out, P(b1, c0) = 0.21 + 0.4 * 0.1 * 0.7 = 0.238.
            net.setRandSeed(17);
            MpeResults mpe = net.mostProbableExplanation();
            assertArrayEquals(new int[] {0, 1, 2}, mpe.nodes);
            assertArrayEquals(new int[] {1, 0, 1}, mpe.outcomes);
            assertArrayEquals(new double[] {0.288, 1}, new double[] {mpe.firstScore, mpe.secondScore}, TOLERANCE);
            AnnealedMapTuning tuning = new AnnealedMapTuning();
            tuning.numCycle = 3;
            AnnealedMapResults map = net.annealedMap(new String[] {"C", "A"}, tuning);
            assertArrayEquals(new int[] {1, 0}, map.outcomes);
            assertArrayEquals(new double[] {0.33, 1}, new double[] {map.firstScore, map.secondScore}, TOLERANCE);
            net.setEvidence(2, 0);
            assertArrayEquals(new int[] {0, 1}, net.mostProbableExplanation().nodes);
            // A node given twice gets its outcome twice.
            map = net.annealedMap(new int[] {1, 0, 1}, null);
            assertArrayEquals(new int[] {1, 0, 1}, map.outcomes);
            assertEquals(0.21 / 0.37, map.firstScore, TOLERANCE);
            // A tuning the network refuses is dropped and the search runs with the stored one.
            tuning.speed = 1.0;
            assertEquals(0.238 / 0.37, net.annealedMap(new String[] {"B"}, tuning).firstScore, TOLERANCE);
            assertArrayEquals(new int[0], net.annealedMap(new int[0], tuning).outcomes);
            net.clearEvidence(2);
            net.setPointValues(2, new double[] {1.5, 2.5});
            assertArrayEquals(new boolean[] {true, false, true}, valueFlags(net, 2));
            assertArrayEquals(new double[] {1.5, 2.5}, net.getPointValues(2), 0);
            // The bounds set the outcome count; cleared ids come back as empty texts until the intervals go.
            net.setIntervals(2, new double[] {0, 1, 1, 5}, false);
            assertArrayEquals(new double[] {0, 1, 1, 5}, net.getIntervals(2), 0);
            assertArrayEquals(new String[] {"State0", "State1", "State2"}, net.getOutcomeIds(2));
            // NaN bounds are refused, also with another count, and the node stays as it was.
            for (double[] refused : new double[][] {{0, 1, Double.NaN}, {Double.NaN, 1, 2, 3, 4}}) {
                assertEquals(-2, assertThrows(VELOMException.class, () -> net.setIntervals(2, refused, true))
                    .getErrorCode());
                assertArrayEquals(new double[] {0, 1, 1, 5}, net.getIntervals(2), 0);
                assertArrayEquals(new String[] {"State0", "State1", "State2"}, net.getOutcomeIds(2));
            }
            net.setIntervals(2, new double[] {0, 1, 2}, true);
            assertArrayEquals(new boolean[] {false, true, false}, valueFlags(net, 2));
            assertEquals("", net.getOutcomeId(2, 0));
            assertArrayEquals(new String[] {"", ""}, net.getOutcomeIds(2));
            net.removeIntervals(2);
            assertEquals(false, net.hasIntervals(2));
            net.addOutcome(0, "High");
            net.insertOutcome(0, 0, "Low");
            net.setOutcomeId(0, 1, "First");
            assertArrayEquals(new String[] {"Low", "First", "State1", "High"}, net.getOutcomeIds(0));
            assertEquals(4, net.getOutcomeCount(0));
            net.deleteOutcome(0, 0);
            net.deleteOutcome(0, "High");
            // Lo continues State1, Mid is new, Hi continues First; entries of previous beyond the ids are not read.
            net.setOutcomes(0, new String[] {"Lo", "Mid", "Hi"}, new int[] {1, -1, 0, 5});
            assertArrayEquals(new String[] {"Lo", "Mid", "Hi"}, net.getOutcomeIds(0));
            assertArrayEquals(new double[] {0.4, 0, 0.6}, net.getNodeDefinition(0), TOLERANCE);
        }
    }
}
