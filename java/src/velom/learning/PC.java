package velom.learning;

import velom.VELOMException;
import velom.Wrapper;

/**
 * Options of the PC structure learner, and its run: conditional-independence tests on all-discrete
 * or all-continuous data thin a complete graph level by level, and the remaining edges are
 * oriented where the data and the background knowledge allow. The result is a {@link Pattern}.
 *
 * <p>A run holds the data set's monitor, then this object's, while it runs. A call after
 * {@link #close()} throws {@link VELOMException} "The PC has been closed".
 */
public class PC extends Wrapper {
    /** Options: conditioning sets of up to 8 variables, no time limit, significance 0.05. */
    public PC() {
        attachNative(createNative(), PC::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /**
     * Sets the size of the largest conditioning set tried.
     *
     * @param size the largest conditioning set size, stored untested
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setMaxAdjacency(int size);

    /**
     * The size of the largest conditioning set tried.
     *
     * @return the size; 8 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getMaxAdjacency();

    /**
     * Sets the seconds of skeleton search; 0 for no limit.
     *
     * @param seconds the time limit, 0 for none
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setMaxSearchTime(int seconds);

    /**
     * The seconds of skeleton search; 0 for no limit.
     *
     * @return the time limit; 0 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getMaxSearchTime();

    /**
     * Sets the significance level: a test whose p-value is greater shows independence.
     *
     * @param level the significance level, stored untested
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setSignificance(double level);

    /**
     * The significance level of the independence tests.
     *
     * @return the level; 0.05 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native double getSignificance();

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
     * Learns the pattern of the data set's variables, node i standing for variable i.
     *
     * @param data the learning data: all discrete or all continuous, without missing values
     * @return a new {@link Pattern}, for the caller to close
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null data set;
     *     "VELOM error " + status + " in function Learn. " and the learner's reason (for example
     *     "PC: missing values not allowed"): -1
     *     ({@link velom.Status#GENERAL_ERROR}) for fewer than 3 records or 2 variables, a mix of
     *     discrete and continuous variables, a variable with one value only, missing values, or
     *     background knowledge that names a variable outside the data set; -42
     *     ({@link velom.Status#OUT_OF_MEMORY}) for a variable with more states than the size limit
     *     allows
     */
    public native Pattern learn(DataSet data);

    @Override
    public String toString() {
        return "PC(significance " + getSignificance() + ", max adjacency " + getMaxAdjacency() + ")";
    }
}
