// Data sets for the structure-learning suites: discrete columns "V0", "V1",
// ... filled from records of state indices, with state names "s0", "s1", ...
// so that the learners see every variable's state count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "learning/data/dataset.h"
#include "network/network.h"
#include "network/node.h"
#include "support/forward_sampling.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/structure_oracles.h"

namespace velom_test {

// records[r][v] is the state of variable v in record r; states[v] its state count.
inline ZUN_dataset DiscreteDataset(const std::vector<std::vector<int>>& records, const std::vector<int>& states) {
    ZUN_dataset data;
    for (size_t v = 0; v < states.size(); ++v) {
        data.AddIntVariable("V" + std::to_string(v), -1);
        std::vector<std::string> names;
        for (int s = 0; s < states[v]; ++s) names.push_back("s" + std::to_string(s));
        data.SetStateNames(static_cast<int>(v), names);
    }
    data.SetNumberOfRecords(static_cast<int>(records.size()));
    for (size_t r = 0; r < records.size(); ++r)
        for (size_t v = 0; v < states.size(); ++v)
            data.SetIntValue(static_cast<int>(v), static_cast<int>(r), records[r][v]);
    return data;
}

// Forward samples of a seeded random network: the records (variables in the
// oracle's node order), the state counts and the true parent masks.
struct SampledNetwork {
    std::vector<std::vector<int>> records;
    std::vector<int> states;
    ParentMasks truth;
};

inline SampledNetwork SampleRandomNetwork(std::uint64_t seed, int nodes, int records, int maxParents = 2) {
    ZUN_network net;
    RandomNetworkOptions options;
    options.nodeCount = nodes;
    options.maxParents = maxParents;
    options.minStates = 2;
    options.maxStates = 3;
    BuildRandomNetwork(net, options, seed);
    const JointOracle oracle = JointOracleFromNetwork(net);
    SampledNetwork sampled;
    sampled.records = ForwardSample(oracle, records, seed * 7919 + 1);
    for (const OracleNode& node : oracle.Nodes()) {
        sampled.states.push_back(node.states);
        std::uint32_t mask = 0;
        for (const int parent : node.parents) mask |= 1u << oracle.IndexOf(parent);
        sampled.truth.push_back(mask);
    }
    return sampled;
}

// The counts of a family in table layout: one dimension per parent in the
// given order, the node's states last.
inline std::vector<double> FamilyCounts(const std::vector<std::vector<int>>& records, const std::vector<int>& states,
                                        int node, const ZUN_intArray& parents) {
    size_t rows = 1;
    for (int k = 0; k < parents.GetSize(); ++k) rows *= static_cast<size_t>(states[static_cast<size_t>(parents[k])]);
    const size_t r = static_cast<size_t>(states[static_cast<size_t>(node)]);
    std::vector<double> counts(rows * r, 0.0);
    for (const std::vector<int>& record : records) {
        size_t row = 0;
        for (int k = 0; k < parents.GetSize(); ++k)
            row = row * static_cast<size_t>(states[static_cast<size_t>(parents[k])]) +
                  static_cast<size_t>(record[static_cast<size_t>(parents[k])]);
        counts[row * r + static_cast<size_t>(record[static_cast<size_t>(node)])] += 1.0;
    }
    return counts;
}

// The parent masks of a learned network whose node i is variable i.
inline ParentMasks LearnedMasks(const ZUN_network& net) {
    ParentMasks masks(static_cast<size_t>(net.GetNumberOfNodes()), 0);
    for (int h = 0; h < net.GetNumberOfNodes(); ++h) {
        const ZUN_intArray& parents = net.GetNode(h)->GetParents();
        for (int k = 0; k < parents.GetSize(); ++k) masks[static_cast<size_t>(h)] |= 1u << parents[k];
    }
    return masks;
}

// Everything a learner must leave alone in the caller's data set.
inline void ExpectSameDataset(const ZUN_dataset& actual, const ZUN_dataset& expected, const std::string& what) {
    ASSERT_EQ(actual.GetNumberOfVariables(), expected.GetNumberOfVariables()) << what;
    ASSERT_EQ(actual.GetNumberOfRecords(), expected.GetNumberOfRecords()) << what;
    ASSERT_EQ(actual.HasRecordIndex(), expected.HasRecordIndex()) << what;
    if (expected.HasRecordIndex()) {
        EXPECT_EQ(*actual.GetRecordIndex(), *expected.GetRecordIndex()) << what;
    }
    for (int v = 0; v < expected.GetNumberOfVariables(); ++v) {
        EXPECT_EQ(actual.GetVariableId(v), expected.GetVariableId(v)) << what;
        EXPECT_EQ(actual.IsDiscrete(v), expected.IsDiscrete(v)) << what;
        EXPECT_EQ(actual.GetStateNames(v), expected.GetStateNames(v)) << what;
        if (expected.IsDiscrete(v))
            EXPECT_EQ(actual.IntColumn(v), expected.IntColumn(v)) << what << " variable " << v;
        else
            for (size_t r = 0; r < expected.FloatColumn(v).size(); ++r) {
                const float x = actual.FloatColumn(v)[r], y = expected.FloatColumn(v)[r];
                EXPECT_TRUE(x == y || (x != x && y != y)) << what << " variable " << v << " record " << r;
            }
    }
}

}  // namespace velom_test
