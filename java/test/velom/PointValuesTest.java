package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.assertFails;

import org.junit.jupiter.api.Test;

/** Point values and interval bounds attached to the outcomes of a discrete node. */
class PointValuesTest {
    /** hasPointValues, hasIntervals, hasOutcomeIds of the node. */
    static boolean[] flags(Network net, int node) {
        return new boolean[] {net.hasPointValues(node), net.hasIntervals(node), net.hasOutcomeIds(node)};
    }

    @Test
    void pointValuesOnePerOutcome() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            assertArrayEquals(new boolean[] {false, false, true}, flags(net, x));
            assertFails("VELOM error -3 in function GetPointValues", -3, () -> net.getPointValues(x));
            assertFails("VELOM error -3 in function GetIntervals", -3, () -> net.getIntervals(x));
            assertFails("VELOM error -3 in function RemovePointValues", -3, () -> net.removePointValues(x));
            assertFails("VELOM error -3 in function RemoveIntervals", -3, () -> net.removeIntervals(x));

            net.setPointValues(x, new double[] {1.5, 2.5});
            assertArrayEquals(new boolean[] {true, false, true}, flags(net, x));
            assertFails("VELOM error -2 in function SetPointValues", -2, () -> net.setPointValues(x, new double[] {1}),
                () -> net.setPointValues(x, new double[] {1, 2, 3}));
            assertFails("Point values array cannot be null", 0, () -> net.setPointValues(x, null));
            assertArrayEquals(new double[] {1.5, 2.5}, net.getPointValues(x));
            // An inserted outcome gets the point value 0 at its place.
            net.insertOutcome(x, 1, "Mid");
            assertArrayEquals(new double[] {1.5, 0, 2.5}, net.getPointValues(x));
            net.removePointValues(x);
            assertArrayEquals(new boolean[] {false, false, true}, flags(net, x));
        }
    }

    @Test
    void intervalsFixTheOutcomeCount() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            assertFails("VELOM error -2 in function SetIntervals", -2, () -> net.setIntervals(x, new double[] {0, 5}, false));
            assertFails("VELOM error -4 in function SetIntervals", -4,
                () -> net.setIntervals(x, new double[] {0, 2, 1}, false), () -> net.setIntervals(x, new double[] {1, 1, 1}, false));
            assertFails("Interval bounds array cannot be null", 0, () -> net.setIntervals(x, null, true));
            assertArrayEquals(new boolean[] {false, false, true}, flags(net, x));
            assertEquals(2, net.getOutcomeCount(x));

            net.setIntervals(x, new double[] {0, 1, 2, 5}, false);
            assertArrayEquals(new String[] {"State0", "State1", "State2"}, net.getOutcomeIds(x));
            assertArrayEquals(new boolean[] {false, true, true}, flags(net, x));
            assertArrayEquals(new double[] {0, 1, 2, 5}, net.getIntervals(x));
            // A zero-width interval is allowed; an appended outcome splits the last interval.
            net.setIntervals(x, new double[] {0, 1, 1, 4}, false);
            net.addOutcome(x, "Top");
            assertArrayEquals(new double[] {0, 1, 1, 2.5, 4}, net.getIntervals(x));
            // Point values take the place of the intervals.
            net.setPointValues(x, new double[] {1, 2, 3, 4});
            assertArrayEquals(new boolean[] {true, false, true}, flags(net, x));

            // Cleared ids: the outcomes have none until the intervals go.
            net.setIntervals(x, new double[] {0, 1, 2}, true);
            assertArrayEquals(new boolean[] {false, true, false}, flags(net, x));
            assertEquals("", net.getOutcomeId(x, 0));
            assertArrayEquals(new String[] {"", ""}, net.getOutcomeIds(x));
            net.removeIntervals(x);
            assertArrayEquals(new boolean[] {false, false, true}, flags(net, x));
            assertArrayEquals(new String[] {"State0", "State1"}, net.getOutcomeIds(x));
        }
    }
}
