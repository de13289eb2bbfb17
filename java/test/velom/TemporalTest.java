package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.DynamicFixtures.PLATE;
import static velom.DynamicFixtures.SLICES;
import static velom.DynamicFixtures.binding;
import static velom.DynamicFixtures.engine;

import java.util.Arrays;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.ThrowingConsumer;

/** Dynamic networks through Java: temporal structure, per-slice evidence, temporal definitions and unrolling. */
class TemporalTest {
    static final double[] PRIOR = {0.6, 0.4};
    /** P(x_t | x_{t-1}) in slice 1. */
    static final double[][] FIRST_ORDER = {{0.7, 0.3}, {0.2, 0.8}};
    /** P(x_t | x_{t-1}, x_{t-2}) from slice 2 on, indexed [x_{t-1}][x_{t-2}][x_t]. */
    static final double[][][] SECOND_ORDER = {{{0.9, 0.1}, {0.6, 0.4}}, {{0.35, 0.65}, {0.05, 0.95}}};
    /** P(o | x) over three observations. */
    static final double[][] EMISSION = {{0.5, 0.3, 0.2}, {0.1, 0.3, 0.6}};
    static final int T = 6;
    /** The observation per slice; -1 marks the slice observed by likelihoods instead. */
    static final int[] OBSERVED = {2, 0, -1, 1, 2, 2};
    static final double[] LIKELIHOODS = {0.2, 1.0, 0.5};

    static double[] flat(double[][] rows) {
        return Arrays.stream(rows).flatMapToDouble(Arrays::stream).toArray();
    }

    /** The likelihood of slice t's observation under each hidden state. */
    static double emission(int t, int x) {
        if (OBSERVED[t] >= 0) return EMISSION[x][OBSERVED[t]];
        double sum = 0;
        for (int o = 0; o < 3; o++) sum += EMISSION[x][o] * LIKELIHOODS[o];
        return sum;
    }

    /**
     * Posterior of the hidden state in every slice by forward-backward over pairs (x_{t-1}, x_t), which makes
     * the second-order chain a first-order one: alpha[t][a][b] and beta[t][a][b] for t >= 1.
     */
    static double[][] forwardBackward() {
        double[][][] alpha = new double[T][2][2];
        double[][][] beta = new double[T][2][2];
        for (int a = 0; a < 2; a++) {
            for (int b = 0; b < 2; b++) alpha[1][a][b] = PRIOR[a] * emission(0, a) * FIRST_ORDER[a][b] * emission(1, b);
        }
        for (int t = 2; t < T; t++) {
            for (int b = 0; b < 2; b++) {
                for (int c = 0; c < 2; c++) {
                    for (int a = 0; a < 2; a++) alpha[t][b][c] += alpha[t - 1][a][b] * SECOND_ORDER[b][a][c] * emission(t, c);
                }
            }
        }
        for (double[] row : beta[T - 1]) Arrays.fill(row, 1);
        for (int t = T - 1; t >= 2; t--) {
            for (int a = 0; a < 2; a++) {
                for (int b = 0; b < 2; b++) {
                    for (int c = 0; c < 2; c++) beta[t - 1][a][b] += SECOND_ORDER[b][a][c] * emission(t, c) * beta[t][b][c];
                }
            }
        }
        double[][] posterior = new double[T][2];
        for (int t = 0; t < T; t++) {
            for (int a = 0; a < 2; a++) {
                for (int b = 0; b < 2; b++) {
                    double joint = alpha[Math.max(t, 1)][a][b] * beta[Math.max(t, 1)][a][b];
                    posterior[t][t == 0 ? a : b] += joint;
                }
            }
            double sum = posterior[t][0] + posterior[t][1];
            posterior[t][0] /= sum;
            posterior[t][1] /= sum;
        }
        return posterior;
    }

    /** Hidden X with temporal arcs to itself of orders 1 and 2, observed through O; slice 0 observed through O's value. */
    static Network hiddenMarkovModel() {
        Network net = new Network();
        int x = net.addNode(NodeType.CPT.code(), "X");
        int o = net.addNode(NodeType.CPT.code(), "O");
        net.addOutcome(o, "State2");
        net.setNodeTemporalType(x, PLATE);
        net.setNodeTemporalType("O", PLATE);
        net.addArc(x, o);
        net.addTemporalArc(x, x, 1);
        net.addTemporalArc("X", "X", 2);
        net.setSliceCount(T);
        net.setNodeDefinition(x, PRIOR);
        net.setNodeTemporalDefinition(x, 1, flat(FIRST_ORDER));
        net.setNodeTemporalDefinition("X", 2, flat(new double[][] {SECOND_ORDER[0][0], SECOND_ORDER[0][1],
            SECOND_ORDER[1][0], SECOND_ORDER[1][1]}));
        net.setNodeDefinition(o, flat(EMISSION));
        for (int t = 0; t < T; t++) {
            if (OBSERVED[t] >= 0) {
                net.setTemporalEvidence(o, t, OBSERVED[t]);
            } else {
                net.setTemporalVirtualEvidence("O", t, LIKELIHOODS);
            }
        }
        return net;
    }

    @Test
    void aSecondOrderHiddenMarkovModelUnrollsToTheForwardBackwardPosteriors() {
        double[][] expected = forwardBackward();
        try (Network net = hiddenMarkovModel()) {
            assertEquals(2, net.getMaxTemporalOrder());
            assertEquals(2, net.getMaxNodeTemporalOrder(0));
            assertArrayEquals(new int[] {1, 2}, net.getTemporalOrders("X"));
            assertEquals("[TemporalInfo[handle=0, id=X, order=2]]", Arrays.toString(net.getTemporalParents(0, 2)));
            assertEquals("[TemporalInfo[handle=0, id=X, order=1], TemporalInfo[handle=0, id=X, order=2]]",
                Arrays.toString(net.getUnrolledParents(0)));
            // Orders up to 1 only: the copies from slice 1 on, without the arc from two slices back.
            assertEquals("[TemporalInfo[handle=0, id=X, order=1]]", Arrays.toString(net.getUnrolledParents("X", 1)));
            // O has no temporal definition: its copies have the parents of the node itself.
            assertEquals(0, net.getUnrolledParents(1).length);
            // Slice 0's evidence is the node's own.
            assertEquals(OBSERVED[0], net.getEvidence(1));
            assertEquals(net.getEvidence(1), net.getTemporalEvidence(1, 0));
            assertEquals("State2", net.getTemporalEvidenceId("O", 4));
            assertArrayEquals(LIKELIHOODS, net.getTemporalVirtualEvidence(1, 2), 0);

            try (UnrollResults unrolled = net.unroll()) {
                int[] map = unrolled.mapping;
                assertEquals(2 * T, map.length);
                assertArrayEquals(new int[] {0, 1}, Arrays.copyOf(map, 2));
                assertEquals("X_3", unrolled.unrolled.getNodeId(map[3 * 2]));
                assertEquals("O_5", unrolled.unrolled.getNodeId(map[5 * 2 + 1]));
                assertEquals(2 * T, unrolled.unrolled.getNodeCount());
                unrolled.unrolled.updateBeliefs();
                for (int t = 0; t < T; t++) {
                    assertArrayEquals(expected[t], unrolled.unrolled.getNodeValue(map[t * 2]), 1e-9, "slice " + t);
                }
            }
            // Updated in place, the plate node's value holds one row per slice.
            net.updateBeliefs();
            assertArrayEquals(flat(expected), net.getNodeValue("X"), 1e-9);
        }
    }

    /** Evidence, temporal definitions and strength orders read back as set, slice 0 through the node's value. */
    @Test
    void evidenceAndDefinitionsReadBackAsSet() {
        try (Network net = DynamicFixtures.dynamic()) {
            int o = net.getNode("O");
            assertTrue(net.isTemporalEvidence(o, 0));
            assertTrue(net.hasTemporalEvidence(o));
            assertFalse(net.isTemporalEvidence(o, 1));
            net.setEvidence(o, 0);
            assertEquals(0, net.getTemporalEvidence(o, 0));
            net.setTemporalEvidence("O", 0, "State1");
            assertEquals(1, net.getEvidence("O"));
            net.setTemporalEvidence(o, 3, "State1");
            assertEquals("State1", net.getTemporalEvidenceId(o, 3));
            net.clearTemporalEvidence(o, 2);
            assertFalse(net.isTemporalEvidence(o, 2));
            net.clearTemporalEvidence("O", 0);
            assertFalse(net.isEvidence(o));
            assertTrue(net.hasTemporalEvidence(o));

            assertTrue(net.isTemporalVirtualEvidence("X", 1));
            assertFalse(net.isTemporalVirtualEvidence("X", 2));
            assertTrue(net.isTemporalContEvidence("E", 3));
            assertEquals(0.25, net.getTemporalContEvidence("E", 3), 0);
            assertEquals(net.getContEvidence("E"), net.getTemporalContEvidence("E", 0), 0);
            net.setTemporalContEvidence("E", 2, -1.0 / 3);
            assertEquals(-1.0 / 3, net.getTemporalContEvidence(6, 2), 0);

            double[] table = {0.1, 0.9, 0.25, 0.75, 0.3, 0.7, 0.45, 0.55};
            net.setNodeTemporalDefinition("X", 2, table);
            assertArrayEquals(table, net.getNodeTemporalDefinition(0, 2), 0);
            assertArrayEquals(new double[] {0.5, 0.5}, net.getNodeTemporalDefinition(0, 0), 0);
            double[] noisy = net.getNodeTemporalDefinition("N", 1);
            noisy[0] = 0.8;
            noisy[1] = 0.2;
            net.setNodeTemporalDefinition("N", 1, noisy);
            assertArrayEquals(noisy, net.getNodeTemporalDefinition("N", 1), 0);
            net.setNoisyTemporalParentStrengths("N", 1, new int[][] {{1, 0}});
            assertArrayEquals(new int[][] {{1, 0}}, net.getNoisyTemporalParentStrengths("N", 1));
            assertEquals(0, net.getNoisyTemporalParentStrengths("N", 2).length);

            net.clearAllEvidence();
            assertFalse(net.hasTemporalEvidence(o));
            assertFalse(net.isTemporalContEvidence("E", 3));
        }
    }

    @Test
    void typesArcsAndSliceCountsChangeAsAsked() {
        try (Network net = DynamicFixtures.dynamic()) {
            assertEquals(SLICES, net.getSliceCount());
            net.setSliceCount(7);
            assertEquals(7, net.getSliceCount());
            int a = net.getNode("A");
            assertEquals(-2, net.getMaxNodeTemporalOrder(a));
            net.setNodeTemporalType(a, TemporalType.ANCHOR.code());
            assertEquals(TemporalType.ANCHOR.code(), net.getNodeTemporalType("A"));
            net.setNodeTemporalType("A", TemporalType.ANCHOR.code());
            assertFalse(net.temporalArcExists(0, 2, 1));
            net.addTemporalArc("X", "O", 1);
            assertTrue(net.temporalArcExists("X", "O", 1));
            assertFalse(net.temporalArcExists(0, 2, 2));
            assertFalse(net.temporalArcExists(0, 2, 0));
            assertEquals(0, net.getMaxNodeTemporalOrder("E"));
            net.deleteTemporalArc(0, 2, 1);
            assertFalse(net.temporalArcExists(0, 2, 1));
            net.deleteTemporalArc("X", "X", 2);
            assertEquals(1, net.getMaxTemporalOrder());
            assertArrayEquals(new int[] {1}, net.getTemporalOrders(0));
            assertEquals("[TemporalInfo[handle=0, id=X, order=1], TemporalInfo[handle=5, id=N, order=1]]",
                Arrays.toString(net.getTemporalChildren("X")));
        }
    }

    /** Which calls make the temporal structure of a network that has none: a structure answers 10 slices. */
    @Test
    void onlyTheMethodsThatMayCreateTheTemporalStructureDoSo() {
        record Row(String call, boolean creates, ThrowingConsumer<Network> action) {}
        Row[] rows = {
            new Row("getSliceCount", false, n -> n.getSliceCount()),
            new Row("getMaxTemporalOrder", false, n -> n.getMaxTemporalOrder()),
            new Row("getNodeTemporalType", false, n -> n.getNodeTemporalType(0)),
            new Row("setNodeTemporalType to its type", false, n -> n.setNodeTemporalType(0, TemporalType.NORMAL.code())),
            new Row("unroll", false, n -> n.unroll()),
            new Row("hasTemporalEvidence", false, n -> n.hasTemporalEvidence(0)),
            new Row("isTemporalEvidence", false, n -> n.isTemporalEvidence(0, 0)),
            new Row("getNodeTemporalDefinition", false, n -> n.getNodeTemporalDefinition(0, 1)),
            new Row("setNodeTemporalEquations", false, n -> n.setNodeTemporalEquations(2, new String[] {"E=1"})),
            new Row("setNodeTemporalType to plate", true, n -> n.setNodeTemporalType(0, PLATE)),
            new Row("setNodeTemporalType to no type", true, n -> n.setNodeTemporalType(0, 4)),
            new Row("setSliceCount", true, n -> n.setSliceCount(0)),
            new Row("temporalArcExists", true, n -> n.temporalArcExists(0, 1, 1)),
            new Row("addTemporalArc", true, n -> n.addTemporalArc(0, 1, 1)),
            new Row("deleteTemporalArc", true, n -> n.deleteTemporalArc(0, 1, 1)),
            new Row("getMaxNodeTemporalOrder", true, n -> n.getMaxNodeTemporalOrder(0)),
            new Row("getTemporalOrders", true, n -> n.getTemporalOrders(0)),
            new Row("getTemporalChildren", true, n -> n.getTemporalChildren(0)),
            new Row("getTemporalParents", true, n -> n.getTemporalParents(0, 1)),
            new Row("getUnrolledParents", true, n -> n.getUnrolledParents(0, 1)),
            new Row("getUnrolledParents of every order", true, n -> n.getUnrolledParents(0)),
            new Row("a DeMorgan temporal parent by id", true, n -> n.getDeMorganTemporalParentType(3, 1, "A")),
        };
        for (Row row : rows) {
            try (Network net = Fixtures.networkOf("A", "B")) {
                net.addNode(NodeType.EQUATION.code(), "E");
                net.addNode(NodeType.DEMORGAN.code(), "D");
                try {
                    row.action().accept(net);
                } catch (Throwable refused) {
                    assertTrue(refused instanceof VELOMException, row.call() + ": " + refused);
                }
                assertEquals(row.creates() ? 10 : 0, net.getSliceCount(), row.call());
                if (row.creates()) net.unroll().close();
            }
        }
    }

    @Test
    void refusalsLeaveTheNetworkAsItWas() {
        DynamicFixtures.assertRefusals(
            engine(n -> n.setNodeTemporalType(3, 4), -4, "setNodeTemporalType",
                "Invalid temporal type 4"),
            // A plate node with temporal arcs stays in the plate, whatever the type asked for.
            engine(n -> n.setNodeTemporalType("X", TemporalType.NORMAL.code()), -2, "setNodeTemporalType",
                "Node 'X' has temporal arcs, so it stays in the plate"),
            engine(n -> n.setNodeTemporalType("X", 4), -2, "setNodeTemporalType",
                "Node 'X' has temporal arcs, so it stays in the plate"),
            engine(n -> n.addTemporalArc(0, 0, 1), -2, "AddTemporalArc",
                "The temporal arc from 'X' to 'X' of order 1 is there already"),
            // The log holds an earlier refusal, which the arc's refusal does not carry.
            engine(n -> {
                assertThrows(VELOMException.class, () -> n.setVirtualEvidence(2, new double[] {Double.NaN, 1}));
                n.addTemporalArc("X", "N", 1);
            }, -2, "AddTemporalArc",
                "The temporal arc from 'X' to 'N' of order 1 is there already"),
            engine(n -> n.addTemporalArc("X", "A", 1), -2, "AddTemporalArc",
                "Node 'A' is not in the plate: temporal arcs join plate nodes"),
            engine(n -> n.addTemporalArc(0, 2, 0), -2, "AddTemporalArc",
                "Invalid temporal order 0: it must be 1 or more"),
            binding(n -> n.addTemporalArc("X", "Nobody", 1), "Invalid node identifier: 'Nobody'"),
            binding(n -> n.addTemporalArc(0, 1, 1), "Invalid node handle: 1"),
            engine(n -> n.deleteTemporalArc(0, 2, 1), -2, "RemoveTemporalArc",
                "There is no temporal arc from 'X' to 'O' of order 1"),
            binding(n -> n.temporalArcExists(0, 99, 1), "Invalid node handle: 99"),
            engine(n -> n.getTemporalOrders("A"), -2, "GetTemporalOrders",
                "Node 'A' is not in the plate"),
            engine(n -> n.getTemporalChildren(3), -2, "GetTemporalChildren",
                "Node 'A' is not in the plate"),
            engine(n -> n.getTemporalParents(0, 0), -2, "GetTemporalParents",
                "Invalid temporal order 0: it must be 1 or more"),
            engine(n -> n.getUnrolledParents(0, 0), -2, "GetUnrolledParents",
                "Invalid slice 0: it must be 1 or more"),
            engine(n -> n.getUnrolledParents("A"), -2, "GetUnrolledParents",
                "Node 'A' is not in the plate"),
            engine(n -> n.setSliceCount(0), -4, "SetSliceCount",
                "Invalid slice count 0: it must be 1 or more"),
            // Slices and outcomes.
            binding(n -> n.getTemporalEvidence(2, SLICES), "Slice index must be less than slice count, which is set to 4"),
            binding(n -> n.isTemporalEvidence("O", -1), "Slice cannot be negative"),
            binding(n -> n.setTemporalEvidence(2, 9, 5), "Invalid outcome index 5 for node 'O', valid indices are 0..1"),
            binding(n -> n.setTemporalEvidence("O", 1, "Nope"), "Invalid outcome identifier 'Nope' for node 'O'"),
            binding(n -> n.setTemporalVirtualEvidence(1, 0, null), "Virtual evidence array cannot be null"),
            engine(n -> n.setTemporalEvidence(3, 0, 0), -51, "SetTemporalEvidence",
                "Node 'A' is not in the plate: only plate nodes take evidence in time slices"),
            engine(n -> n.setTemporalContEvidence("A", 1, 0.5), -51, "SetTemporalEvidence",
                "Node 'A' is not in the plate: only plate nodes take evidence in time slices"),
            engine(n -> n.getTemporalEvidence(2, 1), -2, "GetTemporalEvidence",
                "Node 'O' has no outcome evidence in slice 1"),
            engine(n -> n.getTemporalEvidenceId(2, 3), -2, "GetTemporalEvidence",
                "Node 'O' has no outcome evidence in slice 3"),
            engine(n -> n.getTemporalVirtualEvidence(2, 2), -2, "GetTemporalEvidence",
                "Node 'O' has no virtual evidence in slice 2"),
            engine(n -> n.getTemporalContEvidence(2, 3), -2, "GetTemporalEvidence",
                "Node 'O' has no numeric evidence in slice 3"),
            engine(n -> n.clearTemporalEvidence(2, 1), -4, "ClearTemporalEvidence",
                "Node 'O' has no evidence in slice 1"),
            engine(n -> n.clearTemporalEvidence(3, 1), -51, "ClearTemporalEvidence",
                "Node 'A' is not in the plate: only plate nodes take evidence in time slices"),
            // Temporal definitions.
            binding(n -> n.getNodeTemporalDefinition("A", 0), "Only plate nodes have temporal definitions"),
            new DynamicFixtures.Refusal(n -> n.getNodeTemporalDefinition(0, 3), 0,
                "Cannot get the temporal definition of type 'CPT' of node 'X' as an array of doubles for order 3"),
            new DynamicFixtures.Refusal(n -> n.getNodeTemporalDefinition("E", 0), 0,
                "Cannot get the temporal definition of type 'EQUATION' of node 'E' as an array of doubles for order 0"),
            binding(n -> n.setNodeTemporalDefinition(0, 1, new double[3]),
                "Invalid definition array size for node 'X': expected 4 and got 3"),
            binding(n -> n.setNodeTemporalDefinition(1, 1, null), "Temporal definition array cannot be null"),
            engine(n -> n.setNodeTemporalDefinition(0, 0, new double[] {0.2, 0.8}), -2, "SetTemporalDefinition",
                "Node 'X' has no temporal definition of order 0"),
            engine(n -> n.setNodeTemporalDefinition("N", 0, n.getNodeDefinition("N")), -4, "GetTemporalCiWeights",
                "Node 'N' has no temporal definition of order 0"),
            binding(n -> n.getNoisyTemporalParentStrengths(0, 1), "Node 'X' must be of type NoisyMax"),
            engine(n -> n.setNoisyTemporalParentStrengths("N", 1, new int[][] {{0, 0}}), -4,
                "SetTemporalParentOutcomeStrengths",
                "Strength row 0 of node 'N' for order 1 must list each of the 2 outcomes of its temporal parent 'X' once"),
            engine(n -> n.setNoisyTemporalParentStrengths("N", 1, new int[][] {{1, 0}, {1, 0}}), -4,
                "SetTemporalParentOutcomeStrengths",
                "Node 'N' has 1 temporal parent of order 1, and 2 strength rows are given"),
            engine(n -> n.setNoisyTemporalParentStrengths("N", 2, new int[][] {{1, 0}}), -51,
                "SetTemporalParentOutcomeStrengths",
                "Node 'N' has no temporal definition of order 2"),
            binding(n -> n.setNoisyTemporalParentStrengths("N", 1, null), "Parent strengths array cannot be null"),
            binding(n -> n.setNoisyTemporalParentStrengths("N", 1, new int[][] {null}),
                "Parent strengths row is null at index 0"));
    }
}
