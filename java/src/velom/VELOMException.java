package velom;

/**
 * Failure of a call into the native library. Engine failures carry the engine's status code;
 * argument errors found by the binding itself (a bad node handle or identifier, a null string,
 * a closed object) carry only their message and the code 0.
 *
 * <p>An engine failure's message is "VELOM error " + status + " in function " + the operation's
 * name; then, when there is a reason, ". " and either a text the engine or the binding gave or the
 * messages the engine logged during the call, each after a newline. A message an earlier call left
 * in a network's log is not repeated, except by {@link Network#marginalizeNode(int)}.
 * {@link Status#fromCode(int) Status.fromCode(e.getErrorCode())} names the code of any failure,
 * {@link Status#BINDING_ERROR} for the binding's own.
 */
public class VELOMException extends RuntimeException {
    /** Version of the serialized form. */
    private static final long serialVersionUID = 1L;

    /** The engine's status code, 0 for a failure the binding found itself. */
    private final int errorCode;

    /**
     * A failure with the engine's status code.
     *
     * @param message what went wrong
     * @param errorCode the engine's status code
     */
    public VELOMException(String message, int errorCode) {
        super(message);
        this.errorCode = errorCode;
    }

    /**
     * A failure found by the binding, with the code 0.
     *
     * @param message what went wrong
     */
    public VELOMException(String message) {
        this(message, 0);
    }

    /**
     * The engine's status code.
     *
     * @return the status code (see {@link Status}), or 0 for an error found by the binding
     */
    public int getErrorCode() {
        return errorCode;
    }
}
