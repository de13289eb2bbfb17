// The reference for discrete networks too large to enumerate (tens to hundreds
// of nodes): plain variable elimination over factor tables. Each node's table
// becomes a factor, hard and controlled evidence cut the factors down to the
// observed states, virtual evidence adds a factor over its node, and the free
// variables are summed out one at a time in a greedy min-fill order (ties to
// the smaller product of state counts, then to the earlier node). Every
// posterior comes from its own elimination of all the other variables.
//
// The evidence means exactly what it means to JointOracle (joint_oracle.h):
// a controlled node's table is replaced by the point mass on its state.
#pragma once

#include <utility>
#include <vector>

#include "support/joint_oracle.h"

class ZUN_network;

namespace velom_test {

class VeOracle : public OracleModel {
public:
    VeOracle() = default;
    explicit VeOracle(OracleModel model) : OracleModel(std::move(model)) {}

    // Sum of the joint (times the likelihoods) over the assignments that agree
    // with the evidence; 1 without evidence.
    double ProbabilityOfEvidence(const OracleEvidence& evidence = {}) const;
    // P(node = s | evidence); throws std::domain_error when P(e) is 0.
    std::vector<double> Marginal(int key, const OracleEvidence& evidence = {}) const;
    // Every node's posterior and P(e); throws std::domain_error when P(e) is 0.
    OracleResult Solve(const OracleEvidence& evidence = {}) const;

    // The keys of the nodes without hard or controlled evidence in the order
    // they are summed out, and the entry count of the largest factor that
    // order makes when every one of them is eliminated: to see why a case is
    // slow.
    std::vector<int> EliminationOrder(const OracleEvidence& evidence = {}) const;
    double LargestFactorSize(const OracleEvidence& evidence = {}) const;
};

// The network's discrete chance nodes keyed by handle (see OracleModelFromNetwork).
VeOracle VeOracleFromNetwork(ZUN_network& network);

}  // namespace velom_test
