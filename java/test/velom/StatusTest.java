package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.HashSet;
import java.util.Set;
import org.junit.jupiter.api.Test;

/**
 * Naming a failure's code never throws: the binding's own code 0 and codes the table does not
 * hold have constants of their own, and the code stays in the exception.
 */
class StatusTest {
    /** A code and the constant it must give. */
    record Row(int code, Status expected) {}

    static final Row[] ROWS = {
        new Row(0, Status.BINDING_ERROR),
        new Row(-1, Status.GENERAL_ERROR),
        new Row(-2, Status.OUT_OF_RANGE),
        new Row(-43, Status.IMPOSSIBLE_EVIDENCE),
        new Row(-128, Status.UNEXPECTED_EOF),
        new Row(-7, Status.UNNAMED_CODE),
        new Row(-129, Status.UNNAMED_CODE),
        new Row(1, Status.UNNAMED_CODE),
        new Row(Integer.MAX_VALUE, Status.UNNAMED_CODE),
        new Row(Integer.MIN_VALUE, Status.UNNAMED_CODE),
    };

    @Test
    void everyCodeHasAConstant() {
        for (Row row : ROWS) assertEquals(row.expected(), Status.fromCode(row.code()), "code " + row.code());
        // Every code between the engine's lowest status and a positive one: a named constant gives
        // back its own code, every other code the unnamed constant.
        Set<Status> seen = new HashSet<>();
        for (int code = -300; code <= 300; code++) {
            Status status = Status.fromCode(code);
            seen.add(status);
            if (status != Status.UNNAMED_CODE) assertEquals(code, status.code(), status.toString());
        }
        assertEquals(Set.of(Status.values()), seen);
    }

    @Test
    void namesTheCodesOfRealFailures() {
        try (Network net = Fixtures.networkOf("A")) {
            VELOMException binding = assertThrows(VELOMException.class, () -> net.getNodeId(7));
            assertEquals(0, binding.getErrorCode(), binding.getMessage());
            assertEquals(Status.BINDING_ERROR, Status.fromCode(binding.getErrorCode()));

            VELOMException engine = assertThrows(VELOMException.class, () -> net.addNode(NodeType.CPT.code(), "A"));
            assertEquals(-2, engine.getErrorCode(), engine.getMessage());
            assertEquals(Status.OUT_OF_RANGE, Status.fromCode(engine.getErrorCode()));
        }
        Network closed = new Network();
        closed.close();
        VELOMException afterClose = assertThrows(VELOMException.class, closed::getNodeCount);
        assertEquals("The Network has been closed", afterClose.getMessage());
        assertEquals(Status.BINDING_ERROR, Status.fromCode(afterClose.getErrorCode()));
    }
}
