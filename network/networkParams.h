// Parameter blocks a network stores for the sampling and annealing algorithms,
// with their defaults, validity tests and equality.
#pragma once

// Tuning of the evidence pre-propagation importance sampler. Names follow the
// attributes under which the XML format stores them.
struct ZUN_episParams {
    int proplen = 5;
    int numstates1 = 5;
    int numstates2 = 8;
    int numstates3 = 20;
    double eps1 = 0.006;
    double eps2 = 0.0001;
    double eps3 = 5e-05;
    double eps4 = 5e-05;

    // Back to the defaults above.
    void SetDefaults();
    // proplen >= 1, numstates1 < numstates2 < numstates3, eps1 >= eps2 >= eps3.
    bool IsValid() const;
    bool operator==(const ZUN_episParams& other) const;
    bool operator!=(const ZUN_episParams& other) const { return !(*this == other); }
};

// Parameters of annealed MAP and MPE search. kMAP and kRFC get no default:
// callers fill the whole block before use; they start at 0 here.
struct ZUN_annealedMapTuning {
    double speed = 0.8;
    double Tmin = 0.001;
    double Tinit = 0.99;
    double kReheat = 0.1;
    int kMAP = 0;
    double kRFC = 0.0;
    int numCycle = 1;
    int iReheatSteps = 10;
    int iStopSteps = 20;

    // Back to the defaults; kMAP and kRFC are left as they are.
    void SetDefaults();
    // 0.5 <= speed <= 0.99, Tmin > 0, kReheat > 0, Tinit > 0 and Tinit > Tmin,
    // numCycle >= 1, iReheatSteps >= 1, iStopSteps >= iReheatSteps.
    bool IsValid() const;
};
