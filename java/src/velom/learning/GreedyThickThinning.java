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

    /** Sets the largest number of parents of a node. */
    public synchronized native void setMaxParents(int count);

    /** The largest number of parents of a node. */
    public synchronized native int getMaxParents();

    /** A copy of the background knowledge the runs use. */
    public synchronized native BkKnowledge getBkKnowledge();

    /** Makes the runs use a copy of this background knowledge; later changes to it do not reach the learner. */
    public native void setBkKnowledge(BkKnowledge knowledge);

    /** Learns a new network from the data set. */
    public native Network learn(DataSet data);

    @Override
    public String toString() {
        return "GreedyThickThinning";
    }
}
