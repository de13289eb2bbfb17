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

    /** Number of nodes. */
    public synchronized native int getSize();

    /** Makes the pattern n x n; kept cells keep their codes, new ones hold {@link #NONE}. */
    public synchronized native void setSize(int size);

    /** The code of cell (from, to). */
    public synchronized native int getEdge(int from, int to);

    /** Sets the code of cell (from, to). */
    public synchronized native void setEdge(int from, int to, int code);

    /** Whether two distinct nodes reach each other along directed edges. */
    public synchronized native boolean hasCycle();

    /** Whether every edge is directed and there is no cycle. */
    public synchronized native boolean isDAG();

    /**
     * A new network with one node per variable of the data set and one arc per edge, undirected
     * edges oriented first (which changes this pattern).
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
