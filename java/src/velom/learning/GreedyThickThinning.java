package velom.learning;

import velom.Network;
import velom.VELOMException;
import velom.Wrapper;

/**
 * Options of the Greedy Thick Thinning structure learner, and its run: arcs added while the score
 * improves, then removed while it improves, under background knowledge. The learned network holds
 * the structure and the parameters.
 *
 * <p>A run borrows the data set: it holds the data set's monitor, then this object's, until it
 * returns. A call after {@link #close()} throws {@link VELOMException} "The GreedyThickThinning has
 * been closed".
 */
public class GreedyThickThinning extends Wrapper {
    /** Options: 5 parents at most, no background knowledge. */
    public GreedyThickThinning() {
        attachNative(createNative(), GreedyThickThinning::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /**
     * Sets the largest number of parents of a node.
     *
     * @param count the largest parent count, stored untested
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setMaxParents(int count);

    /**
     * The largest number of parents of a node.
     *
     * @return the largest parent count; 5 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getMaxParents();

    /**
     * A copy of the background knowledge the runs use.
     *
     * @return a new {@link BkKnowledge}, for the caller to close; changing it does not change the
     *     learner
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native BkKnowledge getBkKnowledge();

    /**
     * Makes the runs use a copy of this background knowledge; later changes to it do not reach the learner.
     *
     * @param knowledge the background knowledge to copy
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null object; code 0
     *     when it or this object is closed
     */
    public native void setBkKnowledge(BkKnowledge knowledge);

    /**
     * Learns a new network from the data set. The network has one node per data set variable, as
     * {@link BayesianSearch#learn(DataSet)} makes them, and tables estimated from the data; the
     * data set is not changed.
     *
     * @param data the learning data: discrete, without missing values
     * @return the learned network, a new {@link Network} for the caller to close
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null data set;
     *     "VELOM error " + status + " in function Learn" and the learner's reason after ". " and a
     *     newline (for example "BS: missing values not allowed; variable: b"): -1 ({@link velom.Status#GENERAL_ERROR})
     *     for fewer than 3 records or 2 variables, a variable with missing values, a continuous
     *     variable, a variable with one value only, or background knowledge that names a variable
     *     outside the data set; -42 ({@link velom.Status#OUT_OF_MEMORY}) for a variable with more than
     *     32767 states or counts beyond the size limit
     */
    public native Network learn(DataSet data);

    @Override
    public String toString() {
        return "GreedyThickThinning";
    }
}
