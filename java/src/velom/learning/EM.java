package velom.learning;

import velom.Network;
import velom.VELOMException;
import velom.Wrapper;

/**
 * Parameter learning by expectation maximisation: the tables of a network estimated from a data
 * set whose columns are matched to its nodes. The same options govern the re-learning in each fold
 * of a {@link Validator}'s cross validation.
 *
 * <p>On complete data (every node a table node matched to a column, no cell missing, no fixed node, no
 * dynamic part) the tables are estimated by counting, in one pass. With equivalent sample size 0, which
 * is what counting uses whenever random or uniform start tables are on, a table row that has a zero count
 * gets 1/n added to each of its n cells before it is normalised: four "yes" records out of four give 0.9
 * for "yes", not 1.0. Rows without a zero count are the plain frequencies.
 *
 * <p>A run holds the monitors of the network, the data set and this object, in that order. A call
 * after {@link #close()} throws {@link VELOMException} "The EM has been closed".
 */
public class EM extends Wrapper {
    private double lastScore;

    /**
     * Options: random start parameters, equivalent sample size 0, seed 0, relevance off, slices from the data.
     */
    public EM() {
        attachNative(createNative(), EM::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /**
     * Sets the equivalent sample size of the start tables; without effect while randomize or uniformize is on.
     *
     * @param size the equivalent sample size; ignored, without an exception, while {@link #getRandomizeParameters()} or {@link #getUniformizeParameters()} is true
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setEqSampleSize(int size);

    /**
     * The equivalent sample size of the start tables, truncated.
     *
     * @return the size truncated toward zero; 0 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getEqSampleSize();

    /**
     * Whether learning starts from random tables; on switches uniformize off and makes the sample size 1.
     *
     * @param on true to start from random tables; false leaves the sample size as it is
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setRandomizeParameters(boolean on);

    /**
     * Whether learning starts from random tables.
     *
     * @return true at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native boolean getRandomizeParameters();

    /**
     * Whether learning starts from uniform tables; on switches randomize off and makes the sample size 1.
     *
     * @param on true to start from uniform tables; false leaves the sample size as it is
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setUniformizeParameters(boolean on);

    /**
     * Whether learning starts from uniform tables.
     *
     * @return false at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native boolean getUniformizeParameters();

    /**
     * Sets the seed of the random start tables; 0 takes one from the clock.
     *
     * @param seed the seed: 0 gives other start tables each run, any other value the same ones
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setSeed(int seed);

    /**
     * The seed of the random start tables.
     *
     * @return the seed; 0 at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getSeed();

    /**
     * Sets whether the inference of each expectation step uses relevance reasoning.
     *
     * @param on true to use relevance reasoning
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setRelevance(boolean on);

    /**
     * Whether the inference of each expectation step uses relevance reasoning.
     *
     * @return false at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native boolean getRelevance();

    /**
     * Sets whether a dynamic network takes its slice count from each record.
     *
     * @param on true to take the slice count from each record
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void setAutoSlices(boolean on);

    /**
     * Whether a dynamic network takes its slice count from each record.
     *
     * @return true at first
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native boolean getAutoSlices();

    /**
     * Learns the tables of the network from the data set; the score becomes {@link #getLastScore()}.
     *
     * @param data the records
     * @param net the network whose tables are learned in place
     * @param matching the columns paired with nodes, as {@link DataSet#matchNetwork} gives them
     * @param fixedNodes ids of the nodes whose tables are kept; null for none
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null data set or
     *     network, code 0 for a closed one; "No matching specified" (code 0) for a null or empty
     *     matching; "VELOM error " + status + " in function Learn", then ". " and the messages the
     *     engine logged during the call, each after a newline and beginning "EM: ", or for a refused matching:
     *     -2 ({@link velom.Status#OUT_OF_RANGE}), before anything is read, for a matching entry whose column
     *     is not a column of the data set, whose node is not a node of the network, or whose slice is neither
     *     0 nor, for a plate node, a slice the network or the data set has; the message then ends with the
     *     entry, for example "Matching entry 1: column 8 is not a column of the data set, which has 8
     *     columns";
     *     -2
     *     ({@link velom.Status#OUT_OF_RANGE}) for a fixed-node handle that names no node, or, on
     *     complete data, for a cell that is no outcome index of its node (see "Integer columns" in
     *     {@link DataSet}), the message then ending with "EM: can't set evidence in record " + r +
     *     " for node " + id, r counted from 1 and nothing learned. Complete data means here that the
     *     tables are counted in one pass: a network without temporal nodes, every node of type
     *     {@link velom.NodeType#CPT}, no fixed nodes, as many matching entries as the network has nodes,
     *     and no missing cell in any column of the data set, matched or not.
     *     On any other data such a cell is taken as missing: the node gets no evidence from it in that
     *     record, the same line is logged on the network's log with the code of the refused evidence
     *     (usually -2), and learning goes on (see {@link velom.Network#redirectLog(String)} to read
     *     it); -51 ({@link velom.Status#WRONG_NODE_TYPE}) for a node whose type EM
     *     cannot learn (a deterministic or noisy-adder node that is not fixed); -4
     *     ({@link velom.Status#INVALID_VALUE}) for a mix of discrete and continuous items it does not
     *     support; otherwise the status of the step that failed; "Invalid node identifier: '" + id + "'" (code 0)
     *     for a fixed-node id that names no node, before anything is learned
     */
    public native void learn(DataSet data, Network net, DataMatch[] matching, String[] fixedNodes);

    /**
     * As {@link #learn(DataSet, Network, DataMatch[], String[])}, the fixed nodes given by handle.
     *
     * @param data the records
     * @param net the network whose tables are learned in place
     * @param matching the columns paired with nodes, as {@link DataSet#matchNetwork} gives them
     * @param fixedNodes handles of the nodes whose tables are kept; null for none
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null data set or
     *     network, code 0 for a closed one; "No matching specified" (code 0) for a null or empty
     *     matching; "VELOM error " + status + " in function Learn", then ". " and the messages the
     *     engine logged during the call, each after a newline and beginning "EM: ", or for a refused matching:
     *     -2 ({@link velom.Status#OUT_OF_RANGE}), before anything is read, for a matching entry whose column
     *     is not a column of the data set, whose node is not a node of the network, or whose slice is neither
     *     0 nor, for a plate node, a slice the network or the data set has; the message then ends with the
     *     entry, for example "Matching entry 1: column 8 is not a column of the data set, which has 8
     *     columns";
     *     -2
     *     ({@link velom.Status#OUT_OF_RANGE}) for a fixed-node handle that names no node, or, on
     *     complete data, for a cell that is no outcome index of its node (see "Integer columns" in
     *     {@link DataSet}), the message then ending with "EM: can't set evidence in record " + r +
     *     " for node " + id, r counted from 1 and nothing learned. Complete data means here that the
     *     tables are counted in one pass: a network without temporal nodes, every node of type
     *     {@link velom.NodeType#CPT}, no fixed nodes, as many matching entries as the network has nodes,
     *     and no missing cell in any column of the data set, matched or not.
     *     On any other data such a cell is taken as missing: the node gets no evidence from it in that
     *     record, the same line is logged on the network's log with the code of the refused evidence
     *     (usually -2), and learning goes on (see {@link velom.Network#redirectLog(String)} to read
     *     it); -51 ({@link velom.Status#WRONG_NODE_TYPE}) for a node whose type EM
     *     cannot learn (a deterministic or noisy-adder node that is not fixed); -4
     *     ({@link velom.Status#INVALID_VALUE}) for a mix of discrete and continuous items it does not
     *     support; otherwise the status of the step that failed
     */
    public native void learn(DataSet data, Network net, DataMatch[] matching, int[] fixedNodes);

    /**
     * The score (log-likelihood of the data) of the last successful {@link #learn}; 0 before any.
     *
     * @return the score, a natural logarithm; a failed run leaves it as it was
     * @throws VELOMException "The EM has been closed" (code 0) after {@link #close()}
     */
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
