// The best-policy procedure of influence-diagram algorithm 1, written out by
// enumeration over a generated diagram: decisions are free roots of weight
// 1/|D|, the utilities' sum normalised onto [0, 1] is the probability U' of
// a "satisfied" event, and from the last decision to the first each one's
// posterior P(D = d | satisfied, evidence) (later decisions fixed at their
// choice) picks the last of its largest entries.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "random_diagrams.h"

namespace velom_test {

struct BestPolicyResult {
    // By decision, in the given order: the posterior and the choice.
    std::vector<std::vector<double>> posteriors;
    std::vector<int> choices;
};

// decisions: the undecided decisions in the order the solver takes them
// (earliest first); evidence: (node id, outcome) findings.
BestPolicyResult EnumerateBestPolicy(const std::vector<DiagramNode>& nodes,
                                     const std::vector<std::pair<std::string, int>>& evidence,
                                     const std::vector<std::string>& decisions);

}  // namespace velom_test
