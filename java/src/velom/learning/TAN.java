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

    /**
     * Sets the seconds a run may take; 0 for no limit.
     *
     * @param seconds the time limit, 0 for none; a run that exceeds it fails with -99
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setMaxSearchTime(int seconds);

    /**
     * The seconds a run may take; 0 for no limit.
     *
     * @return the time limit; 0 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getMaxSearchTime();

    /**
     * Sets the seed of the root draw; 0 takes one from the clock.
     *
     * @param seed the seed: 0 may draw another root each run, any other value repeats the same network on the same data
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setRandSeed(int seed);

    /**
     * The seed of the root draw.
     *
     * @return the seed; 0 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getRandSeed();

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
     * Learns a new network from the fully observed discrete data set. The nodes are made as
     * {@link BayesianSearch#learn(DataSet)} makes them.
     *
     * @param data the learning data: discrete, without missing values
     * @return the learned network, a new {@link Network} for the caller to close
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null data set;
     *     "VELOM error " + status + " in function Learn" and the learner's reason after ". " and a
     *     newline (for example "TAN: missing values not allowed; variable: b"): -30
     *     ({@link velom.Status#ILLEGAL_IDENTIFIER}) when no variable has the class variable's
     *     identifier; -1 ({@link velom.Status#GENERAL_ERROR}) for fewer than 3 records or 2
     *     variables, missing values, a continuous variable or a variable with one value only; -42
     *     ({@link velom.Status#OUT_OF_MEMORY}) for a family table beyond the size limit; -99
     *     ({@link velom.Status#CANCELLED}) when the time limit runs out
     */
    public native Network learn(DataSet data);

    @Override
    public String toString() {
        return "TAN(class '" + getClassVariableId() + "', seed " + getRandSeed() + ")";
    }
}
