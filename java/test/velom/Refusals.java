package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.function.Supplier;
import org.junit.jupiter.api.function.Executable;

/** Rows of a refusal table: a call, the message and code it must fail with, and a snapshot that must not change. */
final class Refusals {
    private Refusals() {}

    /** One refused call; code 0 for a glue check, the engine status otherwise. */
    record Row(String name, Executable call, String message, int code) {}

    static Row row(String name, Executable call, String message) {
        return new Row(name, call, message, 0);
    }

    /** An engine failure: "VELOM error <status> in function <operation>", then ". " and the detail when given. */
    static Row engine(String name, Executable call, int status, String operation, String detail) {
        String text = "VELOM error " + status + " in function " + operation + (detail == null ? "" : ". " + detail);
        return new Row(name, call, text, status);
    }

    /** Runs each row, checking its message and code and that the snapshot is the same after it. */
    static void check(Supplier<String> snapshot, Row... rows) {
        for (Row row : rows) {
            String before = snapshot.get();
            VELOMException e = assertThrows(VELOMException.class, row.call(), row.name());
            assertEquals(row.message(), e.getMessage(), row.name());
            assertEquals(row.code(), e.getErrorCode(), row.name());
            assertEquals(before, snapshot.get(), row.name() + " changed the state");
        }
    }
}
