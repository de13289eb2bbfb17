package velom;

/**
 * The MAP assignment found by the annealed search: one outcome index per MAP node, in the order
 * the MAP nodes were given, and the two scores the search reports for it.
 */
public class AnnealedMapResults {
    /** The best score found: the probability of the assignment given the evidence. */
    public final double firstScore;
    /** The probability of the evidence. */
    public final double secondScore;
    /** {@code outcomes[i]} is the outcome index of the i-th MAP node. */
    public final int[] outcomes;

    /**
     * Holds the results of a search.
     *
     * @param firstScore the probability of the assignment given the evidence
     * @param secondScore the probability of the evidence
     * @param outcomes one outcome index per MAP node, in the order the MAP nodes were given
     */
    public AnnealedMapResults(double firstScore, double secondScore, int[] outcomes) {
        this.firstScore = firstScore;
        this.secondScore = secondScore;
        this.outcomes = outcomes;
    }
}
