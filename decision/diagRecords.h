// The records diagnosis hands out: one ranked observation with its score and
// the positions of its probability data, and one fault found in a
// probability range.
#pragma once

// The ranking result of one observation. For a ranked candidate with k
// outcomes and m pursued fault outcomes the result data holds, from
// outcomeProbIndex, the k outcome probabilities; from faultProbIndex, k
// groups of the m pursued faults' posteriors, one group per outcome; from
// outcomeGainIndex, the k per-outcome values of the measure. -1: none.
struct ZUN_diagObservationRecord {
    explicit ZUN_diagObservationRecord(int handle = 0) : node(handle) {}

    int node;              // handle; negative for an excluded candidate
    double gain = 0.0;     // the measure before costs; -1.0 when not filled
    double cost = 0.0;
    double strength = 0.0; // the score after costs
    int outcomeProbIndex = -1;
    int faultProbIndex = -1;
    int outcomeGainIndex = -1;
};

// A fault whose probability lies in a range.
struct ZUN_diagFaultInRange {
    int node;
    int outcome;
    int index;  // in the fault list
    double probability;
};
