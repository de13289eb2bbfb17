package velom;

/**
 * The algorithms that rank observations in a diagnosis, as
 * {@link DiagNetwork#setSingleFaultAlgorithm(int)}, {@link DiagNetwork#setMultiFaultAlgorithm(int)}
 * and their getters take and return their codes. The first three rank for one pursued fault, the
 * others for several; the text says what each measures.
 */
public enum DiagnosisAlgorithm implements CodedConstant {
    /** Single fault: the entropy reduction relative to the present entropy. */
    RELATIVE_ENTROPY_REDUCTION(512, "relative entropy reduction"),
    /** Single fault: the absolute entropy reduction. */
    ENTROPY_REDUCTION(1024, "absolute entropy reduction"),
    /** Single fault: the largest change of the fault's probability; the default. */
    PROBABILITY_CHANGE(2048, "largest probability change"),
    /** Several faults: the largest signed change of a pursued fault's probability; the default. */
    LARGEST_CHANGE(257, "largest signed change of a pursued fault's probability"),
    /** Several faults: the normalised Euclidean distance of the direction vectors. */
    EUCLIDEAN_DISTANCE(258, "normalised Euclidean distance"),
    /** Several faults: the cosine distance. */
    COSINE_DISTANCE(259, "cosine distance"),
    /** Several faults: the mean absolute change. */
    MEAN_ABSOLUTE_CHANGE(260, "mean absolute change"),
    /** Several faults: the mean of {@link #MEAN_ABSOLUTE_CHANGE} and {@link #EUCLIDEAN_DISTANCE}. */
    MEAN_DISTANCE(261, "mean of the absolute change and the Euclidean distance"),
    /** Several faults: the quadratic distance of the marginals from 0.5. */
    MARGINAL_CERTAINTY(65, "quadratic distance from 0.5"),
    /** Several faults: the weighted quadratic distance of the marginals from 1 - 1/n. */
    WEIGHTED_MARGINAL_CERTAINTY(129, "weighted quadratic distance from 1 - 1/n"),
    /** Several faults: entropy of "at least one present", faults taken as independent. */
    APPROXIMATE_AT_LEAST_ONE(10, "entropy of at least one fault, independence approximation"),
    /** Several faults: entropy of "exactly one present", faults taken as independent. */
    APPROXIMATE_EXACTLY_ONE(18, "entropy of exactly one fault, independence approximation"),
    /** Several faults: entropy of "all present", faults taken as independent. */
    APPROXIMATE_ALL(34, "entropy of all faults, independence approximation"),
    /** Several faults: entropy of "at least one present" under the exact joint distribution. */
    JOINT_AT_LEAST_ONE(12, "entropy of at least one fault, exact joint"),
    /** Several faults: entropy of "exactly one present" under the exact joint distribution. */
    JOINT_EXACTLY_ONE(20, "entropy of exactly one fault, exact joint"),
    /** Several faults: entropy of "all present" under the exact joint distribution. */
    JOINT_ALL(36, "entropy of all faults, exact joint");

    private final int code;
    private final String text;

    DiagnosisAlgorithm(int code, String text) {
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
     * @return what the algorithm measures
     */
    @Override
    public String text() {
        return text;
    }

    /**
     * Whether the algorithm ranks for one pursued fault rather than several.
     *
     * @return true for the codes of {@link DiagNetwork#setSingleFaultAlgorithm(int)}
     */
    public boolean isSingleFault() {
        return code >= RELATIVE_ENTROPY_REDUCTION.code;
    }

    /**
     * The algorithm with this code.
     *
     * @param code the code
     * @return the constant that has the code
     * @throws VELOMException when no algorithm has the code
     */
    public static DiagnosisAlgorithm fromCode(int code) {
        return CodedConstant.fromCode(DiagnosisAlgorithm.class, code);
    }
}
