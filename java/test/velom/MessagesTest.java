package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.ThrowingConsumer;

/**
 * The message and code of every refusal, each call made on a fresh fixture whose log holds an
 * earlier failure: a message carrying that failure shows the log was not emptied.
 */
class MessagesTest {
    interface Call extends ThrowingConsumer<Network> {}

    record Row(String message, int code, Call... calls) {}

    /** The call on a network closed first. */
    static Call closed(Call call) {
        return net -> {
            net.close();
            call.accept(net);
        };
    }

    /**
     * A(0) -> B(1); Q(2) with the parents A, B; the utility U(3) with the parents A, B, Q; the
     * decision D(4); the noisy-MAX N(5) with the parent B. A has the outcomes State0 and State1, B three.
     */
    static Network fixture() {
        Network net = Fixtures.networkOf("A", "B", "Q");
        net.addOutcome(1, "State2");
        net.addNode(NodeType.TABLE.code(), "U");
        net.addNode(NodeType.LIST.code(), "D");
        net.addNode(NodeType.NOISY_MAX.code(), "N");
        for (int[] arc : new int[][] {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}, {1, 5}}) net.addArc(arc[0], arc[1]);
        return net;
    }

    /** The refusal "VELOM error CODE in function FUNCTION", as the engine reports a failed call. */
    static Row engine(int code, String function, Call... calls) {
        return new Row("VELOM error " + code + " in function " + function, code, calls);
    }

    /** The same, then ". " and the reason, for a refusal the engine logged nothing for. */
    static Row engine(int code, String function, String reason, Call... calls) {
        return new Row("VELOM error " + code + " in function " + function + ". " + reason, code, calls);
    }

    static Network withPoints(Network net) {
        net.setPointValues(1, new double[] {1, 2, 3});
        return net;
    }

    static final String INVALID_ID = "' is invalid - it should start with a letter and contain only letters, "
        + "digits and underscores";
    static final String NULL_STRING = "Unexpected null Java string.";
    static final String MARGINALIZE = "VELOM error -51 in function MarginalizeNode";
    static final String SIZE = "Invalid definition array size for node '";
    static final String DEFINITION = "VELOM error -2 in function SetDefinitionValues. \n";
    /** What the engine logs when a file name's extension names no format to read or write. */
    static final String UNKNOWN_READ = "Unknown File Format: '%s' (known extensions: "
        + ".xzun, .qzun, .zun, .net, .dne, .erg, .dsc, .dxp, .bif)";
    static final String UNKNOWN_WRITE = "Unknown File Format: '%s' (known extensions for writing: "
        + ".xzun, .qzun, .zun, .net, .dne, .erg, .dsc, .bif)";
    /** An empty file of this run's own, made and removed by the call that reads it. */
    static final Path EMPTY =
        Path.of(System.getProperty("java.io.tmpdir"), "velom_messages_" + ProcessHandle.current().pid() + ".net");

    static final Row[] ROWS = {
        new Row("VELOM error -2 in function ReadFile. \n" + String.format(UNKNOWN_READ, "a.b/network"), -2,
            n -> n.readFile("a.b/network")),
        new Row("VELOM error -2 in function WriteFile. \n" + String.format(UNKNOWN_WRITE, "out.txt"), -2,
            n -> n.writeFile("out.txt")),
        // A read that cannot start leaves the six nodes.
        new Row("VELOM error -103 in function ReadFile. \nOPEN FILE FAILED: /nonexistent/velom/missing.net", -103, n -> {
            try {
                n.readFile("/nonexistent/velom/missing.net");
            } finally {
                assertEquals(6, n.getNodeCount(), "nodes kept");
            }
        }),
        new Row("VELOM error -102 in function ReadFile. \nEND OF FILE: the file '" + EMPTY + "' is empty", -102, n -> {
            Files.write(EMPTY, new byte[0]);
            try {
                n.readFile(EMPTY.toString());
            } finally {
                Files.delete(EMPTY);
                assertEquals(6, n.getNodeCount(), "nodes kept");
            }
        }),
        new Row(NULL_STRING, 0, n -> n.readFile(null), n -> n.writeFile(null), n -> n.readString(null),
            n -> n.setId(null), n -> n.setName(null), n -> n.setDescription(null), n -> n.setNodeName(0, null),
            n -> n.setNodeId(0, null), n -> n.setNodeDescription(0, null), n -> n.addOutcome(0, null),
            n -> n.setOutcomeId(0, 0, null), n -> n.setOutcomes(0, new String[] {"P", null}, new int[] {0, 1})),
        new Row("Invalid UTF-16", 0, n -> n.setName("\ud800"), n -> n.setNodeName(0, "a\udc00b"),
            n -> n.setId("\ud83dx"), n -> n.getNode("ok\ud83d")),
        new Row("The Network has been closed", 0, closed(Network::getNodeCount), closed(n -> n.getNode("A")),
            closed(n -> n.readFile("a.xzun")), closed(Network::updateBeliefs), closed(Network::probEvidence),
            closed(n -> n.setNodeName("A", "x")), closed(Network::mostProbableExplanation),
            closed(n -> n.annealedMap(new int[] {0}, null)), closed(n -> n.annealedMap(new String[] {"A"}, null)),
            closed(n -> n.isNoisySynchronized(5)), closed(n -> n.isNoisyExpanded("N")),
            closed(n -> n.setNoisySynchronized("N", false)), closed(n -> n.getEvidenceId("A")),
            closed(n -> n.addArc("A", "Q")), closed(n -> n.getNoisyParentStrengths("N", "B"))),
        new Row("Identifier '2abc" + INVALID_ID, 0, n -> n.setId("2abc")),
        new Row("Identifier '" + INVALID_ID, 0, n -> n.setId(""), n -> n.addOutcome(0, "")),
        new Row("Identifier '1😀" + INVALID_ID, 0, n -> n.addNode(NodeType.CPT.code(), "1😀")),
        new Row("Invalid node identifier: 'Größe'", 0, n -> n.getNodeName("Größe")),
        engine(-2, "AddNode", "Node identifier 'A' is already in use", n -> n.addNode(NodeType.CPT.code(), "A")),
        engine(-32, "SetId", "Node identifier 'Q' is already in use", n -> n.setNodeId(0, "Q")),
        engine(-51, "setNodeType", "Invalid node type 16", n -> n.setNodeType(0, 16)),
        engine(-51, "setNodeType", "Invalid node type 3", n -> n.setNodeType(1, 3)),
        engine(-11, "AddArc", "The arc from 'N' to 'A' would close a cycle", n -> n.addArc(5, 0)),
        engine(-2, "AddArc", "The arc from 'A' to 'Q' is there already", n -> n.addArc(0, 2)),
        engine(-2, "AddArc", "The arc from 'Q' to 'A' would close a cycle: there is an arc from 'A' to 'Q'",
            n -> n.addArc(2, 0)),
        engine(-2, "AddArc", "A node cannot be its own parent: 'Q'", n -> n.addArc(2, 2)),
        engine(-51, "AddArc", "A node of type TABLE cannot be a parent of a node of type NOISY_MAX: the arc from 'U' to "
            + "'N' is not allowed", n -> n.addArc(3, 5)),
        engine(-2, "RemoveArc", "There is no arc from 'Q' to 'A'", n -> n.deleteArc(2, 0)),
        engine(-2, "RemoveArc", "There is no arc from 'A' to 'A'", n -> n.deleteArc(0, 0)),
        // A utility child has no table to compute: marginalising its parent reports the whole log,
        // which a refused handle leaves as it is and an arc added empties, bad handle or not.
        new Row(MARGINALIZE + ". \n" + String.format(UNKNOWN_WRITE, "out"), -51, n -> n.marginalizeNode(2), n -> {
            assertThrows(VELOMException.class, () -> n.marginalizeNode(99));
            n.marginalizeNode("Q");
        }),
        new Row(MARGINALIZE, -51, n -> {
            n.addArc(4, 3);
            n.marginalizeNode(2);
        }, n -> {
            assertThrows(VELOMException.class, () -> n.addArc(9, 0));
            n.marginalizeNode(2);
        }),
        new Row("Identifier '9x" + INVALID_ID, 0, n -> n.addOutcome(0, "9x"), n -> n.addOutcome(99, "9x"),
            n -> n.insertOutcome(-1, 0, "9x")),
        new Row("Invalid node identifier: 'Nope'", 0, n -> n.addOutcome("Nope", "9x"), n -> n.setEvidence("Nope", "x")),
        new Row("Invalid outcome identifier: null", 0, n -> n.deleteOutcome(99, (String) null)),
        new Row("Invalid outcome index 2 for node 'A', valid indices are 0..1", 0, n -> n.getOutcomeId(0, 2)),
        new Row("Invalid outcome index -1 for node 'A', valid indices are 0..1", 0, n -> n.setOutcomeId(0, -1, "Any")),
        engine(-2, "RemoveOutcome", "Node 'A' has two outcomes, the fewest a node can have", n -> n.deleteOutcome(0, 0)),
        engine(-2, "InsertOutcome", "Invalid outcome position 3 for node 'A', valid positions are 0..2",
            n -> n.insertOutcome(0, 3, "Far")),
        engine(-2, "InsertOutcome", "Invalid outcome position -1 for node 'A', valid positions are 0..2",
            n -> n.insertOutcome(0, -1, "Far")),
        engine(-2, "InsertOutcome", "Outcome identifier 'State1' is already in use in node 'A'",
            n -> n.insertOutcome(0, 0, "State1")),
        engine(-2, "RenameOutcome", "Identifier '9x" + INVALID_ID, n -> n.setOutcomeId(0, 0, "9x")),
        engine(-2, "RenameOutcome", "Outcome identifier 'State1' is already in use in node 'A'",
            n -> n.setOutcomeId(0, 0, "State1")),
        engine(-2, "ChangeOrderOfOutcomesWithAddAndRemove", "Identifier '9x" + INVALID_ID,
            n -> n.setOutcomes(1, new String[] {"Lo", "9x"}, new int[] {0, 1})),
        engine(-2, "ChangeOrderOfOutcomesWithAddAndRemove", "Identifier '" + INVALID_ID,
            n -> n.setOutcomes(1, new String[] {"Lo", "", "Hi"}, new int[] {0, 1, 2})),
        engine(-2, "ChangeOrderOfOutcomesWithAddAndRemove", "Outcome identifier 'Lo' is given twice",
            n -> n.setOutcomes(1, new String[] {"Lo", "Lo", "Hi"}, new int[] {0, 1, 2})),
        new Row("Outcome ids array cannot be null", 0, n -> n.setOutcomes(0, null, new int[] {0, 1})),
        new Row("Previous outcomes array cannot be null", 0, n -> n.setOutcomes(0, new String[] {"P", "Q"}, null)),
        new Row("Previous outcomes array has 1 entries, fewer than the 2 outcome ids", 0,
            n -> n.setOutcomes(0, new String[] {"P", "Q"}, new int[] {0})),
        new Row("Invalid node handle: 99", 0, n -> n.setOutcomes(99, null, null)),
        engine(-3, "GetPointValues", "Node 'A' has no point values", n -> n.getPointValues(0)),
        engine(-3, "GetIntervals", "Node 'A' has no intervals", n -> n.getIntervals(0)),
        engine(-3, "RemovePointValues", "Node 'A' has no point values", n -> n.removePointValues(0)),
        engine(-3, "RemoveIntervals", "Node 'A' has no intervals", n -> n.removeIntervals(0)),
        engine(-2, "SetPointValues", "Node 'A' has 2 outcomes, and 1 point value is given",
            n -> n.setPointValues(0, new double[] {1})),
        engine(-2, "SetPointValues", "Node 'A' has 2 outcomes, and 3 point values are given",
            n -> n.setPointValues(0, new double[] {1, 2, 3})),
        new Row("Point values array cannot be null", 0, n -> n.setPointValues(0, null)),
        engine(-2, "SetIntervals", "Intervals need 3 bounds or more (two outcomes), and 2 are given",
            n -> n.setIntervals(0, new double[] {0, 5}, false)),
        engine(-4, "SetIntervals", "Interval bound 2 (1) is below bound 1 (2)",
            n -> n.setIntervals(0, new double[] {0, 2, 1}, false)),
        engine(-4, "SetIntervals", "Interval bounds 0 to 2 are all 1: two intervals in a row have no width",
            n -> n.setIntervals(0, new double[] {1, 1, 1}, false)),
        engine(-2, "SetIntervals", "Interval bound 1 of node 'A' is NaN",
            n -> n.setIntervals(0, new double[] {0, Double.NaN, 2, 3}, false)),
        new Row("Interval bounds array cannot be null", 0, n -> n.setIntervals(0, null, true)),
        new Row("Node 'A' has no evidence set", 0, n -> n.getEvidence(0), n -> n.getEvidenceId(0)),
        engine(-2, "ClearEvidence", "Node 'A' has no evidence to clear", n -> n.clearEvidence(0)),
        new Row("Virtual evidence array cannot be null", 0, n -> n.setVirtualEvidence(99, null),
            n -> n.setVirtualEvidence("nobody", null)),
        new Row("Cannot change target status for node 'A'", 0, n -> n.setTarget(0, false), n -> {
            n.setTarget(0, true);
            n.setTarget(0, true);
        }),
        engine(-2, "GetControlledValue", "Node 'B' has no controlled value", n -> n.getControlledValue(1),
            n -> n.getControlledValueId(1)),
        engine(-2, "ControlValue", "Node 'A' cannot be controlled while its descendant 'Q' holds evidence", n -> {
            n.setEvidence(2, 0);
            n.setControlledValue(0, 1);
        }),
        // Definitions: arrays are checked before the node.
        new Row(SIZE + "Q': expected 12 and got 11", 0, n -> n.setNodeDefinition(2, new double[11])),
        new Row(SIZE + "Q': expected 12 and got 13", 0, n -> n.setNodeDefinition(2, new double[13])),
        new Row("Node definition array cannot be null", 0, n -> n.setNodeDefinition(2, null),
            n -> n.setNodeDefinition(99, null)),
        // Entries that are no probabilities (or, for a utility, no finite number) are refused with a
        // message naming the node; the log is emptied first. Sums are not checked.
        new Row(DEFINITION + "Entry 0 of the table of node [A] is not a probability (-0.5)", -2,
            n -> n.setNodeDefinition(0, new double[] {-0.5, 1.5}),
            n -> n.setNodeDefinition("A", new double[] {-0.5, 1.5})),
        new Row(DEFINITION + "Entry 1 of the table of node [A] is not a probability (NaN)", -2,
            n -> n.setNodeDefinition(0, new double[] {0.5, Double.NaN})),
        new Row(DEFINITION + "Entry 11 of the table of node [U] is not a finite utility (inf)", -2, n -> {
            double[] utilities = new double[12];
            utilities[0] = -5;
            utilities[11] = Double.POSITIVE_INFINITY;
            n.setNodeDefinition(3, utilities);
        }),
        new Row(DEFINITION + "Entry 0 of the table of node [N] is not a probability (-0.1)", -2,
            n -> n.setNodeDefinition(5, new double[] {-0.1, 1.1, 0.5, 0.5, 0, 1, 0.5, 0.5})),
        new Row("VELOM error -2 in function SetHenrionProbabilities. \nEntry 1 of the table of node [N] is not a "
            + "probability (NaN)", -2,
            n -> n.setNoisyHenrionDefinition(5, new double[] {0.5, Double.NaN, 0.5, 0.5, 0, 1, 0.5, 0.5})),
        new Row("VELOM error -2 in function SetVirtualEvidence. \nEntry 0 of the virtual evidence of node [A] is not "
            + "a likelihood (NaN)", -2, n -> n.setVirtualEvidence(0, new double[] {Double.NaN, 0.5})),
        engine(-4, "SetVirtualEvidence", "Likelihood 0 of node 'A' (inf) is not within 0..1",
            n -> n.setVirtualEvidence(0, new double[] {Double.POSITIVE_INFINITY, 0})),
        engine(-4, "SetVirtualEvidence", "Likelihood 0 of node 'A' (-0.5) is not within 0..1",
            n -> n.setVirtualEvidence(0, new double[] {-0.5, 0.5})),
        engine(-2, "SetVirtualEvidence", "Node 'A' has 2 outcomes, and 3 likelihoods are given",
            n -> n.setVirtualEvidence(0, new double[] {0.2, 0.3, 0.5})),
        engine(-3, "SetVirtualEvidence", "The likelihoods of node 'A' are all zero",
            n -> n.setVirtualEvidence(0, new double[] {0, 0})),
        new Row("Cannot get node definition 'LIST' of node 'D' as an array of doubles", 0, n -> n.getNodeDefinition(4),
            n -> n.setNodeDefinition(4, new double[] {0.5, 0.5})),
        new Row("Node U has invalid definition type: TABLE", 0, n -> n.hasIntervals(3), n -> n.hasOutcomeIds(3),
            n -> n.setPointValues(3, new double[] {1, 2})),
        new Row("Invalid outcome index 0 for node 'U', which has no outcomes", 0, n -> n.deleteOutcome(3, 0)),
        new Row("NULL array returned from GetOutcomeIds", 0, n -> n.getOutcomeIds(3)),
        engine(-51, "AddOutcome", "Node 'U' of type TABLE has no outcomes", n -> n.addOutcome(3, "High")),
        engine(-2, "AddOutcome", "Outcome identifier 'State1' is already in use in node 'A'",
            n -> n.addOutcome(0, "State1")),
        // Noisy-MAX: a parent given by id is resolved before the node's type is checked.
        new Row("Node 'Q' must be of type NoisyMax", 0, n -> n.getNoisyParentStrengths(2, 5),
            n -> n.getNoisyParentStrengths(2, "B"), n -> n.setNoisyParentStrengths(2, 0, new int[] {1, 0}),
            n -> n.setNoisyParentStrengths(2, "A", new int[] {1, 0}), n -> n.getNoisyExpandedDefinition(2),
            n -> n.getNoisyHenrionDefinition(2), n -> n.setNoisyHenrionDefinition(2, new double[4])),
        new Row("Parent strenghts array cannot be null", 0, n -> n.setNoisyParentStrengths(2, 0, null),
            n -> n.setNoisyParentStrengths(99, 0, null), n -> n.setNoisyParentStrengths("Q", "A", null)),
        new Row("Henrion probabilities array cannot be null", 0, n -> n.setNoisyHenrionDefinition(2, null),
            n -> n.setNoisyHenrionDefinition(99, null)),
        new Row("Node 'A' is not a child of node 'B'", 0, n -> n.getNoisyParentStrengths(0, "B"),
            n -> n.setNoisyParentStrengths(0, "B", new int[] {0, 1})),
        new Row("Node 'A' is not a child of node 'Q'", 0, n -> n.getNoisyParentStrengths("A", "Q")),
        new Row("Node 'N' is not a child of node 'A'", 0, n -> n.getNoisyParentStrengths(5, "A")),
        new Row("Invalid parent index 1 for node N", 0, n -> n.getNoisyParentStrengths(5, 1)),
        new Row("Invalid parent strength array size for node 'N': expected 3 and got 2", 0,
            n -> n.setNoisyParentStrengths(5, 0, new int[] {1, 0})),
        engine(-4, "SetParentOutcomeStrengths",
            "The strengths of parent 0 of node 'N' must list each of the 3 outcomes of node 'B' once",
            n -> n.setNoisyParentStrengths(5, "B", new int[] {0, 0, 1})),
        new Row(SIZE + "N': expected 8 and got 6(the type of this node is NoisyMax -- you need to pass noisy weights "
            + "as parameter, including constrained columns)", 0, n -> n.setNodeDefinition(5, new double[6])),
        new Row("Invalid Henrion probabilities array size for node 'N': expected 8 and got 7", 0,
            n -> n.setNoisyHenrionDefinition(5, new double[7])),
        new Row("Value not valid - node 'B'", 0, n -> n.getNodeValue(1)),
        engine(-4, "GetMean", "The value of node 'B' is not valid: update the beliefs first",
            n -> withPoints(n).getNodeMean(1)),
        engine(-4, "GetStdDev", "The value of node 'B' is not valid: update the beliefs first",
            n -> withPoints(n).getNodeStdDev(1)),
        engine(-3, "GetMean", "Node 'B' has neither intervals nor point values to give a mean", n -> {
            n.updateBeliefs();
            n.getNodeMean(1);
        }),
        engine(-51, "GetTemporalMeanStdDev", "Node 'B' is not in the plate: it has no results per time slice",
            n -> n.getNodeTemporalMean(1), n -> n.getNodeTemporalStdDev(1)),
        new Row("Node 'Q' must be of type Equation", 0, n -> n.isValueDiscretized(2), n -> n.getNodeSampleStats(2),
            n -> n.getNodeSampleHistogram(2, 0.0, 1.0, 10), n -> n.getNodeSampleHistogram(2, 1.0, 1.0, 1)),
        new Row("Invalid node identifier: 'x'", 0, n -> n.annealedMap(new String[] {"A", "Q", "x"}, null)),
        new Row("MAP nodes array cannot be null", 0, n -> n.annealedMap((int[]) null, new AnnealedMapTuning()),
            n -> n.annealedMap((String[]) null, null)),
    };

    @Test
    void everyRefusalCarriesItsMessageAndCode() {
        for (Row row : ROWS) {
            for (int i = 0; i < row.calls().length; i++) {
                Call call = row.calls()[i];
                try (Network net = fixture()) {
                    // Leaves "Unknown File Format" in the log.
                    assertThrows(VELOMException.class, () -> net.writeFile("out"));
                    String where = row.message() + " (call " + i + ")";
                    VELOMException e = assertThrows(VELOMException.class, () -> call.accept(net), where);
                    assertEquals(row.message(), e.getMessage(), where);
                    assertEquals(row.code(), e.getErrorCode(), where);
                }
            }
        }
    }
}
