package velom;

/**
 * The belief-updating algorithms of Bayesian networks, as
 * {@link Network#setBayesianAlgorithm(int)} and {@link Network#getBayesianAlgorithm()} take and
 * return their ids. The text names the engine's solver behind the id.
 */
public enum BeliefAlgorithm implements CodedConstant {
    /** Exact: clustering on a join tree per component; the default. */
    CLUSTERING(0, "UpdateBeliefsClustering"),
    /** Forward sampling; samples that disagree with the evidence are dropped. */
    LOGIC_SAMPLING(1, "UpdateBeliefsLogicSampling"),
    /** Exact on singly connected networks: message passing. */
    POLYTREE(2, "UpdateBeliefsPolytree"),
    /** Likelihood weighting: evidence nodes are not drawn, samples are weighted. */
    LIKELIHOOD_WEIGHTING(3, "UpdateBeliefsLikelihoodWeighting"),
    /** Importance sampling whose tables are re-estimated every 100 samples. */
    ADAPTIVE_IMPORTANCE(4, "UpdateBeliefsAdaptiveImportance"),
    /** Likelihood weighting again: the same solver as {@link #LIKELIHOOD_WEIGHTING}. */
    LIKELIHOOD_WEIGHTING_2(5, "UpdateBeliefsLikelihoodWeighting"),
    /** Importance sampling with a proposal built from the evidence below each node. */
    EVIDENCE_IMPORTANCE(6, "UpdateBeliefsEvidenceImportance"),
    /** Importance sampling with a learning phase for the importance tables. */
    LEARNED_IMPORTANCE(7, "UpdateBeliefsLearnedImportance"),
    /** Importance sampling after an evidence pre-propagation step. */
    PROPAGATED_IMPORTANCE(8, "UpdateBeliefsPropagatedImportance"),
    /** A variant of {@link #PROPAGATED_IMPORTANCE}. */
    PROPAGATED_IMPORTANCE_2(9, "UpdateBeliefsPropagatedImportance2"),
    /** Exact: a second join-tree algorithm. */
    CLIQUE_TREE(10, "UpdateBeliefsCliqueTree"),
    /** Exact: batches of targets solved by clustering on their relevant part. */
    RELEVANCE_DECOMPOSITION(11, "UpdateBeliefsRelevanceDecomposition"),
    /** A variant of {@link #RELEVANCE_DECOMPOSITION}. */
    RELEVANCE_DECOMPOSITION_2(12, "UpdateBeliefsRelevanceDecomposition2");

    private final int code;
    private final String text;

    BeliefAlgorithm(int code, String text) {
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
     * @throws VELOMException when the id is outside 0..12
     */
    public static BeliefAlgorithm fromCode(int code) {
        return CodedConstant.fromCode(BeliefAlgorithm.class, code);
    }
}
