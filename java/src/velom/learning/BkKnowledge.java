package velom.learning;

import velom.VELOMException;
import velom.Wrapper;

/**
 * Background knowledge of the structure learners: the variables it speaks of, a tier for each
 * (arcs never lead from a later tier to an earlier one), arcs that must be learned (forced) and arcs
 * that must not (forbidden).
 *
 * <p>Variables are numbered from 0 in the order they were added, read or matched. Learners take a
 * copy of this record ({@code setBkKnowledge}) and hand out copies ({@code getBkKnowledge}); the two
 * never share it. Every method holds this object's monitor while it runs; a call after
 * {@link #close()} throws {@link VELOMException} "The BkKnowledge has been closed".
 *
 * <p>Argument errors carry the code 0 and a message and leave the record as it was: a variable
 * index below 0 or not below {@link #getVariableCount()} ("Invalid variable index: " + index), an
 * identifier no variable has ("Invalid variable id: '" + id + "'"), a null text ("Unexpected null
 * Java string."). The file and matching methods carry the engine's status.
 */
public class BkKnowledge extends Wrapper {
    /** Empty background knowledge: no variables, tiers or arcs. */
    public BkKnowledge() {
        attachNative(createNative(), BkKnowledge::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /**
     * Replaces the content by the background-knowledge XML file.
     *
     * @param file the path of an XML file whose root element is "knowledge"
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null path; -103
     *     ({@link velom.Status#FILE_IO_FAILED}) "... in function ReadFile. " + the reader's text when
     *     the file cannot be opened or is not such a file
     */
    public synchronized native void readFile(String file);

    /**
     * Writes the background-knowledge XML file, first giving defaults to what the file needs and lacks.
     *
     * @param file the path to write
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null path; -103
     *     ({@link velom.Status#FILE_IO_FAILED}) "... in function WriteFile. Cannot write the file: " +
     *     file when the file cannot be opened for writing or the record cannot be put in the file's
     *     form
     */
    public synchronized native void writeFile(String file);

    /**
     * Binds the knowledge to the data set's columns: without variables it takes one per column;
     * otherwise arcs and tiers of variables the data set does not have are dropped.
     *
     * @param data the data set whose column ids the variables are matched to by identifier
     * @throws VELOMException "Unexpected null object argument." (code 0) for a null data set; -2
     *     ({@link velom.Status#OUT_OF_RANGE}) "... in function MatchData. MatchData: there are no
     *     matches between dataset and background knowledge." when no variable names a column
     */
    public native void matchData(DataSet data);

    /**
     * Number of variables.
     *
     * @return the variable count
     * @throws VELOMException only after {@link #close()}
     */
    public synchronized native int getVariableCount();

    /**
     * Identifier of the variable.
     *
     * @param index the variable's index
     * @return its identifier
     * @throws VELOMException "Invalid variable index: " + index (code 0) when out of range
     */
    public synchronized native String getVariableId(int index);

    /**
     * Index of the variable with this identifier; -1 when none has it.
     *
     * @param id the identifier
     * @return the variable's index, or -1
     * @throws VELOMException "Unexpected null Java string." (code 0) for a null id
     */
    public synchronized native int findVariable(String id);

    /**
     * Appends a variable, placed below the others; ids are unique.
     *
     * @param id the new variable's identifier
     * @throws VELOMException "Duplicate variable id: " + id (code 0) when a variable has it already;
     *     "Unexpected null Java string." (code 0) for a null id
     */
    public synchronized native void addVariable(String id);

    /**
     * Tier of the variable; 0 when none was given.
     *
     * @param index the variable's index
     * @return the tier, or 0
     * @throws VELOMException "Invalid variable index: " + index (code 0) when out of range
     */
    public synchronized native int getTier(int index);

    /**
     * As {@link #getTier(int)}, the variable given by id.
     *
     * @param id the variable's identifier
     * @return as {@link #getTier(int)}
     * @throws VELOMException "Invalid variable id: '" + id + "'" (code 0) when no variable has it
     */
    public synchronized native int getTier(String id);

    /**
     * Sets the tier of the variable.
     *
     * @param index the variable's index
     * @param tier the tier, stored untested; arcs never lead from a higher tier to a lower one
     * @throws VELOMException "Invalid variable index: " + index (code 0) when out of range
     */
    public synchronized native void setTier(int index, int tier);

    /**
     * As {@link #setTier(int, int)}, the variable given by id.
     *
     * @param id the variable's identifier
     * @param tier as {@link #setTier(int, int)}
     * @throws VELOMException "Invalid variable id: '" + id + "'" (code 0) when no variable has it
     */
    public synchronized native void setTier(String id, int tier);

    /**
     * Adds an arc the learners must keep. While the record has no variables any pair of indices
     * of 0 or more is taken (to be bound by {@link #matchData(DataSet)}); an arc from a variable to
     * itself is not refused.
     *
     * @param from the arc's start, a variable index
     * @param to the arc's end, a variable index
     * @throws VELOMException (code 0) "Invalid variable index for arc start: " + from or "Invalid
     *     variable index for arc end: " + to for an index below 0 or, with variables, not below
     *     their count; "Arc between variables " + from + " and " + to + " already exists." when
     *     the forced arcs hold it already
     */
    public synchronized native void addForcedArc(int from, int to);

    /**
     * As {@link #addForcedArc(int, int)}, the variables given by id.
     *
     * @param from the arc's start, a variable identifier
     * @param to the arc's end, a variable identifier
     * @throws VELOMException as {@link #addForcedArc(int, int)}; "Invalid variable id: '" + id +
     *     "'" (code 0) for the first identifier no variable has
     */
    public synchronized native void addForcedArc(String from, String to);

    /**
     * Adds an arc the learners must not make; the same pair may be forced too.
     *
     * @param from the arc's start, a variable index
     * @param to the arc's end, a variable index
     * @throws VELOMException as {@link #addForcedArc(int, int)}, the duplicate looked for among the
     *     forbidden arcs
     */
    public synchronized native void addForbiddenArc(int from, int to);

    /**
     * As {@link #addForbiddenArc(int, int)}, the variables given by id.
     *
     * @param from the arc's start, a variable identifier
     * @param to the arc's end, a variable identifier
     * @throws VELOMException as {@link #addForbiddenArc(int, int)}; "Invalid variable id: '" + id +
     *     "'" (code 0) for the first identifier no variable has
     */
    public synchronized native void addForbiddenArc(String from, String to);

    /**
     * Targets of the forced arcs from the variable, in the order added.
     *
     * @param index the variable's index
     * @return the variable indices the forced arcs from it lead to
     * @throws VELOMException "Invalid variable index: " + index (code 0) when out of range
     */
    public synchronized native int[] getForcedChildren(int index);

    /**
     * Targets of the forbidden arcs from the variable, in the order added.
     *
     * @param index the variable's index
     * @return the variable indices the forbidden arcs from it lead to
     * @throws VELOMException "Invalid variable index: " + index (code 0) when out of range
     */
    public synchronized native int[] getForbiddenChildren(int index);

    @Override
    public String toString() {
        synchronized (this) {
            try {
                return "BkKnowledge(" + getVariableCount() + " variables)";
            } catch (VELOMException closed) {
                return "BkKnowledge(closed)";
            }
        }
    }
}
