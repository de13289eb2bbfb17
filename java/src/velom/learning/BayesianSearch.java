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

    /**
     * Options: 5 parents at most, no time limit, 20 restarts, link probability 0.1, prior link probability 0.001,
     * prior sample size 50, seed 0 (from the clock), no background knowledge.
     */
    public BayesianSearch() {
        attachNative(createNative(), BayesianSearch::deleteNative);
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
     * Sets the seconds after which no further restart begins; 0 for no limit.
     *
     * @param seconds the time limit, 0 for none
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setMaxSearchTime(int seconds);

    /**
     * The seconds after which no further restart begins; 0 for no limit.
     *
     * @return the time limit; 0 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getMaxSearchTime();

    /**
     * Sets the number of restarts.
     *
     * @param count the number of restarts, stored untested
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setIterationCount(int count);

    /**
     * The number of restarts.
     *
     * @return the number of restarts; 20 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getIterationCount();

    /**
     * Sets the equivalent sample size of the parameter prior.
     *
     * @param size the equivalent sample size, stored untested
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setPriorSampleSize(int size);

    /**
     * The equivalent sample size of the parameter prior.
     *
     * @return the equivalent sample size; 50 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getPriorSampleSize();

    /**
     * Sets the seed of the random restarts; 0 takes one from the clock.
     *
     * @param seed the seed: 0 gives a different search each run, any other value repeats the same
     *     search on the same data
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setRandSeed(int seed);

    /**
     * The seed of the random restarts.
     *
     * @return the seed; 0 (from the clock) at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getRandSeed();

    /**
     * Sets the probability of an arc in a restart's random start structure.
     *
     * @param probability the probability, stored untested
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setLinkProbability(double probability);

    /**
     * The probability of an arc in a restart's random start structure.
     *
     * @return the probability; 0.1 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native double getLinkProbability();

    /**
     * Sets the prior probability of an arc in the structure score.
     *
     * @param probability the probability, stored untested
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setPriorLinkProbability(double probability);

    /**
     * The prior probability of an arc in the structure score.
     *
     * @return the probability; 0.001 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native double getPriorLinkProbability();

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
     * Learns a new network from the data set; its score becomes {@link #getLastScore()}. The
     * network has one node per data set variable, node i for variable i, with the variable's id
     * (made a valid identifier) and outcomes as the class comment of {@link DataSet} says under
     * "Integer columns"; its tables are estimated from the data. The data set is not changed.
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

    /**
     * The score of the network the last successful {@link #learn} returned; 0 before any.
     *
     * @return the score, a natural logarithm, higher being better; a failed run leaves it as it was
     * @throws VELOMException "The BayesianSearch has been closed" (code 0) after {@link #close()}
     */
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
