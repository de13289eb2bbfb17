// Unrolling and updating random dynamic networks, against the hand unroller of
// tests/support and the elimination oracle on its network.
#include <algorithm>

#include "dbn_test_util.h"
#include "support/joint_oracle.h"
#include "support/ve_oracle.h"

using namespace dbn_test;

namespace {

// The engine's unrolled network against the hand-built one: ids, parent
// order, targets, plate marks and the map; then the dynamic update's
// posteriors per slice and P(e) against the oracle on the hand-built network,
// which its tables and evidence decide.
void ExpectSameAsHandUnrolled(const DbnDescription& model, const std::string& label, double tolerance) {
    ZUN_network expected, actual, dbn;
    std::vector<std::string> handMap;
    velom_test::HandUnroll(model, expected, handMap);
    velom_test::BuildDbn(dbn, model);
    std::vector<int> map{7};
    ASSERT_EQ(ZUN_OK, dbn.UnrollNetwork(actual, map)) << label;
    ASSERT_EQ(handMap.size(), map.size()) << label;
    for (std::size_t e = 0; e < map.size(); ++e)
        EXPECT_STREQ(handMap[e].c_str(), actual.GetNode(map[e])->GetId()) << label << " map entry " << e;
    ASSERT_EQ(expected.GetNumberOfNodes(), actual.GetNumberOfNodes()) << label;
    const int m = velom_test::MaxOrder(model);
    const int plates = static_cast<int>(map.size()) / model.slices;
    for (int h = expected.GetFirstNode(); h >= 0; h = expected.GetNextNode(h)) {
        const std::string id = label + " " + expected.GetNode(h)->GetId();
        const int a = actual.FindNode(expected.GetNode(h)->GetId());
        ASSERT_GE(a, 0) << id;
        EXPECT_EQ(ParentIds(expected, h), ParentIds(actual, a)) << id;
        EXPECT_EQ(expected.IsTarget(h), actual.IsTarget(a)) << id;
        // The mark of slice s >= m, when 1 <= m < S: owner handle and slice.
        std::string mark;
        for (std::size_t e = static_cast<std::size_t>(plates); e < map.size(); ++e) {
            const int s = static_cast<int>(e) / plates;
            if (map[e] == a && m >= 1 && m < model.slices && s >= m)
                mark = std::to_string(map[e % static_cast<std::size_t>(plates)]) + " " + std::to_string(s);
        }
        const ZUN_propertyList& properties = actual.GetNode(a)->Header().Properties();
        const int at = properties.FindProperty("ZUN_PLATE_NODE");
        EXPECT_EQ(mark, at < 0 ? "" : properties.GetPropertyValue(at)) << id;
    }

    const auto evidence = velom_test::EvidenceFromNetwork(expected);
    const velom_test::OracleResult result = velom_test::VeOracleFromNetwork(expected).Solve(evidence);
    ASSERT_EQ(ZUN_OK, dbn.UpdateBeliefs()) << label << " " << dbn.Logger().GetLastErrorMessage();
    int plateIndex = 0;
    for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i) {
        const velom_test::DbnNode& node = model.nodes[i];
        const bool plate = node.type == ZUN_TEMPORAL_PLATE;
        const ZUN_nodeVal& value = *dbn.GetNode(i)->GetValue();
        const bool target =
            model.targets.empty() || std::find(model.targets.begin(), model.targets.end(), i) != model.targets.end();
        if (target) {
            EXPECT_TRUE(value.IsValueValid()) << label << " " << node.id;
        }
        if (value.IsValueValid()) {
            const std::vector<double> got = ValuesOf(*value.GetMatrix());
            const int rows = plate ? model.slices : 1;
            ASSERT_EQ(static_cast<std::size_t>(rows * node.states), got.size()) << label;
            for (int s = 0; s < rows; ++s) {
                const std::string id = plate ? handMap[s * plates + plateIndex] : node.id;
                const std::vector<double>& want = result.posteriors.at(expected.FindNode(id.c_str()));
                for (int k = 0; k < node.states; ++k)
                    EXPECT_NEAR(want[k], got[s * node.states + k], tolerance) << label << " " << id << " state " << k;
            }
        }
        if (plate) ++plateIndex;
    }
    // With virtual evidence the static network's own computation is the
    // reference (its reading of likelihoods is not the oracle's); else the oracle.
    double want = result.probabilityOfEvidence;
    if (!evidence.likelihoods.empty()) {
        ASSERT_EQ(ZUN_OK, expected.ProbEvidence(want)) << label;
    }
    double p = -1.0;
    ASSERT_EQ(ZUN_OK, dbn.ProbEvidence(p)) << label;
    EXPECT_NEAR(want, p, tolerance * std::max(1.0, want)) << label;
}

}  // namespace

// Small networks (1 to 6 slices) and wide ones (10 to 30 slices).
TEST(DbnUnroll, RandomDynamicNetworksUnrollLikeTheHandUnrollerAndAgreeWithTheOracles) {
    velom_test::RandomDbnOptions wide;
    wide.minSlices = 10;
    wide.maxSlices = 30;
    wide.maxPlates = 3;
    wide.maxArcs = 3;
    wide.evidenceCount = 8;
    const struct {
        std::uint64_t first, last;
        velom_test::RandomDbnOptions options;
        double tolerance;
    } runs[] = {{1, 300, {}, 1e-10}, {1000, 1019, wide, 1e-9}};
    for (const auto& run : runs) {
        for (std::uint64_t seed = run.first; seed <= run.last; ++seed) {
            const std::string label = "seed " + std::to_string(seed);
            ExpectSameAsHandUnrolled(velom_test::RandomDbn(seed, run.options), label, run.tolerance);
            if (HasFailure()) return;
        }
    }
}
