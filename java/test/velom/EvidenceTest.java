package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.assertFails;

import java.io.IOException;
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

    /** A (handle 0) with the outcomes lo, mid, hi; B (handle 1) with yes, no. */
    Network twoNodeNetwork() throws IOException {
        return NetworkTest.readNetwork(folder.resolve("ab.net"), "net", "{", "}",
            "node A", "{", "    states = (\"lo\" \"mid\" \"hi\");", "}",
            "node B", "{", "    states = (\"yes\" \"no\");", "}",
            "potential (A)", "{", "    data = (0.2 0.3 0.5);", "}",
            "potential (B | A)", "{", "    data = ((0.9 0.1) (0.5 0.5) (0.1 0.9));", "}");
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

    /** isEvidence, isRealEvidence, isPropagatedEvidence, isVirtualEvidence of the node. */
    static boolean[] flags(Network net, int node) {
        return new boolean[] {net.isEvidence(node), net.isRealEvidence(node), net.isPropagatedEvidence(node),
            net.isVirtualEvidence(node)};
    }

    static void assertBeliefsOfA(Network net, double[] expected) {
        net.updateBeliefs();
        assertArrayEquals(expected, net.getNodeValue(0), TOLERANCE);
    }

    @Test
    void valuesBeforeAndAfterAnUpdate() throws IOException {
        try (Network net = twoNodeNetwork()) {
            assertArrayEquals(new String[] {"lo", "mid", "hi"}, net.getOutcomeIds(0));
            assertEquals("no", net.getOutcomeId(1, 1));
            assertFails("Invalid outcome index 3 for node 'A', valid indices are 0..2", 0, () -> net.getOutcomeId(0, 3));
            assertEquals(false, net.isValueValid(0));
            assertFails("Value not valid - node 'B'", 0, () -> net.getNodeValue(1));
            assertBeliefsOfA(net, PRIOR_A);
            assertEquals(true, net.isValueValid(0));
            double yes = 0;
            for (int i = 0; i < 3; i++) yes += PRIOR_A[i] * B_YES_GIVEN_A[i];
            assertArrayEquals(new double[] {yes, 1 - yes}, net.getNodeValue(1), TOLERANCE);
        }
    }

    @Test
    void evidenceByIndexAndIdGivesBayesPosteriors() throws IOException {
        try (Network net = twoNodeNetwork()) {
            assertFails("Node 'B' has no evidence set", 0, () -> net.getEvidence(1), () -> net.getEvidenceId(1));
            assertFails("VELOM error -2 in function ClearEvidence", -2, () -> net.clearEvidence(1));
            assertFails("Invalid outcome index 2 for node 'B', valid indices are 0..1", 0, () -> net.setEvidence(1, 2));
            assertFails("Invalid outcome identifier 'nothing' for node 'B'", 0, () -> net.setEvidence(1, "nothing"));
            assertArrayEquals(new boolean[4], flags(net, 1));

            net.setEvidence(1, "yes");
            assertArrayEquals(new boolean[] {true, true, false, false}, flags(net, 1));
            assertEquals(0, net.getEvidence(1));
            assertEquals("yes", net.getEvidenceId(1));
            assertBeliefsOfA(net, posteriorOfA(1, 0));
            net.setEvidence(1, 1);
            assertEquals("no", net.getEvidenceId(1));
            assertBeliefsOfA(net, posteriorOfA(0, 1));

            net.setEvidence(0, 2);
            assertEquals(2, net.getEvidence(0));
            net.clearAllEvidence();
            assertArrayEquals(new boolean[4], flags(net, 0));
            assertArrayEquals(new boolean[4], flags(net, 1));
            net.setEvidence(1, 0);
            net.clearEvidence(1);
            assertArrayEquals(new boolean[4], flags(net, 1));
            assertBeliefsOfA(net, PRIOR_A);
        }
    }

    @Test
    void virtualEvidenceWeighsTheOutcomes() throws IOException {
        try (Network net = twoNodeNetwork()) {
            // The array is checked before the node.
            assertFails("Virtual evidence array cannot be null", 0, () -> net.setVirtualEvidence(99, null),
                () -> net.setVirtualEvidence("nobody", null));
            net.setVirtualEvidence(1, new double[] {0.8, 0.2});
            assertArrayEquals(new double[] {0.8, 0.2}, net.getVirtualEvidence(1), 0);
            for (double[] likelihoods : new double[][] {{0.8, 0.2}, {0.1, 0.3}}) {
                net.setVirtualEvidence(1, likelihoods);
                assertArrayEquals(new boolean[] {false, true}, new boolean[] {net.isRealEvidence(1), net.isVirtualEvidence(1)});
                assertBeliefsOfA(net, posteriorOfA(likelihoods[0], likelihoods[1]));
            }
            net.clearEvidence(1);
            assertArrayEquals(new boolean[4], flags(net, 1));
        }
    }

    @Test
    void targetsChangeStateOnlyOnce() throws IOException {
        try (Network net = twoNodeNetwork()) {
            assertEquals(false, net.isTarget(0));
            assertFails("Cannot change target status for node 'A'", 0, () -> net.setTarget(0, false));
            net.setTarget(0, true);
            assertFails("Cannot change target status for node 'A'", 0, () -> net.setTarget(0, true));
            net.setTarget(1, true);
            assertArrayEquals(new boolean[] {true, true}, new boolean[] {net.isTarget(0), net.isTarget(1)});
            net.clearAllTargets();
            assertArrayEquals(new boolean[] {false, false}, new boolean[] {net.isTarget(0), net.isTarget(1)});
        }
    }

    @Test
    void controlledValuesIntervene() throws IOException {
        try (Network net = twoNodeNetwork()) {
            assertEquals(false, net.isControlled(1));
            assertFails("VELOM error -2 in function GetControlledValue", -2, () -> net.getControlledValue(1),
                () -> net.getControlledValueId(1));
            net.clearControlledValue(1);
            assertFails("Invalid outcome index 5 for node 'B', valid indices are 0..1", 0,
                () -> net.setControlledValue(1, 5));
            assertFails("Invalid outcome identifier 'maybe' for node 'B'", 0, () -> net.setControlledValue(1, "maybe"));
            assertFails("Invalid outcome identifier: null", 0, () -> net.setEvidence(1, (String) null));
            // The node is resolved before the outcome.
            assertFails("Invalid node identifier: 'X'", 0, () -> net.setEvidence("X", "nothing"));

            // Setting the effect by intervention tells nothing about its cause.
            net.setControlledValue(1, "yes");
            assertEquals(true, net.isControlled(1));
            assertEquals(0, net.getControlledValue(1));
            assertEquals("yes", net.getControlledValueId(1));
            assertBeliefsOfA(net, PRIOR_A);
            assertArrayEquals(new double[] {1, 0}, net.getNodeValue(1), TOLERANCE);
            net.clearControlledValue(1);
            assertEquals(false, net.isControlled(1));

            net.setControlledValue(0, "hi");
            assertEquals("hi", net.getControlledValueId(0));
            net.updateBeliefs();
            assertArrayEquals(new double[] {0.1, 0.9}, net.getNodeValue(1), TOLERANCE);
        }
    }
}
