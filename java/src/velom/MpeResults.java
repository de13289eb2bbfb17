package velom;

/**
 * The most probable explanation found by the annealed search: one outcome for each node
 * without evidence, and the two scores the search reports for that assignment.
 */
public class MpeResults {
    public final double firstScore;
    public final double secondScore;
    /** Handles of the explained nodes, in increasing order. */
    public final int[] nodes;
    /** {@code outcomes[i]} is the outcome index of {@code nodes[i]}. */
    public final int[] outcomes;

    public MpeResults(double firstScore, double secondScore, int[] nodes, int[] outcomes) {
        this.firstScore = firstScore;
        this.secondScore = secondScore;
        this.nodes = nodes;
        this.outcomes = outcomes;
    }
}
