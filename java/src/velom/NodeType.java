package velom;

/**
 * The definition types of nodes, as {@link Network#addNode(int, String)},
 * {@link Network#getNodeType(int)} and {@link Network#setNodeType(int, int)} take and return
 * them. The text is the type name the engine writes in its own text format and in its messages.
 */
public enum NodeType implements CodedConstant {
    /** A node defined by an equation over its parents. */
    EQUATION(4, "EQUATION"),
    /** A utility node: a table of utilities over its parents' outcomes. */
    TABLE(8, "TABLE"),
    /** A decision node: a list of choices. */
    LIST(17, "LIST"),
    /** A chance node with a conditional probability table. */
    CPT(18, "CPT"),
    /** A deterministic chance node: each parent configuration gives one outcome. */
    TRUTHTABLE(20, "TRUTHTABLE"),
    /** A qualitative node whose value is cast from its parents. */
    CAST(50, "CAST"),
    /** A DeMorgan node: inhibitors, requirements, causes and barriers. */
    DEMORGAN(82, "DEMORGAN"),
    /** A noisy-MAX chance node. */
    NOISY_MAX(146, "NOISY_MAX"),
    /** A noisy-adder chance node. */
    NOISY_ADDER(274, "NOISY_ADDER"),
    /** A multi-attribute utility node combining utilities. */
    MAU(520, "MAU");

    private final int code;
    private final String text;

    NodeType(int code, String text) {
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
     * @return the engine's name of the type, such as "CPT"
     */
    @Override
    public String text() {
        return text;
    }

    /**
     * The type with this code.
     *
     * @param code the code
     * @return the constant that has the code
     * @throws VELOMException when the code is no definition type
     */
    public static NodeType fromCode(int code) {
        return CodedConstant.fromCode(NodeType.class, code);
    }
}
