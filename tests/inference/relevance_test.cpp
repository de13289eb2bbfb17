// Relevance reduction: hand-built cases for each pruning rule, and seeded
// random networks whose reduced components are enumerated and compared with
// the brute-force joint oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "core/status.h"
#include "defs/cast.h"
#include "defs/demorgan.h"
#include "defs/discreteValues.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace {

using velom_test::OracleEvidence;

int AddCpt(ZUN_network& net, const char* id, int states, const std::vector<int>& parents,
           const std::vector<double>& table) {
    const int h = net.AddNode(ZUN_CPT, id);
    EXPECT_GE(h, 0);
    EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(states));
    for (int p : parents) EXPECT_EQ(0, net.AddArc(p, h));
    EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetDefinition(table));
    return h;
}

ZUN_rnetNode* RecordOf(const ZUN_rnet& rnet, int handle) {
    for (ZUN_rnetNode* r : rnet.GetNodes())
        if (r->GetNode() != nullptr && r->GetNode()->GetHandle() == handle) return r;
    return nullptr;
}

// (evidence, parent count, child count) of a record.
std::tuple<int, int, int> Shape(const ZUN_rnetNode* r) {
    EXPECT_NE(nullptr, r);
    return r ? std::make_tuple(r->GetEvidence(), r->GetNumberOfParents(), r->GetNumberOfChildren())
             : std::make_tuple(-9, -9, -9);
}

std::vector<double> Entries(const ZUN_doubleMatrix& m) { return {m.GetItems(), m.GetItems() + m.GetSize()}; }

std::vector<double> Beliefs(ZUN_network& net, int h) { return Entries(*net.GetNode(h)->GetValue()->GetMatrix()); }

// Sum over the unobserved records' states of the product of all tables (the
// records' joint with their evidence), and each record's unnormalised
// marginal. A controlled record stands for an intervention and weighs nothing.
struct Enumeration {
    double total = 0.0;
    std::map<const ZUN_rnetNode*, std::vector<double>> marginals;
};

Enumeration Enumerate(const std::vector<ZUN_rnetNode*>& records) {
    std::map<const ZUN_rnetNode*, int> position;
    std::vector<int> states(records.size()), free;
    Enumeration result;
    for (size_t i = 0; i < records.size(); ++i) {
        const ZUN_rnetNode& r = *records[i];
        position[&r] = static_cast<int>(i);
        result.marginals[&r].assign(static_cast<size_t>(r.GetNumberOfOutcomes()), 0.0);
        states[i] = r.HasEvidence() ? r.GetEvidence() : 0;
        if (!r.HasEvidence()) free.push_back(static_cast<int>(i));
    }
    while (true) {
        double product = 1.0;
        for (size_t i = 0; i < records.size(); ++i) {
            const ZUN_rnetNode& r = *records[i];
            if (r.GetNode() != nullptr && r.GetNode()->GetValue()->HasFlags(ZUN_VALUE_CONTROLLED)) continue;
            const ZUN_doubleMatrix& t = *r.GetTable();
            int index = states[i] * t.GetStrides()[r.GetNumberOfParents()];
            for (int k = 0; k < r.GetNumberOfParents(); ++k)
                index += states[static_cast<size_t>(position.at(r.GetParent(k)))] * t.GetStrides()[k];
            product *= t[index];
        }
        result.total += product;
        for (size_t i = 0; i < records.size(); ++i)
            result.marginals[records[i]][static_cast<size_t>(states[i])] += product;
        size_t k = 0;
        const auto at = [&free](size_t i) { return static_cast<size_t>(free[i]); };
        while (k < free.size() && ++states[at(k)] == records[at(k)]->GetNumberOfOutcomes()) states[at(k++)] = 0;
        if (k == free.size()) break;
    }
    return result;
}

// Structure every reduced network keeps: mutual links within `members`,
// observed records childless, tables shaped by the parent list.
void ExpectConsistent(const std::vector<ZUN_rnetNode*>& members) {
    const std::set<const ZUN_rnetNode*> in(members.begin(), members.end());
    for (const ZUN_rnetNode* r : members) {
        EXPECT_TRUE(!r->HasEvidence() || r->GetNumberOfChildren() == 0);
        for (const ZUN_rnetNode* p : r->GetParents()) EXPECT_TRUE(in.count(p) && p->FindChild(r) >= 0);
        for (const ZUN_rnetNode* c : r->GetChildren()) EXPECT_TRUE(in.count(c) && c->FindParent(r) >= 0);
        if (r->GetNode() != nullptr && r->GetNode()->GetValue()->HasFlags(ZUN_VALUE_CONTROLLED)) continue;
        ASSERT_NE(nullptr, r->GetTable());
        ASSERT_EQ(r->GetNumberOfParents() + 1, r->GetTable()->GetNumberOfDimensions());
        for (int k = 0; k < r->GetNumberOfParents(); ++k)
            EXPECT_EQ(r->GetParent(k)->GetNumberOfOutcomes(), r->GetTable()->GetSizeOfDimension(k));
    }
}

// The connected parts of a reduced network.
std::vector<std::vector<ZUN_rnetNode*>> Parts(const ZUN_rnet& rnet) {
    std::map<const ZUN_rnetNode*, int> part;
    std::vector<std::vector<ZUN_rnetNode*>> parts;
    for (ZUN_rnetNode* start : rnet.GetNodes()) {
        if (part.count(start)) continue;
        parts.emplace_back();
        std::vector<ZUN_rnetNode*> pending{start};
        part[start] = 1;
        while (!pending.empty()) {
            ZUN_rnetNode* r = pending.back();
            pending.pop_back();
            parts.back().push_back(r);
            std::vector<ZUN_rnetNode*> next(r->GetParents().begin(), r->GetParents().end());
            next.insert(next.end(), r->GetChildren().begin(), r->GetChildren().end());
            for (ZUN_rnetNode* n : next)
                if (part.emplace(n, 1).second) pending.push_back(n);
        }
    }
    return parts;
}

std::vector<ZUN_rnetNode*> Members(const ZUN_rnet& rnet) { return {rnet.GetNodes().begin(), rnet.GetNodes().end()}; }

TEST(Relevance, BarrenNodesArePrunedOnlyWhenTargetsAreCounted) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 2, {}, {0.3, 0.7});
    const int b = AddCpt(net, "B", 2, {a}, {0.9, 0.1, 0.2, 0.8});
    const int c = AddCpt(net, "C", 2, {b}, {0.5, 0.5, 0.6, 0.4});
    const int d = AddCpt(net, "D", 2, {a}, {0.1, 0.9, 0.4, 0.6});

    std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, 0);
    ASSERT_TRUE(list && list->GetCount() == 1);
    EXPECT_EQ(4, (*list)[0]->GetNumberOfNodes());

    ASSERT_EQ(0, net.SetTarget(b, true));
    list = SplitIntoRelevantComponents(net, 0);
    ASSERT_EQ(1, list->GetCount());
    const ZUN_rnet& component = *(*list)[0];
    ASSERT_EQ(2, component.GetNumberOfNodes());
    EXPECT_EQ(nullptr, RecordOf(component, c));
    EXPECT_EQ(nullptr, RecordOf(component, d));
    const ZUN_rnetNode* ra = RecordOf(component, a);
    ASSERT_TRUE(ra && ra->GetNumberOfChildren() == 1);
    EXPECT_EQ(RecordOf(component, b), ra->GetChild(0));
    // Borrowed tables are the definitions' own; dropped records are
    // released, the block lives on for the component.
    EXPECT_EQ(ZUN_RNET_BORROWED_TABLE, ra->GetTableKind());
    EXPECT_EQ(net.GetNode(a)->GetDefinition()->GetDefinition(), ra->GetTable());
    EXPECT_EQ((std::pair<int, int>{2, 4}),
              std::make_pair(component.GetStorage()->GetLiveCount(), component.GetStorage()->GetCapacity()));

    // Root absorption: A is summed into B, which keeps P(B) = (0.41, 0.59).
    list = SplitIntoRelevantComponents(net, ZUN_RNET_ABSORB_ROOTS);
    ASSERT_TRUE(list->GetCount() == 1 && (*list)[0]->GetNumberOfNodes() == 1);
    const ZUN_rnetNode& rb = *(*list)[0]->GetNode(0);
    EXPECT_EQ(0, rb.GetNumberOfParents());
    EXPECT_EQ(ZUN_RNET_OWNED_TABLE, rb.GetTableKind());
    EXPECT_TRUE(velom_test::PosteriorsNear({{0, {0.3 * 0.9 + 0.7 * 0.2, 0.3 * 0.1 + 0.7 * 0.8}}},
                                           {{0, Entries(*rb.GetTable())}}, 1e-15));

    ReleaseComponent(list.get(), 0);
    EXPECT_EQ(nullptr, (*list)[0]);
    ReleaseRelevantComponents(list);
    EXPECT_EQ(nullptr, list);

    ZUN_network empty;
    std::unique_ptr<ZUN_rnetList> none = std::make_unique<ZUN_rnetList>();
    EXPECT_TRUE(TrySplitIntoRelevantComponents(none, empty, 7));
    EXPECT_EQ(nullptr, none);
}

TEST(Relevance, EvidenceIsForcedThroughDeterministicRows) {
    ZUN_network net;
    net.EnableRelevance(false);  // only the reduction may force anything here
    const int a = AddCpt(net, "A", 2, {}, {0.4, 0.6});
    const int b = AddCpt(net, "B", 2, {}, {0.5, 0.5});
    // Under A = 0, C is state 1 whatever B is.
    const int c = AddCpt(net, "C", 2, {a, b}, {0.0, 1.0, 0.0, 1.0, 0.3, 0.7, 0.8, 0.2});
    const int d = AddCpt(net, "D", 3, {c}, {0.1, 0.2, 0.7, 0.5, 0.25, 0.25});
    // Y = 1 is possible only under X = 1.
    const int x = AddCpt(net, "X", 2, {}, {0.5, 0.5});
    const int y = AddCpt(net, "Y", 2, {x}, {1.0, 0.0, 0.7, 0.3});
    ASSERT_EQ(0, net.GetNode(a)->GetValue()->SetEvidence(0));
    ASSERT_EQ(0, net.GetNode(y)->GetValue()->SetEvidence(1));
    for (int h : {a, c, x, y}) {
        net.GetNode(h)->GetValue()->ClearFlags(ZUN_VALUE_VALID);
        net.GetNode(h)->GetValue()->GetMatrix()->CleanUp();
    }

    ZUN_rnet reduced;
    ReduceNetwork(reduced, net, ZUN_RNET_DETERMINISTIC);
    ExpectConsistent(Members(reduced));
    ASSERT_EQ(std::make_tuple(1, 0, 0), Shape(RecordOf(reduced, c)));
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), Entries(*RecordOf(reduced, c)->GetTable()));
    EXPECT_TRUE(net.GetNode(c)->GetValue()->IsValueValid());
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), Beliefs(net, c));
    EXPECT_EQ(-1, RecordOf(reduced, b)->GetEvidence());
    // D keeps its row under C = 1.
    EXPECT_EQ(0, RecordOf(reduced, d)->GetNumberOfParents());
    EXPECT_EQ((std::vector<double>{0.5, 0.25, 0.25}), Entries(*RecordOf(reduced, d)->GetTable()));
    EXPECT_EQ(1, RecordOf(reduced, x)->GetEvidence());
    EXPECT_EQ(0, RecordOf(reduced, y)->GetNumberOfParents());

    std::unique_ptr<ZUN_rnetList> list = SplitIntoComponents(reduced, net);
    EXPECT_EQ(0, reduced.GetNumberOfNodes());
    // B and D remain; A, C, X and Y were lone observed records.
    ASSERT_EQ(2, list->GetCount());
    for (int h : {a, c, x, y}) {
        EXPECT_TRUE(net.GetNode(h)->GetValue()->IsValueValid()) << h;
        EXPECT_EQ(h == a ? (std::vector<double>{1.0, 0.0}) : (std::vector<double>{0.0, 1.0}), Beliefs(net, h));
    }

    // With D the target, B loses its only child to the forcing and is barren then.
    ASSERT_EQ(0, net.SetTarget(d, true));
    ZUN_rnet targeted;
    ReduceNetwork(targeted, net, ZUN_RNET_DETERMINISTIC);
    EXPECT_EQ(nullptr, RecordOf(targeted, b));
    ASSERT_NE(nullptr, RecordOf(targeted, c));
    ASSERT_EQ(0, net.SetTarget(d, false));

    // Without the flag nothing is forced: C stays unobserved below A's cut arc.
    list = SplitIntoRelevantComponents(net, 0);
    const ZUN_rnetNode* unforced = nullptr;
    for (int i = 0; i < list->GetCount(); ++i)
        if (RecordOf(*(*list)[i], c) != nullptr) unforced = RecordOf(*(*list)[i], c);
    EXPECT_EQ(-1, std::get<0>(Shape(unforced)));
    EXPECT_EQ(1, std::get<1>(Shape(unforced)));
}

TEST(Relevance, PropagatedEvidenceCountsOnlyWhenAsked) {
    ZUN_network net;  // relevance on: the network propagates A's evidence into C
    const int a = AddCpt(net, "A", 2, {}, {0.4, 0.6});
    const int c = AddCpt(net, "C", 2, {a}, {0.0, 1.0, 0.3, 0.7});
    ASSERT_EQ(0, net.GetNode(a)->GetValue()->SetEvidence(0));
    ASSERT_TRUE(net.GetNode(c)->GetValue()->HasFlags(ZUN_VALUE_PROPAGATED));
    ZUN_rnet plain, propagated;
    plain.Build(net, false, false);
    propagated.Build(net, true, false);
    EXPECT_EQ(-1, RecordOf(plain, c)->GetEvidence());
    EXPECT_EQ(1, RecordOf(propagated, c)->GetEvidence());
    EXPECT_EQ(0, RecordOf(propagated, a)->GetEvidence());
}

TEST(Relevance, VirtualAndControlledEvidenceInTheBuild) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3, {}, {0.2, 0.3, 0.5});
    const int b = AddCpt(net, "B", 2, {a}, {0.1, 0.9, 0.6, 0.4, 0.3, 0.7});
    const int c = AddCpt(net, "C", 2, {b}, {0.2, 0.8, 0.9, 0.1});
    ASSERT_EQ(0, net.GetNode(a)->GetValue()->SetVirtualEvidence(std::vector<double>{0.5, 0.1, 0.4}));
    auto* bValue = dynamic_cast<ZUN_beliefVector*>(net.GetNode(b)->GetValue());
    ASSERT_NE(nullptr, bValue);
    ASSERT_EQ(0, bValue->ControlValue(1));
    std::vector<double> v;
    net.GetNode(a)->GetValue()->GetVirtualEvidence(v);

    ZUN_rnet rnet;
    ASSERT_EQ(0, rnet.Build(net, false, false));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, rnet.Build(net, false, false));
    ASSERT_EQ(4, rnet.GetNumberOfNodes());
    ZUN_rnetNode* ve = rnet.GetNode(3);
    EXPECT_EQ(nullptr, ve->GetNode());
    ASSERT_EQ(std::make_tuple(0, 1, 0), Shape(ve));
    EXPECT_EQ(RecordOf(rnet, a), ve->GetParent(0));
    EXPECT_EQ((std::vector<double>{v[0], 1 - v[0], v[1], 1 - v[1], v[2], 1 - v[2]}), Entries(*ve->GetTable()));
    // The controlled node has no parents and its parent does not list it; its own arc stays.
    const ZUN_rnetNode* rb = RecordOf(rnet, b);
    EXPECT_EQ(std::make_tuple(1, 0, 1), Shape(rb));
    EXPECT_EQ(std::vector<ZUN_rnetNode*>{ve}, std::vector<ZUN_rnetNode*>(RecordOf(rnet, a)->GetChildren().begin(),
                                                                        RecordOf(rnet, a)->GetChildren().end()));
    EXPECT_EQ(RecordOf(rnet, c), rb->GetChild(0));

    EXPECT_EQ(ZUN_OUT_OF_RANGE, RecordOf(rnet, c)->SetEvidence(2));
    EXPECT_EQ(-1, RecordOf(rnet, c)->GetEvidence());
}

TEST(Relevance, OrderingsPutParentsFirstAndSparseEvidenceLeading) {
    ZUN_network net;
    net.EnableRelevance(false);
    const int u0 = AddCpt(net, "U0", 2, {}, {0.5, 0.5});
    const int o1 = AddCpt(net, "O1", 2, {}, {1.0, 0.0});  // half its entries are zero
    const int o2 = AddCpt(net, "O2", 2, {}, {0.6, 0.4});
    const int c3 = AddCpt(net, "C3", 2, {u0}, {0.5, 0.5, 0.2, 0.8});
    const int o4 = AddCpt(net, "O4", 2, {c3}, {0.5, 0.5, 0.2, 0.8});
    for (int h : {o1, o2, o4}) ASSERT_EQ(0, net.GetNode(h)->GetValue()->SetEvidence(0));
    auto handles = [](const ZUN_rnet& r) {
        std::vector<int> out;
        for (const ZUN_rnetNode* n : r.GetNodes()) out.push_back(n->GetNode()->GetHandle());
        return out;
    };
    ZUN_rnet rnet;
    rnet.Build(net, false, false);
    rnet.SortTopologically();
    EXPECT_EQ((std::vector<int>{u0, o1, o2, c3, o4}), handles(rnet));
    EXPECT_EQ(ZUN_RNET_MARK_ORDERED, rnet.GetNode(4)->GetMark());
    // Observed records by zero share (O2 before O4 on the tie, then O1); each
    // visit places the record's ancestors first.
    rnet.SortEvidenceFirst();
    EXPECT_EQ((std::vector<int>{o2, u0, c3, o4, o1}), handles(rnet));
}

TEST(Relevance, NoisyMaxAuxiliaryCount) {
    EXPECT_EQ(0, NoisyMaxAuxiliaryCount(4, 4));
    EXPECT_EQ(0, NoisyMaxAuxiliaryCount(9, 1));
    for (int k = 2; k <= 6; ++k)
        for (int p = k + 1; p <= 40; ++p)
            EXPECT_EQ((p - k + k - 2) / (k - 1), NoisyMaxAuxiliaryCount(p, k)) << p << " " << k;
}

// Random networks with random hard, virtual and controlled evidence and
// random targets, under every flag combination the callers use.
TEST(Relevance, ComponentsReproduceTheJointDistribution) {
    int checked = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        velom_test::OracleRandom random(seed * 7919);
        ZUN_network net;
        velom_test::RandomNetworkOptions shape;
        shape.nodeCount = random.Between(3, 8);
        shape.deterministicShare = 0.4;
        const std::vector<int> handles = velom_test::BuildRandomNetwork(net, shape, seed);
        const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(net);
        velom_test::RandomEvidenceOptions kinds;
        kinds.observed = random.Between(0, 3);
        kinds.soft = random.Between(0, 1);
        kinds.controlled = random.Chance(0.3) ? 1 : 0;
        if (velom_test::ApplyEvidence(net, velom_test::PickRandomEvidence(oracle, kinds, seed)) != 0) continue;
        const int targets = random.Between(0, 2);
        for (int t = 0; t < targets; ++t)
            net.SetTarget(handles[static_cast<size_t>(random.Index(shape.nodeCount))], true);
        const OracleEvidence evidence = velom_test::EvidenceFromNetwork(net);
        const velom_test::OracleResult expected = oracle.Solve(evidence);
        const bool countsTargets = net.GetTargetCount() > 0;

        for (int flags : {0, 1, 2, 3, 7}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " flags " << flags);
            // The pruned network keeps P(e) over its parts.
            ZUN_rnet reduced;
            ReduceNetwork(reduced, net, flags);
            ExpectConsistent(Members(reduced));
            double all = 1.0, kept = 1.0;
            for (const auto& part : Parts(reduced)) {
                const double p = Enumerate(part).total;
                all *= p;
                bool seeded = false;
                for (const ZUN_rnetNode* r : part)
                    seeded |= r->GetNode() != nullptr && (!countsTargets || r->GetNode()->IsTarget());
                if (seeded && !(part.size() == 1 && part[0]->HasEvidence())) kept *= p;
            }
            EXPECT_NEAR(expected.probabilityOfEvidence, all, 1e-12);
            // The components are exactly the seeded parts that need solving.
            std::unique_ptr<ZUN_rnetList> split = SplitIntoComponents(reduced, net);
            double product = 1.0;
            for (int i = 0; i < split->GetCount(); ++i) product *= Enumerate(Members(*(*split)[i])).total;
            EXPECT_NEAR(kept, product, 1e-12);

            // Every needed node's posterior: from its component, or from the
            // beliefs the split wrote for it.
            for (int h : handles) net.GetNode(h)->GetValue()->ClearFlags(ZUN_VALUE_VALID);
            std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, flags);
            ASSERT_NE(nullptr, list);
            std::map<int, std::vector<double>> posteriors, wanted, got;
            for (int i = 0; i < list->GetCount(); ++i) {
                const ZUN_rnet& component = *(*list)[i];
                ExpectConsistent(Members(component));
                EXPECT_FALSE(component.GetNumberOfNodes() == 1 && component[0]->HasEvidence());
                EXPECT_EQ(1u, Parts(component).size());
                const Enumeration joint = Enumerate(Members(component));
                for (const ZUN_rnetNode* r : component.GetNodes()) {
                    EXPECT_EQ(&component, r->GetOwner());
                    if (r->GetNode() == nullptr) continue;
                    std::vector<double> m = joint.marginals.at(r);
                    for (double& x : m) x /= joint.total;
                    posteriors[r->GetNode()->GetHandle()] = m;
                }
            }
            for (int h : handles) {
                if (countsTargets && !net.GetNode(h)->IsTarget()) continue;
                wanted[h] = expected.posteriors.at(h);
                if (posteriors.count(h)) {
                    got[h] = posteriors[h];
                    continue;
                }
                EXPECT_TRUE(net.GetNode(h)->GetValue()->IsValueValid()) << "node " << h;
                got[h] = Beliefs(net, h);
            }
            EXPECT_TRUE(velom_test::PosteriorsNear(wanted, got, 1e-9));
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);
}

}  // namespace

// A controlled CAST or DeMorgan node stands alone with the table (q, 1 - q) of
// its baseline or prior belief, and nothing below it informs its parent.
TEST(Relevance, ControlledQualitativeNodesStandAloneWithTheirBaseline) {
    for (const int type : {ZUN_CAST, ZUN_DEMORGAN}) {
        SCOPED_TRACE(type);
        ZUN_network net;
        // Parentless, so their tables are their baselines or prior beliefs.
        auto setBase = [&](int h, double q) {
            ZUN_nodeDef* definition = net.GetNode(h)->GetDefinition();
            return type == ZUN_CAST ? dynamic_cast<ZUN_cast&>(*definition).SetBaseline(q)
                                    : dynamic_cast<ZUN_demorgan&>(*definition).SetPriorBelief(q);
        };
        const int p = net.AddNode(type, "P");
        const int x = net.AddNode(type, "X");
        const int z = net.AddNode(type, "Z");
        ASSERT_GE(z, 0);
        ASSERT_EQ(0, net.AddArc(p, x));
        ASSERT_EQ(0, net.AddArc(x, z));
        ASSERT_EQ(0, setBase(p, 0.6));
        ASSERT_EQ(0, setBase(x, 0.35));
        auto* xValue = dynamic_cast<ZUN_beliefVector*>(net.GetNode(x)->GetValue());
        ASSERT_NE(nullptr, xValue);
        ASSERT_EQ(0, xValue->ControlValue(1));

        ZUN_rnet rnet;
        ASSERT_EQ(0, rnet.Build(net, false, false));
        EXPECT_EQ(0, RecordOf(rnet, x)->GetNumberOfParents());
        EXPECT_EQ((std::vector<double>{0.35, 0.65}), Entries(*RecordOf(rnet, x)->GetTable()));

        ASSERT_EQ(0, net.GetNode(z)->GetValue()->SetEvidence(0));
        for (const int algorithm : {0, 11}) {
            SCOPED_TRACE(algorithm);
            net.SetDefaultBNAlgorithm(algorithm);
            ASSERT_EQ(0, net.UpdateBeliefs());
            EXPECT_TRUE(velom_test::PosteriorsNear({{p, {0.6, 0.4}}}, {{p, Beliefs(net, p)}}, 1e-15));
            EXPECT_EQ((std::vector<double>{0.0, 1.0}), Beliefs(net, x));
        }
    }
}
