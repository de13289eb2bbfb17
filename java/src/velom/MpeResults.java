package velom;

/**
 * The most probable explanation found by the annealed search: one outcome for each node
 * without evidence, and the two scores the search reports for that assignment.
 */
public class MpeResults {
    /** The best score found: the probability of the assignment given the evidence. */
    public final double firstScore;
    /** The probability of the evidence. */
    public final double secondScore;
    /** Handles of the explained nodes, in increasing order. */
    public final int[] nodes;
    /** {@code outcomes[i]} is the outcome index of {@code nodes[i]}. */
    public final int[] outcomes;

    /**
     * Holds the results of a search.
     *
     * @param firstScore the probability of the assignment given the evidence
     * @param secondScore the probability of the evidence
     * @param nodes handles of the explained nodes, in increasing order
     * @param outcomes the outcome index of each of {@code nodes}
     */
    public MpeResults(double firstScore, double secondScore, int[] nodes, int[] outcomes) {
        this.firstScore = firstScore;
        this.secondScore = secondScore;
        this.nodes = nodes;
        this.outcomes = outcomes;
    }
}
