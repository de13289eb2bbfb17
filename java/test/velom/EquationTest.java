package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.DynamicFixtures.binding;
import static velom.DynamicFixtures.engine;

import java.util.Arrays;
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
        net.setNodeType(1, NodeType.EQUATION.code());
        net.setRandSeed(11);
        return net;
    }

    @Test
    void samplesFollowTheParentAndVirtualEvidenceDiscretises() {
        try (Network net = pointsIntoEquation()) {
            assertEquals(NodeType.EQUATION.code(), net.getNodeType(1));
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
            net.setNodeType(0, NodeType.EQUATION.code());
            net.updateBeliefs();
            assertArrayEquals(new double[] {0}, net.getNodeValue(0), 0);
            int h = net.addNode(NodeType.EQUATION.code(), "E");
            net.setNodeType(h, NodeType.CPT.code());
            assertEquals(NodeType.CPT.code(), net.getNodeType(h));
        }
    }

    /** Y = 2X + 1 with X observed at 4.5: Y is 10 in every sample, whatever X's own distribution. */
    @Test
    void aLinearChainFollowsContinuousEvidence() {
        try (Network net = new Network()) {
            int x = net.addNode(NodeType.EQUATION.code(), "X");
            int y = net.addNode(NodeType.EQUATION.code(), "Y");
            net.setNodeEquation(x, "X=Normal(0,1)");
            net.setNodeEquation("Y", "Y=2*X+1");
            assertArrayEquals(new int[] {x}, net.getParents(y));
            assertEquals("Y=2*X+1", net.getNodeEquation(y));
            assertFalse(net.isNodeEquationDeterministic("X"));
            assertTrue(net.isNodeEquationDeterministic(y));
            assertFalse(net.isNodeEquationConstant(y));
            for (int h : new int[] {x, y}) net.setNodeEquationBounds(h, -20, 20);
            net.setContEvidence("X", 4.5);
            assertEquals(4.5, net.getContEvidence(x), 0);
            net.setRandSeed(3);
            net.updateBeliefs();
            assertEquals(2 * 4.5 + 1, net.getNodeMean(y), 1e-12);
            assertEquals(0, net.getNodeStdDev("Y"), 1e-12);
        }
    }

    @Test
    void boundsDiscretisationAndTemporalEquationsReadBackAsSet() {
        try (Network net = DynamicFixtures.dynamic()) {
            assertArrayEquals(new double[] {-1, 1}, net.getNodeEquationBounds("Z"), 0);
            // Parsed with a '.' decimal point whatever the process's locale.
            assertEquals(3.5, net.getNodeEquationConstant("Y"), 0);
            assertTrue(net.isNodeEquationConstant(7));
            net.setNodeEquationBounds("Y", -2.5, 7.5);
            assertArrayEquals(new double[] {-2.5, 7.5}, net.getNodeEquationBounds(7), 0);
            net.setNodeEquationUniformDiscretization("Y", 4);
            double[] boundaries = Arrays.stream(net.getNodeEquationDiscretization("Y")).mapToDouble(i -> i.boundary)
                .toArray();
            // lower + (i + 1) (upper - lower) / count.
            assertArrayEquals(new double[] {0, 2.5, 5, 7.5}, boundaries, 1e-12);
            // The last interval ends at the upper bound.
            net.setNodeEquationDiscretization(7, new DiscretizationInterval[] {new DiscretizationInterval("low", 1),
                new DiscretizationInterval("mid", 4.25), new DiscretizationInterval("high", 100)});
            assertEquals("[DiscretizationInterval[id=low, boundary=1.0], DiscretizationInterval[id=mid, boundary=4.25],"
                + " DiscretizationInterval[id=high, boundary=7.5]]",
                Arrays.toString(net.getNodeEquationDiscretization(7)));
            net.setNodeEquationDiscretization("Y", null);
            assertEquals(0, net.getNodeEquationDiscretization(7).length);

            String[] equations = {"E{0}=2", "E{t}=E{t-1}+1", "E{t}=E{t-1}*0.5+E{t-2}"};
            net.setNodeTemporalEquations("E", equations);
            assertArrayEquals(equations, net.getNodeTemporalEquations(6));
            assertArrayEquals(new int[] {1, 2}, net.getTemporalOrders("E"));
            // A single equation is the plate node's plain equation.
            net.setNodeTemporalEquations(6, new String[] {"E=Y+1"});
            assertArrayEquals(new String[] {"E=Y+1"}, net.getNodeTemporalEquations("E"));
        }
    }

    @Test
    void refusalsLeaveTheNetworkAsItWas() {
        String initialConditions = "Invalid equation at index 0, error at position 0: First equation must specify "
            + "initial conditions";
        DynamicFixtures.assertRefusals(
            binding(n -> n.setNodeEquation(0, null), "Node 'X' must be of type Equation"),
            binding(n -> n.setNodeEquation("Y", null), "Unexpected null Java string."),
            new DynamicFixtures.Refusal(n -> n.setNodeEquation(7, "Y=2*("), -2,
                "VELOM error -2 in function SetEquation. Invalid equation, error at position ", true),
            binding(n -> n.isNodeEquationConstant("D"), "Node 'D' must be of type Equation"),
            binding(n -> n.setNodeTemporalEquations("Y", null), "Only equation plate nodes have temporal equations"),
            binding(n -> n.getNodeTemporalEquations(7), "Only equation plate nodes have temporal equations"),
            binding(n -> n.setNodeTemporalEquations("E", null), "Equations array cannot be null"),
            binding(n -> n.setNodeTemporalEquations("E", new String[] {"E{0}=1", null}), "Unexpected null Java string."),
            engine(n -> n.setNodeTemporalEquations("E", new String[] {"E{t}=E{t-1}", "E{t}=E{t-1}+1"}), -2,
                "SetTemporalEquations", initialConditions),
            engine(n -> n.setNodeTemporalEquations("E", new String[0]), -51, "SetTemporalEquations", "No equations"),
            engine(n -> n.getNodeEquationConstant("Z"), -51, "EvaluateConstant",
                "The equation of node 'Z' is not constant"),
            engine(n -> n.setNodeEquationBounds(7, 2, 1), -2, "SetBounds",
                "The lower bound 2 of node 'Y' is above its upper bound 1"),
            engine(n -> n.setNodeEquationBounds(7, 0, Double.NaN), -2, "SetBounds",
                "The upper bound of node 'Y' is NaN"),
            engine(n -> n.setNodeEquationUniformDiscretization("Y", 1), -19, "SetUniformDiscIntervals",
                "A discretization needs two intervals or more, and 1 are asked"),
            engine(n -> n.setNodeEquationDiscretization(7, null), -2, "SetDiscIntervals",
                "Node 'Y' has no discretization to remove"),
            engine(n -> n.setNodeEquationDiscretization(7, intervals(0.5)), -2, "SetDiscIntervals",
                "A discretization needs two intervals or more, and 1 is given"),
            engine(n -> n.setNodeEquationDiscretization(7, intervals(0.5, 0.25, 1)), -4, "SetDiscIntervals",
                "Interval 1 of node 'Y' ends at 0.25, not above the end of interval 0 (0.5)"),
            engine(n -> n.setNodeEquationDiscretization(7, new DiscretizationInterval[] {
                new DiscretizationInterval("a", 0), new DiscretizationInterval("a", 1)}), -32, "SetDiscIntervals",
                "Interval identifier 'a' of node 'Y' is given twice"),
            binding(n -> n.setNodeEquationDiscretization(7, new DiscretizationInterval[] {
                new DiscretizationInterval("a", 0), null}), "Discretization interval is null at index 1"),
            binding(n -> n.getContEvidence("Y"), "Node 'Y' has no evidence set"),
            // O's evidence is an outcome, without a number.
            engine(n -> n.getContEvidence("O"), -51, "GetEvidence",
                "The evidence of node 'O' is an outcome, not a number"),
            engine(n -> n.setContEvidence("M", 1), -51, "SetEvidence",
                "Node 'M' of type MAU takes no number as evidence"),
            binding(n -> n.setContEvidence(1, 1), "Invalid node handle: 1"));
    }

    static DiscretizationInterval[] intervals(double... boundaries) {
        return Arrays.stream(boundaries).mapToObj(b -> new DiscretizationInterval(null, b))
            .toArray(DiscretizationInterval[]::new);
    }
}
