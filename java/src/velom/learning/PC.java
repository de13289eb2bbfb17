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

    /** Sets the size of the largest conditioning set tried. */
    public synchronized native void setMaxAdjacency(int size);

    /** The size of the largest conditioning set tried. */
    public synchronized native int getMaxAdjacency();

    /** Sets the seconds of skeleton search; 0 for no limit. */
    public synchronized native void setMaxSearchTime(int seconds);

    /** The seconds of skeleton search; 0 for no limit. */
    public synchronized native int getMaxSearchTime();

    /** Sets the significance level: a test whose p-value is greater shows independence. */
    public synchronized native void setSignificance(double level);

    /** The significance level of the independence tests. */
    public synchronized native double getSignificance();

    /** A copy of the background knowledge the runs use. */
    public synchronized native BkKnowledge getBkKnowledge();

    /** Makes the runs use a copy of this background knowledge; later changes to it do not reach the learner. */
    public native void setBkKnowledge(BkKnowledge knowledge);

    /** Learns the pattern of the data set's variables, node i standing for variable i. */
    public native Pattern learn(DataSet data);

    @Override
    public String toString() {
        return "PC(significance " + getSignificance() + ", max adjacency " + getMaxAdjacency() + ")";
    }
}
