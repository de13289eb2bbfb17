package velom;

import java.util.Arrays;

/**
 * What {@link DiagNetwork#update()} returns: the unperformed observations in ranking order, and
 * every fault, most probable first. A plain value, equal to another when both arrays are.
 */
public final class DiagResults {
    /**
     * The ranked observations: ordinary ranking values ({@link ObservationInfo#infoValue}) by
     * decreasing absolute value first, then the markers {@link DiagNetwork#UNDEFINED_PROBABILITY}
     * and {@link DiagNetwork#NOT_AVAILABLE}, then NaN. With observation costs the first may be a
     * test whose cost outweighs what it tells (a large negative value): see the ranking order in
     * {@link DiagNetwork}.
     */
    public final ObservationInfo[] observations;
    /** The faults by decreasing probability, pursued faults first among equals. */
    public final FaultInfo[] faults;

    /**
     * The two lists; the arrays are kept, not copied.
     *
     * @param observations the ranked observations
     * @param faults the faults
     */
    public DiagResults(ObservationInfo[] observations, FaultInfo[] faults) {
        this.observations = observations;
        this.faults = faults;
    }

    @Override
    public boolean equals(Object other) {
        if (this == other) return true;
        if (!(other instanceof DiagResults)) return false;
        DiagResults that = (DiagResults) other;
        return Arrays.equals(observations, that.observations) && Arrays.equals(faults, that.faults);
    }

    @Override
    public int hashCode() {
        return 31 * Arrays.hashCode(observations) + Arrays.hashCode(faults);
    }

    @Override
    public String toString() {
        return "DiagResults[observations=" + Arrays.toString(observations) + ", faults=" + Arrays.toString(faults)
            + "]";
    }
}
