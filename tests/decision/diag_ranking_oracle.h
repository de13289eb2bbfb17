// What a ranking of observations must give, computed from the model alone:
// posteriors from the joint oracle, costs read from the model's cost tables
// with the test groups' set-up costs added by hand, each measure by its
// definition.
#pragma once

#include <utility>
#include <vector>

#include "decision/diagRecords.h"
#include "network/network.h"

class ZUN_diagNetwork;

namespace decision_test {

struct ExpectedRanking {
    std::vector<ZUN_diagObservationRecord> records;
    std::vector<double> data;
};

struct RankingRequest {
    std::vector<int> candidates;               // the unperformed list
    std::vector<std::pair<int, int>> pursued;  // (node, outcome) of the pursued faults
    int code = 512;
    bool dSep = false;
    double alpha = 1.0;
};

// The nodes a path of ordinary arcs leads to from h, walked along the
// model's child lists.
std::vector<int> Descendants(ZUN_network& model, int h);

// Single-fault codes 512, 1024 and 2048 (every pursued fault on one node).
ExpectedRanking ExpectedSingleFaultRanking(ZUN_network& model, const RankingRequest& request);

// The multi-fault codes (pursued faults on several nodes); the trial
// network's cost tables are taken to be the model's (no single-fault
// ranking before).
ExpectedRanking ExpectedMultiFaultRanking(ZUN_network& model, const RankingRequest& request);

// Every record field and result datum of the diagnostic network's last
// ranking against the expected ones (doubles to 1e-10, indices exactly).
void ExpectRanking(const ExpectedRanking& expected, const ZUN_diagNetwork& diagnosis);

}  // namespace decision_test
