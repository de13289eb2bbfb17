/**
 * The Java binding of the VELOM engine: Bayesian networks, influence diagrams, dynamic networks,
 * diagnostic networks and hybrid networks with equation nodes, built, edited, read, written and
 * evaluated by the native library {@code libvelom.so}.
 *
 * <p>{@link velom.Network} is the model: nodes, arcs, outcomes, tables, evidence, belief updating and
 * the file formats, chosen by the file name's extension. {@link velom.DiagNetwork} runs diagnosis
 * on a network, {@link velom.ValueOfInfo} computes the value of information of observations; the
 * other classes are the values they return. Nodes are given by their int handle or by their
 * identifier, and every method that takes a node has both forms.
 *
 * <p>The library is loaded from the path in the system property {@code velom.library.path}, or as
 * {@code velom} from {@code java.library.path}. Every object that owns an engine object is
 * {@link java.lang.AutoCloseable}; every failure is a {@link velom.VELOMException}, whose
 * {@link velom.VELOMException#getErrorCode()} is the engine's status code (0 for an error the
 * binding found itself).
 *
 * <h2>Layouts of the arrays the methods take and return</h2>
 *
 * <p><b>Tables and values.</b> A node's table ({@code getNodeDefinition}, {@code setNodeDefinition})
 * has one dimension per parent, in parent order, and the node's own outcomes last; the flat array
 * runs over it in row-major order, the last dimension (the node's outcomes) varying fastest, so
 * each column of outcome probabilities is a run of consecutive entries. A table is stored as
 * given: nothing checks that a column sums to 1. A node's value ({@code getNodeValue}) is laid out
 * the same way over the nodes of {@code getValueIndexingParents}, in that order, then the node's
 * own outcomes; for a chance node without indexing parents it is one belief per outcome.
 *
 * <p><b>New nodes.</b> {@code addNode} gives a chance node ({@link velom.NodeType#CPT}), a truth
 * table and a noisy-MAX or noisy-adder node the outcomes "State0" and "State1", a decision
 * ({@link velom.NodeType#LIST}) "Choice0" and "Choice1", a CAST or DeMorgan node "True" and
 * "False"; equation, utility and multi-attribute utility nodes have no outcomes. A new chance
 * node's table is uniform (0.5, 0.5), a new truth table's (1, 0).
 *
 * <p><b>Influence diagrams, policy evaluation</b> (influence-diagram algorithm
 * {@link velom.DecisionAlgorithm#POLICY_EVALUATION}, 0, the default). A decision node's value
 * holds expected utilities, one per choice, and a utility node's value one expected utility, each
 * indexed by the value's indexing parents ({@code getValueIndexingParents}: the decisions and
 * observed chance nodes that come before it), in that order, the last varying fastest, the choice
 * (for a decision) fastest of all. A decision's expected utilities take every later decision as
 * taken at its best. For example a decision D with an observed parent C (two outcomes each) has
 * the value {@code [EU(c0, d0), EU(c0, d1), EU(c1, d0), EU(c1, d1)]}, and a utility node indexed by
 * decisions D and E the value {@code [EU(d0, e0), EU(d0, e1), EU(d1, e0), EU(d1, e1)]}. A chance
 * node that depends on a decision has one belief vector per configuration of its indexing
 * parents.
 *
 * <p><b>Influence diagrams, best policy</b> ({@link velom.DecisionAlgorithm#BEST_POLICY}, 1). The
 * update leaves no expected utilities: only the first decision without evidence gets a valid
 * value, a 0/1 indicator with 1.0 at its best choice (the last one among equal best), and every
 * other node without evidence is left without a valid value, so {@code getNodeValue} refuses it
 * ("Value not valid - node '...'"). The algorithm refuses (-2, "Can't solve this network using
 * best policy algorithm") a network whose first decision has a parent without evidence; use policy
 * evaluation for expected utilities and for decisions that observe something.
 *
 * <p><b>Dynamic networks.</b> The value of a plate node ({@code getNodeValue}, after
 * {@code updateBeliefs}) holds every time slice: slice by slice, slice 0 first, each slice's
 * beliefs in outcome order, so the belief of outcome o at slice t is at {@code t * outcomeCount +
 * o} ({@code sliceCount * outcomeCount} values). {@code getNodeTemporalMean} and the like give one
 * value per slice in the same slice order.
 *
 * <p><b>Diagnosis.</b> {@link velom.DiagNetwork#update()} returns the unperformed observations
 * sorted by the <em>absolute value</em> of their ranking value
 * ({@link velom.ObservationInfo#infoValue}), largest first, then those whose value is a marker
 * ({@link velom.DiagNetwork#UNDEFINED_PROBABILITY}, then {@link velom.DiagNetwork#NOT_AVAILABLE})
 * and last NaN. The ranking value is the measure of the chosen algorithm less alpha times the
 * observation's cost, so with costs a test whose cost outweighs what it tells has a large
 * negative value and comes first: read the sign, not only the position. From Java the measure is
 * chosen by {@link velom.DiagNetwork#setSingleFaultAlgorithm(int)} (one pursued fault) and
 * {@link velom.DiagNetwork#setMultiFaultAlgorithm(int)} (faults of several nodes; several faults of
 * one node always use 512), d-separation by {@link velom.DiagNetwork#setDSep(boolean)}; the costs
 * by {@link velom.Network#setNodeCost(int, double[])} and the cost arcs
 * ({@link velom.Network#addCostArc(int, int)}), a cost cell holding
 * {@link velom.DiagNetwork#NOT_AVAILABLE} marking the test as not possible there; alpha by the
 * network's user property "DIAG_alphaValue" (default 1); set-up costs of test groups by the node
 * user property "DIAG_TESTGROUPCOST" = "True" on a cost parent. The faults come by decreasing
 * probability, pursued faults first among equals.
 *
 * <p><b>Data files.</b> {@link velom.learning.DataSet#readFile} guesses the separator from the
 * first line: the first of tab, ',', ';' and ' ' that occurs in it. Its five arguments are the
 * path, the missing-value token (null for "*", compared without regard to case), the int that
 * marks a missing cell of a discrete column, whether the first line holds the column names, and
 * the float that marks a missing cell of a continuous column. Columns of whole numbers are
 * discrete without state names; the learners give their nodes the outcomes "x" + value (values 0,
 * 1, 2 become x0, x1, x2), and matching a network takes the numbers as outcome indices (see
 * {@link velom.learning.DataSet}).
 *
 * <p>Reading a network, observing two nodes and printing a posterior:
 * <pre>{@code
 * try (Network net = new Network()) {
 *     net.readFile("asia.net");                 // Hugin, by the extension
 *     net.setEvidence("asia", "yes");           // node and outcome by identifier
 *     net.setEvidence("dysp", "yes");
 *     net.updateBeliefs();
 *     double[] lung = net.getNodeValue("lung"); // one belief per outcome
 *     System.out.println("P(lung = yes) = " + lung[0]);
 * } catch (VELOMException e) {
 *     System.err.println(e.getErrorCode() + ": " + e.getMessage());
 * }
 * }</pre>
 */
package velom;
