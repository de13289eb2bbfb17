package velom.learning;

import velom.Network;
import velom.VELOMException;
import velom.Wrapper;

/**
 * A table of learning data owned by the native engine: variables (columns) and records (rows); a
 * discrete variable holds ints (state indices when it has state names), a continuous one floats.
 *
 * <p>Variables and records are numbered from 0. While the native data set presents a subset of its
 * records through a record index, the record count and every record argument refer to that subset;
 * {@link #addEmptyRecord()} drops the index.
 *
 * <p>Every method holds this object's monitor while it runs, and {@link #close()} waits for a running
 * call; a call after {@code close()} throws {@link VELOMException} "The DataSet has been closed".
 * Learners and validators that use a data set take its monitor too, after any network's.
 */
public class DataSet extends Wrapper {
    /** Separator {@link #writeFile} uses when given 0: the tab. */
    public static final char DEFAULT_SEPARATOR = 0;
    /** {@link #discretize} method: edges midway between merged clusters of equal values. */
    public static final int DISCRETIZE_CLUSTERS = 0;
    /** {@link #discretize} method: edges evenly spaced between the extremes. */
    public static final int DISCRETIZE_EQUAL_WIDTH = 1;
    /** {@link #discretize} method: edges at evenly spaced ranks of the values. */
    public static final int DISCRETIZE_EQUAL_FREQUENCY = 2;

    /** An empty data set. */
    public DataSet() {
        attachNative(createNative(), DataSet::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /** Number of records (those of the record index while one is set). */
    public synchronized native int getRecordCount();

    /** Number of variables. */
    public synchronized native int getVariableCount();

    /** Appends a record whose cells are all missing; drops the record index. */
    public synchronized native void addEmptyRecord();

    /** Identifier of the variable. */
    public synchronized native String getVariableId(int variable);

    /** Index of the first variable with this identifier; -1 when none has it or the id is empty. */
    public synchronized native int findVariable(String id);

    /** Whether the variable is discrete. */
    public synchronized native boolean isDiscrete(int variable);

    /** Whether the variable with this identifier is discrete; fails when there is none. */
    public synchronized native boolean isDiscrete(String id);

    /** Whether the cell holds its variable's missing marker (any non-finite value for a non-finite float marker). */
    public synchronized native boolean isMissing(int variable, int record);

    /** Writes the variable's missing marker into the cell. */
    public synchronized native void setMissing(int variable, int record);

    /** The cell of a discrete variable. */
    public synchronized native int getInt(int variable, int record);

    /** Writes the cell of a discrete variable. */
    public synchronized native void setInt(int variable, int record, int value);

    /** The cell of a continuous variable. */
    public synchronized native float getFloat(int variable, int record);

    /** Writes the cell of a continuous variable. */
    public synchronized native void setFloat(int variable, int record, float value);

    /** Appends a discrete variable; its cells in existing records hold the marker. Ids are unique. */
    public synchronized native void addIntVariable(String id, int missingValue);

    /** Appends a continuous variable; its cells in existing records hold the marker. Ids are unique. */
    public synchronized native void addFloatVariable(String id, float missingValue);

    /** The state names of the variable, in order; none for a variable without them. */
    public synchronized native String[] getStateNames(int variable);

    /** Replaces the state names of a discrete variable; the cells are not changed. */
    public synchronized native void setStateNames(int variable, String[] names);

    /**
     * Replaces the content by a delimited text file, numbers read with "." decimals whatever the
     * locale.
     *
     * @param file the file's path
     * @param missingToken the text of a missing cell, compared without regard to case; null for "*"
     * @param missingInt the missing marker of discrete variables
     * @param columnNames whether the first line holds the variable ids
     * @param missingFloat the missing marker of continuous variables
     */
    public synchronized native void readFile(String file, String missingToken, int missingInt, boolean columnNames,
        float missingFloat);

    /**
     * Writes the records to a delimited text file, numbers with "." decimals whatever the locale.
     *
     * @param file the file's path
     * @param separator the field separator; {@link #DEFAULT_SEPARATOR} for the tab
     * @param missingToken the text written for a missing cell; null for "*"
     * @param writeNames whether a first line of variable ids is written
     */
    public synchronized native void writeFile(String file, char separator, String missingToken, boolean writeNames);

    /**
     * Pairs the columns with the network's nodes by id, and recodes matched columns of state names
     * to the nodes' outcome indices.
     */
    public native DataMatch[] matchNetwork(Network net);

    /**
     * Turns the variable into a discrete one holding interval indices.
     *
     * @param variable the variable
     * @param method {@link #DISCRETIZE_CLUSTERS}, {@link #DISCRETIZE_EQUAL_WIDTH} or {@link #DISCRETIZE_EQUAL_FREQUENCY}
     * @param intervals the number of intervals
     * @param prefix when not null or empty, the intervals get names made of it and their edges
     * @return the interval edges
     */
    public synchronized native double[] discretize(int variable, int method, int intervals, String prefix);

    @Override
    public String toString() {
        synchronized (this) {
            try {
                return "DataSet(" + getVariableCount() + " variables, " + getRecordCount() + " records)";
            } catch (VELOMException closed) {
                return "DataSet(closed)";
            }
        }
    }
}
