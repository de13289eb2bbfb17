package velom;

/**
 * The engine's status codes, as {@link VELOMException#getErrorCode()} returns them. The text is
 * the one the engine's error log gives the code when no message of its own comes with it; the
 * codes from {@link #UNSOLVABLE_EQUATION} on always come with their own message and have the
 * log's text for any other code, "UNKNOWN ERROR CODE".
 *
 * <p>{@link #fromCode(int)} names the code of any {@link VELOMException}, never throwing: inside a
 * {@code catch (VELOMException e)}, {@code Status.fromCode(e.getErrorCode())} gives the engine's
 * status, {@link #BINDING_ERROR} for a failure the binding found itself (code 0: a bad node handle
 * or identifier, a null argument, a wrong array length, a closed object), and
 * {@link #UNNAMED_CODE} for an engine code this table does not name; the exception keeps the
 * code itself.
 */
public enum Status implements CodedConstant {
    /** The operation failed as a whole. */
    GENERAL_ERROR(-1, "GENERAL ERROR"),
    /** An index, size or argument outside its range. */
    OUT_OF_RANGE(-2, "OUT OF RANGE"),
    /** The item looked for is not there. */
    NO_ITEM(-3, "NO ITEM"),
    /** A value of the wrong kind or shape. */
    INVALID_VALUE(-4, "INVALID VALUE"),
    /** Sampling found no sample it could use. */
    NO_USEFUL_SAMPLES(-5, "NO USEFUL SAMPLES"),
    /** Outcome counts that do not match. */
    WRONG_NUM_STATES(-19, "WRONG NUM STATES"),
    /** Not a valid identifier. */
    ILLEGAL_IDENTIFIER(-30, "ILLEGAL IDENTIFIER"),
    /** The identifier is already in use. */
    DUPLICATED_IDENTIFIER(-32, "DUPLICATED IDENTIFIER"),
    /** A table too large, or memory exhausted. */
    OUT_OF_MEMORY(-42, "OUT OF MEMORY"),
    /** The operation does not apply to a node of this type. */
    WRONG_NODE_TYPE(-51, "WRONG NODE TYPE"),
    /** A file could not be read. */
    FILE_READ_ERROR(-100, "FILE READ ERROR"),
    /** A file could not be written. */
    FILE_WRITE_ERROR(-101, "FILE WRITE ERROR"),
    /** Nothing more to read. */
    END_OF_FILE(-102, "END OF FILE"),
    /** A file that cannot be opened, read or written. */
    FILE_IO_FAILED(-103, "FILE I/O FAILED"),
    /** The reader reached the end of its tokens. */
    NO_MORE_TOKENS(-111, "NO MORE TOKENS"),
    /** A character no token starts with. */
    LEXICAL_ERROR(-126, "LEXICAL ERROR"),
    /** A token out of place. */
    SYNTAX_ERROR(-127, "SYNTAX ERROR"),
    /** A string or comment left open at the end of the text. */
    UNEXPECTED_EOF(-128, "UNEXPECTED EOF"),
    /** An equation cannot be solved for the variable asked. */
    UNSOLVABLE_EQUATION(-6, Status.UNKNOWN_TEXT),
    /** An arc would close a cycle, or cannot be reversed. */
    CYCLE(-11, Status.UNKNOWN_TEXT),
    /** Evidence contradicts a deterministic relation. */
    CONFLICTING_EVIDENCE(-26, Status.UNKNOWN_TEXT),
    /** An all-zero potential: the evidence has probability 0. */
    IMPOSSIBLE_EVIDENCE(-43, Status.UNKNOWN_TEXT),
    /** Stopped through a progress callback. */
    CANCELLED(-99, Status.UNKNOWN_TEXT),
    /**
     * Not an engine status: the code 0 of a failure that the binding found itself before or
     * instead of calling the engine; the exception's message says what it was.
     */
    BINDING_ERROR(0, Status.UNKNOWN_TEXT),
    /**
     * Any engine code that no other constant names; {@link #fromCode(int)} gives it for every such
     * code, so the code itself is only in {@link VELOMException#getErrorCode()}. Its own
     * {@link #code()} is {@link Integer#MIN_VALUE}, which no status has.
     */
    UNNAMED_CODE(Integer.MIN_VALUE, Status.UNKNOWN_TEXT);

    /** The log's text for a code without a fixed text of its own. */
    public static final String UNKNOWN_TEXT = "UNKNOWN ERROR CODE";

    private final int code;
    private final String text;

    Status(int code, String text) {
        this.code = code;
        this.text = text;
    }

    @Override
    public int code() {
        return code;
    }

    /**
     * {@inheritDoc}
     *
     * @return the error log's fixed text of the code
     */
    @Override
    public String text() {
        return text;
    }

    /**
     * The status with this code; never throws.
     *
     * @param code a status code, such as {@link VELOMException#getErrorCode()} returns
     * @return the constant that has the code; {@link #BINDING_ERROR} for 0; {@link #UNNAMED_CODE}
     *     for any other code that no constant has
     */
    public static Status fromCode(int code) {
        for (Status status : values()) {
            if (status.code == code) return status;
        }
        return UNNAMED_CODE;
    }
}
