// The edit hooks: hand-worked cases, and random edit sequences checked after
// every step against a reference model that keeps only the temporal types,
// the ordinary parents and a list of (parent, child, order) temporal arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/random_networks.h"

using velom_test::ToVector;
using velom_test::ValuesOf;
using Pairs = std::vector<std::pair<int, int>>;

namespace {

int AddPlate(ZUN_network& net, const char* id, int type = ZUN_TEMPORAL_PLATE) {
    const int h = net.AddNode(ZUN_CPT, id);
    EXPECT_EQ(ZUN_OK, net.SetTemporalType(h, type));
    return h;
}

Pairs Unrolled(ZUN_network& net, int node, int slice) {
    Pairs parents;
    EXPECT_EQ(ZUN_OK, net.GetUnrolledParents(node, slice, parents));
    return parents;
}

// The reference: what the temporal queries must answer after any edit.
struct Reference {
    struct Node {
        bool alive = true;
        int type = 0;
        std::vector<int> parents;
    };
    std::vector<Node> nodes;
    std::vector<std::tuple<int, int, int>> arcs;  // (parent, child, order), in order added

    bool Plate(int h) const { return Alive(h) && nodes[static_cast<std::size_t>(h)].type == ZUN_TEMPORAL_PLATE; }
    bool Alive(int h) const { return h >= 0 && h < static_cast<int>(nodes.size()) && nodes[static_cast<std::size_t>(h)].alive; }
    bool Has(int p, int c, int k) const {
        return std::find(arcs.begin(), arcs.end(), std::make_tuple(p, c, k)) != arcs.end();
    }
    std::vector<int> Children(int h) const {
        std::vector<int> out;
        for (std::size_t c = 0; c < nodes.size(); ++c)
            if (nodes[c].alive) {
                for (int p : nodes[c].parents)
                    if (p == h) out.push_back(static_cast<int>(c));
            }
        return out;
    }
    bool TakesPart(int h) const {
        return std::any_of(arcs.begin(), arcs.end(),
                           [h](const auto& a) { return std::get<0>(a) == h || std::get<1>(a) == h; });
    }
    int TypeOf(int h) const { return nodes[static_cast<std::size_t>(h)].type; }
    int PredictType(int h, int type) const {
        if (!Alive(h)) return ZUN_OUT_OF_RANGE;
        const int old = TypeOf(h);
        if (old == type) return 0;
        if (old == ZUN_TEMPORAL_PLATE && TakesPart(h)) return ZUN_OUT_OF_RANGE;
        if (type < 0 || type > 3) return ZUN_INVALID_VALUE;
        const auto anyParent = [&](std::initializer_list<int> types) {
            for (int p : nodes[static_cast<std::size_t>(h)].parents)
                if (std::find(types.begin(), types.end(), TypeOf(p)) != types.end()) return true;
            return false;
        };
        const auto anyChild = [&](std::initializer_list<int> types) {
            for (int c : Children(h))
                if (std::find(types.begin(), types.end(), TypeOf(c)) != types.end()) return true;
            return false;
        };
        if (type <= ZUN_TEMPORAL_ANCHOR && anyParent({ZUN_TEMPORAL_TERMINAL, ZUN_TEMPORAL_PLATE})) return -2;
        if (type == ZUN_TEMPORAL_TERMINAL && anyChild({ZUN_TEMPORAL_PLATE, ZUN_TEMPORAL_NORMAL, ZUN_TEMPORAL_ANCHOR}))
            return -2;
        if (type == ZUN_TEMPORAL_PLATE &&
            (anyParent({ZUN_TEMPORAL_TERMINAL}) || anyChild({ZUN_TEMPORAL_NORMAL, ZUN_TEMPORAL_ANCHOR})))
            return -2;
        return 0;
    }
    std::vector<int> Orders(int h) const {
        std::set<int> orders;
        for (const auto& [p, c, k] : arcs)
            if (c == h) orders.insert(k);
        return {orders.begin(), orders.end()};
    }
    std::vector<int> Parents(int h, int order) const {
        std::vector<int> out;
        for (const auto& [p, c, k] : arcs)
            if (c == h && k == order) out.push_back(p);
        return out;
    }
    Pairs AllParents(int h) const {
        Pairs out;
        if (Orders(h).empty()) return out;
        for (int p : nodes[static_cast<std::size_t>(h)].parents)
            if (TypeOf(p) == ZUN_TEMPORAL_NORMAL || TypeOf(p) == ZUN_TEMPORAL_PLATE) out.emplace_back(p, 0);
        for (int k : Orders(h))
            for (int p : Parents(h, k)) out.emplace_back(p, k);
        return out;
    }
    Pairs ChildrenWithOrders(int h) const {
        Pairs out;
        for (const auto& [p, c, k] : arcs)
            if (p == h) out.emplace_back(c, k);
        std::sort(out.begin(), out.end());
        return out;
    }
    void Delete(int h) {
        nodes[static_cast<std::size_t>(h)] = Node{false, 0, {}};
        for (Node& n : nodes) n.parents.erase(std::remove(n.parents.begin(), n.parents.end(), h), n.parents.end());
        arcs.erase(std::remove_if(arcs.begin(), arcs.end(),
                                  [h](const auto& a) { return std::get<0>(a) == h || std::get<1>(a) == h; }),
                   arcs.end());
    }
};

void ExpectInStep(ZUN_network& net, const Reference& ref, const std::string& label) {
    ZUN_dbnImpl& dbn = net.GetTemporalStructure();
    const ZUN_network& defs = dbn.DefinitionNetwork();
    int definitions = 0;
    for (int y = 0; y < static_cast<int>(ref.nodes.size()); ++y) {
        if (!ref.Alive(y)) continue;
        ZUN_intArray orders;
        const int status = net.GetTemporalOrders(y, orders);
        if (!ref.Plate(y)) {
            EXPECT_EQ(ZUN_OUT_OF_RANGE, status) << label;
            continue;
        }
        EXPECT_EQ(ref.Orders(y), ToVector(orders)) << label << " orders of " << y;
        definitions += orders.GetSize();
        for (int k = 1; k <= 3; ++k) {
            ZUN_intArray parents;
            net.GetTemporalParents(y, k, parents);
            EXPECT_EQ(ref.Parents(y, k), ToVector(parents)) << label << " parents of " << y << " order " << k;
            for (int x = 0; x < static_cast<int>(ref.nodes.size()); ++x)
                if (ref.Alive(x)) {
                    EXPECT_EQ(ref.Has(x, y, k), net.TemporalArcExists(x, y, k)) << label;
                }
        }
        EXPECT_EQ(ref.AllParents(y), Unrolled(net, y, ZUN_dbnImpl::ALL_SLICES)) << label << " unrolled " << y;
        Pairs children;
        net.GetTemporalChildren(y, children);
        std::sort(children.begin(), children.end());
        EXPECT_EQ(ref.ChildrenWithOrders(y), children) << label << " children of " << y;
        // Each definition copies the node's type and outcomes, each of its
        // parents the owner it stands for, and its table covers them all.
        const ZUN_nodeDef& own = *net.GetNode(y)->GetDefinition();
        for (int k : ToVector(orders)) {
            Pairs owners;
            int handle = -1;
            dbn.GetUnrolledParents(y, k, owners, handle);
            const ZUN_nodeDef* definition = dbn.GetTemporalDefinition(y, k);
            ASSERT_NE(nullptr, definition) << label;
            ASSERT_EQ(handle, definition->GetHandle()) << label;
            EXPECT_EQ(own.GetType(), definition->GetType()) << label;
            EXPECT_EQ(own.GetNumberOfOutcomes(), definition->GetNumberOfOutcomes()) << label;
            const ZUN_intArray& proxies = defs.GetNode(handle)->GetParents();
            ASSERT_EQ(owners.size(), static_cast<std::size_t>(proxies.GetSize())) << label;
            long size = own.GetNumberOfOutcomes();
            for (int i = 0; i < proxies.GetSize(); ++i) {
                const ZUN_nodeDef& proxy = *defs.GetNode(proxies[i])->GetDefinition();
                const ZUN_nodeDef& owner = *net.GetNode(owners[static_cast<std::size_t>(i)].first)->GetDefinition();
                EXPECT_EQ(owner.GetType(), proxy.GetType()) << label;
                EXPECT_EQ(owner.GetNumberOfOutcomes(), proxy.GetNumberOfOutcomes()) << label;
                size *= proxy.GetNumberOfOutcomes();
            }
            EXPECT_EQ(size, const_cast<ZUN_nodeDef*>(definition)->GetDefinition()->GetSize()) << label;
        }
    }
    // Nothing is left over: every definition-network node is a definition or
    // a proxy serving one.
    int leaves = 0;
    for (int h = defs.GetFirstNode(); h >= 0; h = defs.GetNextNode(h))
        if (defs.GetNode(h)->GetChildren().GetSize() == 0) ++leaves;
    EXPECT_EQ(definitions, leaves) << label;
    int maxOrder = -1;
    for (const auto& arc : ref.arcs) maxOrder = std::max(maxOrder, std::get<2>(arc));
    EXPECT_EQ(maxOrder, dbn.GetMaxTemporalOrder()) << label;
}

}  // namespace

TEST(DbnEdits, HandWorkedHooks) {
    ZUN_network net;
    const int x = AddPlate(net, "X"), y = AddPlate(net, "Y"), n = AddPlate(net, "N", ZUN_TEMPORAL_NORMAL);
    const int c = AddPlate(net, "C");
    ASSERT_EQ(ZUN_OK, net.AddArc(c, y));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(x, y, 1));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(y, y, 2));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(y, x, 1));
    ASSERT_EQ(ZUN_OK, net.GetNode(y)->GetValue()->SetTemporalEvidence(3, 1));

    // A new ordinary parent goes last in the contemporaneous group of every order.
    ASSERT_EQ(ZUN_OK, net.AddArc(n, y));
    EXPECT_EQ((Pairs{{c, 0}, {n, 0}, {x, 1}}), Unrolled(net, y, 1));
    EXPECT_EQ((Pairs{{c, 0}, {n, 0}, {x, 1}, {y, 2}}), Unrolled(net, y, 2));
    ASSERT_EQ(ZUN_OK, net.RemoveArc(c, y));
    EXPECT_EQ((Pairs{{n, 0}, {x, 1}, {y, 2}}), Unrolled(net, y, 2));

    // An outcome inserted at the end is appended everywhere, at 0 inserted at 0.
    ZUN_dbnImpl& dbn = net.GetTemporalStructure();
    ASSERT_EQ(ZUN_OK, net.GetNode(y)->GetDefinition()->SetTemporalDefinition(
                          1, std::vector<double>{0.5, 0.5, 0.25, 0.75, 0.125, 0.875, 1, 0}));
    ASSERT_EQ(ZUN_OK, net.GetNode(y)->GetDefinition()->InsertOutcome(2, "Late"));
    ASSERT_EQ(ZUN_OK, net.GetNode(x)->GetDefinition()->InsertOutcome(0, "Early"));
    EXPECT_EQ(3, dbn.GetTemporalDefinition(y, 1)->GetNumberOfOutcomes());
    // Rows (N, X): X's new state 0 is uniform, the new last outcome of Y is 0.
    const double third = 1.0 / 3;
    EXPECT_EQ((std::vector<double>{third, third, third, 0.5, 0.5, 0, 0.25, 0.75, 0, third, third, third, 0.125,
                                   0.875, 0, 1, 0, 0}),
              ValuesOf(*dbn.GetTemporalDefinition(y, 1)->GetDefinition()));
    EXPECT_EQ(3, dbn.GetTemporalDefinition(x, 1)->GetNumberOfOutcomes());

    // A definition type change reaches every definition and proxy.
    ASSERT_EQ(ZUN_OK, net.GetNode(y)->ChangeType(ZUN_NOISY_MAX));
    EXPECT_EQ(ZUN_NOISY_MAX, dbn.GetTemporalDefinition(y, 2)->GetType());

    // Deleting Y takes its arcs in both directions, definitions, proxies and evidence.
    ASSERT_EQ(ZUN_OK, net.DeleteNode(y));
    Pairs children{{9, 9}};
    ASSERT_EQ(ZUN_OK, net.GetTemporalChildren(x, children));
    EXPECT_TRUE(children.empty());
    ZUN_intArray orders;
    ASSERT_EQ(ZUN_OK, net.GetTemporalOrders(x, orders));
    EXPECT_EQ(0, orders.GetSize());
    EXPECT_FALSE(dbn.HasTemporalEvidence(y));
    EXPECT_EQ(0, dbn.DefinitionNetwork().GetNumberOfNodes());
    EXPECT_EQ(-1, net.GetMaxTemporalOrder());
}

TEST(DbnEdits, RandomEditSequencesKeepTheStructureInStep) {
    int arcsAdded = 0, typesChanged = 0, deepest = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        velom_test::OracleRandom random(seed);
        ZUN_network net;
        Reference ref;
        int made = 0;
        const auto addNode = [&] {
            const std::string id = "V" + std::to_string(made++);
            const int h = net.AddNode(ZUN_CPT, id.c_str());
            ASSERT_GE(h, 0);
            if (h >= static_cast<int>(ref.nodes.size())) ref.nodes.resize(static_cast<std::size_t>(h) + 1, {false, 0, {}});
            ref.nodes[static_cast<std::size_t>(h)] = {true, 0, {}};
        };
        for (int i = 0; i < 6; ++i) addNode();
        const auto pick = [&] {
            std::vector<int> alive;
            for (int h = 0; h < static_cast<int>(ref.nodes.size()); ++h)
                if (ref.Alive(h)) alive.push_back(h);
            return alive[static_cast<std::size_t>(random.Index(static_cast<int>(alive.size())))];
        };
        for (int step = 0; step < 400; ++step) {
            const std::string label = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const int what = random.Index(10);
            int a = pick(), b = pick();
            if (what <= 1) {
                const int draw = random.Between(-1, 7);
                const int type = draw == 7 ? 4 : draw >= 3 ? ZUN_TEMPORAL_PLATE : draw;
                const int want = ref.PredictType(a, type);
                ASSERT_EQ(want, net.SetTemporalType(a, type)) << label << " type " << type << " of " << a;
                if (want == 0 && type != ref.TypeOf(a)) ++typesChanged;
                if (want == 0) ref.nodes[static_cast<std::size_t>(a)].type = type;
            } else if (what <= 3) {
                const int order = random.Between(0, 3);
                std::vector<int> plates;
                for (int h = 0; h < static_cast<int>(ref.nodes.size()); ++h)
                    if (ref.Plate(h)) plates.push_back(h);
                if (!plates.empty() && random.Chance(0.8)) {
                    a = plates[static_cast<std::size_t>(random.Index(static_cast<int>(plates.size())))];
                    b = plates[static_cast<std::size_t>(random.Index(static_cast<int>(plates.size())))];
                }
                const int want = order >= 1 && ref.Plate(a) && ref.Plate(b) && !ref.Has(a, b, order) ? 0 : -2;
                ASSERT_EQ(want, net.AddTemporalArc(a, b, order)) << label;
                if (want == 0) ref.arcs.emplace_back(a, b, order);
                if (want == 0) ++arcsAdded;
            } else if (what == 4 && !ref.arcs.empty()) {
                const auto arc = ref.arcs[static_cast<std::size_t>(random.Index(static_cast<int>(ref.arcs.size())))];
                ASSERT_EQ(ZUN_OK, net.RemoveTemporalArc(std::get<0>(arc), std::get<1>(arc), std::get<2>(arc))) << label;
                ref.arcs.erase(std::find(ref.arcs.begin(), ref.arcs.end(), arc));
            } else if (what == 5) {
                // Ordinary arcs: the network's own rules decide.
                if (net.AddArc(a, b) == 0) ref.nodes[static_cast<std::size_t>(b)].parents.push_back(a);
            } else if (what == 6) {
                auto& parents = ref.nodes[static_cast<std::size_t>(b)].parents;
                if (!parents.empty()) {
                    const int p = parents[static_cast<std::size_t>(random.Index(static_cast<int>(parents.size())))];
                    ASSERT_EQ(ZUN_OK, net.RemoveArc(p, b)) << label;
                    parents.erase(std::find(parents.begin(), parents.end(), p));
                }
            } else if (what == 7) {
                ZUN_nodeDef& def = *net.GetNode(a)->GetDefinition();
                const int count = def.GetNumberOfOutcomes();
                if (count < 4 && random.Chance(0.5)) {
                    ASSERT_EQ(ZUN_OK, def.InsertOutcome(random.Between(0, count), nullptr)) << label;
                } else if (count > 2) {
                    ASSERT_EQ(ZUN_OK, def.RemoveOutcome(random.Index(count))) << label;
                }
            } else if (what == 8) {
                const int type = random.Chance(0.5) ? ZUN_CPT : ZUN_NOISY_MAX;
                net.GetNode(a)->ChangeType(type);
            } else if (what == 9 && random.Chance(0.3)) {
                ASSERT_EQ(ZUN_OK, net.DeleteNode(a)) << label;
                ref.Delete(a);
                addNode();
            }
            ExpectInStep(net, ref, label);
            deepest = std::max<int>(deepest, static_cast<int>(ref.arcs.size()));
            if (HasFailure()) return;
        }
    }
    // The sequences reach the cases they are meant for.
    EXPECT_GT(arcsAdded, 300);
    EXPECT_GT(typesChanged, 200);
    EXPECT_GT(deepest, 6);
}
