package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.readNetwork;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Arrays;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Adding, inserting, deleting, renaming and replacing the outcomes of a node. */
class OutcomeEditingTest {
    static final double TOLERANCE = 1e-12;
    static final String INVALID_ID = "' is invalid - it should start with a letter and contain only letters, "
        + "digits and underscores";

    // P(A = lo, hi) and P(B = yes | A = lo), P(B = yes | A = hi).
    static final double A_LO = 0.3;
    static final double A_HI = 0.7;
    static final double B_YES_LO = 0.9;
    static final double B_YES_HI = 0.2;

    @TempDir Path folder;

    /** A -> B, both with two outcomes. */
    Network rootAndChild() throws IOException {
        return readNetwork(folder.resolve("ab.net"),
            "net", "{", "}",
            "node A", "{", "    states = (\"lo\" \"hi\");", "}",
            "node B", "{", "    states = (\"yes\" \"no\");", "}",
            "potential (A)", "{", "    data = (" + A_LO + " " + A_HI + ");", "}",
            "potential (B | A)", "{", "    data = ((" + B_YES_LO + " " + (1 - B_YES_LO) + ") ("
                + B_YES_HI + " " + (1 - B_YES_HI) + "));", "}");
    }

    /** The beliefs of B when A's outcomes carry the probabilities of lo and hi with these weights. */
    static double[] marginalOfB(double weightOfLo, double weightOfHi) {
        double yes = weightOfLo * B_YES_LO + weightOfHi * B_YES_HI;
        return new double[] {yes, (weightOfLo + weightOfHi) - yes};
    }

    // B's table by rows of A's outcomes, then B's outcomes.
    static final double[] B_GIVEN_LO = {B_YES_LO, 1 - B_YES_LO};
    static final double[] B_GIVEN_HI = {B_YES_HI, 1 - B_YES_HI};
    // The column of a parent outcome that is new to the child.
    static final double[] B_UNIFORM = {0.5, 0.5};

    static double[] rows(double[]... columns) {
        return Arrays.stream(columns).flatMapToDouble(Arrays::stream).toArray();
    }

    static void assertTables(Network net, double[] a, double[] b) {
        assertArrayEquals(a, net.getNodeDefinition("A"), TOLERANCE);
        assertArrayEquals(b, net.getNodeDefinition("B"), TOLERANCE);
    }

    static void assertBeliefs(Network net, double[] a, double[] b) {
        net.updateBeliefs();
        assertArrayEquals(a, net.getNodeValue("A"), TOLERANCE);
        assertArrayEquals(b, net.getNodeValue("B"), TOLERANCE);
    }

    @Test
    void addInsertAndDeleteOnATwoOutcomeNode() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            assertEquals(2, net.getOutcomeCount(x));
            assertArrayEquals(new String[] {"State0", "State1"}, net.getOutcomeIds(x));
            assertFails("VELOM error -2 in function RemoveOutcome", -2, () -> net.deleteOutcome(x, 0));
            assertFails("VELOM error -2 in function RemoveOutcome", -2, () -> net.deleteOutcome("X", "State1"));

            net.addOutcome(x, "High");
            assertEquals(3, net.getOutcomeCount("X"));
            net.insertOutcome(x, 0, "Low");
            assertArrayEquals(new String[] {"Low", "State0", "State1", "High"}, net.getOutcomeIds(x));
            assertFails("VELOM error -2 in function InsertOutcome", -2, () -> net.insertOutcome(x, 9, "Far"));
            assertFails("VELOM error -2 in function InsertOutcome", -2, () -> net.insertOutcome("X", -1, "Far"));
            net.insertOutcome("X", 4, "Top");
            net.addOutcome("X", "Mid");
            assertArrayEquals(new String[] {"Low", "State0", "State1", "High", "Top", "Mid"}, net.getOutcomeIds(x));

            // Every form of deleteOutcome, by index and by id, with the node by handle and by id.
            net.deleteOutcome(x, 1);
            net.deleteOutcome("X", 1);
            net.deleteOutcome(x, "Top");
            net.deleteOutcome("X", "Low");
            assertArrayEquals(new String[] {"High", "Mid"}, net.getOutcomeIds(x));
        }
    }

    @Test
    void badIdentifiersAndTheOrderOfArgumentChecks() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            assertFails("Identifier '9x" + INVALID_ID, 0, () -> net.addOutcome(x, "9x"));
            assertFails("Identifier '" + INVALID_ID, 0, () -> net.addOutcome("X", ""));
            assertFails("Identifier '-a" + INVALID_ID, 0, () -> net.insertOutcome(x, 0, "-a"));
            assertFails("Unexpected null Java string.", 0, () -> net.addOutcome(x, null));
            assertArrayEquals(new String[] {"State0", "State1"}, net.getOutcomeIds(x));

            // The identifier is judged before the handle; a node id is resolved before both.
            assertFails("Identifier '9x" + INVALID_ID, 0, () -> net.addOutcome(99, "9x"));
            assertFails("Identifier '9x" + INVALID_ID, 0, () -> net.insertOutcome(-1, 0, "9x"));
            assertFails("Invalid node handle: 99", 0, () -> net.addOutcome(99, "Fine"));
            assertFails("Invalid node handle: 99", 0, () -> net.insertOutcome(99, 0, "Fine"));
            assertFails("Invalid node identifier: 'Nope'", 0, () -> net.addOutcome("Nope", "9x"));
            assertFails("Invalid node identifier: null", 0, () -> net.insertOutcome((String) null, 0, "9x"));

            // A null outcome id is reported before the handle is looked at.
            assertFails("Invalid outcome identifier: null", 0, () -> net.deleteOutcome(99, (String) null));
            assertFails("Invalid outcome identifier 'Gone' for node 'X'", 0, () -> net.deleteOutcome(x, "Gone"));
            assertFails("Invalid outcome index 2 for node 'X', valid indices are 0..1", 0,
                () -> net.deleteOutcome("X", 2));
            assertFails("Invalid node identifier: 'Nope'", 0, () -> net.deleteOutcome("Nope", "State0"));
            assertArrayEquals(new String[] {"State0", "State1"}, net.getOutcomeIds(x));
        }
    }

    @Test
    void renamingOutcomes() {
        try (Network net = new Network()) {
            int x = net.addNode(CPT, "X");
            net.setOutcomeId(x, 0, "Off");
            net.setOutcomeId("X", 1, "On");
            assertArrayEquals(new String[] {"Off", "On"}, net.getOutcomeIds("X"));
            // The definition judges the id: invalid and taken ids are its -2.
            assertFails("VELOM error -2 in function RenameOutcome", -2, () -> net.setOutcomeId(x, 0, "9x"));
            assertFails("VELOM error -2 in function RenameOutcome", -2, () -> net.setOutcomeId(x, 0, "On"));
            assertFails("Unexpected null Java string.", 0, () -> net.setOutcomeId(x, 0, null));
            assertFails("Invalid outcome index -1 for node 'X', valid indices are 0..1", 0,
                () -> net.setOutcomeId(x, -1, "Any"));
            assertFails("Invalid node identifier: 'Y'", 0, () -> net.setOutcomeId("Y", 0, "Any"));
            assertArrayEquals(new String[] {"Off", "On"}, net.getOutcomeIds(x));
        }
    }

    @Test
    void tablesOfTheNodeAndItsChildFollowTheEdits() throws IOException {
        try (Network net = rootAndChild()) {
            int a = net.getNode("A");
            assertBeliefs(net, new double[] {A_LO, A_HI}, marginalOfB(A_LO, A_HI));

            // A new outcome gets probability 0 in the node's table.
            net.addOutcome(a, "top");
            assertTables(net, new double[] {A_LO, A_HI, 0}, rows(B_GIVEN_LO, B_GIVEN_HI, B_UNIFORM));
            assertBeliefs(net, new double[] {A_LO, A_HI, 0}, marginalOfB(A_LO, A_HI));
            net.insertOutcome("A", 0, "bottom");
            assertArrayEquals(new String[] {"bottom", "lo", "hi", "top"}, net.getOutcomeIds(a));
            assertTables(net, new double[] {0, A_LO, A_HI, 0}, rows(B_UNIFORM, B_GIVEN_LO, B_GIVEN_HI, B_UNIFORM));
            assertBeliefs(net, new double[] {0, A_LO, A_HI, 0}, marginalOfB(A_LO, A_HI));

            net.deleteOutcome(a, "top");
            net.deleteOutcome(a, 0);
            assertArrayEquals(new String[] {"lo", "hi"}, net.getOutcomeIds(a));
            assertTables(net, new double[] {A_LO, A_HI}, rows(B_GIVEN_LO, B_GIVEN_HI));
            assertBeliefs(net, new double[] {A_LO, A_HI}, marginalOfB(A_LO, A_HI));

            // The child's columns stay with the parent's outcomes.
            net.setEvidence("A", "hi");
            net.updateBeliefs();
            assertArrayEquals(marginalOfB(0, 1), net.getNodeValue("B"), TOLERANCE);
            net.clearEvidence("A");

            // Deleting an outcome takes its entry out without renormalising.
            net.addOutcome("A", "top");
            net.deleteOutcome("A", "lo");
            assertTables(net, new double[] {A_HI, 0}, rows(B_GIVEN_HI, B_UNIFORM));
        }
    }

    @Test
    void replacingTheOutcomeSet() throws IOException {
        try (Network net = rootAndChild()) {
            int a = net.getNode("A");
            // Lo continues old hi, Mid is new, Hi continues old lo.
            net.setOutcomes(a, new String[] {"Lo", "Mid", "Hi"}, new int[] {1, -1, 0});
            assertArrayEquals(new String[] {"Lo", "Mid", "Hi"}, net.getOutcomeIds(a));
            assertTables(net, new double[] {A_HI, 0, A_LO}, rows(B_GIVEN_HI, B_UNIFORM, B_GIVEN_LO));
            assertBeliefs(net, new double[] {A_HI, 0, A_LO}, marginalOfB(A_LO, A_HI));
            net.setEvidence(a, 2);
            net.updateBeliefs();
            assertArrayEquals(marginalOfB(1, 0), net.getNodeValue("B"), TOLERANCE);
            net.setEvidence(a, "Lo");
            net.updateBeliefs();
            assertArrayEquals(marginalOfB(0, 1), net.getNodeValue("B"), TOLERANCE);
            net.clearEvidence(a);

            // An invalid or empty id is left out, and the shorter list is refused.
            String refused = "VELOM error -2 in function ChangeOrderOfOutcomesWithAddAndRemove";
            assertFails(refused, -2, () -> net.setOutcomes(a, new String[] {"Lo", "9x"}, new int[] {0, 1}));
            assertFails(refused, -2, () -> net.setOutcomes("A", new String[] {"Lo", "", "Hi"}, new int[] {0, 1, 2}));
            assertArrayEquals(new String[] {"Lo", "Mid", "Hi"}, net.getOutcomeIds(a));

            // Entries of previous beyond the ids are not read; Mid, named by none, goes.
            net.setOutcomes("A", new String[] {"P", "Q"}, new int[] {2, 0, 1});
            assertArrayEquals(new String[] {"P", "Q"}, net.getOutcomeIds(a));
            assertTables(net, new double[] {A_LO, A_HI}, rows(B_GIVEN_LO, B_GIVEN_HI));
            assertBeliefs(net, new double[] {A_LO, A_HI}, marginalOfB(A_LO, A_HI));

            assertFails("Unexpected null Java string.", 0,
                () -> net.setOutcomes(a, new String[] {"P", null}, new int[] {0, 1}));
            assertFails("Outcome ids array cannot be null", 0, () -> net.setOutcomes(a, null, new int[] {0, 1}));
            assertFails("Previous outcomes array cannot be null", 0,
                () -> net.setOutcomes(a, new String[] {"P", "Q"}, null));
            assertFails("Previous outcomes array has 1 entries, fewer than the 2 outcome ids", 0,
                () -> net.setOutcomes("A", new String[] {"P", "Q"}, new int[] {0}));
            assertFails("Invalid node handle: 5", 0, () -> net.setOutcomes(5, null, null));
            assertFails("Invalid node identifier: 'C'", 0,
                () -> net.setOutcomes("C", new String[] {"P", "Q"}, new int[] {0, 1}));
            assertArrayEquals(new String[] {"P", "Q"}, net.getOutcomeIds(a));
        }
    }
}
