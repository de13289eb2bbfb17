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

    /**
     * Sets the identifier of the class variable; it is looked up when a run starts.
     *
     * @param id the class variable's identifier in the data sets to learn from
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null id
     */
    public synchronized native void setClassVariableId(String id);

    /**
     * The identifier of the class variable; empty when none was set.
     *
     * @return the identifier; "" at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native String getClassVariableId();

    /**
     * Learns a new network from the data set, which is not changed. The nodes are made as
     * {@link BayesianSearch#learn(DataSet)} makes them.
     *
     * @param data the learning data: discrete variables, none of them with one value only
     * @return the learned network, a new {@link Network} for the caller to close
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null data set;
     *     "VELOM error " + status + " in function Learn" and the learner's reason after ". " and a
     *     newline (for example "NaiveBayes: class variable not found: x"): -2
     *     ({@link velom.Status#OUT_OF_RANGE}) when no variable has the class variable's identifier
     *     (an empty one included); -1 ({@link velom.Status#GENERAL_ERROR}) for fewer than 3
     *     records or 2 variables, a variable with one value only, or continuous variables
     */
    public native Network learn(DataSet data);

    @Override
    public String toString() {
        return "NaiveBayes(class '" + getClassVariableId() + "')";
    }
}
