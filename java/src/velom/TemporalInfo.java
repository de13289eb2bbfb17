package velom;

/**
 * One node of a temporal query: a temporal parent or child, or a parent of a node's copy in the
 * unrolled network, with the temporal order of the arc that links it. Order 0 stands for an
 * ordinary arc within one time slice.
 */
public class TemporalInfo {
    /** The node's handle in the network that was asked. */
    public final int handle;
    /** The node's identifier. */
    public final String id;
    /** The temporal order: the linked node lies this many time slices back. */
    public final int order;

    /**
     * A node given by handle and identifier, with the order of its arc.
     *
     * @param handle the node's handle in the network that was asked
     * @param id the node's identifier
     * @param order the temporal order of the arc, 0 for an arc within one slice
     */
    public TemporalInfo(int handle, String id, int order) {
        this.handle = handle;
        this.id = id;
        this.order = order;
    }

    @Override
    public String toString() {
        return "TemporalInfo[handle=" + handle + ", id=" + id + ", order=" + order + "]";
    }
}
