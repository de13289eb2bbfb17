package velom;

/**
 * A Bayesian network or influence diagram owned by the native engine.
 *
 * <p>Nodes are given by their int handle or by their String identifier. Every failure is reported
 * as {@link VELOMException}; engine failures carry the engine's status code.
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
    /** An empty network with the default settings. */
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

    /** Replaces the network's content by the file; the format follows the file's extension. */
    public synchronized native void readFile(String path);

    /** Replaces the network's content by a network in the XML format. */
    public synchronized native void readString(String text);

    /** Writes the network to the file in the format of the file's extension. */
    public synchronized native void writeFile(String path);

    /** The network in the XML format. */
    public synchronized native String writeString();

    /** The network as XML text without the front-end layout: names, comments and layout are not written. */
    public synchronized native String writeMinString();

    // ---- Inference ----

    /** Computes the beliefs of the nodes with the chosen algorithm. */
    public synchronized native void updateBeliefs();

    /** The probability of the current evidence; every failure carries the status -42. */
    public synchronized native double probEvidence();

    /** The most probable outcomes of every node without evidence, found by annealing. */
    public synchronized native MpeResults mostProbableExplanation();

    /**
     * The most probable outcomes of the MAP nodes, the other nodes without evidence summed out.
     * A null tuning keeps the network's own tuning and seed 0; a tuning the network refuses is
     * dropped silently.
     */
    public synchronized native AnnealedMapResults annealedMap(int[] mapNodes, AnnealedMapTuning tuning);

    /** As {@link #annealedMap(int[], AnnealedMapTuning)}, with the MAP nodes given by their identifiers. */
    public synchronized native AnnealedMapResults annealedMap(String[] mapNodes, AnnealedMapTuning tuning);

    // ---- Settings ----

    /** The seed of the network's random generator, used by the sampling algorithms; 0 by default. */
    public synchronized native int getRandSeed();

    /** Sets the seed of the network's random generator; see {@link #getRandSeed()}. */
    public synchronized native void setRandSeed(int seed);

    /** The number of samples the sampling algorithms draw; 10000 by default. */
    public synchronized native int getSampleCount();

    /** Counts below 1 are ignored. */
    public synchronized native void setSampleCount(int count);

    /** The number of samples used when equation nodes are discretized; 10000 by default. */
    public synchronized native int getDiscretizationSampleCount();

    /** Counts below 1 are ignored. */
    public synchronized native void setDiscretizationSampleCount(int count);

    /** Whether outlier rejection is on; off by default. */
    public synchronized native boolean isOutlierRejectionEnabled();

    /** Turns outlier rejection on or off; see {@link #isOutlierRejectionEnabled()}. */
    public synchronized native void setOutlierRejectionEnabled(boolean enabled);

    /**
     * Whether zero avoidance is on: tables computed from sample counts get no zero entries. On by
     * default.
     */
    public synchronized native boolean isZeroAvoidanceEnabled();

    /** Turns zero avoidance on or off; see {@link #isZeroAvoidanceEnabled()}. */
    public synchronized native void setZeroAvoidanceEnabled(boolean enabled);

    /**
     * Whether noisy-MAX nodes with more parents than {@link #getNoisyDecompositionLimit()} are
     * decomposed for belief updating; off by default.
     */
    public synchronized native boolean isNoisyDecompositionEnabled();

    /** Turns noisy-MAX decomposition on or off; see {@link #isNoisyDecompositionEnabled()}. */
    public synchronized native void setNoisyDecompositionEnabled(boolean enabled);

    /** The most inputs a decomposed noisy-MAX node keeps; 4 by default, below 2 no decomposition. */
    public synchronized native int getNoisyDecompositionLimit();

    /** Sets the noisy-MAX decomposition limit; see {@link #getNoisyDecompositionLimit()}. */
    public synchronized native void setNoisyDecompositionLimit(int limit);

    /** Chooses the belief-updating algorithm by its {@link BeliefAlgorithm} id; ids outside 0..12 are ignored. */
    public synchronized native void setBayesianAlgorithm(int algorithm);

    /** The id of the belief-updating algorithm, a {@link BeliefAlgorithm} code; 0 by default. */
    public synchronized native int getBayesianAlgorithm();

    /** Chooses the influence-diagram algorithm by its {@link DecisionAlgorithm} id; ids outside 0..1 are ignored. */
    public synchronized native void setInfluenceDiagramAlgorithm(int algorithm);

    /** The id of the influence-diagram algorithm, a {@link DecisionAlgorithm} code; 0 by default. */
    public synchronized native int getInfluenceDiagramAlgorithm();

    // ---- Identification ----

    /** Sets the network's identifier; an invalid identifier fails. */
    public synchronized native void setId(String id);

    /** The network's identifier. */
    public synchronized native String getId();

    /** Sets the network's name, a free text. */
    public synchronized native void setName(String name);

    /** The network's name. */
    public synchronized native String getName();

    /** Sets the network's description, a free text. */
    public synchronized native void setDescription(String description);

    /** Null until a description is set. */
    public synchronized native String getDescription();

    // ---- Nodes ----

    /** Adds a node of the definition type (a {@link NodeType} code); a null id lets the network choose one. */
    public synchronized native int addNode(int nodeType, String id);

    /** Adds a node of the definition type (a {@link NodeType} code) with an id the network chooses. */
    public synchronized native int addNode(int nodeType);

    /** The node's definition type, a {@link NodeType} code. */
    public synchronized native int getNodeType(int node);

    /** As {@link #getNodeType(int)}, the node given by id; a {@link NodeType} code. */
    public synchronized native int getNodeType(String node);

    /** Changes the node's definition type (a {@link NodeType} code), keeping what the new type can use. */
    public synchronized native void setNodeType(int node, int nodeType);

    /** As {@link #setNodeType(int, int)}, the node given by id; the type is a {@link NodeType} code. */
    public synchronized native void setNodeType(String node, int nodeType);

    /** Deletes the node with its arcs; its handle becomes free. */
    public synchronized native void deleteNode(int node);

    /** As {@link #deleteNode(int)}, with the node given by its identifier. */
    public synchronized native void deleteNode(String node);

    /** The handle of the node with that id. */
    public synchronized native int getNode(String id);

    /** The number of nodes. */
    public synchronized native int getNodeCount();

    /** The lowest node handle, or -1 when there is no node. */
    public synchronized native int getFirstNode();

    /** The lowest node handle above the given one, or -1 when there is none. */
    public synchronized native int getNextNode(int node);

    /** The node's identifier. */
    public synchronized native String getNodeId(int node);

    /** Gives the node a new identifier; an invalid or taken identifier fails. */
    public synchronized native void setNodeId(int node, String id);

    /** As {@link #setNodeId(int, String)}, with the node given by its identifier. */
    public synchronized native void setNodeId(String node, String id);

    /** The node's name. */
    public synchronized native String getNodeName(int node);

    /** As {@link #getNodeName(int)}, with the node given by its identifier. */
    public synchronized native String getNodeName(String node);

    /** Sets the node's name, a free text. */
    public synchronized native void setNodeName(int node, String name);

    /** As {@link #setNodeName(int, String)}, with the node given by its identifier. */
    public synchronized native void setNodeName(String node, String name);

    /** Removes the node, folding it into its children's definitions. */
    public synchronized native void marginalizeNode(int node);

    /** As {@link #marginalizeNode(int)}, with the node given by its identifier. */
    public synchronized native void marginalizeNode(String node);

    /** The node's description. */
    public synchronized native String getNodeDescription(int node);

    /** As {@link #getNodeDescription(int)}, with the node given by its identifier. */
    public synchronized native String getNodeDescription(String node);

    /** Sets the node's description, a free text. */
    public synchronized native void setNodeDescription(int node, String description);

    /** As {@link #setNodeDescription(int, String)}, with the node given by its identifier. */
    public synchronized native void setNodeDescription(String node, String description);

    /** Every node handle in increasing order. */
    public synchronized native int[] getAllNodes();

    /** The ids of {@link #getAllNodes()}, in the same order. */
    public synchronized native String[] getAllNodeIds();

    // ---- Arcs, parents and children ----

    /** Adds an arc from the parent to the child; an arc that would close a cycle fails. */
    public synchronized native void addArc(int parent, int child);

    /** As {@link #addArc(int, int)}, with the parent and the child given by their identifiers. */
    public synchronized native void addArc(String parent, String child);

    /** Deletes the arc from the parent to the child. */
    public synchronized native void deleteArc(int parent, int child);

    /** As {@link #deleteArc(int, int)}, with the parent and the child given by their identifiers. */
    public synchronized native void deleteArc(String parent, String child);

    /** The parents in the order of the node's table dimensions. */
    public synchronized native int[] getParents(int node);

    /** As {@link #getParents(int)}, with the node given by its identifier. */
    public synchronized native int[] getParents(String node);

    /** The ids of {@link #getParents(int)}, in the same order. */
    public synchronized native String[] getParentIds(int node);

    /** As {@link #getParentIds(int)}, with the node given by its identifier. */
    public synchronized native String[] getParentIds(String node);

    /** The node's children. */
    public synchronized native int[] getChildren(int node);

    /** As {@link #getChildren(int)}, with the node given by its identifier. */
    public synchronized native int[] getChildren(String node);

    /** The ids of {@link #getChildren(int)}, in the same order. */
    public synchronized native String[] getChildIds(int node);

    /** As {@link #getChildIds(int)}, with the node given by its identifier. */
    public synchronized native String[] getChildIds(String node);

    // ---- Outcomes ----

    /** The node's outcome count; -51 for nodes without outcomes. */
    public synchronized native int getOutcomeCount(int node);

    /** As {@link #getOutcomeCount(int)}, with the node given by its identifier. */
    public synchronized native int getOutcomeCount(String node);

    /** The id of the outcome; the empty string when the outcome has none. */
    public synchronized native String getOutcomeId(int node, int outcome);

    /** As {@link #getOutcomeId(int, int)}, with the node given by its identifier. */
    public synchronized native String getOutcomeId(String node, int outcome);

    /** The outcome ids in outcome order. */
    public synchronized native String[] getOutcomeIds(int node);

    /** As {@link #getOutcomeIds(int)}, with the node given by its identifier. */
    public synchronized native String[] getOutcomeIds(String node);

    /** Adds an outcome with the id after the last one. */
    public synchronized native void addOutcome(int node, String id);

    /** As {@link #addOutcome(int, String)}, with the node given by its identifier. */
    public synchronized native void addOutcome(String node, String id);

    /** Inserts an outcome before the one at the position; the position may be the count. */
    public synchronized native void insertOutcome(int node, int position, String id);

    /** As {@link #insertOutcome(int, int, String)}, with the node given by its identifier. */
    public synchronized native void insertOutcome(String node, int position, String id);

    /** Deletes the outcome. */
    public synchronized native void deleteOutcome(int node, int outcome);

    /** As {@link #deleteOutcome(int, int)}, with the node given by its identifier. */
    public synchronized native void deleteOutcome(String node, int outcome);

    /** As {@link #deleteOutcome(int, int)}, with the outcome given by its identifier. */
    public synchronized native void deleteOutcome(int node, String outcome);

    /** As {@link #deleteOutcome(int, int)}, with the node and the outcome given by their identifiers. */
    public synchronized native void deleteOutcome(String node, String outcome);

    /**
     * Replaces the outcomes: outcome k gets {@code ids[k]} and continues the present outcome
     * {@code previous[k]}, or is new when that entry is negative; present outcomes no entry
     * names are removed.
     */
    public synchronized native void setOutcomes(int node, String[] ids, int[] previous);

    /** As {@link #setOutcomes(int, String[], int[])}, with the node given by its identifier. */
    public synchronized native void setOutcomes(String node, String[] ids, int[] previous);

    /** Gives the outcome a new id. */
    public synchronized native void setOutcomeId(int node, int outcome, String id);

    /** As {@link #setOutcomeId(int, int, String)}, with the node given by its identifier. */
    public synchronized native void setOutcomeId(String node, int outcome, String id);

    /** False when the outcomes carry empty ids. */
    public synchronized native boolean hasOutcomeIds(int node);

    /** As {@link #hasOutcomeIds(int)}, with the node given by its identifier. */
    public synchronized native boolean hasOutcomeIds(String node);

    // ---- Point values and intervals ----

    /** Whether the node's outcomes have point values. */
    public synchronized native boolean hasPointValues(int node);

    /** As {@link #hasPointValues(int)}, with the node given by its identifier. */
    public synchronized native boolean hasPointValues(String node);

    /** Removes the point values of the node's outcomes. */
    public synchronized native void removePointValues(int node);

    /** As {@link #removePointValues(int)}, with the node given by its identifier. */
    public synchronized native void removePointValues(String node);

    /** One value per outcome. */
    public synchronized native void setPointValues(int node, double[] values);

    /** As {@link #setPointValues(int, double[])}, with the node given by its identifier. */
    public synchronized native void setPointValues(String node, double[] values);

    /** The point values of the node's outcomes, in outcome order. */
    public synchronized native double[] getPointValues(int node);

    /** As {@link #getPointValues(int)}, with the node given by its identifier. */
    public synchronized native double[] getPointValues(String node);

    /** Whether the node's outcomes are discretization intervals. */
    public synchronized native boolean hasIntervals(int node);

    /** As {@link #hasIntervals(int)}, with the node given by its identifier. */
    public synchronized native boolean hasIntervals(String node);

    /** Removes the node's discretization intervals. */
    public synchronized native void removeIntervals(int node);

    /** As {@link #removeIntervals(int)}, with the node given by its identifier. */
    public synchronized native void removeIntervals(String node);

    /**
     * Bounds of consecutive intervals, one more than the outcomes (the outcome count follows the
     * bounds); {@code clearIds} empties the outcome ids.
     */
    public synchronized native void setIntervals(int node, double[] bounds, boolean clearIds);

    /** As {@link #setIntervals(int, double[], boolean)}, with the node given by its identifier. */
    public synchronized native void setIntervals(String node, double[] bounds, boolean clearIds);

    /** The bounds of the node's discretization intervals, lowest first. */
    public synchronized native double[] getIntervals(int node);

    /** As {@link #getIntervals(int)}, with the node given by its identifier. */
    public synchronized native double[] getIntervals(String node);

    // ---- Targets ----

    /** Marks or unmarks the node as a target; asking for the state it already has fails. */
    public synchronized native void setTarget(int node, boolean target);

    /** As {@link #setTarget(int, boolean)}, with the node given by its identifier. */
    public synchronized native void setTarget(String node, boolean target);

    /** Whether the node is a target of belief updating. */
    public synchronized native boolean isTarget(int node);

    /** As {@link #isTarget(int)}, with the node given by its identifier. */
    public synchronized native boolean isTarget(String node);

    /** Makes no node a target, so that every node is updated. */
    public synchronized native void clearAllTargets();

    // ---- Evidence ----

    /** Observes the outcome of the node. */
    public synchronized native void setEvidence(int node, int outcome);

    /** As {@link #setEvidence(int, int)}, with the node given by its identifier. */
    public synchronized native void setEvidence(String node, int outcome);

    /** As {@link #setEvidence(int, int)}, with the outcome given by its identifier. */
    public synchronized native void setEvidence(int node, String outcome);

    /** As {@link #setEvidence(int, int)}, with the node and the outcome given by their identifiers. */
    public synchronized native void setEvidence(String node, String outcome);

    /** Sets one likelihood per outcome as the node's evidence. */
    public synchronized native void setVirtualEvidence(int node, double[] likelihoods);

    /** As {@link #setVirtualEvidence(int, double[])}, with the node given by its identifier. */
    public synchronized native void setVirtualEvidence(String node, double[] likelihoods);

    /** The node's virtual evidence, one likelihood per outcome. */
    public synchronized native double[] getVirtualEvidence(int node);

    /** As {@link #getVirtualEvidence(int)}, with the node given by its identifier. */
    public synchronized native double[] getVirtualEvidence(String node);

    /** The outcome of the node's evidence, set or propagated; fails when it has none. */
    public synchronized native int getEvidence(int node);

    /** As {@link #getEvidence(int)}, with the node given by its identifier. */
    public synchronized native int getEvidence(String node);

    /** The id of the node's observed outcome. */
    public synchronized native String getEvidenceId(int node);

    /** As {@link #getEvidenceId(int)}, with the node given by its identifier. */
    public synchronized native String getEvidenceId(String node);

    /** True for evidence set by the caller or propagated from it. */
    public synchronized native boolean isEvidence(int node);

    /** As {@link #isEvidence(int)}, with the node given by its identifier. */
    public synchronized native boolean isEvidence(String node);

    /** True only for evidence set by the caller. */
    public synchronized native boolean isRealEvidence(int node);

    /** As {@link #isRealEvidence(int)}, with the node given by its identifier. */
    public synchronized native boolean isRealEvidence(String node);

    /** Whether the node's evidence follows from other evidence through deterministic tables. */
    public synchronized native boolean isPropagatedEvidence(int node);

    /** As {@link #isPropagatedEvidence(int)}, with the node given by its identifier. */
    public synchronized native boolean isPropagatedEvidence(String node);

    /** Whether the node has virtual evidence. */
    public synchronized native boolean isVirtualEvidence(int node);

    /** As {@link #isVirtualEvidence(int)}, with the node given by its identifier. */
    public synchronized native boolean isVirtualEvidence(String node);

    /** Removes the node's evidence. */
    public synchronized native void clearEvidence(int node);

    /** As {@link #clearEvidence(int)}, with the node given by its identifier. */
    public synchronized native void clearEvidence(String node);

    /** Removes the evidence of every node. */
    public synchronized native void clearAllEvidence();

    // ---- Controlled values ----

    /** Whether the node's value is controlled (set by an intervention). */
    public synchronized native boolean isControlled(int node);

    /** As {@link #isControlled(int)}, with the node given by its identifier. */
    public synchronized native boolean isControlled(String node);

    /** Sets the node to the outcome by intervention. */
    public synchronized native void setControlledValue(int node, int outcome);

    /** As {@link #setControlledValue(int, int)}, with the node given by its identifier. */
    public synchronized native void setControlledValue(String node, int outcome);

    /** As {@link #setControlledValue(int, int)}, with the outcome given by its identifier. */
    public synchronized native void setControlledValue(int node, String outcome);

    /** As {@link #setControlledValue(int, int)}, with the node and the outcome given by their identifiers. */
    public synchronized native void setControlledValue(String node, String outcome);

    /** The controlled outcome; fails with the status -2 when the node is not controlled. */
    public synchronized native int getControlledValue(int node);

    /** As {@link #getControlledValue(int)}, with the node given by its identifier. */
    public synchronized native int getControlledValue(String node);

    /** The id of the node's controlled outcome. */
    public synchronized native String getControlledValueId(int node);

    /** As {@link #getControlledValueId(int)}, with the node given by its identifier. */
    public synchronized native String getControlledValueId(String node);

    /** Removes the node's controlled value. */
    public synchronized native void clearControlledValue(int node);

    /** As {@link #clearControlledValue(int)}, with the node given by its identifier. */
    public synchronized native void clearControlledValue(String node);

    // ---- Definitions ----

    /**
     * Replaces the node's table, element by element with the last dimension fastest: a CPT's
     * parents in parent order then the node's outcomes; the noisy parameters of noisy-MAX and
     * noisy-adder nodes, fixed columns included.
     */
    public synchronized native void setNodeDefinition(int node, double[] definition);

    /** As {@link #setNodeDefinition(int, double[])}, with the node given by its identifier. */
    public synchronized native void setNodeDefinition(String node, double[] definition);

    /** The node's table, in the order {@link #setNodeDefinition(int, double[])} takes it. */
    public synchronized native double[] getNodeDefinition(int node);

    /** As {@link #getNodeDefinition(int)}, with the node given by its identifier. */
    public synchronized native double[] getNodeDefinition(String node);

    // ---- Noisy-MAX ----

    /** The order of the parent's outcomes by strength. */
    public synchronized native int[] getNoisyParentStrengths(int node, int parentIndex);

    /** As {@link #getNoisyParentStrengths(int, int)}, with the node given by its identifier. */
    public synchronized native int[] getNoisyParentStrengths(String node, int parentIndex);

    /** As {@link #getNoisyParentStrengths(int, int)}, with the parent given by its identifier. */
    public synchronized native int[] getNoisyParentStrengths(int node, String parent);

    /** As {@link #getNoisyParentStrengths(int, int)}, with the node and the parent given by their identifiers. */
    public synchronized native int[] getNoisyParentStrengths(String node, String parent);

    /** Sets the order of strengths of the parent's outcomes in the node's noisy-MAX definition. */
    public synchronized native void setNoisyParentStrengths(int node, int parentIndex, int[] strengths);

    /** As {@link #setNoisyParentStrengths(int, int, int[])}, with the node given by its identifier. */
    public synchronized native void setNoisyParentStrengths(String node, int parentIndex, int[] strengths);

    /** As {@link #setNoisyParentStrengths(int, int, int[])}, with the parent given by its identifier. */
    public synchronized native void setNoisyParentStrengths(int node, String parent, int[] strengths);

    /** As {@link #setNoisyParentStrengths(int, int, int[])}, with the node and the parent given by their identifiers. */
    public synchronized native void setNoisyParentStrengths(String node, String parent, int[] strengths);

    /** True: the expanded table is brought up to date whenever it is read. */
    public synchronized native boolean isNoisySynchronized(int node);

    /** As {@link #isNoisySynchronized(int)}, with the node given by its identifier. */
    public synchronized native boolean isNoisySynchronized(String node);

    /** True; the node is not looked at. */
    public synchronized native boolean isNoisyExpanded(int node);

    /** As {@link #isNoisyExpanded(int)}, with the node given by its identifier. */
    public synchronized native boolean isNoisyExpanded(String node);

    /** Has no effect on an open network. */
    public synchronized native void setNoisySynchronized(int node, boolean synchronize);

    /** As {@link #setNoisySynchronized(int, boolean)}, with the node given by its identifier. */
    public synchronized native void setNoisySynchronized(String node, boolean synchronize);

    /** The CPT computed from the noisy parameters. */
    public synchronized native double[] getNoisyExpandedDefinition(int node);

    /** As {@link #getNoisyExpandedDefinition(int)}, with the node given by its identifier. */
    public synchronized native double[] getNoisyExpandedDefinition(String node);

    /** The noisy parameters in Henrion's form, shaped as the parameter table. */
    public synchronized native double[] getNoisyHenrionDefinition(int node);

    /** As {@link #getNoisyHenrionDefinition(int)}, with the node given by its identifier. */
    public synchronized native double[] getNoisyHenrionDefinition(String node);

    /** Sets the node's noisy-MAX parameters in the Henrion form. */
    public synchronized native void setNoisyHenrionDefinition(int node, double[] probabilities);

    /** As {@link #setNoisyHenrionDefinition(int, double[])}, with the node given by its identifier. */
    public synchronized native void setNoisyHenrionDefinition(String node, double[] probabilities);

    // ---- Values ----

    /** The entries of the node's value matrix; fails when the value is not valid. */
    public synchronized native double[] getNodeValue(int node);

    /** As {@link #getNodeValue(int)}, with the node given by its identifier. */
    public synchronized native double[] getNodeValue(String node);

    /** Whether the node's value (its beliefs or expected utilities) is up to date. */
    public synchronized native boolean isValueValid(int node);

    /** As {@link #isValueValid(int)}, with the node given by its identifier. */
    public synchronized native boolean isValueValid(String node);

    /** The mean of the node's value. */
    public synchronized native double getNodeMean(int node);

    /** As {@link #getNodeMean(int)}, with the node given by its identifier. */
    public synchronized native double getNodeMean(String node);

    /** The standard deviation of the node's value. */
    public synchronized native double getNodeStdDev(int node);

    /** As {@link #getNodeStdDev(int)}, with the node given by its identifier. */
    public synchronized native double getNodeStdDev(String node);

    /** One mean per time slice of a plate node. */
    public synchronized native double[] getNodeTemporalMean(int node);

    /** As {@link #getNodeTemporalMean(int)}, with the node given by its identifier. */
    public synchronized native double[] getNodeTemporalMean(String node);

    /** The standard deviation of the node's value at each time step. */
    public synchronized native double[] getNodeTemporalStdDev(int node);

    /** As {@link #getNodeTemporalStdDev(int)}, with the node given by its identifier. */
    public synchronized native double[] getNodeTemporalStdDev(String node);

    /** Whether an equation node's value is a distribution over its discretisation intervals. */
    public synchronized native boolean isValueDiscretized(int node);

    /** As {@link #isValueDiscretized(int)}, with the node given by its identifier. */
    public synchronized native boolean isValueDiscretized(String node);

    /** Mean, standard deviation, minimum and maximum of an equation node's samples. */
    public synchronized native double[] getNodeSampleStats(int node);

    /** As {@link #getNodeSampleStats(int)}, with the node given by its identifier. */
    public synchronized native double[] getNodeSampleStats(String node);

    /** Counts of an equation node's finite samples in binCount equal bins over [low, high]. */
    public synchronized native int[] getNodeSampleHistogram(int node, double low, double high, int binCount);

    /** As {@link #getNodeSampleHistogram(int, double, double, int)}, with the node given by its identifier. */
    public synchronized native int[] getNodeSampleHistogram(String node, double low, double high, int binCount);

    /** The nodes that index the node's value, beyond its own outcomes. */
    public synchronized native int[] getValueIndexingParents(int node);

    /** As {@link #getValueIndexingParents(int)}, with the node given by its identifier. */
    public synchronized native int[] getValueIndexingParents(String node);

    /** The ids of {@link #getValueIndexingParents(int)}, in the same order. */
    public synchronized native String[] getValueIndexingParentIds(int node);

    /** As {@link #getValueIndexingParentIds(int)}, with the node given by its identifier. */
    public synchronized native String[] getValueIndexingParentIds(String node);

    // ---- Dynamic networks, equations, DeMorgan and multi-attribute utility nodes ----
    //
    // Temporal types: 0 normal, 1 anchor, 2 terminal, 3 plate. Slices run from 0 to the slice
    // count - 1; slice 0 is a node's ordinary evidence. Temporal orders are 1 or more.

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

    /** The number of time slices; 0 while the network has no temporal structure (none is made). */
    public synchronized native int getSliceCount();

    /** Sets the number of time slices; a count below 1 fails with the status -4 and keeps the old count. */
    public synchronized native void setSliceCount(int count);

    /** The node's temporal type, a {@link TemporalType} code. */
    public synchronized native int getNodeTemporalType(int node);

    /** As {@link #getNodeTemporalType(int)}, the node given by id; a {@link TemporalType} code. */
    public synchronized native int getNodeTemporalType(String node);

    /**
     * Moves the node into or out of the plate by a {@link TemporalType} code; setting the type it
     * has changes nothing.
     */
    public synchronized native void setNodeTemporalType(int node, int temporalType);

    /** As {@link #setNodeTemporalType(int, int)}, the node given by id; a {@link TemporalType} code. */
    public synchronized native void setNodeTemporalType(String node, int temporalType);

    /** Adds an arc from the parent's copy {@code order} slices back to the child; both must be plate nodes. */
    public synchronized native void addTemporalArc(int parent, int child, int order);

    /** As {@link #addTemporalArc(int, int, int)}, the nodes given by id. */
    public synchronized native void addTemporalArc(String parent, String child, int order);

    /** Removes the temporal arc of that order. */
    public synchronized native void deleteTemporalArc(int parent, int child, int order);

    /** As {@link #deleteTemporalArc(int, int, int)}, the nodes given by id. */
    public synchronized native void deleteTemporalArc(String parent, String child, int order);

    /** Whether the temporal arc of that order exists; false for nodes outside the plate or orders below 1. */
    public synchronized native boolean temporalArcExists(int parent, int child, int order);

    /** As {@link #temporalArcExists(int, int, int)}, the nodes given by id. */
    public synchronized native boolean temporalArcExists(String parent, String child, int order);

    /** The highest order of any temporal arc; 0 without temporal structure (none is made). */
    public synchronized native int getMaxTemporalOrder();

    /** The highest order of the node's incoming temporal arcs, 0 without any, -2 outside the plate. */
    public synchronized native int getMaxNodeTemporalOrder(int node);

    /** As {@link #getMaxNodeTemporalOrder(int)}, the node given by id. */
    public synchronized native int getMaxNodeTemporalOrder(String node);

    /** The orders for which the plate node has temporal definitions or equations, ascending. */
    public synchronized native int[] getTemporalOrders(int node);

    /** As {@link #getTemporalOrders(int)}, the node given by id. */
    public synchronized native int[] getTemporalOrders(String node);

    /** The children of the plate node's outgoing temporal arcs, each with the arc's order. */
    public synchronized native TemporalInfo[] getTemporalChildren(int node);

    /** As {@link #getTemporalChildren(int)}, the node given by id. */
    public synchronized native TemporalInfo[] getTemporalChildren(String node);

    /** The plate node's temporal parents of exactly that order. */
    public synchronized native TemporalInfo[] getTemporalParents(int node, int order);

    /** As {@link #getTemporalParents(int, int)}, the node given by id. */
    public synchronized native TemporalInfo[] getTemporalParents(String node, int order);

    /** The parents of the plate node's copy in the unrolled network, temporal orders up to {@code order} counted. */
    public synchronized native TemporalInfo[] getUnrolledParents(int node, int order);

    /** As {@link #getUnrolledParents(int, int)}, the node given by id. */
    public synchronized native TemporalInfo[] getUnrolledParents(String node, int order);

    /** The parents of the plate node's copy in the unrolled network, every temporal order counted. */
    public synchronized native TemporalInfo[] getUnrolledParents(int node);

    /** As {@link #getUnrolledParents(int)}, the node given by id. */
    public synchronized native TemporalInfo[] getUnrolledParents(String node);

    /**
     * A new static network with a copy of every plate node per time slice (the copy for slice s
     * is named with the node's id, "_" and s), with this network's evidence; fails with the
     * status -2 when this network has never had a temporal structure.
     */
    public synchronized native UnrollResults unroll();

    /** Whether the node has evidence in any slice; false while the network has no temporal structure. */
    public synchronized native boolean hasTemporalEvidence(int node);

    /** As {@link #hasTemporalEvidence(int)}, the node given by id. */
    public synchronized native boolean hasTemporalEvidence(String node);

    /** Whether the node's evidence in the slice is an outcome. */
    public synchronized native boolean isTemporalEvidence(int node, int slice);

    /** As {@link #isTemporalEvidence(int, int)}, the node given by id. */
    public synchronized native boolean isTemporalEvidence(String node, int slice);

    /** Whether the node's evidence in the slice is one likelihood per outcome. */
    public synchronized native boolean isTemporalVirtualEvidence(int node, int slice);

    /** As {@link #isTemporalVirtualEvidence(int, int)}, the node given by id. */
    public synchronized native boolean isTemporalVirtualEvidence(String node, int slice);

    /** Whether the node's evidence in the slice is a continuous value. */
    public synchronized native boolean isTemporalContEvidence(int node, int slice);

    /** As {@link #isTemporalContEvidence(int, int)}, the node given by id. */
    public synchronized native boolean isTemporalContEvidence(String node, int slice);

    /** The outcome observed in the slice; slice 0 answers as {@link #getEvidence(int)}. */
    public synchronized native int getTemporalEvidence(int node, int slice);

    /** As {@link #getTemporalEvidence(int, int)}, the node given by id. */
    public synchronized native int getTemporalEvidence(String node, int slice);

    /** The id of the outcome observed in the slice. */
    public synchronized native String getTemporalEvidenceId(int node, int slice);

    /** As {@link #getTemporalEvidenceId(int, int)}, the node given by id. */
    public synchronized native String getTemporalEvidenceId(String node, int slice);

    /** The likelihoods set as the node's evidence in the slice. */
    public synchronized native double[] getTemporalVirtualEvidence(int node, int slice);

    /** As {@link #getTemporalVirtualEvidence(int, int)}, the node given by id. */
    public synchronized native double[] getTemporalVirtualEvidence(String node, int slice);

    /** The continuous value observed in the slice. */
    public synchronized native double getTemporalContEvidence(int node, int slice);

    /** As {@link #getTemporalContEvidence(int, int)}, the node given by id. */
    public synchronized native double getTemporalContEvidence(String node, int slice);

    /** Observes the outcome in the slice; slice 0 sets the plate node's ordinary evidence. */
    public synchronized native void setTemporalEvidence(int node, int slice, int outcome);

    /** As {@link #setTemporalEvidence(int, int, int)}, the node given by id. */
    public synchronized native void setTemporalEvidence(String node, int slice, int outcome);

    /** As {@link #setTemporalEvidence(int, int, int)}, the outcome given by id. */
    public synchronized native void setTemporalEvidence(int node, int slice, String outcome);

    /** As {@link #setTemporalEvidence(int, int, int)}, node and outcome given by id. */
    public synchronized native void setTemporalEvidence(String node, int slice, String outcome);

    /** Sets one likelihood per outcome as the node's evidence in the slice. */
    public synchronized native void setTemporalVirtualEvidence(int node, int slice, double[] evidence);

    /** As {@link #setTemporalVirtualEvidence(int, int, double[])}, the node given by id. */
    public synchronized native void setTemporalVirtualEvidence(String node, int slice, double[] evidence);

    /** Observes a continuous value in the slice. */
    public synchronized native void setTemporalContEvidence(int node, int slice, double value);

    /** As {@link #setTemporalContEvidence(int, int, double)}, the node given by id. */
    public synchronized native void setTemporalContEvidence(String node, int slice, double value);

    /** Removes the node's evidence in the slice; fails with the status -4 when a later slice has none. */
    public synchronized native void clearTemporalEvidence(int node, int slice);

    /** As {@link #clearTemporalEvidence(int, int)}, the node given by id. */
    public synchronized native void clearTemporalEvidence(String node, int slice);

    /**
     * The plate node's table for the temporal order, in the order of {@link #getNodeDefinition(int)}:
     * the parents (ordinary ones, then the temporal parents of orders 1 to {@code order}) and then
     * the node's outcomes, the last dimension fastest. Order 0 gives the node's own table.
     */
    public synchronized native double[] getNodeTemporalDefinition(int node, int order);

    /** As {@link #getNodeTemporalDefinition(int, int)}, the node given by id. */
    public synchronized native double[] getNodeTemporalDefinition(String node, int order);

    /** Replaces the plate node's table for the temporal order (1 or more). */
    public synchronized native void setNodeTemporalDefinition(int node, int order, double[] definition);

    /** As {@link #setNodeTemporalDefinition(int, int, double[])}, the node given by id. */
    public synchronized native void setNodeTemporalDefinition(String node, int order, double[] definition);

    /** One strength order per temporal parent of the order of a noisy-MAX plate node; none without them. */
    public synchronized native int[][] getNoisyTemporalParentStrengths(int node, int order);

    /** As {@link #getNoisyTemporalParentStrengths(int, int)}, the node given by id. */
    public synchronized native int[][] getNoisyTemporalParentStrengths(String node, int order);

    /** Replaces the strength orders of the temporal parents of the order, one row per parent. */
    public synchronized native void setNoisyTemporalParentStrengths(int node, int order, int[][] strengths);

    /** As {@link #setNoisyTemporalParentStrengths(int, int, int[][])}, the node given by id. */
    public synchronized native void setNoisyTemporalParentStrengths(String node, int order, int[][] strengths);

    /** Replaces the equation node's equation; its parents follow the variables it names. */
    public synchronized native void setNodeEquation(int node, String equation);

    /** As {@link #setNodeEquation(int, String)}, the node given by id. */
    public synchronized native void setNodeEquation(String node, String equation);

    /** The equation node's equation as text, left side, "=", right side. */
    public synchronized native String getNodeEquation(int node);

    /** As {@link #getNodeEquation(int)}, the node given by id. */
    public synchronized native String getNodeEquation(String node);

    /**
     * Replaces the equations of an equation plate node: the first gives the initial conditions,
     * the others the temporal equations; nothing is installed when any is refused.
     */
    public synchronized native void setNodeTemporalEquations(int node, String[] equations);

    /** As {@link #setNodeTemporalEquations(int, String[])}, the node given by id. */
    public synchronized native void setNodeTemporalEquations(String node, String[] equations);

    /** The equation plate node's own equation followed by its temporal equations. */
    public synchronized native String[] getNodeTemporalEquations(int node);

    /** As {@link #getNodeTemporalEquations(int)}, the node given by id. */
    public synchronized native String[] getNodeTemporalEquations(String node);

    /** The value of an equation that names the node alone. */
    public synchronized native double getNodeEquationConstant(int node);

    /** As {@link #getNodeEquationConstant(int)}, the node given by id. */
    public synchronized native double getNodeEquationConstant(String node);

    /** Whether the equation names the node alone, so that its right side is a constant. */
    public synchronized native boolean isNodeEquationConstant(int node);

    /** As {@link #isNodeEquationConstant(int)}, the node given by id. */
    public synchronized native boolean isNodeEquationConstant(String node);

    /** Whether the equation draws no random numbers. */
    public synchronized native boolean isNodeEquationDeterministic(int node);

    /** As {@link #isNodeEquationDeterministic(int)}, the node given by id. */
    public synchronized native boolean isNodeEquationDeterministic(String node);

    /** Sets the node's domain; a lower bound above the upper fails with the status -2 and changes nothing. */
    public synchronized native void setNodeEquationBounds(int node, double lower, double upper);

    /** As {@link #setNodeEquationBounds(int, double, double)}, the node given by id. */
    public synchronized native void setNodeEquationBounds(String node, double lower, double upper);

    /** The node's domain: lower and upper bound. */
    public synchronized native double[] getNodeEquationBounds(int node);

    /** As {@link #getNodeEquationBounds(int)}, the node given by id. */
    public synchronized native double[] getNodeEquationBounds(String node);

    /** The node's discretisation intervals, in increasing order. */
    public synchronized native DiscretizationInterval[] getNodeEquationDiscretization(int node);

    /** As {@link #getNodeEquationDiscretization(int)}, the node given by id. */
    public synchronized native DiscretizationInterval[] getNodeEquationDiscretization(String node);

    /** Replaces the node's discretisation intervals; null or none removes the discretisation. */
    public synchronized native void setNodeEquationDiscretization(int node, DiscretizationInterval[] intervals);

    /** As {@link #setNodeEquationDiscretization(int, DiscretizationInterval[])}, the node given by id. */
    public synchronized native void setNodeEquationDiscretization(String node, DiscretizationInterval[] intervals);

    /** Discretises the node's domain into {@code count} intervals of equal width. */
    public synchronized native void setNodeEquationUniformDiscretization(int node, int count);

    /** As {@link #setNodeEquationUniformDiscretization(int, int)}, the node given by id. */
    public synchronized native void setNodeEquationUniformDiscretization(String node, int count);

    /** Observes a continuous value; a discrete node takes the outcome of the interval holding it. */
    public synchronized native void setContEvidence(int node, double value);

    /** As {@link #setContEvidence(int, double)}, the node given by id. */
    public synchronized native void setContEvidence(String node, double value);

    /** The continuous value observed for the node. */
    public synchronized native double getContEvidence(int node);

    /** As {@link #getContEvidence(int)}, the node given by id. */
    public synchronized native double getContEvidence(String node);

    /** Sets the DeMorgan node's probability of True before any parent acts; outside [0, 1] fails with -4. */
    public synchronized native void setDeMorganPriorBelief(int node, double belief);

    /** As {@link #setDeMorganPriorBelief(int, double)}, the node given by id. */
    public synchronized native void setDeMorganPriorBelief(String node, double belief);

    /** The DeMorgan node's prior belief; 0.5 on a new node. */
    public synchronized native double getDeMorganPriorBelief(int node);

    /** As {@link #getDeMorganPriorBelief(int)}, the node given by id. */
    public synchronized native double getDeMorganPriorBelief(String node);

    /** Sets the type of the parent at that position (DEMORGAN_INHIBITOR ... DEMORGAN_BARRIER). */
    public synchronized native void setDeMorganParentType(int node, int parentIndex, int parentType);

    /** As {@link #setDeMorganParentType(int, int, int)}, the node given by id. */
    public synchronized native void setDeMorganParentType(String node, int parentIndex, int parentType);

    /** As {@link #setDeMorganParentType(int, int, int)}, the parent given by id. */
    public synchronized native void setDeMorganParentType(int node, String parent, int parentType);

    /** As {@link #setDeMorganParentType(int, int, int)}, node and parent given by id. */
    public synchronized native void setDeMorganParentType(String node, String parent, int parentType);

    /** The type of the parent at that position. */
    public synchronized native int getDeMorganParentType(int node, int parentIndex);

    /** As {@link #getDeMorganParentType(int, int)}, the node given by id. */
    public synchronized native int getDeMorganParentType(String node, int parentIndex);

    /** As {@link #getDeMorganParentType(int, int)}, the parent given by id. */
    public synchronized native int getDeMorganParentType(int node, String parent);

    /** As {@link #getDeMorganParentType(int, int)}, node and parent given by id. */
    public synchronized native int getDeMorganParentType(String node, String parent);

    /** Sets the weight, in [0, 1], of the parent at that position. */
    public synchronized native void setDeMorganParentWeight(int node, int parentIndex, double weight);

    /** As {@link #setDeMorganParentWeight(int, int, double)}, the node given by id. */
    public synchronized native void setDeMorganParentWeight(String node, int parentIndex, double weight);

    /** As {@link #setDeMorganParentWeight(int, int, double)}, the parent given by id. */
    public synchronized native void setDeMorganParentWeight(int node, String parent, double weight);

    /** As {@link #setDeMorganParentWeight(int, int, double)}, node and parent given by id. */
    public synchronized native void setDeMorganParentWeight(String node, String parent, double weight);

    /** The weight of the parent at that position. */
    public synchronized native double getDeMorganParentWeight(int node, int parentIndex);

    /** As {@link #getDeMorganParentWeight(int, int)}, the node given by id. */
    public synchronized native double getDeMorganParentWeight(String node, int parentIndex);

    /** As {@link #getDeMorganParentWeight(int, int)}, the parent given by id. */
    public synchronized native double getDeMorganParentWeight(int node, String parent);

    /** As {@link #getDeMorganParentWeight(int, int)}, node and parent given by id. */
    public synchronized native double getDeMorganParentWeight(String node, String parent);

    /** The type of a temporal parent of the order, given by its position in {@link #getTemporalParents(int, int)}. */
    public synchronized native int getDeMorganTemporalParentType(int node, int order, int parentIndex);

    /** As {@link #getDeMorganTemporalParentType(int, int, int)}, the node given by id. */
    public synchronized native int getDeMorganTemporalParentType(String node, int order, int parentIndex);

    /** As {@link #getDeMorganTemporalParentType(int, int, int)}, the parent given by id. */
    public synchronized native int getDeMorganTemporalParentType(int node, int order, String parent);

    /** As {@link #getDeMorganTemporalParentType(int, int, int)}, node and parent given by id. */
    public synchronized native int getDeMorganTemporalParentType(String node, int order, String parent);

    /** Sets the type of a temporal parent of the order. */
    public synchronized native void setDeMorganTemporalParentType(int node, int order, int parentIndex, int parentType);

    /** As {@link #setDeMorganTemporalParentType(int, int, int, int)}, the node given by id. */
    public synchronized native void setDeMorganTemporalParentType(String node, int order, int parentIndex,
        int parentType);

    /** As {@link #setDeMorganTemporalParentType(int, int, int, int)}, the parent given by id. */
    public synchronized native void setDeMorganTemporalParentType(int node, int order, String parent, int parentType);

    /** As {@link #setDeMorganTemporalParentType(int, int, int, int)}, node and parent given by id. */
    public synchronized native void setDeMorganTemporalParentType(String node, int order, String parent,
        int parentType);

    /** The weight of a temporal parent of the order. */
    public synchronized native double getDeMorganTemporalParentWeight(int node, int order, int parentIndex);

    /** As {@link #getDeMorganTemporalParentWeight(int, int, int)}, the node given by id. */
    public synchronized native double getDeMorganTemporalParentWeight(String node, int order, int parentIndex);

    /** As {@link #getDeMorganTemporalParentWeight(int, int, int)}, the parent given by id. */
    public synchronized native double getDeMorganTemporalParentWeight(int node, int order, String parent);

    /** As {@link #getDeMorganTemporalParentWeight(int, int, int)}, node and parent given by id. */
    public synchronized native double getDeMorganTemporalParentWeight(String node, int order, String parent);

    /** Sets the weight, in [0, 1], of a temporal parent of the order. */
    public synchronized native void setDeMorganTemporalParentWeight(int node, int order, int parentIndex,
        double weight);

    /** As {@link #setDeMorganTemporalParentWeight(int, int, int, double)}, the node given by id. */
    public synchronized native void setDeMorganTemporalParentWeight(String node, int order, int parentIndex,
        double weight);

    /** As {@link #setDeMorganTemporalParentWeight(int, int, int, double)}, the parent given by id. */
    public synchronized native void setDeMorganTemporalParentWeight(int node, int order, String parent,
        double weight);

    /** As {@link #setDeMorganTemporalParentWeight(int, int, int, double)}, node and parent given by id. */
    public synchronized native void setDeMorganTemporalParentWeight(String node, int order, String parent,
        double weight);

    /** The MAU node's expressions, one per combination of its decision parents' choices; none without them. */
    public synchronized native String[] getMauExpressions(int node);

    /** As {@link #getMauExpressions(int)}, the node given by id. */
    public synchronized native String[] getMauExpressions(String node);

    /**
     * Replaces the MAU node's expressions, one per combination of its decision parents' choices,
     * over its parents' ids; null or none removes them. The node's arcs follow the ids used.
     */
    public synchronized native void setMauExpressions(int node, String[] expressions);

    /** As {@link #setMauExpressions(int, String[])}, the node given by id. */
    public synchronized native void setMauExpressions(String node, String[] expressions);

    // ---- Node appearance, submodels, text boxes, user properties and documentation ----
    // What a graphical front end keeps for drawing, grouping and annotating the network. None of
    // these methods empties the error log, and none invalidates beliefs. Rectangles are corner and
    // size; the network keeps them as centre and size, half sizes truncated toward zero, so a
    // rectangle set is read back unchanged. Submodel handles have bit 15 set: the main submodel,
    // which always exists and whose id, name and description are the network's, is 32768.

    /** Places the node's rectangle: corner (x, y), any size, negative sizes included. */
    public synchronized native void setNodePosition(int node, int x, int y, int width, int height);

    /** Places the node's rectangle: corner (x, y), any size, negative sizes included. */
    public synchronized native void setNodePosition(String node, int x, int y, int width, int height);

    /** The node's rectangle; a new node's is (-38, -18, 76, 36). */
    public synchronized native java.awt.Rectangle getNodePosition(int node);

    /** The node's rectangle; a new node's is (-38, -18, 76, 36). */
    public synchronized native java.awt.Rectangle getNodePosition(String node);

    /** Whether the node is drawn with its bar chart; false for a new node. */
    public synchronized native boolean isNodeChartEnabled(int node);

    /** Whether the node is drawn with its bar chart; false for a new node. */
    public synchronized native boolean isNodeChartEnabled(String node);

    /** Switches the node's bar chart on or off. */
    public synchronized native void setNodeChartEnabled(int node, boolean enabled);

    /** Switches the node's bar chart on or off. */
    public synchronized native void setNodeChartEnabled(String node, boolean enabled);

    /** Sets the size of the node's bar chart; any values are kept. */
    public synchronized native void setNodeChartSize(int node, int width, int height);

    /** Sets the size of the node's bar chart; any values are kept. */
    public synchronized native void setNodeChartSize(String node, int width, int height);

    /** The size of the node's bar chart; both -2147483647 (unset) for a new node. */
    public synchronized native java.awt.Dimension getNodeChartSize(int node);

    /** The size of the node's bar chart; both -2147483647 (unset) for a new node. */
    public synchronized native java.awt.Dimension getNodeChartSize(String node);

    /** Sets the node's background colour; its alpha is dropped. A null colour is refused. */
    public synchronized native void setNodeBgColor(int node, java.awt.Color color);

    /** Sets the node's background colour; its alpha is dropped. A null colour is refused. */
    public synchronized native void setNodeBgColor(String node, java.awt.Color color);

    /** The node's background colour, opaque; red 229, green 246, blue 247 for a new node. */
    public synchronized native java.awt.Color getNodeBgColor(int node);

    /** The node's background colour, opaque; red 229, green 246, blue 247 for a new node. */
    public synchronized native java.awt.Color getNodeBgColor(String node);

    /** Sets the colour of the node's text; its alpha is dropped. A null colour is refused. */
    public synchronized native void setNodeTextColor(int node, java.awt.Color color);

    /** Sets the colour of the node's text; its alpha is dropped. A null colour is refused. */
    public synchronized native void setNodeTextColor(String node, java.awt.Color color);

    /** The colour of the node's text, opaque; black for a new node. */
    public synchronized native java.awt.Color getNodeTextColor(int node);

    /** The colour of the node's text, opaque; black for a new node. */
    public synchronized native java.awt.Color getNodeTextColor(String node);

    /** Sets the colour of the node's border; its alpha is dropped. A null colour is refused. */
    public synchronized native void setNodeBorderColor(int node, java.awt.Color color);

    /** Sets the colour of the node's border; its alpha is dropped. A null colour is refused. */
    public synchronized native void setNodeBorderColor(String node, java.awt.Color color);

    /** The colour of the node's border, opaque; blue 187 for a new node. */
    public synchronized native java.awt.Color getNodeBorderColor(int node);

    /** The colour of the node's border, opaque; blue 187 for a new node. */
    public synchronized native java.awt.Color getNodeBorderColor(String node);

    /** Sets the width of the node's border; any value is kept. */
    public synchronized native void setNodeBorderWidth(int node, int width);

    /** Sets the width of the node's border; any value is kept. */
    public synchronized native void setNodeBorderWidth(String node, int width);

    /** The width of the node's border; 1 for a new node. */
    public synchronized native int getNodeBorderWidth(int node);

    /** The width of the node's border; 1 for a new node. */
    public synchronized native int getNodeBorderWidth(String node);

    /** The handle of the first submodel with this id; an id no submodel has is refused. */
    public synchronized native int getSubmodel(String id);

    /** The handle of the main submodel, 32768. */
    public synchronized native int getMainSubmodel();

    /** The id of the main submodel, which is the network's id. */
    public synchronized native String getMainSubmodelId();

    /** The first submodel's handle: the main submodel's, 32768. */
    public synchronized native int getFirstSubmodel();

    /**
     * The handle of the submodel after this one, or -1 after the last one and for a handle that
     * names no submodel. All submodels are walked by {@code for (int h = getFirstSubmodel(); h >= 0;
     * h = getNextSubmodel(h))}.
     */
    public synchronized native int getNextSubmodel(int submodel);

    /** The number of submodels, the main submodel included. */
    public synchronized native int getSubmodelCount();

    /**
     * Adds an empty submodel with this id, and as name, under the parent; returns its handle, the
     * lowest handle free. An id another submodel has, or a bad parent, is refused with status -2.
     */
    public synchronized native int addSubmodel(int parent, String id);

    /**
     * Adds an empty submodel with this id, and as name, under the parent; returns its handle, the
     * lowest handle free. An id another submodel has is refused with status -2.
     */
    public synchronized native int addSubmodel(String parent, String id);

    /**
     * Deletes the submodel; its submodels and nodes move to its parent and its handle is free for
     * reuse. The main submodel is refused with status -2.
     */
    public synchronized native void deleteSubmodel(int submodel);

    /**
     * Deletes the submodel; its submodels and nodes move to its parent and its handle is free for
     * reuse. The main submodel is refused with status -2.
     */
    public synchronized native void deleteSubmodel(String submodel);

    /** Renames the submodel; the id must be an identifier, but another submodel may have it. */
    public synchronized native void setSubmodelId(int submodel, String id);

    /** The submodel's id. */
    public synchronized native String getSubmodelId(int submodel);

    /** Sets the submodel's name, any text. */
    public synchronized native void setSubmodelName(int submodel, String name);

    /** Sets the submodel's name, any text. */
    public synchronized native void setSubmodelName(String submodel, String name);

    /** The submodel's name; a new submodel's is its id. */
    public synchronized native String getSubmodelName(int submodel);

    /** The submodel's name; a new submodel's is its id. */
    public synchronized native String getSubmodelName(String submodel);

    /** Sets the submodel's description. */
    public synchronized native void setSubmodelDescription(int submodel, String description);

    /** Sets the description of the submodel of this id; the String form of setSubmodelDescription. */
    public synchronized native void setSubmodelDescrpition(String submodel, String description);

    /** The submodel's description; null until one is set. */
    public synchronized native String getSubmodelDescription(int submodel);

    /** The submodel's description; null until one is set. */
    public synchronized native String getSubmodelDescription(String submodel);

    /**
     * Moves the node into the submodel. The handle is kept as given: a slot number without bit 15
     * names the same submodel and is read back as given.
     */
    public synchronized native void setSubmodelOfNode(int submodel, int node);

    /** Moves the node into the submodel. */
    public synchronized native void setSubmodelOfNode(String submodel, String node);

    /**
     * Moves the submodel, with everything in it, under the new parent. Moving the main submodel, or
     * a submodel under itself or under one of its own submodels, is refused with status -2.
     */
    public synchronized native void setSubmodelOfSubmodel(int newParent, int submodel);

    /**
     * Moves the submodel, with everything in it, under the new parent. Moving the main submodel, or
     * a submodel under itself or under one of its own submodels, is refused with status -2.
     */
    public synchronized native void setSubmodelOfSubmodel(String newParent, String submodel);

    /** The handle of the node's submodel, as it was set; 32768 for a new node. */
    public synchronized native int getSubmodelOfNode(int node);

    /** The handle of the node's submodel, as it was set; 32768 for a new node. */
    public synchronized native int getSubmodelOfNode(String node);

    /** The handle of the submodel's parent; -8888 for the main submodel. */
    public synchronized native int getSubmodelOfSubmodel(int submodel);

    /** The handle of the submodel's parent; -8888 for the main submodel. */
    public synchronized native int getSubmodelOfSubmodel(String submodel);

    /** The submodel's rectangle; a new submodel's is (-38, -18, 76, 36). */
    public synchronized native java.awt.Rectangle getSubmodelPosition(int submodel);

    /** The submodel's rectangle; a new submodel's is (-38, -18, 76, 36). */
    public synchronized native java.awt.Rectangle getSubmodelPosition(String submodel);

    /** Places the submodel's rectangle: corner (x, y), any size. */
    public synchronized native void setSubmodelPosition(int submodel, int x, int y, int width, int height);

    /** Places the submodel's rectangle: corner (x, y), any size. */
    public synchronized native void setSubmodelPosition(String submodel, int x, int y, int width, int height);

    /** The number of text boxes of the submodel. */
    public synchronized native int getTextBoxCount(int submodel);

    /** The number of text boxes of the submodel. */
    public synchronized native int getTextBoxCount(String submodel);

    /** The submodel's text box at this index, from 0 in the order they were added. */
    public synchronized native TextBox getTextBox(int submodel, int index);

    /** The submodel's text box at this index, from 0 in the order they were added. */
    public synchronized native TextBox getTextBox(String submodel, int index);

    /** Replaces text and rectangle of the submodel's text box at this index. */
    public synchronized native void setTextBox(int submodel, int index, TextBox box);

    /** Replaces text and rectangle of the submodel's text box at this index. */
    public synchronized native void setTextBox(String submodel, int index, TextBox box);

    /** Adds a text box after the submodel's others; a null box, text or position is refused. */
    public synchronized native void addTextBox(int submodel, TextBox box);

    /** Adds a text box after the submodel's others; a null box, text or position is refused. */
    public synchronized native void addTextBox(String submodel, TextBox box);

    /** Deletes the submodel's text box at this index; those after it move down by one. */
    public synchronized native void deleteTextBox(int submodel, int index);

    /** Deletes the submodel's text box at this index; those after it move down by one. */
    public synchronized native void deleteTextBox(String submodel, int index);

    /** The network's user properties, in the order they were set. */
    public synchronized native UserProperty[] getUserProperties();

    /**
     * Replaces the network's user properties by these, in this order; null or an empty array
     * removes them all. A refused array (a null element, name or value, a name twice or a name that
     * is no identifier) leaves the old properties.
     */
    public synchronized native void setUserProperties(UserProperty[] properties);

    /** The node's user properties, in the order they were set. */
    public synchronized native UserProperty[] getNodeUserProperties(int node);

    /** The node's user properties, in the order they were set. */
    public synchronized native UserProperty[] getNodeUserProperties(String node);

    /** Replaces the node's user properties as {@link #setUserProperties} does the network's. */
    public synchronized native void setNodeUserProperties(int node, UserProperty[] properties);

    /** Replaces the node's user properties as {@link #setUserProperties} does the network's. */
    public synchronized native void setNodeUserProperties(String node, UserProperty[] properties);

    /** The node's documentation items, in order. */
    public synchronized native DocItemInfo[] getNodeDocumentation(int node);

    /** The node's documentation items, in order. */
    public synchronized native DocItemInfo[] getNodeDocumentation(String node);

    /**
     * Replaces the node's documentation items by these, in order. A null array is refused; a null
     * element, title or path at index i is refused after the items before i were stored.
     */
    public synchronized native void setNodeDocumentation(int node, DocItemInfo[] items);

    /**
     * Replaces the node's documentation items by these, in order. A null array is refused; a null
     * element, title or path at index i is refused after the items before i were stored.
     */
    public synchronized native void setNodeDocumentation(String node, DocItemInfo[] items);

    /** The documentation items of the outcome of a discrete node; empty when it has none. */
    public synchronized native DocItemInfo[] getOutcomeDocumentation(int node, int outcome);

    /** The documentation items of the outcome of a discrete node; empty when it has none. */
    public synchronized native DocItemInfo[] getOutcomeDocumentation(String node, int outcome);

    /** The documentation items of the outcome of a discrete node; empty when it has none. */
    public synchronized native DocItemInfo[] getOutcomeDocumentation(int node, String outcome);

    /** The documentation items of the outcome of a discrete node; empty when it has none. */
    public synchronized native DocItemInfo[] getOutcomeDocumentation(String node, String outcome);

    /**
     * Replaces the outcome's documentation items by these; an empty array removes them. A refused
     * array (null, or with a null element, title or path) leaves the old items.
     */
    public synchronized native void setOutcomeDocumentation(int node, int outcome, DocItemInfo[] items);

    /**
     * Replaces the outcome's documentation items by these; an empty array removes them. A refused
     * array (null, or with a null element, title or path) leaves the old items.
     */
    public synchronized native void setOutcomeDocumentation(String node, int outcome, DocItemInfo[] items);

    /**
     * Replaces the outcome's documentation items by these; an empty array removes them. A refused
     * array (null, or with a null element, title or path) leaves the old items.
     */
    public synchronized native void setOutcomeDocumentation(int node, String outcome, DocItemInfo[] items);

    /**
     * Replaces the outcome's documentation items by these; an empty array removes them. A refused
     * array (null, or with a null element, title or path) leaves the old items.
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
     * Appends later log entries to the file, one line each.
     *
     * @param path the file, opened for appending; the lines are the code, ": " and the message
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null path; "VELOM error
     *     -103 in function RedirectToFile" when the file cannot be opened for appending (such as
     *     in a folder that does not exist)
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
