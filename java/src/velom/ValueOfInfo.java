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
     * @throws VELOMException when the network is null or closed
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

    /** The network this request works on. */
    public Network getNetwork() {
        return net;
    }

    private native long createNative(Network net);

    private static native void deleteNative(long ptr);

    /** Computes the values of information; the engine's status on failure (for example, without utility nodes). */
    public native void update();

    /** Adds a node whose outcomes the decision would know; a node already added is refused. */
    public native void addNode(int node);

    /** The same, naming the node by identifier. */
    public native void addNode(String node);

    /** Removes a node added before; the others keep their order. */
    public native void removeNode(int node);

    /** The same, naming the node by identifier. */
    public native void removeNode(String node);

    /** The nodes added, in the order added. */
    public native int[] getAllNodes();

    /** The identifiers of the same nodes, in the same order. */
    public native String[] getAllNodeIds();

    /**
     * The decision the values are computed for; it must not come before the point of view, which
     * becomes this decision when none is set.
     */
    public native void setDecision(int node);

    /** The same, naming the node by identifier. */
    public native void setDecision(String node);

    /** The decision's handle, {@link #NO_NODE} while none is set. */
    public native int getDecision();

    /** The decision's identifier, null while none is set. */
    public native String getDecisionId();

    /** Every decision node of the network. */
    public native int[] getAllDecisions();

    /** The identifiers of the same nodes, in the same order. */
    public native String[] getAllDecisionIds();

    /** The nodes among which the point of view is chosen, in their order in the diagram. */
    public native int[] getAllActions();

    /** The identifiers of the same nodes, in the same order. */
    public native String[] getAllActionIds();

    /**
     * The node from which the expected utilities are seen: one of {@link #getAllActions()}, not
     * after the decision, which becomes this node when none is set.
     */
    public native void setPointOfView(int node);

    /** The same, naming the node by identifier. */
    public native void setPointOfView(String node);

    /** The point of view's handle, {@link #NO_NODE} while none is set. */
    public native int getPointOfView();

    /** The point of view's identifier, null while none is set. */
    public native String getPointOfViewId();

    /** The nodes whose configurations index the values, as the last update found them. */
    public native int[] getIndexingNodes();

    /** The identifiers of the same nodes, in the same order. */
    public native String[] getIndexingNodeIds();

    /** The values of the last update, the last indexing node varying fastest; empty before any. */
    public native double[] getValues();
}
