package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.LearningData.CHAIN_STATES;
import static velom.Refusals.engine;
import static velom.Refusals.row;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import velom.learning.BayesianSearch;
import velom.learning.BkKnowledge;
import velom.learning.DataMatch;
import velom.learning.DataSet;
import velom.learning.EM;
import velom.learning.GreedyThickThinning;
import velom.learning.NaiveBayes;
import velom.learning.TAN;

/** The learners' options, background knowledge, and the networks and tables they learn, against counted values. */
class LearnersTest {
    /** Class V1 (2 states), features V0 (2 states) and V2 (3 states). */
    static final int[] NB_STATES = {2, 2, 3};
    static final int[][] NB_RECORDS = {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {0, 0, 2}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1},
        {0, 1, 2}, {0, 0, 0}};

    static String arcs(Network net) {
        StringBuilder text = new StringBuilder();
        for (String id : net.getAllNodeIds()) {
            for (int parent : net.getParents(id)) text.append(net.getNodeId(parent)).append("->").append(id).append(' ');
        }
        return text.toString().trim();
    }

    static List<String> parentIds(Network net, String node) {
        return Arrays.stream(net.getParents(node)).mapToObj(net::getNodeId).sorted().toList();
    }

    @Test
    void optionDefaultsAndStoredValues() {
        try (BayesianSearch bs = new BayesianSearch(); GreedyThickThinning gtt = new GreedyThickThinning();
            TAN tan = new TAN(); NaiveBayes nb = new NaiveBayes(); EM em = new EM()) {
            assertArrayEquals(new Object[] {5, 0, 20, 50, 0, 0.1, 0.001, 5},
                new Object[] {bs.getMaxParents(), bs.getMaxSearchTime(), bs.getIterationCount(), bs.getPriorSampleSize(),
                    bs.getRandSeed(), bs.getLinkProbability(), bs.getPriorLinkProbability(), gtt.getMaxParents()});
            assertArrayEquals(new Object[] {"", 0, 0, ""},
                new Object[] {tan.getClassVariableId(), tan.getMaxSearchTime(), tan.getRandSeed(), nb.getClassVariableId()});
            bs.setMaxParents(-3);
            bs.setMaxSearchTime(7);
            bs.setIterationCount(2);
            bs.setPriorSampleSize(9);
            bs.setRandSeed(-4);
            bs.setLinkProbability(2.5);
            bs.setPriorLinkProbability(-1);
            gtt.setMaxParents(0);
            tan.setClassVariableId("kl\u00e4sse");
            tan.setMaxSearchTime(-1);
            tan.setRandSeed(12);
            nb.setClassVariableId("c");
            assertArrayEquals(new Object[] {-3, 7, 2, 9, -4, 2.5, -1.0, 0, "kl\u00e4sse", -1, 12, "c"},
                new Object[] {bs.getMaxParents(), bs.getMaxSearchTime(), bs.getIterationCount(), bs.getPriorSampleSize(),
                    bs.getRandSeed(), bs.getLinkProbability(), bs.getPriorLinkProbability(), gtt.getMaxParents(),
                    tan.getClassVariableId(), tan.getMaxSearchTime(), tan.getRandSeed(), nb.getClassVariableId()});

            // EM: randomize on, then the rules that tie the sample size to the start tables.
            assertArrayEquals(new Object[] {true, false, 0, false, true, 0},
                new Object[] {em.getRandomizeParameters(), em.getUniformizeParameters(), em.getSeed(), em.getRelevance(),
                    em.getAutoSlices(), em.getEqSampleSize()});
            em.setEqSampleSize(10);
            assertEquals(0, em.getEqSampleSize());
            em.setRandomizeParameters(false);
            assertEquals(0, em.getEqSampleSize());
            em.setEqSampleSize(10);
            assertEquals(10, em.getEqSampleSize());
            em.setUniformizeParameters(true);
            assertArrayEquals(new Object[] {false, true, 1}, new Object[] {em.getRandomizeParameters(),
                em.getUniformizeParameters(), em.getEqSampleSize()});
            em.setRandomizeParameters(true);
            assertArrayEquals(new Object[] {true, false, 1}, new Object[] {em.getRandomizeParameters(),
                em.getUniformizeParameters(), em.getEqSampleSize()});
            em.setSeed(-9);
            em.setRelevance(true);
            em.setAutoSlices(false);
            assertArrayEquals(new Object[] {-9, true, false}, new Object[] {em.getSeed(), em.getRelevance(),
                em.getAutoSlices()});
        }
    }

    @Test
    void backgroundKnowledgeEditsAndRefusals() {
        try (BkKnowledge empty = new BkKnowledge(); BkKnowledge bk = new BkKnowledge()) {
            // Without variables any pair of non-negative indices is taken.
            empty.addForcedArc(7, 3);
            assertEquals(0, empty.getVariableCount());
            for (String id : new String[] {"x", "y", "z"}) bk.addVariable(id);
            bk.addForcedArc(0, 1);
            bk.addForbiddenArc(0, 1);
            bk.addForcedArc("x", "z");
            bk.addForbiddenArc(2, 2);
            bk.setTier("y", 3);
            bk.setTier(1, 4);
            bk.setTier(2, -1);
            assertArrayEquals(new int[] {1, 2}, bk.getForcedChildren(0));
            assertArrayEquals(new int[] {1}, bk.getForbiddenChildren(0));
            assertArrayEquals(new int[] {2}, bk.getForbiddenChildren(2));
            assertArrayEquals(new int[] {0, 4, -1}, new int[] {bk.getTier(0), bk.getTier("y"), bk.getTier(2)});
            assertArrayEquals(new Object[] {"z", 2, -1}, new Object[] {bk.getVariableId(2), bk.findVariable("z"),
                bk.findVariable("w")});
            java.util.function.Supplier<String> state = () -> bk.getVariableCount() + " "
                + Arrays.toString(bk.getForcedChildren(0)) + Arrays.toString(bk.getForbiddenChildren(0))
                + Arrays.toString(bk.getForcedChildren(1)) + bk.getTier(0) + bk.getTier(1) + bk.getTier(2);
            Refusals.check(state,
                row("children past the variables", () -> empty.getForcedChildren(7), "Invalid variable index: 7"),
                row("arc end past the variables", () -> bk.addForbiddenArc(1, 3), "Invalid variable index for arc end: 3"),
                row("negative arc start", () -> bk.addForbiddenArc(-1, 0), "Invalid variable index for arc start: -1"),
                row("start tested first", () -> bk.addForcedArc(5, -5), "Invalid variable index for arc start: 5"),
                row("forced arc twice", () -> bk.addForcedArc(0, 1), "Arc between variables 0 and 1 already exists."),
                row("forbidden arc twice by id", () -> bk.addForbiddenArc("x", "y"),
                    "Arc between variables 0 and 1 already exists."),
                row("absent start id", () -> bk.addForcedArc("w", "v"), "Invalid variable id: 'w'"),
                row("absent end id", () -> bk.addForcedArc("x", "v"), "Invalid variable id: 'v'"),
                row("tier of an absent id", () -> bk.getTier("w"), "Invalid variable id: 'w'"),
                row("tier of -1", () -> bk.setTier(-1, 0), "Invalid variable index: -1"),
                row("id past the end", () -> bk.getVariableId(3), "Invalid variable index: 3"),
                row("duplicate variable", () -> bk.addVariable("y"), "Duplicate variable id: y"),
                row("null id", () -> bk.findVariable(null), "Unexpected null Java string."));
        }
    }

    @Test
    void backgroundKnowledgeFileRoundTrip(@TempDir Path folder) throws IOException {
        Path file = folder.resolve("knowledge.xml");
        try (BkKnowledge bk = new BkKnowledge(); BkKnowledge read = new BkKnowledge()) {
            bk.addVariable("x");
            bk.addVariable("y");
            bk.setTier("y", 1);
            bk.addForcedArc("x", "y");
            bk.addForbiddenArc("y", "x");
            bk.writeFile(file.toString());
            // Each new variable 72 x 36, 10 units below the lowest edge of those placed.
            String text = Files.readString(file);
            assertTrue(text.contains("position=\"10 10 82 46\"") && text.contains("position=\"10 92 82 128\""), text);
            read.readFile(file.toString());
            assertArrayEquals(new Object[] {2, "x", "y", 0, 1}, new Object[] {read.getVariableCount(), read.getVariableId(0),
                read.getVariableId(1), read.getTier(0), read.getTier(1)});
            assertArrayEquals(new int[] {1}, read.getForcedChildren(0));
            assertArrayEquals(new int[] {0}, read.getForbiddenChildren(1));
            Path missing = folder.resolve("none.xml");
            Refusals.check(() -> read.getVariableCount() + Arrays.toString(read.getForcedChildren(0)),
                engine("unwritable", () -> read.writeFile(folder.resolve("no/such/folder.xml").toString()), -103,
                    "WriteFile", "Cannot write the file: " + folder.resolve("no/such/folder.xml")));
            VELOMException refused = assertThrows(VELOMException.class, () -> read.readFile(missing.toString()));
            assertEquals(Status.FILE_IO_FAILED.code(), refused.getErrorCode());
            assertTrue(refused.getMessage().startsWith("VELOM error -103 in function ReadFile. "), refused.getMessage());
        }
    }

    @Test
    void naiveBayesTablesAreTheCountsAndTheDataSetIsLeftAlone() {
        try (DataSet data = LearningData.of(NB_STATES, NB_RECORDS); NaiveBayes nb = new NaiveBayes()) {
            String before = DataSetTest.contents(data);
            Refusals.check(() -> DataSetTest.contents(data) + nb.getClassVariableId(),
                engine("no class id", () -> nb.learn(data), -2, "Learn", "\nNaiveBayes: class variable not found: "),
                row("null data set", () -> nb.learn(null), "Unexpected null object argument."));
            nb.setClassVariableId("Nobody");
            Refusals.check(() -> DataSetTest.contents(data), engine("absent class", () -> nb.learn(data), -2, "Learn",
                "\nNaiveBayes: class variable not found: Nobody"));
            nb.setClassVariableId("V1");
            try (Network net = nb.learn(data)) {
                assertEquals("V1->V0 V1->V2", arcs(net));
                // Hand counts: class 5 of 9 in state 0; V0 | class 0: 4 of 5, | class 1: 1 of 4.
                assertArrayEquals(new double[] {4.0 / 5, 1.0 / 5, 1.0 / 4, 3.0 / 4}, net.getNodeDefinition("V0"), 1e-12);
                assertArrayEquals(new double[] {5.0 / 9, 4.0 / 9}, net.getNodeDefinition("V1"), 1e-12);
                assertArrayEquals(new double[] {2.0 / 5, 1.0 / 5, 2.0 / 5, 1.0 / 4, 2.0 / 4, 1.0 / 4},
                    net.getNodeDefinition("V2"), 1e-12);
                assertArrayEquals(new String[] {"s2_0", "s2_1", "s2_2"}, net.getOutcomeIds("V2"));
            }
            assertEquals(before, DataSetTest.contents(data));
        }
    }

    @Test
    void tanMakesTheClassAParentOfAllAndRepeatsWithTheSeed() {
        int[][] records = LearningData.chain(120);
        try (DataSet data = LearningData.of(CHAIN_STATES, records); TAN tan = new TAN()) {
            tan.setRandSeed(3);
            tan.setClassVariableId("V9");
            Refusals.check(() -> DataSetTest.contents(data), engine("absent class", () -> tan.learn(data), -30, "Learn",
                "\nTAN: class variable not found - V9"));
            tan.setClassVariableId("V0");
            try (Network first = tan.learn(data); Network second = tan.learn(data)) {
                assertNotSame(first, second);
                assertEquals(arcs(first), arcs(second));
                for (String id : new String[] {"V1", "V2", "V3"}) assertTrue(parentIds(first, id).contains("V0"), arcs(first));
                // A tree over the three others: two arcs besides the class's three.
                assertEquals(5, arcs(first).split(" ").length, arcs(first));
                LearningData.assertTablesAreFrequencies(first, CHAIN_STATES, records);
            }
        }
    }

    @Test
    void bayesianSearchFindsTheDependenciesAndObeysBackgroundKnowledgeByCopy() {
        int[][] records = LearningData.chain(400);
        try (DataSet data = LearningData.of(CHAIN_STATES, records); BayesianSearch bs = new BayesianSearch();
            BkKnowledge bk = new BkKnowledge(); DataSet tiny = LearningData.of(new int[] {2, 2}, new int[][] {{0, 1}})) {
            bs.setRandSeed(11);
            bs.setIterationCount(5);
            Refusals.check(() -> bs.getLastScore() + DataSetTest.contents(tiny),
                engine("too few records", () -> bs.learn(tiny), -1, "Learn",
                    "\nBS: too few data points (at least 3 needed)\n"));
            double plainScore;
            try (Network net = bs.learn(data)) {
                plainScore = bs.getLastScore();
                assertTrue(plainScore < 0, "score " + plainScore);
                assertEquals(1, parentIds(net, "V0").size() + parentIds(net, "V1").size(), arcs(net));
                assertEquals(1, parentIds(net, "V2").size() + parentIds(net, "V3").size(), arcs(net));
                LearningData.assertTablesAreFrequencies(net, CHAIN_STATES, records);
            }
            // Forbidding both directions between V0 and V1 and forcing V2 -> V0.
            bk.matchData(data);
            assertEquals(4, bk.getVariableCount());
            bk.addForbiddenArc("V0", "V1");
            bk.addForbiddenArc("V1", "V0");
            bk.addForcedArc("V2", "V0");
            assertEquals(0, bs.getBkKnowledge().getVariableCount());
            bs.setBkKnowledge(bk);
            // Changes after the copy do not reach the learner.
            bk.addForcedArc("V3", "V1");
            try (BkKnowledge held = bs.getBkKnowledge(); Network net = bs.learn(data)) {
                assertArrayEquals(new int[] {}, held.getForcedChildren(3));
                assertEquals(List.of("V2"), parentIds(net, "V0"));
                assertFalse(parentIds(net, "V1").contains("V0"), arcs(net));
                assertFalse(parentIds(net, "V1").contains("V3"), arcs(net));
                assertTrue(bs.getLastScore() < plainScore, bs.getLastScore() + " vs " + plainScore);
                LearningData.assertTablesAreFrequencies(net, CHAIN_STATES, records);
            }
        }
    }

    @Test
    void greedyThickThinningLearnsUnderForcedArcs() {
        int[][] records = LearningData.chain(400);
        try (DataSet data = LearningData.of(CHAIN_STATES, records); GreedyThickThinning gtt = new GreedyThickThinning();
            BkKnowledge bk = new BkKnowledge()) {
            bk.matchData(data);
            bk.addForcedArc(3, 0);
            gtt.setBkKnowledge(bk);
            try (Network net = gtt.learn(data)) {
                assertTrue(parentIds(net, "V0").contains("V3"), arcs(net));
                assertEquals(1, net.getParents("V1").length + net.getChildren("V1").length, arcs(net));
                LearningData.assertTablesAreFrequencies(net, CHAIN_STATES, records);
            }
        }
    }

    @Test
    void emLearnsTheCountsOfCompleteDataAndKeepsFixedNodes() {
        try (DataSet data = LearningData.of(NB_STATES, NB_RECORDS); NaiveBayes nb = new NaiveBayes(); EM em = new EM()) {
            nb.setClassVariableId("V1");
            try (Network net = nb.learn(data)) {
                double[] fixedTable = {0.5, 0.5, 0.25, 0.75};
                net.setNodeDefinition("V0", fixedTable);
                net.setNodeDefinition("V2", new double[] {1, 0, 0, 0, 1, 0});
                net.setNodeDefinition("V1", new double[] {0.5, 0.5});
                DataMatch[] matching = data.matchNetwork(net);
                em.setRandomizeParameters(false);
                em.setEqSampleSize(0);
                String tables = Arrays.toString(net.getNodeDefinition("V1")) + Arrays.toString(net.getNodeDefinition("V2"));
                Refusals.check(() -> tables + em.getLastScore(),
                    row("no matching", () -> em.learn(data, net, new DataMatch[0], (int[]) null), "No matching specified"),
                    row("null matching", () -> em.learn(data, net, null, (String[]) null), "No matching specified"),
                    row("absent fixed id", () -> em.learn(data, net, matching, new String[] {"Nobody"}),
                        "Invalid node identifier: 'Nobody'"),
                    engine("bad fixed handle", () -> em.learn(data, net, matching, new int[] {0, 9}), -2, "Learn",
                        "\nEM: Invalid fixed node handle at index 1"));
                em.learn(data, net, matching, new String[] {"V0"});
                assertArrayEquals(fixedTable, net.getNodeDefinition("V0"), 0);
                assertArrayEquals(new double[] {5.0 / 9, 4.0 / 9}, net.getNodeDefinition("V1"), 1e-9);
                assertArrayEquals(new double[] {2.0 / 5, 1.0 / 5, 2.0 / 5, 1.0 / 4, 2.0 / 4, 1.0 / 4},
                    net.getNodeDefinition("V2"), 1e-9);
                // The log-likelihood of the records under the learned tables, V0's kept ones included.
                double expected = 0;
                for (int[] r : NB_RECORDS) {
                    expected += Math.log(net.getNodeDefinition("V1")[r[1]] * fixedTable[r[1] * 2 + r[0]]
                        * net.getNodeDefinition("V2")[r[1] * 3 + r[2]]);
                }
                assertEquals(expected, em.getLastScore(), 1e-9);
            }
        }
    }
}
