package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Fixtures.CPT;
import static velom.Fixtures.EQUATION;

import org.junit.jupiter.api.Test;

/** Equation nodes through the binding: X (a CPT with point values 1, 3) feeding Y, a CPT with intervals
 *  [0, 2, 4] retyped to an equation, so that Y = X. */
class EquationTest {
    static Network pointsIntoEquation() {
        Network net = Fixtures.networkOf("X", "Y");
        net.setPointValues(0, new double[] {1, 3});
        net.setNodeDefinition(0, new double[] {0.25, 0.75});
        net.setIntervals(1, new double[] {0, 2, 4}, false);
        net.addArc(0, 1);
        net.setNodeType(1, EQUATION);
        net.setRandSeed(11);
        return net;
    }

    @Test
    void samplesFollowTheParentAndVirtualEvidenceDiscretises() {
        try (Network net = pointsIntoEquation()) {
            assertEquals(EQUATION, net.getNodeType(1));
            net.updateBeliefs();
            assertFalse(net.isValueDiscretized(1));
            double[] samples = net.getNodeValue(1);
            int threes = 0;
            for (double y : samples) {
                assertTrue(y == 1 || y == 3, "sample " + y);
                if (y == 3) threes++;
            }
            // X's beliefs are the frequencies of the same draws.
            assertEquals(threes / (double) samples.length, net.getNodeValue(0)[1], 0);
            double[] stats = net.getNodeSampleStats(1);
            assertEquals(1 + 2.0 * threes / samples.length, stats[0], 1e-12);
            assertEquals(1, stats[2], 0);
            assertEquals(3, stats[3], 0);
            assertArrayEquals(new int[] {samples.length - threes, threes}, net.getNodeSampleHistogram(1, 0, 4, 2));

            // Virtual evidence on X: the sampler declines, Y is discretised and equals X's posterior.
            net.setVirtualEvidence(0, new double[] {0.6, 0.2});
            net.updateBeliefs();
            assertTrue(net.isValueDiscretized(1));
            double p0 = 0.25 * 0.6 / (0.25 * 0.6 + 0.75 * 0.2);
            assertArrayEquals(new double[] {p0, 1 - p0}, net.getNodeValue(0), 1e-12);
            assertArrayEquals(new double[] {p0, 1 - p0}, net.getNodeValue(1), 1e-12);
            assertEquals(1 * p0 + 3 * (1 - p0), net.getNodeMean(1), 1e-12);
            VELOMException e = assertThrows(VELOMException.class, () -> net.getNodeSampleStats(1));
            assertEquals("Node Y was discretized and has no samples", e.getMessage());
        }
    }

    @Test
    void aRetypedRootIsAConstant() {
        try (Network net = Fixtures.networkOf("R")) {
            net.setNodeType(0, EQUATION);
            net.updateBeliefs();
            assertArrayEquals(new double[] {0}, net.getNodeValue(0), 0);
            int h = net.addNode(EQUATION, "E");
            net.setNodeType(h, CPT);
            assertEquals(CPT, net.getNodeType(h));
        }
    }
}
