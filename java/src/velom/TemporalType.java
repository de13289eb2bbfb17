package velom;

/**
 * The temporal types of nodes in a dynamic network, as
 * {@link Network#getNodeTemporalType(int)} and {@link Network#setNodeTemporalType(int, int)} take
 * and return them. The codes are those of {@link Network#TEMPORAL_NORMAL} ...
 * {@link Network#TEMPORAL_PLATE}; the text is the value the XML format gives the node's "dynamic"
 * attribute.
 */
public enum TemporalType implements CodedConstant {
    /** Outside the plate, present once in the unrolled network. */
    NORMAL(Network.TEMPORAL_NORMAL, "normal"),
    /** Outside the plate, before the first slice. */
    ANCHOR(Network.TEMPORAL_ANCHOR, "anchor"),
    /** Outside the plate, after the last slice. */
    TERMINAL(Network.TEMPORAL_TERMINAL, "terminal"),
    /** In the plate, copied once per time slice. */
    PLATE(Network.TEMPORAL_PLATE, "plate");

    private final int code;
    private final String text;

    TemporalType(int code, String text) {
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
     * @return the value of the XML "dynamic" attribute for the type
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
     * @throws VELOMException when the code is outside 0..3
     */
    public static TemporalType fromCode(int code) {
        return CodedConstant.fromCode(TemporalType.class, code);
    }
}
