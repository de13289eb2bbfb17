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
 * code.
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
     * @throws VELOMException when the network is null or closed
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

    /** The network this diagnosis works on. */
    public Network getNetwork() {
        return net;
    }

    private native long createNative(Network net);

    private static native void deleteNative(long ptr);

    // ---- Algorithms ----

    /** The code of the algorithm that ranks observations for one pursued fault, a {@link DiagnosisAlgorithm} code. */
    public native int getSingleFaultAlgorithm();

    /** The code of the algorithm that ranks observations for several pursued faults, a {@link DiagnosisAlgorithm} code. */
    public native int getMultiFaultAlgorithm();

    /**
     * Chooses the single-fault algorithm by its {@link DiagnosisAlgorithm} code: 512, 1024 or 2048;
     * another code fails with the status -2 and keeps the present one.
     */
    public native void setSingleFaultAlgorithm(int algorithm);

    /**
     * Chooses the multi-fault algorithm by its {@link DiagnosisAlgorithm} code: 257 to 261, 65, 129,
     * 12, 20, 36, 10, 18 or 34; another code fails with the status -2 and keeps the present one.
     */
    public native void setMultiFaultAlgorithm(int algorithm);

    /** Whether the ranking uses d-separation. */
    public native boolean getDSep();

    /** Switches the use of d-separation in the ranking. */
    public native void setDSep(boolean dSep);

    // ---- Faults ----

    /** Pursues that fault alone. */
    public native void setPursuedFault(int faultIndex);

    /**
     * Pursues these faults; an empty array or an index outside the fault list fails with the
     * status -2 and keeps the present ones.
     */
    public native void setPursuedFaults(int[] faultIndices);

    /** The pursued fault when exactly one is pursued, else {@link #NO_FAULT}. */
    public native int getPursuedFault();

    /** The indices of the pursued faults. */
    public native int[] getPursuedFaults();

    /** The index of the first fault of highest probability; {@link #NO_FAULT} without faults. */
    public native int findMostLikelyFault();

    /** The number of faults. */
    public native int getFaultCount();

    /** The fault at the index; its probability is 0.0 when its node has no valid belief. */
    public native FaultInfo getFault(int faultIndex);

    /** The handle of the fault's node. */
    public native int getFaultNode(int faultIndex);

    /** The identifier of the fault's node. */
    public native String getFaultNodeId(int faultIndex);

    /** The fault's outcome index (-1 or 1 for an equation node: below or above its nominal range). */
    public native int getFaultOutcome(int faultIndex);

    /** The identifier of the fault's outcome. */
    public native String getFaultOutcomeId(int faultIndex);

    /** The index of the fault of the node and outcome; fails with the status -2 when it is none. */
    public native int getFaultIndex(int node, int outcome);

    /** The same, naming the outcome by identifier. */
    public native int getFaultIndex(int node, String outcome);

    /** The same, naming the node by identifier. */
    public native int getFaultIndex(String node, int outcome);

    /** The same, naming the node and the outcome by identifiers. */
    public native int getFaultIndex(String node, String outcome);

    // ---- Session ----

    /**
     * Starts over: clears all evidence of the network, rebuilds the fault list, enters the default
     * outcomes again and rebuilds the unperformed observations; the pursued faults stay.
     */
    public native void restart();

    /**
     * Brings the fault probabilities up to date and ranks the unperformed observations for the
     * pursued faults. Fails with the status -2 when nothing is pursued or a mandatory observation
     * has no evidence.
     */
    public native DiagResults update();

    /** The number of observations not yet performed. */
    public native int getUnperformedTestCount();

    /** The handles of the observations not yet performed. */
    public native int[] getUnperformedObservations();

    /** The identifiers of the observations not yet performed. */
    public native String[] getUnperformedObservationIds();

    /** Whether every mandatory observation has evidence. */
    public native boolean mandatoriesInstantiated();

    /** Enters the outcome of the observation as evidence; the node leaves the unperformed observations. */
    public native void instantiateObservation(int node, int outcome);

    /** The same, naming the outcome by identifier. */
    public native void instantiateObservation(int node, String outcome);

    /** The same, naming the node by identifier. */
    public native void instantiateObservation(String node, int outcome);

    /** The same, naming the node and the outcome by identifiers. */
    public native void instantiateObservation(String node, String outcome);

    /** Clears the observation's evidence; a ranked observation becomes unperformed again, last. */
    public native void releaseObservation(int node);

    /** The same, naming the node by identifier. */
    public native void releaseObservation(String node);
}
