package velom.learning;

import velom.Network;
import velom.Wrapper;

/**
 * How well a network predicts its class nodes on a data set. Each record's values of the other
 * matched nodes become evidence; the most probable outcome of each class node is counted against
 * the record's value. {@link #test()} uses the network's tables; {@link #kFold} and
 * {@link #leaveOneOut} first learn the tables of a copy with EM on the other folds' records. The
 * network itself is never changed. The statistics describe the last run.
 *
 * <p>A validator holds its network and data set. Every call holds the monitors of the network, the
 * data set and this object, in that order (then the EM object's), and fails with "The Network has
 * been closed" or "The DataSet has been closed" once either has been closed.
 *
 * <p><b>Failures.</b> Engine refusals read "VELOM error " + status + " in function " + the
 * operation's name, then ". " and the messages the engine logged on the network during the call,
 * each after a newline (for example "Invalid fold count"), when it logged any. A node or outcome
 * that the network does not have is refused
 * first with the code 0 ("Invalid node handle: ", "Invalid node identifier: ", "Invalid outcome
 * index ", "Invalid outcome identifier "). The statistics of a class node fail while it has no
 * results of a run (no run yet, or added after the last one).
 */
public class Validator extends Wrapper {
    /** The network under test; read by the native methods. */
    private final Network net;
    /** The records; read by the native methods. */
    private final DataSet data;

    /**
     * A validator of the network on the data set.
     *
     * @param net the network, which must stay open while the validator is used
     * @param data the records, which must stay open while the validator is used
     * @param matching the columns paired with the network's nodes, as {@link DataSet#matchNetwork} gives them
     * @throws velom.VELOMException "Unexpected null object argument." (code 0) for a null network or
     *     data set, "The Network has been closed" or "The DataSet has been closed" (code 0) for a
     *     closed one; "No matching specified" (code 0) for a null or empty matching; "VELOM error -2
     *     in function Validator" and the entry's text for a refused matching:
     *     -2 ({@link velom.Status#OUT_OF_RANGE}), before anything is read, for a matching entry whose column
     *     is not a column of the data set, whose node is not a node of the network, or whose slice is neither
     *     0 nor, for a plate node, a slice the network or the data set has; the message then ends with the
     *     entry, for example "Matching entry 1: column 8 is not a column of the data set, which has 8
     *     columns"
     */
    public Validator(Network net, DataSet data, DataMatch[] matching) {
        this.net = net;
        this.data = data;
        attachNative(createNative(new Object[] {net, data, matching}), Validator::deleteNative);
    }

    private native long createNative(Object[] networkDataAndMatching);

    private static native void deleteNative(long address);

    /**
     * The network under test.
     *
     * @return the network given to the constructor
     */
    public Network getNetwork() {
        return net;
    }

    /**
     * The records.
     *
     * @return the data set given to the constructor
     */
    public DataSet getDataSet() {
        return data;
    }

    /**
     * Adds a class node, one with a matched column whose predictions are counted.
     *
     * @param node the node's handle
     * @throws velom.VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "... in function AddClassNode" with -2 ({@link velom.Status#OUT_OF_RANGE}) for a
     *     node without outcomes, -32 ({@link velom.Status#DUPLICATED_IDENTIFIER}) for a node added
     *     already, -30 ({@link velom.Status#ILLEGAL_IDENTIFIER}) for a node no column is matched to
     */
    public native void addClassNode(int node);

    /**
     * As {@link #addClassNode(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @throws velom.VELOMException as {@link #addClassNode(int)}; "Invalid node identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public native void addClassNode(String node);

    /**
     * Tests every record with the network's present tables.
     *
     * @throws velom.VELOMException -3 ({@link velom.Status#NO_ITEM}) "... in function Test" without class
     *     nodes; otherwise the status of the evidence or belief update that failed
     */
    public native void test();

    /**
     * Cross validation with one fold per record; EM's options govern the re-learning.
     *
     * @param em the options of the re-learning
     * @throws velom.VELOMException "Unexpected null object argument." (code 0) for a null EM, code 0 for a
     *     closed one; "... in function LeaveOneOut" with -3 ({@link velom.Status#NO_ITEM}) without
     *     class nodes, or the status of the learning or testing step that failed
     */
    public native void leaveOneOut(EM em);

    /**
     * Cross validation in folds; EM's options govern the re-learning in each.
     *
     * @param em the options of the re-learning
     * @param foldCount 2 up to half the records, or the record count
     * @param seed a non-negative seed shuffles the records first (0 from the clock); a negative one keeps their order
     * @throws velom.VELOMException "Unexpected null object argument." (code 0) for a null EM, code 0 for a
     *     closed one; "... in function KFold" with -1 ({@link velom.Status#GENERAL_ERROR}) for a fold
     *     count other than the record count outside 2 .. records / 2, -3
     *     ({@link velom.Status#NO_ITEM}) without class nodes, or the status of the learning or
     *     testing step that failed; when EM fails in a fold the message carries what EM logged on the
     *     fold's copy of the network, then "EM failed during cross validation"
     */
    public native void kFold(EM em, int foldCount, int seed);

    /**
     * A new data set: a copy of the records plus, per class node, a column per outcome and the prediction.
     *
     * @return a new {@link DataSet}, for the caller to close
     * @throws velom.VELOMException only as the class comment says (a closed object)
     */
    public native DataSet getResultDataSet();

    /**
     * The class node's confusion matrix: row = actual outcome, column = predicted outcome.
     *
     * @param node the class node's handle
     * @return n rows of n counts, n the node's outcome count: element [i][j] counts the records of
     *     actual outcome i predicted as j
     * @throws velom.VELOMException "... in function GetConfusionMatrix" with -2
     *     ({@link velom.Status#OUT_OF_RANGE}) for a node that is not a class node (the handle is not
     *     checked first), -4 ({@link velom.Status#INVALID_VALUE}) for a class node without results
     */
    public native int[][] getConfusionMatrix(int node);

    /**
     * As {@link #getConfusionMatrix(int)}, the node given by id.
     *
     * @param node the class node's identifier
     * @return as {@link #getConfusionMatrix(int)}
     * @throws velom.VELOMException as {@link #getConfusionMatrix(int)}; "Invalid node identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public native int[][] getConfusionMatrix(String node);

    /**
     * The share of the records of this actual outcome that were predicted as it (NaN when there are none).
     *
     * @param node the class node's handle
     * @param outcome the outcome's index
     * @return the accuracy, in [0, 1], or NaN
     * @throws velom.VELOMException the binding's node and outcome errors (code 0); "... in function
     *     GetAccuracy" with -2 ({@link velom.Status#OUT_OF_RANGE}) for a node that is not a class
     *     node, -4 ({@link velom.Status#INVALID_VALUE}) for a class node without results
     */
    public native double getAccuracy(int node, int outcome);

    /**
     * As {@link #getAccuracy(int, int)}, the outcome given by id.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @return as {@link #getAccuracy(int, int)}
     * @throws velom.VELOMException as {@link #getAccuracy(int, int)}; "Invalid outcome identifier '" +
     *     outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public native double getAccuracy(int node, String outcome);

    /**
     * As {@link #getAccuracy(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @return as {@link #getAccuracy(int, int)}
     * @throws velom.VELOMException as {@link #getAccuracy(int, int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier
     */
    public native double getAccuracy(String node, int outcome);

    /**
     * As {@link #getAccuracy(int, int)}, node and outcome given by id.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @return as {@link #getAccuracy(int, int)}
     * @throws velom.VELOMException as {@link #getAccuracy(int, int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier; "Invalid outcome identifier '" +
     *     outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public native double getAccuracy(String node, String outcome);

    /**
     * The ROC curve of the outcome, x the false-positive rate and y the true-positive rate, valued by its area.
     *
     * @param node the class node's handle
     * @param outcome the outcome taken as positive
     * @return the curve's points and, as its value, the area under it; the thresholds are not
     *     returned
     * @throws velom.VELOMException the binding's node and outcome errors (code 0); "... in function GetROC"
     *     with -30 ({@link velom.Status#ILLEGAL_IDENTIFIER}) for a node that is not a class node, -2
     *     ({@link velom.Status#OUT_OF_RANGE}) for one without a matched column, -3
     *     ({@link velom.Status#NO_ITEM}) for a class node without results or without records of
     *     known value
     */
    public native Curve getROC(int node, int outcome);

    /**
     * As {@link #getROC(int, int)}, the outcome given by id.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @return as {@link #getROC(int, int)}
     * @throws velom.VELOMException as {@link #getROC(int, int)}; "Invalid outcome identifier '" +
     *     outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public native Curve getROC(int node, String outcome);

    /**
     * As {@link #getROC(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @return as {@link #getROC(int, int)}
     * @throws velom.VELOMException as {@link #getROC(int, int)}; "Invalid node identifier: '" + node +
     *     "'" (code 0) when no node has this identifier
     */
    public native Curve getROC(String node, int outcome);

    /**
     * As {@link #getROC(int, int)}, node and outcome given by id.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @return as {@link #getROC(int, int)}
     * @throws velom.VELOMException as {@link #getROC(int, int)}; "Invalid node identifier: '" + node +
     *     "'" (code 0) when no node has this identifier; "Invalid outcome identifier '" + outcome
     *     + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public native Curve getROC(String node, String outcome);

    /**
     * The calibration curve of the outcome over bins of equal size, valued by the Hosmer-Lemeshow statistic.
     *
     * @param node the class node's handle
     * @param outcome the outcome's index
     * @param binCount the number of bins; below 1 gives a curve without points
     * @return one point per bin, x the mean predicted probability and y the observed frequency,
     *     valued by the Hosmer-Lemeshow statistic
     * @throws velom.VELOMException the binding's node and outcome errors (code 0); "... in function GetCalibrationCurveB"
     *     with -30 ({@link velom.Status#ILLEGAL_IDENTIFIER}) for a node that is not a class node, -2
     *     ({@link velom.Status#OUT_OF_RANGE}) for one without a matched column, -3
     *     ({@link velom.Status#NO_ITEM}) for a class node without results or without records of
     *     known value
     */
    public native Curve getCalibrationCurveB(int node, int outcome, int binCount);

    /**
     * As {@link #getCalibrationCurveB(int, int, int)}, the outcome given by id.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @param binCount as {@link #getCalibrationCurveB(int, int, int)}
     * @return as {@link #getCalibrationCurveB(int, int, int)}
     * @throws velom.VELOMException as {@link #getCalibrationCurveB(int, int, int)}; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public native Curve getCalibrationCurveB(int node, String outcome, int binCount);

    /**
     * As {@link #getCalibrationCurveB(int, int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @param binCount as {@link #getCalibrationCurveB(int, int, int)}
     * @return as {@link #getCalibrationCurveB(int, int, int)}
     * @throws velom.VELOMException as {@link #getCalibrationCurveB(int, int, int)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public native Curve getCalibrationCurveB(String node, int outcome, int binCount);

    /**
     * As {@link #getCalibrationCurveB(int, int, int)}, node and outcome given by id.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @param binCount as {@link #getCalibrationCurveB(int, int, int)}
     * @return as {@link #getCalibrationCurveB(int, int, int)}
     * @throws velom.VELOMException as {@link #getCalibrationCurveB(int, int, int)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public native Curve getCalibrationCurveB(String node, String outcome, int binCount);

    /**
     * The moving-average calibration curve of the outcome, window groups on each side; valued 0.
     *
     * @param node the class node's handle
     * @param outcome the outcome's index
     * @param window the number of neighbouring groups averaged on each side
     * @return the curve, x the predicted probability and y the observed frequency, valued 0.0
     * @throws velom.VELOMException the binding's node and outcome errors (code 0); "... in function GetCalibrationCurveMA"
     *     with -30 ({@link velom.Status#ILLEGAL_IDENTIFIER}) for a node that is not a class node, -2
     *     ({@link velom.Status#OUT_OF_RANGE}) for one without a matched column, -3
     *     ({@link velom.Status#NO_ITEM}) for a class node without results or without records of
     *     known value
     */
    public native Curve getCalibrationCurveMA(int node, int outcome, int window);

    /**
     * As {@link #getCalibrationCurveMA(int, int, int)}, the outcome given by id.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @param window as {@link #getCalibrationCurveMA(int, int, int)}
     * @return as {@link #getCalibrationCurveMA(int, int, int)}
     * @throws velom.VELOMException as {@link #getCalibrationCurveMA(int, int, int)}; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public native Curve getCalibrationCurveMA(int node, String outcome, int window);

    /**
     * As {@link #getCalibrationCurveMA(int, int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @param window as {@link #getCalibrationCurveMA(int, int, int)}
     * @return as {@link #getCalibrationCurveMA(int, int, int)}
     * @throws velom.VELOMException as {@link #getCalibrationCurveMA(int, int, int)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public native Curve getCalibrationCurveMA(String node, int outcome, int window);

    /**
     * As {@link #getCalibrationCurveMA(int, int, int)}, node and outcome given by id.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @param window as {@link #getCalibrationCurveMA(int, int, int)}
     * @return as {@link #getCalibrationCurveMA(int, int, int)}
     * @throws velom.VELOMException as {@link #getCalibrationCurveMA(int, int, int)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public native Curve getCalibrationCurveMA(String node, String outcome, int window);

    @Override
    public String toString() {
        return "Validator(" + data + ")";
    }
}
