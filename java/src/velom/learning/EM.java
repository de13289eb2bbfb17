package velom.learning;

import velom.Network;
import velom.VELOMException;
import velom.Wrapper;

/**
 * Parameter learning by expectation maximisation: the tables of a network estimated from a data
 * set whose columns are matched to its nodes. The same options govern the re-learning in each fold
 * of a {@link Validator}'s cross validation.
 *
 * <p>A run holds the monitors of the network, the data set and this object, in that order. A call
 * after {@link #close()} throws {@link VELOMException} "The EM has been closed".
 */
public class EM extends Wrapper {
    private double lastScore;

    /** Options: random start parameters, equivalent sample size 0, seed 0, relevance off, slices from the data. */
    public EM() {
        attachNative(createNative(), EM::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /** Sets the equivalent sample size of the start tables; without effect while randomize or uniformize is on. */
    public synchronized native void setEqSampleSize(int size);

    /** The equivalent sample size of the start tables, truncated. */
    public synchronized native int getEqSampleSize();

    /** Whether learning starts from random tables; on switches uniformize off and makes the sample size 1. */
    public synchronized native void setRandomizeParameters(boolean on);

    /** Whether learning starts from random tables. */
    public synchronized native boolean getRandomizeParameters();

    /** Whether learning starts from uniform tables; on switches randomize off and makes the sample size 1. */
    public synchronized native void setUniformizeParameters(boolean on);

    /** Whether learning starts from uniform tables. */
    public synchronized native boolean getUniformizeParameters();

    /** Sets the seed of the random start tables; 0 takes one from the clock. */
    public synchronized native void setSeed(int seed);

    /** The seed of the random start tables. */
    public synchronized native int getSeed();

    /** Sets whether the inference of each expectation step uses relevance reasoning. */
    public synchronized native void setRelevance(boolean on);

    /** Whether the inference of each expectation step uses relevance reasoning. */
    public synchronized native boolean getRelevance();

    /** Sets whether a dynamic network takes its slice count from each record. */
    public synchronized native void setAutoSlices(boolean on);

    /** Whether a dynamic network takes its slice count from each record. */
    public synchronized native boolean getAutoSlices();

    /**
     * Learns the tables of the network from the data set; the score becomes {@link #getLastScore()}.
     *
     * @param data the records
     * @param net the network whose tables are learned in place
     * @param matching the columns paired with nodes, as {@link DataSet#matchNetwork} gives them
     * @param fixedNodes ids of the nodes whose tables are kept; null for none
     */
    public native void learn(DataSet data, Network net, DataMatch[] matching, String[] fixedNodes);

    /** As {@link #learn(DataSet, Network, DataMatch[], String[])}, the fixed nodes given by handle. */
    public native void learn(DataSet data, Network net, DataMatch[] matching, int[] fixedNodes);

    /** The score (log-likelihood of the data) of the last successful {@link #learn}; 0 before any. */
    public synchronized double getLastScore() {
        requireOpen();
        return lastScore;
    }

    // Any native getter fails with "The EM has been closed" once the object is closed.
    private void requireOpen() {
        getSeed();
    }

    @Override
    public String toString() {
        return "EM(seed " + getSeed() + ", last score " + getLastScore() + ")";
    }
}
