package velom;

import java.util.Objects;

/**
 * One fault of a {@link DiagNetwork}: a fault outcome of a target node, with its probability and
 * whether it is pursued. A plain value: two faults are equal when every field is (probabilities
 * compared as {@link Double#compare} does).
 */
public final class FaultInfo {
    /** The fault's position in the diagnostic network's fault list. */
    public final int index;
    /** The handle of the fault's node. */
    public final int node;
    /**
     * The fault's outcome index; for an equation node -1 (below its nominal range) or 1 (above
     * it).
     */
    public final int outcome;
    /**
     * The fault's probability. In the faults of {@link DiagNetwork#update()} a fault whose node has
     * no valid belief carries {@link DiagNetwork#UNDEFINED_PROBABILITY}; {@link
     * DiagNetwork#getFault(int)} gives 0.0 for it.
     */
    public final double probability;
    /** Whether the fault is among the pursued faults. */
    public final boolean isPursued;

    /**
     * A fault as the diagnostic network reports it.
     *
     * @param index the fault's position in the fault list
     * @param node the handle of the fault's node
     * @param outcome the fault's outcome index (-1 or 1 for an equation node)
     * @param probability the fault's probability
     * @param isPursued whether the fault is pursued
     */
    public FaultInfo(int index, int node, int outcome, double probability, boolean isPursued) {
        this.index = index;
        this.node = node;
        this.outcome = outcome;
        this.probability = probability;
        this.isPursued = isPursued;
    }

    @Override
    public boolean equals(Object other) {
        if (this == other) return true;
        if (!(other instanceof FaultInfo)) return false;
        FaultInfo that = (FaultInfo) other;
        return index == that.index && node == that.node && outcome == that.outcome
            && Double.compare(probability, that.probability) == 0 && isPursued == that.isPursued;
    }

    @Override
    public int hashCode() {
        return Objects.hash(index, node, outcome, probability, isPursued);
    }

    @Override
    public String toString() {
        return "FaultInfo[index=" + index + ", node=" + node + ", outcome=" + outcome + ", probability="
            + probability + ", pursued=" + isPursued + "]";
    }
}
