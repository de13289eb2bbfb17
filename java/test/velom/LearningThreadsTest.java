package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;
import velom.learning.BayesianSearch;
import velom.learning.BkKnowledge;
import velom.learning.DataMatch;
import velom.learning.DataSet;
import velom.learning.EM;
import velom.learning.NaiveBayes;
import velom.learning.PC;
import velom.learning.Pattern;
import velom.learning.TAN;
import velom.learning.Validator;

/**
 * Calls that use several objects hold the monitor of each, network before data set before the
 * object called on, so that close() of any of them waits for the call and two calls never wait for
 * each other.
 */
class LearningThreadsTest {
    /** A call, and every object whose monitor it must take. */
    record Row(String name, ThreadsTest.Body call, Object... locks) {}

    @Test
    void everyCallWaitsForTheMonitorsOfTheObjectsItUses() throws Exception {
        int[][] records = LearningData.chain(60);
        try (DataSet data = LearningData.of(LearningData.CHAIN_STATES, records); NaiveBayes nb = new NaiveBayes();
            BayesianSearch bs = new BayesianSearch(); TAN tan = new TAN(); PC pc = new PC(); EM em = new EM();
            BkKnowledge bk = new BkKnowledge(); InstanceCounts counts = new InstanceCounts()) {
            nb.setClassVariableId("V0");
            tan.setClassVariableId("V0");
            bs.setIterationCount(1);
            try (Network net = nb.learn(data); Pattern pattern = pc.learn(data)) {
                DataMatch[] matching = data.matchNetwork(net);
                try (Validator validator = new Validator(net, data, matching)) {
                    validator.addClassNode("V0");
                    Row[] rows = {
                        new Row("match", () -> data.matchNetwork(net), net, data),
                        new Row("naive Bayes", () -> nb.learn(data).close(), data, nb),
                        new Row("Bayesian Search", () -> bs.learn(data).close(), data, bs),
                        new Row("TAN", () -> tan.learn(data).close(), data, tan),
                        new Row("PC", () -> pc.learn(data).close(), data, pc),
                        new Row("pattern", () -> pattern.makeNetwork(data).close(), data, pattern),
                        new Row("knowledge to data", () -> bk.matchData(data), data, bk),
                        new Row("knowledge into a learner", () -> bs.setBkKnowledge(bk), bs, bk),
                        new Row("EM", () -> em.learn(data, net, matching, (int[]) null), net, data, em),
                        new Row("validator", validator::test, net, data, validator),
                        new Row("cross validation", () -> validator.kFold(em, 2, 1), net, data, validator, em),
                        new Row("new validator", () -> new Validator(net, data, matching).close(), net, data),
                        new Row("counts", () -> counts.calculate(net, data, matching), net, data, counts),
                        new Row("intervals", () -> net.calcConfidenceIntervals(new int[] {0}, counts, 0.9, 5, 1), net,
                            counts),
                    };
                    List<String> notWaiting = new ArrayList<>();
                    for (Row row : rows) {
                        for (Object lock : row.locks()) {
                            AtomicReference<Throwable> failure = new AtomicReference<>();
                            Thread caller;
                            boolean waited;
                            synchronized (lock) {
                                caller = ThreadsTest.start(row.call(), failure);
                                waited = ThreadsTest.waitsForMonitorOf(caller, lock);
                            }
                            ThreadsTest.join(caller);
                            assertEquals(null, failure.get(), row.name());
                            if (!waited) notWaiting.add(row.name() + " on " + lock.getClass().getSimpleName());
                        }
                    }
                    assertEquals(List.of(), notWaiting);
                }
            }
        }
    }

    @Test
    void closingADataSetDuringARunNeverReachesFreedMemory() throws Exception {
        int[][] records = LearningData.chain(400);
        java.util.Random random = new java.util.Random(7);
        try (BayesianSearch bs = new BayesianSearch()) {
            bs.setRandSeed(3);
            bs.setIterationCount(2);
            for (int iteration = 0; iteration < 20; iteration++) {
                DataSet data = LearningData.of(LearningData.CHAIN_STATES, records);
                AtomicReference<Throwable> failure = new AtomicReference<>();
                Thread learner = ThreadsTest.start(() -> bs.learn(data).close(), failure);
                Thread.sleep(random.nextInt(3));
                // Waits for a run that holds the data set; a run that starts later is refused.
                data.close();
                ThreadsTest.join(learner);
                if (failure.get() != null) assertEquals("The DataSet has been closed", failure.get().getMessage());
                VELOMException refused = assertThrows(VELOMException.class, () -> bs.learn(data));
                assertEquals("The DataSet has been closed", refused.getMessage());
            }
        }
    }

    @Test
    void crossingCallsNeverDeadlock() throws Exception {
        int[][] records = LearningData.chain(40);
        try (DataSet data = LearningData.of(LearningData.CHAIN_STATES, records); NaiveBayes nb = new NaiveBayes();
            EM em = new EM(); InstanceCounts counts = new InstanceCounts()) {
            nb.setClassVariableId("V0");
            try (Network net = nb.learn(data)) {
                DataMatch[] matching = data.matchNetwork(net);
                counts.setUniform(net, 3);
                AtomicReference<Throwable> failure = new AtomicReference<>();
                Thread[] threads = {
                    ThreadsTest.start(() -> {
                        for (int i = 0; i < 200; i++) em.learn(data, net, matching, (int[]) null);
                    }, failure),
                    ThreadsTest.start(() -> {
                        for (int i = 0; i < 200; i++) data.matchNetwork(net);
                    }, failure),
                    ThreadsTest.start(() -> {
                        for (int i = 0; i < 200; i++) counts.calculate(net, data, matching);
                    }, failure),
                    ThreadsTest.start(() -> {
                        for (int i = 0; i < 200; i++) net.calcConfidenceIntervals(new int[] {1}, counts, 0.9, 3, 1);
                    }, failure),
                };
                for (Thread thread : threads) ThreadsTest.join(thread);
                assertEquals(null, failure.get());
            }
        }
    }
}
