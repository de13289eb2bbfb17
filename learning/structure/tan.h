// TAN: a tree-augmented naive Bayes classifier learned from a fully observed
// discrete data set. The class variable is a parent of every other variable;
// the others are joined by the maximum-weight spanning tree of their
// conditional mutual information given the class, directed away from a root
// drawn at random.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "learning/structure/learningClock.h"
#include "learning/structure/spanningTree.h"

class ZUN_dataset;
class ZUN_network;
class ZUN_progress;

class ZUN_tan {
public:
    std::string classVariableId;
    // Seconds; 0 or less: no limit.
    int maxSearchTime = 0;
    // Seed of the root draw; 0: from the clock.
    int randSeed = 0;
    // Handed to the counting tree when not 0.
    std::uint64_t sizeLimit = 2048;
    // The clock of the time limit; null means TimeNow.
    ZUN_learningClock clock = nullptr;

    // 0; ZUN_ILLEGAL_IDENTIFIER for a class id the data set lacks; ZUN_GENERAL_ERROR for a failed data check;
    // ZUN_CANCELLED cancelled or out of time; or the matching's or the estimation's
    // status. The caller's data set is not changed: the learner works on a
    // copy. net should be empty.
    int Learn(const ZUN_dataset& data, ZUN_network& net, ZUN_progress* progress, double* logLikelihood) const;
    // 0 with the class column, or the code of the first failing check (logged):
    // ZUN_ILLEGAL_IDENTIFIER and ZUN_GENERAL_ERROR for the data, ZUN_OUT_OF_MEMORY (OUT OF MEMORY) for two variables whose
    // table with the class would pass the counting tree's table limit.
    int CheckData(ZUN_network& net, const ZUN_dataset& data, int& classIndex) const;
    // One edge per ordered pair of distinct non-class variables: N times
    // their conditional mutual information given the class, in bits.
    void ComputeMutualInformation(const ZUN_dataset& data, int classIndex, std::vector<ZUN_mstEdge>& edges) const;
    // The tree's edges directed away from the root, then class -> every other variable.
    void BuildNetwork(std::vector<ZUN_mstEdge> tree, const ZUN_dataset& data, ZUN_network& net, int classIndex,
                      int seed) const;
};
