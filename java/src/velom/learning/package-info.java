/**
 * Learning from data: data sets read from delimited text files, structure learners
 * ({@link velom.learning.BayesianSearch}, {@link velom.learning.PC},
 * {@link velom.learning.GreedyThickThinning}, and the classifiers {@link velom.learning.NaiveBayes}
 * and {@link velom.learning.TAN}), background knowledge for them
 * ({@link velom.learning.BkKnowledge}), parameter learning by {@link velom.learning.EM}, and
 * validation of classifiers ({@link velom.learning.Validator}).
 *
 * <p>A {@link velom.learning.DataSet} is matched to a network's nodes by
 * {@link velom.learning.DataSet#matchNetwork(velom.Network)}; the learners take the data set, and EM
 * and the validator the matching too. Every class owns an engine object and is
 * {@link java.lang.AutoCloseable}; failures are {@link velom.VELOMException}s.
 *
 * <p>Learning a naive Bayes classifier and fitting its tables by EM:
 * <pre>{@code
 * try (DataSet data = new DataSet(); NaiveBayes nb = new NaiveBayes(); EM em = new EM()) {
 *     data.readFile("asia.csv", null, -1, true, Float.NaN);   // ids in the first line
 *     nb.setClassVariableId("dyspnoea");
 *     try (Network net = nb.learn(data)) {
 *         DataMatch[] matching = data.matchNetwork(net);
 *         em.setRandomizeParameters(false);                    // start from the learnt tables
 *         em.learn(data, net, matching, (int[]) null);
 *         net.writeFile("learned.xzun");
 *     }
 * }
 * }</pre>
 */
package velom.learning;
