package velom;

import velom.learning.DataMatch;
import velom.learning.DataSet;

/**
 * Per node of a network, how many data records fall into each row (parent configuration) of its
 * table: the observations behind the parameters that {@link Network#calcConfidenceIntervals} reads.
 *
 * <p>The counts keep no reference to a network or data set: each call is given them. A call holds the
 * monitors of the network, the data set and this object, in that order. A call after
 * {@link #close()} throws {@link VELOMException} "The InstanceCounts has been closed".
 */
public class InstanceCounts extends Wrapper {
    /** Empty counts. */
    public InstanceCounts() {
        attachNative(createNative(), InstanceCounts::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /** Makes one count per table row of every node of the network, each set to the value. */
    public native void setUniform(Network net, int value);

    /**
     * Counts the records of the data set in each table row of every node of the network; parent
     * states a record leaves open are taken as their most probable ones given the record.
     */
    public native void calculate(Network net, DataSet data, DataMatch[] matching);

    @Override
    public String toString() {
        return "InstanceCounts";
    }
}
