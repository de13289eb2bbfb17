package velom;

/**
 * The algorithms that solve influence diagrams, as
 * {@link Network#setInfluenceDiagramAlgorithm(int)} and
 * {@link Network#getInfluenceDiagramAlgorithm()} take and return their ids. The text names the
 * engine's solver behind the id.
 */
public enum DecisionAlgorithm implements CodedConstant {
    /** Evaluates every policy (Cooper's algorithm); the default. */
    POLICY_EVALUATION(0, "ZUN_CooperSolver"),
    /** Finds the best policy of each decision (Shachter's method). */
    BEST_POLICY(1, "ZUN_ShachterSolver");

    private final int code;
    private final String text;

    DecisionAlgorithm(int code, String text) {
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
     * @return the name of the engine's solver behind the id
     */
    @Override
    public String text() {
        return text;
    }

    /**
     * The algorithm with this id.
     *
     * @param code the id
     * @return the constant that has the id
     * @throws VELOMException when the id is neither 0 nor 1
     */
    public static DecisionAlgorithm fromCode(int code) {
        return CodedConstant.fromCode(DecisionAlgorithm.class, code);
    }
}
