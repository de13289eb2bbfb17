package velom;

/**
 * One discretisation interval of an equation node: the outcome it becomes and its upper
 * boundary. An interval holds the values from the boundary of the interval before it (the
 * node's lower bound for the first) up to its own.
 */
public class DiscretizationInterval {
    /** The interval's outcome identifier; null or empty lets the node choose one. */
    public final String id;
    /** The interval's upper boundary. */
    public final double boundary;

    /**
     * An interval with this identifier ending at this boundary.
     *
     * @param id the outcome identifier; null or empty lets the node choose one
     * @param boundary the upper boundary
     */
    public DiscretizationInterval(String id, double boundary) {
        this.id = id;
        this.boundary = boundary;
    }

    @Override
    public String toString() {
        return "DiscretizationInterval[id=" + id + ", boundary=" + boundary + "]";
    }
}
