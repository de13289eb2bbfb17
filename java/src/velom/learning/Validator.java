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
     */
    public Validator(Network net, DataSet data, DataMatch[] matching) {
        this.net = net;
        this.data = data;
        attachNative(createNative(new Object[] {net, data, matching}), Validator::deleteNative);
    }

    private native long createNative(Object[] networkDataAndMatching);

    private static native void deleteNative(long address);

    /** The network under test. */
    public Network getNetwork() {
        return net;
    }

    /** The records. */
    public DataSet getDataSet() {
        return data;
    }

    /** Adds a class node, one with a matched column whose predictions are counted. */
    public native void addClassNode(int node);

    /** As {@link #addClassNode(int)}, the node given by id. */
    public native void addClassNode(String node);

    /** Tests every record with the network's present tables. */
    public native void test();

    /** Cross validation with one fold per record; EM's options govern the re-learning. */
    public native void leaveOneOut(EM em);

    /**
     * Cross validation in folds; EM's options govern the re-learning in each.
     *
     * @param em the options of the re-learning
     * @param foldCount 2 up to half the records, or the record count
     * @param seed a non-negative seed shuffles the records first (0 from the clock); a negative one keeps their order
     */
    public native void kFold(EM em, int foldCount, int seed);

    /** A new data set: a copy of the records plus, per class node, a column per outcome and the prediction. */
    public native DataSet getResultDataSet();

    /** The class node's confusion matrix: row = actual outcome, column = predicted outcome. */
    public native int[][] getConfusionMatrix(int node);

    /** As {@link #getConfusionMatrix(int)}, the node given by id. */
    public native int[][] getConfusionMatrix(String node);

    /** The share of the records of this actual outcome that were predicted as it (NaN when there are none). */
    public native double getAccuracy(int node, int outcome);

    /** As {@link #getAccuracy(int, int)}, the outcome given by id. */
    public native double getAccuracy(int node, String outcome);

    /** As {@link #getAccuracy(int, int)}, the node given by id. */
    public native double getAccuracy(String node, int outcome);

    /** As {@link #getAccuracy(int, int)}, node and outcome given by id. */
    public native double getAccuracy(String node, String outcome);

    /** The ROC curve of the outcome, x the false-positive rate and y the true-positive rate, valued by its area. */
    public native Curve getROC(int node, int outcome);

    /** As {@link #getROC(int, int)}, the outcome given by id. */
    public native Curve getROC(int node, String outcome);

    /** As {@link #getROC(int, int)}, the node given by id. */
    public native Curve getROC(String node, int outcome);

    /** As {@link #getROC(int, int)}, node and outcome given by id. */
    public native Curve getROC(String node, String outcome);

    /** The calibration curve of the outcome over bins of equal size, valued by the Hosmer-Lemeshow statistic. */
    public native Curve getCalibrationCurveB(int node, int outcome, int binCount);

    /** As {@link #getCalibrationCurveB(int, int, int)}, the outcome given by id. */
    public native Curve getCalibrationCurveB(int node, String outcome, int binCount);

    /** As {@link #getCalibrationCurveB(int, int, int)}, the node given by id. */
    public native Curve getCalibrationCurveB(String node, int outcome, int binCount);

    /** As {@link #getCalibrationCurveB(int, int, int)}, node and outcome given by id. */
    public native Curve getCalibrationCurveB(String node, String outcome, int binCount);

    /** The moving-average calibration curve of the outcome, window groups on each side; valued 0. */
    public native Curve getCalibrationCurveMA(int node, int outcome, int window);

    /** As {@link #getCalibrationCurveMA(int, int, int)}, the outcome given by id. */
    public native Curve getCalibrationCurveMA(int node, String outcome, int window);

    /** As {@link #getCalibrationCurveMA(int, int, int)}, the node given by id. */
    public native Curve getCalibrationCurveMA(String node, int outcome, int window);

    /** As {@link #getCalibrationCurveMA(int, int, int)}, node and outcome given by id. */
    public native Curve getCalibrationCurveMA(String node, String outcome, int window);

    @Override
    public String toString() {
        return "Validator(" + data + ")";
    }
}
