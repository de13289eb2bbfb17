// Shared set-up of the structure-learning suites: data sets of discrete
// columns "V0", "V1", ... with state names "s0", "s1", ..., sampled networks,
// progress and clock stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "learning/data/dataset.h"
#include "network/network.h"
#include "network/node.h"
#include "support/forward_sampling.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/structure_oracles.h"

namespace velom_test {

// 0 .. n - 1 in a random order (Fisher-Yates).
inline std::vector<int> Shuffled(OracleRandom& random, int n) {
    std::vector<int> order(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k;
    for (int k = n; k > 1; --k) std::swap(order[static_cast<size_t>(k - 1)], order[static_cast<size_t>(random.Index(k))]);
    return order;
}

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

// The records, 3 states a variable, with the given columns made continuous
// (cell + 0.5): the inputs of the refusal cases, -1 marking a missing cell.
inline ZUN_dataset RefusalDataset(const std::vector<std::vector<int>>& records, const std::vector<int>& continuous) {
    ZUN_dataset data = DiscreteDataset(records, std::vector<int>(records[0].size(), 3));
    for (const int v : continuous) {
        std::vector<float> cells;
        for (const auto& r : records) cells.push_back(static_cast<float>(r[static_cast<size_t>(v)]) + 0.5f);
        data.ReplaceWithFloatColumn(v, std::numeric_limits<float>::quiet_NaN(), cells);
    }
    return data;
}

// Forward samples of a seeded random network: the records (variables in the
// oracle's node order), the state counts and the data set.
struct SampledNetwork {
    std::vector<std::vector<int>> records;
    std::vector<int> states;
    ZUN_dataset data;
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
    for (const OracleNode& node : oracle.Nodes()) sampled.states.push_back(node.states);
    sampled.data = DiscreteDataset(sampled.records, sampled.states);
    return sampled;
}

inline int ArcCount(const ZUN_network& net) {
    int count = 0;
    for (int h = 0; h < net.GetNumberOfNodes(); ++h) count += net.GetNode(h)->GetParents().GetSize();
    return count;
}

// Records every report; answers false (cancel) at report number cancelAt.
class CountingProgress : public ZUN_progress {
public:
    explicit CountingProgress(int cancelAt = -1) : cancelAt_(cancelAt) {}
    bool Report(const char* text, double value) override {
        texts.push_back(text ? text : "(null)");
        values.push_back(value);
        return static_cast<int>(values.size()) != cancelAt_;
    }
    std::vector<std::string> texts;
    std::vector<double> values;

private:
    int cancelAt_;
};

// A clock that steps by one second a reading.
inline std::time_t steppingTime = 0;
inline std::time_t SteppingClock() { return steppingTime++; }

// The parent masks of a learned network whose node i is variable i.
inline ParentMasks LearnedMasks(const ZUN_network& net) {
    ParentMasks masks(static_cast<size_t>(net.GetNumberOfNodes()), 0);
    for (int h = 0; h < net.GetNumberOfNodes(); ++h) {
        const ZUN_intArray& parents = net.GetNode(h)->GetParents();
        for (int k = 0; k < parents.GetSize(); ++k) masks[static_cast<size_t>(h)] |= 1u << parents[k];
    }
    return masks;
}

// The checks after a refused learning: the code (returned and logged), the
// last message and the nodes left.
template <class Learn>
void ExpectRefusal(ZUN_network& net, Learn learn, int code, const char* message, int nodesAfter,
                   const std::string& what) {
    EXPECT_EQ(learn(), code) << what;
    EXPECT_EQ(net.Logger().GetLastErrorCode(), code) << what;
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), message) << what;
    EXPECT_EQ(net.GetNumberOfNodes(), nodesAfter) << what;
}

}  // namespace velom_test
