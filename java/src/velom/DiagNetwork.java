package velom;

/**
 * Troubleshooting over a diagnostic network: the faults (the fault outcomes of its target nodes),
 * the faults pursued, the observations not yet performed, and their ranking by how much each
 * would tell about the pursued faults net of its cost.
 *
 * <p>Made on a {@link Network}, it enters the default outcomes of the network's observation nodes
 * as evidence and pursues the most likely fault. Faults are given by their index in the fault
 * list, {@code 0 .. getFaultCount() - 1}; nodes by handle or identifier, outcomes by index or
 * identifier. Every failure is a {@link VELOMException}; engine refusals carry the engine's status
 * code, with the message "VELOM error " + status + " in function " + the operation's name, then
 * ". " and the messages the engine logged during the call, each after a newline, when it logged any,
 * or else the binding's text of what was wrong ("Invalid single-fault algorithm 0", "Outcome 'ok'
 * of node 'Battery' is not a fault").
 *
 * <p><b>Binding errors.</b> Besides the causes each method names, every method fails with the code
 * 0 after this object or its network was closed (below), and a method that takes a node or an
 * outcome fails with the code 0 when it names none: "Invalid node handle: " + handle, "Invalid
 * node identifier: '" + id + "'", "Invalid outcome index " + index + " for node '" + id + "', valid
 * indices are 0.." + (count - 1), or "Invalid outcome identifier '" + id + "' for node '" + node +
 * "'".
 *
 * <p><b>Ranking order.</b> {@link #update()} scores each unperformed observation with the measure of
 * the chosen algorithm: with one pursued fault the single-fault algorithm
 * ({@link #setSingleFaultAlgorithm(int)}), with several pursued faults of one node the relative
 * entropy reduction (512) whatever the settings, otherwise the multi-fault algorithm
 * ({@link #setMultiFaultAlgorithm(int)}). The score ({@link ObservationInfo#infoValue}) is the
 * measure s net of the weighted cost, {@code s - alpha * cost} when the cost is above 0 (a negative
 * cost counts as 0), with alpha the network's user property "DIAG_alphaValue" (1 by default; set it
 * with {@link Network#setUserProperties(UserProperty[])}). The observations come sorted by the
 * <em>absolute value</em> of the score, largest first; then those whose score is
 * {@link #UNDEFINED_PROBABILITY}, then {@link #NOT_AVAILABLE} (a test whose cost cells, for the
 * present evidence of its cost parents, all hold that marker: it cannot be performed), then NaN.
 * Because of the absolute value, a test whose weighted cost far outweighs what it tells gets a
 * large negative score and comes <em>first</em>: with costs, read the list by the sign and size of
 * {@code infoValue}, highest signed value best, rather than by position (re-sort by
 * {@code infoValue} descending for "most worth doing first"). Without costs every score of the
 * entropy measures (512, 1024) is 0 or more and the order is best first; under 2048 the score is the
 * largest signed change of the fault's probability, so a large decrease ranks as high as a large
 * increase. Observations that d-separation excludes (with {@link #setDSep(boolean)} on) score 0
 * and come last among the ordinary numbers; ties keep the order of the unperformed observations.
 * The costs a ranking reads are those of {@link Network#setNodeCost(int, double[])}, at the
 * outcomes the cost parents ({@link Network#addCostArc(int, int)}) have as evidence; a cost parent
 * whose node user property "DIAG_TESTGROUPCOST" is "True" is a test group, whose own cost (its set-up
 * cost) is added to each of its cost children's cost until one of the group's tests is performed.
 *
 * <p><b>Threads.</b> Each method holds the network's monitor and then this object's while it runs,
 * so a call on this object and a call on its network never overlap, and calls on this object run
 * one at a time.
 *
 * <p><b>Lifetime.</b> This object holds its network, which therefore stays alive while it is in
 * use. Closing the network frees the native objects of every diagnostic network made on it first;
 * after that every method of this object throws {@link VELOMException} "The Network has been
 * closed", and {@link #close()} does nothing more. A method called after this object's own
 * {@code close()} throws "The DiagNetwork has been closed".
 */
public class DiagNetwork extends Wrapper {
    /** The single-fault algorithm of a new diagnostic network, {@link DiagnosisAlgorithm#PROBABILITY_CHANGE}. */
    public static final int DEFAULT_SINGLE_FAULT_ALGORITHM = 2048;
    /** The multi-fault algorithm of a new diagnostic network, {@link DiagnosisAlgorithm#LARGEST_CHANGE}. */
    public static final int DEFAULT_MULTI_FAULT_ALGORITHM = 257;
    /**
     * The probability {@link #update()} gives a fault whose node has no valid belief: 5 times
     * {@link Double#MIN_NORMAL}.
     */
    public static final double UNDEFINED_PROBABILITY = 5 * Double.MIN_NORMAL;
    /** The not-available marker of the number formats: 4 times {@link Double#MIN_NORMAL}. */
    public static final double NOT_AVAILABLE = 4 * Double.MIN_NORMAL;
    /** What {@link #getPursuedFault()} and {@link #findMostLikelyFault()} return when they have no answer. */
    public static final int NO_FAULT = -2;

    /** Read by the native methods. */
    private final Network net;

    /**
     * A diagnosis over the network, pursuing its most likely fault (nothing for a network without
     * faults).
     *
     * @param net the network to diagnose; it stays in use by this object
     * @throws VELOMException "The Network cannot be null" (code 0) for a null network; "The
     *     Network has been closed" (code 0) for a closed one
     */
    public DiagNetwork(Network net) {
        if (net == null) throw new VELOMException("The Network cannot be null");
        this.net = net;
        synchronized (net) {
            long address = createNative(net);
            Runnable release = net.adoptDependent(address, DiagNetwork::deleteNative);
            attachNative(address, ignored -> release.run());
        }
    }

    /**
     * The network this diagnosis works on.
     *
     * @return the network given to the constructor, even after either was closed
     */
    public Network getNetwork() {
        return net;
    }

    private native long createNative(Network net);

    private static native void deleteNative(long ptr);

    // ---- Algorithms ----

    /**
     * The code of the algorithm that ranks observations for one pursued fault, a {@link DiagnosisAlgorithm} code.
     *
     * @return 512, 1024 or 2048; {@link #DEFAULT_SINGLE_FAULT_ALGORITHM} (2048) on a new object
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int getSingleFaultAlgorithm();

    /**
     * The code of the algorithm that ranks observations for several pursued faults, a {@link DiagnosisAlgorithm} code.
     *
     * @return one of the multi-fault codes; {@link #DEFAULT_MULTI_FAULT_ALGORITHM} (257) on a new
     *     object
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int getMultiFaultAlgorithm();

    /**
     * Chooses the single-fault algorithm by its {@link DiagnosisAlgorithm} code: 512, 1024 or 2048;
     * another code fails with the status -2 and keeps the present one.
     *
     * @param algorithm {@link DiagnosisAlgorithm#RELATIVE_ENTROPY_REDUCTION} (512),
     *     {@link DiagnosisAlgorithm#ENTROPY_REDUCTION} (1024) or
     *     {@link DiagnosisAlgorithm#PROBABILITY_CHANGE} (2048)
     * @throws VELOMException -2 ({@link Status#OUT_OF_RANGE}) "... in function
     *     SetSingleFaultAlgorithm" for any other code, a multi-fault code included
     */
    public native void setSingleFaultAlgorithm(int algorithm);

    /**
     * Chooses the multi-fault algorithm by its {@link DiagnosisAlgorithm} code: 257 to 261, 65, 129,
     * 12, 20, 36, 10, 18 or 34; another code fails with the status -2 and keeps the present one.
     *
     * @param algorithm a multi-fault {@link DiagnosisAlgorithm} code
     * @throws VELOMException -2 ({@link Status#OUT_OF_RANGE}) "... in function
     *     SetMultiFaultAlgorithm" for any other code, a single-fault code included
     */
    public native void setMultiFaultAlgorithm(int algorithm);

    /**
     * Whether the ranking uses d-separation.
     *
     * @return true when observations that are not descendants of the pursued fault's node are
     *     left out of the ranking; false on a new object
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native boolean getDSep();

    /**
     * Switches the use of d-separation in the ranking: when on, an observation that is not a
     * descendant of the pursued fault's node scores 0 without being evaluated.
     *
     * @param dSep true to switch it on
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native void setDSep(boolean dSep);

    // ---- Faults ----

    /**
     * Pursues that fault alone.
     *
     * @param faultIndex the fault's index in the fault list
     * @throws VELOMException "Invalid fault index " + faultIndex + "; valid indices are 0.." +
     *     (getFaultCount() - 1) (code 0) when the index is outside the fault list
     */
    public native void setPursuedFault(int faultIndex);

    /**
     * Pursues these faults; an empty array or an index outside the fault list fails with the
     * status -2 and keeps the present ones.
     *
     * @param faultIndices the indices of the faults to pursue, in the order the results list
     *     their probabilities ({@link ObservationInfo#faultProbabilities})
     * @throws VELOMException "Fault indices array cannot be null" (code 0) for a null array; -2
     *     ({@link Status#OUT_OF_RANGE}) "... in function SetPursuedFaults" for an empty array or an
     *     index outside the fault list
     */
    public native void setPursuedFaults(int[] faultIndices);

    /**
     * The pursued fault when exactly one is pursued, else {@link #NO_FAULT}.
     *
     * @return the fault's index; {@link #NO_FAULT} (-2, returned, not thrown) when none or several
     *     are pursued
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int getPursuedFault();

    /**
     * The indices of the pursued faults.
     *
     * @return the indices in the order they were given; empty when none is pursued
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int[] getPursuedFaults();

    /**
     * The index of the first fault of highest probability; {@link #NO_FAULT} without faults.
     *
     * @return the fault's index; {@link #NO_FAULT} (-2, returned, not thrown) when the fault list is
     *     empty
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int findMostLikelyFault();

    /**
     * The number of faults: the outcomes marked as faults ({@link Network#setFaultOutcome(int, int,
     * boolean)}) of the nodes of the type {@link Network#DIAG_TARGET}, counted when this object was
     * made or last restarted.
     *
     * @return the length of the fault list; the faults are listed by node handle and, within a
     *     node, by outcome index
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int getFaultCount();

    /**
     * The fault at the index; its probability is 0.0 when its node has no valid belief.
     *
     * @param faultIndex the fault's index in the fault list
     * @return the fault, with its present probability and whether it is pursued
     * @throws VELOMException "Invalid fault index " + faultIndex + "; valid indices are 0.." +
     *     (getFaultCount() - 1) (code 0) when the index is outside the fault list
     */
    public native FaultInfo getFault(int faultIndex);

    /**
     * The handle of the fault's node.
     *
     * @param faultIndex the fault's index in the fault list
     * @return the node's handle
     * @throws VELOMException "Invalid fault index " + faultIndex + "; valid indices are 0.." +
     *     (getFaultCount() - 1) (code 0) when the index is outside the fault list
     */
    public native int getFaultNode(int faultIndex);

    /**
     * The identifier of the fault's node.
     *
     * @param faultIndex the fault's index in the fault list
     * @return the node's identifier
     * @throws VELOMException "Invalid fault index " + faultIndex + "; valid indices are 0.." +
     *     (getFaultCount() - 1) (code 0) when the index is outside the fault list
     */
    public native String getFaultNodeId(int faultIndex);

    /**
     * The fault's outcome index (-1 or 1 for an equation node: below or above its nominal range).
     *
     * @param faultIndex the fault's index in the fault list
     * @return the outcome's index, or -1 or 1 for an equation node
     * @throws VELOMException "Invalid fault index " + faultIndex + "; valid indices are 0.." +
     *     (getFaultCount() - 1) (code 0) when the index is outside the fault list
     */
    public native int getFaultOutcome(int faultIndex);

    /**
     * The identifier of the fault's outcome.
     *
     * @param faultIndex the fault's index in the fault list
     * @return the outcome's identifier
     * @throws VELOMException "Invalid fault index " + faultIndex + "; valid indices are 0.." +
     *     (getFaultCount() - 1) (code 0) when the index is outside the fault list; the
     *     outcome is checked as an index of the node, so an equation node's fault below its
     *     nominal range (-1) fails with "Invalid outcome index -1 ..." (code 0)
     */
    public native String getFaultOutcomeId(int faultIndex);

    /**
     * The index of the fault of the node and outcome; fails with the status -2 when it is none.
     *
     * @param node the node's handle
     * @param outcome the outcome's index
     * @return the fault's index in the fault list
     * @throws VELOMException -2 ({@link Status#OUT_OF_RANGE}) "... in function FindFault. Outcome 'ok'
     *     of node 'Battery' is not a fault" when the pair is no fault, a bad handle or outcome index
     *     included (they are not checked first; ". Invalid node handle: " + node for a bad handle)
     */
    public native int getFaultIndex(int node, int outcome);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the node's handle
     * @param outcome the outcome's identifier
     * @return as {@link #getFaultIndex(int, int)}
     * @throws VELOMException as {@link #getFaultIndex(int, int)}; the binding's node and outcome
     *     errors (code 0) when the handle or the identifier names nothing
     */
    public native int getFaultIndex(int node, String outcome);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the node's identifier
     * @param outcome the outcome's index
     * @return as {@link #getFaultIndex(int, int)}
     * @throws VELOMException as {@link #getFaultIndex(int, int)}; "Invalid node identifier: '" +
     *     node + "'" (code 0) when no node has this identifier
     */
    public native int getFaultIndex(String node, int outcome);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the node's identifier
     * @param outcome the outcome's identifier
     * @return as {@link #getFaultIndex(int, int)}
     * @throws VELOMException as {@link #getFaultIndex(int, int)}; the binding's node and outcome
     *     errors (code 0) when an identifier names nothing
     */
    public native int getFaultIndex(String node, String outcome);

    // ---- Session ----

    /**
     * Starts over: clears all evidence of the network, rebuilds the fault list, enters the default
     * outcomes again and rebuilds the unperformed observations; the pursued faults stay.
     *
     * @throws VELOMException only as the class comment says (a closed object); the engine's
     *     status is not reported
     */
    public native void restart();

    /**
     * Brings the fault probabilities up to date and ranks the unperformed observations for the
     * pursued faults. Fails with the status -2 when nothing is pursued or a mandatory observation
     * has no evidence. The order of the results is the one the class comment explains under
     * "Ranking order".
     *
     * @return the unperformed observations, one {@link ObservationInfo} each, sorted by the
     *     absolute value of {@link ObservationInfo#infoValue}, largest first, the markers and NaN
     *     last (with costs the costliest tests may come first: read the sign); and every fault, by
     *     decreasing probability, pursued faults first among equals, one node's faults in outcome
     *     order among equals; a fault whose node has no valid belief carries
     *     {@link #UNDEFINED_PROBABILITY}
     * @throws VELOMException -2 ({@link Status#OUT_OF_RANGE}) "... in function UpdateTestStrengths"
     *     when no fault is pursued (always so on a network without faults; logged as "No fault is
     *     pursued") or a mandatory observation ({@link Network#setMandatory(int, boolean)}) has no
     *     evidence ("Mandatory observations must be instantiated before ranking")
     */
    public native DiagResults update();

    /**
     * The number of observations not yet performed.
     *
     * @return the length of {@link #getUnperformedObservations()}
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int getUnperformedTestCount();

    /**
     * The handles of the observations not yet performed.
     *
     * @return the ranked nodes of the type {@link Network#DIAG_OBSERVATION} without evidence: in
     *     handle order as of the last start or restart, released observations appended
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native int[] getUnperformedObservations();

    /**
     * The identifiers of the observations not yet performed.
     *
     * @return the identifiers of the nodes {@link #getUnperformedObservations()} gives, in the same
     *     order
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native String[] getUnperformedObservationIds();

    /**
     * Whether every mandatory observation has evidence.
     *
     * @return false when an observation node marked mandatory has no evidence, which makes
     *     {@link #update()} fail
     * @throws VELOMException only as the class comment says (a closed object)
     */
    public native boolean mandatoriesInstantiated();

    /**
     * Enters the outcome of the observation as evidence; the node leaves the unperformed observations.
     * Any discrete node is accepted, an observation or not. The results of the last {@link #update()} no longer hold: call it again.
     *
     * @param node the observation node's handle
     * @param outcome the observed outcome's index
     * @throws VELOMException the binding's node and outcome errors (code 0) for a bad handle or
     *     index; the engine's status "... in function InstantiateObservation" when it refuses:
     *     -51 ({@link Status#WRONG_NODE_TYPE}) for an equation node, -4
     *     ({@link Status#INVALID_VALUE}) for a node whose evidence is propagated from other
     *     evidence, or the status with which the node refuses the evidence
     */
    public native void instantiateObservation(int node, int outcome);

    /**
     * The same, naming the outcome by identifier.
     *
     * @param node the observation node's handle
     * @param outcome the observed outcome's identifier
     * @throws VELOMException as {@link #instantiateObservation(int, int)}
     */
    public native void instantiateObservation(int node, String outcome);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the observation node's identifier
     * @param outcome the observed outcome's index
     * @throws VELOMException as {@link #instantiateObservation(int, int)}
     */
    public native void instantiateObservation(String node, int outcome);

    /**
     * The same, naming the node and the outcome by identifiers.
     *
     * @param node the observation node's identifier
     * @param outcome the observed outcome's identifier
     * @throws VELOMException as {@link #instantiateObservation(int, int)}
     */
    public native void instantiateObservation(String node, String outcome);

    /**
     * Clears the observation's evidence; a ranked observation becomes unperformed again, last.
     * Any node is accepted; only a ranked node of the type {@link Network#DIAG_OBSERVATION} joins
     * the unperformed observations. The results of the last {@link #update()} no longer hold.
     *
     * @param node the observation node's handle
     * @throws VELOMException the binding's node error (code 0) for a bad handle; the engine's
     *     status "... in function ReleaseObservation" when the node's value refuses to clear its
     *     evidence
     */
    public native void releaseObservation(int node);

    /**
     * The same, naming the node by identifier.
     *
     * @param node the observation node's identifier
     * @throws VELOMException as {@link #releaseObservation(int)}
     */
    public native void releaseObservation(String node);
}
