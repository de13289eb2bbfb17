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
