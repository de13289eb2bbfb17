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
 * <h2>Data layouts</h2>
 *
 * <p><b>Reading.</b> {@link velom.learning.DataSet#readFile(String, String, int, boolean, float)}
 * takes, in order: the path; the missing-value token (null for "*"; compared without regard to
 * case; a quoted field is never the token, an empty field is always missing); the int that marks
 * a missing cell of a discrete column (what {@code getInt} then returns, usually -1); whether the
 * first line holds the column names (when false it is the first record, and the columns have
 * empty ids); and the float that marks a missing cell of a continuous column (usually
 * {@link java.lang.Float#NaN}). The separator is guessed from the first line alone: the first of
 * tab, ',', ';' and ' ', in that order, that occurs anywhere in it; a first line with none of them
 * is a single column (at most 128 characters long). Numbers are read with "." decimals in any
 * locale.
 *
 * <p><b>Column kinds.</b> A column of whole numbers becomes a discrete variable without state
 * names, holding the numbers; a column with other numbers a continuous variable; a column with any
 * other text a discrete variable whose state names are its distinct texts in byte-wise ascending
 * order ("10" before "9"), its cells the state indices.
 *
 * <p><b>Integer columns in learned networks.</b> The learners ({@link velom.learning.BayesianSearch},
 * {@link velom.learning.GreedyThickThinning}, {@link velom.learning.TAN},
 * {@link velom.learning.NaiveBayes}) give the node of an integer column the outcomes "x" + value,
 * one per distinct value in ascending order: the values 0, 1, 2 become x0, x1, x2, and the values
 * 0 and 4 become x0 and x4. {@link velom.learning.Pattern#makeNetwork(DataSet)} gives it x0 up to
 * x + the largest value instead. Node i of a learned network is variable i. Matching a data set
 * to a network ({@link velom.learning.DataSet#matchNetwork(velom.Network)}) takes an integer
 * column's numbers as outcome indices unchanged, so {@link velom.learning.EM} and the
 * {@link velom.learning.Validator} read such a column right only when its codes run 0, 1, 2, ...;
 * a column of text is recoded to the node's outcomes by name.
 *
 * <p>The layouts of the network's own arrays (tables, values, expected utilities, time slices,
 * diagnosis rankings) are described in the overview of the package {@code velom}.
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
