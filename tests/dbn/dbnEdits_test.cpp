// The edit hooks: random edit sequences checked after every step against a
// reference model that keeps only the temporal types, the ordinary parents
// and a list of (parent, child, order) temporal arcs, and against a shadow of
// every temporal definition given the same edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/random.h"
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
    std::vector<int> Contemporaneous(int h) const {
        std::vector<int> out;
        for (int p : nodes[static_cast<std::size_t>(h)].parents)
            if (TypeOf(p) == ZUN_TEMPORAL_NORMAL || TypeOf(p) == ZUN_TEMPORAL_PLATE) out.push_back(p);
        return out;
    }
    // Parents of the definition of order k before the first one of that order's group.
    int GroupStart(int h, int order) const {
        int start = static_cast<int>(Contemporaneous(h).size());
        for (int k = 1; k < order; ++k) start += static_cast<int>(Parents(h, k).size());
        return start;
    }
    void Delete(int h) {
        nodes[static_cast<std::size_t>(h)] = Node{false, 0, {}};
        for (Node& n : nodes) n.parents.erase(std::remove(n.parents.begin(), n.parents.end(), h), n.parents.end());
        arcs.erase(std::remove_if(arcs.begin(), arcs.end(),
                                  [h](const auto& a) { return std::get<0>(a) == h || std::get<1>(a) == h; }),
                   arcs.end());
    }
};

// Every temporal definition as a plain node of a network of its own, with one
// plain parent per definition parent, given the edits the owner's edits mean
// for it (positions from the reference, before the edit). A definition is
// taken over from the engine when it first appears and dropped when it goes.
class Shadow {
public:
    void Sync(ZUN_network& owner) {
        ZUN_dbnImpl& dbn = owner.GetTemporalStructure();
        for (auto it = defs_.begin(); it != defs_.end();) {
            if (dbn.GetTemporalDefinition(it->first.first, it->first.second) == nullptr) it = defs_.erase(it);
            else ++it;
        }
        for (int y = owner.GetFirstNode(); y >= 0; y = owner.GetNextNode(y)) {
            ZUN_intArray orders;
            if (owner.GetTemporalOrders(y, orders) != 0) continue;
            for (int k : orders) {
                if (defs_.count({y, k}) != 0) continue;
                Def& def = defs_[{y, k}];
                def.net = std::make_unique<ZUN_network>();
                def.child = AddLike(*def.net, owner, y);
                Pairs parents;
                owner.GetUnrolledParents(y, k, parents);
                for (const auto& entry : parents) {
                    def.owners.push_back(entry.first);
                    def.parents.push_back(AddLike(*def.net, owner, entry.first));
                    def.net->AddArc(def.parents.back(), def.child);
                }
                dbn.GetTemporalDefinition(y, k)->CopyParametersTo(*def.net->GetNode(def.child)->GetDefinition());
            }
        }
    }
    void Insert(const ZUN_network& owner, int y, int fromOrder, int position, int parent) {
        for (auto& [key, def] : defs_) {
            if (key.first != y || key.second < fromOrder) continue;
            const int h = AddLike(*def.net, owner, parent);
            def.net->AddArc(h, def.child);
            def.parents.insert(def.parents.begin() + position, h);
            def.owners.insert(def.owners.begin() + position, parent);
            def.net->ChangeOrderOfParents(def.child, velom_test::ToIntArray(def.parents));
        }
    }
    void Remove(int y, int fromOrder, int position) {
        for (auto& [key, def] : defs_)
            if (key.first == y && key.second >= fromOrder) RemoveAt(def, position);
    }
    template <typename Edit>
    void EditCopies(int node, Edit edit) {
        for (auto& [key, def] : defs_) {
            for (std::size_t i = 0; i < def.owners.size(); ++i)
                if (def.owners[i] == node) edit(*def.net->GetNode(def.parents[i]));
            if (key.first == node) edit(*def.net->GetNode(def.child));
        }
    }
    void Deleted(int node) {
        for (auto it = defs_.begin(); it != defs_.end();) {
            if (it->first.first == node) {
                it = defs_.erase(it);
                continue;
            }
            for (std::size_t i = it->second.owners.size(); i-- > 0;)
                if (it->second.owners[i] == node) RemoveAt(it->second, static_cast<int>(i));
            ++it;
        }
    }
    void ExpectSame(ZUN_network& owner, const std::string& label) {
        for (auto& [key, def] : defs_) {
            ZUN_nodeDef* engine = owner.GetTemporalStructure().GetTemporalDefinition(key.first, key.second);
            ASSERT_NE(nullptr, engine) << label;
            EXPECT_EQ(ValuesOf(*def.net->GetNode(def.child)->GetDefinition()->GetDefinition()),
                      ValuesOf(*engine->GetDefinition()))
                << label << " definition of " << key.first << " order " << key.second;
        }
    }
    std::size_t Count() const { return defs_.size(); }
    void TakeTables(ZUN_network& owner) {
        for (auto& [key, def] : defs_)
            owner.GetTemporalStructure().GetTemporalDefinition(key.first, key.second)->CopyParametersTo(
                *def.net->GetNode(def.child)->GetDefinition());
    }

private:
    struct Def {
        std::unique_ptr<ZUN_network> net;
        int child = -1;
        std::vector<int> parents, owners;
    };
    static int AddLike(ZUN_network& net, const ZUN_network& owner, int node) {
        const ZUN_nodeDef& from = *owner.GetNode(node)->GetDefinition();
        const int h = net.AddNode(from.GetType(), nullptr);
        net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(from.GetNumberOfOutcomes());
        return h;
    }
    static void RemoveAt(Def& def, int position) {
        const int h = def.parents[static_cast<std::size_t>(position)];
        def.net->RemoveArc(h, def.child);
        def.net->DeleteNode(h);
        def.parents.erase(def.parents.begin() + position);
        def.owners.erase(def.owners.begin() + position);
    }
    std::map<std::pair<int, int>, Def> defs_;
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

TEST(DbnEdits, RandomEditSequencesKeepTheStructureInStep) {
    int arcsAdded = 0, typesChanged = 0, deepest = 0;
    std::size_t shadows = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        velom_test::OracleRandom random(seed);
        ZUN_network net;
        Reference ref;
        Shadow shadow;
        ZUN_random generator(seed);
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
            const int what = random.Index(10);
            int a = pick(), b = pick();
            const std::string label = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " edit " +
                                      std::to_string(what) + " on " + std::to_string(a) + ", " + std::to_string(b);
            if (what <= 1) {
                const int draw = random.Between(-1, 7);
                const int type = draw == 7 ? 4 : draw >= 3 ? ZUN_TEMPORAL_PLATE : draw;
                const int want = ref.PredictType(a, type);
                ASSERT_EQ(want, net.SetTemporalType(a, type)) << label << " type " << type << " of " << a;
                const int old = ref.TypeOf(a);
                const bool contemporaneous = type == ZUN_TEMPORAL_NORMAL || type == ZUN_TEMPORAL_PLATE;
                for (int c : ref.Children(a)) {
                    if (want != 0 || old == type || !ref.Plate(c)) continue;
                    const std::vector<int> group = ref.Contemporaneous(c);
                    if (old == ZUN_TEMPORAL_ANCHOR && contemporaneous) {
                        int position = 0;
                        for (int p : ref.nodes[static_cast<std::size_t>(c)].parents) {
                            if (p == a) break;
                            if (ref.TypeOf(p) != ZUN_TEMPORAL_ANCHOR) ++position;
                        }
                        shadow.Insert(net, c, 1, position, a);
                    } else if (type == ZUN_TEMPORAL_ANCHOR && old != ZUN_TEMPORAL_TERMINAL) {
                        shadow.Remove(c, 1, static_cast<int>(std::find(group.begin(), group.end(), a) - group.begin()));
                    }
                }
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
                if (want == 0) {
                    const int position = ref.GroupStart(b, order) + static_cast<int>(ref.Parents(b, order).size());
                    shadow.Insert(net, b, order, position, a);
                }
                if (want == 0) ref.arcs.emplace_back(a, b, order);
                if (want == 0) ++arcsAdded;
            } else if (what == 4 && !ref.arcs.empty()) {
                const auto arc = ref.arcs[static_cast<std::size_t>(random.Index(static_cast<int>(ref.arcs.size())))];
                const auto [p, c, k] = arc;
                ASSERT_EQ(ZUN_OK, net.RemoveTemporalArc(p, c, k)) << label;
                const std::vector<int> group = ref.Parents(c, k);
                shadow.Remove(c, k, ref.GroupStart(c, k) + static_cast<int>(std::find(group.begin(), group.end(), p) - group.begin()));
                ref.arcs.erase(std::find(ref.arcs.begin(), ref.arcs.end(), arc));
            } else if (what == 5) {
                // Ordinary arcs: the network's own rules decide.
                const int position = ref.Plate(b) ? static_cast<int>(ref.Contemporaneous(b).size()) : 0;
                const bool joins = ref.TypeOf(a) == ZUN_TEMPORAL_NORMAL || ref.TypeOf(a) == ZUN_TEMPORAL_PLATE;
                if (net.AddArc(a, b) == 0) {
                    if (ref.Plate(b) && joins) shadow.Insert(net, b, 1, position, a);
                    ref.nodes[static_cast<std::size_t>(b)].parents.push_back(a);
                }
            } else if (what == 6) {
                auto& parents = ref.nodes[static_cast<std::size_t>(b)].parents;
                if (!parents.empty()) {
                    const int p = parents[static_cast<std::size_t>(random.Index(static_cast<int>(parents.size())))];
                    const std::vector<int> group = ref.Contemporaneous(b);
                    ASSERT_EQ(ZUN_OK, net.RemoveArc(p, b)) << label;
                    const auto at = std::find(group.begin(), group.end(), p);
                    if (ref.Plate(b) && at != group.end()) shadow.Remove(b, 1, static_cast<int>(at - group.begin()));
                    parents.erase(std::find(parents.begin(), parents.end(), p));
                }
            } else if (what == 7) {
                ZUN_nodeDef& def = *net.GetNode(a)->GetDefinition();
                const int count = def.GetNumberOfOutcomes();
                if (count < 4 && random.Chance(0.5)) {
                    const int pos = random.Between(0, count);
                    ASSERT_EQ(ZUN_OK, def.InsertOutcome(pos, nullptr)) << label;
                    shadow.EditCopies(a, [pos](ZUN_node& copy) { copy.GetDefinition()->InsertOutcome(pos, nullptr); });
                } else if (count > 2) {
                    const int pos = random.Index(count);
                    ASSERT_EQ(ZUN_OK, def.RemoveOutcome(pos)) << label;
                    shadow.EditCopies(a, [pos](ZUN_node& copy) { copy.GetDefinition()->RemoveOutcome(pos); });
                }
            } else if (what == 8) {
                const int type = random.Chance(0.5) ? ZUN_CPT : ZUN_NOISY_MAX;
                if (net.GetNode(a)->ChangeType(type) == 0)
                    shadow.EditCopies(a, [type](ZUN_node& copy) { copy.ChangeType(type); });
            } else if (what == 9 && random.Chance(0.3)) {
                ASSERT_EQ(ZUN_OK, net.DeleteNode(a)) << label;
                shadow.Deleted(a);
                ref.Delete(a);
                addNode();
            }
            ExpectInStep(net, ref, label);
            shadow.Sync(net);
            shadow.ExpectSame(net, label);
            // Random numbers in every table, so that the next edits move real values.
            if (random.Chance(0.3)) {
                net.RandomizeParameters(&generator);
                shadow.TakeTables(net);
            }
            shadows = std::max(shadows, shadow.Count());
            deepest = std::max<int>(deepest, static_cast<int>(ref.arcs.size()));
            if (HasFailure()) return;
        }
    }
    // The sequences reach the cases they are meant for.
    EXPECT_GT(arcsAdded, 300);
    EXPECT_GT(typesChanged, 200);
    EXPECT_GT(deepest, 6);
    EXPECT_GT(shadows, 4u);
}
