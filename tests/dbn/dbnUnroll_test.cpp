// Unrolling and updating dynamic networks, against the hand unroller of
// tests/support and the enumeration and elimination oracles on its network.
#include <algorithm>
#include <array>
#include <cmath>

#include "dbn_test_util.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/ve_oracle.h"

using namespace dbn_test;

namespace {

// Posteriors per slice and P(e) of the dynamic update against an oracle on
// the hand-unrolled network.
template <typename Oracle>
void ExpectSameBeliefs(const DbnDescription& model, const Oracle& oracle, HandUnrolling& hand,
                       const std::string& label, double tolerance) {
    ZUN_network dbn;
    velom_test::BuildDbn(dbn, model);
    const auto evidence = velom_test::EvidenceFromNetwork(hand.net);
    const velom_test::OracleResult result = oracle.Solve(evidence);
    ASSERT_EQ(ZUN_OK, dbn.UpdateBeliefs()) << label << " " << dbn.Logger().GetLastErrorMessage();
    const int plates = static_cast<int>(hand.map.size()) / model.slices;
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
                const std::string id = plate ? hand.map[s * plates + plateIndex] : node.id;
                const std::vector<double>& want = result.posteriors.at(hand.net.FindNode(id.c_str()));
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
        ASSERT_EQ(ZUN_OK, hand.net.ProbEvidence(want)) << label;
    }
    double p = -1.0;
    ASSERT_EQ(ZUN_OK, dbn.ProbEvidence(p)) << label;
    EXPECT_NEAR(want, p, tolerance * std::max(1.0, want)) << label;
}

double JointSize(ZUN_network& net) {
    double size = 1.0;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (net.GetNode(h)->GetValue()->GetEvidence() < 0)
            size *= net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
    return size;
}

}  // namespace

// Small networks are enumerated, larger and wide ones (10 to 30 slices) eliminated.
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
        double jointLimit, tolerance;
        int minJoint, minEliminated;
    } runs[] = {{1, 300, {}, 65536.0, 1e-10, 100, 10}, {1000, 1019, wide, 0.0, 1e-9, -1, 19}};
    for (const auto& run : runs) {
        int joint = 0, eliminated = 0;
        for (std::uint64_t seed = run.first; seed <= run.last; ++seed) {
            const DbnDescription model = velom_test::RandomDbn(seed, run.options);
            const std::string label = "seed " + std::to_string(seed);
            HandUnrolling hand(model);
            ZUN_network dbn;
            velom_test::BuildDbn(dbn, model);
            ExpectSameUnrolling(dbn, model, hand, label);
            if (JointSize(hand.net) <= run.jointLimit) {
                ++joint;
                ExpectSameBeliefs(model, velom_test::JointOracleFromNetwork(hand.net), hand, label, run.tolerance);
            } else {
                ++eliminated;
                ExpectSameBeliefs(model, velom_test::VeOracleFromNetwork(hand.net), hand, label, run.tolerance);
            }
            if (HasFailure()) return;
        }
        EXPECT_GT(joint, run.minJoint) << "most small cases are enumerated";
        EXPECT_GT(eliminated, run.minEliminated);
    }
}

// A hidden two-state chain with one observed child per slice, against the
// forward-backward recursion.
TEST(DbnUnroll, LongHiddenChainAgreesWithForwardBackward) {
    const int slices = 500;
    const double prior[2] = {0.6, 0.4};
    const double move[2][2] = {{0.9, 0.1}, {0.25, 0.75}};
    const double emit[2][3] = {{0.7, 0.2, 0.1}, {0.1, 0.3, 0.6}};
    DbnDescription model;
    model.slices = slices;
    model.nodes = {{"Hidden", ZUN_TEMPORAL_PLATE, 2, {}, {prior[0], prior[1]}},
                   {"Seen", ZUN_TEMPORAL_PLATE, 3, {0}, std::vector<double>(&emit[0][0], &emit[0][0] + 6)}};
    model.arcs = {{0, 0, 1}};
    model.temporalTables[{0, 1}] = std::vector<double>(&move[0][0], &move[0][0] + 4);
    std::vector<std::array<double, 2>> weight(slices, {1.0, 1.0});
    velom_test::OracleRandom random(77);
    for (int s = 0; s < slices; ++s) {
        if (random.Chance(0.2)) continue;  // some slices unobserved
        const int seen = model.states[{1, s}] = random.Index(3);
        weight[s] = {emit[0][seen], emit[1][seen]};
    }
    ZUN_network net;
    velom_test::BuildDbn(net, model);
    std::vector<double> posterior;
    const double logEvidence = ForwardBackward(prior, move, weight, posterior);
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs()) << net.Logger().GetLastErrorMessage();
    const std::vector<double> rows = ValuesOf(*net.GetNode(0)->GetValue()->GetMatrix());
    ASSERT_EQ(static_cast<std::size_t>(2 * slices), rows.size());
    for (int s = 0; s < slices; ++s) EXPECT_NEAR(posterior[s], rows[2 * s], 1e-9) << "slice " << s;
    double p = 0.0;
    ASSERT_EQ(ZUN_OK, net.ProbEvidence(p));
    EXPECT_NEAR(logEvidence, std::log(p), 1e-8);
}
