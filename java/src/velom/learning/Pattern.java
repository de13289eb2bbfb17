package velom.learning;

import velom.Network;
import velom.VELOMException;
import velom.Wrapper;

/**
 * A graph over the variables of a data set whose edges may be undirected or directed, standing for
 * a class of equivalent networks: an n x n matrix of edge codes, cell (from, to) holding
 * {@link #NONE}, {@link #UNDIRECTED} or {@link #DIRECTED}. An undirected edge x - y is coded in
 * both cells (x, y) and (y, x); a directed edge x -> y in (x, y) alone.
 *
 * <p>Every method holds this object's monitor while it runs; a call after {@link #close()} throws
 * {@link VELOMException} "The Pattern has been closed".
 */
public class Pattern extends Wrapper {
    /** No edge. */
    public static final int NONE = 0;
    /** An undirected edge. */
    public static final int UNDIRECTED = 1;
    /** A directed edge. */
    public static final int DIRECTED = 2;

    /** An empty pattern, of size 0. */
    public Pattern() {
        attachNative(createNative(), Pattern::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /**
     * Number of nodes.
     *
     * @return n of the n x n matrix; 0 for a new pattern
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getSize();

    /**
     * Makes the pattern n x n; kept cells keep their codes, new ones hold {@link #NONE}.
     *
     * @param size n, 0 or more
     * @throws VELOMException "Invalid pattern size: " + size (code 0) for a negative size; -42
     *     ({@link velom.Status#OUT_OF_MEMORY}) "... in function SetSize. A pattern of " + size + "
     *     variables would need N bytes, more than the M bytes of physical memory" for a size whose
     *     matrix the machine's physical memory cannot hold, the pattern then unchanged
     */
    public synchronized native void setSize(int size);

    /**
     * The code of cell (from, to).
     *
     * @param from the edge's start node, 0 .. n - 1
     * @param to the edge's end node, 0 .. n - 1
     * @return {@link #NONE}, {@link #UNDIRECTED} or {@link #DIRECTED}
     * @throws VELOMException "Invalid edge index: " + index (code 0) for the first index out of
     *     range
     */
    public synchronized native int getEdge(int from, int to);

    /**
     * Sets the code of cell (from, to); the cell (to, from) is not touched, so an undirected edge
     * needs both cells set.
     *
     * @param from the edge's start node, 0 .. n - 1
     * @param to the edge's end node, 0 .. n - 1
     * @param code {@link #NONE}, {@link #UNDIRECTED} or {@link #DIRECTED}
     * @throws VELOMException (code 0) "Invalid edge index: " + index for the first index out of
     *     range; "Invalid edge type: " + code for any other code
     */
    public synchronized native void setEdge(int from, int to, int code);

    /**
     * Whether two distinct nodes reach each other along directed edges.
     *
     * @return true when there is a directed cycle; false for an empty pattern
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native boolean hasCycle();

    /**
     * Whether every edge is directed and there is no cycle.
     *
     * @return true when the pattern is a directed acyclic graph; true for an empty pattern
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native boolean isDAG();

    /**
     * A new network with one node per variable of the data set and one arc per edge, undirected
     * edges oriented first (which changes this pattern). Node i is variable i, with the variable's
     * id made a valid identifier; a discrete variable's node has its state names as outcomes, and
     * an integer column's node the outcomes x0 .. x<i>max</i> (see "Integer columns" in
     * {@link DataSet}).
     *
     * @param data the data set whose first {@link #getSize()} variables the nodes stand for
     * @return a new {@link Network}, for the caller to close
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null data set; -1
     *     ({@link velom.Status#GENERAL_ERROR}) "... in function MakeNetwork. " and the cause when the
     *     data set has fewer variables than the pattern has nodes ("The pattern has 4 variables, and
     *     the data set only 2") or the edges cannot be oriented into an acyclic network ("The pattern
     *     holds a directed cycle")
     */
    public native Network makeNetwork(DataSet data);

    @Override
    public String toString() {
        synchronized (this) {
            try {
                int n = getSize();
                StringBuilder text = new StringBuilder("Pattern(" + n + " nodes:");
                for (int from = 0; from < n; from++) {
                    for (int to = 0; to < n; to++) {
                        int code = getEdge(from, to);
                        if (code == DIRECTED) text.append(' ').append(from).append("->").append(to);
                        if (code == UNDIRECTED && from < to) text.append(' ').append(from).append('-').append(to);
                    }
                }
                return text.append(')').toString();
            } catch (VELOMException closed) {
                return "Pattern(closed)";
            }
        }
    }
}
