package velom;

/**
 * A named view of one of the int codes the engine's methods take and return. The native methods
 * keep their int form; {@link #code()} gives the int to pass and a lookup such as
 * {@link NodeType#fromCode(int)} turns a returned int back into its constant.
 */
public interface CodedConstant {
    /**
     * The int code the engine uses.
     *
     * @return the code to pass to the engine's methods
     */
    int code();

    /**
     * The text the engine gives for the code (see each class for its source).
     *
     * @return the text
     */
    String text();

    /**
     * The constant of the enum with this code.
     *
     * @param <E> the enum type
     * @param type the enum class
     * @param code the code
     * @return the constant that has the code
     * @throws VELOMException when no constant of the enum has the code
     */
    static <E extends Enum<E> & CodedConstant> E fromCode(Class<E> type, int code) {
        for (E constant : type.getEnumConstants()) {
            if (constant.code() == code) return constant;
        }
        throw new VELOMException("No " + type.getSimpleName() + " has the code " + code);
    }
}
