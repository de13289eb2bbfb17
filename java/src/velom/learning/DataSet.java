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
 *
 * <p><b>Failures.</b> Argument errors carry the code 0 and a message: a variable index out of range
 * ("Negative variable index", "DataSet object has no variables", "Invalid variable index " + v +
 * ", valid range is 0.." + (count - 1)), a record index out of range (the same with "record"), a
 * cell of the wrong kind ("Variable '" + id + "' is discrete" or "... is continuous"), a null
 * text ("Unexpected null Java string."). They leave the data set unchanged. Engine refusals carry
 * the status: "VELOM error " + status + " in function " + the operation's name, followed by ". "
 * and the engine's own text when it has one.
 *
 * <p><b>Integer columns.</b> A column of whole numbers read by {@link #readFile readFile} is a
 * discrete variable <em>without</em> state names: its cells are the numbers themselves. The
 * structure learners ({@link BayesianSearch}, {@link GreedyThickThinning}, {@link TAN},
 * {@link NaiveBayes}) make a node for it whose outcomes are "x" followed by each distinct value, in
 * ascending order (values 0, 1, 2 give x0, x1, x2; values 0 and 4 give x0, x4), and learn on a copy
 * of the data recoded to those outcomes' indices; {@link Pattern#makeNetwork(DataSet)} gives it the
 * outcomes x0 .. x<i>max</i>, one for every value from 0 to the largest (at least x0 and x1).
 * {@link #matchNetwork(Network)} takes such a column's numbers as outcome indices as they stand, so
 * the codes must run 0, 1, 2, ... for {@link EM} or the {@link Validator} to read them as the
 * learned outcomes: a value outside the node's outcomes makes {@link EM} fail with -2 on complete
 * data and is taken as missing otherwise (see {@link EM#learn(DataSet, velom.Network, DataMatch[],
 * String[]) learn}); a {@link Validator} test logs and skips its record. Columns of text
 * get state names, their distinct texts in byte-wise ascending order (so "10" before "9", "High"
 * before "low").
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

    /** An empty data set, without variables or records. */
    public DataSet() {
        attachNative(createNative(), DataSet::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /**
     * Number of records (those of the record index while one is set).
     *
     * @return the record count
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getRecordCount();

    /**
     * Number of variables.
     *
     * @return the variable count
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getVariableCount();

    /**
     * Appends a record whose cells are all missing; drops the record index.
     *
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native void addEmptyRecord();

    /**
     * Identifier of the variable.
     *
     * @param variable the variable's index
     * @return its identifier; empty for a column read without column names
     * @throws VELOMException "Invalid variable index: " + variable (code 0) when the index is out of
     *     range
     */
    public synchronized native String getVariableId(int variable);

    /**
     * Index of the first variable with this identifier; -1 when none has it or the id is empty.
     *
     * @param id the identifier
     * @return the variable's index, or -1
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null id
     */
    public synchronized native int findVariable(String id);

    /**
     * Whether the variable is discrete.
     *
     * @param variable the variable's index
     * @return true for a discrete (int) variable, false for a continuous (float) one
     * @throws VELOMException a variable-index error (code 0; see the class comment)
     */
    public synchronized native boolean isDiscrete(int variable);

    /**
     * Whether the variable with this identifier is discrete; fails when there is none.
     *
     * @param id the variable's identifier
     * @return as {@link #isDiscrete(int)}
     * @throws VELOMException "Variable does not exist in the dataset: '" + id + "'" (code 0) when no
     *     variable has the identifier
     */
    public synchronized native boolean isDiscrete(String id);

    /**
     * Whether the cell holds its variable's missing marker (any non-finite value for a non-finite float marker).
     *
     * @param variable the variable's index
     * @param record the record's index
     * @return true when the cell is missing
     * @throws VELOMException a variable- or record-index error (code 0; see the class comment)
     */
    public synchronized native boolean isMissing(int variable, int record);

    /**
     * Writes the variable's missing marker into the cell.
     *
     * @param variable the variable's index
     * @param record the record's index
     * @throws VELOMException a variable- or record-index error (code 0; see the class comment)
     */
    public synchronized native void setMissing(int variable, int record);

    /**
     * The cell of a discrete variable.
     *
     * @param variable the variable's index
     * @param record the record's index
     * @return the cell: a state index when the variable has state names, else the number read (see
     *     "Integer columns" in the class comment); the variable's missing marker when missing
     * @throws VELOMException a variable- or record-index error (code 0); "Variable '" + id + "' is
     *     continuous" (code 0) for a continuous variable
     */
    public synchronized native int getInt(int variable, int record);

    /**
     * Writes the cell of a discrete variable.
     *
     * @param variable the variable's index
     * @param record the record's index
     * @param value the value, stored unchecked (no check against the state names)
     * @throws VELOMException a variable- or record-index error (code 0); "Variable '" + id + "' is
     *     continuous" (code 0) for a continuous variable
     */
    public synchronized native void setInt(int variable, int record, int value);

    /**
     * The cell of a continuous variable.
     *
     * @param variable the variable's index
     * @param record the record's index
     * @return the cell; the variable's missing marker when missing
     * @throws VELOMException a variable- or record-index error (code 0); "Variable '" + id + "' is
     *     discrete" (code 0) for a discrete variable
     */
    public synchronized native float getFloat(int variable, int record);

    /**
     * Writes the cell of a continuous variable.
     *
     * @param variable the variable's index
     * @param record the record's index
     * @param value the value
     * @throws VELOMException a variable- or record-index error (code 0); "Variable '" + id + "' is
     *     discrete" (code 0) for a discrete variable
     */
    public synchronized native void setFloat(int variable, int record, float value);

    /**
     * Appends a discrete variable; its cells in existing records hold the marker. Ids are unique.
     *
     * @param id the variable's identifier; an empty id may repeat
     * @param missingValue the int that marks a missing cell
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null id; -32
     *     ({@link velom.Status#DUPLICATED_IDENTIFIER}) "... in function addIntVariable. Variable
     *     identifier 'a' is already in use" when a variable has the same non-empty id; -30
     *     ({@link velom.Status#ILLEGAL_IDENTIFIER}) for an id holding U+FFFE or U+FFFF, which no data or
     *     network file carries; -2 ({@link velom.Status#OUT_OF_RANGE}) "... Variable identifier 'a\\nb' holds a
     *     line break, which a data file's line of column names cannot carry" for an id holding '\n' or '\r'
     *     (shown as \n and \r)
     */
    public synchronized native void addIntVariable(String id, int missingValue);

    /**
     * Appends a continuous variable; its cells in existing records hold the marker. Ids are unique.
     *
     * @param id the variable's identifier; an empty id may repeat
     * @param missingValue the float that marks a missing cell (NaN marks every non-finite cell)
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null id; -32
     *     ({@link velom.Status#DUPLICATED_IDENTIFIER}) "... in function addFloatVariable. Variable
     *     identifier 'a' is already in use" when a variable has the same non-empty id; -30
     *     ({@link velom.Status#ILLEGAL_IDENTIFIER}) for an id holding U+FFFE or U+FFFF, which no data or
     *     network file carries; -2 ({@link velom.Status#OUT_OF_RANGE}) "... Variable identifier 'a\\nb' holds a
     *     line break, which a data file's line of column names cannot carry" for an id holding '\n' or '\r'
     *     (shown as \n and \r)
     */
    public synchronized native void addFloatVariable(String id, float missingValue);

    /**
     * The state names of the variable, in order; none for a variable without them.
     *
     * @param variable the variable's index
     * @return the names, state i at index i; empty for a continuous variable and for an integer
     *     column
     * @throws VELOMException a variable-index error (code 0; see the class comment)
     */
    public synchronized native String[] getStateNames(int variable);

    /**
     * Replaces the state names of a discrete variable; the cells are not changed.
     *
     * @param variable the variable's index
     * @param names the new names, state i at index i; empty removes them
     * @throws VELOMException a variable-index error (code 0); "State names array cannot be null"
     *     (code 0); "State name can't be null (index " + i + ")" (code 0), the old names then kept;
     *     -4 ({@link velom.Status#INVALID_VALUE}) "... in function setStateNames" for a continuous
     *     variable; -2 ({@link velom.Status#OUT_OF_RANGE}) "... in function setStateNames. State name
     *     can't be empty (index " + i + ")" for an empty name, ". Duplicated state name: " + name +
     *     " (indices " + i + " and " + j + ")" for a name given twice, or ". State name can't hold a line
     *     break: '" + name + "' (index " + i + ")" for a name holding '\n' or '\r' (shown as \n and \r), which
     *     a data file's record line cannot carry, or ". State name can't hold a byte that is not UTF-8, nor
     *     U+FFFE or U+FFFF: '" + name + "' (index " + i + ")" for a name holding U+FFFE or U+FFFF, which no
     *     data file can carry; the old names then kept
     */
    public synchronized native void setStateNames(int variable, String[] names);

    /**
     * Replaces the content by a delimited text file, numbers read with "." decimals whatever the
     * locale.
     *
     * <p>The separator is guessed from the first line alone: the first of tab, ',', ';' and ' '
     * (in that order of preference) that occurs anywhere in it is the separator of the whole file,
     * so a first line {@code a;b c} gives the columns "a" and "b c". A first line with none of them
     * is one column, when it is at most 128 characters long. Fields may be enclosed in double quotes
     * (a doubled double quote inside stands for one); unquoted fields lose their leading spaces.
     * Each column's kind follows from its content: whole numbers make a discrete variable without
     * state names (see "Integer columns" in the class comment), other numbers a continuous one, and
     * any other text a discrete variable whose state names are its distinct texts. An empty field
     * is missing. A line ends at "\n", "\r\n" or a lone '\r'. A UTF-8 byte-order mark before the first
     * line is passed over, and each byte of a column or state name that is not part of a UTF-8
     * character is read as '_'.
     *
     * <p>A quoted field is text unless it reads as a number ({@code "12"} is the number 12), and is never
     * the missing-value token. A data line that is refused ends the read: the data set then holds the
     * records before it exactly as the file cut there would give them (text columns with their sorted
     * state names), and nothing of the refused line.
     *
     * @param file the file's path
     * @param missingToken the text of a missing cell, compared without regard to case; null for
     *     "*"; a quoted field is never taken as the token
     * @param missingInt the missing marker of discrete variables: the value {@link #getInt} gives a
     *     missing cell (-1 is the usual choice)
     * @param columnNames whether the first line holds the variable ids; when false the first line is
     *     a record too, and the variables have empty ids
     * @param missingFloat the missing marker of continuous variables: the value {@link #getFloat}
     *     gives a missing cell ({@link Float#NaN} is the usual choice)
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null path; -103
     *     ({@link velom.Status#FILE_IO_FAILED}) "... in function ReadFile. " + reason for any
     *     failure: "Can't open data file: " + path for a path that cannot be opened or is a folder, the
     *     data set then unchanged, or the reader's text ("First line has more
     *     than 128 characters and no separators were found", "Trailing separator found in the
     *     header line", "Column name " + n + " is empty", "Duplicated column name: " + id, "Line "
     *     + n + ": expected " + c + " columns of data but found " + f, "Line " + n + ": number '" + t
     *     + "' in column " + c + " is outside the float range", "Unexpected character in the quoted
     *     string, line " + n + ", column " + c, "Unexpected endline in the quoted string, line " + n + ",
     *     column " + c, "Line " + n + ": NUL character in the data file", ...); the records read before
     *     the failing line stay
     */
    public synchronized native void readFile(String file, String missingToken, int missingInt, boolean columnNames,
        float missingFloat);

    /**
     * Writes the records to a delimited text file, numbers with "." decimals whatever the locale, so that
     * {@link #readFile readFile} with the same missing-value token and names flag gives back every id and
     * every state name a cell holds.
     *
     * <p>A record is a line; a missing cell is written as the token, a float with "%g", an int of a
     * variable without state names (or outside them) as the number, and a state by its name. An id or
     * state name goes between double quotes (each double quote in it doubled) when it starts with a
     * space, holds a double quote or the separator, or, for a state, equals the token without regard to
     * case; in a file of one column, also when it holds the character the reader will take for the
     * separator (the first of tab, ',', ';' and ' ' in the first line).
     *
     * <p>What the format's own rules change on reading back: a state name that reads as a number
     * ("12", "1.50", "nan") is read as a number, so a column of such names comes back as an integer or
     * continuous column, and in a column with other names it comes back as the number's text when it
     * came before them ("1.50" as "1.5"); a continuous column of whole values comes back discrete;
     * "%g" keeps six significant digits; states that no cell holds are not written, and the states
     * come back in byte order. A data set without variables, or without records written without ids,
     * gives an empty file, which the reader refuses.
     *
     * @param file the file's path
     * @param separator the field separator; {@link #DEFAULT_SEPARATOR} for the tab
     * @param missingToken the text written for a missing cell; null for "*"
     * @param writeNames whether a first line of variable ids is written
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null path; -103
     *     ({@link velom.Status#FILE_IO_FAILED}) "... in function WriteFile. Can't open data file: " +
     *     path when the file cannot be opened for writing, or "... Can't write data file: " + path
     *     when writing, flushing or closing it fails; -2 ({@link velom.Status#OUT_OF_RANGE}) "... in
     *     function WriteFile. " + reason for a data set no file could give back: an empty id with
     *     writeNames ("Column 2 has an empty id, which a line of column names cannot hold: give it an id,
     *     or write the file without ids"), which a data set read without column names has; a state that
     *     a cell holds whose name is empty or holds a line break ("Column 2 ('x'): state 0 has an empty
     *     name, which would read back as a missing cell"), or that the reader would take for a number
     *     outside the float range because no other text of its column comes before it ("Column 1 ('x'):
     *     state 0 '1e40' would read back as a number outside the float range, which the reader refuses");
     *     a first line from which the reader would take
     *     another separator ("Column 2: the id 'a,b' holds ',', which the reader would take in the first
     *     line for the separator instead of ';'", or "Separator '|' is none the reader finds (a tab, ',',
     *     ';' or a space), so a file of several columns would not read back"), or, in one column, a first
     *     line of more than 128 characters without any of them. The old file is then kept as it was.
     */
    public synchronized native void writeFile(String file, char separator, String missingToken, boolean writeNames);

    /**
     * Pairs the columns with the network's nodes by id, and recodes matched columns of state names
     * to the nodes' outcome indices.
     *
     * <p>A column whose id is a node's id is matched to that node at slice 0; a column named
     * {@code P_t} is matched to slice t (1 .. slice count - 1) of the plate node P. A column with
     * state names is recoded: each cell becomes the index of the node's outcome of that name, and
     * the state names become the node's outcome ids. An integer column is not recoded: its
     * numbers are taken as outcome indices as they stand.
     *
     * @param net the network
     * @return one entry per matched column: columns matched by id in column order, then the plate
     *     slices in node-handle order
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null network; "The
     *     Network has been closed" (code 0); "... in function MatchNetwork. " + reason: -2
     *     ({@link velom.Status#OUT_OF_RANGE}) "No matches found"; -51
     *     ({@link velom.Status#WRONG_NODE_TYPE}) for a continuous column matched to a discrete node
     *     or a discrete one to a node without outcome ids; -4 ({@link velom.Status#INVALID_VALUE}) "Dataset
     *     column '" + id + "' contains value '" + state + "' which doesn't map to any node
     *     outcome", the column then unchanged
     */
    public native DataMatch[] matchNetwork(Network net);

    /**
     * Turns the variable into a discrete one holding interval indices.
     *
     * @param variable the variable
     * @param method {@link #DISCRETIZE_CLUSTERS}, {@link #DISCRETIZE_EQUAL_WIDTH} or {@link #DISCRETIZE_EQUAL_FREQUENCY}
     * @param intervals the number of intervals
     * @param prefix when not null or empty, the intervals get names made of it and their edges
     *     (prefix "x", edges 2.5 and 7: x1_below_2_5, x2_2_5_7, x3_7_up); otherwise the variable has
     *     no state names afterwards
     * @return the interval edges, intervals - 1 of them, ascending
     * @throws VELOMException a variable-index error (code 0); "... in function Discretize. " and the
     *     binding's text of the cause (such as "The values of variable 'x' are all the same: they
     *     cannot be split into intervals") with -3
     *     ({@link velom.Status#NO_ITEM}) for fewer than 2 values that are not missing, -19
     *     ({@link velom.Status#WRONG_NUM_STATES}) for fewer than 2 intervals, -2
     *     ({@link velom.Status#OUT_OF_RANGE}) when the values cannot be split (all equal, or fewer
     *     distinct values than intervals for the cluster method), or with {@link #setStateNames}' text for
     *     interval names it refuses (a prefix holding '\n' or '\r': "State name can't hold a line break:
     *     'p\n1_below_5' (index 0)"), -30
     *     ({@link velom.Status#ILLEGAL_IDENTIFIER}) for an unknown method, -42
     *     ({@link velom.Status#OUT_OF_MEMORY}) for more intervals than the machine's physical memory
     *     can hold, with "A discretization into " + intervals + " intervals would need N bytes, more
     *     than the M bytes of physical memory"; the data set then unchanged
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
