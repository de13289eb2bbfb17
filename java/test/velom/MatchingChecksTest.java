package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Refusals.engine;
import static velom.Refusals.row;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;
import velom.learning.BayesianSearch;
import velom.learning.DataMatch;
import velom.learning.DataSet;
import velom.learning.EM;
import velom.learning.Validator;

/** Matchings that point outside the data set or the network are refused before a learner reads a cell. */
class MatchingChecksTest {
    static final int[] STATES = {2, 2};
    static final int[][] RECORDS = {{0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}};

    /** A matching of V0 to node 0 and V1 to node 1, with entry 1 replaced. */
    static DataMatch[] withSecond(DataMatch bad) {
        return new DataMatch[] {new DataMatch(0, 0, 0), bad};
    }

    @Test
    void everyLearnerRefusesEntriesOutsideTheDataOrTheNetwork() {
        String columns = "column %d is not a column of the data set, which has 2 columns";
        Object[][] cases = {
            {new DataMatch(2, 1, 0), String.format(columns, 2)},
            {new DataMatch(999, 1, 0), String.format(columns, 999)},
            {new DataMatch(-1000000, 1, 0), String.format(columns, -1000000)},
            {new DataMatch(1, 999, 0), "node 999 is not a node of the network"},
            {new DataMatch(1, -1, 0), "node -1 is not a node of the network"},
            {new DataMatch(1, 2, 0), "node 2 is not a node of the network"},  // deleted
            {new DataMatch(1, 1, 999), "slice 999 given for node 'V1', which is not a plate node"},
            {new DataMatch(1, 1, -1), "slice -1 given for node 'V1', which is not a plate node"},
        };
        try (DataSet data = LearningData.of(STATES, RECORDS); Network net = Fixtures.networkOf("V0", "V1", "Gone");
            EM em = new EM(); InstanceCounts counts = new InstanceCounts()) {
            net.deleteNode(2);
            net.addArc(0, 1);
            for (int v = 0; v < 2; v++) {
                for (int k = 0; k < 2; k++) net.setOutcomeId(v, k, "s" + v + "_" + k);
            }
            List<Refusals.Row> rows = new ArrayList<>();
            for (Object[] c : cases) {
                DataMatch[] matching = withSecond((DataMatch) c[0]);
                String detail = "Matching entry 1: " + c[1];
                rows.add(engine("EM " + c[0], () -> em.learn(data, net, matching, (int[]) null), -2, "Learn", detail));
                rows.add(engine("EM by ids " + c[0], () -> em.learn(data, net, matching, new String[0]), -2, "Learn",
                    detail));
                rows.add(engine("counts " + c[0], () -> counts.calculate(net, data, matching), -2, "Calculate", detail));
                rows.add(engine("validator " + c[0], () -> new Validator(net, data, matching), -2, "Validator", detail));
            }
            rows.add(row("empty", () -> em.learn(data, net, new DataMatch[0], (int[]) null), "No matching specified"));
            Refusals.check(() -> net.writeString() + em.getLastScore(), rows.toArray(new Refusals.Row[0]));
            // The same data and network learn with a matching that fits: the tables are the counted frequencies.
            em.learn(data, net, data.matchNetwork(net), (int[]) null);
            LearningData.assertTablesAreFrequencies(net, STATES, RECORDS);
        }
    }

    @Test
    void closedLearnersAndNullIdsAreRefused() {
        EM em = new EM();
        BayesianSearch search = new BayesianSearch();
        assertEquals(0.0, em.getLastScore());
        assertEquals(0.0, search.getLastScore());
        em.close();
        search.close();
        assertEquals("The EM has been closed", assertThrows(VELOMException.class, em::getLastScore).getMessage());
        assertEquals("The BayesianSearch has been closed",
            assertThrows(VELOMException.class, search::getLastScore).getMessage());
        try (Network net = Fixtures.networkOf("A")) {
            for (org.junit.jupiter.api.function.Executable call : new org.junit.jupiter.api.function.Executable[] {
                () -> net.isNoisySynchronized((String) null), () -> net.isNoisyExpanded((String) null),
                () -> net.setNoisySynchronized((String) null, true)}) {
                assertEquals("Invalid node identifier: null", assertThrows(VELOMException.class, call).getMessage());
            }
            // An id is still not looked up.
            assertTrue(net.isNoisySynchronized("Nobody"));
        }
    }
}
