package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.networkOf;

import org.junit.jupiter.api.Test;

/** Utility, decision, CAST, DeMorgan, noisy-MAX and noisy-adder nodes through the outcome, definition and noisy methods. */
class NodeKindsTest {
    static final int DECISION = 17;
    static final int UTILITY = 8;
    static final int NOISY_MAX = 146;
    static final int NOISY_ADDER = 274;
    static final double TOLERANCE = 1e-12;

    /** The utility of U under A = a, B = b: a different number for each combination. */
    static double utility(int a, int b) {
        return 10 * a + b + 0.5;
    }

    @Test
    void utilityNodeHasNoOutcomesAndATableWithOneEntryPerParentCombination() {
        // U (handle 2) with the parents A (2 outcomes) and B (3 outcomes), in that order.
        try (Network net = networkOf("A", "B")) {
            net.addOutcome(1, "State2");
            int u = net.addNode(UTILITY, "U");
            net.addArc(0, u);
            net.addArc(1, u);
            assertEquals(-51, net.getOutcomeCount(u));
            assertFails("Node U has invalid definition type: TABLE", 0, () -> net.hasIntervals(u),
                () -> net.hasPointValues(u), () -> net.hasOutcomeIds(u), () -> net.setPointValues(u, new double[] {1, 2}),
                () -> net.getIntervals(u));
            assertFails("VELOM error -51 in function AddOutcome", -51, () -> net.addOutcome(u, "High"));
            assertFails("VELOM error -51 in function InsertOutcome", -51, () -> net.insertOutcome(u, 0, "Low"));
            assertFails("VELOM error -51 in function ChangeOrderOfOutcomesWithAddAndRemove", -51,
                () -> net.setOutcomes(u, new String[] {"Lo", "Hi"}, new int[] {-1, -1}));
            // No outcome index is valid on a node without outcomes.
            assertFails("Invalid outcome index 0 for node 'U', valid indices are 0..-52", 0, () -> net.getOutcomeId(u, 0),
                () -> net.deleteOutcome(u, 0), () -> net.setOutcomeId(u, 0, "Low"));
            assertFails("NULL array returned from GetOutcomeIds", 0, () -> net.getOutcomeIds(u));

            assertArrayEquals(new double[] {1, 1, 1, 1, 1, 1}, net.getNodeDefinition(u), 0);
            double[] table = new double[6];
            for (int a = 0; a < 2; a++)
                for (int b = 0; b < 3; b++) table[a * 3 + b] = utility(a, b);
            net.setNodeDefinition(u, table);
            assertArrayEquals(table, net.getNodeDefinition(u), 0);
            assertFails("Invalid definition array size for node 'U': expected 6 and got 5", 0,
                () -> net.setNodeDefinition(u, new double[5]));
            // A new outcome of B is a new position b = 3 with utility 0 under each outcome of A:
            // the old entries must move to a * 4 + b if a is the slower dimension.
            net.addOutcome(1, "State3");
            double[] widened = new double[8];
            for (int a = 0; a < 2; a++)
                for (int b = 0; b < 3; b++) widened[a * 4 + b] = utility(a, b);
            assertArrayEquals(widened, net.getNodeDefinition(u), 0);
            // Without the arc from A only the utilities at A = 0 remain, one per outcome of B.
            net.deleteArc(0, u);
            assertArrayEquals(new double[] {utility(0, 0), utility(0, 1), utility(0, 2), 0}, net.getNodeDefinition(u), 0);

            // Belief updating evaluates the diagram: the expected utility over the beliefs of B.
            net.updateBeliefs();
            double[] beliefsOfB = net.getNodeValue(1);
            double expected = 0;
            for (int b = 0; b < 4; b++) expected += beliefsOfB[b] * net.getNodeDefinition(u)[b];
            assertArrayEquals(new double[] {expected}, net.getNodeValue(u), 1e-12);
            // Expected utilities have no mean or deviation, valid or not.
            assertFails("VELOM error -51 in function GetMean", -51, () -> net.getNodeMean(u));
            assertFails("VELOM error -51 in function GetStdDev", -51, () -> net.getNodeStdDev(u));
        }
    }

    @Test
    void decisionNodeHasEditableChoicesButNoTable() {
        try (Network net = new Network()) {
            int d = net.addNode(DECISION, "D");
            assertFails("Cannot get node definition 'LIST' of node 'D' as an array of doubles", 0,
                () -> net.getNodeDefinition(d), () -> net.setNodeDefinition(d, new double[] {0.5, 0.5}));
            assertTrue(net.hasOutcomeIds(d));
            assertArrayEquals(new String[] {"Choice0", "Choice1"}, net.getOutcomeIds(d));
            net.addOutcome(d, "Wait");
            net.insertOutcome(d, 0, "Buy");
            net.setOutcomeId(d, 1, "Sell");
            assertArrayEquals(new String[] {"Buy", "Sell", "Choice1", "Wait"}, net.getOutcomeIds(d));
            net.deleteOutcome(d, "Wait");
            net.deleteOutcome(d, 2);
            assertFails("VELOM error -2 in function RemoveOutcome", -2, () -> net.deleteOutcome(d, 0));
            net.setOutcomes(d, new String[] {"Hold", "Buy", "Sell"}, new int[] {-1, 0, 1});
            assertArrayEquals(new String[] {"Hold", "Buy", "Sell"}, net.getOutcomeIds(d));
            assertEquals(3, net.getOutcomeCount(d));
            // A diagram without utilities is updated, but its decision gets no policy values.
            net.updateBeliefs();
            assertFails("Value not valid - node 'D'", 0, () -> net.getNodeValue(d));
        }
    }

    @Test
    void qualitativeNodesHaveFixedOutcomesReadablePointValuesAndNoTable() {
        for (Object[] kind : new Object[][] {{50, "CAST"}, {82, "DEMORGAN"}}) {
            try (Network net = new Network()) {
                int a = net.addNode((int) kind[0], "A");
                int q = net.addNode((int) kind[0], "Q");
                net.addArc(a, q);
                assertArrayEquals(new String[] {"A"}, net.getParentIds(q));
                assertArrayEquals(new String[] {"True", "False"}, net.getOutcomeIds(q));
                assertEquals(2, net.getOutcomeCount(q));
                assertEquals("False", net.getOutcomeId(q, 1));
                assertTrue(net.hasOutcomeIds(q));
                assertFails("VELOM error -51 in function AddOutcome", -51, () -> net.addOutcome(q, "Maybe"));
                assertFails("VELOM error -51 in function InsertOutcome", -51, () -> net.insertOutcome(q, 0, "Maybe"));
                assertFails("VELOM error -51 in function RemoveOutcome", -51, () -> net.deleteOutcome(q, 0),
                    () -> net.deleteOutcome(q, "False"));
                assertFails("VELOM error -51 in function ChangeOrderOfOutcomesWithAddAndRemove", -51,
                    () -> net.setOutcomes(q, new String[] {"False", "True"}, new int[] {1, 0}));
                assertFails("VELOM error -51 in function RenameOutcome", -51, () -> net.setOutcomeId(q, 0, "Yes"));
                // Point values and intervals are not part of the fixed outcome set.
                net.setPointValues(q, new double[] {1, 0});
                assertArrayEquals(new double[] {1, 0}, net.getPointValues(q), 0);
                net.removePointValues(q);
                net.setIntervals(q, new double[] {0, 0.5, 1}, false);
                assertArrayEquals(new double[] {0, 0.5, 1}, net.getIntervals(q), 0);
                assertArrayEquals(new String[] {"True", "False"}, net.getOutcomeIds(q));
                assertFails("Cannot get node definition '" + kind[1] + "' of node 'Q' as an array of doubles", 0,
                    () -> net.getNodeDefinition(q), () -> net.setNodeDefinition(q, new double[] {0.5, 0.5, 0.5, 0.5}));
                // A new qualitative node's parameters leave every column at 0.5.
                net.updateBeliefs();
                assertArrayEquals(new double[] {0.5, 0.5}, net.getNodeValue(q), TOLERANCE);
                net.setEvidence(a, 1);
                net.updateBeliefs();
                assertArrayEquals(new double[] {0.5, 0.5}, net.getNodeValue(q), TOLERANCE);
            }
        }
    }

    // The noisy-MAX node N (handle 1; outcomes 0 and 1, 1 distinguished) with the one parent P
    // (handle 0) of three outcomes. Parameter rows: P's block (row 2 fixed to the unit row), then the leak.
    static final double[][] ROWS = {{0.7, 0.3}, {0.4, 0.6}, {0, 1}};
    static final double[] LEAK = {0.1, 0.9};
    static final double[] PRIOR_P = {0.2, 0.3, 0.5};
    static final double[] PARAMETERS = {0.7, 0.3, 0.4, 0.6, 0, 1, 0.1, 0.9};

    static Network noisyNetwork() {
        Network net = networkOf("P");
        net.addOutcome(0, "State2");
        net.addNode(NOISY_MAX, "N");
        net.addNode(NetworkTest.CPT, "Z");
        net.addArc(0, 1);
        net.setNodeDefinition(1, PARAMETERS);
        return net;
    }

    /**
     * The CPT of a two-outcome noisy-MAX node with one parent, by hand: the node stays in its
     * distinguished outcome only if both the parent's row and the leak leave it there, so
     * P(N = 1 | P = o) = rows[k][1] * leak[1] for the row k that stands for o (strength[k] == o).
     */
    static double[] expectedCpt(double[][] rows, int[] strength) {
        double[] cpt = new double[6];
        for (int k = 0; k < 3; k++) {
            double stays = rows[k][1] * LEAK[1];
            cpt[strength[k] * 2] = 1 - stays;
            cpt[strength[k] * 2 + 1] = stays;
        }
        return cpt;
    }

    @Test
    void noisyMaxDefinitionIsTheParameterTableAndExpandsToTheCpt() {
        try (Network net = noisyNetwork()) {
            assertFails("Invalid definition array size for node 'N': expected 8 and got 6(the type of this node is "
                + "NoisyMax -- you need to pass noisy weights as parameter, including constrained columns)", 0,
                () -> net.setNodeDefinition(1, new double[6]));
            assertArrayEquals(PARAMETERS, net.getNodeDefinition(1), 0);
            double[] cpt = expectedCpt(ROWS, new int[] {0, 1, 2});
            assertArrayEquals(cpt, net.getNoisyExpandedDefinition(1), TOLERANCE);
            // Bayes' rule by hand on that CPT, with N observed in outcome 0.
            net.setNodeDefinition(0, PRIOR_P);
            net.updateBeliefs();
            double[] marginal = new double[2], posterior = new double[3];
            for (int o = 0; o < 3; o++)
                for (int j = 0; j < 2; j++) marginal[j] += PRIOR_P[o] * cpt[o * 2 + j];
            assertArrayEquals(marginal, net.getNodeValue(1), TOLERANCE);
            net.setEvidence(1, 0);
            net.updateBeliefs();
            for (int o = 0; o < 3; o++) posterior[o] = PRIOR_P[o] * cpt[o * 2] / marginal[0];
            assertArrayEquals(posterior, net.getNodeValue(0), TOLERANCE);
        }
    }

    @Test
    void strengthOrdersDecideWhichParentOutcomeEachRowStandsFor() {
        try (Network net = noisyNetwork()) {
            int[] identity = {0, 1, 2}, order = {2, 0, 1};
            assertArrayEquals(identity, net.getNoisyParentStrengths(1, 0));
            net.setNoisyParentStrengths(1, 0, order);
            assertArrayEquals(order, net.getNoisyParentStrengths(1, "P"));
            // The rows stay where they are: row 0 now acts for outcome 2, the unit row for outcome 1.
            assertArrayEquals(PARAMETERS, net.getNodeDefinition(1), 0);
            assertArrayEquals(expectedCpt(ROWS, order), net.getNoisyExpandedDefinition(1), TOLERANCE);
            net.setNoisyParentStrengths(1, "P", identity);
            assertArrayEquals(expectedCpt(ROWS, identity), net.getNoisyExpandedDefinition(1), TOLERANCE);

            assertFails("Invalid parent strength array size for node 'N': expected 3 and got 2", 0,
                () -> net.setNoisyParentStrengths(1, 0, new int[] {1, 0}));
            assertFails("VELOM error -4 in function SetParentOutcomeStrengths", -4,
                () -> net.setNoisyParentStrengths(1, "P", new int[] {0, 0, 1}));
            assertFails("Invalid parent index 2 for node N", 0, () -> net.getNoisyParentStrengths(1, 2));
            assertFails("Node 'N' is not a child of node 'Z'", 0, () -> net.getNoisyParentStrengths(1, "Z"));
            // Refused orders leave the strengths as they were.
            assertArrayEquals(identity, net.getNoisyParentStrengths(1, 0));
        }
    }

    @Test
    void henrionFormFoldsTheLeakIntoTheParentRowsAndRoundTrips() {
        try (Network net = noisyNetwork()) {
            // Henrion's row for a free parent row: the node stays distinguished with row[1] * leak[1].
            double[] henrion = {1 - 0.3 * 0.9, 0.3 * 0.9, 1 - 0.6 * 0.9, 0.6 * 0.9, 0, 1, 0.1, 0.9};
            assertArrayEquals(henrion, net.getNoisyHenrionDefinition(1), TOLERANCE);
            double[] given = {0.5, 0.5, 0.82, 0.18, 0, 1, 0.25, 0.75};
            net.setNoisyHenrionDefinition(1, given);
            assertArrayEquals(given, net.getNoisyHenrionDefinition(1), TOLERANCE);
            // Back in the canonical form each parent row is divided by the leak.
            double[] canonical = {1 - 0.5 / 0.75, 0.5 / 0.75, 1 - 0.18 / 0.75, 0.18 / 0.75, 0, 1, 0.25, 0.75};
            assertArrayEquals(canonical, net.getNodeDefinition(1), TOLERANCE);
            assertFails("Invalid Henrion probabilities array size for node 'N': expected 8 and got 7", 0,
                () -> net.setNoisyHenrionDefinition(1, new double[7]));
            assertArrayEquals(given, net.getNoisyHenrionDefinition(1), TOLERANCE);
        }
    }

    @Test
    void noisyAdderPassesItsParametersButNotTheNoisyMaxMethods() {
        try (Network net = noisyNetwork()) {
            int a = net.addNode(NOISY_ADDER, "A");
            net.addArc(0, a);
            // Parameter rows: three for P's outcomes and the leak, two values each.
            double[] parameters = {0.9, 0.1, 0.6, 0.4, 0, 1, 0.2, 0.8};
            assertEquals(parameters.length, net.getNodeDefinition(a).length);
            net.setNodeDefinition(a, parameters);
            assertArrayEquals(parameters, net.getNodeDefinition(a), 0.0);
            // The size message has no noisy-MAX hint for this kind.
            assertFails("Invalid definition array size for node 'A': expected 8 and got 6", 0,
                () -> net.setNodeDefinition(a, new double[6]));
            assertFails("Node 'A' must be of type NoisyMax", 0, () -> net.getNoisyParentStrengths(a, 0),
                () -> net.setNoisyParentStrengths(a, "P", new int[] {0, 1, 2}), () -> net.getNoisyExpandedDefinition(a),
                () -> net.getNoisyHenrionDefinition(a), () -> net.setNoisyHenrionDefinition(a, parameters));
        }
    }
}
