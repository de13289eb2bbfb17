package velom.learning;

import velom.Network;
import velom.VELOMException;
import velom.Wrapper;

/**
 * The naive Bayes learner: the class variable becomes the one parent of every other variable, and
 * the tables are learned from the data (by EM when cells are missing).
 *
 * <p>A run works on a private copy of the data set, holding the data set's monitor, then this
 * object's, while it runs. A call after {@link #close()} throws {@link VELOMException} "The
 * NaiveBayes has been closed".
 */
public class NaiveBayes extends Wrapper {
    /** A learner without a class variable. */
    public NaiveBayes() {
        attachNative(createNative(), NaiveBayes::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /** Sets the identifier of the class variable; it is looked up when a run starts. */
    public synchronized native void setClassVariableId(String id);

    /** The identifier of the class variable; empty when none was set. */
    public synchronized native String getClassVariableId();

    /** Learns a new network from the data set, which is not changed. */
    public native Network learn(DataSet data);

    @Override
    public String toString() {
        return "NaiveBayes(class '" + getClassVariableId() + "')";
    }
}
