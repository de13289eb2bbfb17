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
 */
public class BkKnowledge extends Wrapper {
    /** Empty background knowledge: no variables, tiers or arcs. */
    public BkKnowledge() {
        attachNative(createNative(), BkKnowledge::deleteNative);
    }

    private native long createNative();

    private static native void deleteNative(long address);

    /** Replaces the content by the background-knowledge XML file. */
    public synchronized native void readFile(String file);

    /** Writes the background-knowledge XML file, first giving defaults to what the file needs and lacks. */
    public synchronized native void writeFile(String file);

    /**
     * Binds the knowledge to the data set's columns: without variables it takes one per column;
     * otherwise arcs and tiers of variables the data set does not have are dropped.
     */
    public native void matchData(DataSet data);

    /** Number of variables. */
    public synchronized native int getVariableCount();

    /** Identifier of the variable. */
    public synchronized native String getVariableId(int index);

    /** Index of the variable with this identifier; -1 when none has it. */
    public synchronized native int findVariable(String id);

    /** Appends a variable, placed below the others; ids are unique. */
    public synchronized native void addVariable(String id);

    /** Tier of the variable; 0 when none was given. */
    public synchronized native int getTier(int index);

    /** As {@link #getTier(int)}, the variable given by id. */
    public synchronized native int getTier(String id);

    /** Sets the tier of the variable. */
    public synchronized native void setTier(int index, int tier);

    /** As {@link #setTier(int, int)}, the variable given by id. */
    public synchronized native void setTier(String id, int tier);

    /** Adds an arc the learners must keep. */
    public synchronized native void addForcedArc(int from, int to);

    /** As {@link #addForcedArc(int, int)}, the variables given by id. */
    public synchronized native void addForcedArc(String from, String to);

    /** Adds an arc the learners must not make. */
    public synchronized native void addForbiddenArc(int from, int to);

    /** As {@link #addForbiddenArc(int, int)}, the variables given by id. */
    public synchronized native void addForbiddenArc(String from, String to);

    /** Targets of the forced arcs from the variable, in the order added. */
    public synchronized native int[] getForcedChildren(int index);

    /** Targets of the forbidden arcs from the variable, in the order added. */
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
