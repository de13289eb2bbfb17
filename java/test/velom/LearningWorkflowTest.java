package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.TreeSet;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.api.io.TempDir;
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
 * The learning workflow a Java program runs, on the public integer-coded samples: read the data
 * file, learn structures (Bayesian Search, PC made a network, TAN, naive Bayes), fit tables with
 * EM, cross-validate, and write the network and read it back. The learners' tables are checked
 * against counts taken from the file by this test, the validation against naive Bayes predictions
 * worked out here, and Bayesian Search against the arcs it learns from a letter-coded copy of the
 * file.
 */
class LearningWorkflowTest {
    @TempDir Path folder;

    static Path sharedFile(String relative) {
        String root = System.getProperty("velom.shared.data", "");
        Path file = Path.of(root, relative);
        Assumptions.assumeTrue(!root.isEmpty() && Files.isReadable(file),
            "shared data not found (" + file + "): set velom.shared.data to the shared data folder");
        return file;
    }

    /** The file's cells as written: a header line of ids, then comma-separated integer codes. */
    record Csv(String[] ids, int[][] codes) {
        static Csv read(Path file, int limit) throws IOException {
            List<String> lines = Files.readAllLines(file);
            int n = Math.min(limit, lines.size() - 1);
            int[][] codes = new int[n][];
            for (int r = 0; r < n; r++) codes[r] = Arrays.stream(lines.get(r + 1).split(",")).mapToInt(Integer::parseInt).toArray();
            return new Csv(lines.get(0).split(","), codes);
        }

        /** The first records of the file, as the codes or as letters 'a' + code. */
        Path write(Path file, int count, boolean letters) throws IOException {
            StringBuilder text = new StringBuilder(String.join(",", ids)).append('\n');
            for (int r = 0; r < count; r++) {
                text.append(Arrays.stream(codes[r]).mapToObj(k -> letters ? "" + (char) ('a' + k) : "" + k)
                    .collect(Collectors.joining(","))).append('\n');
            }
            return Files.writeString(file, text);
        }
    }

    static DataSet read(Path file) {
        DataSet data = new DataSet();
        data.readFile(file.toString(), null, -1, true, Float.NaN);
        return data;
    }

    /**
     * The records as the data set holds them, after checking them against the file: integer codes
     * are kept as they are, other texts become indices of the variable's state names.
     */
    static int[][] records(DataSet data, Csv csv) {
        int[][] records = new int[data.getRecordCount()][data.getVariableCount()];
        for (int v = 0; v < data.getVariableCount(); v++) {
            assertEquals(csv.ids()[v], data.getVariableId(v));
            List<String> names = List.of(data.getStateNames(v));
            for (int r = 0; r < records.length; r++) {
                records[r][v] = data.getInt(v, r);
                String text = names.isEmpty() ? Integer.toString(records[r][v]) : names.get(records[r][v]);
                assertEquals(Integer.toString(csv.codes()[r][v]), text, "variable " + v + " record " + r);
            }
        }
        return records;
    }

    /** The number of states of each variable: its largest value plus one (the samples use every code). */
    static int[] states(int[][] records) {
        int[] states = new int[records[0].length];
        for (int[] record : records) for (int v = 0; v < states.length; v++) states[v] = Math.max(states[v], record[v] + 1);
        return states;
    }

    /** Tables as counted, with nodes named by the variables' ids. */
    static void assertCountedTables(Network net, DataSet data, int[][] records) {
        int[] states = states(records);
        for (int v = 0; v < states.length; v++) {
            String id = data.getVariableId(v);
            int[] parents = Arrays.stream(net.getParents(id)).map(p -> data.findVariable(net.getNodeId(p))).toArray();
            assertArrayEquals(LearningData.familyFrequencies(states, records, v, parents), net.getNodeDefinition(id),
                1e-12, "table of " + id);
        }
    }

    static TreeSet<String> arcs(Network net) {
        TreeSet<String> arcs = new TreeSet<>();
        for (String id : net.getAllNodeIds()) for (int p : net.getParents(id)) arcs.add(net.getNodeId(p) + "->" + id);
        return arcs;
    }

    static Network learnBayesianSearch(DataSet data) {
        try (BayesianSearch bs = new BayesianSearch()) {
            bs.setRandSeed(17);
            bs.setIterationCount(2);
            return bs.learn(data);
        }
    }

    /**
     * The confusion matrix of naive Bayes cross validation worked out here: for each fold the
     * tables counted from the other folds' records, each record predicted as the class of largest
     * posterior given all its other cells (the lowest on a tie).
     */
    static int[][] naiveBayesConfusion(int[] states, int[][] records, int classVariable, int[] foldOf) {
        int c = classVariable, n = states[c];
        int[][] matrix = new int[n][n];
        for (int fold = 0; fold <= foldOf[records.length - 1]; fold++) {
            double[] classCounts = new double[n];
            double[][] featureCounts = new double[states.length][];
            for (int v = 0; v < states.length; v++) featureCounts[v] = new double[n * states[v]];
            for (int r = 0; r < records.length; r++) {
                if (foldOf[r] == fold) continue;
                classCounts[records[r][c]]++;
                for (int v = 0; v < states.length; v++) featureCounts[v][records[r][c] * states[v] + records[r][v]]++;
            }
            for (int r = 0; r < records.length; r++) {
                if (foldOf[r] != fold) continue;
                int best = 0;
                double bestLog = Double.NEGATIVE_INFINITY;
                for (int k = 0; k < n; k++) {
                    double log = Math.log(classCounts[k]);
                    for (int v = 0; v < states.length; v++) {
                        if (v != c) log += Math.log(featureCounts[v][k * states[v] + records[r][v]] / classCounts[k]);
                    }
                    if (log > bestLog) {
                        bestLog = log;
                        best = k;
                    }
                }
                matrix[records[r][c]][best]++;
            }
        }
        return matrix;
    }

    static EM countingEm() {
        EM em = new EM();
        em.setRandomizeParameters(false);
        em.setEqSampleSize(0);
        return em;
    }

    @ParameterizedTest
    @CsvSource({"datasets/asia_agrum_10k.csv, dyspnoea, true", "datasets/alarm_agrum_10k.csv, BP, false"})
    void workflow(String file, String classId, boolean leaveOneOut) throws IOException {
        Path path = sharedFile(file);
        Csv csv = Csv.read(path, Integer.MAX_VALUE);
        try (DataSet data = read(path)) {
            assertEquals(10000, data.getRecordCount());
            int[][] records = records(data, csv);
            int[] states = states(records);
            int classVariable = data.findVariable(classId);

            // Bayesian Search: the arcs of the letter-coded copy, and counted tables.
            try (Network net = learnBayesianSearch(data); DataSet letters = read(csv.write(folder.resolve("letters.csv"),
                csv.codes().length, true)); Network fromLetters = learnBayesianSearch(letters)) {
                assertFalse(arcs(net).isEmpty());
                assertEquals(arcs(fromLetters), arcs(net));
                assertCountedTables(net, data, records);
            }

            // PC made a network: its arcs are the pattern's edges.
            try (PC pc = new PC(); Pattern pattern = pc.learn(data); Network net = pattern.makeNetwork(data)) {
                assertArrayEquals(csv.ids(), net.getAllNodeIds());
                TreeSet<String> edges = new TreeSet<>();
                for (int x = 0; x < pattern.getSize(); x++) {
                    for (int y = 0; y < pattern.getSize(); y++) {
                        if (pattern.getEdge(x, y) == Pattern.DIRECTED) edges.add(csv.ids()[x] + "->" + csv.ids()[y]);
                    }
                }
                assertTrue(pattern.isDAG());
                assertEquals(edges, arcs(net));
            }

            // TAN: the class a parent of every other node; counted tables.
            try (TAN tan = new TAN()) {
                tan.setClassVariableId(classId);
                tan.setRandSeed(5);
                try (Network net = tan.learn(data)) {
                    for (String id : csv.ids()) {
                        if (!id.equals(classId)) {
                            assertTrue(Arrays.stream(net.getParents(id)).anyMatch(p -> net.getNodeId(p).equals(classId)), id);
                        }
                    }
                    assertEquals(2 * (csv.ids().length - 1) - 1, arcs(net).size());
                    assertCountedTables(net, data, records);
                }
            }

            // Naive Bayes, its tables blurred and fitted again by EM, then validated and saved.
            try (NaiveBayes nb = new NaiveBayes(); EM em = countingEm()) {
                nb.setClassVariableId(classId);
                try (Network net = nb.learn(data)) {
                    assertEquals(csv.ids().length - 1, arcs(net).size());
                    assertCountedTables(net, data, records);
                    for (String id : csv.ids()) {
                        double[] uniform = new double[net.getNodeDefinition(id).length];
                        Arrays.fill(uniform, 1.0 / net.getOutcomeCount(id));
                        net.setNodeDefinition(id, uniform);
                    }
                    DataMatch[] matching = data.matchNetwork(net);
                    em.learn(data, net, matching, (int[]) null);
                    assertCountedTables(net, data, records);
                    double logLikelihood = 0;
                    for (int[] r : records) {
                        for (int v = 0; v < states.length; v++) {
                            double[] table = net.getNodeDefinition(csv.ids()[v]);
                            logLikelihood += Math.log(v == classVariable ? table[r[v]] : table[r[classVariable] * states[v] + r[v]]);
                        }
                    }
                    assertEquals(logLikelihood, em.getLastScore(), 1e-9 * Math.abs(logLikelihood));

                    try (Validator validator = new Validator(net, data, matching)) {
                        validator.addClassNode(classId);
                        validator.kFold(em, 5, -1);
                        int[] foldOf = new int[records.length];
                        Arrays.setAll(foldOf, r -> r / (records.length / 5));
                        int[][] expected = naiveBayesConfusion(states, records, classVariable, foldOf);
                        assertArrayEquals(expected, validator.getConfusionMatrix(classId));
                        for (int k = 0; k < states[classVariable]; k++) {
                            double rowTotal = Arrays.stream(expected[k]).sum();
                            assertEquals(expected[k][k] / rowTotal, validator.getAccuracy(classId, k), 1e-12);
                        }
                    }

                    Path saved = folder.resolve("learned.xzun");
                    net.writeFile(saved.toString());
                    try (Network reread = new Network()) {
                        reread.readFile(saved.toString());
                        assertEquals(arcs(net), arcs(reread));
                        for (String id : csv.ids()) {
                            assertArrayEquals(net.getNodeDefinition(id), reread.getNodeDefinition(id), 1e-12, id);
                        }
                    }
                }
            }
        }

        // Leave-one-out on the first 300 records. Of alarm's, some families have no record in a
        // fold; EM keeps such rows from its start tables, which the hand predictions do not follow.
        if (!leaveOneOut) return;
        try (DataSet first = read(csv.write(folder.resolve("first.csv"), 300, false)); NaiveBayes nb = new NaiveBayes();
            EM em = countingEm()) {
            nb.setClassVariableId(classId);
            int[][] records = records(first, new Csv(csv.ids(), Arrays.copyOf(csv.codes(), 300)));
            try (Network net = nb.learn(first); Validator validator = new Validator(net, first, first.matchNetwork(net))) {
                validator.addClassNode(classId);
                validator.leaveOneOut(em);
                int[] alone = new int[records.length];
                Arrays.setAll(alone, r -> r);
                assertArrayEquals(naiveBayesConfusion(states(records), records, first.findVariable(classId), alone),
                    validator.getConfusionMatrix(classId));
            }
        }
    }
}
