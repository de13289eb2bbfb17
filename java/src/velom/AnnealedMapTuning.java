package velom;

/**
 * Tuning of the annealed MAP search. The fields start at the network's defaults; kMAP and kRFC
 * have none and start at 0. The network refuses, and then ignores, a tuning outside
 * {@code 0.5 <= speed <= 0.99}, {@code Tmin > 0}, {@code kReheat > 0}, {@code Tinit > Tmin},
 * {@code numCycle >= 1}, {@code iReheatSteps >= 1} and {@code iStopSteps >= iReheatSteps}.
 *
 * <p><b>Seed.</b> {@link Network#annealedMap(int[], AnnealedMapTuning)} seeds its search with
 * {@link #randSeed}, and with 0 when it is given no tuning; {@link Network#mostProbableExplanation()}
 * always seeds with 0. A seed of 0 draws a seed from the clock, so two searches with it may give
 * different assignments; a non-zero seed repeats the same search, and the same result, on the same
 * network and evidence.
 */
public class AnnealedMapTuning {
    /** A tuning at the network's defaults. */
    public AnnealedMapTuning() {
    }

    /** Factor by which the temperature falls at each step. */
    public double speed = 0.8;
    /** Lowest temperature; checked and kept, but the search does not read it. */
    public double Tmin = 0.001;
    /** Start temperature, and the temperature a reheat to 1 or more falls back to. */
    public double Tinit = 0.99;
    /** Weight of the missing score, one minus the best, in the reheat temperature. */
    public double kReheat = 0.1;
    /** Kept with the tuning; the search does not read it. */
    public int kMAP;
    /** Kept with the tuning; the search does not read it. */
    public double kRFC;
    /** Passes over the MAP nodes at each temperature. */
    public int numCycle = 1;
    /** Steps without improvement after which the search reheats. */
    public int iReheatSteps = 10;
    /** Steps without improvement after which the search stops. */
    public int iStopSteps = 20;
    /**
     * Seed of the search's random generator: 0 (the default) takes a seed from the clock, giving a
     * stream that is not reproducible; any other value gives the same stream, and so the same
     * search, each time.
     */
    public int randSeed;
}
