package velom;

import java.util.Arrays;

/**
 * A dynamic network unrolled into a static one: the new network, which the caller owns and
 * closes (closing these results closes it), and where each plate node's copy for each time slice
 * lies in it.
 */
public class UnrollResults implements AutoCloseable {
    /** The unrolled network, one copy of every plate node per time slice. */
    public final Network unrolled;
    /**
     * Handles in {@link #unrolled}, slice by slice: entry {@code s * P + i} is the copy for slice
     * {@code s} of the {@code i}-th plate node (plate nodes in increasing handle order, P of
     * them). The entries of slice 0 are the plate nodes' own handles.
     */
    public final int[] mapping;

    /**
     * The unrolled network and its slice-major map of plate-node copies.
     *
     * @param unrolled the unrolled network, owned by these results
     * @param mapping the handles of the plate-node copies, as {@link #mapping} describes
     */
    public UnrollResults(Network unrolled, int[] mapping) {
        this.unrolled = unrolled;
        this.mapping = mapping;
    }

    /** Closes the unrolled network. */
    @Override
    public void close() {
        unrolled.close();
    }

    @Override
    public String toString() {
        return "UnrollResults[unrolled=" + unrolled + ", mapping=" + Arrays.toString(mapping) + "]";
    }
}
