package velom.learning;

import velom.Network;
import velom.VELOMException;
import velom.Wrapper;

/**
 * Options of the Bayesian Search structure learner, and its run: restarted hill climbing over
 * network structures scored on a data set, under background knowledge. The learned network holds
 * the structure and the parameters.
 *
 * <p>Options are stored as given and kept between runs. A run borrows the data set: it holds the
 * data set's monitor, then this object's, until it returns. A call after {@link #close()} throws
 * {@link VELOMException} "The BayesianSearch has been closed".
 */
public class BayesianSearch extends Wrapper {
    private double lastScore;

    /** Options: 5 parents at most, no time limit, 20 restarts, link probability 0.1, prior link probability 0.001,
     * prior sample size 50, seed 0 (from the clock), no background knowledge. */
    public BayesianSearch() {
        attachNative(createNative(), BayesianSearch::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /** Sets the largest number of parents of a node. */
    public synchronized native void setMaxParents(int count);

    /** The largest number of parents of a node. */
    public synchronized native int getMaxParents();

    /** Sets the seconds after which no further restart begins; 0 for no limit. */
    public synchronized native void setMaxSearchTime(int seconds);

    /** The seconds after which no further restart begins; 0 for no limit. */
    public synchronized native int getMaxSearchTime();

    /** Sets the number of restarts. */
    public synchronized native void setIterationCount(int count);

    /** The number of restarts. */
    public synchronized native int getIterationCount();

    /** Sets the equivalent sample size of the parameter prior. */
    public synchronized native void setPriorSampleSize(int size);

    /** The equivalent sample size of the parameter prior. */
    public synchronized native int getPriorSampleSize();

    /** Sets the seed of the random restarts; 0 takes one from the clock. */
    public synchronized native void setRandSeed(int seed);

    /** The seed of the random restarts. */
    public synchronized native int getRandSeed();

    /** Sets the probability of an arc in a restart's random start structure. */
    public synchronized native void setLinkProbability(double probability);

    /** The probability of an arc in a restart's random start structure. */
    public synchronized native double getLinkProbability();

    /** Sets the prior probability of an arc in the structure score. */
    public synchronized native void setPriorLinkProbability(double probability);

    /** The prior probability of an arc in the structure score. */
    public synchronized native double getPriorLinkProbability();

    /** A copy of the background knowledge the runs use. */
    public synchronized native BkKnowledge getBkKnowledge();

    /** Makes the runs use a copy of this background knowledge; later changes to it do not reach the learner. */
    public native void setBkKnowledge(BkKnowledge knowledge);

    /** Learns a new network from the data set; its score becomes {@link #getLastScore()}. */
    public native Network learn(DataSet data);

    /** The score of the network the last successful {@link #learn} returned; 0 before any. */
    public synchronized double getLastScore() {
        requireOpen();
        return lastScore;
    }

    // Any native getter fails with "The BayesianSearch has been closed" once the object is closed.
    private void requireOpen() {
        getMaxParents();
    }

    @Override
    public String toString() {
        return "BayesianSearch(last score " + getLastScore() + ")";
    }
}
