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

    // ---- Inference ----

    /** Computes the beliefs of the nodes with the chosen algorithm. */
    public native void updateBeliefs();

    /** The probability of the current evidence; every failure carries the status -42. */
    public native double probEvidence();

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

    /** Every node handle in increasing order. */
    public native int[] getAllNodes();

    /** The ids of {@link #getAllNodes()}, in the same order. */
    public native String[] getAllNodeIds();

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

    // ---- Values ----

    /** The entries of the node's value matrix; fails when the value is not valid. */
    public native double[] getNodeValue(int node);

    public native double[] getNodeValue(String node);

    public native boolean isValueValid(int node);

    public native boolean isValueValid(String node);
}
