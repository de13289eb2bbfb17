package velom;

/**
 * The MAP assignment found by the annealed search: one outcome index per MAP node, in the order
 * the MAP nodes were given, and the two scores the search reports for it.
 */
public class AnnealedMapResults {
    public final double firstScore;
    public final double secondScore;
    public final int[] outcomes;

    public AnnealedMapResults(double firstScore, double secondScore, int[] outcomes) {
        this.firstScore = firstScore;
        this.secondScore = secondScore;
        this.outcomes = outcomes;
    }
}
