package velom;

import java.util.Arrays;
import java.util.Objects;

/**
 * One unperformed observation ranked by {@link DiagNetwork#update()}: its three measures and,
 * per outcome, the data they were computed from. A plain value: two are equal when every field
 * is (numbers compared as {@link Double#compare} does, arrays element by element).
 */
public final class ObservationInfo {
    /** The handle of the observation node. */
    public final int node;
    /**
     * How much the observation tells about the pursued faults, before its cost (the entropy
     * measure); under the single-fault algorithm 2048, which measures probability change, it is
     * {@link #infoValue}.
     */
    public final double entropy;
    /** The observation's cost, from its cost table and the evidence of its cost parents. */
    public final double cost;
    /**
     * The ranking value: the measure net of the weighted cost, {@code measure - alpha * cost} when
     * the cost is above 0 (alpha is the network's user property "DIAG_alphaValue", 1 by default),
     * the measure itself otherwise. Negative when the weighted cost outweighs the measure; the
     * results are ordered by its absolute value, so read its sign.
     */
    public final double infoValue;
    /** The probability of each outcome of the observation node; null when not computed. */
    public final double[] outcomeProbabilities;
    /**
     * Outcome by outcome, the probabilities of the pursued faults (in pursued-list order) after
     * that outcome is observed: {@code outcomes x pursued} entries; null when not computed.
     */
    public final double[] faultProbabilities;
    /** Per outcome, the change observing it makes to the measure; null when not computed. */
    public final double[] outcomeChanges;

    /**
     * An observation as the diagnostic network ranks it; the arrays are kept, not copied.
     *
     * @param node the handle of the observation node
     * @param entropy the measure before cost (under the algorithm 2048 the ranking value)
     * @param cost the observation's cost
     * @param infoValue the ranking value
     * @param outcomeProbabilities the probability of each outcome, or null
     * @param faultProbabilities per outcome the pursued faults' probabilities, or null
     * @param outcomeChanges per outcome the change of the measure, or null
     */
    public ObservationInfo(int node, double entropy, double cost, double infoValue, double[] outcomeProbabilities,
        double[] faultProbabilities, double[] outcomeChanges) {
        this.node = node;
        this.entropy = entropy;
        this.cost = cost;
        this.infoValue = infoValue;
        this.outcomeProbabilities = outcomeProbabilities;
        this.faultProbabilities = faultProbabilities;
        this.outcomeChanges = outcomeChanges;
    }

    @Override
    public boolean equals(Object other) {
        if (this == other) return true;
        if (!(other instanceof ObservationInfo)) return false;
        ObservationInfo that = (ObservationInfo) other;
        return node == that.node && Double.compare(entropy, that.entropy) == 0
            && Double.compare(cost, that.cost) == 0 && Double.compare(infoValue, that.infoValue) == 0
            && Arrays.equals(outcomeProbabilities, that.outcomeProbabilities)
            && Arrays.equals(faultProbabilities, that.faultProbabilities)
            && Arrays.equals(outcomeChanges, that.outcomeChanges);
    }

    @Override
    public int hashCode() {
        return Objects.hash(node, entropy, cost, infoValue) * 31 * 31 * 31
            + Arrays.hashCode(outcomeProbabilities) * 31 * 31 + Arrays.hashCode(faultProbabilities) * 31
            + Arrays.hashCode(outcomeChanges);
    }

    @Override
    public String toString() {
        return "ObservationInfo[node=" + node + ", entropy=" + entropy + ", cost=" + cost + ", infoValue=" + infoValue
            + ", outcomeProbabilities=" + Arrays.toString(outcomeProbabilities) + ", faultProbabilities="
            + Arrays.toString(faultProbabilities) + ", outcomeChanges=" + Arrays.toString(outcomeChanges) + "]";
    }
}
