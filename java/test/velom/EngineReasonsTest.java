package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Refusals.engine;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Supplier;
import java.util.regex.Matcher;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import velom.learning.BayesianSearch;
import velom.learning.DataMatch;
import velom.learning.DataSet;
import velom.learning.EM;
import velom.learning.NaiveBayes;
import velom.learning.PC;
import velom.learning.Pattern;
import velom.learning.TAN;
import velom.learning.Validator;

/**
 * The reason of an engine refusal reaches the exception for every class, not the status alone:
 * the messages the engine logged during the call (each after a newline), the text a learner
 * returned, or, where the engine gives none, the binding's own. A message an earlier call left in
 * the network's log is not repeated. A cross validation whose EM fails in a fold carries EM's own
 * message, which the engine logged on the fold's copy of the network.
 */
class EngineReasonsTest {
    /**
     * Eight records of the integer-coded columns a, c and one more, b: continuous (cells 0.5 r)
     * or, with continuous false, integer-coded with its fourth cell missing.
     */
    static DataSet records(boolean continuous) {
        DataSet data = new DataSet();
        data.addIntVariable("a", -1);
        if (continuous) {
            data.addFloatVariable("b", Float.NaN);
        } else {
            data.addIntVariable("b", -1);
        }
        data.addIntVariable("c", -1);
        for (int r = 0; r < 8; r++) {
            data.addEmptyRecord();
            data.setInt(0, r, r % 2);
            if (continuous) {
                data.setFloat(1, r, r * 0.5f);
            } else if (r != 3) {
                data.setInt(1, r, r / 2 % 2);
            }
            data.setInt(2, r, r / 4 % 2);
        }
        return data;
    }

    /** The network with "Unknown File Format" left in its log by a failed write. */
    static Network withEarlierFailure(Network net) {
        assertThrows(VELOMException.class, () -> net.writeFile("out"));
        return net;
    }

    /** C -> F of {@link ValidatorTest#classifier()} with F a noisy adder, which EM cannot learn. */
    static Network withNoisyAdder() {
        Network net = ValidatorTest.classifier();
        net.setNodeType("F", NodeType.NOISY_ADDER.code());
        return withEarlierFailure(net);
    }

    /** The equation node E, bounded to 0..1 and never updated: it holds no samples. */
    static Network withEquation(Network net) {
        net.addNode(NodeType.EQUATION.code(), "E");
        net.setNodeEquationBounds("E", 0, 1);
        return net;
    }

    /** Column i matched to node i. */
    static final DataMatch[] identity = {new DataMatch(0, 0, 0), new DataMatch(1, 1, 0)};

    @Test
    void everyRefusalCarriesItsReason() {
        try (DataSet mixed = records(true); DataSet missing = records(false); NaiveBayes nb = new NaiveBayes();
            TAN tan = new TAN(); PC pc = new PC(); BayesianSearch bs = new BayesianSearch(); EM em = new EM();
            Network diagram = withEarlierFailure(ValueOfInfoTest.twoDecisions());
            ValueOfInfo voi = new ValueOfInfo(diagram);
            Network bare = withEarlierFailure(Fixtures.networkOf("A", "B"));
            DiagNetwork diagnosis = new DiagNetwork(bare);
            Network classifier = withEarlierFailure(ValidatorTest.classifier()); DataSet data = ValidatorTest.records();
            Validator validator = new Validator(classifier, data, data.matchNetwork(classifier));
            Network adder = withNoisyAdder(); Validator folds = new Validator(adder, data, data.matchNetwork(adder));
            Pattern wide = new Pattern(); Network equation = withEquation(withEarlierFailure(Fixtures.networkOf("A")));
            Network counted = withEarlierFailure(ValidatorTest.classifier());
            DataSet beyond = ValidatorTest.records(new int[][] {{2, 0}, {2, 1}, {2, 0}, {2, 1}});
            Validator beyondFolds = new Validator(counted, beyond, identity)) {
            beyondFolds.addClassNode("C");
            folds.addClassNode("C");
            wide.setSize(4);
            nb.setClassVariableId("a");
            tan.setClassVariableId("a");
            validator.addClassNode("C");
            Refusals.check(() -> DataSetTest.contents(mixed) + DataSetTest.contents(missing),
                engine("naive Bayes, continuous column", () -> nb.learn(mixed), -1, "Learn",
                    "\nNaive Bayes: mixture of discrete and continuous variables is not allowed; variable: b"),
                engine("TAN, continuous column", () -> tan.learn(mixed), -1, "Learn",
                    "\nTAN: continous variables not allowed; variable: b"),
                engine("TAN, missing value", () -> tan.learn(missing), -1, "Learn",
                    "\nTAN: missing values not allowed; variable: b"),
                engine("Bayesian Search, missing value", () -> bs.learn(missing), -1, "Learn",
                    "\nBS: missing values not allowed; variable: b"),
                // PC returns its reason as a text rather than logging it.
                engine("PC, continuous column", () -> pc.learn(mixed), -1, "Learn",
                    "PC: a mix of continuous and discrete variables is not allowed"),
                engine("PC, missing value", () -> pc.learn(missing), -1, "Learn", "PC: missing values not allowed"),
                // The engine would name the unset decision by its handle -1: the binding says what is missing.
                engine("value of information without a decision", voi::update, -2, "Update",
                    "No decision is set; choose one with setDecision"),
                engine("diagnosis without faults", diagnosis::update, -2, "UpdateTestStrengths",
                    "\nNo fault is pursued"),
                engine("ten folds of twelve integer-coded records", () -> validator.kFold(em, 10, 1), -1, "KFold",
                    "\nInvalid fold count"),
                // Refusals the engine logs nothing for: the binding names the cause and the values.
                engine("a node id in use", () -> bare.addNode(NodeType.CPT.code(), "B"), -2, "AddNode",
                    "Node identifier 'B' is already in use"),
                engine("an arc that is not there", () -> bare.deleteArc("B", "A"), -2, "RemoveArc",
                    "There is no arc from 'B' to 'A'"),
                engine("an XML file in a folder that is not there", () -> bare.writeFile("/nonexistent/velom/net.xzun"),
                    -103, "WriteFile", "Cannot write the file: /nonexistent/velom/net.xzun"),
                engine("a network without plate nodes", bare::unroll, -2, "UnrollNetwork",
                    "The network has no temporal structure to unroll"),
                engine("a state that is no fault", () -> diagnosis.getFaultIndex("A", "State1"), -2, "FindFault",
                    "Outcome 'State1' of node 'A' is not a fault"),
                engine("a curve of a node that is no class node", () -> validator.getROC("F", 0), -30, "GetROC",
                    "Node 'F' is not a class node"),
                engine("a histogram of a node without samples", () -> equation.getNodeSampleHistogram("E", 0, 1, 4), -4,
                    "GetHistogram", "The value of node 'E' holds no samples: it is not valid or is discretized"),
                engine("a value outside the intervals", () -> {
                    equation.setIntervals("A", new double[] {0, 1, 2}, false);
                    equation.setContEvidence("A", 5);
                }, -2, "SetEvidence", "The value 5 is outside the intervals of node 'A'"),
                engine("a column of one value", () -> {
                    try (DataSet same = ValidatorTest.records(new int[][] {{1, 0}, {1, 1}, {1, 0}})) {
                        same.discretize(0, DataSet.DISCRETIZE_EQUAL_WIDTH, 2, null);
                    }
                }, -2, "Discretize", "The values of variable 'C' are all the same: they cannot be split into intervals"),
                engine("a pattern wider than the data", () -> wide.makeNetwork(data), -1, "MakeNetwork",
                    "The pattern has 4 variables, and the data set only 2"),
                // EM's message went to the fold's copy of the network: the user's network now has it too.
                engine("EM failing in every fold", () -> folds.kFold(em, 3, 1), -51, "KFold",
                    "\nEM: non-fixed deterministic and Noisy Adder nodes not supported"
                        + "\nEM failed during cross validation"),
                // Counting complete records refuses a class coded 2 for a node of two outcomes, naming the
                // first record, in EM itself and in each fold's training records.
                engine("EM counting a cell past the outcomes", () -> em.learn(beyond, counted, identity, (int[]) null),
                    -2, "Learn", "\nEM: can't set evidence in record 1 for node C"),
                engine("folds counting a cell past the outcomes", () -> beyondFolds.kFold(em, 2, 1), -2, "KFold",
                    "\nEM: can't set evidence in record 1 for node C\nEM failed during cross validation"));
        }
    }

    /** The machine's physical memory in bytes: MemTotal of /proc/meminfo, given in KiB. */
    static long physicalMemory() throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/meminfo"))) {
            if (line.startsWith("MemTotal:")) {
                return 1024 * Long.parseLong(line.replaceAll("[^0-9]", ""));
            }
        }
        throw new AssertionError("/proc/meminfo gives no MemTotal");
    }

    /**
     * A count whose table could not fit in the machine's memory is refused with -42 and a reason naming the count,
     * the bytes it would need and the bytes of physical memory, the object left as it was. The need of a pattern
     * of 10^6 variables is exact: 10^12 int cells and 10^6 rows of three pointers, 4,000,024,000,000 bytes; a
     * discretization into 2^31 - 1 intervals needs at least one double per interval.
     */
    @Test
    void countsPastMemoryNameWhatTheyWouldNeed() throws IOException {
        long memory = physicalMemory();
        String limit = " bytes, more than the " + memory + " bytes of physical memory";
        try (Pattern pattern = new Pattern(); DataSet data = ValidatorTest.records();
            Network net = withEquation(withEarlierFailure(Fixtures.networkOf("A")))) {
            pattern.setSize(3);
            net.setNodeEquationUniformDiscretization("E", 4);
            record Row(String operation, Executable call, Supplier<String> state, String request) {}
            List<Row> rows = new ArrayList<>(List.of(
                new Row("SetSize", () -> pattern.setSize(1_000_000), () -> "size " + pattern.getSize(),
                    "A pattern of 1000000 variables")));
            // Each interval takes a bound and a named state, above 64 bytes: on a machine whose memory holds
            // 2^31 - 1 of them the count would be taken, and the discretization tried, so these rows are left out.
            if (memory < 64L * Integer.MAX_VALUE) {
                rows.add(new Row("Discretize",
                    () -> data.discretize(0, DataSet.DISCRETIZE_EQUAL_WIDTH, Integer.MAX_VALUE, "c"),
                    () -> DataSetTest.contents(data), "A discretization into 2147483647 intervals"));
                rows.add(new Row("SetUniformDiscIntervals",
                    () -> net.setNodeEquationUniformDiscretization("E", Integer.MAX_VALUE),
                    () -> java.util.Arrays.toString(net.getNodeEquationDiscretization("E")),
                    "A discretization of node 'E' into 2147483647 intervals"));
            }
            for (Row row : rows) {
                String before = row.state().get();
                VELOMException e = assertThrows(VELOMException.class, row.call(), row.operation());
                assertEquals(-42, e.getErrorCode(), row.operation());
                Matcher message = java.util.regex.Pattern.compile(
                    java.util.regex.Pattern.quote("VELOM error -42 in function " + row.operation() + ". "
                        + row.request() + " would need ") + "([0-9]+)" + java.util.regex.Pattern.quote(limit))
                    .matcher(e.getMessage());
                assertTrue(message.matches(), row.operation() + ": " + e.getMessage());
                long need = Long.parseLong(message.group(1));
                assertTrue(need > memory, row.operation() + " needs " + need);
                if (row.operation().equals("SetSize")) {
                    assertEquals(4_000_024_000_000L, need);
                } else {
                    assertTrue(need >= 8L * Integer.MAX_VALUE, row.operation() + " needs " + need);
                }
                assertEquals(before, row.state().get(), row.operation() + " changed the state");
            }
        }
    }
}
