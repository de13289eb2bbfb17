package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.assertFails;

import org.junit.jupiter.api.Test;

/** Point values and interval bounds attached to the outcomes of a discrete node. */
class PointValuesTest {
    @Test
    void aNodeWithoutNumbersRefusesToReadThem() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            assertFalse(net.hasPointValues(x));
            assertFalse(net.hasIntervals("X"));
            assertTrue(net.hasOutcomeIds("X"));
            assertFails("VELOM error -3 in function GetPointValues", -3, () -> net.getPointValues(x));
            assertFails("VELOM error -3 in function GetIntervals", -3, () -> net.getIntervals("X"));
            assertFails("VELOM error -3 in function RemovePointValues", -3, () -> net.removePointValues("X"));
            assertFails("VELOM error -3 in function RemoveIntervals", -3, () -> net.removeIntervals(x));

            for (int bad : new int[] {-1, 1}) {
                String message = "Invalid node handle: " + bad;
                assertFails(message, 0, () -> net.hasPointValues(bad));
                assertFails(message, 0, () -> net.hasIntervals(bad));
                assertFails(message, 0, () -> net.hasOutcomeIds(bad));
                assertFails(message, 0, () -> net.setPointValues(bad, null));
                assertFails(message, 0, () -> net.setIntervals(bad, null, false));
                assertFails(message, 0, () -> net.getIntervals(bad));
            }
            assertFails("Invalid node identifier: 'Y'", 0, () -> net.getPointValues("Y"));
            assertFails("Invalid node identifier: null", 0, () -> net.removeIntervals((String) null));
        }
    }

    @Test
    void pointValuesOnePerOutcome() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            net.setPointValues(x, new double[] {1.5, 2.5});
            assertTrue(net.hasPointValues(x));
            assertFalse(net.hasIntervals(x));
            assertArrayEquals(new double[] {1.5, 2.5}, net.getPointValues("X"));

            assertFails("VELOM error -2 in function SetPointValues", -2, () -> net.setPointValues(x, new double[] {1}));
            assertFails("VELOM error -2 in function SetPointValues", -2,
                () -> net.setPointValues("X", new double[] {1, 2, 3}));
            assertFails("Point values array cannot be null", 0, () -> net.setPointValues(x, null));
            assertArrayEquals(new double[] {1.5, 2.5}, net.getPointValues(x));

            // An inserted outcome gets the point value 0 at its place.
            net.insertOutcome(x, 1, "Mid");
            assertArrayEquals(new double[] {1.5, 0, 2.5}, net.getPointValues(x));

            net.removePointValues("X");
            assertFalse(net.hasPointValues("X"));
            assertFails("VELOM error -3 in function GetPointValues", -3, () -> net.getPointValues(x));
        }
    }

    @Test
    void intervalsFixTheOutcomeCount() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            assertFails("VELOM error -2 in function SetIntervals", -2, () -> net.setIntervals(x, new double[] {0, 5}, false));
            assertFails("VELOM error -4 in function SetIntervals", -4,
                () -> net.setIntervals("X", new double[] {0, 2, 1}, false));
            assertFails("VELOM error -4 in function SetIntervals", -4,
                () -> net.setIntervals(x, new double[] {1, 1, 1}, false));
            assertFails("Interval bounds array cannot be null", 0, () -> net.setIntervals(x, null, true));
            assertFalse(net.hasIntervals(x));
            assertEquals(2, net.getOutcomeCount(x));

            net.setIntervals(x, new double[] {0, 1, 2, 5}, false);
            assertEquals(3, net.getOutcomeCount(x));
            assertArrayEquals(new String[] {"State0", "State1", "State2"}, net.getOutcomeIds(x));
            assertTrue(net.hasIntervals("X"));
            assertFalse(net.hasPointValues(x));
            assertArrayEquals(new double[] {0, 1, 2, 5}, net.getIntervals(x));

            // A zero-width interval is allowed; an appended outcome splits the last interval.
            net.setIntervals("X", new double[] {0, 1, 1, 4}, false);
            net.addOutcome(x, "Top");
            assertArrayEquals(new double[] {0, 1, 1, 2.5, 4}, net.getIntervals("X"));

            // Point values take the place of the intervals.
            net.setPointValues(x, new double[] {1, 2, 3, 4});
            assertFalse(net.hasIntervals(x));
            assertFails("VELOM error -3 in function GetIntervals", -3, () -> net.getIntervals(x));
        }
    }

    @Test
    void intervalsWithClearedIds() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            net.setIntervals("X", new double[] {0, 1, 2}, true);
            assertFalse(net.hasOutcomeIds(x));
            assertEquals("", net.getOutcomeId(x, 0));
            assertArrayEquals(new String[] {"", ""}, net.getOutcomeIds("X"));
            assertArrayEquals(new double[] {0, 1, 2}, net.getIntervals(x));

            // Without their intervals the outcomes get default ids back.
            net.removeIntervals("X");
            assertFalse(net.hasIntervals(x));
            assertTrue(net.hasOutcomeIds("X"));
            assertArrayEquals(new String[] {"State0", "State1"}, net.getOutcomeIds(x));
        }
    }
}
