package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Refusals.engine;
import static velom.Refusals.row;

import org.junit.jupiter.api.Test;
import velom.learning.BkKnowledge;
import velom.learning.DataSet;
import velom.learning.PC;
import velom.learning.Pattern;

/** PC's options and patterns, a pattern's edges and checks, and the network made from one. */
class PcTest {
    static String edges(Pattern pattern) {
        StringBuilder text = new StringBuilder();
        for (int from = 0; from < pattern.getSize(); from++) {
            for (int to = 0; to < pattern.getSize(); to++) text.append(pattern.getEdge(from, to));
            text.append(' ');
        }
        return text.toString().trim();
    }

    @Test
    void patternEditsChecksAndRefusals() {
        try (Pattern empty = new Pattern(); Pattern p = new Pattern()) {
            assertFalse(empty.hasCycle());
            assertTrue(empty.isDAG());
            p.setSize(3);
            p.setEdge(0, 2, Pattern.DIRECTED);
            assertEquals(Pattern.DIRECTED, p.getEdge(0, 2));
            assertTrue(p.isDAG());
            p.setEdge(1, 2, Pattern.UNDIRECTED);
            p.setEdge(2, 1, Pattern.UNDIRECTED);
            assertFalse(p.isDAG());
            assertFalse(p.hasCycle());
            assertEquals("Pattern(3 nodes: 0->2 1-2)", p.toString());
            Refusals.check(() -> edges(p) + "|" + edges(empty),
                row("edge of an empty pattern", () -> empty.getEdge(0, 0), "Invalid edge index: 0"),
                row("from tested first", () -> p.getEdge(-1, 3), "Invalid edge index: -1"),
                row("to past the end", () -> p.getEdge(0, 3), "Invalid edge index: 3"),
                row("edge code 3", () -> p.setEdge(0, 2, 3), "Invalid edge type: 3"),
                row("edge code -1", () -> p.setEdge(0, 2, -1), "Invalid edge type: -1"),
                row("index before the code", () -> p.setEdge(0, 4, 7), "Invalid edge index: 4"),
                row("negative size", () -> p.setSize(-1), "Invalid pattern size: -1"));
            p.setEdge(1, 0, Pattern.DIRECTED);
            p.setSize(2);
            assertEquals("00 20", edges(p));
        }
    }

    @Test
    void pcFindsTheTwoDependentPairsAndTheirNetwork() {
        int[][] records = LearningData.chain(400);
        try (DataSet data = LearningData.of(LearningData.CHAIN_STATES, records); PC pc = new PC();
            DataSet one = LearningData.of(new int[] {2}, new int[][] {{0}, {1}, {1}})) {
            assertArrayEquals(new Object[] {8, 0, 0.05}, new Object[] {pc.getMaxAdjacency(), pc.getMaxSearchTime(),
                pc.getSignificance()});
            Refusals.check(() -> DataSetTest.contents(one), engine("one variable", () -> pc.learn(one), -1, "Learn",
                "PC: too few variables"));
            try (Pattern pattern = pc.learn(data)) {
                // V0 - V1 and V2 - V3, undirected: nothing orients them.
                assertEquals("0100 1000 0001 0010", edges(pattern));
                try (Network net = pattern.makeNetwork(data)) {
                    assertArrayEquals(new String[] {"V0", "V1", "V2", "V3"}, net.getAllNodeIds());
                    assertEquals(1, net.getParents("V0").length + net.getParents("V1").length);
                    assertEquals(1, net.getParents("V2").length + net.getParents("V3").length);
                }
                assertTrue(pattern.isDAG());
            }
            // Tiers orient the edges: a later tier never points to an earlier one.
            try (BkKnowledge bk = new BkKnowledge()) {
                bk.matchData(data);
                bk.setTier("V1", 1);
                bk.setTier("V3", 1);
                bk.setTier("V0", 2);
                bk.setTier("V2", 2);
                pc.setBkKnowledge(bk);
            }
            try (Pattern pattern = pc.learn(data)) {
                assertEquals("0000 2000 0000 0020", edges(pattern));
            }
            try (Pattern cycle = new Pattern()) {
                cycle.setSize(2);
                cycle.setEdge(0, 1, Pattern.DIRECTED);
                cycle.setEdge(1, 0, Pattern.DIRECTED);
                cycle.setSize(3);
                cycle.setEdge(1, 2, Pattern.DIRECTED);
                cycle.setEdge(2, 1, Pattern.NONE);
                cycle.setEdge(2, 0, Pattern.DIRECTED);
                cycle.setEdge(1, 0, Pattern.NONE);
                Refusals.check(() -> edges(cycle),
                    engine("directed cycle", () -> cycle.makeNetwork(data), -1, "MakeNetwork",
                        "The pattern holds a directed cycle"));
            }
        }
    }
}
