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

    public synchronized native AnnealedMapResults annealedMap(String[] mapNodes, AnnealedMapTuning tuning);

    // ---- Settings ----

    public synchronized native int getRandSeed();

    public synchronized native void setRandSeed(int seed);

    public synchronized native int getSampleCount();

    /** Counts below 1 are ignored. */
    public synchronized native void setSampleCount(int count);

    public synchronized native int getDiscretizationSampleCount();

    /** Counts below 1 are ignored. */
    public synchronized native void setDiscretizationSampleCount(int count);

    public synchronized native boolean isOutlierRejectionEnabled();

    public synchronized native void setOutlierRejectionEnabled(boolean enabled);

    public synchronized native boolean isZeroAvoidanceEnabled();

    public synchronized native void setZeroAvoidanceEnabled(boolean enabled);

    public synchronized native boolean isNoisyDecompositionEnabled();

    public synchronized native void setNoisyDecompositionEnabled(boolean enabled);

    public synchronized native int getNoisyDecompositionLimit();

    public synchronized native void setNoisyDecompositionLimit(int limit);

    /** Ids outside 0..12 are ignored. */
    public synchronized native void setBayesianAlgorithm(int algorithm);

    public synchronized native int getBayesianAlgorithm();

    /** Ids outside 0..1 are ignored. */
    public synchronized native void setInfluenceDiagramAlgorithm(int algorithm);

    public synchronized native int getInfluenceDiagramAlgorithm();

    // ---- Identification ----

    public synchronized native void setId(String id);

    public synchronized native String getId();

    public synchronized native void setName(String name);

    public synchronized native String getName();

    public synchronized native void setDescription(String description);

    /** Null until a description is set. */
    public synchronized native String getDescription();

    // ---- Nodes ----

    /** Adds a node of the definition type; a null id lets the network choose one. */
    public synchronized native int addNode(int nodeType, String id);

    /** Adds a node of the definition type with an id the network chooses. */
    public synchronized native int addNode(int nodeType);

    /** The node's definition type code. */
    public synchronized native int getNodeType(int node);

    public synchronized native int getNodeType(String node);

    /** Changes the node's definition type, keeping what the new type can use. */
    public synchronized native void setNodeType(int node, int nodeType);

    public synchronized native void setNodeType(String node, int nodeType);

    public synchronized native void deleteNode(int node);

    public synchronized native void deleteNode(String node);

    /** The handle of the node with that id. */
    public synchronized native int getNode(String id);

    public synchronized native int getNodeCount();

    /** The lowest node handle, or -1 when there is no node. */
    public synchronized native int getFirstNode();

    /** The lowest node handle above the given one, or -1 when there is none. */
    public synchronized native int getNextNode(int node);

    public synchronized native String getNodeId(int node);

    public synchronized native void setNodeId(int node, String id);

    public synchronized native void setNodeId(String node, String id);

    public synchronized native String getNodeName(int node);

    public synchronized native String getNodeName(String node);

    public synchronized native void setNodeName(int node, String name);

    public synchronized native void setNodeName(String node, String name);

    /** Removes the node, folding it into its children's definitions. */
    public synchronized native void marginalizeNode(int node);

    public synchronized native void marginalizeNode(String node);

    public synchronized native String getNodeDescription(int node);

    public synchronized native String getNodeDescription(String node);

    public synchronized native void setNodeDescription(int node, String description);

    public synchronized native void setNodeDescription(String node, String description);

    /** Every node handle in increasing order. */
    public synchronized native int[] getAllNodes();

    /** The ids of {@link #getAllNodes()}, in the same order. */
    public synchronized native String[] getAllNodeIds();

    // ---- Arcs, parents and children ----

    public synchronized native void addArc(int parent, int child);

    public synchronized native void addArc(String parent, String child);

    public synchronized native void deleteArc(int parent, int child);

    public synchronized native void deleteArc(String parent, String child);

    /** The parents in the order of the node's table dimensions. */
    public synchronized native int[] getParents(int node);

    public synchronized native int[] getParents(String node);

    public synchronized native String[] getParentIds(int node);

    public synchronized native String[] getParentIds(String node);

    public synchronized native int[] getChildren(int node);

    public synchronized native int[] getChildren(String node);

    public synchronized native String[] getChildIds(int node);

    public synchronized native String[] getChildIds(String node);

    // ---- Outcomes ----

    /** The node's outcome count; -51 for nodes without outcomes. */
    public synchronized native int getOutcomeCount(int node);

    public synchronized native int getOutcomeCount(String node);

    /** The id of the outcome; the empty string when the outcome has none. */
    public synchronized native String getOutcomeId(int node, int outcome);

    public synchronized native String getOutcomeId(String node, int outcome);

    /** The outcome ids in outcome order. */
    public synchronized native String[] getOutcomeIds(int node);

    public synchronized native String[] getOutcomeIds(String node);

    public synchronized native void addOutcome(int node, String id);

    public synchronized native void addOutcome(String node, String id);

    /** Inserts an outcome before the one at the position; the position may be the count. */
    public synchronized native void insertOutcome(int node, int position, String id);

    public synchronized native void insertOutcome(String node, int position, String id);

    public synchronized native void deleteOutcome(int node, int outcome);

    public synchronized native void deleteOutcome(String node, int outcome);

    public synchronized native void deleteOutcome(int node, String outcome);

    public synchronized native void deleteOutcome(String node, String outcome);

    /**
     * Replaces the outcomes: outcome k gets {@code ids[k]} and continues the present outcome
     * {@code previous[k]}, or is new when that entry is negative; present outcomes no entry
     * names are removed.
     */
    public synchronized native void setOutcomes(int node, String[] ids, int[] previous);

    public synchronized native void setOutcomes(String node, String[] ids, int[] previous);

    public synchronized native void setOutcomeId(int node, int outcome, String id);

    public synchronized native void setOutcomeId(String node, int outcome, String id);

    /** False when the outcomes carry empty ids. */
    public synchronized native boolean hasOutcomeIds(int node);

    public synchronized native boolean hasOutcomeIds(String node);

    // ---- Point values and intervals ----

    public synchronized native boolean hasPointValues(int node);

    public synchronized native boolean hasPointValues(String node);

    public synchronized native void removePointValues(int node);

    public synchronized native void removePointValues(String node);

    /** One value per outcome. */
    public synchronized native void setPointValues(int node, double[] values);

    public synchronized native void setPointValues(String node, double[] values);

    public synchronized native double[] getPointValues(int node);

    public synchronized native double[] getPointValues(String node);

    public synchronized native boolean hasIntervals(int node);

    public synchronized native boolean hasIntervals(String node);

    public synchronized native void removeIntervals(int node);

    public synchronized native void removeIntervals(String node);

    /**
     * Bounds of consecutive intervals, one more than the outcomes (the outcome count follows the
     * bounds); {@code clearIds} empties the outcome ids.
     */
    public synchronized native void setIntervals(int node, double[] bounds, boolean clearIds);

    public synchronized native void setIntervals(String node, double[] bounds, boolean clearIds);

    public synchronized native double[] getIntervals(int node);

    public synchronized native double[] getIntervals(String node);

    // ---- Targets ----

    /** Marks or unmarks the node as a target; asking for the state it already has fails. */
    public synchronized native void setTarget(int node, boolean target);

    public synchronized native void setTarget(String node, boolean target);

    public synchronized native boolean isTarget(int node);

    public synchronized native boolean isTarget(String node);

    public synchronized native void clearAllTargets();

    // ---- Evidence ----

    public synchronized native void setEvidence(int node, int outcome);

    public synchronized native void setEvidence(String node, int outcome);

    public synchronized native void setEvidence(int node, String outcome);

    public synchronized native void setEvidence(String node, String outcome);

    /** Sets one likelihood per outcome as the node's evidence. */
    public synchronized native void setVirtualEvidence(int node, double[] likelihoods);

    public synchronized native void setVirtualEvidence(String node, double[] likelihoods);

    public synchronized native double[] getVirtualEvidence(int node);

    public synchronized native double[] getVirtualEvidence(String node);

    /** The outcome of the node's evidence, set or propagated; fails when it has none. */
    public synchronized native int getEvidence(int node);

    public synchronized native int getEvidence(String node);

    public synchronized native String getEvidenceId(int node);

    public synchronized native String getEvidenceId(String node);

    /** True for evidence set by the caller or propagated from it. */
    public synchronized native boolean isEvidence(int node);

    public synchronized native boolean isEvidence(String node);

    /** True only for evidence set by the caller. */
    public synchronized native boolean isRealEvidence(int node);

    public synchronized native boolean isRealEvidence(String node);

    public synchronized native boolean isPropagatedEvidence(int node);

    public synchronized native boolean isPropagatedEvidence(String node);

    public synchronized native boolean isVirtualEvidence(int node);

    public synchronized native boolean isVirtualEvidence(String node);

    public synchronized native void clearEvidence(int node);

    public synchronized native void clearEvidence(String node);

    public synchronized native void clearAllEvidence();

    // ---- Controlled values ----

    public synchronized native boolean isControlled(int node);

    public synchronized native boolean isControlled(String node);

    /** Sets the node to the outcome by intervention. */
    public synchronized native void setControlledValue(int node, int outcome);

    public synchronized native void setControlledValue(String node, int outcome);

    public synchronized native void setControlledValue(int node, String outcome);

    public synchronized native void setControlledValue(String node, String outcome);

    /** The controlled outcome; fails with the status -2 when the node is not controlled. */
    public synchronized native int getControlledValue(int node);

    public synchronized native int getControlledValue(String node);

    public synchronized native String getControlledValueId(int node);

    public synchronized native String getControlledValueId(String node);

    public synchronized native void clearControlledValue(int node);

    public synchronized native void clearControlledValue(String node);

    // ---- Definitions ----

    /**
     * Replaces the node's table, element by element with the last dimension fastest: a CPT's
     * parents in parent order then the node's outcomes; the noisy parameters of noisy-MAX and
     * noisy-adder nodes, fixed columns included.
     */
    public synchronized native void setNodeDefinition(int node, double[] definition);

    public synchronized native void setNodeDefinition(String node, double[] definition);

    public synchronized native double[] getNodeDefinition(int node);

    public synchronized native double[] getNodeDefinition(String node);

    // ---- Noisy-MAX ----

    /** The order of the parent's outcomes by strength. */
    public synchronized native int[] getNoisyParentStrengths(int node, int parentIndex);

    public synchronized native int[] getNoisyParentStrengths(String node, int parentIndex);

    public synchronized native int[] getNoisyParentStrengths(int node, String parent);

    public synchronized native int[] getNoisyParentStrengths(String node, String parent);

    public synchronized native void setNoisyParentStrengths(int node, int parentIndex, int[] strengths);

    public synchronized native void setNoisyParentStrengths(String node, int parentIndex, int[] strengths);

    public synchronized native void setNoisyParentStrengths(int node, String parent, int[] strengths);

    public synchronized native void setNoisyParentStrengths(String node, String parent, int[] strengths);

    /** True: the expanded table is brought up to date whenever it is read. */
    public synchronized native boolean isNoisySynchronized(int node);

    public synchronized native boolean isNoisySynchronized(String node);

    /** True; the node is not looked at. */
    public synchronized native boolean isNoisyExpanded(int node);

    public synchronized native boolean isNoisyExpanded(String node);

    /** Has no effect on an open network. */
    public synchronized native void setNoisySynchronized(int node, boolean synchronize);

    public synchronized native void setNoisySynchronized(String node, boolean synchronize);

    /** The CPT computed from the noisy parameters. */
    public synchronized native double[] getNoisyExpandedDefinition(int node);

    public synchronized native double[] getNoisyExpandedDefinition(String node);

    /** The noisy parameters in Henrion's form, shaped as the parameter table. */
    public synchronized native double[] getNoisyHenrionDefinition(int node);

    public synchronized native double[] getNoisyHenrionDefinition(String node);

    public synchronized native void setNoisyHenrionDefinition(int node, double[] probabilities);

    public synchronized native void setNoisyHenrionDefinition(String node, double[] probabilities);

    // ---- Values ----

    /** The entries of the node's value matrix; fails when the value is not valid. */
    public synchronized native double[] getNodeValue(int node);

    public synchronized native double[] getNodeValue(String node);

    public synchronized native boolean isValueValid(int node);

    public synchronized native boolean isValueValid(String node);

    public synchronized native double getNodeMean(int node);

    public synchronized native double getNodeMean(String node);

    public synchronized native double getNodeStdDev(int node);

    public synchronized native double getNodeStdDev(String node);

    /** One mean per time slice of a plate node. */
    public synchronized native double[] getNodeTemporalMean(int node);

    public synchronized native double[] getNodeTemporalMean(String node);

    public synchronized native double[] getNodeTemporalStdDev(int node);

    public synchronized native double[] getNodeTemporalStdDev(String node);

    /** Whether an equation node's value is a distribution over its discretisation intervals. */
    public synchronized native boolean isValueDiscretized(int node);

    public synchronized native boolean isValueDiscretized(String node);

    /** Mean, standard deviation, minimum and maximum of an equation node's samples. */
    public synchronized native double[] getNodeSampleStats(int node);

    public synchronized native double[] getNodeSampleStats(String node);

    /** Counts of an equation node's finite samples in binCount equal bins over [low, high]. */
    public synchronized native int[] getNodeSampleHistogram(int node, double low, double high, int binCount);

    public synchronized native int[] getNodeSampleHistogram(String node, double low, double high, int binCount);

    /** The nodes that index the node's value, beyond its own outcomes. */
    public synchronized native int[] getValueIndexingParents(int node);

    public synchronized native int[] getValueIndexingParents(String node);

    public synchronized native String[] getValueIndexingParentIds(int node);

    public synchronized native String[] getValueIndexingParentIds(String node);

    // ---- Diagnosis: node and outcome properties, observation costs, dependent objects ----

    /** Diagnostic type of a node whose fault outcomes are diagnosed. */
    public static final int DIAG_TARGET = 0;
    /** Diagnostic type of a node that can be observed. */
    public static final int DIAG_OBSERVATION = 1;
    /** Diagnostic type of any other node; the type of a new node. */
    public static final int DIAG_AUXILIARY = 2;

    /** The diagnostic type: {@link #DIAG_TARGET}, {@link #DIAG_OBSERVATION} or {@link #DIAG_AUXILIARY}. */
    public synchronized native int getNodeDiagType(int node);

    /** The same, naming the node by identifier. */
    public synchronized native int getNodeDiagType(String node);

    /** Stores the two low bits of the type; no other check. */
    public synchronized native void setNodeDiagType(int node, int diagType);

    /** The same, naming the node by identifier. */
    public synchronized native void setNodeDiagType(String node, int diagType);

    /** The question put to the user about the node; empty when it has none. */
    public synchronized native String getNodeQuestion(int node);

    /** The same, naming the node by identifier. */
    public synchronized native String getNodeQuestion(String node);

    /** Sets the question; the empty text removes it. */
    public synchronized native void setNodeQuestion(int node, String question);

    /** The same, naming the node by identifier. */
    public synchronized native void setNodeQuestion(String node, String question);

    /** Whether the observation is ranked by a diagnosis. */
    public synchronized native boolean isRanked(int node);

    /** The same, naming the node by identifier. */
    public synchronized native boolean isRanked(String node);

    /** Marks the observation as ranked, or not. */
    public synchronized native void setRanked(int node, boolean ranked);

    /** The same, naming the node by identifier. */
    public synchronized native void setRanked(String node, boolean ranked);

    /** Whether the observation must be made before a diagnosis ranks the others. */
    public synchronized native boolean isMandatory(int node);

    /** The same, naming the node by identifier. */
    public synchronized native boolean isMandatory(String node);

    /** Marks the observation as mandatory, or not. */
    public synchronized native void setMandatory(int node, boolean mandatory);

    /** The same, naming the node by identifier. */
    public synchronized native void setMandatory(String node, boolean mandatory);

    /** The text saying how to fix the fault of the outcome; null when it has none. */
    public synchronized native String getOutcomeFix(int node, int outcome);

    /** The same, naming the node by identifier. */
    public synchronized native String getOutcomeFix(String node, int outcome);

    /** The same, naming the outcome by identifier. */
    public synchronized native String getOutcomeFix(int node, String outcome);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native String getOutcomeFix(String node, String outcome);

    /** Sets the fix text; the empty text removes it. */
    public synchronized native void setOutcomeFix(int node, int outcome, String fix);

    /** The same, naming the node by identifier. */
    public synchronized native void setOutcomeFix(String node, int outcome, String fix);

    /** The same, naming the outcome by identifier. */
    public synchronized native void setOutcomeFix(int node, String outcome, String fix);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native void setOutcomeFix(String node, String outcome, String fix);

    /** The outcome's description; null when it has none. */
    public synchronized native String getOutcomeDescription(int node, int outcome);

    /** The same, naming the node by identifier. */
    public synchronized native String getOutcomeDescription(String node, int outcome);

    /** The same, naming the outcome by identifier. */
    public synchronized native String getOutcomeDescription(int node, String outcome);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native String getOutcomeDescription(String node, String outcome);

    /** Sets the description; the empty text removes it. */
    public synchronized native void setOutcomeDescription(int node, int outcome, String description);

    /** The same, naming the node by identifier. */
    public synchronized native void setOutcomeDescription(String node, int outcome, String description);

    /** The same, naming the outcome by identifier. */
    public synchronized native void setOutcomeDescription(int node, String outcome, String description);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native void setOutcomeDescription(String node, String outcome, String description);

    /** The outcome's label; empty when it has none. */
    public synchronized native String getOutcomeLabel(int node, int outcome);

    /** The same, naming the node by identifier. */
    public synchronized native String getOutcomeLabel(String node, int outcome);

    /** The same, naming the outcome by identifier. */
    public synchronized native String getOutcomeLabel(int node, String outcome);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native String getOutcomeLabel(String node, String outcome);

    /**
     * Sets the label; the empty text removes it. Labels are unique in the network: a label another
     * outcome carries is not taken, silently, and the outcome keeps its label.
     */
    public synchronized native void setOutcomeLabel(int node, int outcome, String label);

    /** The same, naming the node by identifier. */
    public synchronized native void setOutcomeLabel(String node, int outcome, String label);

    /** The same, naming the outcome by identifier. */
    public synchronized native void setOutcomeLabel(int node, String outcome, String label);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native void setOutcomeLabel(String node, String outcome, String label);

    /** Whether the outcome is a fault. */
    public synchronized native boolean isFaultOutcome(int node, int outcome);

    /** The same, naming the node by identifier. */
    public synchronized native boolean isFaultOutcome(String node, int outcome);

    /** The same, naming the outcome by identifier. */
    public synchronized native boolean isFaultOutcome(int node, String outcome);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native boolean isFaultOutcome(String node, String outcome);

    /** Marks the outcome as a fault, or not. */
    public synchronized native void setFaultOutcome(int node, int outcome, boolean fault);

    /** The same, naming the node by identifier. */
    public synchronized native void setFaultOutcome(String node, int outcome, boolean fault);

    /** The same, naming the outcome by identifier. */
    public synchronized native void setFaultOutcome(int node, String outcome, boolean fault);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native void setFaultOutcome(String node, String outcome, boolean fault);

    /** The outcome a diagnosis enters as the node's evidence at its start; negative when none. */
    public synchronized native int getDefaultOutcome(int node);

    /** The same, naming the node by identifier. */
    public synchronized native int getDefaultOutcome(String node);

    /** The identifier of the default outcome; null when none. */
    public synchronized native String getDefaultOutcomeId(int node);

    /** The same, naming the node by identifier. */
    public synchronized native String getDefaultOutcomeId(String node);

    /** Sets the default outcome; a negative index means none. */
    public synchronized native void setDefaultOutcome(int node, int outcome);

    /** The same, naming the node by identifier. */
    public synchronized native void setDefaultOutcome(String node, int outcome);

    /** The same, naming the outcome by identifier. */
    public synchronized native void setDefaultOutcome(int node, String outcome);

    /** The same, naming the node and the outcome by identifiers. */
    public synchronized native void setDefaultOutcome(String node, String outcome);

    /**
     * Adds a cost arc: the child's observation cost comes to depend on the parent's outcome. Both
     * nodes need two outcomes or more; cost arcs may close cycles.
     */
    public synchronized native void addCostArc(int parent, int child);

    /** The same, naming the parent and the child by identifiers. */
    public synchronized native void addCostArc(String parent, String child);

    /** Removes a cost arc; the child keeps the costs of the parent's first outcome. */
    public synchronized native void deleteCostArc(int parent, int child);

    /** The same, naming the parent and the child by identifiers. */
    public synchronized native void deleteCostArc(String parent, String child);

    /** The node's cost parents, in the order of its cost table's dimensions. */
    public synchronized native int[] getCostParents(int node);

    /** The same, naming the node by identifier. */
    public synchronized native int[] getCostParents(String node);

    /** The identifiers of the same nodes, in the same order. */
    public synchronized native String[] getCostParentIds(int node);

    /** The same, naming the node by identifier. */
    public synchronized native String[] getCostParentIds(String node);

    /** The nodes whose costs depend on this node's outcome. */
    public synchronized native int[] getCostChildren(int node);

    /** The same, naming the node by identifier. */
    public synchronized native int[] getCostChildren(String node);

    /** The identifiers of the same nodes, in the same order. */
    public synchronized native String[] getCostChildIds(int node);

    /** The same, naming the node by identifier. */
    public synchronized native String[] getCostChildIds(String node);

    /**
     * The node's observation costs, one per configuration of its cost parents, the last cost
     * parent varying fastest; one value, 0.0, for a node without costs.
     */
    public synchronized native double[] getNodeCost(int node);

    /** The same, naming the node by identifier. */
    public synchronized native double[] getNodeCost(String node);

    /** Replaces the node's costs; the array has the length {@link #getNodeCost(int)} gives. */
    public synchronized native void setNodeCost(int node, double[] costs);

    /** The same, naming the node by identifier. */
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
}
