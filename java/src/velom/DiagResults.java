package velom;

import java.util.Arrays;

/**
 * What {@link DiagNetwork#update()} returns: the unperformed observations, best first, and every
 * fault, most probable first. A plain value, equal to another when both arrays are.
 */
public final class DiagResults {
    /** The ranked observations: ordinary ranking values by decreasing absolute value first. */
    public final ObservationInfo[] observations;
    /** The faults by decreasing probability, pursued faults first among equals. */
    public final FaultInfo[] faults;

    /** The two lists; the arrays are kept, not copied. */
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
