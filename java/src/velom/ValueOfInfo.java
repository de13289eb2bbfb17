package velom;

/**
 * The value of information over an influence diagram: how much the expected utility, seen from a
 * point of view among the diagram's decisions and chance nodes, rises when a decision is taken
 * knowing the outcomes of chosen nodes.
 *
 * <p>Choose the nodes with {@link #addNode(int)}, the decision with {@link #setDecision(int)} and,
 * when it differs from the decision, the point of view with {@link #setPointOfView(int)}; then
 * {@link #update()} computes the values, one per configuration of the indexing nodes ({@link
 * #getIndexingNodes()}, the last one varying fastest). Refused edits throw {@link VELOMException}
 * naming the node and leave the object unchanged.
 *
 * <p><b>Failures.</b> Refused edits carry the code 0 and their text only ("Cannot add node " + id +
 * " to ValueOfInfo object" and the like); {@link #update()} carries the engine's status, "VELOM
 * error " + status + " in function Update" and the reason. A method that takes a node fails with the code 0 when
 * it names none ("Invalid node handle: " + handle, "Invalid node identifier: '" + id + "'"), and
 * every method fails with the code 0 after this object or its network was closed (below).
 *
 * <p><b>Threads.</b> Each method holds the network's monitor and then this object's while it runs,
 * so a call on this object and a call on its network never overlap.
 *
 * <p><b>Lifetime.</b> This object holds its network, which therefore stays alive while it is in
 * use. Closing the network frees the native objects of every value-of-information object made on
 * it first; after that every method of this object throws {@link VELOMException} "The Network has
 * been closed". A method called after this object's own {@code close()} throws "The ValueOfInfo
 * has been closed".
 */
public class ValueOfInfo extends Wrapper {
    /** What {@link #getDecision()} and {@link #getPointOfView()} return while none is set. */
    public static final int NO_NODE = -1;

    /** Read by the native methods. */
    private final Network net;

    /**
     * A request over the network, with its decisions and the order of its actions as they stand
     * now; no nodes, no decision and no point of view.
     *
     * @param net the influence diagram; it stays in use by this object
     * @throws VELOMException "The Network cannot be null" (code 0) for a null network; "The
     *     Network has been closed" (code 0) for a closed one
     */
    public ValueOfInfo(Network net) {
        if (net == null) throw new VELOMException("The Network cannot be null");
        this.net = net;
        synchronized (net) {
            long address = createNative(net);
            Runnable release = net.adoptDependent(address, ValueOfInfo::deleteNative);
            attachNative(address, ignored -> release.run());
        }
    }

    /**
     * The network this request works on.
     *
     * @return the network given to the constructor, even after either was closed
     */
    public Network getNetwork() {
        return net;
    }

    private native long createNative(Network net);

    private static native void deleteNative(long ptr);

    /**
     * Computes the values of information; the engine's status on failure (for example, without utility nodes).
     *
     * The network is evaluated on a copy by policy evaluation ({@link DecisionAlgorithm#POLICY_EVALUATION}),
     * whatever the network's influence-diagram algorithm; the network itself is not changed.
     *
     * @throws VELOMException "VELOM error " + status + " in function Update" and the reason after
     *     ". ": -2 ({@link Status#OUT_OF_RANGE}) when no decision is set ("No decision is set;
     *     choose one with setDecision"); -2 when an added node, the decision or the point of view
     *     is no longer in the network or not in the decision order, or for a network without
     *     utility nodes, the messages the engine logged during the call following, each after a
     *     newline (for example "Value of information can't be computed without utility nodes");
     *     otherwise the status of the influence-diagram evaluation it runs
     */
    public native void update();

    /**
     * Adds a node whose outcomes the decision would know; a node already added is refused.
     *
     * @param node the node's handle
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node; "Cannot add node
     *     " + id + " to ValueOfInfo object" (code 0) when the node was added already
     */
    public native void addNode(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @throws VELOMException as {@link #addNode(int)}; "Invalid node identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public native void addNode(String node);

    /**
     * Removes a node added before; the others keep their order.
     *
     * @param node the node's handle
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node; "Cannot remove
     *     node " + id + " to ValueOfInfo object" (code 0; the text says "to") when the node is not
     *     among the added nodes
     */
    public native void removeNode(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @throws VELOMException as {@link #removeNode(int)}; "Invalid node identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public native void removeNode(String node);

    /**
     * The nodes added, in the order added.
     *
     * @return the handles of the nodes added by {@link #addNode(int)}, in the order added; empty
     *     at first
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int[] getAllNodes();

    /**
     * The identifiers of the nodes added.
     *
     * @return the identifiers of the nodes {@link #getAllNodes()} gives, in the same order
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native String[] getAllNodeIds();

    /**
     * The decision the values are computed for; it must not come before the point of view, which
     * becomes this decision when none is set.
     *
     * @param node the decision node's handle
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node; "Cannot set
     *     decision on ValueOfInfo object to node " + id (code 0) when the node is not a decision of
     *     the network or stands before the point of view in {@link #getAllActions()}
     */
    public native void setDecision(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the decision node's identifier
     * @throws VELOMException as {@link #setDecision(int)}; "Invalid node identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public native void setDecision(String node);

    /**
     * The decision's handle, {@link #NO_NODE} while none is set.
     *
     * @return the handle, or {@link #NO_NODE} (-1)
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int getDecision();

    /**
     * The decision's identifier, null while none is set.
     *
     * @return the identifier, or null
     * @throws VELOMException only as the class comment says (a closed object); "Invalid node handle: " + handle (code 0)
     *     when the decision node has been deleted from the network since
     */
    public native String getDecisionId();

    /**
     * Every decision node of the network.
     *
     * @return the handles of the network's decision nodes as they were when this object was made
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int[] getAllDecisions();

    /**
     * The identifiers of the decision nodes.
     *
     * @return the identifiers of the nodes {@link #getAllDecisions()} gives, in the same order
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native String[] getAllDecisionIds();

    /**
     * The nodes among which the point of view is chosen, in their order in the diagram.
     *
     * @return the handles, fixed when this object was made; the entries after the last decision
     *     node are left out
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int[] getAllActions();

    /**
     * The identifiers of the action nodes.
     *
     * @return the identifiers of the nodes {@link #getAllActions()} gives, in the same order
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native String[] getAllActionIds();

    /**
     * The node from which the expected utilities are seen: one of {@link #getAllActions()}, not
     * after the decision, which becomes this node when none is set.
     *
     * @param node the point of view's handle
     * @throws VELOMException "Invalid node handle: " + node (code 0) when the handle names no node; "Cannot set
     *     point of view on ValueOfInfo object to node " + id (code 0) when the node is not among
     *     the actions (always so while there are none) or stands after the decision
     */
    public native void setPointOfView(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the point of view's identifier
     * @throws VELOMException as {@link #setPointOfView(int)}; "Invalid node identifier: '" + node + "'" (code 0) when no node has this identifier
     */
    public native void setPointOfView(String node);

    /**
     * The point of view's handle, {@link #NO_NODE} while none is set.
     *
     * @return the handle, or {@link #NO_NODE} (-1)
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int getPointOfView();

    /**
     * The point of view's identifier, null while none is set.
     *
     * @return the identifier, or null
     * @throws VELOMException only as the class comment says (a closed object); "Invalid node handle: " + handle (code 0)
     *     when the node has been deleted from the network since
     */
    public native String getPointOfViewId();

    /**
     * The nodes whose configurations index the values, as the last update found them.
     *
     * @return the handles, in the order of the dimensions of {@link #getValues()}; empty before
     *     any update
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int[] getIndexingNodes();

    /**
     * The identifiers of the indexing nodes.
     *
     * @return the identifiers of the nodes {@link #getIndexingNodes()} gives, in the same order
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native String[] getIndexingNodeIds();

    /**
     * The values of the last update, the last indexing node varying fastest; empty before any.
     *
     * @return one value of information per configuration of {@link #getIndexingNodes()}, the last
     *     varying fastest; the results of the last update stay after later edits
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native double[] getValues();
}
