package velom;

/**
 * Failure of a call into the native library. Engine failures carry the engine's status code;
 * argument errors found by the binding itself (a bad node handle or identifier, a null string,
 * a closed object) carry only their message and the code 0.
 */
public class VELOMException extends RuntimeException {
    private static final long serialVersionUID = 1L;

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
