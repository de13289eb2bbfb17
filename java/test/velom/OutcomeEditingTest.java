package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.INVALID_ID;
import static velom.NetworkTest.assertFails;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Arrays;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Adding, inserting, deleting, renaming and replacing the outcomes of a node. */
class OutcomeEditingTest {
    static final double TOLERANCE = 1e-12;
    // P(A = lo, hi) and P(B = yes | A = lo), P(B = yes | A = hi).
    static final double A_LO = 0.3, A_HI = 0.7, B_YES_LO = 0.9, B_YES_HI = 0.2;
    // B's table by rows of A's outcomes, then B's outcomes; a parent outcome new to the child gets a uniform row.
    static final double[] B_GIVEN_LO = {B_YES_LO, 1 - B_YES_LO}, B_GIVEN_HI = {B_YES_HI, 1 - B_YES_HI},
        B_UNIFORM = {0.5, 0.5};

    @TempDir Path folder;

    /** A -> B, both with two outcomes. */
    Network rootAndChild() throws IOException {
        return NetworkTest.readNetwork(folder.resolve("ab.net"), "net", "{", "}",
            "node A", "{", "    states = (\"lo\" \"hi\");", "}", "node B", "{", "    states = (\"yes\" \"no\");", "}",
            "potential (A)", "{", "    data = (" + A_LO + " " + A_HI + ");", "}",
            "potential (B | A)", "{", "    data = ((" + B_YES_LO + " " + (1 - B_YES_LO) + ") ("
                + B_YES_HI + " " + (1 - B_YES_HI) + "));", "}");
    }

    static double[] rows(double[]... columns) {
        return Arrays.stream(columns).flatMapToDouble(Arrays::stream).toArray();
    }

    /** The tables of A and B, and the beliefs: A's table, and B's marginal over the lo and hi probabilities. */
    static void assertTablesAndBeliefs(Network net, double[] a, double[] b) {
        assertArrayEquals(a, net.getNodeDefinition(0), TOLERANCE);
        assertArrayEquals(b, net.getNodeDefinition(1), TOLERANCE);
        net.updateBeliefs();
        assertArrayEquals(a, net.getNodeValue(0), TOLERANCE);
        double yes = A_LO * B_YES_LO + A_HI * B_YES_HI;
        assertArrayEquals(new double[] {yes, 1 - yes}, net.getNodeValue(1), TOLERANCE);
    }

    static void assertBGiven(Network net, int outcomeOfA, double[] expected) {
        net.setEvidence(0, outcomeOfA);
        net.updateBeliefs();
        assertArrayEquals(expected, net.getNodeValue(1), TOLERANCE);
        net.clearEvidence(0);
    }

    @Test
    void addInsertAndDeleteOnATwoOutcomeNode() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            assertArrayEquals(new String[] {"State0", "State1"}, net.getOutcomeIds(x));
            assertFails("VELOM error -2 in function RemoveOutcome", -2, () -> net.deleteOutcome(x, 0),
                () -> net.deleteOutcome(x, "State1"));
            net.addOutcome(x, "High");
            net.insertOutcome(x, 0, "Low");
            assertFails("VELOM error -2 in function InsertOutcome", -2, () -> net.insertOutcome(x, 9, "Far"),
                () -> net.insertOutcome(x, -1, "Far"));
            net.insertOutcome(x, 4, "Top");
            net.addOutcome(x, "Mid");
            assertArrayEquals(new String[] {"Low", "State0", "State1", "High", "Top", "Mid"}, net.getOutcomeIds(x));
            net.deleteOutcome(x, 1);
            net.deleteOutcome(x, 1);
            net.deleteOutcome(x, "Top");
            net.deleteOutcome(x, "Low");
            assertArrayEquals(new String[] {"High", "Mid"}, net.getOutcomeIds(x));
        }
    }

    @Test
    void badIdentifiersAndTheOrderOfArgumentChecks() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            // The identifier is judged before the handle; a node id is resolved before both.
            assertFails("Identifier '9x" + INVALID_ID, 0, () -> net.addOutcome(x, "9x"), () -> net.addOutcome(99, "9x"),
                () -> net.insertOutcome(-1, 0, "9x"));
            assertFails("Identifier '" + INVALID_ID, 0, () -> net.addOutcome(x, ""));
            assertFails("Identifier '-a" + INVALID_ID, 0, () -> net.insertOutcome(x, 0, "-a"));
            assertFails(NetworkTest.NULL_STRING, 0, () -> net.addOutcome(x, null));
            assertFails("Invalid node identifier: 'Nope'", 0, () -> net.addOutcome("Nope", "9x"));
            assertFails("Invalid node identifier: null", 0, () -> net.insertOutcome((String) null, 0, "9x"));
            // A null outcome id is reported before the handle is looked at.
            assertFails("Invalid outcome identifier: null", 0, () -> net.deleteOutcome(99, (String) null));
            assertFails("Invalid outcome identifier 'Gone' for node 'X'", 0, () -> net.deleteOutcome(x, "Gone"));
            assertFails("Invalid outcome index 2 for node 'X', valid indices are 0..1", 0, () -> net.deleteOutcome(x, 2));

            net.setOutcomeId(x, 0, "Off");
            net.setOutcomeId(x, 1, "On");
            // The definition judges a new id: invalid and taken ids are its -2.
            assertFails("VELOM error -2 in function RenameOutcome", -2, () -> net.setOutcomeId(x, 0, "9x"),
                () -> net.setOutcomeId(x, 0, "On"));
            assertFails(NetworkTest.NULL_STRING, 0, () -> net.setOutcomeId(x, 0, null));
            assertFails("Invalid outcome index -1 for node 'X', valid indices are 0..1", 0,
                () -> net.setOutcomeId(x, -1, "Any"));
            assertArrayEquals(new String[] {"Off", "On"}, net.getOutcomeIds(x));
        }
    }

    @Test
    void tablesOfTheNodeAndItsChildFollowTheEdits() throws IOException {
        try (Network net = rootAndChild()) {
            assertTablesAndBeliefs(net, new double[] {A_LO, A_HI}, rows(B_GIVEN_LO, B_GIVEN_HI));
            // A new outcome gets probability 0 in the node's table.
            net.addOutcome(0, "top");
            assertTablesAndBeliefs(net, new double[] {A_LO, A_HI, 0}, rows(B_GIVEN_LO, B_GIVEN_HI, B_UNIFORM));
            net.insertOutcome(0, 0, "bottom");
            assertArrayEquals(new String[] {"bottom", "lo", "hi", "top"}, net.getOutcomeIds(0));
            assertTablesAndBeliefs(net, new double[] {0, A_LO, A_HI, 0}, rows(B_UNIFORM, B_GIVEN_LO, B_GIVEN_HI, B_UNIFORM));
            net.deleteOutcome(0, "top");
            net.deleteOutcome(0, 0);
            assertArrayEquals(new String[] {"lo", "hi"}, net.getOutcomeIds(0));
            assertTablesAndBeliefs(net, new double[] {A_LO, A_HI}, rows(B_GIVEN_LO, B_GIVEN_HI));
            // The child's columns stay with the parent's outcomes.
            assertBGiven(net, 1, B_GIVEN_HI);
            // Deleting an outcome takes its entry out without renormalising.
            net.addOutcome(0, "top");
            net.deleteOutcome(0, "lo");
            assertArrayEquals(new double[] {A_HI, 0}, net.getNodeDefinition(0), TOLERANCE);
            assertArrayEquals(rows(B_GIVEN_HI, B_UNIFORM), net.getNodeDefinition(1), TOLERANCE);
        }
    }

    @Test
    void replacingTheOutcomeSet() throws IOException {
        try (Network net = rootAndChild()) {
            // Lo continues old hi, Mid is new, Hi continues old lo.
            net.setOutcomes(0, new String[] {"Lo", "Mid", "Hi"}, new int[] {1, -1, 0});
            assertArrayEquals(new String[] {"Lo", "Mid", "Hi"}, net.getOutcomeIds(0));
            assertTablesAndBeliefs(net, new double[] {A_HI, 0, A_LO}, rows(B_GIVEN_HI, B_UNIFORM, B_GIVEN_LO));
            assertBGiven(net, 2, B_GIVEN_LO);
            assertBGiven(net, 0, B_GIVEN_HI);

            // An invalid or empty id is left out, and the shorter list is refused.
            assertFails("VELOM error -2 in function ChangeOrderOfOutcomesWithAddAndRemove", -2,
                () -> net.setOutcomes(0, new String[] {"Lo", "9x"}, new int[] {0, 1}),
                () -> net.setOutcomes(0, new String[] {"Lo", "", "Hi"}, new int[] {0, 1, 2}));
            assertArrayEquals(new String[] {"Lo", "Mid", "Hi"}, net.getOutcomeIds(0));
            // Entries of previous beyond the ids are not read; Mid, named by none, goes.
            net.setOutcomes(0, new String[] {"P", "Q"}, new int[] {2, 0, 1});
            assertArrayEquals(new String[] {"P", "Q"}, net.getOutcomeIds(0));
            assertTablesAndBeliefs(net, new double[] {A_LO, A_HI}, rows(B_GIVEN_LO, B_GIVEN_HI));

            Object[][] refusals = {{NetworkTest.NULL_STRING, new String[] {"P", null}, new int[] {0, 1}},
                {"Outcome ids array cannot be null", null, new int[] {0, 1}},
                {"Previous outcomes array cannot be null", new String[] {"P", "Q"}, null},
                {"Previous outcomes array has 1 entries, fewer than the 2 outcome ids", new String[] {"P", "Q"},
                    new int[] {0}}};
            for (Object[] row : refusals) {
                assertFails((String) row[0], 0, () -> net.setOutcomes(0, (String[]) row[1], (int[]) row[2]));
            }
            assertFails("Invalid node handle: 5", 0, () -> net.setOutcomes(5, null, null));
            assertArrayEquals(new String[] {"P", "Q"}, net.getOutcomeIds(0));
        }
    }
}
