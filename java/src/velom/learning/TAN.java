package velom.learning;

import velom.Network;
import velom.VELOMException;
import velom.Wrapper;

/**
 * The tree-augmented naive Bayes learner: the class variable is a parent of every other variable,
 * and the others are joined by the spanning tree of largest conditional mutual information given
 * the class, directed away from a root drawn at random.
 *
 * <p>A run holds the data set's monitor, then this object's, while it runs. A call after
 * {@link #close()} throws {@link VELOMException} "The TAN has been closed".
 */
public class TAN extends Wrapper {
    /** A learner without a class variable, time limit or seed. */
    public TAN() {
        attachNative(createNative(), TAN::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /** Sets the seconds a run may take; 0 for no limit. */
    public synchronized native void setMaxSearchTime(int seconds);

    /** The seconds a run may take; 0 for no limit. */
    public synchronized native int getMaxSearchTime();

    /** Sets the seed of the root draw; 0 takes one from the clock. */
    public synchronized native void setRandSeed(int seed);

    /** The seed of the root draw. */
    public synchronized native int getRandSeed();

    /** Sets the identifier of the class variable; it is looked up when a run starts. */
    public synchronized native void setClassVariableId(String id);

    /** The identifier of the class variable; empty when none was set. */
    public synchronized native String getClassVariableId();

    /** Learns a new network from the fully observed discrete data set. */
    public native Network learn(DataSet data);

    @Override
    public String toString() {
        return "TAN(class '" + getClassVariableId() + "', seed " + getRandSeed() + ")";
    }
}
