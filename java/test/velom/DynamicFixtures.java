package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.List;
import java.util.function.Supplier;
import org.junit.jupiter.api.function.ThrowingConsumer;

/**
 * A dynamic network with a node of every kind the temporal, equation, DeMorgan and MAU methods work on, a snapshot
 * of everything those methods can change, and the check that a refused call leaves it unchanged.
 */
final class DynamicFixtures {
    static final int PLATE = TemporalType.PLATE.code();
    static final int SLICES = 4;

    private DynamicFixtures() {}

    /**
     * Four slices. Plate nodes: X (0) with temporal arcs to itself of orders 1 and 2 and to N of order 1; O (2),
     * X's child; the DeMorgan D (4), the DeMorgan A's child, with a temporal arc to itself of order 1; the noisy-MAX
     * N (5); the equation E (6) with E{0}=1, E{t}=E{t-1}*0.5. Outside the plate: A (3), the equations Y = 3.5 (7) and Z = Y*2 (8), the decision Dec (9),
     * the utility U (10) over Dec and the MAU M (11) over Dec and U. Handle 1 was deleted. Evidence: O in slices 0
     * (State1) and 2 (State0), virtual evidence on X in slice 1, E's values 0.5 in slice 0 and 0.25 in slice 3.
     */
    static Network dynamic() {
        Network net = Fixtures.networkOf("X", "Gone", "O");
        net.addNode(NodeType.DEMORGAN.code(), "A");
        net.addNode(NodeType.DEMORGAN.code(), "D");
        net.addNode(NodeType.NOISY_MAX.code(), "N");
        net.addNode(NodeType.EQUATION.code(), "E");
        net.addNode(NodeType.EQUATION.code(), "Y");
        net.addNode(NodeType.EQUATION.code(), "Z");
        net.addNode(NodeType.LIST.code(), "Dec");
        net.addNode(NodeType.TABLE.code(), "U");
        net.addNode(NodeType.MAU.code(), "M");
        net.deleteNode(1);
        for (String id : new String[] {"X", "O", "D", "N", "E"}) net.setNodeTemporalType(id, PLATE);
        net.setSliceCount(SLICES);
        net.addArc("X", "O");
        net.addArc("A", "D");
        net.addTemporalArc("X", "X", 1);
        net.addTemporalArc("X", "X", 2);
        net.addTemporalArc("D", "D", 1);
        net.addTemporalArc("X", "N", 1);
        net.setNodeTemporalEquations("E", new String[] {"E{0}=1", "E{t}=E{t-1}*0.5"});
        net.setNodeEquation("Y", "Y=3.5");
        net.setNodeEquation("Z", "Z=Y*2");
        net.addArc("Dec", "U");
        net.setNodeDefinition("U", new double[] {10, 20});
        net.addArc("Dec", "M");
        net.addArc("U", "M");
        net.setMauExpressions("M", new String[] {"U*2", "U+1"});
        net.setTemporalEvidence("O", 0, 1);
        net.setTemporalEvidence("O", 2, 0);
        net.setTemporalVirtualEvidence("X", 1, new double[] {0.3, 0.9});
        net.setTemporalContEvidence("E", 0, 0.5);
        net.setTemporalContEvidence("E", 3, 0.25);
        return net;
    }

    /** Everything the methods of the dynamic block can change, read through the int forms. */
    static String state(Network net) {
        StringBuilder text = new StringBuilder();
        text.append(net.getSliceCount()).append(' ').append(net.getMaxTemporalOrder()).append('\n');
        for (int h : net.getAllNodes()) {
            List<Supplier<Object>> reads = new java.util.ArrayList<>(List.of(() -> net.getNodeId(h),
                () -> net.getNodeType(h), () -> net.getNodeTemporalType(h), () -> net.getParents(h),
                () -> net.getOutcomeIds(h), () -> net.getNodeDefinition(h), () -> net.getEvidence(h),
                () -> net.getTemporalOrders(h), () -> net.getTemporalParents(h, 1), () -> net.getTemporalParents(h, 2),
                () -> net.getTemporalChildren(h), () -> net.getNodeTemporalDefinition(h, 1),
                () -> net.getNodeTemporalDefinition(h, 2), () -> net.getNoisyTemporalParentStrengths(h, 1),
                () -> net.getNodeEquation(h), () -> net.getNodeTemporalEquations(h), () -> net.getNodeEquationBounds(h),
                () -> net.getNodeEquationDiscretization(h), () -> net.getContEvidence(h),
                () -> net.getDeMorganPriorBelief(h), () -> net.getDeMorganParentType(h, 0),
                () -> net.getDeMorganParentWeight(h, 0), () -> net.getDeMorganTemporalParentType(h, 1, 0),
                () -> net.getDeMorganTemporalParentWeight(h, 1, 0), () -> net.getMauExpressions(h)));
            for (int s = 0; s < net.getSliceCount(); s++) {
                final int slice = s;
                reads.add(() -> net.getTemporalEvidence(h, slice));
                reads.add(() -> net.getTemporalVirtualEvidence(h, slice));
                reads.add(() -> net.getTemporalContEvidence(h, slice));
            }
            for (Supplier<Object> read : reads) {
                text.append(Arrays.deepToString(new Object[] {OverloadsTest.attempt(read, "refused")})).append(' ');
            }
            text.append('\n');
        }
        return text.toString();
    }

    /** A call on the fixture that must fail with the code and message (or a message starting so). */
    record Refusal(ThrowingConsumer<Network> call, int code, String message, boolean prefixOnly) {
        Refusal(ThrowingConsumer<Network> call, int code, String message) {
            this(call, code, message, false);
        }
    }

    /** An engine refusal: "VELOM error CODE in function OPERATION", then ". " and the detail when given. */
    static Refusal engine(ThrowingConsumer<Network> call, int code, String operation, String... detail) {
        String message = "VELOM error " + code + " in function " + operation;
        return new Refusal(call, code, detail.length == 0 ? message : message + ". " + detail[0]);
    }

    /** A refusal by the binding's own checks, code 0. */
    static Refusal binding(ThrowingConsumer<Network> call, String message) {
        return new Refusal(call, 0, message);
    }

    /** Each row's call fails on a fresh fixture as the row says, and the fixture is as it was. */
    static void assertRefusals(Refusal... rows) {
        for (Refusal row : rows) {
            try (Network net = dynamic()) {
                String before = state(net);
                VELOMException e = assertThrows(VELOMException.class, () -> row.call().accept(net), row.message());
                if (row.prefixOnly()) {
                    assertTrue(e.getMessage().startsWith(row.message()), e.getMessage());
                } else {
                    assertEquals(row.message(), e.getMessage());
                }
                assertEquals(row.code(), e.getErrorCode(), row.message());
                assertEquals(before, state(net), "state after " + row.message());
            }
        }
    }
}
