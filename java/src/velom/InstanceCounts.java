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

    /**
     * Makes one count per table row of every node of the network, each set to the value.
     *
     * @param net the network whose nodes' tables the counts follow
     * @param value the count of every row
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null network; "The
     *     Network has been closed" (code 0) for a closed one; -51 "... in function SetUniform. Node
     *     'D' of type LIST has no table to count instances for" when a node is neither a CPT nor a
     *     truth table
     */
    public native void setUniform(Network net, int value);

    /**
     * Counts the records of the data set in each table row of every node of the network; parent
     * states a record leaves open are taken as their most probable ones given the record.
     *
     * @param net the network whose nodes' tables the counts follow
     * @param data the records to count
     * @param matching which data column is which node, as {@link DataSet#matchNetwork(Network)}
     *     gives it
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null network or
     *     data set, code 0 for a closed one or a null matching; the engine's status "... in
     *     function Calculate" when the counting fails: -2 ({@link Status#OUT_OF_RANGE}), before
     *     anything is counted, for a matching entry whose column is not a column of the data set,
     *     whose node is not a node of the network, or whose slice is neither 0 nor, for a plate
     *     node, a slice the network or the data set has (the message ends with the entry, as
     *     "Matching entry 1: column 8 is not a column of the data set, which has 8 columns"), or the
     *     status of the evidence or belief update that fills in the open parent states
     */
    public native void calculate(Network net, DataSet data, DataMatch[] matching);

    @Override
    public String toString() {
        return "InstanceCounts";
    }
}
