// The edit hooks: random edit sequences checked after every step against a
// reference (a dynamic-network description of the temporal types, ordinary
// parents and temporal arcs, read through the definition rules of
// tests/support), and against a shadow of every temporal definition given the
// same edits.
#include <algorithm>
#include <map>
#include <memory>

#include "core/random.h"
#include "dbn_test_util.h"
#include "support/random_networks.h"

using namespace dbn_test;
using velom_test::DbnArc;
using velom_test::DefinitionParents;
using velom_test::TemporalOrders;

namespace {

// What the temporal queries must answer after any edit; a deleted node has type -1.
// The reference keeps state only: an edit the engine refuses leaves it as it
// was, and the next comparison shows that the engine changed nothing either.
struct Reference : DbnDescription {
    bool Alive(int h) const { return h >= 0 && h < static_cast<int>(nodes.size()) && nodes[h].type >= 0; }
    bool Plate(int h) const { return Alive(h) && nodes[h].type == ZUN_TEMPORAL_PLATE; }
    bool Has(int p, int c, int k) const { return std::count(arcs.begin(), arcs.end(), DbnArc{p, c, k}) > 0; }
    std::vector<int> Parents(int h, int order) const {
        std::vector<int> out;
        for (const DbnArc& a : arcs)
            if (a.child == h && a.order == order) out.push_back(a.parent);
        return out;
    }
    Pairs ChildrenWithOrders(int h) const {
        Pairs out;
        for (const DbnArc& a : arcs)
            if (a.parent == h) out.emplace_back(a.child, a.order);
        std::sort(out.begin(), out.end());
        return out;
    }
    void Delete(int h) {
        nodes[h] = {"", -1, 2, {}, {}};
        for (velom_test::DbnNode& n : nodes)
            n.parents.erase(std::remove(n.parents.begin(), n.parents.end(), h), n.parents.end());
        const auto touches = [h](const DbnArc& a) { return a.parent == h || a.child == h; };
        arcs.erase(std::remove_if(arcs.begin(), arcs.end(), touches), arcs.end());
    }
};

// Every temporal definition as a plain node of a network of its own, with one
// plain parent per definition parent. The parents follow the engine's list
// (held against the reference by ExpectInStep): a parent that goes is removed,
// a new one added last and moved to its place, and outcome and type edits are
// applied to the copies, so that the tables must stay the engine's. A
// definition is taken over from the engine when it first appears.
class Shadow {
public:
    void Sync(ZUN_network& owner) {
        ZUN_dbnImpl& dbn = owner.GetTemporalStructure();
        for (auto it = defs_.begin(); it != defs_.end();)
            it = dbn.GetTemporalDefinition(it->first.first, it->first.second) == nullptr ? defs_.erase(it) : ++it;
        for (int y = owner.GetFirstNode(); y >= 0; y = owner.GetNextNode(y)) {
            ZUN_intArray orders;
            if (owner.GetTemporalOrders(y, orders) != 0) continue;
            for (int k : orders) {
                const bool fresh = defs_.count({y, k}) == 0;
                Def& def = defs_[{y, k}];
                if (fresh) {
                    def.net = std::make_unique<ZUN_network>();
                    def.child = AddLike(*def.net, owner, y);
                }
                const Pairs want = Unrolled(owner, y, k);
                for (std::size_t i = def.keys.size(); i-- > 0;)
                    if (std::find(want.begin(), want.end(), def.keys[i]) == want.end()) RemoveAt(def, i);
                std::vector<int> order;
                for (const auto& key : want) {
                    const auto at = std::find(def.keys.begin(), def.keys.end(), key);
                    if (at != def.keys.end()) {
                        order.push_back(def.parents[at - def.keys.begin()]);
                        continue;
                    }
                    order.push_back(AddLike(*def.net, owner, key.first));
                    def.net->AddArc(order.back(), def.child);
                }
                def.parents = order;
                def.keys = want;
                def.net->ChangeOrderOfParents(def.child, velom_test::ToIntArray(order));
                if (fresh) dbn.GetTemporalDefinition(y, k)->CopyParametersTo(*Child(def));
            }
        }
    }
    template <typename Edit>
    void EditCopies(int node, Edit edit) {
        for (auto& [key, def] : defs_) {
            for (std::size_t i = 0; i < def.keys.size(); ++i)
                if (def.keys[i].first == node) edit(*def.net->GetNode(def.parents[i]));
            if (key.first == node) edit(*def.net->GetNode(def.child));
        }
    }
    void ExpectSame(ZUN_network& owner, const std::string& label) {
        for (auto& [key, def] : defs_) {
            ZUN_nodeDef* engine = owner.GetTemporalStructure().GetTemporalDefinition(key.first, key.second);
            ASSERT_NE(nullptr, engine) << label;
            EXPECT_EQ(ValuesOf(*Child(def)->GetDefinition()), ValuesOf(*engine->GetDefinition()))
                << label << " definition of " << key.first << " order " << key.second;
        }
    }
    std::size_t Count() const { return defs_.size(); }
    void TakeTables(ZUN_network& owner) {
        for (auto& [key, def] : defs_)
            owner.GetTemporalStructure().GetTemporalDefinition(key.first, key.second)->CopyParametersTo(*Child(def));
    }

private:
    struct Def {
        std::unique_ptr<ZUN_network> net;
        int child = -1;
        std::vector<int> parents;
        Pairs keys;  // the (owner, order) each parent stands for
    };
    static ZUN_nodeDef* Child(Def& def) { return def.net->GetNode(def.child)->GetDefinition(); }
    static int AddLike(ZUN_network& net, const ZUN_network& owner, int node) {
        const ZUN_nodeDef& from = *owner.GetNode(node)->GetDefinition();
        const int h = net.AddNode(from.GetType(), nullptr);
        net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(from.GetNumberOfOutcomes());
        return h;
    }
    static void RemoveAt(Def& def, std::size_t position) {
        const int h = def.parents[position];
        def.net->RemoveArc(h, def.child);
        def.net->DeleteNode(h);
        def.parents.erase(def.parents.begin() + static_cast<long>(position));
        def.keys.erase(def.keys.begin() + static_cast<long>(position));
    }
    std::map<std::pair<int, int>, Def> defs_;
};

void ExpectInStep(ZUN_network& net, const Reference& ref, const std::string& label) {
    ZUN_dbnImpl& dbn = net.GetTemporalStructure();
    const ZUN_network& defs = dbn.DefinitionNetwork();
    int definitions = 0;
    for (int y = 0; y < static_cast<int>(ref.nodes.size()); ++y) {
        if (!ref.Alive(y)) continue;
        EXPECT_EQ(ref.nodes[y].type, net.GetTemporalType(y)) << label << " type of " << y;
        ZUN_intArray orders;
        const int status = net.GetTemporalOrders(y, orders);
        Pairs pairs;
        if (!ref.Plate(y)) {
            // Orders, unrolled parents, temporal children, highest order: none outside the plate.
            for (int answer : {status, dbn.GetUnrolledParents(y, 1, pairs), net.GetTemporalChildren(y, pairs),
                               net.GetMaxNodeTemporalOrder(y)})
                EXPECT_EQ(ZUN_OUT_OF_RANGE, answer) << label << " node " << y;
            continue;
        }
        EXPECT_EQ(ZUN_OK, status) << label;
        EXPECT_EQ(ZUN_OUT_OF_RANGE, dbn.GetUnrolledParents(y, 0, pairs)) << label << " slice 0";
        EXPECT_EQ(TemporalOrders(ref, y), ToVector(orders)) << label << " orders of " << y;
        const int highest = orders.GetSize() == 0 ? 0 : orders[orders.GetSize() - 1];
        EXPECT_EQ(highest, net.GetMaxNodeTemporalOrder(y)) << label;
        definitions += orders.GetSize();
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(ref.Parents(y, k), TemporalParents(net, y, k)) << label << " parents of " << y << " order " << k;
            for (int x = 0; x < static_cast<int>(ref.nodes.size()); ++x)
                if (ref.Alive(x)) {
                    EXPECT_EQ(ref.Has(x, y, k), net.TemporalArcExists(x, y, k)) << label;
                }
        }
        Pairs children;
        EXPECT_EQ(ZUN_OK, net.GetTemporalChildren(y, children)) << label;
        std::sort(children.begin(), children.end());
        EXPECT_EQ(ref.ChildrenWithOrders(y), children) << label << " children of " << y;
        // Each definition and each of its parents has the type of the node
        // it stands for; their outcomes show in the tables the shadow holds.
        const int type = net.GetNode(y)->GetDefinition()->GetType();
        for (int k : ToVector(orders)) {
            int handle = -1;
            const Pairs owners = Unrolled(net, y, k, &handle);
            EXPECT_EQ(DefinitionParents(ref, y, k), owners) << label << " definition parents of " << y << " order " << k;
            const ZUN_nodeDef* definition = dbn.GetTemporalDefinition(y, k);
            ASSERT_NE(nullptr, definition) << label;
            ASSERT_EQ(handle, definition->GetHandle()) << label;
            EXPECT_EQ(type, definition->GetType()) << label;
            const ZUN_intArray& proxies = defs.GetNode(handle)->GetParents();
            ASSERT_EQ(owners.size(), static_cast<std::size_t>(proxies.GetSize())) << label;
            for (int i = 0; i < proxies.GetSize(); ++i) {
                EXPECT_EQ(net.GetNode(owners[i].first)->GetDefinition()->GetType(),
                          defs.GetNode(proxies[i])->GetDefinition()->GetType())
                    << label;
            }
        }
    }
    // Nothing is left over: every definition-network node is a definition or
    // a proxy serving one.
    int leaves = 0;
    for (int h = defs.GetFirstNode(); h >= 0; h = defs.GetNextNode(h))
        if (defs.GetNode(h)->GetChildren().GetSize() == 0) ++leaves;
    EXPECT_EQ(definitions, leaves) << label;
    EXPECT_EQ(ref.arcs.empty() ? -1 : velom_test::MaxOrder(ref), dbn.GetMaxTemporalOrder()) << label;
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
            if (h >= static_cast<int>(ref.nodes.size())) ref.nodes.resize(h + 1, {"", -1, 2, {}, {}});
            ref.nodes[h] = {id, ZUN_TEMPORAL_NORMAL, 2, {}, {}};
        };
        for (int i = 0; i < 6; ++i) addNode();
        const auto pickAmong = [&](const std::vector<int>& among) {
            return among[random.Index(static_cast<int>(among.size()))];
        };
        const auto handles = [&](bool platesOnly) {
            std::vector<int> out;
            for (int h = 0; h < static_cast<int>(ref.nodes.size()); ++h)
                if (platesOnly ? ref.Plate(h) : ref.Alive(h)) out.push_back(h);
            return out;
        };
        for (int step = 0; step < 400; ++step) {
            const int what = random.Index(10);
            int a = pickAmong(handles(false)), b = pickAmong(handles(false));
            const std::string label = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " edit " +
                                      std::to_string(what) + " on " + std::to_string(a) + ", " + std::to_string(b);
            if (what <= 1) {
                // The type rules' refusals are hand rows of DbnStructure; here
                // a refusal must change nothing and an acceptance everything.
                const int draw = random.Between(-1, 7);
                const int type = draw == 7 ? 4 : draw >= 3 ? ZUN_TEMPORAL_PLATE : draw;
                if (net.SetTemporalType(a, type) == 0 && ref.nodes[a].type != type) {
                    ++typesChanged;
                    ref.nodes[a].type = type;
                }
            } else if (what <= 3) {
                const int order = random.Between(0, 3);
                const std::vector<int> plates = handles(true);
                if (!plates.empty() && random.Chance(0.8)) {
                    a = pickAmong(plates);
                    b = pickAmong(plates);
                }
                // Now and then a parent handle that names no node.
                if (random.Chance(0.05)) a = 99;
                const bool fresh = order >= 1 && ref.Plate(a) && ref.Plate(b) && !ref.Has(a, b, order);
                ASSERT_EQ(fresh ? 0 : ZUN_OUT_OF_RANGE, net.AddTemporalArc(a, b, order)) << label;
                if (fresh) {
                    ref.arcs.push_back({a, b, order});
                    ++arcsAdded;
                }
            } else if (what == 4) {
                // An arc of the reference, or now and then any triple, mostly a missing one.
                DbnArc arc{a, b, random.Between(1, 3)};
                if (!ref.arcs.empty() && random.Chance(0.8))
                    arc = ref.arcs[random.Index(static_cast<int>(ref.arcs.size()))];
                const bool present = ref.Has(arc.parent, arc.child, arc.order);
                const int status = net.RemoveTemporalArc(arc.parent, arc.child, arc.order);
                ASSERT_EQ(present ? 0 : ZUN_OUT_OF_RANGE, status) << label;
                if (present) ref.arcs.erase(std::find(ref.arcs.begin(), ref.arcs.end(), arc));
            } else if (what == 5) {
                // Ordinary arcs: the network's own rules decide.
                if (net.AddArc(a, b) == 0) ref.nodes[b].parents.push_back(a);
            } else if (what == 6) {
                auto& parents = ref.nodes[b].parents;
                if (!parents.empty()) {
                    const int p = pickAmong(parents);
                    ASSERT_EQ(ZUN_OK, net.RemoveArc(p, b)) << label;
                    parents.erase(std::find(parents.begin(), parents.end(), p));
                }
            } else if (what == 7) {
                ZUN_nodeDef& def = *net.GetNode(a)->GetDefinition();
                const int count = def.GetNumberOfOutcomes();
                // Now and then the count is set in one call: the last outcome goes or comes.
                const bool whole = random.Chance(0.3);
                if (random.Chance(0.2)) {
                    std::vector<int> reversed;
                    for (int k = count; k-- > 0;) reversed.push_back(k);
                    const ZUN_intArray order = velom_test::ToIntArray(reversed);
                    ASSERT_EQ(ZUN_OK, def.ChangeOrderOfOutcomes(order)) << label;
                    const auto reorder = [&order](ZUN_node& copy) { copy.GetDefinition()->ChangeOrderOfOutcomes(order); };
                    shadow.EditCopies(a, reorder);
                } else if (count < 4 && random.Chance(0.5)) {
                    const int pos = whole ? count : random.Between(0, count);
                    const int status = whole ? def.SetNumberOfOutcomes(count + 1) : def.InsertOutcome(pos, nullptr);
                    ASSERT_EQ(ZUN_OK, status) << label;
                    shadow.EditCopies(a, [pos](ZUN_node& copy) { copy.GetDefinition()->InsertOutcome(pos, nullptr); });
                } else if (count > 2) {
                    const int pos = whole ? count - 1 : random.Index(count);
                    const int status = whole ? def.SetNumberOfOutcomes(count - 1) : def.RemoveOutcome(pos);
                    ASSERT_EQ(ZUN_OK, status) << label;
                    shadow.EditCopies(a, [pos](ZUN_node& copy) { copy.GetDefinition()->RemoveOutcome(pos); });
                }
            } else if (what == 8) {
                const int type = random.Chance(0.5) ? ZUN_CPT : ZUN_NOISY_MAX;
                if (net.GetNode(a)->ChangeType(type) == 0)
                    shadow.EditCopies(a, [type](ZUN_node& copy) { copy.ChangeType(type); });
            } else if (what == 9 && random.Chance(0.3)) {
                ASSERT_EQ(ZUN_OK, net.DeleteNode(a)) << label;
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
