// Instance counts: random networks with sampled records, against a direct
// count whose open states come from JointOracle posteriors; the refusals.

#include <algorithm>
#include <functional>

#include "core/status.h"
#include "dataset_text.h"
#include "learning/data/instanceCounts.h"

namespace {

using namespace dataset_test;

// The counts written out: per record the present matched cells, and when the
// record leaves some node open the first most probable state of every open
// node under the oracle; then each node's row from its parents' states.
std::map<int, std::vector<int>> DirectCounts(const velom_test::JointOracle& oracle, const ZUN_dataset& data,
                                             const std::vector<ZUN_dataMatch>& matching) {
    // One vector per node, with one row per configuration of its parents: the product of their
    // state counts. A node with no parents gets a single row, and parents with 2 and 3 states give
    // 6 rows.
    std::map<int, std::vector<int>> counts;
    for (const velom_test::OracleNode& node : oracle.Nodes()) {
        size_t rows = 1;
        for (const int p : node.parents) rows *= static_cast<size_t>(oracle.GetStateCount(p));
        counts[node.key].assign(rows, 0);
    }
    // If two matching entries name the same node, the later entry's cell overwrites the earlier
    // one in the evidence.
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
        velom_test::OracleEvidence evidence;
        for (const ZUN_dataMatch& m : matching)
            if (!data.IsMissing(m.column, r)) evidence.states[m.node] = data.GetIntValue(m.column, r);
        std::map<int, int> state = evidence.states;
        // The oracle is consulted only when the matched cells leave some node without a state. A
        // fully observed record is counted as it stands.
        if (state.size() < oracle.Nodes().size()) {
            const velom_test::OracleResult result = oracle.Solve(evidence);
            // max_element returns the first maximum, so ties go to the lowest state. Only nodes
            // with no observed cell take this state.
            for (const auto& [key, posterior] : result.posteriors)
                if (evidence.states.count(key) == 0)
                    state[key] = static_cast<int>(std::max_element(posterior.begin(), posterior.end()) -
                                                  posterior.begin());
        }
        for (const velom_test::OracleNode& node : oracle.Nodes()) {
            size_t row = 0;
            // Mixed radix, with the first parent most significant. For parents with 2 and 3 states
            // in states 1 and 2, the row is 1*3+2 = 5.
            for (const int p : node.parents) row = row * static_cast<size_t>(oracle.GetStateCount(p)) + state.at(p);
            ++counts[node.key][row];
        }
    }
    return counts;
}

TEST(InstanceCounts, RandomNetworksAgreeWithDirectCount) {
    int open = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SampledNetwork s(2 + static_cast<int>(seed % 6), seed, 40, seed * 31, seed % 2 == 0 ? 0.0 : 0.25);
        // Dropping the first entry leaves one node that no record observes, so every record goes
        // through the oracle.
        if (seed % 4 == 3) s.matching.erase(s.matching.begin());  // a node no entry covers
        const std::map<int, std::vector<int>> expected = DirectCounts(s.oracle, s.data, s.matching);
        ZUN_instanceCounts counts;
        ASSERT_EQ(counts.Calculate(s.net, s.data, s.matching), 0);
        // One slot per handle up to the last one, deleted handles included.
        ASSERT_EQ(counts.GetNumberOfHandles(), s.net.GetLastNode() + 1);
        for (const auto& [h, rows] : expected) {
            EXPECT_EQ(counts.GetNodeCounts(h), rows) << s.net.GetNode(h)->GetId();
            // Counts the node comparisons from seeds whose records can leave a node open: odd
            // seeds, or seeds with an unmatched node.
            open += seed % 2 == 1 || seed % 4 == 3;
        }
        EXPECT_FALSE(s.net.HasEvidence());  // the work happens on a copy
    }
    // Requires that the open-state path was exercised many times, not just once or twice.
    EXPECT_GT(open, 50);
}

TEST(InstanceCounts, UniformCountsAndRefusals) {
    ZUN_network net;
    const int a = AddNode(net, "A", 2);
    const int gone = AddNode(net, "Gone", 2);
    const int t = net.AddNode(ZUN_TRUTHTABLE, "T");
    const int b = AddNode(net, "B", 3, {a, t});
    ASSERT_EQ(net.AddArc(a, t), 0);
    ASSERT_EQ(net.DeleteNode(gone), 0);
    ZUN_instanceCounts counts;
    ASSERT_EQ(counts.SetUniform(net, 5), 0);
    // The handles are A=0, Gone=1 (deleted, so no rows), T=2 with parent A (2 rows), and B=3 with
    // parents A and T (2×2 rows).
    const std::vector<std::vector<int>> uniform = {{5}, {}, {5, 5}, {5, 5, 5, 5}};
    for (int h = 0; h < 4; ++h) EXPECT_EQ(counts.GetNodeCounts(h), uniform[static_cast<size_t>(h)]) << h;
    // -1, the deleted handle and 4 (one past the last handle) are all refused.
    for (const int bad : {-1, gone, 4}) EXPECT_EQ(counts.SetNodeCount(bad, 2), ZUN_OUT_OF_RANGE) << bad;
    ASSERT_EQ(counts.SetNodeCount(b, 2), 0);
    EXPECT_EQ(counts.GetNodeCounts(b), (std::vector<int>{2, 2, 2, 2}));

    // No records: every count 0.
    ZUN_dataset none = Columns({{"A", {}}, {"T", {}}, {"B", {}}});
    ASSERT_EQ(counts.Calculate(net, none, {{a, 0, 0}, {t, 0, 1}, {b, 0, 2}}), 0);
    EXPECT_EQ(counts.GetNodeCounts(b), (std::vector<int>{0, 0, 0, 0}));

    // A noisy-MAX node: -51 from every entry, no vectors left.
    ASSERT_GE(net.AddNode(ZUN_NOISY_MAX, "Y"), 0);
    ZUN_network one;
    AddNode(one, "A", 2);
    const std::function<int()> calls[] = {[&] { return counts.Rebuild(net); },
                                          [&] { return counts.SetUniform(net, 1); },
                                          [&] { return counts.Calculate(net, none, {{a, 0, 0}}); }};
    for (const auto& call : calls) {
        // The counts are refilled from a valid network before each call, so an empty result shows
        // that the failing call itself cleared them.
        ASSERT_EQ(counts.SetUniform(one, 1), 0);
        EXPECT_EQ(call(), ZUN_WRONG_NODE_TYPE);
        EXPECT_EQ(counts.GetNumberOfHandles(), 0);
    }
}

}  // namespace
