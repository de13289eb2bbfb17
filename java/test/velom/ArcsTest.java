package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.assertHandlesRefused;
import static velom.NetworkTest.assertIdsRefused;
import static velom.NetworkTest.chainOf;
import static velom.NetworkTest.logSomething;
import static velom.NetworkTest.networkOf;
import static velom.NetworkTest.readNetwork;
import static velom.NodeEditingTest.UTILITY;

import java.io.IOException;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Adding and deleting arcs; parents and children by handle and by id. */
class ArcsTest {
    static final String CYCLE = "VELOM error -11 in function AddArc";
    static final String PRESENT = "VELOM error -2 in function AddArc";
    static final String ABSENT = "VELOM error -2 in function RemoveArc";

    @TempDir Path folder;

    @Test
    void parentsInArcOrderAndChildren() {
        try (Network net = networkOf("A", "B", "Ñandú", "D")) {
            int a = 0, b = 1, c = 2, d = 3;
            net.addArc(c, d);
            net.addArc("A", "D");
            net.addArc(b, d);
            net.addArc("A", "B");

            assertArrayEquals(new int[] {c, a, b}, net.getParents(d));
            assertArrayEquals(new int[] {c, a, b}, net.getParents("D"));
            assertArrayEquals(new String[] {"Ñandú", "A", "B"}, net.getParentIds(d));
            assertArrayEquals(new String[] {"Ñandú", "A", "B"}, net.getParentIds("D"));
            assertArrayEquals(new int[] {d, b}, net.getChildren(a));
            assertArrayEquals(new int[] {d, b}, net.getChildren("A"));
            assertArrayEquals(new String[] {"D", "B"}, net.getChildIds(a));
            assertArrayEquals(new String[] {"D"}, net.getChildIds("Ñandú"));
            assertArrayEquals(new int[0], net.getParents(a));
            assertArrayEquals(new String[0], net.getChildIds(d));

            net.deleteArc(a, d);
            assertArrayEquals(new int[] {c, b}, net.getParents(d));
            assertArrayEquals(new int[] {b}, net.getChildren(a));
            net.deleteArc("Ñandú", "D");
            assertArrayEquals(new int[] {b}, net.getParents(d));
            assertArrayEquals(new int[0], net.getChildren(c));
            // An arc added again goes to the end of the parent list.
            net.addArc(a, d);
            net.addArc(c, d);
            assertArrayEquals(new String[] {"B", "A", "Ñandú"}, net.getParentIds(d));
            assertArrayEquals(new String[] {"B", "D"}, net.getChildIds("A"));
        }
    }

    @Test
    void refusedArcsCarryNoMessageOfEarlierCalls() {
        try (Network net = chainOf("A", "B", "C")) {
            int a = 0, b = 1, c = 2;
            logSomething(net);
            assertFails(CYCLE, -11, () -> net.addArc(c, a));
            logSomething(net);
            assertFails(CYCLE, -11, () -> net.addArc("C", "A"));
            logSomething(net);
            assertFails(PRESENT, -2, () -> net.addArc(a, b));
            logSomething(net);
            assertFails(PRESENT, -2, () -> net.addArc("B", "A"));
            assertFails(PRESENT, -2, () -> net.addArc(c, c));

            assertArrayEquals(new int[0], net.getParents(a));
            assertArrayEquals(new int[] {a}, net.getParents(b));
            assertArrayEquals(new int[] {b}, net.getParents(c));
            assertArrayEquals(new int[0], net.getChildren(c));

            // A bad handle is refused after the log was emptied: the failure of
            // a marginalisation, which reports the whole log, then carries nothing
            // (a utility child has no conditional table to compute).
            int u = net.addNode(UTILITY, "U");
            net.addArc(c, u);
            logSomething(net);
            assertFails("Invalid node handle: 9", 0, () -> net.addArc(9, a));
            assertFails("VELOM error -51 in function MarginalizeNode", -51, () -> net.marginalizeNode(c));
        }
    }

    @Test
    void aFailureLoggedDuringTheCallFollowsTheCode() throws IOException {
        // Three parents of 1100 outcomes give the two-outcome child a table of
        // 2 * 1100^3 = 2 662 000 000 entries, beyond the int range (2^31 - 1 =
        // 2 147 483 647), while two parents give 2 * 1100^2 = 2 420 000.
        int outcomes = 1100;
        StringBuilder states = new StringBuilder();
        for (int i = 0; i < outcomes; i++) {
            states.append(" \"s").append(i).append('"');
        }
        StringBuilder text = new StringBuilder("net\n{\n}\n");
        for (String parent : new String[] {"P1", "P2", "P3"}) {
            text.append("node ").append(parent).append("\n{\n    states = (").append(states).append(");\n}\n");
        }
        text.append("node C\n{\n    states = (\"yes\" \"no\");\n}");

        try (Network net = readNetwork(folder.resolve("wide.net"), text.toString())) {
            assertEquals(outcomes, net.getOutcomeCount("P3"));
            net.addArc("P1", "C");
            net.addArc("P2", "C");
            logSomething(net);
            assertFails("VELOM error -42 in function AddArc. \nCan't add arc, exception: ZUN_smulThrowOnOverflow", -42,
                () -> net.addArc("P3", "C"));
            assertArrayEquals(new String[] {"P1", "P2"}, net.getParentIds("C"));
            assertArrayEquals(new String[0], net.getChildIds("P3"));
        }
    }

    @Test
    void deletingAnArcThatIsNotThere() {
        try (Network net = networkOf("A", "B", "C")) {
            int a = 0, b = 1;
            net.addArc(a, b);
            assertFails(ABSENT, -2, () -> net.deleteArc(b, a));
            assertFails(ABSENT, -2, () -> net.deleteArc("A", "C"));
            assertFails(ABSENT, -2, () -> net.deleteArc(a, a));
            assertArrayEquals(new int[] {a}, net.getParents(b));
            net.deleteArc("A", "B");
            assertFails(ABSENT, -2, () -> net.deleteArc(a, b));
            assertArrayEquals(new int[0], net.getParents(b));
            assertArrayEquals(new int[0], net.getChildren(a));
        }
    }

    @Test
    void badNodesAreRefusedByEveryArcMethod() {
        try (Network net = networkOf("A", "Gone", "C")) {
            int a = 0, gone = 1, c = 2;
            net.addArc(a, c);
            net.deleteNode(gone);
            assertHandlesRefused(new int[] {-1, gone, 3},
                bad -> net.addArc(bad, a), bad -> net.addArc(a, bad), bad -> net.addArc(bad, -7),
                bad -> net.deleteArc(bad, c), bad -> net.deleteArc(a, bad),
                net::getParents, net::getParentIds, net::getChildren, net::getChildIds);
            assertIdsRefused(new String[] {null, "Gone"},
                bad -> net.addArc(bad, "A"), bad -> net.addArc("A", bad), bad -> net.addArc(bad, "Unknown"),
                bad -> net.deleteArc(bad, "C"), bad -> net.deleteArc("A", bad),
                net::getParents, net::getParentIds, net::getChildren, net::getChildIds);
            assertArrayEquals(new int[] {c}, net.getChildren(a));
            assertArrayEquals(new int[] {a}, net.getParents(c));
        }
    }
}
