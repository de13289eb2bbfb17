// The best policy of influence diagrams (influence-diagram algorithm 1): the
// 0/1 indicator of the first undecided decision, against the enumerated
// procedure on generated diagrams, with and without MAU nodes (whose weights
// are folded into the utilities), against policy evaluation with MAU nodes of
// every form, by hand, and the cases a comparison cannot reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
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
#include "support/random_networks.h"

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
// unobserved; a decision already taken (nothing to solve).
TEST(BestPolicy, RefusalsAndTies) {
    const struct {
        DiagramPlan plan;
        Assignments evidence;
        int status;
        const char* message;
    } refused[] = {
        {Umbrella(), {}, ZUN_OUT_OF_RANGE, "Can't solve this network using best policy algorithm"},
        {Umbrella(), {{"Forecast", 1}, {"Umbrella", 0}}, ZUN_OUT_OF_RANGE, "Error when running Shachter's algorithm"},
    };
    for (const auto& row : refused) {
        ZUN_network net;
        BuildNetwork(row.plan, net, row.evidence);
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
// 12, is refused, and the arc of assumed order added before stays. The same
// holds when both are under a MAU node whose weights change with Early's
// choice (the doubled weight meets UB's zeros).
TEST(BestPolicy, MergedUtilityParentLimit) {
    for (const auto& [first, second, status, underMau] :
         std::vector<std::tuple<int, int, int, bool>>{{10, 10, ZUN_OK, false},
                                                      {10, 11, ZUN_OUT_OF_RANGE, false},
                                                      {12, 12, ZUN_OUT_OF_RANGE, false},
                                                      {10, 10, ZUN_OK, true},
                                                      {10, 11, ZUN_OUT_OF_RANGE, true}}) {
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
        if (underMau) AddMau(net, {"M", {"Early"}, {"UA", "UB"}, {1, 1, 1, 2}, {}});
        net.SetDefaultIDAlgorithm(1);
        EXPECT_EQ(status, net.UpdateBeliefs()) << first << "+" << second << (underMau ? " under M" : "");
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

// Without MAU nodes, and with MAU nodes folded into the merged utility (the
// enumerated procedure sums, at each assignment, the values of the nodes
// that no MAU node lists); each tenth seed again with other Bayesian
// algorithms.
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

namespace {

// A MAU node by weights, or by one expression text per combination of its
// decisions' choices when texts are given.
struct MauForm {
    velom_test::MauNode node;
    std::vector<std::string> texts;
};

// The diagram with its MAU nodes and evidence solved by the influence-diagram
// algorithm; the first decision's value.
std::vector<double> FirstDecisionValue(const DiagramPlan& plan, const std::vector<MauForm>& forms,
                                       const Assignments& evidence, int algorithm, const std::string& decision) {
    ZUN_network net;
    BuildNetwork(plan, net);
    for (const MauForm& form : forms) {
        const int m = AddMau(net, form.node);
        std::string error;
        auto& mau = dynamic_cast<ZUN_mau&>(*net.GetNode(m)->GetDefinition());
        if (!form.texts.empty()) {
            EXPECT_EQ(ZUN_OK, mau.SetExpressions(form.texts, &error)) << error;
        }
    }
    Observe(net, evidence);
    net.SetDefaultIDAlgorithm(algorithm);
    EXPECT_EQ(ZUN_OK, net.UpdateBeliefs());
    return ValuesAt(net, decision);
}

// The last of the largest entries.
int LastArgmax(const std::vector<double>& values) {
    int choice = 0;
    for (std::size_t o = 1; o < values.size(); ++o)
        if (values[o] >= values[static_cast<std::size_t>(choice)]) choice = static_cast<int>(o);
    return choice;
}

}  // namespace

// MAU nodes of every form, worked by hand: C is 0 with 0.3, 1 with 0.7; given
// D = 0, 1 the expected U1 is 3 + 1.4 = 4.4 and 0 + 4.2 = 4.2; U2's is 7.
// Policy evaluation combines the expected utilities; the best policy
// combines the utilities at each state of C, which differs for Min: E[Min]
// is 0.3 * 0 + 0.7 * 2 = 1.4 and 0.3 * 0 + 0.7 * 6 = 4.2, against Min(4.4, 7)
// and Min(4.2, 7). Each of those rows' choice differs from the plain sum's
// of the attributes, and with weights by choice from the one the first
// weight row would give.
// The last four rows: a node under two MAU nodes counts once under each: U1 an attribute of M1 =
// 0.5 * U1 + U2 and of M2 = 0.5 * U1 gives 0 + 6 + 0, 5 + 0 + 5; U1 under M1 =
// U1 + U2 and under M2 = M1 + U1 gives 0 + 6 + 0, 4 + 0 + 4. A childless MAU
// node over a utility that is 0 everywhere changes neither.
TEST(BestPolicy, EveryMauFormByHand) {
    const DiagramPlan rain = {{"C", Kind::Chance, 2, {}, {0.3, 0.7}},
                              {"D", Kind::Decision, 2, {}, {}},
                              {"U1", Kind::Utility, 0, {"D", "C"}, {10, 2, 0, 6}},
                              {"U2", Kind::Utility, 0, {"C"}, {0, 10}}};
    const DiagramPlan threeWay = {{"D", Kind::Decision, 3, {}, {}},
                                  {"U1", Kind::Utility, 0, {"D"}, {10, 0, 4}},
                                  {"U2", Kind::Utility, 0, {"D"}, {0, 4, 1}}};
    const DiagramPlan shared = {{"D", Kind::Decision, 2, {}, {}},
                                {"U1", Kind::Utility, 0, {"D"}, {0, 10}},
                                {"U2", Kind::Utility, 0, {"D"}, {6, 0}}};
    DiagramPlan diamond = shared;
    diamond[1].table = {0, 4};
    const velom_test::DiagramNode zero = {"U0", Kind::Utility, 0, {"D"}, {0, 0}};
    const MauForm worthNothing = {{"Zero", {}, {"U0"}, {}, {}}, {"2*U0"}};
    const std::vector<MauForm> sharedMaus = {{{"M1", {}, {"U1", "U2"}, {0.5, 1}, {}}, {}},
                                             {{"M2", {}, {"U1"}, {0.5}, {}}, {}}},
                               diamondMaus = {{{"M1", {}, {"U1", "U2"}, {1, 1}, {}}, {}},
                                              {{"M2", {}, {"M1", "U1"}, {1, 1}, {}}, {}}};
    const auto plus = [](auto list, const auto& item) {
        list.push_back(item);
        return list;
    };
    const struct {
        const char* what;
        DiagramPlan plan;
        std::vector<MauForm> maus;
        int choice;
        std::vector<double> policyValues;
    } rows[] = {
        // 4.4 + 0.5 * 7 = 7.9; 4.2 + 7 = 11.2.
        {"weights by choice", rain, {{{"M", {"D"}, {"U1", "U2"}, {1, 0.5, 1, 1}, {}}, {}}}, 1, {7.9, 11.2}},
        // M is 0.5 * 7 or 2 * 7, and U1 adds its own: 3.5 + 4.4, 14 + 4.2.
        {"weights by a choice no attribute sees", rain, {{{"M", {"D"}, {"U2"}, {0.5, 2}, {}}, {}}}, 1, {7.9, 18.2}},
        // D reaches the utility through M alone: 2 * 7, 0.5 * 7.
        {"weights by a choice only the MAU node sees",
         {rain[0], rain[1], rain[3]},
         {{{"M", {"D"}, {"U2"}, {2, 0.5}, {}}, {}}},
         0,
         {14, 3.5}},
        // 4.4 - 3.5 = 0.9; 2 * 4.2 = 8.4.
        {"an expression per choice",
         rain,
         {{{"M", {"D"}, {"U1", "U2"}, {}, {}}, {"U1-0.5*U2", "2*U1"}}},
         1,
         {0.9, 8.4}},
        {"Min of the utilities", rain, {{{"M", {}, {"U1", "U2"}, {}, {}}, {"Min(U1,U2)"}}}, 1, {4.4, 4.2}},
        // Inner is U1 for D = 0 and U2 for D = 1: 7 - 4.4, 7 - 7.
        {"an expression over weights by choice",
         rain,
         {{{"Inner", {"D"}, {"U1", "U2"}, {1, 0, 0, 1}, {}}, {}},
          {{"Outer", {}, {"Inner", "U2"}, {}, {}}, {"U2-Inner"}}},
         0,
         {2.6, 0}},
        // 0.5 * 10 + 0, 2 * 4, 1 * 4 + 5 * 1.
        {"weights by one of three choices",
         threeWay,
         {{{"M", {"D"}, {"U1", "U2"}, {0.5, 2, 0.5, 2, 1, 5}, {}}, {}}},
         2,
         {5, 8, 9}},
        {"one expression", threeWay, {{{"M", {}, {"U1", "U2"}, {}, {}}, {"2*U2-U1"}}}, 1, {-10, 8, -2}},
        {"an attribute of two MAU nodes", shared, sharedMaus, 1, {6, 10}},
        {"an attribute of two MAU nodes and a node worth nothing",
         plus(shared, zero),
         plus(sharedMaus, worthNothing),
         1,
         {6, 10}},
        {"a diamond of MAU nodes", diamond, diamondMaus, 1, {6, 8}},
        {"a diamond of MAU nodes and a node worth nothing",
         plus(diamond, zero),
         plus(diamondMaus, worthNothing),
         1,
         {6, 8}},
    };
    for (const auto& row : rows) {
        const std::vector<double> best = FirstDecisionValue(row.plan, row.maus, {}, 1, "D");
        EXPECT_EQ(Indicator(static_cast<int>(row.policyValues.size()), row.choice), best) << row.what;
        const std::vector<double> values = FirstDecisionValue(row.plan, row.maus, {}, 0, "D");
        ASSERT_EQ(row.policyValues.size(), values.size()) << row.what;
        for (std::size_t d = 0; d < values.size(); ++d) EXPECT_NEAR(row.policyValues[d], values[d], 1e-9) << row.what;
    }
}

namespace {

// A seeded diagram whose first decision D1 (three choices, after the
// observed C0) the best policy and policy evaluation rank alike: C2 is an
// outcome of D1; with two decisions, D2 (after D1, seeing C3) enters only
// U2, where one of its choices is better in every state, and U2 counts with
// a positive weight in every MAU node, so both algorithms take that choice.
// Shared: the utilities have C1 as a common parent; else none in common.
// Tied: D1's choices 1 and 2 are copies of each other in every table.
struct MauSweepDiagram {
    DiagramPlan plan;
    Assignments evidence;
    bool twoDecisions, shared, tied;
};

MauSweepDiagram MakeMauSweepDiagram(std::uint64_t seed) {
    velom_test::OracleRandom random(seed);
    MauSweepDiagram diagram{{}, {}, seed % 2 == 0, seed % 3 != 0, seed % 5 == 0};
    const auto probabilities = [&](int rows) {
        std::vector<double> table;
        for (int r = 0; r < rows; ++r) {
            const double p = 0.05 + 0.9 * random.Uniform();
            table.insert(table.end(), {p, 1 - p});
        }
        return table;
    };
    const auto utilities = [&](int rows) {
        std::vector<double> table;
        for (int r = 0; r < rows; ++r) table.push_back(random.Between(0, 9));
        return table;
    };
    std::vector<double> c2 = probabilities(3), u0 = utilities(3 * 2);
    if (diagram.tied) {
        std::copy(c2.begin() + 2, c2.begin() + 4, c2.begin() + 4);
        std::copy(u0.begin() + 2, u0.begin() + 4, u0.begin() + 4);
    }
    const std::vector<std::string> common =
        diagram.shared ? std::vector<std::string>{"C1"} : std::vector<std::string>{};
    const auto with = [&](std::vector<std::string> parents) {
        parents.insert(parents.end(), common.begin(), common.end());
        return parents;
    };
    DiagramPlan& plan = diagram.plan;
    plan.push_back({"C0", Kind::Chance, 2, {}, probabilities(1)});
    plan.push_back(
        {"D1", Kind::Decision, 3, seed % 7 == 0 ? std::vector<std::string>{} : std::vector<std::string>{"C0"}, {}});
    plan.push_back({"C1", Kind::Chance, 2, {"C0"}, probabilities(2)});
    plan.push_back({"C2", Kind::Chance, 2, {"D1"}, c2});
    plan.push_back({"C3", Kind::Chance, 2, diagram.shared ? std::vector<std::string>{"C1"} : std::vector<std::string>{},
                    probabilities(diagram.shared ? 2 : 1)});
    plan.push_back({"U0", Kind::Utility, 0, {"D1", "C1"}, u0});
    plan.push_back({"U1", Kind::Utility, 0, with({"C2"}), utilities(diagram.shared ? 4 : 2)});
    std::vector<double> u2 = utilities(diagram.shared ? 4 : 2);
    if (diagram.twoDecisions) {
        plan.push_back({"D2", Kind::Decision, 2, {"D1", "C3"}, {}});
        const std::size_t better = static_cast<std::size_t>(random.Index(2)), width = u2.size();
        std::vector<double> both(2 * width);
        for (std::size_t k = 0; k < width; ++k) {
            both[better * width + k] = u2[k] + 1 + random.Between(0, 3);
            both[(1 - better) * width + k] = u2[k];
        }
        u2 = both;
    }
    plan.push_back({"U2", Kind::Utility, 0,
                    with(diagram.twoDecisions ? std::vector<std::string>{"D2", "C3"} : std::vector<std::string>{"C3"}),
                    u2});
    diagram.evidence = {{"C0", random.Index(2)}};
    return diagram;
}

// An affine formula: the attributes times their coefficients, plus a constant.
std::string Affine(const std::vector<std::string>& ids, const std::vector<double>& coefficients, double constant) {
    std::ostringstream text;
    for (std::size_t i = 0; i < ids.size(); ++i)
        text << (coefficients[i] < 0 ? "-" : i > 0 ? "+" : "") << ids[i] << '*' << std::fabs(coefficients[i]);
    text << (constant < 0 ? "-" : "+") << std::fabs(constant);
    return text.str();
}

// MAU nodes over U0, U1, U2 by form: weights by D1's choice; an affine
// expression per choice; one affine expression; an expression over weights
// by choice; a weight over an expression per choice over U1 and U2 (which
// D1 is no parent of), U0 left childless. Then nodes under two MAU nodes,
// both of one kind (plain weights, weights by D1's choice, an affine
// expression per choice): U1 and U2 attributes of M1 (over all) and of M2;
// U1 and U2 under Inner and again, beside it, under Outer, U0 left
// childless.
// Coefficients are quarters, U2's positive; with ties D1's choice 2 repeats
// choice 1.
std::vector<MauForm> MauFormsFor(int form, bool tied, velom_test::OracleRandom& random) {
    const auto coefficient = [&](bool positive) {
        const int quarters = positive ? random.Between(1, 10) : random.Between(-6, 10);
        return 0.25 * (quarters == 0 ? 1 : quarters);
    };
    // Per choice of D1 (one row without it), the coefficients of the
    // attributes, positive where marked.
    const auto rows = [&](int count, const std::vector<bool>& positive) {
        std::vector<std::vector<double>> all;
        for (int r = 0; r < count; ++r) {
            std::vector<double> row;
            for (bool p : positive) row.push_back(coefficient(p));
            all.push_back(tied && r == 2 ? all[1] : row);
        }
        return all;
    };
    const auto weights = [](const std::vector<std::vector<double>>& all) {
        std::vector<double> flat;
        for (const auto& row : all) flat.insert(flat.end(), row.begin(), row.end());
        return flat;
    };
    const auto texts = [&](const std::vector<std::string>& ids, const std::vector<std::vector<double>>& all) {
        std::vector<std::string> out;
        for (const auto& row : all) out.push_back(Affine(ids, row, 0.5 * random.Between(-8, 8)));
        if (tied && out.size() == 3) out[2] = out[1];
        return out;
    };
    const auto ofKind = [&](int kind, const std::string& id, const std::vector<std::string>& ids,
                            const std::vector<bool>& positive) -> MauForm {
        if (kind == 0) return {{id, {}, ids, weights(rows(1, positive)), {}}, {}};
        if (kind == 1) return {{id, {"D1"}, ids, weights(rows(3, positive)), {}}, {}};
        return {{id, {"D1"}, ids, {}, {}}, texts(ids, rows(3, positive))};
    };
    const std::vector<std::string> all = {"U0", "U1", "U2"};
    switch (form) {
        case 0:
            return {{{"M", {"D1"}, all, weights(rows(3, {false, false, true})), {}}, {}}};
        case 1:
            return {{{"M", {"D1"}, all, {}, {}}, texts(all, rows(3, {false, false, true}))}};
        case 2:
            return {{{"M", {}, all, {}, {}}, texts(all, rows(1, {false, false, true}))}};
        case 3:
            return {{{"Inner", {"D1"}, {"U0", "U1"}, weights(rows(3, {false, false})), {}}, {}},
                    {{"Outer", {}, {"Inner", "U2"}, {}, {}}, texts({"Inner", "U2"}, rows(1, {false, true}))}};
        case 4:
            return {{{"Inner", {"D1"}, {"U1", "U2"}, {}, {}}, texts({"U1", "U2"}, rows(3, {false, true}))},
                    {{"Outer", {}, {"Inner"}, {coefficient(true)}, {}}, {}}};
        case 5:
        case 6:
        case 7:
            return {ofKind(form - 5, "M1", all, {false, false, true}),
                    ofKind(form - 5, "M2", {"U1", "U2"}, {false, true})};
        default:
            return {ofKind(form - 8, "Inner", {"U1", "U2"}, {false, true}),
                    ofKind(form - 8, "Outer", {"Inner", "U1", "U2"}, {true, false, true})};
    }
}

}  // namespace

// Seeded diagrams with MAU nodes of every form: the best policy's choice of
// the first decision is the last of the largest policy values that policy
// evaluation gives it. Near ties that are not exact are left out.
TEST(BestPolicy, EveryMauFormAgainstPolicyEvaluation) {
    constexpr int kForms = 11;
    int compared = 0, exactTies = 0, twoDecisions = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        const MauSweepDiagram diagram = MakeMauSweepDiagram(seed);
        velom_test::OracleRandom random(seed * 7919);
        for (int form = 0; form < kForms; ++form) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " form " + std::to_string(form));
            const std::vector<MauForm> maus = MauFormsFor(form, diagram.tied, random);
            const std::vector<double> values = FirstDecisionValue(diagram.plan, maus, diagram.evidence, 0, "D1");
            ASSERT_EQ(3u, values.size());
            const double gap = TopGap(values);
            if (gap > 0 && gap < 1e-9) continue;
            const int choice = LastArgmax(values);
            EXPECT_EQ(Indicator(3, choice), FirstDecisionValue(diagram.plan, maus, diagram.evidence, 1, "D1"));
            ++compared;
            exactTies += gap == 0 ? 1 : 0;
            twoDecisions += diagram.twoDecisions ? 1 : 0;
        }
    }
    EXPECT_GE(compared, 56 * kForms);
    EXPECT_GE(exactTies, 2 * kForms);
    EXPECT_GE(twoDecisions, 28 * kForms);
}
