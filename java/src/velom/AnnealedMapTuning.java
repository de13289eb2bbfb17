package velom;

/**
 * Tuning of the annealed MAP search. The fields start at the network's defaults; kMAP and kRFC
 * have none and start at 0. The network refuses, and then ignores, a tuning outside
 * 0.5 <= speed <= 0.99, Tmin > 0, kReheat > 0, Tinit > Tmin, numCycle >= 1,
 * iReheatSteps >= 1 and iStopSteps >= iReheatSteps.
 */
public class AnnealedMapTuning {
    public double speed = 0.8;
    public double Tmin = 0.001;
    public double Tinit = 0.99;
    public double kReheat = 0.1;
    public int kMAP;
    public double kRFC;
    public int numCycle = 1;
    public int iReheatSteps = 10;
    public int iStopSteps = 20;
    /** Seed of the search's random generator. */
    public int randSeed;
}
