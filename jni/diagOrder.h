// The order in which a diagnostic network's update hands its faults and
// observations to Java, and the records it sorts.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/numbers.h"

// Stands for the probability of a fault whose node has no valid belief:
// 5 x 2^-1022, a value no probability the engine computes takes.
constexpr double kUndefinedProbabilityMarker = 5 * DBL_MIN;

struct DiagFaultEntry {
    int index;
    int node;
    int outcome;
    double probability;
    bool pursued;
};

struct DiagObservationEntry {
    int node;
    double measure;
    double cost;
    double rankingValue;
    int outcomeProbabilitiesOffset;
    int faultProbabilitiesOffset;
    int outcomeChangesOffset;
};

// Higher probability first (the undefined marker counting as -1); among equal
// probabilities pursued faults first; then in fault-index order, which within
// one node is outcome order.
inline bool FaultComesFirst(const DiagFaultEntry& a, const DiagFaultEntry& b) {
    const auto ranked = [](double p) { return p == kUndefinedProbabilityMarker ? -1.0 : p; };
    const double pa = ranked(a.probability);
    const double pb = ranked(b.probability);
    if (pa > pb) return true;
    if (pb > pa) return false;
    if (a.pursued != b.pursued) return a.pursued;
    return a.index < b.index;
}

// Ranking values that are ordinary numbers first, by decreasing absolute
// value; then the undefined marker, the not-available marker and NaN, in that
// order, each class keeping its own order.
inline int RankingClass(double value) {
    if (std::isnan(value)) return 3;
    if (value == ZUN_NOT_AVAILABLE_MARKER) return 2;
    if (value == kUndefinedProbabilityMarker) return 1;
    return 0;
}

inline bool ObservationComesFirst(const DiagObservationEntry& a, const DiagObservationEntry& b) {
    const int ca = RankingClass(a.rankingValue);
    const int cb = RankingClass(b.rankingValue);
    if (ca != cb) return ca < cb;
    return ca == 0 && std::fabs(a.rankingValue) > std::fabs(b.rankingValue);
}

inline void SortDiagEntries(std::vector<DiagFaultEntry>& faults, std::vector<DiagObservationEntry>& observations) {
    std::stable_sort(faults.begin(), faults.end(), FaultComesFirst);
    std::stable_sort(observations.begin(), observations.end(), ObservationComesFirst);
}
