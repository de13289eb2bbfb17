// Bayesian Search: structure and parameters of a discrete network learned
// from a data set by restarted hill climbing over the family score, or by
// Greedy Thick Thinning, under background knowledge. ZUN_bayesianSearch is the
// option record; ZUN_bs::Learn runs one learning.
#pragma once

#include <cstdint>
#include <vector>

#include "learning/structure/bayesianSearchState.h"
#include "learning/structure/bkKnowledge.h"

class ZUN_dataset;
class ZUN_network;
class ZUN_progress;

class ZUN_bayesianSearch {
public:
    int maxParents = 5;
    // Seconds after which no further restart begins; 0 or less: no limit.
    int maxSearchTime = 0;
    int iterationCount = 20;
    double linkProbability = 0.1;
    double priorLinkProbability = 0.001;
    int priorSampleSize = 50;
    // 0: a seed from the clock.
    int randSeed = 0;
    bool greedyThickThinning = false;
    // Handed to the counting tree when not 0 (units of 65,536 entries).
    std::uint64_t sizeLimit = 2048;
    bool layoutResult = true;
    ZUN_bkKnowledge bkKnowledge;
    // The clock of the time limit; null means TimeNow.
    ZUN_learningClock clock = nullptr;

    // 0, or ZUN_GENERAL_ERROR after logging the first failing check on the network's log.
    int CheckData(ZUN_network& network, const ZUN_dataset& data) const;
    // The V x V arc codes [from][to] (0 free, 1 forced, 2 forbidden) from the
    // background knowledge, whose indices are data set columns; empty when it
    // holds no forced or forbidden arc and no tier.
    void BuildArcConstraints(const ZUN_dataset& data, std::vector<std::uint8_t>& constraints) const;
};

class ZUN_bs {
public:
    // 0; ZUN_GENERAL_ERROR for a data, background-knowledge or matching error (logged);
    // ZUN_CANCELLED cancelled; or the parameter estimation's status. The caller's data
    // set is not changed: the learner works on a copy.
    static int Learn(const ZUN_bayesianSearch& options, const ZUN_dataset& data, ZUN_network& net,
                     ZUN_progress* progress, double* score, int* bestRestart, double* logLikelihood);
};
