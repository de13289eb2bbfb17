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
}
