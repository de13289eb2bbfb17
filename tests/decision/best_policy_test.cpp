// The best policy of influence diagrams (influence-diagram algorithm 1): the
// 0/1 indicator of the first undecided decision, against the enumerated
// procedure on generated diagrams, with and without MAU nodes (whose weights
// are folded into the utilities), and the cases a comparison cannot reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "defs/mau.h"
#include "diagram_helpers.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/array_conversions.h"

using namespace decision_test;

namespace {

std::vector<double> Indicator(int states, int choice) {
    std::vector<double> indicator(static_cast<std::size_t>(states), 0.0);
    indicator[static_cast<std::size_t>(choice)] = 1.0;
    return indicator;
}

// Ids of the decisions without evidence, in the network's decision order.
std::vector<std::string> UndecidedDecisions(ZUN_network& net) {
    ZUN_intArray order;
    net.GetDecisionOrder(order);
    std::vector<std::string> ids;
    for (int h : order)
        if (IsDecision(net, h) && !net.GetNode(h)->GetValue()->HasEvidenceOrPropagated())
            ids.push_back(net.GetNode(h)->GetId());
    return ids;
}

// The evidence plus every parent of the first decision of the decision order
// without a finding, at its state in sample (0 when it has none there).
Assignments WithFirstDecisionParentsObserved(ZUN_network& net, Assignments evidence, const Assignments& sample) {
    ZUN_intArray order;
    net.GetDecisionOrder(order);
    const auto first = std::find_if(order.begin(), order.end(), [&](int h) { return IsDecision(net, h); });
    if (first == order.end()) return evidence;
    for (int parent : net.GetNode(*first)->GetParents()) {
        const std::string id = net.GetNode(parent)->GetId();
        const auto has = [&](const auto& finding) { return finding.first == id; };
        if (std::any_of(evidence.begin(), evidence.end(), has)) continue;
        const auto sampled = std::find_if(sample.begin(), sample.end(), has);
        evidence.emplace_back(id, sampled == sample.end() ? 0 : sampled->second);
    }
    return evidence;
}

// A generated diagram, the first decision's parents observed, with the MAU
// nodes added, solved by the best policy; the expected indicator of the first
// undecided decision is empty on a near tie of any decision, which may fall
// either way in floating point.
struct SolvedDiagram {
    ZUN_network net;
    Assignments evidence;
    std::vector<std::string> decisions;
    std::vector<double> indicator;

    SolvedDiagram(const velom_test::RandomDiagram& diagram, const std::vector<velom_test::MauNode>& maus, int bn = 0) {
        const DiagramPlan& plan = diagram.nodes;
        BuildNetwork(plan, net);
        evidence = WithFirstDecisionParentsObserved(net, diagram.evidence, diagram.sample);
        Observe(net, evidence);
        velom_test::InfluenceDiagramOracle oracle(plan, {}, evidence);
        for (const velom_test::MauNode& mau : maus) {
            AddMau(net, mau);
            oracle.AddMau(mau);
        }
        decisions = UndecidedDecisions(net);
        const velom_test::BestPolicyResult expected = oracle.BestPolicyFoldingMau(decisions);
        net.SetDefaultIDAlgorithm(1);
        net.SetDefaultBNAlgorithm(bn);
        const std::string before = Fingerprint(net, false);
        EXPECT_EQ(ZUN_OK, net.UpdateBeliefs());
        // Folding happens in the working copy only.
        EXPECT_EQ(before, Fingerprint(net, false));
        double gap = 1.0;
        for (const std::vector<double>& posterior : expected.posteriors) gap = std::min(gap, TopGap(posterior));
        if (gap >= 1e-9) indicator = Indicator(static_cast<int>(expected.posteriors[0].size()), expected.choices[0]);
    }
};

}  // namespace

// Refused, no value computed and the tables as they were: the forecast
// unobserved; a decision already taken (nothing to solve); MAU nodes without
// one weight per attribute (weights that change with a decision parent's
// choice, expressions).
TEST(BestPolicy, RefusalsAndTies) {
    const DiagramPlan plan = {{"D", Kind::Decision, 3, {}, {}},
                              {"U1", Kind::Utility, 0, {"D"}, {10, 0, 4}},
                              {"U2", Kind::Utility, 0, {"D"}, {0, 4, 1}}};
    const struct {
        DiagramPlan plan;
        Assignments evidence;
        velom_test::MauNode mau;
        std::vector<std::string> expressions;
        int status;
        const char* message;
    } refused[] = {
        {Umbrella(), {}, {}, {}, ZUN_OUT_OF_RANGE, "Can't solve this network using best policy algorithm"},
        {Umbrella(), {{"Forecast", 1}, {"Umbrella", 0}}, {}, {}, ZUN_OUT_OF_RANGE,
         "Error when running Shachter's algorithm"},
        {plan, {}, {"M", {"D"}, {"U1", "U2"}, {0.5, 2, 0.5, 2, 1, 2}, {}}, {}, ZUN_WRONG_NODE_TYPE,
         "Cannot solve this network using SHACHTER's algorithm. MAU node [M] has weights that depend on its decision "
         "parents"},
        {plan, {}, {"M", {}, {"U1", "U2"}, {}, {}}, {"U1+2*U2"}, ZUN_WRONG_NODE_TYPE,
         "Cannot solve this network using SHACHTER's algorithm. MAU node [M] is defined by expressions"},
    };
    for (const auto& row : refused) {
        ZUN_network net;
        BuildNetwork(row.plan, net, row.evidence);
        if (!row.mau.id.empty()) {
            const int m = AddMau(net, row.mau);
            if (!row.expressions.empty()) {
                auto& mau = dynamic_cast<ZUN_mau&>(*net.GetNode(m)->GetDefinition());
                ASSERT_EQ(ZUN_OK, mau.SetExpressions(row.expressions, nullptr));
            }
        }
        net.SetDefaultIDAlgorithm(1);
        const std::string before = Fingerprint(net, false);
        EXPECT_EQ(row.status, net.UpdateBeliefs()) << row.message;
        EXPECT_STREQ(row.message, net.Logger().GetLastErrorMessage());
        EXPECT_FALSE(ValueOf(net, row.plan[0].id).IsValueValid()) << row.message;
        EXPECT_EQ(before, Fingerprint(net, false)) << row.message;
    }
    // Equal maxima mark the later choice.
    for (const auto& [utilities, choice] :
         std::vector<std::pair<std::vector<double>, int>>{{{5, 7, 7}, 2}, {{7, 7, 5}, 1}, {{3, 3, 3}, 2}}) {
        ZUN_network tied;
        BuildNetwork({{"D", Kind::Decision, 3, {}, {}}, {"U", Kind::Utility, 0, {"D"}, utilities}}, tied);
        tied.SetDefaultIDAlgorithm(1);
        ASSERT_EQ(ZUN_OK, tied.UpdateBeliefs());
        EXPECT_EQ(Indicator(3, choice), ValuesAt(tied, "D")) << utilities[0];
    }
}
// Two utility nodes over 10 + 10 roots are merged; one more parent, or 12 +
// 12, is refused, and the arc of assumed order added before stays.
TEST(BestPolicy, MergedUtilityParentLimit) {
    for (const auto& [first, second, status] : std::vector<std::tuple<int, int, int>>{
             {10, 10, ZUN_OK}, {10, 11, ZUN_OUT_OF_RANGE}, {12, 12, ZUN_OUT_OF_RANGE}}) {
        DiagramPlan plan;
        std::vector<std::string> roots;
        for (int i = 0; i < first + second; ++i) {
            roots.push_back("C" + std::to_string(i));
            plan.push_back({roots.back(), Kind::Chance, 2, {}, {0.5 + 0.01 * i, 0.5 - 0.01 * i}});
        }
        plan.push_back({"Early", Kind::Decision, 2, {}, {}});
        plan.push_back({"Late", Kind::Decision, 2, {}, {}});
        std::vector<std::string> a(roots.begin(), roots.begin() + first), b(roots.begin() + first, roots.end());
        a.back() = "Late";  // the decisions count among the parents
        b.back() = "Early";
        // Utilities: the first favours Late = 1, the second Early = 0.
        std::vector<double> ua(std::size_t{1} << first), ub(std::size_t{1} << second);
        for (std::size_t i = 0; i < ua.size(); ++i) ua[i] = static_cast<double>(i & 1);
        for (std::size_t i = 0; i < ub.size(); ++i) ub[i] = static_cast<double>(1 - (i & 1));
        plan.push_back({"UA", Kind::Utility, 0, a, ua});
        plan.push_back({"UB", Kind::Utility, 0, b, ub});
        ZUN_network net;
        BuildNetwork(plan, net);
        net.SetDefaultIDAlgorithm(1);
        EXPECT_EQ(status, net.UpdateBeliefs()) << first << "+" << second;
        EXPECT_TRUE(LogHas(net, ZUN_OUT_OF_RANGE, "Temporal order assumed: node [Early] before node [Late]"));
        const int early = net.FindNode("Early");
        EXPECT_EQ(std::vector<int>{early}, velom_test::ToVector(net.GetNode(net.FindNode("Late"))->GetParents()));
        if (status == ZUN_OK) {
            EXPECT_EQ(Indicator(2, 0), ValuesAt(net, "Early"));
        } else {
            EXPECT_STREQ("Cannot solve this network using SHACHTER's algorithm. Error while merging utility nodes "
                         "(too many parents)",
                         net.Logger().GetLastErrorMessage());
            EXPECT_FALSE(ValueOf(net, "Early").IsValueValid());
        }
    }
}

namespace {

// MAU nodes over the utilities of a generated diagram, by shape: one over
// all; one over some (the rest stay childless); one over two and a second
// over it and every utility (the first utility listed twice); one over all
// with the first decision as a decision parent and the same weights for
// each of its choices.
std::vector<velom_test::MauNode> MauNodesFor(const DiagramPlan& plan, std::uint64_t seed) {
    const std::vector<std::string> utilities = IdsOf(plan, Kind::Utility), decisions = IdsOf(plan, Kind::Decision);
    const auto weight = [seed](std::size_t i) { return 2.0 * std::sin(1.7 * static_cast<double>(seed) + 2.3 * i); };
    const auto over = [&](const std::string& id, std::vector<std::string> attributes) {
        velom_test::MauNode mau{id, {}, attributes, {}, {}};
        for (std::size_t i = 0; i < attributes.size(); ++i) mau.weights.push_back(weight(i + id.size()));
        return mau;
    };
    switch (seed % 4) {
        case 0:
            return {over("M", utilities)};
        case 1:
            return {over("M", std::vector<std::string>(utilities.begin(), utilities.end() - 1))};
        case 2: {
            std::vector<std::string> outer = utilities;
            outer[1] = "Inner";
            return {over("Inner", {utilities[0], utilities[1]}), over("Outer", outer)};
        }
        default: {
            velom_test::MauNode mau = over("M", utilities);
            mau.decisions = {decisions[0]};
            const std::vector<double> row = mau.weights;
            mau.weights.clear();
            for (const auto& node : plan)
                if (node.id == decisions[0])
                    for (int choice = 0; choice < node.states; ++choice)
                        mau.weights.insert(mau.weights.end(), row.begin(), row.end());
            return {mau};
        }
    }
}

}  // namespace

// Without MAU nodes, and with MAU nodes that fold their weights into their
// attributes' tables before the utilities are merged (the enumerated procedure
// folds them itself); each tenth seed again with other Bayesian algorithms.
TEST(BestPolicy, GeneratedDiagramsAgainstTheEnumeratedProcedure) {
    const struct {
        const char* what;
        bool mau;
        velom_test::RandomDiagramOptions options;
        std::uint64_t seeds;
        int compared;
    } sweeps[] = {
        {"without MAU nodes", false, {}, 300, 280},
        {"with MAU nodes", true, SeveralUtilityOptions(), 200, 150},
    };
    for (const auto& sweep : sweeps) {
        int compared = 0;
        for (std::uint64_t seed = 1; seed <= sweep.seeds; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " " + sweep.what);
            const velom_test::RandomDiagram diagram = velom_test::MakeRandomDiagram(sweep.options, seed);
            const std::vector<velom_test::MauNode> maus =
                sweep.mau ? MauNodesFor(diagram.nodes, seed) : std::vector<velom_test::MauNode>{};
            SolvedDiagram solved(diagram, maus);
            if (solved.indicator.empty()) continue;
            ++compared;
            const std::string& first = solved.decisions[0];
            EXPECT_EQ(solved.indicator, ValuesAt(solved.net, first));
            // Outside the findings only the indicator is valid.
            for (int h = solved.net.GetFirstNode(); h >= 0; h = solved.net.GetNextNode(h)) {
                const ZUN_node& node = *solved.net.GetNode(h);
                if (node.GetValue()->HasEvidenceOrPropagated()) continue;
                EXPECT_EQ(node.GetId() == first, node.GetValue()->IsValueValid()) << node.GetId();
            }
            if (seed % 10 != 0) continue;
            for (int bn : {11, 12}) {
                SolvedDiagram again(diagram, maus, bn);
                EXPECT_EQ(solved.indicator, ValuesAt(again.net, first)) << bn;
            }
        }
        EXPECT_GE(compared, sweep.compared) << sweep.what;
    }
}
