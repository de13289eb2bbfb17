package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.chainOf;
import static velom.NetworkTest.logSomething;
import static velom.NetworkTest.networkOf;

import java.io.IOException;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Adding and deleting arcs; parents and children. */
class ArcsTest {
    @TempDir Path folder;

    @Test
    void parentsInArcOrderAndChildren() {
        try (Network net = networkOf("A", "B", "Ñandú", "D")) {
            int a = 0, b = 1, c = 2, d = 3;
            net.addArc(c, d);
            net.addArc(a, d);
            net.addArc(b, d);
            net.addArc(a, b);
            assertArrayEquals(new int[] {c, a, b}, net.getParents(d));
            assertArrayEquals(new String[] {"Ñandú", "A", "B"}, net.getParentIds(d));
            assertArrayEquals(new int[] {d, b}, net.getChildren(a));
            assertArrayEquals(new String[] {"D", "B"}, net.getChildIds(a));
            assertArrayEquals(new int[0], net.getParents(a));
            assertArrayEquals(new String[0], net.getChildIds(d));

            net.deleteArc(a, d);
            net.deleteArc(c, d);
            assertArrayEquals(new int[] {b}, net.getParents(d));
            assertArrayEquals(new int[] {b}, net.getChildren(a));
            assertArrayEquals(new int[0], net.getChildren(c));
            // An arc added again goes to the end of the parent list.
            net.addArc(a, d);
            net.addArc(c, d);
            assertArrayEquals(new String[] {"B", "A", "Ñandú"}, net.getParentIds(d));
            assertArrayEquals(new String[] {"B", "D"}, net.getChildIds(a));
        }
    }

    @Test
    void refusedArcsCarryNoMessageOfEarlierCalls() {
        try (Network net = chainOf("A", "B", "C")) {
            // Each row: the message, the code, and the parent and child of the refused arc.
            Object[][] refusals = {{"VELOM error -11 in function AddArc", -11, 2, 0},
                {"VELOM error -2 in function AddArc", -2, 0, 1}, {"VELOM error -2 in function AddArc", -2, 1, 0},
                {"VELOM error -2 in function AddArc", -2, 2, 2}, {"VELOM error -2 in function RemoveArc", -2, 1, 0},
                {"VELOM error -2 in function RemoveArc", -2, 0, 2}, {"VELOM error -2 in function RemoveArc", -2, 0, 0}};
            for (Object[] row : refusals) {
                logSomething(net);
                int parent = (int) row[2], child = (int) row[3];
                boolean add = ((String) row[0]).endsWith("AddArc");
                assertFails((String) row[0], (int) row[1], () -> {
                    if (add) net.addArc(parent, child); else net.deleteArc(parent, child);
                });
            }
            assertArrayEquals(new int[0], net.getParents(0));
            assertArrayEquals(new int[] {0}, net.getParents(1));
            assertArrayEquals(new int[] {1}, net.getParents(2));
            assertArrayEquals(new int[0], net.getChildren(2));
            net.deleteArc(0, 1);
            assertFails("VELOM error -2 in function RemoveArc", -2, () -> net.deleteArc(0, 1));
            assertArrayEquals(new int[0], net.getChildren(0));

            // A bad handle is refused after the log was emptied: the failure of a marginalisation,
            // which reports the whole log, then carries nothing (a utility child has no
            // conditional table to compute).
            int u = net.addNode(NodeEditingTest.UTILITY, "U");
            net.addArc(2, u);
            logSomething(net);
            assertFails("Invalid node handle: 9", 0, () -> net.addArc(9, 0));
            assertFails("VELOM error -51 in function MarginalizeNode", -51, () -> net.marginalizeNode(2));
        }
    }

    @Test
    void aFailureLoggedDuringTheCallFollowsTheCode() throws IOException {
        // Three parents of 1100 outcomes give the two-outcome child a table of 2 * 1100^3 =
        // 2 662 000 000 entries, beyond the int range (2^31 - 1 = 2 147 483 647), while two
        // parents give 2 * 1100^2 = 2 420 000.
        int outcomes = 1100;
        StringBuilder states = new StringBuilder();
        for (int i = 0; i < outcomes; i++) states.append(" \"s").append(i).append('"');
        StringBuilder text = new StringBuilder("net\n{\n}\n");
        for (String parent : new String[] {"P1", "P2", "P3"}) {
            text.append("node ").append(parent).append("\n{\n    states = (").append(states).append(");\n}\n");
        }
        text.append("node C\n{\n    states = (\"yes\" \"no\");\n}");
        try (Network net = NetworkTest.readNetwork(folder.resolve("wide.net"), text.toString())) {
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
}
