package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.NetworkTest.assertFails;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Evidence, virtual evidence, controlled values and targets on a two-node network A -> B. */
class EvidenceTest {
    static final double[] PRIOR_A = {0.2, 0.3, 0.5};
    // P(B = yes | A = lo, mid, hi).
    static final double[] B_YES_GIVEN_A = {0.9, 0.5, 0.1};
    static final double TOLERANCE = 1e-12;

    @TempDir Path folder;

    Network twoNodeNetwork() throws IOException {
        Path file = folder.resolve("ab.net");
        Files.writeString(file, String.join("\n",
            "net", "{", "}",
            "node A", "{", "    states = (\"lo\" \"mid\" \"hi\");", "}",
            "node B", "{", "    states = (\"yes\" \"no\");", "}",
            "potential (A)", "{", "    data = (0.2 0.3 0.5);", "}",
            "potential (B | A)", "{", "    data = ((0.9 0.1) (0.5 0.5) (0.1 0.9));", "}", ""));
        Network net = new Network();
        net.readFile(file.toString());
        return net;
    }

    /** P(A | the likelihoods of B's outcomes), by Bayes' rule over the three outcomes of A. */
    static double[] posteriorOfA(double likelihoodYes, double likelihoodNo) {
        double[] joint = new double[3];
        double total = 0;
        for (int a = 0; a < 3; a++) {
            joint[a] = PRIOR_A[a] * (likelihoodYes * B_YES_GIVEN_A[a] + likelihoodNo * (1 - B_YES_GIVEN_A[a]));
            total += joint[a];
        }
        for (int a = 0; a < 3; a++) joint[a] /= total;
        return joint;
    }

    @Test
    void outcomesAndValuesOfTheNodes() throws IOException {
        try (Network net = twoNodeNetwork()) {
            int a = net.getNode("A");
            assertEquals(3, net.getOutcomeCount(a));
            assertEquals(2, net.getOutcomeCount("B"));
            assertArrayEquals(new String[] {"lo", "mid", "hi"}, net.getOutcomeIds(a));
            assertArrayEquals(new String[] {"yes", "no"}, net.getOutcomeIds("B"));
            assertEquals("hi", net.getOutcomeId(a, 2));
            assertEquals("no", net.getOutcomeId("B", 1));
            assertFails("Invalid outcome index 3 for node 'A', valid indices are 0..2", 0, () -> net.getOutcomeId(a, 3));
            assertFails("Invalid node handle: 7", 0, () -> net.getOutcomeIds(7));
            assertFails("Invalid node identifier: 'Q'", 0, () -> net.getOutcomeCount("Q"));

            assertFalse(net.isValueValid(a));
            assertFails("Value not valid - node 'A'", 0, () -> net.getNodeValue(a));
            assertFails("Value not valid - node 'B'", 0, () -> net.getNodeValue("B"));
            net.updateBeliefs();
            assertTrue(net.isValueValid("A"));
            assertArrayEquals(PRIOR_A, net.getNodeValue(a), TOLERANCE);
            double yes = 0;
            for (int i = 0; i < 3; i++) yes += PRIOR_A[i] * B_YES_GIVEN_A[i];
            assertArrayEquals(new double[] {yes, 1 - yes}, net.getNodeValue("B"), TOLERANCE);
            assertFails("Invalid node handle: -1", 0, () -> net.isValueValid(-1));
        }
    }

    @Test
    void evidenceByIndexAndIdGivesBayesPosteriors() throws IOException {
        try (Network net = twoNodeNetwork()) {
            int a = net.getNode("A");
            int b = net.getNode("B");
            assertFalse(net.isEvidence(b));
            assertFails("Node 'B' has no evidence set", 0, () -> net.getEvidence(b));
            assertFails("Node 'B' has no evidence set", 0, () -> net.getEvidenceId("B"));
            assertFails("VELOM error -2 in function ClearEvidence", -2, () -> net.clearEvidence(b));
            assertFails("Invalid outcome index 2 for node 'B', valid indices are 0..1", 0, () -> net.setEvidence(b, 2));
            assertFalse(net.isEvidence(b));

            net.setEvidence("B", "yes");
            assertTrue(net.isEvidence(b));
            assertTrue(net.isRealEvidence("B"));
            assertFalse(net.isPropagatedEvidence(b));
            assertFalse(net.isVirtualEvidence(b));
            assertEquals(0, net.getEvidence("B"));
            assertEquals("yes", net.getEvidenceId(b));
            net.updateBeliefs();
            assertArrayEquals(posteriorOfA(1, 0), net.getNodeValue(a), TOLERANCE);

            net.setEvidence(b, "no");
            assertEquals("no", net.getEvidenceId("B"));
            net.updateBeliefs();
            assertArrayEquals(posteriorOfA(0, 1), net.getNodeValue("A"), TOLERANCE);

            net.setEvidence("A", 2);
            assertEquals(2, net.getEvidence(a));
            net.clearAllEvidence();
            assertFalse(net.isEvidence(a));
            assertFalse(net.isEvidence("B"));
            net.setEvidence(b, 0);
            net.clearEvidence("B");
            assertFalse(net.isRealEvidence(b));
            net.updateBeliefs();
            assertArrayEquals(PRIOR_A, net.getNodeValue(a), TOLERANCE);
        }
    }

    @Test
    void virtualEvidenceWeighsTheOutcomes() throws IOException {
        try (Network net = twoNodeNetwork()) {
            int b = net.getNode("B");
            assertFails("Virtual evidence array cannot be null", 0, () -> net.setVirtualEvidence(99, null));
            assertFails("Virtual evidence array cannot be null", 0, () -> net.setVirtualEvidence("nobody", null));
            net.setVirtualEvidence(b, new double[] {0.8, 0.2});
            assertTrue(net.isVirtualEvidence("B"));
            assertFalse(net.isRealEvidence(b));
            assertArrayEquals(new double[] {0.8, 0.2}, net.getVirtualEvidence(b), 0);
            assertArrayEquals(new double[] {0.8, 0.2}, net.getVirtualEvidence("B"), 0);
            net.updateBeliefs();
            assertArrayEquals(posteriorOfA(0.8, 0.2), net.getNodeValue("A"), TOLERANCE);

            net.setVirtualEvidence("B", new double[] {0.1, 0.3});
            net.updateBeliefs();
            assertArrayEquals(posteriorOfA(0.1, 0.3), net.getNodeValue("A"), TOLERANCE);
            net.clearEvidence(b);
            assertFalse(net.isVirtualEvidence(b));
        }
    }

    @Test
    void targetsChangeStateOnlyOnce() throws IOException {
        try (Network net = twoNodeNetwork()) {
            int a = net.getNode("A");
            assertFalse(net.isTarget(a));
            assertFails("Cannot change target status for node 'A'", 0, () -> net.setTarget(a, false));
            net.setTarget(a, true);
            assertTrue(net.isTarget("A"));
            assertFails("Cannot change target status for node 'A'", 0, () -> net.setTarget("A", true));
            net.setTarget("B", true);
            assertTrue(net.isTarget("B"));
            net.clearAllTargets();
            assertFalse(net.isTarget(a));
            assertFalse(net.isTarget("B"));
            assertFails("Invalid node identifier: null", 0, () -> net.setTarget((String) null, true));
            assertFails("Invalid node handle: 5", 0, () -> net.isTarget(5));
        }
    }

    @Test
    void controlledValuesIntervene() throws IOException {
        try (Network net = twoNodeNetwork()) {
            int a = net.getNode("A");
            int b = net.getNode("B");
            assertFalse(net.isControlled(b));
            assertFails("VELOM error -2 in function GetControlledValue", -2, () -> net.getControlledValue(b));
            assertFails("VELOM error -2 in function GetControlledValue", -2, () -> net.getControlledValueId("B"));
            net.clearControlledValue(b);
            assertFails("Invalid outcome index 5 for node 'B', valid indices are 0..1", 0,
                () -> net.setControlledValue(b, 5));
            assertFails("Invalid outcome identifier 'maybe' for node 'B'", 0,
                () -> net.setControlledValue("B", "maybe"));

            // Setting the effect by intervention tells nothing about its cause.
            net.setControlledValue("B", "yes");
            assertTrue(net.isControlled("B"));
            assertEquals(0, net.getControlledValue(b));
            assertEquals("yes", net.getControlledValueId(b));
            net.updateBeliefs();
            assertArrayEquals(PRIOR_A, net.getNodeValue(a), TOLERANCE);
            assertArrayEquals(new double[] {1, 0}, net.getNodeValue(b), TOLERANCE);
            net.clearControlledValue("B");
            assertFalse(net.isControlled(b));

            net.setControlledValue(a, "hi");
            assertEquals("hi", net.getControlledValueId("A"));
            net.updateBeliefs();
            assertArrayEquals(new double[] {0.1, 0.9}, net.getNodeValue(b), TOLERANCE);

        }
    }

    @Test
    void idFormsResolveTheNodeBeforeTheOutcome() throws IOException {
        try (Network net = twoNodeNetwork()) {
            assertFails("Invalid node identifier: 'X'", 0, () -> net.setEvidence("X", "nothing"));
            assertFails("Invalid node identifier: null", 0, () -> net.setEvidence((String) null, 0));
            assertFails("Invalid outcome identifier 'nothing' for node 'B'", 0, () -> net.setEvidence("B", "nothing"));
            assertFails("Invalid outcome identifier: null", 0, () -> net.setEvidence("B", (String) null));
            assertFails("Invalid node handle: 9", 0, () -> net.setEvidence(9, "yes"));
            assertFails("Invalid node handle: 9", 0, () -> net.clearEvidence(9));
            assertFails("Invalid node identifier: 'X'", 0, () -> net.isVirtualEvidence("X"));
            assertFails("Invalid node identifier: 'X'", 0, () -> net.clearControlledValue("X"));
            assertFalse(net.isEvidence("A"));
        }
    }
}
