package velom;

/**
 * A Bayesian network or influence diagram owned by the native engine.
 *
 * <p>Nodes are given by their int handle or by their String identifier. Every failure is reported
 * as {@link VELOMException}; engine failures carry the engine's status code.
 *
 * <p><b>Failures.</b> An engine failure carries the engine's status code
 * ({@link VELOMException#getErrorCode()}, negative; {@link Status} names each one, for example -2
 * {@link Status#OUT_OF_RANGE}, -3 {@link Status#NO_ITEM}, -4 {@link Status#INVALID_VALUE}, -51
 * {@link Status#WRONG_NODE_TYPE}, -103 {@link Status#FILE_IO_FAILED}) and the message
 * "VELOM error ", the code, " in function " and the name of the engine operation, then ". " and
 * every message the engine logged during the call, each on a line of its own, when it logged any
 * (the methods that say so empty the log first, {@link #marginalizeNode(int)} reports it whole).
 * Where the engine logs nothing for a refusal, ". " is followed by the binding's text of what was
 * wrong, with the values concerned, for example "VELOM error -2 in function AddNode. Node
 * identifier 'A' is already in use" or "VELOM error -2 in function RemoveArc. There is no arc from
 * 'B' to 'A'"; the status is the engine's all the same.
 * The methods below give the status codes by number. Errors that the binding finds itself carry the
 * code 0 and a message only, and are raised before the network is changed; these are common to all
 * methods:
 * <ul>
 *   <li>any call on a closed network: "The Network has been closed";
 *   <li>a node handle that is no node of this network (negative, past the last handle, or of a
 *       deleted node): "Invalid node handle: " and the handle;
 *   <li>a node identifier that no node has: "Invalid node identifier: '" + id + "'", or
 *       "Invalid node identifier: null";
 *   <li>an outcome index outside 0 to the outcome count less one: "Invalid outcome index 3 for node
 *       'X', valid indices are 0..2" ("... for node 'U', which has no outcomes" for a node without
 *       outcomes); an outcome identifier the node does not have: "Invalid outcome identifier 'a' for
 *       node 'X'" (or "Invalid outcome identifier: null");
 *   <li>a String argument holding the character U+0000, which no native text can hold: "A string
 *       argument of Network.setNodeName holds the character U+0000, which no native text can hold"
 *       (with the method called);
 *   <li>a null String where a text is expected: "Unexpected null Java string."; a null array: a
 *       message such as "Point values array cannot be null"; an array of the wrong length: a message
 *       that gives the expected and the given length;
 *   <li>a new identifier for the network, a node or an outcome that does not start with a letter
 *       or holds characters other than letters, digits and underscores: "Identifier '" + id + "' is
 *       invalid - it should start with a letter and contain only letters, digits and underscores".
 * </ul>
 * A method's {@code @throws} clause names the causes that are its own; "code 0 when the handle
 * names no node" and the like refer to the list above. A form that takes a node (or an outcome) by
 * its identifier resolves it first and then behaves as the form that takes the handle (or the
 * index).
 *
 * <p><b>Threads.</b> Separate networks may be used on separate threads at the same time; each
 * gives the results a single thread would get. Calls on one network run one at a time: every
 * method is {@code synchronized}, so it holds this object's monitor while it runs, a call made
 * while another thread's call on the same network is running waits for it, and {@link #close()}
 * waits for a running call. After {@code close()} every method throws {@link VELOMException}
 * "The Network has been closed". A sequence of calls is not atomic: another thread's call on the
 * same network may come between two of them, unless the caller holds
 * {@code synchronized (network)} around the sequence. The engine itself takes no locks.
 */
public class Network extends Wrapper {
    /**
     * An empty network with the default settings: id and name "Unnamed", no description,
     * belief-updating and influence-diagram algorithm 0, random seed 0, 10000 samples and
     * discretization samples.
     *
     * @throws VELOMException when the native network cannot be made (memory exhausted)
     */
    public Network() {
        attachNative(createNative(), Network::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /**
     * The network's id and node count.
     *
     * @return text such as "Network Unnamed (3 nodes)"; "Network (closed)" once closed
     */
    @Override
    public synchronized String toString() {
        if (ptrNative == 0) return "Network (closed)";
        int count = getNodeCount();
        return "Network " + getId() + " (" + count + (count == 1 ? " node)" : " nodes)");
    }

    // ---- Files and strings ----

    /**
     * Replaces the network's content by the file; the format follows the file's extension, without
     * regard to case: "xzun" and "qzun" the own XML format, "zun" the own text format, "net" Hugin,
     * "dne" Netica, "erg" Ergo, "dxp" KI, "dsc" MSBN, "bif" XMLBIF. The network is emptied before
     * the file is read (its error log and update listener stay). A read that cannot start (unknown
     * extension, a file or folder that does not open, an empty file) leaves the network as it was. A
     * FIFO, device or socket can be read only once, so it is not checked first: the network is
     * emptied, and one that yields nothing fails as an empty document does (-102 "END OF FILE" in
     * the text formats, -103 "no element found" in the XML formats), leaving the network empty.
     *
     * <p>What a file holds that the reader cannot take depends on the format family:
     * <ul>
     *   <li>The text formats "zun", "net", "dne", "dxp" and "dsc" log what they refuse, with its
     *       line, pass over it and read on: a statement out of place ("'foo' : Unknown Net
     *       Statement"), a value a node refuses, an arc from a node the file does not declare or a
     *       table past the size limit (-42) is left out, and the call returns normally. They fail
     *       only when the file does not begin as the format does (-127, such as "'x' : 'net'
     *       expected"; in MSBN -2 "This type of network is not (yet) supported" for a network
     *       type it does not know) or ends before the network is complete (-127 "End of File",
     *       keeping what was read).
     *   <li>Ergo ("erg"), whose counts and lists follow one another in a fixed order, stops at the
     *       first number it cannot read (-127) or whose place its layout cannot take, such as a
     *       parent position past the node count (-2), keeping what was read before; entries it
     *       cannot apply (a table of the wrong size, a repeated name) are logged and passed over.
     *   <li>The XML formats ("xzun", "qzun", "bif") stop at the first fault with -103 "Error at
     *       line, column while loading", the file's name and the cause, keeping what was read
     *       before; an unknown element or attribute is passed over with a logged warning (-100).
     *       The own XML format also passes over, with a -100 note naming the node, the attribute
     *       and the value, a value the node refuses where the format reads on: an equation's bounds
     *       ("Node 'e': attributes 'lower' = 'nan' and 'upper' = '10' refused: The lower bound of
     *       node 'e' is NaN"), its nominal range, noisy-adder weights, noisy parameters and state
     *       labels.
     * </ul>
     * A read that returns normally throws nothing, so what it passed over is only in the network's
     * log. To see it, redirect the log before reading: to a file with {@link #redirectLog(String)}
     * (each message is in the file as soon as it is logged, so the file can be read while the
     * network is open), or to standard output or error with {@link #redirectLog(int)}. A
     * redirected log keeps nothing, so a failure's text then carries no logged messages.
     *
     * @param path the file's path; the text after its last '.' names the format
     * @throws VELOMException with the messages logged during the call (none while the log is
     *     redirected): -2 "Unknown File Format" for an extension that names no format, or none,
     *     followed by the name and the extensions a file is read by ("Unknown File Format:
     *     'a.txt' (known extensions: .xzun, .qzun, .zun, .net, .dne, .erg, .dsc, .dxp, .bif)");
     *     -103 "OPEN FILE FAILED: " and the name when the file does not open or is a folder; -102 "END OF FILE:
     *     the file 'a.net' is empty" when it is empty (a UTF-8 byte-order mark at the start of a
     *     file is passed over, so a file holding only one is empty too); for a file read in part,
     *     the codes of its format family above; code 0 for a null path
     */
    public synchronized native void readFile(String path);

    /**
     * Replaces the network's content by a network in the XML format, as {@link #readFile(String)}
     * reads an "xzun" file.
     *
     * @param text the XML document
     * @throws VELOMException -103 with the parser's messages (position and cause) when the text is
     *     no valid network document; code 0 for a null text
     */
    public synchronized native void readString(String text);

    /**
     * Writes the network to the file in the format of the file's extension (see
     * {@link #readFile(String)}). The network is written to a temporary file in the target's folder
     * that replaces the target only once it is complete, so a failed write leaves the old file as it
     * was.
     *
     * @param path the file's path; the text after its last '.' names the format
     * @throws VELOMException with the messages logged during the call: -2 "Unknown File Format" for
     *     an extension that names no format, followed by the name and the extensions a file is
     *     written by ("Unknown File Format: 'out.txt' (known extensions for writing: .xzun,
     *     .qzun, .zun, .net, .dne, .erg, .dsc, .bif)"), and -2 for "dxp" (KI files are read only);
     *     for a node type the format cannot hold -51 in XMLBIF (chance and truth tables only), -2
     *     "ERROR: This Network cannot be saved in Ergo format" in Ergo (the same), -2 "ERROR: This
     *     Network cannot be saved in Hugin format" for a MAU node in Hugin (in MSBN "... in Microsotf
     *     format", in Netica "... in Netica format"), and -2 "ERROR: 'N' : Node type not supported by
     *     Hugin" (in MSBN "... by MSBN") at a CAST, DeMorgan or equation node N in Hugin and MSBN;
     *     -2 in XMLBIF, which names nodes by their names, for a node
     *     whose name is empty or that another node has too ("Nodes 'A' and 'B' are both named 'Same
     *     name', and XMLBIF names nodes by their names"), and for a network without nodes, before the
     *     file is opened; -2 in the text formats for an id the file would hold (of a node, state,
     *     submodel or the network, or a property name) longer
     *     than the 10,210 bytes they keep of a text ("Node 'qqq...' has an id of 10211 bytes, and
     *     the text formats keep at most 10210 bytes of one, so the file would not read back"),
     *     before the file is opened; -103 when the
     *     file cannot be opened or written ("OPEN FILE
     *     FAILED: " or "WRITE FILE FAILED: " and the name in the text formats), -101 in XMLBIF; code
     *     0 for a null path
     */
    public synchronized native void writeFile(String path);

    /**
     * The network in the XML format, with the front end's layout, names and comments in its
     * extension element.
     *
     * @return the XML document
     * @throws VELOMException -103 with the logged messages when the network cannot be written
     */
    public synchronized native String writeString();

    /**
     * The network as XML text without the front-end layout: names, comments and layout are not written.
     *
     * @return the XML document of {@link #writeString()} without its extension element
     * @throws VELOMException as {@link #writeString()} (the operation name is "WriteString" too)
     */
    public synchronized native String writeMinString();

    // ---- Inference ----

    /**
     * Computes the beliefs of the nodes with the chosen algorithm. A network with decision, utility
     * or multi-attribute utility nodes is an influence diagram and is solved by the
     * {@link #setInfluenceDiagramAlgorithm(int) influence-diagram algorithm}; any other by the
     * {@link #setBayesianAlgorithm(int) belief-updating algorithm}; a dynamic network is unrolled
     * over its slices and updated so. What the nodes' values then hold is told at
     * {@link #getNodeValue(int)}.
     *
     * <p>Algorithm 1 (best policy) needs the first decision observable: the first decision of the
     * decision order (decisions in topological order, each after its parents) must either have
     * evidence itself or have evidence, set or propagated, on every one of its parents.
     *
     * @throws VELOMException with the messages logged during the call: -2 "Equation nodes cannot be
     *     used in influence diagrams."; with algorithm 1, -2 "Can't solve this network using best
     *     policy algorithm" when the first decision has a parent without evidence, -2 "Cannot solve
     *     this network using SHACHTER's algorithm. Error while merging utility nodes (too many
     *     parents)" when the utility nodes have more than 20 parents together (a multi-attribute
     *     utility node counting the parents of its attributes and its own decision parents), -2
     *     "Error when running Shachter's
     *     algorithm" when every decision has evidence; -43 when the evidence has
     *     probability 0, -26 when it contradicts a deterministic relation; -42 when the join tree, or
     *     the unrolled dynamic network, would be too large ("OUT OF MEMORY"); -5 when a sampling
     *     algorithm draws no usable sample; -6 when an equation cannot be solved for its node
     */
    public synchronized native void updateBeliefs();

    /**
     * The probability of the current evidence; every failure carries the status -42.
     *
     * @return the probability of the evidence set on the nodes
     * @throws VELOMException -42 (whatever the engine's own status) when it cannot be computed, for
     *     example for a network with equation nodes
     */
    public synchronized native double probEvidence();

    /**
     * The most probable outcomes of every node without evidence, found by annealing. The search uses
     * the network's annealing tuning and seed 0, a seed taken from the clock: two calls can give
     * different assignments, and the network's own {@link #getRandSeed() seed} plays no part. For a
     * repeatable search, call {@link #annealedMap(int[], AnnealedMapTuning)} with every node without
     * evidence and a tuning whose {@code randSeed} is not 0.
     *
     * @return the nodes without evidence, in handle order, with their outcomes and the search's two
     *     scores
     * @throws VELOMException -42 when memory runs out during the search
     */
    public synchronized native MpeResults mostProbableExplanation();

    /**
     * The most probable outcomes of the MAP nodes, the other nodes without evidence summed out.
     * A null tuning keeps the network's own tuning; a tuning the network refuses (for example a
     * speed outside 0.5 to 0.99) is dropped silently, and one it accepts stays the network's tuning.
     * The search is seeded from the tuning's {@code randSeed}, or from 0 when the tuning is null: seed 0
     * takes a seed from the clock, so that search is not reproducible, while any other seed gives the
     * same assignment every time on the same network and evidence. The network's own
     * {@link #getRandSeed() seed} plays no part.
     *
     * @param mapNodes the handles of the MAP nodes
     * @param tuning the annealing parameters, or null
     * @return one outcome per MAP node, in the order given, and the search's two scores
     * @throws VELOMException -2 when a handle is no node of this network; -42 when memory runs out;
     *     code 0 for a null array
     */
    public synchronized native AnnealedMapResults annealedMap(int[] mapNodes, AnnealedMapTuning tuning);

    /**
     * As {@link #annealedMap(int[], AnnealedMapTuning)}, with the MAP nodes given by their identifiers.
     *
     * @param mapNodes the identifiers of the MAP nodes
     * @param tuning the annealing parameters, or null
     * @return as {@link #annealedMap(int[], AnnealedMapTuning)}
     * @throws VELOMException as {@link #annealedMap(int[], AnnealedMapTuning)}; code 0 when no node
     *     has one of the identifiers, before the tuning is looked at
     */
    public synchronized native AnnealedMapResults annealedMap(String[] mapNodes, AnnealedMapTuning tuning);

    // ---- Settings ----

    /**
     * The seed of the network's random generator, used by the sampling algorithms; 0 by default.
     *
     * @return the seed
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getRandSeed();

    /**
     * Sets the seed of the network's random generator; see {@link #getRandSeed()}.
     *
     * @param seed any value; only the stored seed changes
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setRandSeed(int seed);

    /**
     * The number of samples the sampling algorithms draw; 10000 by default.
     *
     * @return the sample count
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getSampleCount();

    /**
     * Sets the number of samples the sampling algorithms draw. Counts below 1 are ignored.
     *
     * @param count the new count; a count below 1 leaves the count as it was, without an error
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setSampleCount(int count);

    /**
     * The number of samples used when equation nodes are discretized; 10000 by default.
     *
     * @return the discretization sample count
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getDiscretizationSampleCount();

    /**
     * Sets the number of samples used when equation nodes are discretized. Counts below 1 are ignored.
     *
     * @param count the new count; a count below 1 leaves the count as it was, without an error
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setDiscretizationSampleCount(int count);

    /**
     * Whether outlier rejection is on; off by default.
     *
     * @return true when it is on
     * @throws VELOMException when the network has been closed
     */
    public synchronized native boolean isOutlierRejectionEnabled();

    /**
     * Turns outlier rejection on or off; see {@link #isOutlierRejectionEnabled()}.
     *
     * @param enabled true to turn it on
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setOutlierRejectionEnabled(boolean enabled);

    /**
     * Whether zero avoidance is on: tables computed from sample counts get no zero entries. On by
     * default.
     *
     * @return true when it is on
     * @throws VELOMException when the network has been closed
     */
    public synchronized native boolean isZeroAvoidanceEnabled();

    /**
     * Turns zero avoidance on or off; see {@link #isZeroAvoidanceEnabled()}.
     *
     * @param enabled true to turn it on
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setZeroAvoidanceEnabled(boolean enabled);

    /**
     * Whether noisy-MAX nodes with more parents than {@link #getNoisyDecompositionLimit()} are
     * decomposed for belief updating; off by default.
     *
     * @return true when decomposition is on
     * @throws VELOMException when the network has been closed
     */
    public synchronized native boolean isNoisyDecompositionEnabled();

    /**
     * Turns noisy-MAX decomposition on or off; see {@link #isNoisyDecompositionEnabled()}.
     *
     * @param enabled true to turn it on
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setNoisyDecompositionEnabled(boolean enabled);

    /**
     * The most inputs a decomposed noisy-MAX node keeps; 4 by default, below 2 no decomposition.
     *
     * @return the limit
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getNoisyDecompositionLimit();

    /**
     * Sets the noisy-MAX decomposition limit; see {@link #getNoisyDecompositionLimit()}.
     *
     * @param limit the new limit; any value is stored, without a check
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setNoisyDecompositionLimit(int limit);

    /**
     * Chooses the belief-updating algorithm by its {@link BeliefAlgorithm} id; ids outside 0..12 are
     * ignored. The algorithm updates Bayesian networks; influence diagrams are solved by the
     * {@link #setInfluenceDiagramAlgorithm(int) influence-diagram algorithm}, which runs this one on
     * its working copies.
     *
     * @param algorithm a {@link BeliefAlgorithm} code; another id leaves the choice as it was,
     *     without an error
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setBayesianAlgorithm(int algorithm);

    /**
     * The id of the belief-updating algorithm, a {@link BeliefAlgorithm} code; 0 by default.
     *
     * @return the algorithm's id
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getBayesianAlgorithm();

    /**
     * Chooses the influence-diagram algorithm by its {@link DecisionAlgorithm} id; ids outside 0..1
     * are ignored.
     *
     * <p>Algorithm 0 (policy evaluation) gives every node a value: beliefs of chance nodes, expected
     * utilities of utility and multi-attribute utility nodes, and the expected utility of every
     * choice of every decision, each indexed by the decisions and observations it depends on (see
     * {@link #getNodeValue(int)}).
     *
     * <p>Algorithm 1 (best policy) leaves much less: only the first decision still to be taken (the
     * first decision without evidence, in decision order) gets a value, a 0/1 indicator over its
     * choices with 1.0 at the best one and no indexing parents; it holds no expected utilities, and
     * every other node's value, decisions, utilities and chance nodes alike, is left not valid. It
     * also needs that decision observable: {@link #updateBeliefs()} fails with -2 "Can't solve this
     * network using best policy algorithm" unless every parent of the first decision in decision
     * order has evidence (or that decision has evidence itself).
     *
     * @param algorithm a {@link DecisionAlgorithm} code; another id leaves the choice as it was,
     *     without an error
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setInfluenceDiagramAlgorithm(int algorithm);

    /**
     * The id of the influence-diagram algorithm, a {@link DecisionAlgorithm} code; 0 by default.
     *
     * @return the algorithm's id
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getInfluenceDiagramAlgorithm();

    // ---- Identification ----

    /**
     * Sets the network's identifier; an invalid identifier fails.
     *
     * @param id the new identifier: a letter first, then letters, digits and underscores
     * @throws VELOMException code 0 for an identifier that breaks the rule, or null; the engine's
     *     code under "SetId" when its header refuses the id
     */
    public synchronized native void setId(String id);

    /**
     * The network's identifier.
     *
     * @return the identifier; "Unnamed" for a new network
     * @throws VELOMException when the network has been closed
     */
    public synchronized native String getId();

    /**
     * Sets the network's name, a free text.
     *
     * @param name the new name
     * @throws VELOMException code 0 for a null name
     */
    public synchronized native void setName(String name);

    /**
     * The network's name.
     *
     * @return the name; "Unnamed" for a new network
     * @throws VELOMException when the network has been closed
     */
    public synchronized native String getName();

    /**
     * Sets the network's description, a free text.
     *
     * @param description the new description
     * @throws VELOMException code 0 for a null description
     */
    public synchronized native void setDescription(String description);

    /**
     * The network's description. Null until a description is set.
     *
     * @return the description, or null when none was set
     * @throws VELOMException when the network has been closed
     */
    public synchronized native String getDescription();

    // ---- Nodes ----

    /**
     * Adds a node of the definition type (a {@link NodeType} code); a null id lets the network choose one.
     *
     * <p>The new node has no parents and takes the lowest free handle. What it starts with, by type:
     * a CPT (18) the outcomes "State0" and "State1" and the uniform table {0.5, 0.5}; a truth table
     * (20) "State0" and "State1" with the table {1, 0}; a noisy-MAX (146) or noisy-adder (274) node
     * "State0" and "State1" with the leak column {0.5, 0.5}; a decision (17) the choices "Choice0" and
     * "Choice1"; a CAST (50) or DeMorgan (82) node the fixed outcomes "True" and "False"; a utility
     * node (8) no outcomes and the single utility 1.0; a multi-attribute utility node (520) no
     * outcomes and no weights; an equation node (4) no outcomes. Its name is its id, its description
     * null.
     *
     * @param nodeType the definition type, a {@link NodeType} code
     * @param id the new node's identifier, or null for an identifier of the network's making such as
     *     "Node2"
     * @return the new node's handle
     * @throws VELOMException -51 under "AddNode" for a code that is no definition type ("Invalid node
     *     type 3"); -2 for an id that a node or submodel already has ("Node identifier 'A' is already
     *     in use"); code 0 for an id that breaks the identifier rule
     */
    public synchronized native int addNode(int nodeType, String id);

    /**
     * Adds a node of the definition type (a {@link NodeType} code) with an id the network chooses;
     * as {@link #addNode(int, String)} with a null id.
     *
     * @param nodeType the definition type, a {@link NodeType} code
     * @return the new node's handle
     * @throws VELOMException -51 under "AddNode" for a code that is no definition type
     */
    public synchronized native int addNode(int nodeType);

    /**
     * The node's definition type, a {@link NodeType} code.
     *
     * @param node the node's handle
     * @return the definition type code
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native int getNodeType(int node);

    /**
     * As {@link #getNodeType(int)}, the node given by id; a {@link NodeType} code.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeType(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native int getNodeType(String node);

    /**
     * Changes the node's definition type (a {@link NodeType} code), keeping what the new type can use.
     * Arcs that the new type may not have (see {@link #addArc(int, int)}) are deleted first, and stay
     * deleted if the change then fails; the node's evidence is carried over. The present type
     * changes nothing.
     *
     * @param node the node's handle
     * @param nodeType the new definition type, a {@link NodeType} code
     * @throws VELOMException -51 under "setNodeType" for a code that is no definition type; -2 when
     *     the definition cannot be converted to the new type; code 0 when the handle names no node
     */
    public synchronized native void setNodeType(int node, int nodeType);

    /**
     * As {@link #setNodeType(int, int)}, the node given by id; the type is a {@link NodeType} code.
     *
     * @param node the node's identifier
     * @param nodeType the new definition type, a {@link NodeType} code
     * @throws VELOMException as {@link #setNodeType(int, int)}; code 0 when no node has this identifier
     */
    public synchronized native void setNodeType(String node, int nodeType);

    /**
     * Deletes the node with its arcs; its handle becomes free and is the next one
     * {@link #addNode(int, String)} takes when it is the lowest free handle.
     *
     * @param node the node's handle
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native void deleteNode(int node);

    /**
     * As {@link #deleteNode(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native void deleteNode(String node);

    /**
     * The handle of the node with that id.
     *
     * @param id the node's identifier, compared exactly
     * @return the node's handle
     * @throws VELOMException code 0 when no node has this identifier, or for null
     */
    public synchronized native int getNode(String id);

    /**
     * The number of nodes.
     *
     * @return the node count
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getNodeCount();

    /**
     * The lowest node handle, or -1 when there is no node.
     *
     * @return the lowest handle in use, or -1
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getFirstNode();

    /**
     * The lowest node handle above the given one, or -1 when there is none.
     *
     * @param node any handle; it need not be a node's
     * @return the next handle in use above it, or -1
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int getNextNode(int node);

    /**
     * The node's identifier.
     *
     * @param node the node's handle
     * @return the identifier
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native String getNodeId(int node);

    /**
     * Gives the node a new identifier; an invalid or taken identifier fails.
     *
     * @param node the node's handle
     * @param id the new identifier; the node's own id succeeds and changes nothing
     * @throws VELOMException -32 under "SetId" when another node or a submodel has the id; code 0
     *     for an id that breaks the identifier rule, or when the handle names no node
     */
    public synchronized native void setNodeId(int node, String id);

    /**
     * As {@link #setNodeId(int, String)}, with the node given by its identifier.
     *
     * @param node the node's present identifier
     * @param id the new identifier
     * @throws VELOMException as {@link #setNodeId(int, String)}; code 0 when no node has this identifier
     */
    public synchronized native void setNodeId(String node, String id);

    /**
     * The node's name.
     *
     * @param node the node's handle
     * @return the name; a new node's name is its id
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native String getNodeName(int node);

    /**
     * As {@link #getNodeName(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeName(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native String getNodeName(String node);

    /**
     * Sets the node's name, a free text.
     *
     * @param node the node's handle
     * @param name the new name
     * @throws VELOMException code 0 when the handle names no node, or for a null name
     */
    public synchronized native void setNodeName(int node, String name);

    /**
     * As {@link #setNodeName(int, String)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param name the new name
     * @throws VELOMException as {@link #setNodeName(int, String)}; code 0 when no node has this identifier
     */
    public synchronized native void setNodeName(String node, String name);

    /**
     * Removes the node, folding it into its children's definitions: the children take the node's
     * parents and tables from which it is summed out, and become CPTs. The network's error log is not
     * emptied first, so a failure also carries messages that earlier calls left in it, and what was
     * changed before a failure stays changed.
     *
     * @param node the node's handle
     * @throws VELOMException with the logged messages, under "MarginalizeNode": -11 when no order of
     *     the node's children lets its arcs be reversed without a cycle; the status of computing the
     *     children's new tables (-42 when they would be too large), or of the arc or type edits with
     *     "Network was modified, but modifications are not complete."; code 0 when the handle names no
     *     node
     */
    public synchronized native void marginalizeNode(int node);

    /**
     * As {@link #marginalizeNode(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @throws VELOMException as {@link #marginalizeNode(int)}; code 0 when no node has this identifier
     */
    public synchronized native void marginalizeNode(String node);

    /**
     * The node's description.
     *
     * @param node the node's handle
     * @return the description, or null when none was set
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native String getNodeDescription(int node);

    /**
     * As {@link #getNodeDescription(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeDescription(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native String getNodeDescription(String node);

    /**
     * Sets the node's description, a free text.
     *
     * @param node the node's handle
     * @param description the new description
     * @throws VELOMException code 0 when the handle names no node, or for a null description
     */
    public synchronized native void setNodeDescription(int node, String description);

    /**
     * As {@link #setNodeDescription(int, String)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param description the new description
     * @throws VELOMException as {@link #setNodeDescription(int, String)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native void setNodeDescription(String node, String description);

    /**
     * Every node handle in increasing order.
     *
     * @return the handles in use, lowest first
     * @throws VELOMException when the network has been closed
     */
    public synchronized native int[] getAllNodes();

    /**
     * The ids of {@link #getAllNodes()}, in the same order.
     *
     * @return the nodes' identifiers
     * @throws VELOMException when the network has been closed
     */
    public synchronized native String[] getAllNodeIds();

    // ---- Arcs, parents and children ----

    /**
     * Adds an arc from the parent to the child; an arc that would close a cycle fails. The parent
     * becomes the child's last parent, so its dimension comes last among the parents in the child's
     * table. The arc rule: a CAST or DeMorgan child takes only parents of its own type; a
     * multi-attribute utility child only utility, decision and multi-attribute utility parents;
     * utility, multi-attribute utility, CAST and DeMorgan nodes have no other children; an equation
     * node has no decision or utility child, and a decision no equation child. In a dynamic network
     * a plate node's children are plate or terminal nodes, a terminal node's children terminal nodes.
     *
     * @param parent the parent's handle
     * @param child the child's handle
     * @throws VELOMException under "AddArc": -2 when the arc or its reverse exists or parent and
     *     child are one node; -11 when it would close a cycle; -51 when the arc rule forbids it; the
     *     child definition's code with the logged "Arc rejected by child node" when the child refuses
     *     the parent (-42 when its table would grow too large); code 0 when a handle names no node
     */
    public synchronized native void addArc(int parent, int child);

    /**
     * As {@link #addArc(int, int)}, with the parent and the child given by their identifiers.
     *
     * @param parent the parent's identifier
     * @param child the child's identifier
     * @throws VELOMException as {@link #addArc(int, int)}; code 0 when no node has one of the identifiers
     */
    public synchronized native void addArc(String parent, String child);

    /**
     * Deletes the arc from the parent to the child; the child's table loses the parent's dimension.
     *
     * @param parent the parent's handle
     * @param child the child's handle
     * @throws VELOMException -2 under "RemoveArc" when there is no such arc ("There is no arc from
     *     'A' to 'B'"); code 0 when a handle names no node
     */
    public synchronized native void deleteArc(int parent, int child);

    /**
     * As {@link #deleteArc(int, int)}, with the parent and the child given by their identifiers.
     *
     * @param parent the parent's identifier
     * @param child the child's identifier
     * @throws VELOMException as {@link #deleteArc(int, int)}; code 0 when no node has one of the
     *     identifiers
     */
    public synchronized native void deleteArc(String parent, String child);

    /**
     * The parents in the order of the node's table dimensions.
     *
     * @param node the node's handle
     * @return the parents' handles, in the order the arcs were added; empty for a node without parents
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native int[] getParents(int node);

    /**
     * As {@link #getParents(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getParents(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native int[] getParents(String node);

    /**
     * The ids of {@link #getParents(int)}, in the same order.
     *
     * @param node the node's handle
     * @return the parents' identifiers
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native String[] getParentIds(int node);

    /**
     * As {@link #getParentIds(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getParentIds(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native String[] getParentIds(String node);

    /**
     * The node's children.
     *
     * @param node the node's handle
     * @return the children's handles, in the order the arcs were added
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native int[] getChildren(int node);

    /**
     * As {@link #getChildren(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getChildren(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native int[] getChildren(String node);

    /**
     * The ids of {@link #getChildren(int)}, in the same order.
     *
     * @param node the node's handle
     * @return the children's identifiers
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native String[] getChildIds(int node);

    /**
     * As {@link #getChildIds(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getChildIds(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native String[] getChildIds(String node);

    // ---- Outcomes ----

    /**
     * The node's outcome count; -51 for nodes without outcomes.
     *
     * @param node the node's handle
     * @return the number of outcomes; -51, returned rather than thrown, for equation, utility and
     *     multi-attribute utility nodes
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native int getOutcomeCount(int node);

    /**
     * As {@link #getOutcomeCount(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getOutcomeCount(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native int getOutcomeCount(String node);

    /**
     * The id of the outcome; the empty string when the outcome has none.
     *
     * @param node the node's handle
     * @param outcome the outcome's index, from 0
     * @return the outcome's identifier, or ""
     * @throws VELOMException code 0 when the handle names no node or the index no outcome (every
     *     index, for nodes without outcomes)
     */
    public synchronized native String getOutcomeId(int node, int outcome);

    /**
     * As {@link #getOutcomeId(int, int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index, from 0
     * @return as {@link #getOutcomeId(int, int)}
     * @throws VELOMException as {@link #getOutcomeId(int, int)}; code 0 when no node has this identifier
     */
    public synchronized native String getOutcomeId(String node, int outcome);

    /**
     * The outcome ids in outcome order.
     *
     * @param node the node's handle
     * @return one identifier per outcome ("" for an outcome without one)
     * @throws VELOMException code 0 with "NULL array returned from GetOutcomeIds" for equation,
     *     utility and multi-attribute utility nodes, or when the handle names no node
     */
    public synchronized native String[] getOutcomeIds(int node);

    /**
     * As {@link #getOutcomeIds(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getOutcomeIds(int)}
     * @throws VELOMException as {@link #getOutcomeIds(int)}; code 0 when no node has this identifier
     */
    public synchronized native String[] getOutcomeIds(String node);

    /**
     * Adds an outcome with the id after the last one.
     *
     * @param node the node's handle
     * @param id the new outcome's identifier
     * @throws VELOMException under "AddOutcome": -2 when another outcome of the node has the id;
     *     -51 for nodes whose outcomes are fixed (CAST, DeMorgan) or that have none; code 0 for an
     *     id that breaks the identifier rule (checked before the node), or when the handle names no
     *     node
     */
    public synchronized native void addOutcome(int node, String id);

    /**
     * As {@link #addOutcome(int, String)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param id the new outcome's identifier
     * @throws VELOMException as {@link #addOutcome(int, String)}; code 0 when no node has this identifier
     */
    public synchronized native void addOutcome(String node, String id);

    /**
     * Inserts an outcome before the one at the position; the position may be the count.
     *
     * @param node the node's handle
     * @param position the index the new outcome gets, from 0 to the outcome count
     * @param id the new outcome's identifier
     * @throws VELOMException under "InsertOutcome": -2 for a position below 0 or above the count, or
     *     an id another outcome has; -51 as {@link #addOutcome(int, String)}; code 0 for an id that
     *     breaks the identifier rule, or when the handle names no node
     */
    public synchronized native void insertOutcome(int node, int position, String id);

    /**
     * As {@link #insertOutcome(int, int, String)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param position the index the new outcome gets
     * @param id the new outcome's identifier
     * @throws VELOMException as {@link #insertOutcome(int, int, String)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native void insertOutcome(String node, int position, String id);

    /**
     * Deletes the outcome.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @throws VELOMException under "RemoveOutcome": -2 when the node has only two outcomes; -51 for
     *     CAST and DeMorgan nodes; code 0 when the handle names no node or the index no outcome
     */
    public synchronized native void deleteOutcome(int node, int outcome);

    /**
     * As {@link #deleteOutcome(int, int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @throws VELOMException as {@link #deleteOutcome(int, int)}; code 0 when no node has this identifier
     */
    public synchronized native void deleteOutcome(String node, int outcome);

    /**
     * As {@link #deleteOutcome(int, int)}, with the outcome given by its identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @throws VELOMException as {@link #deleteOutcome(int, int)}; code 0 when the node has no outcome
     *     with this identifier
     */
    public synchronized native void deleteOutcome(int node, String outcome);

    /**
     * As {@link #deleteOutcome(int, int)}, with the node and the outcome given by their identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @throws VELOMException as {@link #deleteOutcome(int, int)}; code 0 when no node has this
     *     identifier or the node no outcome with that one
     */
    public synchronized native void deleteOutcome(String node, String outcome);

    /**
     * Replaces the outcomes: outcome k gets {@code ids[k]} and continues the present outcome
     * {@code previous[k]}, or is new when that entry is negative; present outcomes no entry
     * names are removed.
     *
     * @param node the node's handle
     * @param ids the new outcome identifiers, in outcome order
     * @param previous for each new outcome, the index of the present outcome it continues, or a
     *     negative number for a new one; entries past the length of {@code ids} are not read
     * @throws VELOMException under "ChangeOrderOfOutcomesWithAddAndRemove": -2 when an id is no valid
     *     identifier (such ids are dropped, so the lists no longer match in length); -51 for CAST and
     *     DeMorgan nodes and nodes without outcomes; code 0 for a null array or element, a
     *     {@code previous} shorter than {@code ids}, or when the handle names no node
     */
    public synchronized native void setOutcomes(int node, String[] ids, int[] previous);

    /**
     * As {@link #setOutcomes(int, String[], int[])}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param ids the new outcome identifiers
     * @param previous the present outcome each new one continues, or a negative number
     * @throws VELOMException as {@link #setOutcomes(int, String[], int[])}; code 0 when no node has
     *     this identifier
     */
    public synchronized native void setOutcomes(String node, String[] ids, int[] previous);

    /**
     * Gives the outcome a new id.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @param id the new identifier
     * @throws VELOMException under "RenameOutcome": -2 for an id that breaks the identifier rule or
     *     that another outcome of the node has; -51 for CAST and DeMorgan nodes; code 0 when the
     *     handle names no node or the index no outcome, or for a null id
     */
    public synchronized native void setOutcomeId(int node, int outcome, String id);

    /**
     * As {@link #setOutcomeId(int, int, String)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @param id the new identifier
     * @throws VELOMException as {@link #setOutcomeId(int, int, String)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native void setOutcomeId(String node, int outcome, String id);

    /**
     * False when the outcomes carry empty ids.
     *
     * @param node the node's handle
     * @return false when the first outcome has the empty identifier (as after
     *     {@link #setIntervals(int, double[], boolean)} with {@code clearIds} true), else true
     * @throws VELOMException code 0 with "Node X has invalid definition type: " and the type name for
     *     equation, utility and multi-attribute utility nodes, or when the handle names no node
     */
    public synchronized native boolean hasOutcomeIds(int node);

    /**
     * As {@link #hasOutcomeIds(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #hasOutcomeIds(int)}
     * @throws VELOMException as {@link #hasOutcomeIds(int)}; code 0 when no node has this identifier
     */
    public synchronized native boolean hasOutcomeIds(String node);

    // ---- Point values and intervals ----
    //
    // A discrete node holds either one point value per outcome or the bounds of its discretization
    // intervals, never both. Equation, utility and multi-attribute utility nodes have neither: the
    // methods of this section refuse them with code 0 and "Node X has invalid definition type: "
    // followed by the type name (such as "TABLE").

    /**
     * Whether the node's outcomes have point values.
     *
     * @param node the node's handle
     * @return true when it has one point value per outcome
     * @throws VELOMException code 0 for nodes without outcomes (see above), or when the handle names
     *     no node
     */
    public synchronized native boolean hasPointValues(int node);

    /**
     * As {@link #hasPointValues(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #hasPointValues(int)}
     * @throws VELOMException as {@link #hasPointValues(int)}; code 0 when no node has this identifier
     */
    public synchronized native boolean hasPointValues(String node);

    /**
     * Removes the point values of the node's outcomes.
     *
     * @param node the node's handle
     * @throws VELOMException -3 under "RemovePointValues" when it has none; code 0 as
     *     {@link #hasPointValues(int)}
     */
    public synchronized native void removePointValues(int node);

    /**
     * As {@link #removePointValues(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @throws VELOMException as {@link #removePointValues(int)}; code 0 when no node has this identifier
     */
    public synchronized native void removePointValues(String node);

    /**
     * One value per outcome; they replace the node's intervals, if it has any.
     *
     * @param node the node's handle
     * @param values the point values, in outcome order
     * @throws VELOMException -2 under "SetPointValues" unless there is exactly one value per
     *     outcome; code 0 for a null array, or as {@link #hasPointValues(int)}
     */
    public synchronized native void setPointValues(int node, double[] values);

    /**
     * As {@link #setPointValues(int, double[])}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param values the point values, in outcome order
     * @throws VELOMException as {@link #setPointValues(int, double[])}; code 0 when no node has this
     *     identifier
     */
    public synchronized native void setPointValues(String node, double[] values);

    /**
     * The point values of the node's outcomes, in outcome order.
     *
     * @param node the node's handle
     * @return one value per outcome
     * @throws VELOMException -3 under "GetPointValues" when it has none; code 0 as
     *     {@link #hasPointValues(int)}
     */
    public synchronized native double[] getPointValues(int node);

    /**
     * As {@link #getPointValues(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getPointValues(int)}
     * @throws VELOMException as {@link #getPointValues(int)}; code 0 when no node has this identifier
     */
    public synchronized native double[] getPointValues(String node);

    /**
     * Whether the node's outcomes are discretization intervals.
     *
     * @param node the node's handle
     * @return true when it has interval bounds
     * @throws VELOMException code 0 as {@link #hasPointValues(int)}
     */
    public synchronized native boolean hasIntervals(int node);

    /**
     * As {@link #hasIntervals(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #hasIntervals(int)}
     * @throws VELOMException as {@link #hasIntervals(int)}; code 0 when no node has this identifier
     */
    public synchronized native boolean hasIntervals(String node);

    /**
     * Removes the node's discretization intervals.
     *
     * @param node the node's handle
     * @throws VELOMException -3 under "RemoveIntervals" when it has none; code 0 as
     *     {@link #hasPointValues(int)}
     */
    public synchronized native void removeIntervals(int node);

    /**
     * As {@link #removeIntervals(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @throws VELOMException as {@link #removeIntervals(int)}; code 0 when no node has this identifier
     */
    public synchronized native void removeIntervals(String node);

    /**
     * Bounds of consecutive intervals, one more than the outcomes (the outcome count follows the
     * bounds); {@code clearIds} empties the outcome ids. When the count of bounds is not the outcome
     * count plus one, the node gets that many outcomes less one (new ones with default ids, surplus
     * ones removed from the end). The bounds are judged whole first: a refused call leaves the node
     * exactly as it was, its outcome count, ids and bounds and its children's tables included.
     *
     * @param node the node's handle
     * @param bounds at least 3 bounds, lowest first, none NaN, none below the one before it and no
     *     three equal in a row
     * @param clearIds true to give every outcome the empty identifier
     * @throws VELOMException under "SetIntervals", followed by the reason: -2 for fewer than 3
     *     bounds, or for a NaN bound ("Interval bound 1 of node 'A' is NaN", the first NaN named); -4
     *     for decreasing bounds or three equal ones in a row; the status of the outcome-count change
     *     when it is refused; code 0 for a null array, or as {@link #hasPointValues(int)}
     */
    public synchronized native void setIntervals(int node, double[] bounds, boolean clearIds);

    /**
     * As {@link #setIntervals(int, double[], boolean)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param bounds the interval bounds, lowest first
     * @param clearIds true to give every outcome the empty identifier
     * @throws VELOMException as {@link #setIntervals(int, double[], boolean)}; code 0 when no node has
     *     this identifier
     */
    public synchronized native void setIntervals(String node, double[] bounds, boolean clearIds);

    /**
     * The bounds of the node's discretization intervals, lowest first.
     *
     * @param node the node's handle
     * @return the outcome count plus one bounds
     * @throws VELOMException -3 under "GetIntervals" when it has none; code 0 as
     *     {@link #hasPointValues(int)}
     */
    public synchronized native double[] getIntervals(int node);

    /**
     * As {@link #getIntervals(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getIntervals(int)}
     * @throws VELOMException as {@link #getIntervals(int)}; code 0 when no node has this identifier
     */
    public synchronized native double[] getIntervals(String node);

    // ---- Targets ----

    /**
     * Marks or unmarks the node as a target; asking for the state it already has fails.
     *
     * @param node the node's handle
     * @param target true to make it a target, false to make it none
     * @throws VELOMException code 0 with "Cannot change target status for node '" + id + "'" when the
     *     node already has the state asked for, or when the handle names no node
     */
    public synchronized native void setTarget(int node, boolean target);

    /**
     * As {@link #setTarget(int, boolean)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param target true to make it a target, false to make it none
     * @throws VELOMException as {@link #setTarget(int, boolean)}; code 0 when no node has this identifier
     */
    public synchronized native void setTarget(String node, boolean target);

    /**
     * Whether the node is a target of belief updating.
     *
     * @param node the node's handle
     * @return true when it is a target
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native boolean isTarget(int node);

    /**
     * As {@link #isTarget(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isTarget(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native boolean isTarget(String node);

    /**
     * Makes no node a target, so that every node is updated.
     *
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void clearAllTargets();

    // ---- Evidence ----

    /**
     * Observes the outcome of the node. Evidence already on the node is replaced, and virtual
     * evidence is removed.
     *
     * @param node the node's handle
     * @param outcome the observed outcome's index
     * @throws VELOMException under "SetEvidence": -26 when evidence propagated through deterministic
     *     tables already gives the node another outcome (the network's log, not the exception, names
     *     the two nodes); code 0 when the handle names no node or the index no outcome (every index,
     *     for nodes without outcomes)
     */
    public synchronized native void setEvidence(int node, int outcome);

    /**
     * As {@link #setEvidence(int, int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param outcome the observed outcome's index
     * @throws VELOMException as {@link #setEvidence(int, int)}; code 0 when no node has this identifier
     */
    public synchronized native void setEvidence(String node, int outcome);

    /**
     * As {@link #setEvidence(int, int)}, with the outcome given by its identifier.
     *
     * @param node the node's handle
     * @param outcome the observed outcome's identifier
     * @throws VELOMException as {@link #setEvidence(int, int)}; code 0 when the node has no outcome
     *     with this identifier
     */
    public synchronized native void setEvidence(int node, String outcome);

    /**
     * As {@link #setEvidence(int, int)}, with the node and the outcome given by their identifiers.
     *
     * @param node the node's identifier
     * @param outcome the observed outcome's identifier
     * @throws VELOMException as {@link #setEvidence(int, int)}; code 0 when no node has this
     *     identifier or the node no outcome with that one
     */
    public synchronized native void setEvidence(String node, String outcome);

    /**
     * Sets one likelihood per outcome as the node's evidence, in place of any evidence it had.
     * Likelihoods that do not sum to 1 are stored divided by their sum.
     *
     * @param node the node's handle
     * @param likelihoods one likelihood in [0, 1] per outcome, not all 0
     * @throws VELOMException under "SetVirtualEvidence": -2 unless there is one likelihood per
     *     outcome; -4 for a likelihood below 0 or above 1; -2 with a logged message naming the node
     *     and the entry for NaN; -3 when all are 0; -51 for nodes other than chance nodes (decision,
     *     utility, equation); code 0 with "Virtual evidence array cannot be null" for a null array
     *     (before the node is looked at), or when the handle names no node
     */
    public synchronized native void setVirtualEvidence(int node, double[] likelihoods);

    /**
     * As {@link #setVirtualEvidence(int, double[])}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param likelihoods one likelihood per outcome
     * @throws VELOMException as {@link #setVirtualEvidence(int, double[])}; code 0 when no node has
     *     this identifier
     */
    public synchronized native void setVirtualEvidence(String node, double[] likelihoods);

    /**
     * The node's virtual evidence, one likelihood per outcome.
     *
     * @param node the node's handle
     * @return the likelihoods as stored, summing to 1
     * @throws VELOMException -2 under "GetVirtualEvidence" when the node has no virtual evidence;
     *     -51 for nodes other than chance nodes; code 0 when the handle names no node
     */
    public synchronized native double[] getVirtualEvidence(int node);

    /**
     * As {@link #getVirtualEvidence(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getVirtualEvidence(int)}
     * @throws VELOMException as {@link #getVirtualEvidence(int)}; code 0 when no node has this identifier
     */
    public synchronized native double[] getVirtualEvidence(String node);

    /**
     * The outcome of the node's evidence, set or propagated; fails when it has none.
     *
     * @param node the node's handle
     * @return the observed outcome's index
     * @throws VELOMException code 0 with "Node '" + id + "' has no evidence set" when it has none
     *     (virtual evidence does not count), or when the handle names no node
     */
    public synchronized native int getEvidence(int node);

    /**
     * As {@link #getEvidence(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getEvidence(int)}
     * @throws VELOMException as {@link #getEvidence(int)}; code 0 when no node has this identifier
     */
    public synchronized native int getEvidence(String node);

    /**
     * The id of the node's observed outcome, set or propagated.
     *
     * @param node the node's handle
     * @return the identifier of {@link #getEvidence(int)}'s outcome
     * @throws VELOMException as {@link #getEvidence(int)}
     */
    public synchronized native String getEvidenceId(int node);

    /**
     * As {@link #getEvidenceId(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getEvidenceId(int)}
     * @throws VELOMException as {@link #getEvidence(int)}; code 0 when no node has this identifier
     */
    public synchronized native String getEvidenceId(String node);

    /**
     * True for evidence set by the caller or propagated from it.
     *
     * @param node the node's handle
     * @return true when the node has evidence, set or propagated (virtual evidence does not count)
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native boolean isEvidence(int node);

    /**
     * As {@link #isEvidence(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isEvidence(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native boolean isEvidence(String node);

    /**
     * True only for evidence set by the caller.
     *
     * @param node the node's handle
     * @return true when the caller observed the node (a controlled value included)
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native boolean isRealEvidence(int node);

    /**
     * As {@link #isRealEvidence(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isRealEvidence(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native boolean isRealEvidence(String node);

    /**
     * Whether the node's evidence follows from other evidence through deterministic tables.
     *
     * @param node the node's handle
     * @return true for propagated evidence
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native boolean isPropagatedEvidence(int node);

    /**
     * As {@link #isPropagatedEvidence(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isPropagatedEvidence(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native boolean isPropagatedEvidence(String node);

    /**
     * Whether the node has virtual evidence.
     *
     * @param node the node's handle
     * @return true when it has likelihoods set by {@link #setVirtualEvidence(int, double[])}
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native boolean isVirtualEvidence(int node);

    /**
     * As {@link #isVirtualEvidence(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isVirtualEvidence(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native boolean isVirtualEvidence(String node);

    /**
     * Removes the node's evidence, or its virtual evidence; a controlled value ends with it.
     *
     * @param node the node's handle
     * @throws VELOMException -2 under "ClearEvidence" when the node has neither evidence set by the
     *     caller nor virtual evidence; -51 for utility and multi-attribute utility nodes; code 0 when
     *     the handle names no node
     */
    public synchronized native void clearEvidence(int node);

    /**
     * As {@link #clearEvidence(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @throws VELOMException as {@link #clearEvidence(int)}; code 0 when no node has this identifier
     */
    public synchronized native void clearEvidence(String node);

    /**
     * Removes the evidence of every node.
     *
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void clearAllEvidence();

    // ---- Controlled values ----
    //
    // Only chance nodes, whose value is a belief vector, take controlled values: the methods of this
    // section refuse other nodes with code 0 and "Node X has invalid value type id: " followed by
    // the value type (4 expected utility, 6 policy values of a decision, 7 multi-attribute utility,
    // 8 equation) and ", belief vector expected".

    /**
     * Whether the node's value is controlled (set by an intervention).
     *
     * @param node the node's handle
     * @return true when it holds a controlled value
     * @throws VELOMException code 0 for nodes other than chance nodes (see above), or when the handle
     *     names no node
     */
    public synchronized native boolean isControlled(int node);

    /**
     * As {@link #isControlled(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isControlled(int)}
     * @throws VELOMException as {@link #isControlled(int)}; code 0 when no node has this identifier
     */
    public synchronized native boolean isControlled(String node);

    /**
     * Sets the node to the outcome by intervention: it is observed at that outcome, and every other
     * node's value without evidence is invalidated.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @throws VELOMException under "ControlValue": -2 when a descendant of the node has evidence that
     *     is not itself a controlled value; -26 as {@link #setEvidence(int, int)}; code 0 for nodes
     *     other than chance nodes, or when the handle names no node or the index no outcome
     */
    public synchronized native void setControlledValue(int node, int outcome);

    /**
     * As {@link #setControlledValue(int, int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @throws VELOMException as {@link #setControlledValue(int, int)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native void setControlledValue(String node, int outcome);

    /**
     * As {@link #setControlledValue(int, int)}, with the outcome given by its identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @throws VELOMException as {@link #setControlledValue(int, int)}; code 0 when the node has no
     *     outcome with this identifier
     */
    public synchronized native void setControlledValue(int node, String outcome);

    /**
     * As {@link #setControlledValue(int, int)}, with the node and the outcome given by their identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @throws VELOMException as {@link #setControlledValue(int, int)}; code 0 when no node has this
     *     identifier or the node no outcome with that one
     */
    public synchronized native void setControlledValue(String node, String outcome);

    /**
     * The controlled outcome; fails with the status -2 when the node is not controlled.
     *
     * @param node the node's handle
     * @return the controlled outcome's index
     * @throws VELOMException -2 under "GetControlledValue" when the node holds no controlled value;
     *     code 0 for nodes other than chance nodes, or when the handle names no node
     */
    public synchronized native int getControlledValue(int node);

    /**
     * As {@link #getControlledValue(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getControlledValue(int)}
     * @throws VELOMException as {@link #getControlledValue(int)}; code 0 when no node has this identifier
     */
    public synchronized native int getControlledValue(String node);

    /**
     * The id of the node's controlled outcome.
     *
     * @param node the node's handle
     * @return the identifier of {@link #getControlledValue(int)}'s outcome
     * @throws VELOMException as {@link #getControlledValue(int)}
     */
    public synchronized native String getControlledValueId(int node);

    /**
     * As {@link #getControlledValueId(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getControlledValueId(int)}
     * @throws VELOMException as {@link #getControlledValue(int)}; code 0 when no node has this identifier
     */
    public synchronized native String getControlledValueId(String node);

    /**
     * Removes the node's controlled value; a node without one stays as it is, without an error.
     *
     * @param node the node's handle
     * @throws VELOMException code 0 for nodes other than chance nodes, or when the handle names no node
     */
    public synchronized native void clearControlledValue(int node);

    /**
     * As {@link #clearControlledValue(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @throws VELOMException as {@link #clearControlledValue(int)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native void clearControlledValue(String node);

    // ---- Definitions ----

    /**
     * Replaces the node's table, element by element with the last dimension fastest: a CPT's
     * parents in parent order then the node's outcomes; the noisy parameters of noisy-MAX and
     * noisy-adder nodes, fixed columns included.
     *
     * <p>The layout by type: a CPT (18) or truth table (20) has one dimension per parent in
     * {@link #getParents(int)} order, then the node's outcomes last, so each run of outcome-count
     * values is one distribution; for parents A (2 outcomes) and B (3 outcomes) of a node Q (2
     * outcomes), element ((a * 3) + b) * 2 + q is P(Q = q | A = a, B = b). A utility table (8) is laid
     * out the same way with a last dimension of size 1: one utility per combination of the parents'
     * outcomes, the last parent fastest. A multi-attribute utility node (520) takes its weights. A
     * noisy-MAX (146) or noisy-adder (274) node takes its noisy parameters as columns of
     * outcome-count values: one column per outcome of the first parent (in the order of
     * {@link #getNoisyParentStrengths(int, int)}), then of the second and so on, then the leak column;
     * the columns the model fixes are included. Decision, equation, CAST and DeMorgan nodes have no
     * table.
     *
     * <p>The values are stored as given: nothing checks that a distribution's entries sum to 1, and
     * none is normalised. With automatic updating on, the beliefs are updated afterwards.
     *
     * @param node the node's handle
     * @param definition the table's entries, as many as {@link #getNodeDefinition(int)} returns
     * @throws VELOMException -2 under "SetDefinitionValues", with a logged message naming the node and
     *     the entry, for an entry that is NaN, infinite or negative (in utility and multi-attribute
     *     utility tables: NaN or infinite), the table staying as it was; code 0 with "Cannot get node
     *     definition 'LIST' of node 'D' as an array of doubles" (or "EQUATION", "CAST", "DEMORGAN")
     *     for a node without a table, "Invalid definition array size for node ..." for an array of
     *     another length, "Node definition array cannot be null" for null, or when the handle names no
     *     node
     */
    public synchronized native void setNodeDefinition(int node, double[] definition);

    /**
     * As {@link #setNodeDefinition(int, double[])}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param definition the table's entries
     * @throws VELOMException as {@link #setNodeDefinition(int, double[])}; code 0 when no node has
     *     this identifier
     */
    public synchronized native void setNodeDefinition(String node, double[] definition);

    /**
     * The node's table, in the order {@link #setNodeDefinition(int, double[])} takes it.
     *
     * @param node the node's handle
     * @return the table's entries, last dimension fastest; for noisy-MAX and noisy-adder nodes their
     *     noisy parameters (the CPT of a noisy-MAX node is {@link #getNoisyExpandedDefinition(int)})
     * @throws VELOMException code 0 with "Cannot get node definition '" + type name + "' of node '" +
     *     id + "' as an array of doubles" for decision, equation, CAST and DeMorgan nodes, or when the
     *     handle names no node
     */
    public synchronized native double[] getNodeDefinition(int node);

    /**
     * As {@link #getNodeDefinition(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeDefinition(int)}
     * @throws VELOMException as {@link #getNodeDefinition(int)}; code 0 when no node has this identifier
     */
    public synchronized native double[] getNodeDefinition(String node);

    // ---- Noisy-MAX ----
    //
    // The methods of this section that look at the node accept only noisy-MAX nodes (146): other
    // nodes, noisy-adder nodes (274) too, fail with code 0 and "Node 'X' must be of type NoisyMax". A parent given by index must be a position in the node's parent list ("Invalid parent
    // index 2 for node X"); one given by id must be a parent of the node ("Node 'X' is not a child of
    // node 'Z'").

    /**
     * The order of the parent's outcomes by strength.
     *
     * @param node the node's handle
     * @param parentIndex the parent's position in {@link #getParents(int)}
     * @return one entry per outcome of the parent: entry k is the parent outcome whose parameter
     *     column is the parent's k-th; the last of these columns is the fixed one. A new parent's
     *     order is 0, 1, 2, ...
     * @throws VELOMException code 0 for a node that is no noisy-MAX node or a parent index out of
     *     range (see above), or when the handle names no node
     */
    public synchronized native int[] getNoisyParentStrengths(int node, int parentIndex);

    /**
     * As {@link #getNoisyParentStrengths(int, int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param parentIndex the parent's position in the node's parent list
     * @return as {@link #getNoisyParentStrengths(int, int)}
     * @throws VELOMException as {@link #getNoisyParentStrengths(int, int)}; code 0 when no node has
     *     this identifier
     */
    public synchronized native int[] getNoisyParentStrengths(String node, int parentIndex);

    /**
     * As {@link #getNoisyParentStrengths(int, int)}, with the parent given by its identifier.
     *
     * @param node the node's handle
     * @param parent the parent's identifier
     * @return as {@link #getNoisyParentStrengths(int, int)}
     * @throws VELOMException as {@link #getNoisyParentStrengths(int, int)}; code 0 when the parent id
     *     is no node's or no parent's of the node
     */
    public synchronized native int[] getNoisyParentStrengths(int node, String parent);

    /**
     * As {@link #getNoisyParentStrengths(int, int)}, with the node and the parent given by their identifiers.
     *
     * @param node the node's identifier
     * @param parent the parent's identifier
     * @return as {@link #getNoisyParentStrengths(int, int)}
     * @throws VELOMException as {@link #getNoisyParentStrengths(int, String)}; code 0 when no node has
     *     the node's identifier
     */
    public synchronized native int[] getNoisyParentStrengths(String node, String parent);

    /**
     * Sets the order of strengths of the parent's outcomes in the node's noisy-MAX definition; the
     * CPT is computed again when it is next read.
     *
     * @param node the node's handle
     * @param parentIndex the parent's position in {@link #getParents(int)}
     * @param strengths a permutation of the parent's outcome indices, as
     *     {@link #getNoisyParentStrengths(int, int)} returns it
     * @throws VELOMException -4 under "SetParentOutcomeStrengths" when the array is no permutation of
     *     0 to the parent's outcome count less one; code 0 for an array whose length is not the
     *     parent's outcome count, a null array, a node that is no noisy-MAX node or a parent index
     *     out of range, or when the handle names no node
     */
    public synchronized native void setNoisyParentStrengths(int node, int parentIndex, int[] strengths);

    /**
     * As {@link #setNoisyParentStrengths(int, int, int[])}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param parentIndex the parent's position in the node's parent list
     * @param strengths a permutation of the parent's outcome indices
     * @throws VELOMException as {@link #setNoisyParentStrengths(int, int, int[])}; code 0 when no node
     *     has this identifier
     */
    public synchronized native void setNoisyParentStrengths(String node, int parentIndex, int[] strengths);

    /**
     * As {@link #setNoisyParentStrengths(int, int, int[])}, with the parent given by its identifier.
     *
     * @param node the node's handle
     * @param parent the parent's identifier
     * @param strengths a permutation of the parent's outcome indices
     * @throws VELOMException as {@link #setNoisyParentStrengths(int, int, int[])}; code 0 when the
     *     parent id is no node's or no parent's of the node
     */
    public synchronized native void setNoisyParentStrengths(int node, String parent, int[] strengths);

    /**
     * As {@link #setNoisyParentStrengths(int, int, int[])}, with the node and the parent given by their identifiers.
     *
     * @param node the node's identifier
     * @param parent the parent's identifier
     * @param strengths a permutation of the parent's outcome indices
     * @throws VELOMException as {@link #setNoisyParentStrengths(int, String, int[])}; code 0 when no
     *     node has the node's identifier
     */
    public synchronized native void setNoisyParentStrengths(String node, String parent, int[] strengths);

    /**
     * True: the expanded table is brought up to date whenever it is read. The node is not looked at.
     *
     * @param node any handle
     * @return true
     * @throws VELOMException when the network has been closed
     */
    public synchronized native boolean isNoisySynchronized(int node);

    /**
     * As {@link #isNoisySynchronized(int)}, with the node given by its identifier, which is not looked up.
     *
     * @param node any identifier other than null
     * @return true
     * @throws VELOMException when the network has been closed, or "Invalid node identifier: null"
     */
    public synchronized native boolean isNoisySynchronized(String node);

    /**
     * True; the node is not looked at.
     *
     * @param node any handle
     * @return true
     * @throws VELOMException when the network has been closed
     */
    public synchronized native boolean isNoisyExpanded(int node);

    /**
     * As {@link #isNoisyExpanded(int)}, with the node given by its identifier, which is not looked up.
     *
     * @param node any identifier other than null
     * @return true
     * @throws VELOMException when the network has been closed, or "Invalid node identifier: null"
     */
    public synchronized native boolean isNoisyExpanded(String node);

    /**
     * Has no effect on an open network.
     *
     * @param node any handle
     * @param synchronize not used
     * @throws VELOMException when the network has been closed
     */
    public synchronized native void setNoisySynchronized(int node, boolean synchronize);

    /**
     * As {@link #setNoisySynchronized(int, boolean)}, with the node given by its identifier, which is not
     * looked up.
     *
     * @param node any identifier other than null
     * @param synchronize not used
     * @throws VELOMException when the network has been closed, or "Invalid node identifier: null"
     */
    public synchronized native void setNoisySynchronized(String node, boolean synchronize);

    /**
     * The CPT computed from the noisy parameters.
     *
     * @param node the node's handle
     * @return the CPT, laid out as {@link #setNodeDefinition(int, double[])} lays out a CPT: parents
     *     in parent order, the node's outcomes last
     * @throws VELOMException code 0 for a node that is no noisy-MAX node, or when the handle names no
     *     node
     */
    public synchronized native double[] getNoisyExpandedDefinition(int node);

    /**
     * As {@link #getNoisyExpandedDefinition(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNoisyExpandedDefinition(int)}
     * @throws VELOMException as {@link #getNoisyExpandedDefinition(int)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native double[] getNoisyExpandedDefinition(String node);

    /**
     * The noisy parameters in Henrion's form, shaped as the parameter table.
     *
     * @param node the node's handle
     * @return one column of outcome-count values per parameter column of
     *     {@link #getNodeDefinition(int)}, in the same order
     * @throws VELOMException code 0 for a node that is no noisy-MAX node, or when the handle names no
     *     node
     */
    public synchronized native double[] getNoisyHenrionDefinition(int node);

    /**
     * As {@link #getNoisyHenrionDefinition(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNoisyHenrionDefinition(int)}
     * @throws VELOMException as {@link #getNoisyHenrionDefinition(int)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native double[] getNoisyHenrionDefinition(String node);

    /**
     * Sets the node's noisy-MAX parameters in the Henrion form.
     *
     * @param node the node's handle
     * @param probabilities the parameters in Henrion's form, shaped as
     *     {@link #getNoisyHenrionDefinition(int)} returns them
     * @throws VELOMException -2 under "SetHenrionProbabilities", with the logged messages, when a
     *     fixed column is not 0, ..., 0, 1 or an entry is NaN, infinite or negative; code 0 for an
     *     array of another length than the parameter table, a null array, a node that is no noisy-MAX
     *     node, or when the handle names no node
     */
    public synchronized native void setNoisyHenrionDefinition(int node, double[] probabilities);

    /**
     * As {@link #setNoisyHenrionDefinition(int, double[])}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @param probabilities the parameters in Henrion's form
     * @throws VELOMException as {@link #setNoisyHenrionDefinition(int, double[])}; code 0 when no node
     *     has this identifier
     */
    public synchronized native void setNoisyHenrionDefinition(String node, double[] probabilities);

    // ---- Values ----

    /**
     * The entries of the node's value matrix; fails when the value is not valid.
     *
     * <p>The matrix has one dimension per value-indexing parent, in the order of
     * {@link #getValueIndexingParents(int)}, then a last dimension for the node itself, and is
     * returned with that last dimension fastest. In a Bayesian network no value has indexing
     * parents, and a chance node's value is its posterior beliefs, one per outcome (1.0 at the
     * observed outcome for a node with evidence). What the value holds otherwise:
     * <ul>
     *   <li>Influence diagram, {@link #setInfluenceDiagramAlgorithm(int) algorithm 0} (policy
     *       evaluation). The indexing parents are the decisions and observed chance nodes the value
     *       depends on, in decision order (decisions in topological order, each after its parents),
     *       not in the order of the node's parents. A chance node gives its beliefs for each
     *       combination of their outcomes. A utility node gives its expected utility, in the units of
     *       its table, one entry per combination (its own dimension has size 1); a multi-attribute
     *       utility node likewise the weighted combination of its parents' expected utilities. A
     *       decision node gives its policy values: for each combination of the earlier decisions and
     *       observations that index it, the expected utility of each of its choices, later decisions
     *       taken at their best, the choices varying fastest. For a decision D with the one indexing
     *       parent C (2 outcomes) and 3 choices, element c * 3 + d is the expected utility of choice
     *       d when C is c. Without any utility node the decisions' values are not valid.
     *   <li>Influence diagram, algorithm 1 (best policy). Only the first decision without evidence
     *       gets a value: a 0/1 indicator over its choices, 1.0 at the best one given the evidence
     *       (the later one of equal choices), without indexing parents. No expected utilities are
     *       computed, and the value of every other node is left not valid, so this method fails for
     *       it.
     *   <li>Plate node of a dynamic network: one row per time slice, slice 0 first, each row the
     *       node's value in that slice (its beliefs, for a chance node), so element t * outcomeCount
     *       + k is the belief of outcome k in slice t.
     *   <li>Equation node: when its value is discretized, one probability per discretization
     *       interval; otherwise, when all its samples are equal, a single element holding that
     *       value; otherwise every sample, in the order they were drawn.
     * </ul>
     *
     * @param node the node's handle
     * @return the value's entries, last dimension fastest
     * @throws VELOMException code 0 with "Value not valid - node '" + id + "'" when the value is not
     *     valid (no update since the last change, or one that left this node no value), or when the
     *     handle names no node
     */
    public synchronized native double[] getNodeValue(int node);

    /**
     * As {@link #getNodeValue(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeValue(int)}
     * @throws VELOMException as {@link #getNodeValue(int)}; code 0 when no node has this identifier
     */
    public synchronized native double[] getNodeValue(String node);

    /**
     * Whether the node's value (its beliefs or expected utilities) is up to date.
     *
     * @param node the node's handle
     * @return true when {@link #getNodeValue(int)} would return the value
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native boolean isValueValid(int node);

    /**
     * As {@link #isValueValid(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isValueValid(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native boolean isValueValid(String node);

    /**
     * The mean of the node's value: over the point values or intervals of a discrete node's outcomes,
     * or of an equation node's samples (of its discretized distribution, when it was discretized).
     *
     * @param node the node's handle
     * @return the mean
     * @throws VELOMException under "GetMean": -4 when the value is not valid; -51 for utility and
     *     multi-attribute utility nodes; -3 when a discrete node has neither point values nor
     *     intervals; -2 when the value holds more than one distribution (indexing parents, or the
     *     slices of a plate node: see {@link #getNodeTemporalMean(int)}); code 0 when the handle
     *     names no node
     */
    public synchronized native double getNodeMean(int node);

    /**
     * As {@link #getNodeMean(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeMean(int)}
     * @throws VELOMException as {@link #getNodeMean(int)}; code 0 when no node has this identifier
     */
    public synchronized native double getNodeMean(String node);

    /**
     * The standard deviation of the node's value, taken as {@link #getNodeMean(int)} takes the mean.
     *
     * @param node the node's handle
     * @return the standard deviation
     * @throws VELOMException as {@link #getNodeMean(int)}, under "GetStdDev"
     */
    public synchronized native double getNodeStdDev(int node);

    /**
     * As {@link #getNodeStdDev(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeStdDev(int)}
     * @throws VELOMException as {@link #getNodeStdDev(int)}; code 0 when no node has this identifier
     */
    public synchronized native double getNodeStdDev(String node);

    /**
     * One mean per time slice of a plate node.
     *
     * @param node the handle of a plate node
     * @return the means of the node's value in slices 0, 1, ..., in order
     * @throws VELOMException under "GetTemporalMeanStdDev": -51 unless the node is a plate node (and
     *     for utility and multi-attribute utility nodes); -4 when the value is not valid; -3 when the
     *     node has neither intervals nor point values; code 0 when the handle names no node
     */
    public synchronized native double[] getNodeTemporalMean(int node);

    /**
     * As {@link #getNodeTemporalMean(int)}, with the node given by its identifier.
     *
     * @param node the plate node's identifier
     * @return as {@link #getNodeTemporalMean(int)}
     * @throws VELOMException as {@link #getNodeTemporalMean(int)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native double[] getNodeTemporalMean(String node);

    /**
     * The standard deviation of the node's value at each time step.
     *
     * @param node the handle of a plate node
     * @return the standard deviations in slices 0, 1, ..., in order
     * @throws VELOMException as {@link #getNodeTemporalMean(int)}
     */
    public synchronized native double[] getNodeTemporalStdDev(int node);

    /**
     * As {@link #getNodeTemporalStdDev(int)}, with the node given by its identifier.
     *
     * @param node the plate node's identifier
     * @return as {@link #getNodeTemporalStdDev(int)}
     * @throws VELOMException as {@link #getNodeTemporalMean(int)}; code 0 when no node has this
     *     identifier
     */
    public synchronized native double[] getNodeTemporalStdDev(String node);

    /**
     * Whether an equation node's value is a distribution over its discretisation intervals. The
     * valid flag is not looked at.
     *
     * @param node the equation node's handle
     * @return true when the value is discretized
     * @throws VELOMException code 0 with "Node 'X' must be of type Equation" for other nodes, or when
     *     the handle names no node
     */
    public synchronized native boolean isValueDiscretized(int node);

    /**
     * As {@link #isValueDiscretized(int)}, with the node given by its identifier.
     *
     * @param node the equation node's identifier
     * @return as {@link #isValueDiscretized(int)}
     * @throws VELOMException as {@link #isValueDiscretized(int)}; code 0 when no node has this identifier
     */
    public synchronized native boolean isValueDiscretized(String node);

    /**
     * Mean, standard deviation, minimum and maximum of an equation node's samples.
     *
     * @param node the equation node's handle
     * @return four numbers: mean, standard deviation, minimum, maximum
     * @throws VELOMException code 0 with "Value of node X is not valid" when the value is not valid,
     *     "Node X was discretized and has no samples" when it is discretized, "Node 'X' must be of
     *     type Equation" for other nodes, or when the handle names no node
     */
    public synchronized native double[] getNodeSampleStats(int node);

    /**
     * As {@link #getNodeSampleStats(int)}, with the node given by its identifier.
     *
     * @param node the equation node's identifier
     * @return as {@link #getNodeSampleStats(int)}
     * @throws VELOMException as {@link #getNodeSampleStats(int)}; code 0 when no node has this identifier
     */
    public synchronized native double[] getNodeSampleStats(String node);

    /**
     * Counts of an equation node's finite samples in binCount equal bins over [low, high]; samples
     * below {@code low} count in the first bin, those above {@code high} in the last.
     *
     * @param node the equation node's handle
     * @param low the lower end of the first bin
     * @param high the upper end of the last bin, above {@code low}
     * @param binCount the number of bins, at least 2
     * @return {@code binCount} counts, lowest bin first
     * @throws VELOMException under "GetHistogram": -4 when the value is not valid or is discretized;
     *     -2 when {@code low >= high}; -3 when {@code binCount < 2}; code 0 with "Node 'X' must be
     *     of type Equation" for other nodes, or when the handle names no node
     */
    public synchronized native int[] getNodeSampleHistogram(int node, double low, double high, int binCount);

    /**
     * As {@link #getNodeSampleHistogram(int, double, double, int)}, with the node given by its identifier.
     *
     * @param node the equation node's identifier
     * @param low the lower end of the first bin
     * @param high the upper end of the last bin
     * @param binCount the number of bins
     * @return as {@link #getNodeSampleHistogram(int, double, double, int)}
     * @throws VELOMException as {@link #getNodeSampleHistogram(int, double, double, int)}; code 0 when
     *     no node has this identifier
     */
    public synchronized native int[] getNodeSampleHistogram(String node, double low, double high, int binCount);

    /**
     * The nodes that index the node's value, beyond its own outcomes: the dimensions of
     * {@link #getNodeValue(int)} before the node's own, in the same order. They are set when an
     * influence diagram is solved by policy evaluation, and are read whether the value is valid or
     * not.
     *
     * @param node the node's handle
     * @return the indexing nodes' handles; empty when the value has none
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native int[] getValueIndexingParents(int node);

    /**
     * As {@link #getValueIndexingParents(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getValueIndexingParents(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native int[] getValueIndexingParents(String node);

    /**
     * The ids of {@link #getValueIndexingParents(int)}, in the same order.
     *
     * @param node the node's handle
     * @return the indexing nodes' identifiers
     * @throws VELOMException code 0 when the handle names no node
     */
    public synchronized native String[] getValueIndexingParentIds(int node);

    /**
     * As {@link #getValueIndexingParentIds(int)}, with the node given by its identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getValueIndexingParentIds(int)}
     * @throws VELOMException code 0 when no node has this identifier
     */
    public synchronized native String[] getValueIndexingParentIds(String node);

    // ---- Dynamic networks, equations, DeMorgan and multi-attribute utility nodes ----
    //
    // Temporal types: 0 normal, 1 anchor, 2 terminal, 3 plate. Slices run from 0 to the slice
    // count - 1; slice 0 is a node's ordinary evidence. Temporal orders are 1 or more.
    //
    // Engine refusals below carry the status as the exception's code and read "VELOM error " +
    // status + " in function " + the operation named at each method. The binding's own refusals
    // (a bad handle or identifier, a null argument, a slice out of range) carry the code 0.

    /** The temporal type of a node outside the plate, present once in the unrolled network. */
    public static final int TEMPORAL_NORMAL = 0;
    /** The temporal type of an anchor node, outside the plate before the first slice. */
    public static final int TEMPORAL_ANCHOR = 1;
    /** The temporal type of a terminal node, outside the plate after the last slice. */
    public static final int TEMPORAL_TERMINAL = 2;
    /** The temporal type of a plate node, copied once per time slice. */
    public static final int TEMPORAL_PLATE = 3;

    /** DeMorgan parent type: inhibits when in its first outcome. */
    public static final int DEMORGAN_INHIBITOR = 0;
    /** DeMorgan parent type: inhibits when in any other outcome. */
    public static final int DEMORGAN_REQUIREMENT = 1;
    /** DeMorgan parent type: promotes when in its first outcome. */
    public static final int DEMORGAN_CAUSE = 2;
    /** DeMorgan parent type: promotes when in any other outcome. */
    public static final int DEMORGAN_BARRIER = 3;

    /**
     * The number of time slices; 0 while the network has no temporal structure (none is made).
     * The structure is made by the first call that sets the slice count, changes a temporal type,
     * or adds, removes or asks about temporal arcs, parents, children or orders; it starts with 10
     * slices.
     *
     * <p>After {@link #updateBeliefs()} a plate node's {@link #getNodeValue(int)} holds one row per
     * slice, slice 0 first: for a chance node, entry {@code s * n + k} (n outcomes) is the
     * probability of outcome k in slice s; for a discretised equation node the rows run over its
     * intervals; an equation node without discretisation holds the samples of slice 0, then of
     * slice 1 and so on. {@link #getNodeTemporalMean(int)} and {@link #getNodeTemporalStdDev(int)}
     * give one number per slice where the outcomes have numbers. A plate node's value is not
     * valid when the value of any of its slices is not.
     *
     * @return the slice count, 0 without temporal structure
     * @throws VELOMException only when the network is closed
     */
    public synchronized native int getSliceCount();

    /**
     * Sets the number of time slices; evidence in slices at or above the new count is dropped
     * and the values of nodes without evidence are marked not valid. Makes the temporal
     * structure when there is none.
     *
     * @param count the new slice count, 1 or more
     * @throws VELOMException status -4 ("SetSliceCount") for a count below 1; the old count stays
     */
    public synchronized native void setSliceCount(int count);

    /**
     * The node's temporal type, a {@link TemporalType} code. A new node is normal (0).
     *
     * @param node the node's handle
     * @return 0 normal, 1 anchor, 2 terminal or 3 plate
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native int getNodeTemporalType(int node);

    /**
     * As {@link #getNodeTemporalType(int)}, the node given by id; a {@link TemporalType} code.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeTemporalType(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native int getNodeTemporalType(String node);

    /**
     * Moves the node into or out of the plate by a {@link TemporalType} code; setting the type it
     * has changes nothing. The rules follow the arcs: a plate node's parents may be normal, anchor
     * or plate nodes and its children plate or terminal nodes; a normal or anchor node has no
     * terminal or plate parent; a terminal node's children are all terminal. So a whole chain is
     * moved into the plate from its last child up: each child first, then its parents. Leaving
     * the plate drops the node's evidence in slices 1 and above; an anchor becomes a parent of
     * slice 0 only.
     *
     * @param node the node's handle
     * @param temporalType 0 normal, 1 anchor, 2 terminal or 3 plate
     * @throws VELOMException for a handle that names no node; status -2 ("setNodeTemporalType")
     *     when the node is a plate node that takes part in temporal arcs (has incoming temporal
     *     arcs or temporal equations, or is a temporal parent: delete those arcs first), and when
     *     the new type breaks the rules above: to plate (3) with a terminal parent or a normal or
     *     anchor child (a parent moved into the plate before its child); to normal (0) or anchor
     *     (1) with a plate or terminal parent (a child moved out before its parents); to terminal
     *     (2) with a plate, normal or anchor child; status -4 for a code outside 0 to 3
     */
    public synchronized native void setNodeTemporalType(int node, int temporalType);

    /**
     * As {@link #setNodeTemporalType(int, int)}, the node given by id; a {@link TemporalType} code.
     *
     * @param node the node's identifier
     * @param temporalType 0 normal, 1 anchor, 2 terminal or 3 plate
     * @throws VELOMException as {@link #setNodeTemporalType(int, int)}; also when no node has this
     *     identifier
     */
    public synchronized native void setNodeTemporalType(String node, int temporalType);

    /**
     * Adds an arc from the parent's copy {@code order} slices back to the child; both must be plate
     * nodes. The child gets a temporal definition of that order (copied from its next lower order,
     * or from its own table) with the parent's outcomes as a new dimension; an equation parent of a
     * non-equation child is discretised first. A parent may be its own temporal parent. Empties the
     * error log first; the failure's text carries what the call logged.
     *
     * @param parent the parent's handle
     * @param child the child's handle
     * @param order how many slices back the parent's copy lies, 1 or more
     * @throws VELOMException for a handle that names no node; status -2 ("AddTemporalArc") for an
     *     order below 1, a parent or child that is not a plate node, or an arc of that order that
     *     exists already
     */
    public synchronized native void addTemporalArc(int parent, int child, int order);

    /**
     * As {@link #addTemporalArc(int, int, int)}, the nodes given by id.
     *
     * @param parent the parent's identifier
     * @param child the child's identifier
     * @param order how many slices back the parent's copy lies, 1 or more
     * @throws VELOMException as {@link #addTemporalArc(int, int, int)}; also when no node has an
     *     identifier, before the log is emptied
     */
    public synchronized native void addTemporalArc(String parent, String child, int order);

    /**
     * Removes the temporal arc of that order. A temporal definition left without temporal
     * parents is deleted.
     *
     * @param parent the parent's handle
     * @param child the child's handle
     * @param order the arc's order
     * @throws VELOMException for a handle that names no node; status -2 ("RemoveTemporalArc") for
     *     an order below 1, nodes that are not both plate nodes, or no such arc
     */
    public synchronized native void deleteTemporalArc(int parent, int child, int order);

    /**
     * As {@link #deleteTemporalArc(int, int, int)}, the nodes given by id.
     *
     * @param parent the parent's identifier
     * @param child the child's identifier
     * @param order the arc's order
     * @throws VELOMException as {@link #deleteTemporalArc(int, int, int)}; also when no node has
     *     an identifier
     */
    public synchronized native void deleteTemporalArc(String parent, String child, int order);

    /**
     * Whether the temporal arc of that order exists; false for nodes outside the plate or orders below 1.
     *
     * @param parent the parent's handle
     * @param child the child's handle
     * @param order the arc's order
     * @return true when the child has the parent as a temporal parent of exactly that order
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native boolean temporalArcExists(int parent, int child, int order);

    /**
     * As {@link #temporalArcExists(int, int, int)}, the nodes given by id.
     *
     * @param parent the parent's identifier
     * @param child the child's identifier
     * @param order the arc's order
     * @return as {@link #temporalArcExists(int, int, int)}
     * @throws VELOMException when no node has an identifier
     */
    public synchronized native boolean temporalArcExists(String parent, String child, int order);

    /**
     * The highest order of any temporal arc; 0 without temporal structure (none is made), -1 with a
     * temporal structure but no temporal arcs or equations.
     *
     * @return the highest temporal order
     * @throws VELOMException only when the network is closed
     */
    public synchronized native int getMaxTemporalOrder();

    /**
     * The highest order of the node's incoming temporal arcs, 0 without any, -2 outside the plate.
     * Temporal equations are not counted.
     *
     * @param node the node's handle
     * @return the highest order, 0 or -2
     * @throws VELOMException for a handle that names no node (a node outside the plate gives -2,
     *     not a failure)
     */
    public synchronized native int getMaxNodeTemporalOrder(int node);

    /**
     * As {@link #getMaxNodeTemporalOrder(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getMaxNodeTemporalOrder(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native int getMaxNodeTemporalOrder(String node);

    /**
     * The orders for which the plate node has temporal definitions or equations, ascending.
     *
     * @param node the node's handle
     * @return the orders, empty without incoming temporal arcs
     * @throws VELOMException for a handle that names no node; status -2 ("GetTemporalOrders") for
     *     a node that is not a plate node
     */
    public synchronized native int[] getTemporalOrders(int node);

    /**
     * As {@link #getTemporalOrders(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getTemporalOrders(int)}
     * @throws VELOMException as {@link #getTemporalOrders(int)}; also when no node has this
     *     identifier
     */
    public synchronized native int[] getTemporalOrders(String node);

    /**
     * The children of the plate node's outgoing temporal arcs, each with the arc's order.
     *
     * @param node the node's handle
     * @return one entry per outgoing temporal arc; empty when there is none
     * @throws VELOMException for a handle that names no node; status -2 ("GetTemporalChildren")
     *     for a node that is not a plate node
     */
    public synchronized native TemporalInfo[] getTemporalChildren(int node);

    /**
     * As {@link #getTemporalChildren(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getTemporalChildren(int)}
     * @throws VELOMException as {@link #getTemporalChildren(int)}; also when no node has this
     *     identifier
     */
    public synchronized native TemporalInfo[] getTemporalChildren(String node);

    /**
     * The plate node's temporal parents of exactly that order, in the order their arcs were added;
     * each entry carries the order asked for. These positions are the parent indices of the
     * temporal DeMorgan methods.
     *
     * @param node the node's handle
     * @param order the temporal order, 1 or more
     * @return the parents, empty when the node has none of that order
     * @throws VELOMException for a handle that names no node; status -2 ("GetTemporalParents") for
     *     an order below 1 or a node that is not a plate node
     */
    public synchronized native TemporalInfo[] getTemporalParents(int node, int order);

    /**
     * As {@link #getTemporalParents(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order, 1 or more
     * @return as {@link #getTemporalParents(int, int)}
     * @throws VELOMException as {@link #getTemporalParents(int, int)}; also when no node has this
     *     identifier
     */
    public synchronized native TemporalInfo[] getTemporalParents(String node, int order);

    /**
     * The parents of the plate node's copy in the unrolled network, temporal orders up to {@code order} counted.
     * That is the copy in slice {@code order}: its normal and plate parents with order 0 (anchor
     * parents are left out), then the temporal parents of the orders from 1 up to {@code order},
     * each with its order. For an equation node the list is empty unless every order is asked for
     * ({@link #getUnrolledParents(int)}).
     *
     * @param node the node's handle
     * @param order the highest temporal order taken into account, 1 or more
     * @return the parents with their orders; empty when no temporal definition of an order up to
     *     {@code order} exists
     * @throws VELOMException for a handle that names no node; status -2 ("GetUnrolledParents") for
     *     an order below 1 or a node that is not a plate node
     */
    public synchronized native TemporalInfo[] getUnrolledParents(int node, int order);

    /**
     * As {@link #getUnrolledParents(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the highest temporal order taken into account, 1 or more
     * @return as {@link #getUnrolledParents(int, int)}
     * @throws VELOMException as {@link #getUnrolledParents(int, int)}; also when no node has this
     *     identifier
     */
    public synchronized native TemporalInfo[] getUnrolledParents(String node, int order);

    /**
     * The parents of the plate node's copy in the unrolled network, every temporal order counted.
     *
     * @param node the node's handle
     * @return as {@link #getUnrolledParents(int, int)} with no bound on the order; for an equation
     *     node with temporal equations, its non-anchor parents with order 0 and then the temporal
     *     parents of its equations
     * @throws VELOMException for a handle that names no node; status -2 ("GetUnrolledParents") for
     *     a node that is not a plate node
     */
    public synchronized native TemporalInfo[] getUnrolledParents(int node);

    /**
     * As {@link #getUnrolledParents(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getUnrolledParents(int)}
     * @throws VELOMException as {@link #getUnrolledParents(int)}; also when no node has this
     *     identifier
     */
    public synchronized native TemporalInfo[] getUnrolledParents(String node);

    /**
     * A new static network with a copy of every plate node per time slice (the copy for slice s
     * is named with the node's id, "_" and s), with this network's evidence; fails with the
     * status -2 when this network has never had a temporal structure. Slice 0 is this network's
     * nodes themselves, under their own handles; a copy whose id is taken gets a default id.
     * Terminal nodes depend on the copies of the last slice. The caller closes the new network.
     *
     * @return the new network with the slice-major map of the copies' handles
     * @throws VELOMException status -2 ("UnrollNetwork") when the network has never had a temporal
     *     structure
     */
    public synchronized native UnrollResults unroll();

    /**
     * Whether the node has evidence in any slice; false while the network has no temporal structure.
     * With a structure, evidence of any kind in slice 0 counts, so a node outside the plate
     * with ordinary evidence answers true.
     *
     * @param node the node's handle
     * @return true when the node has evidence in some slice
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native boolean hasTemporalEvidence(int node);

    /**
     * As {@link #hasTemporalEvidence(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #hasTemporalEvidence(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native boolean hasTemporalEvidence(String node);

    /**
     * Whether the node's evidence in the slice is an outcome.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @return true when an outcome is observed in the slice
     * @throws VELOMException for a handle that names no node; "Slice cannot be negative"; "Slice
     *     index must be less than slice count, which is set to " + count (every slice while the
     *     network has no temporal structure)
     */
    public synchronized native boolean isTemporalEvidence(int node, int slice);

    /**
     * As {@link #isTemporalEvidence(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @return as {@link #isTemporalEvidence(int, int)}
     * @throws VELOMException as {@link #isTemporalEvidence(int, int)}; also when no node has this
     *     identifier
     */
    public synchronized native boolean isTemporalEvidence(String node, int slice);

    /**
     * Whether the node's evidence in the slice is one likelihood per outcome.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @return true when the slice holds virtual evidence
     * @throws VELOMException as {@link #isTemporalEvidence(int, int)}
     */
    public synchronized native boolean isTemporalVirtualEvidence(int node, int slice);

    /**
     * As {@link #isTemporalVirtualEvidence(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @return as {@link #isTemporalVirtualEvidence(int, int)}
     * @throws VELOMException as {@link #isTemporalEvidence(int, int)}; also when no node has this
     *     identifier
     */
    public synchronized native boolean isTemporalVirtualEvidence(String node, int slice);

    /**
     * Whether the node's evidence in the slice is a continuous value.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @return true when a continuous value is observed in the slice
     * @throws VELOMException as {@link #isTemporalEvidence(int, int)}
     */
    public synchronized native boolean isTemporalContEvidence(int node, int slice);

    /**
     * As {@link #isTemporalContEvidence(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @return as {@link #isTemporalContEvidence(int, int)}
     * @throws VELOMException as {@link #isTemporalEvidence(int, int)}; also when no node has this
     *     identifier
     */
    public synchronized native boolean isTemporalContEvidence(String node, int slice);

    /**
     * The outcome observed in the slice; slice 0 answers as {@link #getEvidence(int)}.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @return the outcome's index
     * @throws VELOMException as {@link #isTemporalEvidence(int, int)} for the node and slice;
     *     status -2 ("GetTemporalEvidence") when no outcome is observed in the slice
     */
    public synchronized native int getTemporalEvidence(int node, int slice);

    /**
     * As {@link #getTemporalEvidence(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @return as {@link #getTemporalEvidence(int, int)}
     * @throws VELOMException as {@link #getTemporalEvidence(int, int)}; also when no node has this
     *     identifier
     */
    public synchronized native int getTemporalEvidence(String node, int slice);

    /**
     * The id of the outcome observed in the slice.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @return the outcome's identifier
     * @throws VELOMException as {@link #getTemporalEvidence(int, int)}
     */
    public synchronized native String getTemporalEvidenceId(int node, int slice);

    /**
     * As {@link #getTemporalEvidenceId(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @return as {@link #getTemporalEvidenceId(int, int)}
     * @throws VELOMException as {@link #getTemporalEvidence(int, int)}; also when no node has this
     *     identifier
     */
    public synchronized native String getTemporalEvidenceId(String node, int slice);

    /**
     * The likelihoods set as the node's evidence in the slice.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @return the likelihoods as they were set
     * @throws VELOMException as {@link #isTemporalEvidence(int, int)} for the node and slice;
     *     status -2 ("GetTemporalEvidence") when the slice holds no virtual evidence
     */
    public synchronized native double[] getTemporalVirtualEvidence(int node, int slice);

    /**
     * As {@link #getTemporalVirtualEvidence(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @return as {@link #getTemporalVirtualEvidence(int, int)}
     * @throws VELOMException as {@link #getTemporalVirtualEvidence(int, int)}; also when no node
     *     has this identifier
     */
    public synchronized native double[] getTemporalVirtualEvidence(String node, int slice);

    /**
     * The continuous value observed in the slice.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @return the value
     * @throws VELOMException as {@link #isTemporalEvidence(int, int)} for the node and slice;
     *     status -2 ("GetTemporalEvidence") when no continuous value is observed in a slice of 1
     *     or more; in slice 0, -51 for a discrete node without evidence given as a value and -2
     *     for an equation node without evidence
     */
    public synchronized native double getTemporalContEvidence(int node, int slice);

    /**
     * As {@link #getTemporalContEvidence(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @return as {@link #getTemporalContEvidence(int, int)}
     * @throws VELOMException as {@link #getTemporalContEvidence(int, int)}; also when no node has
     *     this identifier
     */
    public synchronized native double getTemporalContEvidence(String node, int slice);

    /**
     * Observes the outcome in the slice; slice 0 sets the plate node's ordinary evidence. The
     * node's value is marked not valid. Evidence of another kind in the slice is replaced.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @param outcome the outcome's index
     * @throws VELOMException for a handle that names no node; "Invalid outcome index " + i + " for
     *     node '" + id + "', valid indices are 0.." + (count - 1), checked before the slice; the
     *     slice errors of {@link #isTemporalEvidence(int, int)}; status -51 ("SetTemporalEvidence")
     *     for a node that is not a plate node; in slice 0 the statuses of
     *     {@link #setEvidence(int, int)}. An equation node has no outcome indices, so the outcome
     *     check refuses it.
     */
    public synchronized native void setTemporalEvidence(int node, int slice, int outcome);

    /**
     * As {@link #setTemporalEvidence(int, int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @param outcome the outcome's index
     * @throws VELOMException as {@link #setTemporalEvidence(int, int, int)}; also when no node has
     *     this identifier
     */
    public synchronized native void setTemporalEvidence(String node, int slice, int outcome);

    /**
     * As {@link #setTemporalEvidence(int, int, int)}, the outcome given by id.
     *
     * @param node the node's handle
     * @param slice the slice
     * @param outcome the outcome's identifier
     * @throws VELOMException as {@link #setTemporalEvidence(int, int, int)}; also "Invalid outcome
     *     identifier '" + id + "' for node '" + node id + "'" when the node has no such outcome
     */
    public synchronized native void setTemporalEvidence(int node, int slice, String outcome);

    /**
     * As {@link #setTemporalEvidence(int, int, int)}, node and outcome given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @param outcome the outcome's identifier
     * @throws VELOMException as {@link #setTemporalEvidence(int, int, String)}; also when no node
     *     has this identifier
     */
    public synchronized native void setTemporalEvidence(String node, int slice, String outcome);

    /**
     * Sets one likelihood per outcome as the node's evidence in the slice. In slices of 1 or more
     * the array is stored as given, unchecked; an array the slice's copy refuses when the network
     * is unrolled for an update (wrong length, a likelihood outside [0, 1]) is left out of the
     * update without a failure.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @param evidence one likelihood per outcome
     * @throws VELOMException "Virtual evidence array cannot be null", before the node is looked at;
     *     the node and slice errors of {@link #isTemporalEvidence(int, int)}; status -51
     *     ("SetTemporalEvidence") for a node that is not a plate node, and in slices of 1 or more
     *     for an equation node; in slice 0 -2 for a length other than the outcome count and -4
     *     for a likelihood outside [0, 1]
     */
    public synchronized native void setTemporalVirtualEvidence(int node, int slice, double[] evidence);

    /**
     * As {@link #setTemporalVirtualEvidence(int, int, double[])}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @param evidence one likelihood per outcome
     * @throws VELOMException as {@link #setTemporalVirtualEvidence(int, int, double[])}; also when
     *     no node has this identifier (checked before the array)
     */
    public synchronized native void setTemporalVirtualEvidence(String node, int slice, double[] evidence);

    /**
     * Observes a continuous value in the slice.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @param value the observed value
     * @throws VELOMException the node and slice errors of {@link #isTemporalEvidence(int, int)};
     *     status -51 ("SetTemporalEvidence") for a node that is not a plate node, and in slices of
     *     1 or more for a discrete node without interval bounds; in slice 0 the statuses of
     *     {@link #setContEvidence(int, double)}
     */
    public synchronized native void setTemporalContEvidence(int node, int slice, double value);

    /**
     * As {@link #setTemporalContEvidence(int, int, double)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @param value the observed value
     * @throws VELOMException as {@link #setTemporalContEvidence(int, int, double)}; also when no
     *     node has this identifier
     */
    public synchronized native void setTemporalContEvidence(String node, int slice, double value);

    /**
     * Removes the node's evidence in the slice; fails with the status -4 when a later slice has none.
     * That is a slice of 1 or more holding no evidence; slice 0 clears the ordinary evidence.
     *
     * @param node the node's handle
     * @param slice the slice, 0 to {@link #getSliceCount()} - 1
     * @throws VELOMException the node and slice errors of {@link #isTemporalEvidence(int, int)};
     *     status -51 ("ClearTemporalEvidence") for a node that is not a plate node; -4 when a slice
     *     of 1 or more holds no evidence; -2 when slice 0 holds none
     */
    public synchronized native void clearTemporalEvidence(int node, int slice);

    /**
     * As {@link #clearTemporalEvidence(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param slice the slice
     * @throws VELOMException as {@link #clearTemporalEvidence(int, int)}; also when no node has
     *     this identifier
     */
    public synchronized native void clearTemporalEvidence(String node, int slice);

    /**
     * The plate node's table for the temporal order, in the order of {@link #getNodeDefinition(int)}:
     * the parents (ordinary ones, then the temporal parents of orders 1 to {@code order}) and then
     * the node's outcomes, the last dimension fastest. Order 0 gives the node's own table.
     * The ordinary parents are the normal and plate ones (anchors count for slice 0 only). For a
     * noisy-MAX node it is the table of its parameters, the constrained columns included.
     *
     * @param node the node's handle
     * @param order the temporal order, or 0 for the node's own table
     * @return the table's entries
     * @throws VELOMException for a handle that names no node; "Only plate nodes have temporal
     *     definitions" for a node outside the plate; "Cannot get the temporal definition of type
     *     '" + type + "' of node '" + id + "' as an array of doubles for order " + order when the
     *     node has no temporal definition of that order or its definition has no table of numbers
     *     (an equation node)
     */
    public synchronized native double[] getNodeTemporalDefinition(int node, int order);

    /**
     * As {@link #getNodeTemporalDefinition(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order, or 0 for the node's own table
     * @return as {@link #getNodeTemporalDefinition(int, int)}
     * @throws VELOMException as {@link #getNodeTemporalDefinition(int, int)}; also when no node has
     *     this identifier
     */
    public synchronized native double[] getNodeTemporalDefinition(String node, int order);

    /**
     * Replaces the plate node's table for the temporal order (1 or more).
     * The layout is that of {@link #getNodeTemporalDefinition(int, int)}; the entries are stored
     * as given, with no check that columns sum to 1. The node's value is marked not valid.
     *
     * @param node the node's handle
     * @param order the temporal order, 1 or more
     * @param definition the table's entries
     * @throws VELOMException "Temporal definition array cannot be null", before the node is looked
     *     at; the failures of {@link #getNodeTemporalDefinition(int, int)}; "Invalid definition
     *     array size for node '" + id + "': expected " + count + " and got " + length; status -2
     *     ("SetTemporalDefinition") for a NaN, infinite or negative entry; for order
     *     0 (after the size check against the node's own table) status -4 ("GetTemporalCiWeights")
     *     for a noisy-MAX node and -2 ("SetTemporalDefinition") otherwise; any other refusal of
     *     the store under "SetTemporalCiWeights" or "SetTemporalDefinition"
     */
    public synchronized native void setNodeTemporalDefinition(int node, int order, double[] definition);

    /**
     * As {@link #setNodeTemporalDefinition(int, int, double[])}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order, 1 or more
     * @param definition the table's entries
     * @throws VELOMException as {@link #setNodeTemporalDefinition(int, int, double[])}; also when
     *     no node has this identifier (checked before the array)
     */
    public synchronized native void setNodeTemporalDefinition(String node, int order, double[] definition);

    /**
     * One strength order per temporal parent of the order of a noisy-MAX plate node; none without them.
     * The rows are those of every parent of the node's temporal definition of that order, in the
     * order of its table ({@link #getNodeTemporalDefinition(int, int)}): the ordinary parents
     * first, then the temporal parents of orders 1 to {@code order}. Each row is a permutation of
     * that parent's outcome indices, as {@link #getNoisyParentStrengths(int, int)} gives it.
     *
     * @param node the node's handle
     * @param order the temporal order
     * @return one row per parent of the order's temporal definition; empty for an order without
     *     one
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     NoisyMax" for any other definition type
     */
    public synchronized native int[][] getNoisyTemporalParentStrengths(int node, int order);

    /**
     * As {@link #getNoisyTemporalParentStrengths(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @return as {@link #getNoisyTemporalParentStrengths(int, int)}
     * @throws VELOMException as {@link #getNoisyTemporalParentStrengths(int, int)}; also when no
     *     node has this identifier
     */
    public synchronized native int[][] getNoisyTemporalParentStrengths(String node, int order);

    /**
     * Replaces the strength orders of the temporal parents of the order, one row per parent.
     * The rows are laid out as {@link #getNoisyTemporalParentStrengths(int, int)} returns them: one
     * per parent of the order's temporal definition, ordinary parents included, each a
     * permutation of that parent's outcome indices.
     *
     * @param node the node's handle
     * @param order the temporal order
     * @param strengths one row per parent of the order's temporal definition
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     NoisyMax" for any other definition type; "Parent strengths array cannot be null"; "Parent
     *     strengths row is null at index " + i; status -51 ("SetTemporalParentOutcomeStrengths")
     *     when the node has no temporal definition of that order; -4 when the row count differs
     *     from the number of parents of that definition, a row's length from that parent's
     *     outcome count, or a row is not a permutation
     */
    public synchronized native void setNoisyTemporalParentStrengths(int node, int order, int[][] strengths);

    /**
     * As {@link #setNoisyTemporalParentStrengths(int, int, int[][])}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param strengths one row per parent of the order's temporal definition
     * @throws VELOMException as {@link #setNoisyTemporalParentStrengths(int, int, int[][])}; also
     *     when no node has this identifier
     */
    public synchronized native void setNoisyTemporalParentStrengths(String node, int order, int[][] strengths);

    /**
     * Replaces the equation node's equation; its parents follow the variables it names.
     * The text is the node's id, "=" and an expression over other nodes' ids, such as
     * {@code "y = 2*x + Normal(0, 1)"}; numbers use '.' as decimal point whatever the locale.
     * Arcs from nodes the equation no longer names are removed and arcs from newly named nodes
     * added.
     *
     * @param node the node's handle
     * @param equation the equation text
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type; "Unexpected null Java string." for a null text;
     *     status -2 ("SetEquation") with the text "Invalid equation, error at position " + position
     *     + ": " + message for a syntax error, a left side other than the node's own id (or a right
     *     side that names the node: "Can't solve equation for '" + id + "'"), an id that names no
     *     node, a descendant of the node (an arc from it would close a cycle), or an invalid text
     *     literal
     */
    public synchronized native void setNodeEquation(int node, String equation);

    /**
     * As {@link #setNodeEquation(int, String)}, the node given by id.
     *
     * @param node the node's identifier
     * @param equation the equation text
     * @throws VELOMException as {@link #setNodeEquation(int, String)}; also when no node has this
     *     identifier
     */
    public synchronized native void setNodeEquation(String node, String equation);

    /**
     * The equation node's equation as text, left side, "=", right side.
     * The text reads back with {@link #setNodeEquation(int, String)}.
     *
     * @param node the node's handle
     * @return the equation text
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type
     */
    public synchronized native String getNodeEquation(int node);

    /**
     * As {@link #getNodeEquation(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeEquation(int)}
     * @throws VELOMException as {@link #getNodeEquation(int)}; also when no node has this
     *     identifier
     */
    public synchronized native String getNodeEquation(String node);

    /**
     * Replaces the equations of an equation plate node: the first gives the initial conditions,
     * the others the temporal equations; nothing is installed when any is refused.
     * Each is written in the node's id with a subscript in braces, for example {@code x{0}=1}
     * followed by {@code x{t}=x{t-1}*0.9+u{t}}; an equation's order is the largest number of slices
     * it reaches back, and orders must grow along the list. A list of one equation (without subscripts)
     * replaces the node's own equation and drops its temporal equations.
     *
     * @param node the node's handle
     * @param equations the initial-conditions equation, then the temporal equations
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type; "Only equation plate nodes have temporal
     *     equations" for a node outside the plate; "Equations array cannot be null"; "Unexpected
     *     null Java string." for a null element; status -51 ("SetTemporalEquations") with the
     *     text "No equations" for an empty array; status -2 with the text "Invalid equation at
     *     index " + index + ", error at position " + position + ": " + message for an equation
     *     that does not parse or breaks the subscript rules (such as "First equation must specify
     *     initial conditions", "Duplicate equation of order " + k, a reference to an anchor node
     *     after the first equation, a reference to a terminal node)
     */
    public synchronized native void setNodeTemporalEquations(int node, String[] equations);

    /**
     * As {@link #setNodeTemporalEquations(int, String[])}, the node given by id.
     *
     * @param node the node's identifier
     * @param equations the initial-conditions equation, then the temporal equations
     * @throws VELOMException as {@link #setNodeTemporalEquations(int, String[])}; also when no node
     *     has this identifier
     */
    public synchronized native void setNodeTemporalEquations(String node, String[] equations);

    /**
     * The equation plate node's own equation followed by its temporal equations.
     *
     * @param node the node's handle
     * @return the equation texts, in order of their temporal orders; one element when the node has
     *     no temporal equations
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type; "Only equation plate nodes have temporal
     *     equations" for a node outside the plate
     */
    public synchronized native String[] getNodeTemporalEquations(int node);

    /**
     * As {@link #getNodeTemporalEquations(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeTemporalEquations(int)}
     * @throws VELOMException as {@link #getNodeTemporalEquations(int)}; also when no node has this
     *     identifier
     */
    public synchronized native String[] getNodeTemporalEquations(String node);

    /**
     * The value of an equation that names the node alone.
     *
     * @param node the node's handle
     * @return the value of the right side
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type; status -51 ("EvaluateConstant") when the
     *     equation names other nodes ({@link #isNodeEquationConstant(int)} is false); -6 when it
     *     cannot be solved
     */
    public synchronized native double getNodeEquationConstant(int node);

    /**
     * As {@link #getNodeEquationConstant(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeEquationConstant(int)}
     * @throws VELOMException as {@link #getNodeEquationConstant(int)}; also when no node has this
     *     identifier
     */
    public synchronized native double getNodeEquationConstant(String node);

    /**
     * Whether the equation names the node alone, so that its right side is a constant.
     *
     * @param node the node's handle
     * @return true when the equation names no other node
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type
     */
    public synchronized native boolean isNodeEquationConstant(int node);

    /**
     * As {@link #isNodeEquationConstant(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #isNodeEquationConstant(int)}
     * @throws VELOMException as {@link #isNodeEquationConstant(int)}; also when no node has this
     *     identifier
     */
    public synchronized native boolean isNodeEquationConstant(String node);

    /**
     * Whether the equation draws no random numbers.
     *
     * @param node the node's handle
     * @return true when neither side calls a random distribution
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type
     */
    public synchronized native boolean isNodeEquationDeterministic(int node);

    /**
     * As {@link #isNodeEquationDeterministic(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #isNodeEquationDeterministic(int)}
     * @throws VELOMException as {@link #isNodeEquationDeterministic(int)}; also when no node has
     *     this identifier
     */
    public synchronized native boolean isNodeEquationDeterministic(String node);

    /**
     * Sets the node's domain; a NaN bound, or a lower bound above the upper, fails with the status -2
     * and changes nothing. With a discretisation the last interval's boundary becomes the new upper
     * bound.
     *
     * @param node the node's handle
     * @param lower the lower bound, not NaN
     * @param upper the upper bound, not NaN and not below {@code lower}
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type; status -2 ("SetBounds") for a NaN bound ("The upper
     *     bound of node 'E' is NaN") or when {@code lower} is above {@code upper}
     */
    public synchronized native void setNodeEquationBounds(int node, double lower, double upper);

    /**
     * As {@link #setNodeEquationBounds(int, double, double)}, the node given by id.
     *
     * @param node the node's identifier
     * @param lower the lower bound
     * @param upper the upper bound, not below {@code lower}
     * @throws VELOMException as {@link #setNodeEquationBounds(int, double, double)}; also when no
     *     node has this identifier
     */
    public synchronized native void setNodeEquationBounds(String node, double lower, double upper);

    /**
     * The node's domain: lower and upper bound.
     *
     * @param node the node's handle
     * @return {lower, upper}; {-1.0, 1.0} for a new equation node
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type
     */
    public synchronized native double[] getNodeEquationBounds(int node);

    /**
     * As {@link #getNodeEquationBounds(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeEquationBounds(int)}
     * @throws VELOMException as {@link #getNodeEquationBounds(int)}; also when no node has this
     *     identifier
     */
    public synchronized native double[] getNodeEquationBounds(String node);

    /**
     * The node's discretisation intervals, in increasing order.
     * Interval i runs from the previous boundary (the lower bound for the first) to its own
     * boundary; the last boundary is the upper bound.
     *
     * @param node the node's handle
     * @return the intervals; empty without discretisation
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type
     */
    public synchronized native DiscretizationInterval[] getNodeEquationDiscretization(int node);

    /**
     * As {@link #getNodeEquationDiscretization(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeEquationDiscretization(int)}
     * @throws VELOMException as {@link #getNodeEquationDiscretization(int)}; also when no node has
     *     this identifier
     */
    public synchronized native DiscretizationInterval[] getNodeEquationDiscretization(String node);

    /**
     * Replaces the node's discretisation intervals; null or none removes the discretisation.
     * The bounds stay; the last interval's boundary is replaced by the upper bound. A null id
     * is stored as empty. Discrete children's tables follow a change in the interval count.
     *
     * @param node the node's handle
     * @param intervals the intervals, boundaries strictly increasing, or null
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type; "Discretization interval is null at index " + i;
     *     status -2 ("SetDiscIntervals") for exactly one interval, and for null or none when the
     *     node has no discretisation; -51 for null or none when a child has a definition with
     *     outcomes; -4 when the lower bound is not below the first boundary, a boundary before the
     *     last is not below the upper bound, or the boundaries do not increase strictly; -32 for
     *     two intervals with the same id
     */
    public synchronized native void setNodeEquationDiscretization(int node, DiscretizationInterval[] intervals);

    /**
     * As {@link #setNodeEquationDiscretization(int, DiscretizationInterval[])}, the node given by id.
     *
     * @param node the node's identifier
     * @param intervals the intervals, boundaries strictly increasing, or null
     * @throws VELOMException as {@link #setNodeEquationDiscretization(int, DiscretizationInterval[])};
     *     also when no node has this identifier
     */
    public synchronized native void setNodeEquationDiscretization(String node, DiscretizationInterval[] intervals);

    /**
     * Discretises the node's domain into {@code count} intervals of equal width.
     *
     * @param node the node's handle
     * @param count the number of intervals, 2 or more
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     Equation" for any other definition type; status -2 ("SetUniformDiscIntervals") when a
     *     bound is not finite; -19 for a count below 2; -42 for a count whose intervals the machine's
     *     physical memory cannot hold ("A discretization of node '" + id + "' into " + count + "
     *     intervals would need N bytes, more than the M bytes of physical memory"), the node then
     *     unchanged
     */
    public synchronized native void setNodeEquationUniformDiscretization(int node, int count);

    /**
     * As {@link #setNodeEquationUniformDiscretization(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param count the number of intervals, 2 or more
     * @throws VELOMException as {@link #setNodeEquationUniformDiscretization(int, int)}; also when
     *     no node has this identifier
     */
    public synchronized native void setNodeEquationUniformDiscretization(String node, int count);

    /**
     * Observes a continuous value; a discrete node takes the outcome of the interval holding it.
     * An equation node keeps the value as its evidence.
     *
     * @param node the node's handle
     * @param value the observed value
     * @throws VELOMException for a handle that names no node; status ("SetEvidence") -3 for a
     *     discrete node without interval bounds, -2 for a value outside its intervals, -51 for a
     *     utility or MAU node, and the refusals of evidence on the outcome
     */
    public synchronized native void setContEvidence(int node, double value);

    /**
     * As {@link #setContEvidence(int, double)}, the node given by id.
     *
     * @param node the node's identifier
     * @param value the observed value
     * @throws VELOMException as {@link #setContEvidence(int, double)}; also when no node has this
     *     identifier
     */
    public synchronized native void setContEvidence(String node, double value);

    /**
     * The continuous value observed for the node.
     *
     * @param node the node's handle
     * @return the observed value
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' has no evidence
     *     set"; status -51 ("GetEvidence") for a discrete node whose evidence was given as an
     *     outcome
     */
    public synchronized native double getContEvidence(int node);

    /**
     * As {@link #getContEvidence(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getContEvidence(int)}
     * @throws VELOMException as {@link #getContEvidence(int)}; also when no node has this
     *     identifier
     */
    public synchronized native double getContEvidence(String node);

    /**
     * Sets the DeMorgan node's probability of True before any parent acts; outside [0, 1] fails with -4.
     *
     * @param node the node's handle
     * @param belief the prior belief, in [0, 1]
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -4 ("SetPriorBelief") for a belief
     *     outside [0, 1], the old one kept
     */
    public synchronized native void setDeMorganPriorBelief(int node, double belief);

    /**
     * As {@link #setDeMorganPriorBelief(int, double)}, the node given by id.
     *
     * @param node the node's identifier
     * @param belief the prior belief, in [0, 1]
     * @throws VELOMException as {@link #setDeMorganPriorBelief(int, double)}; also when no node has
     *     this identifier
     */
    public synchronized native void setDeMorganPriorBelief(String node, double belief);

    /**
     * The DeMorgan node's prior belief; 0.5 on a new node.
     *
     * @param node the node's handle
     * @return the prior belief
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type
     */
    public synchronized native double getDeMorganPriorBelief(int node);

    /**
     * As {@link #getDeMorganPriorBelief(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getDeMorganPriorBelief(int)}
     * @throws VELOMException as {@link #getDeMorganPriorBelief(int)}; also when no node has this
     *     identifier
     */
    public synchronized native double getDeMorganPriorBelief(String node);

    /**
     * Sets the type of the parent at that position (DEMORGAN_INHIBITOR ... DEMORGAN_BARRIER).
     * The code is stored without a range check.
     *
     * @param node the node's handle
     * @param parentIndex the parent's position in the node's parent list
     * @param parentType 0 inhibitor, 1 requirement, 2 cause or 3 barrier
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -2 ("SetParentType") for a position
     *     outside the parent list
     */
    public synchronized native void setDeMorganParentType(int node, int parentIndex, int parentType);

    /**
     * As {@link #setDeMorganParentType(int, int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param parentIndex the parent's position in the node's parent list
     * @param parentType 0 inhibitor, 1 requirement, 2 cause or 3 barrier
     * @throws VELOMException as {@link #setDeMorganParentType(int, int, int)}; also when no node
     *     has this identifier
     */
    public synchronized native void setDeMorganParentType(String node, int parentIndex, int parentType);

    /**
     * As {@link #setDeMorganParentType(int, int, int)}, the parent given by id.
     *
     * @param node the node's handle
     * @param parent the parent's identifier
     * @param parentType 0 inhibitor, 1 requirement, 2 cause or 3 barrier
     * @throws VELOMException as {@link #setDeMorganParentType(int, int, int)}; also "Node '" + id +
     *     "' is not a child of node '" + parent + "'", checked before the definition type
     */
    public synchronized native void setDeMorganParentType(int node, String parent, int parentType);

    /**
     * As {@link #setDeMorganParentType(int, int, int)}, node and parent given by id.
     *
     * @param node the node's identifier
     * @param parent the parent's identifier
     * @param parentType 0 inhibitor, 1 requirement, 2 cause or 3 barrier
     * @throws VELOMException as {@link #setDeMorganParentType(int, String, int)}; also when no node
     *     has this identifier
     */
    public synchronized native void setDeMorganParentType(String node, String parent, int parentType);

    /**
     * The type of the parent at that position.
     *
     * @param node the node's handle
     * @param parentIndex the parent's position in the node's parent list
     * @return the type code, 0 inhibitor to 3 barrier, as stored
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -1 ("GetParentType") for a position
     *     outside the parent list
     */
    public synchronized native int getDeMorganParentType(int node, int parentIndex);

    /**
     * As {@link #getDeMorganParentType(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param parentIndex the parent's position in the node's parent list
     * @return as {@link #getDeMorganParentType(int, int)}
     * @throws VELOMException as {@link #getDeMorganParentType(int, int)}; also when no node has
     *     this identifier
     */
    public synchronized native int getDeMorganParentType(String node, int parentIndex);

    /**
     * As {@link #getDeMorganParentType(int, int)}, the parent given by id.
     *
     * @param node the node's handle
     * @param parent the parent's identifier
     * @return as {@link #getDeMorganParentType(int, int)}
     * @throws VELOMException as {@link #getDeMorganParentType(int, int)}; also "Node '" + id + "' is
     *     not a child of node '" + parent + "'", checked before the definition type
     */
    public synchronized native int getDeMorganParentType(int node, String parent);

    /**
     * As {@link #getDeMorganParentType(int, int)}, node and parent given by id.
     *
     * @param node the node's identifier
     * @param parent the parent's identifier
     * @return as {@link #getDeMorganParentType(int, int)}
     * @throws VELOMException as {@link #getDeMorganParentType(int, String)}; also when no node has
     *     this identifier
     */
    public synchronized native int getDeMorganParentType(String node, String parent);

    /**
     * Sets the weight, in [0, 1], of the parent at that position.
     *
     * @param node the node's handle
     * @param parentIndex the parent's position in the node's parent list
     * @param weight the weight, in [0, 1]
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -2 ("SetParentWeight") for a position
     *     outside the parent list; -4 for a weight outside [0, 1], the old one kept
     */
    public synchronized native void setDeMorganParentWeight(int node, int parentIndex, double weight);

    /**
     * As {@link #setDeMorganParentWeight(int, int, double)}, the node given by id.
     *
     * @param node the node's identifier
     * @param parentIndex the parent's position in the node's parent list
     * @param weight the weight, in [0, 1]
     * @throws VELOMException as {@link #setDeMorganParentWeight(int, int, double)}; also when no
     *     node has this identifier
     */
    public synchronized native void setDeMorganParentWeight(String node, int parentIndex, double weight);

    /**
     * As {@link #setDeMorganParentWeight(int, int, double)}, the parent given by id.
     *
     * @param node the node's handle
     * @param parent the parent's identifier
     * @param weight the weight, in [0, 1]
     * @throws VELOMException as {@link #setDeMorganParentWeight(int, int, double)}; also "Node '" +
     *     id + "' is not a child of node '" + parent + "'", checked before the definition type
     */
    public synchronized native void setDeMorganParentWeight(int node, String parent, double weight);

    /**
     * As {@link #setDeMorganParentWeight(int, int, double)}, node and parent given by id.
     *
     * @param node the node's identifier
     * @param parent the parent's identifier
     * @param weight the weight, in [0, 1]
     * @throws VELOMException as {@link #setDeMorganParentWeight(int, String, double)}; also when no
     *     node has this identifier
     */
    public synchronized native void setDeMorganParentWeight(String node, String parent, double weight);

    /**
     * The weight of the parent at that position.
     *
     * @param node the node's handle
     * @param parentIndex the parent's position in the node's parent list
     * @return the weight
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -1 ("GetParentWeight") for a position
     *     outside the parent list
     */
    public synchronized native double getDeMorganParentWeight(int node, int parentIndex);

    /**
     * As {@link #getDeMorganParentWeight(int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param parentIndex the parent's position in the node's parent list
     * @return as {@link #getDeMorganParentWeight(int, int)}
     * @throws VELOMException as {@link #getDeMorganParentWeight(int, int)}; also when no node has
     *     this identifier
     */
    public synchronized native double getDeMorganParentWeight(String node, int parentIndex);

    /**
     * As {@link #getDeMorganParentWeight(int, int)}, the parent given by id.
     *
     * @param node the node's handle
     * @param parent the parent's identifier
     * @return as {@link #getDeMorganParentWeight(int, int)}
     * @throws VELOMException as {@link #getDeMorganParentWeight(int, int)}; also "Node '" + id + "'
     *     is not a child of node '" + parent + "'", checked before the definition type
     */
    public synchronized native double getDeMorganParentWeight(int node, String parent);

    /**
     * As {@link #getDeMorganParentWeight(int, int)}, node and parent given by id.
     *
     * @param node the node's identifier
     * @param parent the parent's identifier
     * @return as {@link #getDeMorganParentWeight(int, int)}
     * @throws VELOMException as {@link #getDeMorganParentWeight(int, String)}; also when no node has
     *     this identifier
     */
    public synchronized native double getDeMorganParentWeight(String node, String parent);

    /**
     * The type of a temporal parent of the order, given by its position in {@link #getTemporalParents(int, int)}.
     *
     * @param node the DeMorgan plate node's handle
     * @param order the temporal order
     * @param parentIndex the parent's position among the node's temporal parents of the order
     * @return the type code, 0 inhibitor to 3 barrier, as stored
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -1 ("GetTemporalParentType") when the
     *     node has no temporal definition of that order or no temporal parent at that position
     */
    public synchronized native int getDeMorganTemporalParentType(int node, int order, int parentIndex);

    /**
     * As {@link #getDeMorganTemporalParentType(int, int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param parentIndex the parent's position among the node's temporal parents of the order
     * @return as {@link #getDeMorganTemporalParentType(int, int, int)}
     * @throws VELOMException as {@link #getDeMorganTemporalParentType(int, int, int)}; also when no
     *     node has this identifier
     */
    public synchronized native int getDeMorganTemporalParentType(String node, int order, int parentIndex);

    /**
     * As {@link #getDeMorganTemporalParentType(int, int, int)}, the parent given by id.
     *
     * @param node the node's handle
     * @param order the temporal order
     * @param parent the temporal parent's identifier
     * @return as {@link #getDeMorganTemporalParentType(int, int, int)}
     * @throws VELOMException as {@link #getDeMorganTemporalParentType(int, int, int)}; also "Node '"
     *     + id + "' is not a temporal child of node '" + parent + "' with order " + order when the
     *     parent has no temporal arc of that order into the node (always for an order below 1),
     *     checked before the definition type
     */
    public synchronized native int getDeMorganTemporalParentType(int node, int order, String parent);

    /**
     * As {@link #getDeMorganTemporalParentType(int, int, int)}, node and parent given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param parent the temporal parent's identifier
     * @return as {@link #getDeMorganTemporalParentType(int, int, int)}
     * @throws VELOMException as {@link #getDeMorganTemporalParentType(int, int, String)}; also when
     *     no node has this identifier
     */
    public synchronized native int getDeMorganTemporalParentType(String node, int order, String parent);

    /**
     * Sets the type of a temporal parent of the order.
     * The code is stored without a range check.
     *
     * @param node the DeMorgan plate node's handle
     * @param order the temporal order
     * @param parentIndex the parent's position among the node's temporal parents of the order
     * @param parentType 0 inhibitor, 1 requirement, 2 cause or 3 barrier
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -1 ("SetTemporalParentType") when the
     *     node has no temporal definition of that order or no temporal parent at that position
     */
    public synchronized native void setDeMorganTemporalParentType(int node, int order, int parentIndex, int parentType);

    /**
     * As {@link #setDeMorganTemporalParentType(int, int, int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param parentIndex the parent's position among the node's temporal parents of the order
     * @param parentType 0 inhibitor, 1 requirement, 2 cause or 3 barrier
     * @throws VELOMException as {@link #setDeMorganTemporalParentType(int, int, int, int)}; also
     *     when no node has this identifier
     */
    public synchronized native void setDeMorganTemporalParentType(String node, int order, int parentIndex,
        int parentType);

    /**
     * As {@link #setDeMorganTemporalParentType(int, int, int, int)}, the parent given by id.
     *
     * @param node the node's handle
     * @param order the temporal order
     * @param parent the temporal parent's identifier
     * @param parentType 0 inhibitor, 1 requirement, 2 cause or 3 barrier
     * @throws VELOMException as {@link #setDeMorganTemporalParentType(int, int, int, int)}; also
     *     "Node '" + id + "' is not a temporal child of node '" + parent + "' with order " + order,
     *     checked before the definition type
     */
    public synchronized native void setDeMorganTemporalParentType(int node, int order, String parent, int parentType);

    /**
     * As {@link #setDeMorganTemporalParentType(int, int, int, int)}, node and parent given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param parent the temporal parent's identifier
     * @param parentType 0 inhibitor, 1 requirement, 2 cause or 3 barrier
     * @throws VELOMException as {@link #setDeMorganTemporalParentType(int, int, String, int)}; also
     *     when no node has this identifier
     */
    public synchronized native void setDeMorganTemporalParentType(String node, int order, String parent,
        int parentType);

    /**
     * The weight of a temporal parent of the order.
     *
     * @param node the DeMorgan plate node's handle
     * @param order the temporal order
     * @param parentIndex the parent's position among the node's temporal parents of the order
     * @return the weight
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -1 ("GetTemporalParentWeight") when the
     *     node has no temporal definition of that order or no temporal parent at that position
     */
    public synchronized native double getDeMorganTemporalParentWeight(int node, int order, int parentIndex);

    /**
     * As {@link #getDeMorganTemporalParentWeight(int, int, int)}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param parentIndex the parent's position among the node's temporal parents of the order
     * @return as {@link #getDeMorganTemporalParentWeight(int, int, int)}
     * @throws VELOMException as {@link #getDeMorganTemporalParentWeight(int, int, int)}; also when
     *     no node has this identifier
     */
    public synchronized native double getDeMorganTemporalParentWeight(String node, int order, int parentIndex);

    /**
     * As {@link #getDeMorganTemporalParentWeight(int, int, int)}, the parent given by id.
     *
     * @param node the node's handle
     * @param order the temporal order
     * @param parent the temporal parent's identifier
     * @return as {@link #getDeMorganTemporalParentWeight(int, int, int)}
     * @throws VELOMException as {@link #getDeMorganTemporalParentWeight(int, int, int)}; also "Node
     *     '" + id + "' is not a temporal child of node '" + parent + "' with order " + order,
     *     checked before the definition type
     */
    public synchronized native double getDeMorganTemporalParentWeight(int node, int order, String parent);

    /**
     * As {@link #getDeMorganTemporalParentWeight(int, int, int)}, node and parent given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param parent the temporal parent's identifier
     * @return as {@link #getDeMorganTemporalParentWeight(int, int, int)}
     * @throws VELOMException as {@link #getDeMorganTemporalParentWeight(int, int, String)}; also
     *     when no node has this identifier
     */
    public synchronized native double getDeMorganTemporalParentWeight(String node, int order, String parent);

    /**
     * Sets the weight, in [0, 1], of a temporal parent of the order.
     *
     * @param node the DeMorgan plate node's handle
     * @param order the temporal order
     * @param parentIndex the parent's position among the node's temporal parents of the order
     * @param weight the weight, in [0, 1]
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     DeMorgan" for any other definition type; status -1 ("SetTemporalParentWeight") when the
     *     node has no temporal definition of that order or no temporal parent at that position;
     *     -4 for a weight outside [0, 1], the old one kept
     */
    public synchronized native void setDeMorganTemporalParentWeight(int node, int order, int parentIndex,
        double weight);

    /**
     * As {@link #setDeMorganTemporalParentWeight(int, int, int, double)}, the node given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param parentIndex the parent's position among the node's temporal parents of the order
     * @param weight the weight, in [0, 1]
     * @throws VELOMException as {@link #setDeMorganTemporalParentWeight(int, int, int, double)};
     *     also when no node has this identifier
     */
    public synchronized native void setDeMorganTemporalParentWeight(String node, int order, int parentIndex,
        double weight);

    /**
     * As {@link #setDeMorganTemporalParentWeight(int, int, int, double)}, the parent given by id.
     *
     * @param node the node's handle
     * @param order the temporal order
     * @param parent the temporal parent's identifier
     * @param weight the weight, in [0, 1]
     * @throws VELOMException as {@link #setDeMorganTemporalParentWeight(int, int, int, double)};
     *     also "Node '" + id + "' is not a temporal child of node '" + parent + "' with order " +
     *     order, checked before the definition type
     */
    public synchronized native void setDeMorganTemporalParentWeight(int node, int order, String parent,
        double weight);

    /**
     * As {@link #setDeMorganTemporalParentWeight(int, int, int, double)}, node and parent given by id.
     *
     * @param node the node's identifier
     * @param order the temporal order
     * @param parent the temporal parent's identifier
     * @param weight the weight, in [0, 1]
     * @throws VELOMException as {@link #setDeMorganTemporalParentWeight(int, int, String, double)};
     *     also when no node has this identifier
     */
    public synchronized native void setDeMorganTemporalParentWeight(String node, int order, String parent,
        double weight);

    /**
     * The MAU node's expressions, one per combination of its decision parents' choices; none without them.
     * The combinations run over the decision parents in parent order, the last one's choice
     * changing fastest; a node without decision parents has one expression. A new MAU node has
     * none.
     *
     * @param node the node's handle
     * @return the expression texts; empty when the node has no expressions
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     MAU" for any other definition type
     */
    public synchronized native String[] getMauExpressions(int node);

    /**
     * As {@link #getMauExpressions(int)}, the node given by id.
     *
     * @param node the node's identifier
     * @return as {@link #getMauExpressions(int)}
     * @throws VELOMException as {@link #getMauExpressions(int)}; also when no node has this
     *     identifier
     */
    public synchronized native String[] getMauExpressions(String node);

    /**
     * Replaces the MAU node's expressions, one per combination of its decision parents' choices,
     * over its parents' ids; null or none removes them. The node's arcs follow the ids used.
     * The combinations are laid out as {@link #getMauExpressions(int)} returns them. The
     * expressions may name utility and MAU nodes that are not descendants of the node, and may
     * not draw random numbers; arcs from the non-decision parents that no expression names any
     * more are removed, the decision parents' arcs stay.
     *
     * @param node the node's handle
     * @param expressions one expression per decision combination, or null
     * @throws VELOMException for a handle that names no node; "Node '" + id + "' must be of type
     *     MAU" for any other definition type; "Unexpected null Java string." for a null element;
     *     status -2 ("SetExpressions") with the text "Wrong vector size" when the count differs
     *     from the number of decision combinations, or "Can't parse expression at index " + i +
     *     ", error at position " + position + ": " + message; status -1 with "Invalid expression
     *     at index " + i + ": " + reason for an expression that draws random numbers or names a
     *     node it may not
     */
    public synchronized native void setMauExpressions(int node, String[] expressions);

    /**
     * As {@link #setMauExpressions(int, String[])}, the node given by id.
     *
     * @param node the node's identifier
     * @param expressions one expression per decision combination, or null
     * @throws VELOMException as {@link #setMauExpressions(int, String[])}; also when no node has
     *     this identifier
     */
    public synchronized native void setMauExpressions(String node, String[] expressions);

    // ---- Node appearance, submodels, text boxes, user properties and documentation ----
    // What a graphical front end keeps for drawing, grouping and annotating the network. None of
    // these methods empties the error log, and none invalidates beliefs. Rectangles are corner and
    // size; the network keeps them as centre and size, half sizes truncated toward zero, so a
    // rectangle set is read back unchanged. Submodel handles have bit 15 set: the main submodel,
    // which always exists and whose id, name and description are the network's, is 32768.
    // A bad submodel handle fails with "Invalid submodel handle: " + handle, an id no submodel
    // has with "Invalid submodel id: '" + id + "'", both with the code 0.

    /**
     * Places the node's rectangle: corner (x, y), any size, negative sizes included.
     *
     * @param node the node's handle
     * @param x the left edge
     * @param y the top edge
     * @param width the width, stored as given
     * @param height the height, stored as given
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native void setNodePosition(int node, int x, int y, int width, int height);

    /**
     * Places the node's rectangle: corner (x, y), any size, negative sizes included.
     *
     * @param node the node's identifier
     * @param x the left edge
     * @param y the top edge
     * @param width the width, stored as given
     * @param height the height, stored as given
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native void setNodePosition(String node, int x, int y, int width, int height);

    /**
     * The node's rectangle; a new node's is (-38, -18, 76, 36).
     *
     * @param node the node's handle
     * @return a new rectangle: corner, width and height
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native java.awt.Rectangle getNodePosition(int node);

    /**
     * The node's rectangle; a new node's is (-38, -18, 76, 36).
     *
     * @param node the node's identifier
     * @return as {@link #getNodePosition(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native java.awt.Rectangle getNodePosition(String node);

    /**
     * Whether the node is drawn with its bar chart; false for a new node.
     *
     * @param node the node's handle
     * @return true when the bar chart is on
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native boolean isNodeChartEnabled(int node);

    /**
     * Whether the node is drawn with its bar chart; false for a new node.
     *
     * @param node the node's identifier
     * @return as {@link #isNodeChartEnabled(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native boolean isNodeChartEnabled(String node);

    /**
     * Switches the node's bar chart on or off.
     *
     * @param node the node's handle
     * @param enabled true to draw the bar chart
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native void setNodeChartEnabled(int node, boolean enabled);

    /**
     * Switches the node's bar chart on or off.
     *
     * @param node the node's identifier
     * @param enabled true to draw the bar chart
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native void setNodeChartEnabled(String node, boolean enabled);

    /**
     * Sets the size of the node's bar chart; any values are kept.
     *
     * @param node the node's handle
     * @param width the chart's width
     * @param height the chart's height
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native void setNodeChartSize(int node, int width, int height);

    /**
     * Sets the size of the node's bar chart; any values are kept.
     *
     * @param node the node's identifier
     * @param width the chart's width
     * @param height the chart's height
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native void setNodeChartSize(String node, int width, int height);

    /**
     * The size of the node's bar chart; both -2147483647 (unset) for a new node.
     *
     * @param node the node's handle
     * @return a new dimension: width and height
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native java.awt.Dimension getNodeChartSize(int node);

    /**
     * The size of the node's bar chart; both -2147483647 (unset) for a new node.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeChartSize(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native java.awt.Dimension getNodeChartSize(String node);

    /**
     * Sets the node's background colour; its alpha is dropped. A null colour is refused.
     *
     * @param node the node's handle
     * @param color the colour
     * @throws VELOMException for a handle that names no node; "Color cannot be null"
     */
    public synchronized native void setNodeBgColor(int node, java.awt.Color color);

    /**
     * Sets the node's background colour; its alpha is dropped. A null colour is refused.
     *
     * @param node the node's identifier
     * @param color the colour
     * @throws VELOMException as {@link #setNodeBgColor(int, java.awt.Color)}; also when no node has
     *     this identifier
     */
    public synchronized native void setNodeBgColor(String node, java.awt.Color color);

    /**
     * The node's background colour, opaque; red 229, green 246, blue 247 for a new node.
     *
     * @param node the node's handle
     * @return a new opaque colour
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native java.awt.Color getNodeBgColor(int node);

    /**
     * The node's background colour, opaque; red 229, green 246, blue 247 for a new node.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeBgColor(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native java.awt.Color getNodeBgColor(String node);

    /**
     * Sets the colour of the node's text; its alpha is dropped. A null colour is refused.
     *
     * @param node the node's handle
     * @param color the colour
     * @throws VELOMException for a handle that names no node; "Color cannot be null"
     */
    public synchronized native void setNodeTextColor(int node, java.awt.Color color);

    /**
     * Sets the colour of the node's text; its alpha is dropped. A null colour is refused.
     *
     * @param node the node's identifier
     * @param color the colour
     * @throws VELOMException as {@link #setNodeTextColor(int, java.awt.Color)}; also when no node
     *     has this identifier
     */
    public synchronized native void setNodeTextColor(String node, java.awt.Color color);

    /**
     * The colour of the node's text, opaque; black for a new node.
     *
     * @param node the node's handle
     * @return a new opaque colour
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native java.awt.Color getNodeTextColor(int node);

    /**
     * The colour of the node's text, opaque; black for a new node.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeTextColor(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native java.awt.Color getNodeTextColor(String node);

    /**
     * Sets the colour of the node's border; its alpha is dropped. A null colour is refused.
     *
     * @param node the node's handle
     * @param color the colour
     * @throws VELOMException for a handle that names no node; "Color cannot be null"
     */
    public synchronized native void setNodeBorderColor(int node, java.awt.Color color);

    /**
     * Sets the colour of the node's border; its alpha is dropped. A null colour is refused.
     *
     * @param node the node's identifier
     * @param color the colour
     * @throws VELOMException as {@link #setNodeBorderColor(int, java.awt.Color)}; also when no node
     *     has this identifier
     */
    public synchronized native void setNodeBorderColor(String node, java.awt.Color color);

    /**
     * The colour of the node's border, opaque; blue 187 for a new node.
     *
     * @param node the node's handle
     * @return a new opaque colour
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native java.awt.Color getNodeBorderColor(int node);

    /**
     * The colour of the node's border, opaque; blue 187 for a new node.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeBorderColor(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native java.awt.Color getNodeBorderColor(String node);

    /**
     * Sets the width of the node's border; any value is kept.
     *
     * @param node the node's handle
     * @param width the border width
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native void setNodeBorderWidth(int node, int width);

    /**
     * Sets the width of the node's border; any value is kept.
     *
     * @param node the node's identifier
     * @param width the border width
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native void setNodeBorderWidth(String node, int width);

    /**
     * The width of the node's border; 1 for a new node.
     *
     * @param node the node's handle
     * @return the border width
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native int getNodeBorderWidth(int node);

    /**
     * The width of the node's border; 1 for a new node.
     *
     * @param node the node's identifier
     * @return the border width
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native int getNodeBorderWidth(String node);

    /**
     * The handle of the first submodel with this id; an id no submodel has is refused.
     *
     * @param id the submodel's identifier
     * @return the lowest handle of a submodel with this id
     * @throws VELOMException "Invalid submodel id: '" + id + "'" when no submodel has it;
     *     "Unexpected null Java string." for a null id
     */
    public synchronized native int getSubmodel(String id);

    /**
     * The handle of the main submodel, 32768.
     *
     * @return 32768
     * @throws VELOMException only when the network is closed
     */
    public synchronized native int getMainSubmodel();

    /**
     * The id of the main submodel, which is the network's id.
     *
     * @return the network's identifier
     * @throws VELOMException only when the network is closed
     */
    public synchronized native String getMainSubmodelId();

    /**
     * The first submodel's handle: the main submodel's, 32768.
     *
     * @return 32768
     * @throws VELOMException only when the network is closed
     */
    public synchronized native int getFirstSubmodel();

    /**
     * The handle of the submodel after this one, or -1 after the last one and for a handle that
     * names no submodel. All submodels are walked by {@code for (int h = getFirstSubmodel(); h >= 0;
     * h = getNextSubmodel(h))}.
     *
     * @param submodel a submodel's handle
     * @return the next used handle in handle order, or -1
     * @throws VELOMException only when the network is closed
     */
    public synchronized native int getNextSubmodel(int submodel);

    /**
     * The number of submodels, the main submodel included.
     *
     * @return 1 or more
     * @throws VELOMException only when the network is closed
     */
    public synchronized native int getSubmodelCount();

    /**
     * Adds an empty submodel with this id, and as name, under the parent; returns its handle, the
     * lowest handle free. An id another submodel has, or a bad parent, is refused with status -2.
     *
     * @param parent the parent submodel's handle, 32768 for the top level
     * @param id the new submodel's identifier
     * @return the new submodel's handle
     * @throws VELOMException "Identifier '" + id + "' is invalid - it should start with a letter and
     *     contain only letters, digits and underscores"; status -2 ("CreateSubmodel") for an id
     *     another submodel has or a parent handle that names no submodel
     */
    public synchronized native int addSubmodel(int parent, String id);

    /**
     * Adds an empty submodel with this id, and as name, under the parent; returns its handle, the
     * lowest handle free. An id another submodel has is refused with status -2.
     *
     * @param parent the parent submodel's identifier
     * @param id the new submodel's identifier
     * @return the new submodel's handle
     * @throws VELOMException as {@link #addSubmodel(int, String)}; also when no submodel has the
     *     parent's identifier
     */
    public synchronized native int addSubmodel(String parent, String id);

    /**
     * Deletes the submodel; its submodels and nodes move to its parent and its handle is free for
     * reuse. The main submodel is refused with status -2.
     *
     * @param submodel the submodel's handle
     * @throws VELOMException for a handle that names no submodel; status -2 ("DeleteSubmodel") for
     *     the main submodel
     */
    public synchronized native void deleteSubmodel(int submodel);

    /**
     * Deletes the submodel; its submodels and nodes move to its parent and its handle is free for
     * reuse. The main submodel is refused with status -2.
     *
     * @param submodel the submodel's identifier
     * @throws VELOMException as {@link #deleteSubmodel(int)}; also when no submodel has this
     *     identifier
     */
    public synchronized native void deleteSubmodel(String submodel);

    /**
     * Renames the submodel; the id must be an identifier, but another submodel may have it.
     *
     * @param submodel the submodel's handle
     * @param id the new identifier
     * @throws VELOMException for a handle that names no submodel; "Identifier '" + id + "' is
     *     invalid - it should start with a letter and contain only letters, digits and underscores"
     */
    public synchronized native void setSubmodelId(int submodel, String id);

    /**
     * The submodel's id.
     *
     * @param submodel the submodel's handle
     * @return the identifier
     * @throws VELOMException for a handle that names no submodel
     */
    public synchronized native String getSubmodelId(int submodel);

    /**
     * Sets the submodel's name, any text.
     *
     * @param submodel the submodel's handle
     * @param name the name, empty allowed
     * @throws VELOMException for a handle that names no submodel; "Unexpected null Java string."
     *     for a null name
     */
    public synchronized native void setSubmodelName(int submodel, String name);

    /**
     * Sets the submodel's name, any text.
     *
     * @param submodel the submodel's identifier
     * @param name the name, empty allowed
     * @throws VELOMException as {@link #setSubmodelName(int, String)}; also when no submodel has
     *     this identifier
     */
    public synchronized native void setSubmodelName(String submodel, String name);

    /**
     * The submodel's name; a new submodel's is its id.
     *
     * @param submodel the submodel's handle
     * @return the name, or null when it has none
     * @throws VELOMException for a handle that names no submodel
     */
    public synchronized native String getSubmodelName(int submodel);

    /**
     * The submodel's name; a new submodel's is its id.
     *
     * @param submodel the submodel's identifier
     * @return as {@link #getSubmodelName(int)}
     * @throws VELOMException when no submodel has this identifier
     */
    public synchronized native String getSubmodelName(String submodel);

    /**
     * Sets the submodel's description.
     *
     * @param submodel the submodel's handle
     * @param description the description
     * @throws VELOMException for a handle that names no submodel; "Unexpected null Java string."
     *     for a null description
     */
    public synchronized native void setSubmodelDescription(int submodel, String description);

    /**
     * Sets the description of the submodel of this id; the String form of setSubmodelDescription.
     *
     * @param submodel the submodel's identifier
     * @param description the description
     * @throws VELOMException as {@link #setSubmodelDescription(int, String)}; also when no
     *     submodel has this identifier
     */
    public synchronized native void setSubmodelDescrpition(String submodel, String description);

    /**
     * The submodel's description; null until one is set.
     *
     * @param submodel the submodel's handle
     * @return the description, or null
     * @throws VELOMException for a handle that names no submodel
     */
    public synchronized native String getSubmodelDescription(int submodel);

    /**
     * The submodel's description; null until one is set.
     *
     * @param submodel the submodel's identifier
     * @return as {@link #getSubmodelDescription(int)}
     * @throws VELOMException when no submodel has this identifier
     */
    public synchronized native String getSubmodelDescription(String submodel);

    /**
     * Moves the node into the submodel. The handle is kept as given: a slot number without bit 15
     * names the same submodel and is read back as given.
     *
     * @param submodel the submodel's handle
     * @param node the node's handle
     * @throws VELOMException for a handle that names no node (checked first) or no submodel
     */
    public synchronized native void setSubmodelOfNode(int submodel, int node);

    /**
     * Moves the node into the submodel.
     *
     * @param submodel the submodel's identifier
     * @param node the node's identifier
     * @throws VELOMException when no submodel has the submodel's identifier (checked first) or no
     *     node has the node's
     */
    public synchronized native void setSubmodelOfNode(String submodel, String node);

    /**
     * Moves the submodel, with everything in it, under the new parent. Moving the main submodel, or
     * a submodel under itself or under one of its own submodels, is refused with status -2.
     *
     * @param newParent the new parent's handle
     * @param submodel the handle of the submodel to move
     * @throws VELOMException for a handle that names no submodel (the one to move is checked
     *     first); status -2 ("SetSubmodel") for the main submodel, a submodel moved under itself
     *     or under one of its own submodels
     */
    public synchronized native void setSubmodelOfSubmodel(int newParent, int submodel);

    /**
     * Moves the submodel, with everything in it, under the new parent. Moving the main submodel, or
     * a submodel under itself or under one of its own submodels, is refused with status -2.
     *
     * @param newParent the new parent's identifier
     * @param submodel the identifier of the submodel to move
     * @throws VELOMException as {@link #setSubmodelOfSubmodel(int, int)}; also when no submodel has
     *     an identifier
     */
    public synchronized native void setSubmodelOfSubmodel(String newParent, String submodel);

    /**
     * The handle of the node's submodel, as it was set; 32768 for a new node.
     *
     * @param node the node's handle
     * @return the submodel handle as stored
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native int getSubmodelOfNode(int node);

    /**
     * The handle of the node's submodel, as it was set; 32768 for a new node.
     *
     * @param node the node's identifier
     * @return as {@link #getSubmodelOfNode(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native int getSubmodelOfNode(String node);

    /**
     * The handle of the submodel's parent; -8888 for the main submodel.
     *
     * @param submodel the submodel's handle
     * @return the parent's handle, or -8888
     * @throws VELOMException for a handle that names no submodel
     */
    public synchronized native int getSubmodelOfSubmodel(int submodel);

    /**
     * The handle of the submodel's parent; -8888 for the main submodel.
     *
     * @param submodel the submodel's identifier
     * @return as {@link #getSubmodelOfSubmodel(int)}
     * @throws VELOMException when no submodel has this identifier
     */
    public synchronized native int getSubmodelOfSubmodel(String submodel);

    /**
     * The submodel's rectangle; a new submodel's is (-38, -18, 76, 36).
     *
     * @param submodel the submodel's handle
     * @return a new rectangle: corner, width and height
     * @throws VELOMException for a handle that names no submodel
     */
    public synchronized native java.awt.Rectangle getSubmodelPosition(int submodel);

    /**
     * The submodel's rectangle; a new submodel's is (-38, -18, 76, 36).
     *
     * @param submodel the submodel's identifier
     * @return as {@link #getSubmodelPosition(int)}
     * @throws VELOMException when no submodel has this identifier
     */
    public synchronized native java.awt.Rectangle getSubmodelPosition(String submodel);

    /**
     * Places the submodel's rectangle: corner (x, y), any size.
     *
     * @param submodel the submodel's handle
     * @param x the left edge
     * @param y the top edge
     * @param width the width, stored as given
     * @param height the height, stored as given
     * @throws VELOMException for a handle that names no submodel
     */
    public synchronized native void setSubmodelPosition(int submodel, int x, int y, int width, int height);

    /**
     * Places the submodel's rectangle: corner (x, y), any size.
     *
     * @param submodel the submodel's identifier
     * @param x the left edge
     * @param y the top edge
     * @param width the width, stored as given
     * @param height the height, stored as given
     * @throws VELOMException when no submodel has this identifier
     */
    public synchronized native void setSubmodelPosition(String submodel, int x, int y, int width, int height);

    /**
     * The number of text boxes of the submodel.
     *
     * @param submodel the submodel's handle
     * @return the count, 0 without text boxes
     * @throws VELOMException for a handle that names no submodel
     */
    public synchronized native int getTextBoxCount(int submodel);

    /**
     * The number of text boxes of the submodel.
     *
     * @param submodel the submodel's identifier
     * @return as {@link #getTextBoxCount(int)}
     * @throws VELOMException when no submodel has this identifier
     */
    public synchronized native int getTextBoxCount(String submodel);

    /**
     * The submodel's text box at this index, from 0 in the order they were added.
     *
     * @param submodel the submodel's handle
     * @param index the text box's index, 0 to {@link #getTextBoxCount(int)} - 1
     * @return a new text box with its text and rectangle
     * @throws VELOMException for a handle that names no submodel; "Negative textbox index";
     *     "Invalid textbox index: " + index for an index not below the count
     */
    public synchronized native TextBox getTextBox(int submodel, int index);

    /**
     * The submodel's text box at this index, from 0 in the order they were added.
     *
     * @param submodel the submodel's identifier
     * @param index the text box's index
     * @return as {@link #getTextBox(int, int)}
     * @throws VELOMException as {@link #getTextBox(int, int)}; also when no submodel has this
     *     identifier
     */
    public synchronized native TextBox getTextBox(String submodel, int index);

    /**
     * Replaces text and rectangle of the submodel's text box at this index.
     *
     * @param submodel the submodel's handle
     * @param index the text box's index, 0 to {@link #getTextBoxCount(int)} - 1
     * @param box the new text and rectangle
     * @throws VELOMException the index errors of {@link #getTextBox(int, int)}; "TextBox cannot be
     *     null"; "Unexpected null Java string." for a null text; "TextBox position cannot be
     *     null"; the box is unchanged after any of them
     */
    public synchronized native void setTextBox(int submodel, int index, TextBox box);

    /**
     * Replaces text and rectangle of the submodel's text box at this index.
     *
     * @param submodel the submodel's identifier
     * @param index the text box's index
     * @param box the new text and rectangle
     * @throws VELOMException as {@link #setTextBox(int, int, TextBox)}; also when no submodel has
     *     this identifier
     */
    public synchronized native void setTextBox(String submodel, int index, TextBox box);

    /**
     * Adds a text box after the submodel's others; a null box, text or position is refused.
     *
     * @param submodel the submodel's handle
     * @param box the text and rectangle
     * @throws VELOMException for a handle that names no submodel; "TextBox cannot be null";
     *     "Unexpected null Java string." for a null text; "TextBox position cannot be null"
     */
    public synchronized native void addTextBox(int submodel, TextBox box);

    /**
     * Adds a text box after the submodel's others; a null box, text or position is refused.
     *
     * @param submodel the submodel's identifier
     * @param box the text and rectangle
     * @throws VELOMException as {@link #addTextBox(int, TextBox)}; also when no submodel has this
     *     identifier
     */
    public synchronized native void addTextBox(String submodel, TextBox box);

    /**
     * Deletes the submodel's text box at this index; those after it move down by one.
     *
     * @param submodel the submodel's handle
     * @param index the text box's index, 0 to {@link #getTextBoxCount(int)} - 1
     * @throws VELOMException the index errors of {@link #getTextBox(int, int)}
     */
    public synchronized native void deleteTextBox(int submodel, int index);

    /**
     * Deletes the submodel's text box at this index; those after it move down by one.
     *
     * @param submodel the submodel's identifier
     * @param index the text box's index
     * @throws VELOMException as {@link #deleteTextBox(int, int)}; also when no submodel has this
     *     identifier
     */
    public synchronized native void deleteTextBox(String submodel, int index);

    /**
     * The network's user properties, in the order they were set.
     *
     * @return a new array of name and value pairs; empty without properties
     * @throws VELOMException only when the network is closed
     */
    public synchronized native UserProperty[] getUserProperties();

    /**
     * Replaces the network's user properties by these, in this order; null or an empty array
     * removes them all. A refused array (a null element, name or value, a name twice or a name that
     * is no identifier) leaves the old properties.
     *
     * @param properties the new properties, or null
     * @throws VELOMException "Properties array element name can't be null (index " + i + ")" for a
     *     null element; "Unexpected null Java string." for a null name or value; "Duplicate
     *     property name: " + name; "Can't add property (" + name + "," + value + "), error code:
     *     -2" for a name that is no identifier (empty, starting with a digit, holding a blank)
     */
    public synchronized native void setUserProperties(UserProperty[] properties);

    /**
     * The node's user properties, in the order they were set.
     *
     * @param node the node's handle
     * @return a new array of name and value pairs; empty without properties
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native UserProperty[] getNodeUserProperties(int node);

    /**
     * The node's user properties, in the order they were set.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeUserProperties(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native UserProperty[] getNodeUserProperties(String node);

    /**
     * Replaces the node's user properties as {@link #setUserProperties} does the network's.
     *
     * @param node the node's handle
     * @param properties the new properties, or null
     * @throws VELOMException for a handle that names no node; the refusals of
     *     {@link #setUserProperties(UserProperty[])}
     */
    public synchronized native void setNodeUserProperties(int node, UserProperty[] properties);

    /**
     * Replaces the node's user properties as {@link #setUserProperties} does the network's.
     *
     * @param node the node's identifier
     * @param properties the new properties, or null
     * @throws VELOMException as {@link #setNodeUserProperties(int, UserProperty[])}; also when no
     *     node has this identifier
     */
    public synchronized native void setNodeUserProperties(String node, UserProperty[] properties);

    /**
     * The node's documentation items, in order.
     *
     * @param node the node's handle
     * @return a new array of title and path pairs; empty without items
     * @throws VELOMException for a handle that names no node
     */
    public synchronized native DocItemInfo[] getNodeDocumentation(int node);

    /**
     * The node's documentation items, in order.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeDocumentation(int)}
     * @throws VELOMException when no node has this identifier
     */
    public synchronized native DocItemInfo[] getNodeDocumentation(String node);

    /**
     * Replaces the node's documentation items by these, in order. A null array is refused; a null
     * element, title or path at index i is refused after the items before i were stored.
     *
     * @param node the node's handle
     * @param items the new items; an empty array removes them all
     * @throws VELOMException for a handle that names no node; "Documentation array cannot be null";
     *     "Documentation array element name can't be null (index " + i + ")" for a null element;
     *     "Unexpected null Java string." for a null title or path
     */
    public synchronized native void setNodeDocumentation(int node, DocItemInfo[] items);

    /**
     * Replaces the node's documentation items by these, in order. A null array is refused; a null
     * element, title or path at index i is refused after the items before i were stored.
     *
     * @param node the node's identifier
     * @param items the new items; an empty array removes them all
     * @throws VELOMException as {@link #setNodeDocumentation(int, DocItemInfo[])}; also when no
     *     node has this identifier
     */
    public synchronized native void setNodeDocumentation(String node, DocItemInfo[] items);

    /**
     * The documentation items of the outcome of a discrete node; empty when it has none.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @return a new array of title and path pairs
     * @throws VELOMException for a handle that names no node; "Node " + id + " has invalid
     *     definition type: " + type for a node without outcomes (equation, utility, MAU); "Invalid
     *     outcome index " + i + " for node '" + id + "', valid indices are 0.." + (count - 1)
     */
    public synchronized native DocItemInfo[] getOutcomeDocumentation(int node, int outcome);

    /**
     * The documentation items of the outcome of a discrete node; empty when it has none.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @return as {@link #getOutcomeDocumentation(int, int)}
     * @throws VELOMException as {@link #getOutcomeDocumentation(int, int)}; also when no node has
     *     this identifier
     */
    public synchronized native DocItemInfo[] getOutcomeDocumentation(String node, int outcome);

    /**
     * The documentation items of the outcome of a discrete node; empty when it has none.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @return as {@link #getOutcomeDocumentation(int, int)}
     * @throws VELOMException as {@link #getOutcomeDocumentation(int, int)}; also "Invalid outcome
     *     identifier '" + id + "' for node '" + node id + "'" when the node has no such outcome
     */
    public synchronized native DocItemInfo[] getOutcomeDocumentation(int node, String outcome);

    /**
     * The documentation items of the outcome of a discrete node; empty when it has none.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @return as {@link #getOutcomeDocumentation(int, int)}
     * @throws VELOMException as {@link #getOutcomeDocumentation(int, String)}; also when no node
     *     has this identifier
     */
    public synchronized native DocItemInfo[] getOutcomeDocumentation(String node, String outcome);

    /**
     * Replaces the outcome's documentation items by these; an empty array removes them. A refused
     * array (null, or with a null element, title or path) leaves the old items.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @param items the new items
     * @throws VELOMException the node and outcome errors of
     *     {@link #getOutcomeDocumentation(int, int)}; "Documentation array cannot be null";
     *     "Documentation array element name can't be null (index " + i + ")" for a null element;
     *     "Unexpected null Java string." for a null title or path
     */
    public synchronized native void setOutcomeDocumentation(int node, int outcome, DocItemInfo[] items);

    /**
     * Replaces the outcome's documentation items by these; an empty array removes them. A refused
     * array (null, or with a null element, title or path) leaves the old items.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @param items the new items
     * @throws VELOMException as {@link #setOutcomeDocumentation(int, int, DocItemInfo[])}; also
     *     when no node has this identifier
     */
    public synchronized native void setOutcomeDocumentation(String node, int outcome, DocItemInfo[] items);

    /**
     * Replaces the outcome's documentation items by these; an empty array removes them. A refused
     * array (null, or with a null element, title or path) leaves the old items.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @param items the new items
     * @throws VELOMException as {@link #setOutcomeDocumentation(int, int, DocItemInfo[])}; also
     *     "Invalid outcome identifier '" + id + "' for node '" + node id + "'" when the node has no
     *     such outcome
     */
    public synchronized native void setOutcomeDocumentation(int node, String outcome, DocItemInfo[] items);

    /**
     * Replaces the outcome's documentation items by these; an empty array removes them. A refused
     * array (null, or with a null element, title or path) leaves the old items.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @param items the new items
     * @throws VELOMException as {@link #setOutcomeDocumentation(int, String, DocItemInfo[])}; also
     *     when no node has this identifier
     */
    public synchronized native void setOutcomeDocumentation(String node, String outcome, DocItemInfo[] items);

    // ---- Diagnosis: node and outcome properties, observation costs, dependent objects ----
    //
    // The properties of this section are read and written without an engine status: the getters
    // and setters fail only by the binding's own checks, which carry the code 0 (a handle or
    // identifier that names no node or outcome, a null text, a node without a discrete
    // definition). The outcome-level methods need a node whose definition is discrete with two
    // outcomes or more (a chance, decision, noisy or DeMorgan node; not an equation or utility
    // node): any other fails with "Node <id> has invalid definition type: <type>".

    /** Diagnostic type of a node whose fault outcomes are diagnosed. */
    public static final int DIAG_TARGET = 0;
    /** Diagnostic type of a node that can be observed. */
    public static final int DIAG_OBSERVATION = 1;
    /** Diagnostic type of any other node; the type of a new node. */
    public static final int DIAG_AUXILIARY = 2;

    /**
     * The diagnostic type: {@link #DIAG_TARGET}, {@link #DIAG_OBSERVATION} or {@link #DIAG_AUXILIARY}.
     *
     * @param node the node's handle
     * @return 0, 1 or 2 (3 only after {@code setNodeDiagType} was given an int whose two low bits
     *     are 3); a new node is {@link #DIAG_AUXILIARY}
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native int getNodeDiagType(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeDiagType(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native int getNodeDiagType(String node);

    /**
     * Stores the two low bits of the type; no other check, so 4 stores {@link #DIAG_TARGET} and 6
     * stores {@link #DIAG_AUXILIARY}.
     *
     * @param node the node's handle
     * @param diagType {@link #DIAG_TARGET}, {@link #DIAG_OBSERVATION} or {@link #DIAG_AUXILIARY}
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native void setNodeDiagType(int node, int diagType);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param diagType as {@link #setNodeDiagType(int, int)}
     * @throws VELOMException as {@link #setNodeDiagType(int, int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier
     */
    public synchronized native void setNodeDiagType(String node, int diagType);

    /**
     * The question put to the user about the node; empty when it has none.
     *
     * @param node the node's handle
     * @return the question; "" (not null) when the node has none
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native String getNodeQuestion(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeQuestion(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native String getNodeQuestion(String node);

    /**
     * Sets the question; the empty text removes it.
     *
     * @param node the node's handle
     * @param question the question; "" removes it
     * @throws VELOMException "Unexpected null Java string." (code 0) when the question is null;
     *     "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native void setNodeQuestion(int node, String question);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param question as {@link #setNodeQuestion(int, String)}
     * @throws VELOMException as {@link #setNodeQuestion(int, String)}; "Invalid node identifier: '"
     *     + node + "'" (code 0) when no node has this identifier
     */
    public synchronized native void setNodeQuestion(String node, String question);

    /**
     * Whether the observation is ranked by a diagnosis: only ranked nodes of the type
     * {@link #DIAG_OBSERVATION} become the unperformed observations of a {@link DiagNetwork}.
     *
     * @param node the node's handle
     * @return true when ranked; false for a new node
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native boolean isRanked(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isRanked(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native boolean isRanked(String node);

    /**
     * Marks the observation as ranked, or not.
     *
     * @param node the node's handle
     * @param ranked true to rank it
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native void setRanked(int node, boolean ranked);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param ranked as {@link #setRanked(int, boolean)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native void setRanked(String node, boolean ranked);

    /**
     * Whether the observation must be made before a diagnosis ranks the others: while a mandatory
     * observation has no evidence, {@link DiagNetwork#update()} fails with the status -2.
     *
     * @param node the node's handle
     * @return true when mandatory; false for a new node
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native boolean isMandatory(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #isMandatory(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native boolean isMandatory(String node);

    /**
     * Marks the observation as mandatory, or not.
     *
     * @param node the node's handle
     * @param mandatory true to make it mandatory
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native void setMandatory(int node, boolean mandatory);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param mandatory as {@link #setMandatory(int, boolean)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native void setMandatory(String node, boolean mandatory);

    /**
     * The text saying how to fix the fault of the outcome; null when it has none.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @return the fix text; null when there is none
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is out of range
     */
    public synchronized native String getOutcomeFix(int node, int outcome);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @return as {@link #getOutcomeFix(int, int)}
     * @throws VELOMException as {@link #getOutcomeFix(int, int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier
     */
    public synchronized native String getOutcomeFix(String node, int outcome);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @return as {@link #getOutcomeFix(int, int)}
     * @throws VELOMException as {@link #getOutcomeFix(int, int)}; "Invalid outcome identifier '"
     *     + outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public synchronized native String getOutcomeFix(int node, String outcome);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @return as {@link #getOutcomeFix(int, int)}
     * @throws VELOMException as {@link #getOutcomeFix(int, int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier; "Invalid outcome identifier '" +
     *     outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public synchronized native String getOutcomeFix(String node, String outcome);

    /**
     * Sets the fix text; the empty text removes it.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @param fix the fix text; "" removes it
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is out of range; "Unexpected null Java string." (code 0) when the text is
     *     null
     */
    public synchronized native void setOutcomeFix(int node, int outcome, String fix);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @param fix as {@link #setOutcomeFix(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeFix(int, int, String)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public synchronized native void setOutcomeFix(String node, int outcome, String fix);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @param fix as {@link #setOutcomeFix(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeFix(int, int, String)}; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native void setOutcomeFix(int node, String outcome, String fix);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @param fix as {@link #setOutcomeFix(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeFix(int, int, String)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native void setOutcomeFix(String node, String outcome, String fix);

    /**
     * The outcome's description; null when it has none.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @return the description; null when there is none
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is out of range
     */
    public synchronized native String getOutcomeDescription(int node, int outcome);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @return as {@link #getOutcomeDescription(int, int)}
     * @throws VELOMException as {@link #getOutcomeDescription(int, int)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public synchronized native String getOutcomeDescription(String node, int outcome);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @return as {@link #getOutcomeDescription(int, int)}
     * @throws VELOMException as {@link #getOutcomeDescription(int, int)}; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native String getOutcomeDescription(int node, String outcome);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @return as {@link #getOutcomeDescription(int, int)}
     * @throws VELOMException as {@link #getOutcomeDescription(int, int)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native String getOutcomeDescription(String node, String outcome);

    /**
     * Sets the description; the empty text removes it.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @param description the description; "" removes it
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is out of range; "Unexpected null Java string." (code 0) when the text is
     *     null
     */
    public synchronized native void setOutcomeDescription(int node, int outcome, String description);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @param description as {@link #setOutcomeDescription(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeDescription(int, int, String)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public synchronized native void setOutcomeDescription(String node, int outcome, String description);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @param description as {@link #setOutcomeDescription(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeDescription(int, int, String)}; "Invalid
     *     outcome identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has
     *     no such outcome
     */
    public synchronized native void setOutcomeDescription(int node, String outcome, String description);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @param description as {@link #setOutcomeDescription(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeDescription(int, int, String)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native void setOutcomeDescription(String node, String outcome, String description);

    /**
     * The outcome's label; empty when it has none.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @return the label; "" (not null) when there is none
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is out of range
     */
    public synchronized native String getOutcomeLabel(int node, int outcome);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @return as {@link #getOutcomeLabel(int, int)}
     * @throws VELOMException as {@link #getOutcomeLabel(int, int)}; "Invalid node identifier: '"
     *     + node + "'" (code 0) when no node has this identifier
     */
    public synchronized native String getOutcomeLabel(String node, int outcome);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @return as {@link #getOutcomeLabel(int, int)}
     * @throws VELOMException as {@link #getOutcomeLabel(int, int)}; "Invalid outcome identifier
     *     '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public synchronized native String getOutcomeLabel(int node, String outcome);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @return as {@link #getOutcomeLabel(int, int)}
     * @throws VELOMException as {@link #getOutcomeLabel(int, int)}; "Invalid node identifier: '"
     *     + node + "'" (code 0) when no node has this identifier; "Invalid outcome identifier '"
     *     + outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public synchronized native String getOutcomeLabel(String node, String outcome);

    /**
     * Sets the label; the empty text removes it. Labels are unique in the network: a label another
     * outcome carries is not taken, silently, and the outcome keeps its label.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @param label the label; "" removes it
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is out of range; "Unexpected null Java string." (code 0) when the label is
     *     null; no exception for a label another outcome carries
     */
    public synchronized native void setOutcomeLabel(int node, int outcome, String label);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @param label as {@link #setOutcomeLabel(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeLabel(int, int, String)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public synchronized native void setOutcomeLabel(String node, int outcome, String label);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @param label as {@link #setOutcomeLabel(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeLabel(int, int, String)}; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native void setOutcomeLabel(int node, String outcome, String label);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @param label as {@link #setOutcomeLabel(int, int, String)}
     * @throws VELOMException as {@link #setOutcomeLabel(int, int, String)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native void setOutcomeLabel(String node, String outcome, String label);

    /**
     * Whether the outcome is a fault. The faults of a {@link DiagNetwork} are the fault outcomes
     * of the nodes of the type {@link #DIAG_TARGET}.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @return true when it is a fault; false for a new outcome
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is out of range
     */
    public synchronized native boolean isFaultOutcome(int node, int outcome);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @return as {@link #isFaultOutcome(int, int)}
     * @throws VELOMException as {@link #isFaultOutcome(int, int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier
     */
    public synchronized native boolean isFaultOutcome(String node, int outcome);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @return as {@link #isFaultOutcome(int, int)}
     * @throws VELOMException as {@link #isFaultOutcome(int, int)}; "Invalid outcome identifier '"
     *     + outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public synchronized native boolean isFaultOutcome(int node, String outcome);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @return as {@link #isFaultOutcome(int, int)}
     * @throws VELOMException as {@link #isFaultOutcome(int, int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier; "Invalid outcome identifier '" +
     *     outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public synchronized native boolean isFaultOutcome(String node, String outcome);

    /**
     * Marks the outcome as a fault, or not.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @param fault true to make it a fault
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is out of range
     */
    public synchronized native void setFaultOutcome(int node, int outcome, boolean fault);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @param fault as {@link #setFaultOutcome(int, int, boolean)}
     * @throws VELOMException as {@link #setFaultOutcome(int, int, boolean)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public synchronized native void setFaultOutcome(String node, int outcome, boolean fault);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @param fault as {@link #setFaultOutcome(int, int, boolean)}
     * @throws VELOMException as {@link #setFaultOutcome(int, int, boolean)}; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native void setFaultOutcome(int node, String outcome, boolean fault);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @param fault as {@link #setFaultOutcome(int, int, boolean)}
     * @throws VELOMException as {@link #setFaultOutcome(int, int, boolean)}; "Invalid node
     *     identifier: '" + node + "'" (code 0) when no node has this identifier; "Invalid outcome
     *     identifier '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such
     *     outcome
     */
    public synchronized native void setFaultOutcome(String node, String outcome, boolean fault);


    /**
     * The outcome a diagnosis enters as the node's evidence at its start; negative when none.
     *
     * @param node the node's handle
     * @return the outcome's index; -1 when none was set, or the negative value last set when the
     *     node's outcomes already carried diagnostic information
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more
     */
    public synchronized native int getDefaultOutcome(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getDefaultOutcome(int)}
     * @throws VELOMException as {@link #getDefaultOutcome(int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier
     */
    public synchronized native int getDefaultOutcome(String node);

    /**
     * The identifier of the default outcome; null when none.
     *
     * @param node the node's handle
     * @return the outcome's identifier; null when {@link #getDefaultOutcome(int)} is negative
     * @throws VELOMException as {@link #getDefaultOutcome(int)}
     */
    public synchronized native String getDefaultOutcomeId(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getDefaultOutcomeId(int)}
     * @throws VELOMException as {@link #getDefaultOutcome(int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier
     */
    public synchronized native String getDefaultOutcomeId(String node);

    /**
     * Sets the default outcome; a negative index means none.
     *
     * @param node the node's handle
     * @param outcome the outcome's index; any negative value removes the default, unchecked
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Node " + id + " has invalid definition type: " + type (code 0) when the node's
     *     definition is not discrete with two outcomes or more; "Invalid outcome index " +
     *     outcome + " for node '" + id + "', valid indices are 0.." + (count - 1) (code 0) when
     *     the index is not below the outcome count
     */
    public synchronized native void setDefaultOutcome(int node, int outcome);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome as {@link #setDefaultOutcome(int, int)}
     * @throws VELOMException as {@link #setDefaultOutcome(int, int)}; "Invalid node identifier: '"
     *     + node + "'" (code 0) when no node has this identifier
     */
    public synchronized native void setDefaultOutcome(String node, int outcome);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @throws VELOMException as {@link #setDefaultOutcome(int, int)}; "Invalid outcome identifier
     *     '" + outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public synchronized native void setDefaultOutcome(int node, String outcome);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @throws VELOMException as {@link #setDefaultOutcome(int, int)}; "Invalid node identifier: '"
     *     + node + "'" (code 0) when no node has this identifier; "Invalid outcome identifier '" +
     *     outcome + "' for node '" + id + "'" (code 0) when the node has no such outcome
     */
    public synchronized native void setDefaultOutcome(String node, String outcome);

    /**
     * Adds a cost arc: the child's observation cost comes to depend on the parent's outcome. Both
     * nodes need two outcomes or more; cost arcs may close cycles. The child's cost table gains
     * the parent's dimension, each present cost repeated for every outcome of the parent.
     *
     * @param parent the cost parent's handle
     * @param child the handle of the node whose cost comes to depend on the parent
     * @throws VELOMException "Invalid node handle: " + handle (code 0) when either handle names
     *     no node; "VELOM error -2 in function AddArc" when parent and child are the same node;
     *     -19 ({@link Status#WRONG_NUM_STATES}) when either node has fewer than two outcomes (an
     *     equation or utility node among them); -32 ({@link Status#DUPLICATED_IDENTIFIER}) when
     *     the cost arc exists already. No message is logged for these, so the text says no more.
     */
    public synchronized native void addCostArc(int parent, int child);

    /**
     * The same, naming the parent and the child by identifiers.
     *
     * @param parent the cost parent's identifier
     * @param child the child's identifier
     * @throws VELOMException as {@link #addCostArc(int, int)}; "Invalid node identifier: '" + id +
     *     "'" (code 0) when no node has one of the identifiers
     */
    public synchronized native void addCostArc(String parent, String child);

    /**
     * Removes a cost arc; the child keeps the costs of the parent's first outcome. When the parent
     * is left without cost children, its user property "DIAG_TESTGROUPCOST" is removed if its
     * value is "True" (in any case).
     *
     * @param parent the cost parent's handle
     * @param child the child's handle
     * @throws VELOMException "Invalid node handle: " + handle (code 0) when either handle names
     *     no node; "VELOM error -2 in function RemoveArc" when there is no such cost arc
     */
    public synchronized native void deleteCostArc(int parent, int child);

    /**
     * The same, naming the parent and the child by identifiers.
     *
     * @param parent the cost parent's identifier
     * @param child the child's identifier
     * @throws VELOMException as {@link #deleteCostArc(int, int)}; "Invalid node identifier: '" +
     *     id + "'" (code 0) when no node has one of the identifiers
     */
    public synchronized native void deleteCostArc(String parent, String child);

    /**
     * The node's cost parents, in the order of its cost table's dimensions.
     *
     * @param node the node's handle
     * @return the cost parents' handles, in the order their cost arcs were added; empty for a
     *     node without cost parents
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native int[] getCostParents(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getCostParents(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native int[] getCostParents(String node);

    /**
     * The identifiers of the node's cost parents.
     *
     * @param node the node's handle
     * @return the identifiers of the nodes {@link #getCostParents(int)} gives, in the same order
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native String[] getCostParentIds(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getCostParentIds(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native String[] getCostParentIds(String node);

    /**
     * The nodes whose costs depend on this node's outcome.
     *
     * @param node the node's handle
     * @return the cost children's handles, in the order their cost arcs were added; empty for a
     *     node without cost children
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native int[] getCostChildren(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getCostChildren(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native int[] getCostChildren(String node);

    /**
     * The identifiers of the node's cost children.
     *
     * @param node the node's handle
     * @return the identifiers of the nodes {@link #getCostChildren(int)} gives, in the same order
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native String[] getCostChildIds(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getCostChildIds(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native String[] getCostChildIds(String node);

    /**
     * The node's observation costs, one per configuration of its cost parents, the last cost
     * parent varying fastest; one value, 0.0, for a node without costs.
     *
     * @param node the node's handle
     * @return the costs: as many as the product of the cost parents' outcome counts (1 without
     *     cost parents), in the order of {@link #getCostParents(int)} with the last varying fastest
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node
     */
    public synchronized native double[] getNodeCost(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @return as {@link #getNodeCost(int)}
     * @throws VELOMException "Invalid node identifier: '" + node + "'" (code 0) when no node has
     *     this identifier
     */
    public synchronized native double[] getNodeCost(String node);

    /**
     * Replaces the node's costs; the array has the length {@link #getNodeCost(int)} gives. These
     * are the costs a {@link DiagNetwork} weighs against what an observation tells.
     *
     * @param node the node's handle
     * @param costs the new costs, laid out as {@link #getNodeCost(int)} returns them
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no
     *     node; "Cost array cannot be null" (code 0) for a null array; "Invalid cost array size for
     *     node '" + id + "': expected " + c + " and got " + n (code 0) when the length differs,
     *     the costs then unchanged
     */
    public synchronized native void setNodeCost(int node, double[] costs);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param costs as {@link #setNodeCost(int, double[])}
     * @throws VELOMException as {@link #setNodeCost(int, double[])}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier
     */
    public synchronized native void setNodeCost(String node, double[] costs);

    /** The native objects of the diagnostic and value-of-information objects made on this network. */
    private final java.util.Set<Dependent> dependents = new java.util.HashSet<>();

    /** The native object of one such object and how to free it. */
    private static final class Dependent {
        final long address;
        final java.util.function.LongConsumer deleter;

        Dependent(long address, java.util.function.LongConsumer deleter) {
            this.address = address;
            this.deleter = deleter;
        }
    }

    /**
     * Takes a native object that works on this network into its care: the returned action frees it,
     * once, unless this network was closed first, which frees it before the network. The action
     * holds this network, so the network is not collected while the object is alive.
     */
    synchronized Runnable adoptDependent(long address, java.util.function.LongConsumer deleter) {
        Dependent dependent = new Dependent(address, deleter);
        dependents.add(dependent);
        return () -> {
            synchronized (this) {
                if (dependents.remove(dependent)) dependent.deleter.accept(dependent.address);
            }
        };
    }

    /**
     * Frees the native network, once a call running on another thread has returned, and before it
     * the native objects of the {@link DiagNetwork} and {@link ValueOfInfo} objects made on it, whose
     * methods then throw "The Network has been closed". Later calls do nothing.
     */
    @Override
    public void close() {
        synchronized (this) {
            for (Dependent dependent : dependents) dependent.deleter.accept(dependent.address);
            dependents.clear();
            super.close();
        }
    }

    // ---- Copies, distributed EM, the log, user-defined functions, relevance, confidence intervals ----

    /**
     * A new network holding a full copy of this one.
     *
     * @return the copy, a new {@code Network} to be closed by the caller; this network is unchanged
     */
    public synchronized native Network cloneme();

    /**
     * Adds nothing to this network: writes the expected family counts of every node, for the
     * evidence now set, into the array, one block per node in handle order, each laid out as the
     * node's table. The array holds as many values as all the nodes' tables together.
     *
     * @param counts the array the counts are written into: at least the sum of the element counts
     *     of all the nodes' tables
     * @throws VELOMException "missing counts array" (code 0) for a null array; "Counts array too
     *     short: " + n + " values needed" (code 0) when it is shorter than that sum
     */
    public synchronized native void distributedHelperEM(double[] counts);

    /**
     * Appends later log entries to the file, one line each, each written out as soon as it is
     * logged, so the file can be read while the network is open. The log keeps no entry while it
     * is redirected.
     *
     * @param path the file, opened for appending; the lines are the code, ": " and the message
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null path; "VELOM error
     *     -103 in function RedirectToFile. Cannot open the log file for writing: " + path when the
     *     file cannot be opened for appending (such as in a folder that does not exist)
     */
    public synchronized native void redirectLog(String path);

    /**
     * Writes later log entries to standard output (1) or standard error (2).
     *
     * @param fileDescriptor 1 for standard output, 2 for standard error
     * @throws VELOMException -2 ({@link Status#OUT_OF_RANGE}) "... in function RedirectToFile.
     *     Invalid file descriptor, only 1 (stdout) or 2 (stderr) are valid" for any other value
     */
    public synchronized native void redirectLog(int fileDescriptor);

    /**
     * The native library's version, "2.4.0", the version in velom.jar's manifest too.
     *
     * @return the version text
     */
    public synchronized native String getLibraryBuild();

    /**
     * The definitions of the network's user-defined functions, as "name(parameters) = body".
     *
     * @return one definition per function, in the order they were set, as the expression writer
     *     prints them (without blanks: "g(x)=x*2"); empty when the network has none
     */
    public synchronized native String[] getExtFunctions();

    /**
     * Replaces the user-defined functions by these definitions; on a refusal the old ones stay.
     *
     * @param definitions the definitions, each "name(parameters) = body" in the expression
     *     language; an empty array removes every function
     * @throws VELOMException "Function definition array cannot be null" (code 0) for a null array;
     *     "Unexpected null Java string." (code 0) for a null element; the engine's status with
     *     "... in function SetExtFunctions. Error in function #" + i + " at position " + p + ": "
     *     + message when definition i (from 0) does not parse or cannot be defined
     */
    public synchronized native void setExtFunctions(String[] definitions);

    /**
     * Whether relevance reasoning is on.
     *
     * @return true when it is on
     */
    public synchronized native boolean isRelevanceEnabled();

    /**
     * Switches relevance reasoning on or off; the other settings keep their values.
     *
     * @param enabled true to switch it on
     */
    public synchronized native void setRelevanceEnabled(boolean enabled);

    /**
     * Confidence intervals of the nodes' beliefs when the parameters are as uncertain as the counts
     * say: element i holds the (lower, upper) bounds of each outcome of node i, flattened as lower,
     * upper, lower, upper, ... The counts' monitor is taken after this network's. The network's
     * random generator is re-seeded with {@code seed} and left in the state the sampling leaves.
     *
     * @param nodes the node handles
     * @param counts the observations behind each table row
     * @param confidence the share of sampled beliefs within the bounds, in [0, 1]
     * @param sampleCount the number of sampled parameter sets, 1 or more
     * @param seed the seed of the sampling; 0 takes one from the clock, so the bounds differ from
     *     run to run, while a non-zero seed gives the same bounds again
     * @return one array per node, in the order of {@code nodes}, of 2 * (outcome count) values
     * @throws VELOMException "No nodes specified for confidence intervals calculation." (code 0)
     *     for a null or empty array; "InstanceCounts cannot be null" (code 0); "... in function
     *     CalcConfidenceIntervals" with -2 ({@link Status#OUT_OF_RANGE}) for a sample count below 1,
     *     a confidence outside [0, 1], a handle that names no node, or counts that do not cover a
     *     node's table, and -4 ({@link Status#INVALID_VALUE}) for a node listed twice
     */
    public synchronized native double[][] calcConfidenceIntervals(int[] nodes, InstanceCounts counts,
        double confidence, int sampleCount, int seed);

    /**
     * As {@link #calcConfidenceIntervals(int[], InstanceCounts, double, int, int)}, the nodes given by id.
     *
     * @param nodes the node identifiers
     * @param counts as {@link #calcConfidenceIntervals(int[], InstanceCounts, double, int, int)}
     * @param confidence as {@link #calcConfidenceIntervals(int[], InstanceCounts, double, int, int)}
     * @param sampleCount as {@link #calcConfidenceIntervals(int[], InstanceCounts, double, int, int)}
     * @param seed as {@link #calcConfidenceIntervals(int[], InstanceCounts, double, int, int)}
     * @return as {@link #calcConfidenceIntervals(int[], InstanceCounts, double, int, int)}
     * @throws VELOMException as {@link #calcConfidenceIntervals(int[], InstanceCounts, double, int,
     *     int)}; "Invalid node identifier: '" + id + "'" (code 0) when no node has one of the
     *     identifiers
     */
    public synchronized native double[][] calcConfidenceIntervals(String[] nodes, InstanceCounts counts,
        double confidence, int sampleCount, int seed);
}
