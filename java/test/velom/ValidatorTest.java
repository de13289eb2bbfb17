package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Refusals.engine;
import static velom.Refusals.row;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.Arrays;
import org.junit.jupiter.api.Test;
import velom.learning.Curve;
import velom.learning.DataMatch;
import velom.learning.DataSet;
import velom.learning.EM;
import velom.learning.Validator;

/**
 * Testing and cross validation of a classifier C -> F against predictions worked out by hand: the
 * posterior of C given F from the tables (test) or from the counts of the training folds (cross
 * validation), its most probable outcome counted against the record's class.
 */
class ValidatorTest {
    /**
     * (C, F): every pair appears outside each fold of 3 and outside each single record, and no
     * posterior of a fold is a tie.
     */
    static final int[][] RECORDS = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 1},
        {1, 0}, {1, 1}};
    static final double[] PRIOR = {0.5, 0.5};
    static final double[] LIKELIHOOD = {0.8, 0.2, 0.3, 0.7};

    static Network classifier() {
        Network net = Fixtures.networkOf("C", "F");
        net.addArc(0, 1);
        net.setNodeDefinition("C", PRIOR);
        net.setNodeDefinition("F", LIKELIHOOD);
        return net;
    }

    static DataSet records() {
        return records(RECORDS);
    }

    /** A data set of the columns C and F holding the given (C, F) records. */
    static DataSet records(int[][] rows) {
        DataSet data = new DataSet();
        data.addIntVariable("C", -1);
        data.addIntVariable("F", -1);
        for (int r = 0; r < rows.length; r++) {
            data.addEmptyRecord();
            data.setInt(0, r, rows[r][0]);
            data.setInt(1, r, rows[r][1]);
        }
        return data;
    }

    /** P(C = 0 | F = f) from a prior and a likelihood table. */
    static double posterior(double[] prior, double[] likelihood, int f) {
        double a = prior[0] * likelihood[f], b = prior[1] * likelihood[2 + f];
        return a / (a + b);
    }

    /** P(C = 0 | F) of each record when the tables are counted from the records outside its fold. */
    static double[] foldPosteriors(int[] foldOf) {
        double[] p = new double[RECORDS.length];
        for (int r = 0; r < RECORDS.length; r++) {
            double[] c = new double[2], cf = new double[4];
            for (int t = 0; t < RECORDS.length; t++) {
                if (foldOf[t] == foldOf[r]) continue;
                c[RECORDS[t][0]]++;
                cf[RECORDS[t][0] * 2 + RECORDS[t][1]]++;
            }
            double[] likelihood = {cf[0] / c[0], cf[1] / c[0], cf[2] / c[1], cf[3] / c[1]};
            p[r] = posterior(new double[] {c[0] / (c[0] + c[1]), c[1] / (c[0] + c[1])}, likelihood, RECORDS[r][1]);
        }
        return p;
    }

    /** The confusion matrix of the predictions (the more probable class, C = 0 on a tie). */
    static int[][] confusion(double[] p0) {
        int[][] m = new int[2][2];
        for (int r = 0; r < RECORDS.length; r++) m[RECORDS[r][0]][p0[r] >= 0.5 ? 0 : 1]++;
        return m;
    }

    /** Area under the ROC curve of outcome 0: the chance that a C = 0 record scores above a C = 1 one, ties half. */
    static double rocArea(double[] p0) {
        double wins = 0, pairs = 0;
        for (int i = 0; i < RECORDS.length; i++) {
            for (int j = 0; j < RECORDS.length; j++) {
                if (RECORDS[i][0] != 0 || RECORDS[j][0] != 1) continue;
                pairs++;
                wins += p0[i] > p0[j] ? 1 : p0[i] == p0[j] ? 0.5 : 0;
            }
        }
        return wins / pairs;
    }

    static EM countingEm() {
        EM em = new EM();
        em.setRandomizeParameters(false);
        em.setEqSampleSize(0);
        return em;
    }

    static void assertResults(Validator validator, double[] p0) {
        int[][] expected = confusion(p0);
        assertArrayEquals(expected, validator.getConfusionMatrix("C"), Arrays.deepToString(validator.getConfusionMatrix("C")));
        assertEquals(expected[1][1] / (double) (expected[1][0] + expected[1][1]), validator.getAccuracy("C", "State1"),
            1e-12);
        assertEquals(rocArea(p0), validator.getROC(0, 0).getValue(), 1e-12);
    }

    @Test
    void testAndCrossValidationMatchHandPredictions() {
        try (Network net = classifier(); DataSet data = records(); EM em = countingEm()) {
            DataMatch[] matching = data.matchNetwork(net);
            try (Validator validator = new Validator(net, data, matching)) {
                validator.addClassNode("C");
                validator.test();
                double[] p0 = new double[RECORDS.length];
                for (int r = 0; r < p0.length; r++) p0[r] = posterior(PRIOR, LIKELIHOOD, RECORDS[r][1]);
                assertResults(validator, p0);

                try (DataSet result = validator.getResultDataSet()) {
                    assertEquals(RECORDS.length, result.getRecordCount());
                    assertEquals("C_State0", result.getVariableId(2));
                    assertEquals("C_predicted", result.getVariableId(4));
                    for (int r = 0; r < RECORDS.length; r++) {
                        assertEquals((float) p0[r], result.getFloat(2, r), 1e-6);
                        assertEquals(p0[r] >= 0.5 ? 0 : 1, result.getInt(4, r));
                    }
                }
                Curve ma = validator.getCalibrationCurveMA("C", 0, 1);
                assertEquals(0.0, ma.getValue());
                assertEquals(2, ma.getPointCount(), ma.toString());
                assertTrue(validator.getCalibrationCurveB(0, "State0", 2).getPointCount() > 0);

                // Folds 0-3, 4-7 and 8-11 in stored order.
                validator.kFold(em, 3, -1);
                assertResults(validator, foldPosteriors(new int[] {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
                validator.leaveOneOut(em);
                int[] alone = new int[RECORDS.length];
                Arrays.setAll(alone, r -> r);
                assertResults(validator, foldPosteriors(alone));
                // The network under test is never changed.
                assertArrayEquals(LIKELIHOOD, net.getNodeDefinition("F"), 0);
            }
        }
    }

    /**
     * A class node whose outcomes are known by their intervals alone: its "predicted" column's states
     * are its outcome ids, empty as they are, and its probability columns are named after them.
     */
    @Test
    void resultDataSetNamesThePredictedStatesByEmptyOutcomeIds() {
        try (Network net = classifier(); DataSet data = records()) {
            net.setIntervals("C", new double[] {0, 1, 2}, true);
            try (Validator validator = new Validator(net, data, data.matchNetwork(net))) {
                validator.addClassNode("C");
                validator.test();
                try (DataSet result = validator.getResultDataSet()) {
                    String[] ids = new String[result.getVariableCount()];
                    Arrays.setAll(ids, result::getVariableId);
                    assertArrayEquals(new String[] {"C", "F", "C_", "C__1", "C_predicted"}, ids);
                    assertArrayEquals(new String[] {"", ""}, result.getStateNames(4));
                }
            }
        }
    }

    /**
     * One record: its class is the only class seen, so one of the ROC rates is 0 / 0 (NaN) at the
     * record's threshold and so is the area; the moving average has the one group of the record's
     * probability, holding its class.
     */
    @Test
    void aSingleRecordStillGivesItsCurves() {
        double nan = Double.NaN;
        Object[][] rows = {
            // C = 0: one positive, no negative; (1, 1) goes first since the rate x is not 1.
            {new int[] {0, 0}, new double[] {1, nan, 0}, new double[] {1, 1, 0}, 1.0},
            // C = 1: one negative, no positive; the first point has x = 1 already.
            {new int[] {1, 1}, new double[] {1, 0}, new double[] {nan, 0}, 0.0},
        };
        for (Object[] row : rows) {
            int[] record = (int[]) row[0];
            String what = Arrays.toString(record);
            try (Network net = classifier(); DataSet data = records(new int[][] {record});
                Validator validator = new Validator(net, data, data.matchNetwork(net))) {
                validator.addClassNode("C");
                validator.test();
                double p0 = posterior(PRIOR, LIKELIHOOD, record[1]);
                Curve roc = validator.getROC(0, 0);
                assertArrayEquals((double[]) row[1], roc.getX(), 0, what + " " + roc);
                assertArrayEquals((double[]) row[2], roc.getY(), 0, what + " " + roc);
                assertEquals(nan, roc.getValue(), what);
                Curve ma = validator.getCalibrationCurveMA("C", 0, 1);
                assertArrayEquals(new double[] {p0}, ma.getX(), 1e-12, what + " " + ma);
                assertArrayEquals(new double[] {(double) row[3]}, ma.getY(), 0, what + " " + ma);
            }
        }
    }

    @Test
    void refusals() {
        try (Network net = classifier(); DataSet data = records(); EM em = countingEm()) {
            DataMatch[] matching = data.matchNetwork(net);
            IllegalArgumentException uneven =
                assertThrows(IllegalArgumentException.class, () -> new Curve(new double[] {0, 1}, new double[] {0.5}, 0));
            assertEquals("x and y have different lengths: 2 and 1", uneven.getMessage());
            VELOMException empty = assertThrows(VELOMException.class, () -> new Validator(net, data, new DataMatch[0]));
            assertEquals("No matching specified", empty.getMessage());
            VELOMException noData = assertThrows(VELOMException.class, () -> new Validator(net, null, matching));
            assertEquals("Unexpected null object argument.", noData.getMessage());
            try (Validator fresh = new Validator(net, data, matching); Validator validator = new Validator(net, data, matching)) {
                Refusals.check(() -> "", engine("test without class nodes", fresh::test, -3, "Test",
                    "\nNo class nodes specified"));
                validator.addClassNode(0);
                validator.test();
                Refusals.check(() -> Arrays.deepToString(validator.getConfusionMatrix(0)),
                    row("bad handle", () -> validator.addClassNode(5), "Invalid node handle: 5"),
                    row("absent id", () -> validator.addClassNode("Nobody"), "Invalid node identifier: 'Nobody'"),
                    engine("class node twice", () -> validator.addClassNode("C"), -32, "AddClassNode",
                        "Node 'C' is a class node already"),
                    engine("not a class node", () -> validator.getConfusionMatrix("F"), -2, "GetConfusionMatrix",
                        "Node 'F' is not a class node"),
                    row("outcome past the end", () -> validator.getAccuracy(0, 2),
                        "Invalid outcome index 2 for node 'C', valid indices are 0..1"),
                    row("absent outcome", () -> validator.getROC("C", "maybe"),
                        "Invalid outcome identifier 'maybe' for node 'C'"),
                    row("null outcome", () -> validator.getCalibrationCurveB(0, (String) null, 3),
                        "Invalid outcome identifier: null"),
                    row("bad node of a curve", () -> validator.getCalibrationCurveMA(7, 0, 1), "Invalid node handle: 7"),
                    engine("7 folds of 12 records", () -> validator.kFold(em, 7, 1), -1, "KFold",
                        "\nInvalid fold count"));
                validator.addClassNode("F");
                Refusals.check(() -> "", engine("results of a class node added after the run",
                    () -> validator.getAccuracy("F", 0), -4, "GetAccuracy",
                    "There are no results for class node 'F': run a validation after adding it"));
            }
        }
    }

    @Test
    void closingTheNetworkOrDataSetOfALiveValidator() {
        try (EM em = countingEm()) {
            for (boolean closeNetwork : new boolean[] {true, false}) {
                Network net = classifier();
                DataSet data = records();
                Validator validator = new Validator(net, data, data.matchNetwork(net));
                validator.addClassNode(0);
                (closeNetwork ? (AutoCloseable) net : data).close();
                String text = closeNetwork ? "The Network has been closed" : "The DataSet has been closed";
                Refusals.check(() -> "",
                    row("test", validator::test, text),
                    row("k-fold", () -> validator.kFold(em, 2, 1), text),
                    row("result data set", validator::getResultDataSet, text),
                    row("class node by id", () -> validator.addClassNode("F"), text));
                validator.close();
                net.close();
                data.close();
                Refusals.check(() -> "", row("closed validator", validator::test, "The Network has been closed"));
            }
        } catch (Exception e) {
            throw new AssertionError(e);
        }
    }

    /** What a call gave, as text: its result or its failure. */
    static String outcome(Method method, Validator validator, Object[] arguments) throws IllegalAccessException {
        try {
            Object result = method.invoke(validator, arguments);
            return "result " + (result instanceof int[][] m ? Arrays.deepToString(m) : String.valueOf(result));
        } catch (InvocationTargetException e) {
            VELOMException failure = (VELOMException) e.getCause();
            return "failure " + failure.getErrorCode() + " " + failure.getMessage();
        }
    }

    /** The arguments naming node and outcome as given, in the form each parameter takes; 2 for any other int. */
    static Object[] arguments(Class<?>[] types, String node, String outcome) {
        Object[] values = new Object[types.length];
        for (int i = 0; i < types.length; i++) {
            String id = i == 0 ? node : outcome;
            values[i] = i >= 2 ? (Object) 2 : types[i] == String.class ? id : (Object) (id.equals("C") ? 0 : 1);
        }
        return values;
    }

    @Test
    void everyIdOverloadGivesWhatItsHandleOverloadGives() throws Exception {
        try (Network net = classifier(); DataSet data = records()) {
            DataMatch[] matching = data.matchNetwork(net);
            try (Validator validator = new Validator(net, data, matching)) {
                validator.addClassNode("C");
                validator.test();
                int pairs = 0;
                for (Method byId : Validator.class.getMethods()) {
                    Class<?>[] types = byId.getParameterTypes();
                    if (!Arrays.asList(types).contains(String.class)) continue;
                    Method byNumber = Validator.class.getMethod(byId.getName(),
                        Arrays.stream(types).map(t -> t == String.class ? int.class : t).toArray(Class<?>[]::new));
                    pairs++;
                    String expected = outcome(byNumber, validator, arguments(byNumber.getParameterTypes(), "C", "State1"));
                    assertEquals(expected, outcome(byId, validator, arguments(types, "C", "State1")), byId.toString());
                    if (types[0] == String.class) {
                        assertEquals("failure 0 Invalid node identifier: 'Nobody'",
                            outcome(byId, validator, arguments(types, "Nobody", "State1")), byId.toString());
                    }
                    if (types.length > 1 && types[1] == String.class) {
                        assertEquals("failure 0 Invalid outcome identifier 'maybe' for node 'C'",
                            outcome(byId, validator, arguments(types, "C", "maybe")), byId.toString());
                    }
                }
                // addClassNode and getConfusionMatrix by id; three id forms of each of the four statistics.
                assertEquals(2 + 4 * 3, pairs);
            }
        }
    }
}
