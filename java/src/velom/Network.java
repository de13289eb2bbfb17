package velom;

/**
 * A Bayesian network or influence diagram owned by the native engine.
 *
 * <p>Nodes are given by their int handle or by their String identifier. Every failure is reported
 * as {@link VELOMException}; engine failures carry the engine's status code.
 */
public class Network extends Wrapper {
    /** An empty network with the default settings. */
    public Network() {
        attachNative(createNative(), Network::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    // ---- Files and strings ----

    /** Replaces the network's content by the file; the format follows the file's extension. */
    public native void readFile(String path);

    /** Replaces the network's content by a network in the XML format. */
    public native void readString(String text);

    /** Writes the network to the file in the format of the file's extension. */
    public native void writeFile(String path);

    /** The network in the XML format. */
    public native String writeString();

    /** The network as XML text without the front-end layout: names, comments and layout are not written. */
    public synchronized native String writeMinString();

    // ---- Inference ----

    /** Computes the beliefs of the nodes with the chosen algorithm. */
    public native void updateBeliefs();

    /** The probability of the current evidence; every failure carries the status -42. */
    public native double probEvidence();

    /** The most probable outcomes of every node without evidence, found by annealing. */
    public native MpeResults mostProbableExplanation();

    /**
     * The most probable outcomes of the MAP nodes, the other nodes without evidence summed out.
     * A null tuning keeps the network's own tuning and seed 0; a tuning the network refuses is
     * dropped silently.
     */
    public native AnnealedMapResults annealedMap(int[] mapNodes, AnnealedMapTuning tuning);

    public native AnnealedMapResults annealedMap(String[] mapNodes, AnnealedMapTuning tuning);

    // ---- Settings ----

    public native int getRandSeed();

    public native void setRandSeed(int seed);

    public native int getSampleCount();

    /** Counts below 1 are ignored. */
    public native void setSampleCount(int count);

    public native int getDiscretizationSampleCount();

    /** Counts below 1 are ignored. */
    public native void setDiscretizationSampleCount(int count);

    public native boolean isOutlierRejectionEnabled();

    public native void setOutlierRejectionEnabled(boolean enabled);

    public native boolean isZeroAvoidanceEnabled();

    public native void setZeroAvoidanceEnabled(boolean enabled);

    public native boolean isNoisyDecompositionEnabled();

    public native void setNoisyDecompositionEnabled(boolean enabled);

    public native int getNoisyDecompositionLimit();

    public native void setNoisyDecompositionLimit(int limit);

    /** Ids outside 0..12 are ignored. */
    public native void setBayesianAlgorithm(int algorithm);

    public native int getBayesianAlgorithm();

    /** Ids outside 0..1 are ignored. */
    public native void setInfluenceDiagramAlgorithm(int algorithm);

    public native int getInfluenceDiagramAlgorithm();

    // ---- Identification ----

    public native void setId(String id);

    public native String getId();

    public native void setName(String name);

    public native String getName();

    public native void setDescription(String description);

    /** Null until a description is set. */
    public native String getDescription();

    // ---- Nodes ----

    /** Adds a node of the definition type; a null id lets the network choose one. */
    public native int addNode(int nodeType, String id);

    /** Adds a node of the definition type with an id the network chooses. */
    public native int addNode(int nodeType);

    /** The node's definition type code. */
    public native int getNodeType(int node);

    public native int getNodeType(String node);

    /** Changes the node's definition type, keeping what the new type can use. */
    public native void setNodeType(int node, int nodeType);

    public native void setNodeType(String node, int nodeType);

    public native void deleteNode(int node);

    public native void deleteNode(String node);

    /** The handle of the node with that id. */
    public native int getNode(String id);

    public native int getNodeCount();

    /** The lowest node handle, or -1 when there is no node. */
    public native int getFirstNode();

    /** The lowest node handle above the given one, or -1 when there is none. */
    public native int getNextNode(int node);

    public native String getNodeId(int node);

    public native void setNodeId(int node, String id);

    public native void setNodeId(String node, String id);

    public native String getNodeName(int node);

    public native String getNodeName(String node);

    public native void setNodeName(int node, String name);

    public native void setNodeName(String node, String name);

    /** Removes the node, folding it into its children's definitions. */
    public native void marginalizeNode(int node);

    public native void marginalizeNode(String node);

    public native String getNodeDescription(int node);

    public native String getNodeDescription(String node);

    public native void setNodeDescription(int node, String description);

    public native void setNodeDescription(String node, String description);

    /** Every node handle in increasing order. */
    public native int[] getAllNodes();

    /** The ids of {@link #getAllNodes()}, in the same order. */
    public native String[] getAllNodeIds();

    // ---- Arcs, parents and children ----

    public native void addArc(int parent, int child);

    public native void addArc(String parent, String child);

    public native void deleteArc(int parent, int child);

    public native void deleteArc(String parent, String child);

    /** The parents in the order of the node's table dimensions. */
    public native int[] getParents(int node);

    public native int[] getParents(String node);

    public native String[] getParentIds(int node);

    public native String[] getParentIds(String node);

    public native int[] getChildren(int node);

    public native int[] getChildren(String node);

    public native String[] getChildIds(int node);

    public native String[] getChildIds(String node);

    // ---- Outcomes ----

    /** The node's outcome count; -51 for nodes without outcomes. */
    public native int getOutcomeCount(int node);

    public native int getOutcomeCount(String node);

    /** The id of the outcome; the empty string when the outcome has none. */
    public native String getOutcomeId(int node, int outcome);

    public native String getOutcomeId(String node, int outcome);

    /** The outcome ids in outcome order. */
    public native String[] getOutcomeIds(int node);

    public native String[] getOutcomeIds(String node);

    public native void addOutcome(int node, String id);

    public native void addOutcome(String node, String id);

    /** Inserts an outcome before the one at the position; the position may be the count. */
    public native void insertOutcome(int node, int position, String id);

    public native void insertOutcome(String node, int position, String id);

    public native void deleteOutcome(int node, int outcome);

    public native void deleteOutcome(String node, int outcome);

    public native void deleteOutcome(int node, String outcome);

    public native void deleteOutcome(String node, String outcome);

    /**
     * Replaces the outcomes: outcome k gets {@code ids[k]} and continues the present outcome
     * {@code previous[k]}, or is new when that entry is negative; present outcomes no entry
     * names are removed.
     */
    public native void setOutcomes(int node, String[] ids, int[] previous);

    public native void setOutcomes(String node, String[] ids, int[] previous);

    public native void setOutcomeId(int node, int outcome, String id);

    public native void setOutcomeId(String node, int outcome, String id);

    /** False when the outcomes carry empty ids. */
    public native boolean hasOutcomeIds(int node);

    public native boolean hasOutcomeIds(String node);

    // ---- Point values and intervals ----

    public native boolean hasPointValues(int node);

    public native boolean hasPointValues(String node);

    public native void removePointValues(int node);

    public native void removePointValues(String node);

    /** One value per outcome. */
    public native void setPointValues(int node, double[] values);

    public native void setPointValues(String node, double[] values);

    public native double[] getPointValues(int node);

    public native double[] getPointValues(String node);

    public native boolean hasIntervals(int node);

    public native boolean hasIntervals(String node);

    public native void removeIntervals(int node);

    public native void removeIntervals(String node);

    /**
     * Bounds of consecutive intervals, one more than the outcomes (the outcome count follows the
     * bounds); {@code clearIds} empties the outcome ids.
     */
    public native void setIntervals(int node, double[] bounds, boolean clearIds);

    public native void setIntervals(String node, double[] bounds, boolean clearIds);

    public native double[] getIntervals(int node);

    public native double[] getIntervals(String node);

    // ---- Targets ----

    /** Marks or unmarks the node as a target; asking for the state it already has fails. */
    public native void setTarget(int node, boolean target);

    public native void setTarget(String node, boolean target);

    public native boolean isTarget(int node);

    public native boolean isTarget(String node);

    public native void clearAllTargets();

    // ---- Evidence ----

    public native void setEvidence(int node, int outcome);

    public native void setEvidence(String node, int outcome);

    public native void setEvidence(int node, String outcome);

    public native void setEvidence(String node, String outcome);

    /** Sets one likelihood per outcome as the node's evidence. */
    public native void setVirtualEvidence(int node, double[] likelihoods);

    public native void setVirtualEvidence(String node, double[] likelihoods);

    public native double[] getVirtualEvidence(int node);

    public native double[] getVirtualEvidence(String node);

    /** The outcome of the node's evidence, set or propagated; fails when it has none. */
    public native int getEvidence(int node);

    public native int getEvidence(String node);

    public native String getEvidenceId(int node);

    public native String getEvidenceId(String node);

    /** True for evidence set by the caller or propagated from it. */
    public native boolean isEvidence(int node);

    public native boolean isEvidence(String node);

    /** True only for evidence set by the caller. */
    public native boolean isRealEvidence(int node);

    public native boolean isRealEvidence(String node);

    public native boolean isPropagatedEvidence(int node);

    public native boolean isPropagatedEvidence(String node);

    public native boolean isVirtualEvidence(int node);

    public native boolean isVirtualEvidence(String node);

    public native void clearEvidence(int node);

    public native void clearEvidence(String node);

    public native void clearAllEvidence();

    // ---- Controlled values ----

    public native boolean isControlled(int node);

    public native boolean isControlled(String node);

    /** Sets the node to the outcome by intervention. */
    public native void setControlledValue(int node, int outcome);

    public native void setControlledValue(String node, int outcome);

    public native void setControlledValue(int node, String outcome);

    public native void setControlledValue(String node, String outcome);

    /** The controlled outcome; fails with the status -2 when the node is not controlled. */
    public native int getControlledValue(int node);

    public native int getControlledValue(String node);

    public native String getControlledValueId(int node);

    public native String getControlledValueId(String node);

    public native void clearControlledValue(int node);

    public native void clearControlledValue(String node);

    // ---- Definitions ----

    /**
     * Replaces the node's table, element by element with the last dimension fastest: a CPT's
     * parents in parent order then the node's outcomes; the noisy parameters of noisy-MAX and
     * noisy-adder nodes, fixed columns included.
     */
    public native void setNodeDefinition(int node, double[] definition);

    public native void setNodeDefinition(String node, double[] definition);

    public native double[] getNodeDefinition(int node);

    public native double[] getNodeDefinition(String node);

    // ---- Noisy-MAX ----

    /** The order of the parent's outcomes by strength. */
    public native int[] getNoisyParentStrengths(int node, int parentIndex);

    public native int[] getNoisyParentStrengths(String node, int parentIndex);

    public native int[] getNoisyParentStrengths(int node, String parent);

    public native int[] getNoisyParentStrengths(String node, String parent);

    public native void setNoisyParentStrengths(int node, int parentIndex, int[] strengths);

    public native void setNoisyParentStrengths(String node, int parentIndex, int[] strengths);

    public native void setNoisyParentStrengths(int node, String parent, int[] strengths);

    public native void setNoisyParentStrengths(String node, String parent, int[] strengths);

    /** Always true: the expanded table is brought up to date whenever it is read. */
    public native boolean isNoisySynchronized(int node);

    public native boolean isNoisySynchronized(String node);

    /** Always true. */
    public native boolean isNoisyExpanded(int node);

    public native boolean isNoisyExpanded(String node);

    /** Has no effect. */
    public native void setNoisySynchronized(int node, boolean synchronize);

    public native void setNoisySynchronized(String node, boolean synchronize);

    /** The CPT computed from the noisy parameters. */
    public native double[] getNoisyExpandedDefinition(int node);

    public native double[] getNoisyExpandedDefinition(String node);

    /** The noisy parameters in Henrion's form, shaped as the parameter table. */
    public native double[] getNoisyHenrionDefinition(int node);

    public native double[] getNoisyHenrionDefinition(String node);

    public native void setNoisyHenrionDefinition(int node, double[] probabilities);

    public native void setNoisyHenrionDefinition(String node, double[] probabilities);

    // ---- Values ----

    /** The entries of the node's value matrix; fails when the value is not valid. */
    public native double[] getNodeValue(int node);

    public native double[] getNodeValue(String node);

    public native boolean isValueValid(int node);

    public native boolean isValueValid(String node);

    public native double getNodeMean(int node);

    public native double getNodeMean(String node);

    public native double getNodeStdDev(int node);

    public native double getNodeStdDev(String node);

    /** One mean per time slice of a plate node. */
    public native double[] getNodeTemporalMean(int node);

    public native double[] getNodeTemporalMean(String node);

    public native double[] getNodeTemporalStdDev(int node);

    public native double[] getNodeTemporalStdDev(String node);

    /** Whether an equation node's value is a distribution over its discretisation intervals. */
    public native boolean isValueDiscretized(int node);

    public native boolean isValueDiscretized(String node);

    /** Mean, standard deviation, minimum and maximum of an equation node's samples. */
    public native double[] getNodeSampleStats(int node);

    public native double[] getNodeSampleStats(String node);

    /** Counts of an equation node's finite samples in binCount equal bins over [low, high]. */
    public native int[] getNodeSampleHistogram(int node, double low, double high, int binCount);

    public native int[] getNodeSampleHistogram(String node, double low, double high, int binCount);

    /** The nodes that index the node's value, beyond its own outcomes. */
    public native int[] getValueIndexingParents(int node);

    public native int[] getValueIndexingParents(String node);

    public native String[] getValueIndexingParentIds(int node);

    public native String[] getValueIndexingParentIds(String node);
}
