package velom.learning;

import java.util.Objects;

/** The pairing of one data set column with one network node, at a time slice (0 for a node without one). */
public final class DataMatch {
    /** Index of the data set column. */
    public final int column;
    /** Handle of the node. */
    public final int node;
    /** Time slice of the node the column holds. */
    public final int slice;

    /**
     * The pairing of the column with the node at the slice.
     *
     * @param column the data set column's index
     * @param node the node's handle
     * @param slice the time slice, 0 for a node that is not a plate node
     */
    public DataMatch(int column, int node, int slice) {
        this.column = column;
        this.node = node;
        this.slice = slice;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof DataMatch m && m.column == column && m.node == node && m.slice == slice;
    }

    @Override
    public int hashCode() {
        return Objects.hash(column, node, slice);
    }

    @Override
    public String toString() {
        return "DataMatch(column " + column + ", node " + node + ", slice " + slice + ")";
    }
}
