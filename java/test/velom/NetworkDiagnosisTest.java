package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.ThrowingConsumer;

/** The diagnostic properties of nodes and outcomes and the cost layer of a network: edge cases and refusals. */
class NetworkDiagnosisTest {
    interface Case extends ThrowingConsumer<Network> {}

    record Row(String name, Case check) {}

    static final int A = 0, B = 1, C = 2, U = 3, Q = 4;

    /** A (two outcomes), B (three) and C (two) CPT nodes, the utility U and the equation Q. */
    static Network fixture() {
        Network net = Fixtures.networkOf("A", "B", "C");
        net.addOutcome(B, "State2");
        net.addNode(NodeType.TABLE.code(), "U");
        net.addNode(NodeType.EQUATION.code(), "Q");
        return net;
    }

    static final Row[] EDGE_CASES = {
        new Row("a new node", n -> {
            assertEquals(Network.DIAG_AUXILIARY, n.getNodeDiagType(A));
            assertFalse(n.isRanked(A));
            assertFalse(n.isMandatory("A"));
            assertEquals("", n.getNodeQuestion(A));
            assertEquals(-1, n.getDefaultOutcome(B));
            assertNull(n.getDefaultOutcomeId("B"));
            for (int o = 0; o < 3; o++) {
                assertFalse(n.isFaultOutcome(B, o));
                assertEquals("", n.getOutcomeLabel(B, o));
                assertNull(n.getOutcomeFix(B, o));
                assertNull(n.getOutcomeDescription(B, o));
            }
            assertArrayEquals(new int[0], n.getCostParents(A));
            assertArrayEquals(new String[0], n.getCostChildIds(A));
            assertArrayEquals(new double[] {0.0}, n.getNodeCost(A));
        }),
        new Row("properties set and read back", n -> {
            n.setNodeQuestion("A", "Is the lamp lit?");
            n.setRanked(A, true);
            n.setMandatory(A, true);
            n.setFaultOutcome("B", "State2", true);
            n.setOutcomeDescription(B, 2, "Worn out");
            n.setOutcomeFix(B, "State2", "Replace it");
            n.setOutcomeLabel("B", 2, "Worn");
            n.setDefaultOutcome("B", "State1");
            assertEquals("Is the lamp lit?", n.getNodeQuestion("A"));
            assertTrue(n.isRanked("A") && n.isMandatory(A));
            assertTrue(n.isFaultOutcome(B, 2));
            assertFalse(n.isFaultOutcome(B, 1));
            assertEquals("Worn out", n.getOutcomeDescription("B", "State2"));
            assertEquals("Replace it", n.getOutcomeFix(B, 2));
            assertEquals("Worn", n.getOutcomeLabel(B, "State2"));
            assertEquals("State1", n.getDefaultOutcomeId(B));
            n.setRanked("A", false);
            n.setNodeQuestion(A, "");
            assertFalse(n.isRanked(A));
            assertTrue(n.isMandatory(A));
            assertEquals("", n.getNodeQuestion(A));
        }),
        new Row("only the two low bits of the type are kept", n -> {
            int[][] stored = {{6, 2}, {4, 0}, {5, 1}, {-1, 3}, {1, 1}};
            for (int[] pair : stored) {
                n.setNodeDiagType(A, pair[0]);
                assertEquals(pair[1], n.getNodeDiagType("A"), "type " + pair[0]);
            }
        }),
        new Row("a label another outcome carries is not taken, silently", n -> {
            n.setOutcomeLabel(A, 0, "Shared");
            n.setOutcomeLabel(B, 1, "Own");
            n.setOutcomeLabel(B, 1, "Shared");
            assertEquals("Own", n.getOutcomeLabel(B, 1));
            n.setOutcomeLabel(A, 0, "Shared");
            assertEquals("Shared", n.getOutcomeLabel(A, 0));
        }),
        new Row("an empty fix removes it", n -> {
            n.setOutcomeFix(A, 1, "Charge");
            n.setOutcomeFix(A, 1, "");
            assertNull(n.getOutcomeFix(A, 1));
        }),
        new Row("default outcomes: checked when not negative, kept when negative", n -> {
            assertEquals("Invalid outcome index 5 for node 'B', valid indices are 0..2",
                assertThrows(VELOMException.class, () -> n.setDefaultOutcome(B, 5)).getMessage());
            n.setDefaultOutcome(B, -1);
            assertEquals(-1, n.getDefaultOutcome(B));
            n.setDefaultOutcome(B, 2);
            n.setDefaultOutcome(B, -3);
            assertEquals(-3, n.getDefaultOutcome("B"));
            assertNull(n.getDefaultOutcomeId(B));
        }),
        new Row("costs without cost parents", n -> {
            n.setNodeCost(A, new double[] {0.0});
            assertArrayEquals(new double[] {0.0}, n.getNodeCost(A));
            n.setNodeCost("A", new double[] {5.0});
            assertArrayEquals(new double[] {5.0}, n.getNodeCost(A));
            assertEquals("Invalid cost array size for node 'A': expected 1 and got 2",
                assertThrows(VELOMException.class, () -> n.setNodeCost(A, new double[] {1, 2})).getMessage());
            assertArrayEquals(new double[] {5.0}, n.getNodeCost(A));
        }),
        new Row("a cost parent of three outcomes repeats the costs, and its removal keeps the first", n -> {
            n.setNodeCost(A, new double[] {5.0});
            n.addCostArc("B", "A");
            assertArrayEquals(new double[] {5, 5, 5}, n.getNodeCost("A"));
            assertArrayEquals(new int[] {B}, n.getCostParents(A));
            assertArrayEquals(new String[] {"A"}, n.getCostChildIds("B"));
            assertEquals("Invalid cost array size for node 'A': expected 3 and got 1",
                assertThrows(VELOMException.class, () -> n.setNodeCost(A, new double[] {1})).getMessage());
            n.setNodeCost(A, new double[] {1, 2, 3});
            n.deleteCostArc(B, A);
            assertArrayEquals(new double[] {1.0}, n.getNodeCost(A));
            assertArrayEquals(new int[0], n.getCostChildren(B));
        }),
        new Row("two cost parents: the last varies fastest", n -> {
            n.addCostArc(B, A);
            n.addCostArc(C, A);
            assertArrayEquals(new String[] {"B", "C"}, n.getCostParentIds(A));
            n.setNodeCost(A, new double[] {0, 1, 10, 11, 20, 21});
            n.deleteCostArc(C, A);
            assertArrayEquals(new double[] {0, 10, 20}, n.getNodeCost(A));
        }),
        new Row("cost arcs may run against ordinary arcs and close cycles", n -> {
            n.addArc(A, C);
            n.addCostArc(C, A);
            n.addCostArc(A, B);
            n.addCostArc(B, C);
            assertArrayEquals(new int[] {C}, n.getCostParents(A));
            assertArrayEquals(new int[] {A}, n.getParents(C));
        }),
    };

    @Test
    void edgeCases() throws Throwable {
        for (Row row : EDGE_CASES) {
            try (Network net = fixture()) {
                row.check().accept(net);
            } catch (AssertionError e) {
                throw new AssertionError(row.name() + ": " + e.getMessage(), e);
            }
        }
    }

    record Refusal(String message, int code, Case... calls) {}

    static final Refusal[] REFUSALS = {
        new Refusal("VELOM error -32 in function AddArc. The cost arc from 'A' to 'B' is there already", -32, n -> {
            n.addCostArc(A, B);
            n.addCostArc("A", "B");
        }),
        new Refusal("VELOM error -2 in function AddArc. A node cannot be its own parent: 'A'", -2, n -> n.addCostArc(A, A)),
        new Refusal("VELOM error -19 in function AddArc. The cost arc from 'A' to 'U' needs two outcomes or more at both "
            + "ends, and node 'U' has fewer", -19, n -> n.addCostArc(A, U)),
        new Refusal("VELOM error -19 in function AddArc. The cost arc from 'Q' to 'A' needs two outcomes or more at both "
            + "ends, and node 'Q' has fewer", -19, n -> n.addCostArc(Q, A)),
        new Refusal("VELOM error -2 in function RemoveArc. There is no cost arc from 'A' to 'B'", -2,
            n -> n.deleteCostArc(A, B), n -> {
            n.addCostArc(A, B);
            n.deleteCostArc(A, B);
            n.deleteCostArc("A", "B");
        }, n -> {
            // An ordinary arc is not a cost arc.
            n.addArc(A, B);
            n.deleteCostArc(A, B);
        }),
        new Refusal("Node Q has invalid definition type: EQUATION", 0, n -> n.getOutcomeLabel(Q, 0),
            n -> n.setFaultOutcome("Q", 0, true), n -> n.getDefaultOutcome(Q), n -> n.setDefaultOutcome(Q, -1)),
        new Refusal("Node U has invalid definition type: TABLE", 0, n -> n.getOutcomeFix(U, 0),
            n -> n.getDefaultOutcomeId("U")),
        new Refusal("Invalid outcome index 3 for node 'B', valid indices are 0..2", 0, n -> n.isFaultOutcome(B, 3),
            n -> n.setOutcomeDescription("B", 3, "x"), n -> n.setOutcomeLabel(B, 3, null)),
        new Refusal("Invalid outcome identifier 'Lit' for node 'A'", 0, n -> n.getOutcomeLabel("A", "Lit"),
            n -> n.setDefaultOutcome(A, "Lit")),
        new Refusal("Unexpected null Java string.", 0, n -> n.setNodeQuestion(A, null), n -> n.setNodeQuestion(99, null),
            n -> n.setOutcomeFix(A, 0, null), n -> n.setOutcomeLabel("A", "State0", null)),
        new Refusal("Invalid node handle: 99", 0, n -> n.getNodeDiagType(99), n -> n.setRanked(99, true),
            n -> n.getOutcomeFix(99, 0), n -> n.addCostArc(A, 99), n -> n.deleteCostArc(99, A), n -> n.getNodeCost(99),
            n -> n.setNodeCost(99, new double[] {1})),
        new Refusal("Invalid node identifier: 'Nobody'", 0, n -> n.isMandatory("Nobody"),
            n -> n.addCostArc("A", "Nobody"), n -> n.getCostParentIds("Nobody"), n -> n.setOutcomeFix("Nobody", "x", "y")),
        new Refusal("Cost array cannot be null", 0, n -> n.setNodeCost(A, null)),
    };

    @Test
    void refusals() throws Throwable {
        for (Refusal refusal : REFUSALS) {
            for (Case call : refusal.calls()) {
                try (Network net = fixture()) {
                    VELOMException e = assertThrows(VELOMException.class, () -> call.accept(net));
                    assertEquals(refusal.message(), e.getMessage());
                    assertEquals(refusal.code(), e.getErrorCode(), refusal.message());
                }
            }
        }
    }
}
