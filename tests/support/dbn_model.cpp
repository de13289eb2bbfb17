/*
 * Draws a random dynamic network description from a seed and builds it into the engine through
 * temporal types, temporal arcs and per-slice evidence. It also unrolls the same description by
 * hand into a plain network with one copy of each plate node per slice. DefinitionParents fixes a
 * single parent order: contemporaneous static parents first, then temporal parents by order. The
 * random temporal tables, the default table and the unrolled arcs all follow that order, so each
 * temporal table lines up with its unrolled node.
 */
#include "dbn_model.h"

#include <algorithm>
#include <stdexcept>

#include "core/status.h"
#include "defs/cpt.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/random_networks.h"

namespace velom_test {

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Turns a negative engine status into an exception naming the call, so a failed build stops the
// test rather than leaving a half-built network.
void Require(int status, const std::string& call) {
    if (status < 0) throw std::runtime_error(call + " returned " + std::to_string(status));
}

// Rows of dyadic probabilities (multiples of 1/1024, none 0) that sum to 1
// exactly, so that a definition class renormalising them leaves them alone.
void AppendRows(std::vector<double>& table, long rows, int count, OracleRandom& random) {
    for (long r = 0; r < rows; ++r) {
        int left = 1024;
        for (int s = 0; s < count - 1; ++s) {
            // Each draw leaves at least 1 for every entry still to come. With three outcomes the
            // first lies in [1, 1022], the second in [1, left - 1], and the remainder becomes the
            // last, so no entry is 0 and the row sums to 1024.
            const int w = random.Between(1, left - (count - 1 - s));
            table.push_back(w / 1024.0);
            left -= w;
        }
        table.push_back(left / 1024.0);
    }
}

long RowCount(const DbnDescription& model, const Pairs& parents) {
    long rows = 1;
    for (const auto& entry : parents) rows *= model.nodes[entry.first].states;
    return rows;
}

// Parents of these two types stay in a plate's definition for later slices; anchor and terminal
// parents are dropped there by DefinitionParents.
bool Contemporaneous(const DbnDescription& model, int node) {
    const int type = model.nodes[node].type;
    return type == ZUN_TEMPORAL_NORMAL || type == ZUN_TEMPORAL_PLATE;
}

bool IsPlate(const DbnDescription& model, int node) { return model.nodes[node].type == ZUN_TEMPORAL_PLATE; }

}  // namespace

std::vector<int> TemporalOrders(const DbnDescription& model, int node) {
    std::vector<int> orders;
    for (const DbnArc& arc : model.arcs)
        if (arc.child == node) orders.push_back(arc.order);
    std::sort(orders.begin(), orders.end());
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    return orders;
}

// Order 0 yields only the contemporaneous static parents, each at distance 0. Order k then
// appends, for each order from 1 to k, the temporal parents of that order in arc-list order. Each
// pair reads as (parent, slices back).
Pairs DefinitionParents(const DbnDescription& model, int node, int order) {
    Pairs parents;
    for (int p : model.nodes[node].parents)
        if (Contemporaneous(model, p)) parents.emplace_back(p, 0);
    for (int k = 1; k <= order; ++k)
        for (const DbnArc& arc : model.arcs)
            if (arc.child == node && arc.order == k) parents.emplace_back(arc.parent, k);
    return parents;
}

std::vector<double> DefaultTemporalTable(const DbnDescription& model, int node, int order) {
    const DbnNode& own = model.nodes[node];
    const Pairs parents = DefinitionParents(model, node, order);
    std::vector<double> table;
    // The definition's parent configurations, last parent fastest.
    std::vector<int> state(parents.size(), 0);
    // Each row copies the node's own static row for the matching contemporaneous parent states.
    // Other static parents are read at state 0 and temporal parents are ignored, so the slice-0
    // distribution repeats across every temporal-parent configuration. With static parents A (2
    // states, contemporaneous) then C (anchor, 3 states), the offset is state(A)*3 + 0.
    for (long r = 0; r < RowCount(model, parents); ++r) {
        long offset = 0;
        std::size_t next = 0;
        for (int p : own.parents)
            offset = offset * model.nodes[p].states + (Contemporaneous(model, p) ? state[next++] : 0);
        const auto row = own.table.begin() + offset * own.states;
        table.insert(table.end(), row, row + own.states);
        for (std::size_t d = parents.size(); d-- > 0;) {
            if (++state[d] < model.nodes[parents[d].first].states) break;
            state[d] = 0;
        }
    }
    return table;
}

int MaxOrder(const DbnDescription& model) {
    int m = 0;
    for (const DbnArc& arc : model.arcs) m = std::max(m, arc.order);
    return m;
}

DbnDescription RandomDbn(std::uint64_t seed, const RandomDbnOptions& options) {
    OracleRandom random(seed);
    DbnDescription model;
    model.slices = random.Between(options.minSlices, options.maxSlices);
    std::vector<int> types;
    // Nodes are laid out as normal, anchor, plates, then terminal. Parents are drawn only among
    // earlier nodes, so the static arcs cannot form a cycle.
    if (random.Chance(options.normalChance)) types.push_back(ZUN_TEMPORAL_NORMAL);
    if (random.Chance(options.anchorChance)) types.push_back(ZUN_TEMPORAL_ANCHOR);
    const int plateCount = random.Between(options.minPlates, options.maxPlates);
    for (int i = 0; i < plateCount; ++i) types.push_back(ZUN_TEMPORAL_PLATE);
    if (random.Chance(options.terminalChance)) types.push_back(ZUN_TEMPORAL_TERMINAL);
    // The letter is picked by the type's value and followed by the node's position, so every id is
    // distinct.
    const char* prefix[] = {"N", "A", "T", "P"};
    for (std::size_t i = 0; i < types.size(); ++i) {
        DbnNode node{prefix[types[i]] + std::to_string(i), types[i], random.Between(2, 3), {}, {}};
        // Parents among the earlier nodes the arc rule allows, at most two.
        for (std::size_t p = 0; p < i && node.parents.size() < 2; ++p) {
            // Terminal and plate nodes may take any earlier node as a parent; normal and anchor
            // nodes only take normal or anchor parents.
            const bool allowed = node.type == ZUN_TEMPORAL_TERMINAL || node.type == ZUN_TEMPORAL_PLATE ||
                                 types[p] == ZUN_TEMPORAL_NORMAL || types[p] == ZUN_TEMPORAL_ANCHOR;
            if (allowed && random.Chance(0.5)) node.parents.push_back(static_cast<int>(p));
        }
        model.nodes.push_back(node);
    }
    for (DbnNode& node : model.nodes) {
        Pairs parents;
        for (int p : node.parents) parents.emplace_back(p, 0);
        AppendRows(node.table, RowCount(model, parents), node.states, random);
    }
    std::vector<int> plates;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == ZUN_TEMPORAL_PLATE) plates.push_back(static_cast<int>(i));
    // Temporal arcs join two plates, possibly a plate to itself, with an order in [1, maxOrder]. A
    // repeated (parent, child, order) triple is dropped, so fewer arcs than drawn may appear.
    const int arcs = random.Between(0, options.maxArcs);
    for (int a = 0; a < arcs; ++a) {
        const int parent = plates[random.Index(static_cast<int>(plates.size()))];
        const DbnArc arc{parent, plates[random.Index(static_cast<int>(plates.size()))],
                         random.Between(1, options.maxOrder)};
        if (std::count(model.arcs.begin(), model.arcs.end(), arc) == 0) model.arcs.push_back(arc);
    }
    // Roughly 60% of the (plate, order) pairs get an explicit temporal table sized by
    // DefinitionParents. The rest get none, and HandUnroll builds theirs with
    // DefaultTemporalTable.
    for (int node : plates) {
        for (int order : TemporalOrders(model, node)) {
            if (!random.Chance(0.6)) continue;
            AppendRows(model.temporalTables[{node, order}], RowCount(model, DefinitionParents(model, node, order)),
                       model.nodes[node].states, random);
        }
    }
    for (int e = 0; e < options.evidenceCount; ++e) {
        const int node = random.Index(static_cast<int>(model.nodes.size()));
        // Non-plate nodes take evidence in slice 0 only. A key that already holds hard or soft
        // evidence is skipped, so fewer than evidenceCount findings may result.
        const int slice = IsPlate(model, node) ? random.Index(model.slices) : 0;
        const int count = model.nodes[node].states;
        if (model.states.count({node, slice}) || model.likelihoods.count({node, slice})) continue;
        // Half the findings are hard outcomes; the rest are likelihoods of 0.1 plus a uniform
        // draw, scaled to sum to 1.
        if (random.Chance(0.5)) {
            model.states[{node, slice}] = random.Index(count);
        } else {
            std::vector<double> l;
            double sum = 0.0;
            for (int s = 0; s < count; ++s) sum += l.emplace_back(0.1 + random.Uniform());
            // The engine keeps likelihoods summing to 1.
            for (double& x : l) x /= sum;
            model.likelihoods[{node, slice}] = l;
        }
    }
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        if (random.Chance(0.25)) model.targets.push_back(static_cast<int>(i));
    return model;
}

// Nodes get their outcome counts and types first, then every static arc is added. Only then are
// definitions set, since each table's row count is the product over the full parent set. Temporal
// arcs and the slice count come before the temporal definitions and the per-slice evidence.
void BuildDbn(ZUN_network& network, const DbnDescription& model) {
    for (const DbnNode& node : model.nodes) {
        const int h = network.AddNode(ZUN_CPT, node.id.c_str());
        Require(h, "AddNode(" + node.id + ")");
        Require(network.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(node.states), "SetNumberOfOutcomes");
        Require(network.SetTemporalType(h, node.type), "SetTemporalType(" + node.id + ")");
    }
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        for (int p : model.nodes[i].parents) Require(network.AddArc(p, static_cast<int>(i)), "AddArc");
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        Require(network.GetNode(static_cast<int>(i))->GetDefinition()->SetDefinition(model.nodes[i].table),
                "SetDefinition(" + model.nodes[i].id + ")");
    for (const DbnArc& arc : model.arcs)
        Require(network.AddTemporalArc(arc.parent, arc.child, arc.order), "AddTemporalArc");
    Require(network.SetSliceCount(model.slices), "SetSliceCount");
    for (const auto& [key, table] : model.temporalTables) {
        auto* cpt = dynamic_cast<ZUN_cpt*>(network.GetNode(key.first)->GetDefinition());
        Require(cpt->SetTemporalDefinition(key.second, table), "SetTemporalDefinition");
    }
    for (const auto& [key, outcome] : model.states) {
        ZUN_nodeVal& value = *network.GetNode(key.first)->GetValue();
        const bool plate = IsPlate(model, key.first);
        // Plate findings go to their slice; other nodes' findings are always keyed to slice 0 and
        // use the plain evidence calls.
        Require(plate ? value.SetTemporalEvidence(key.second, outcome) : value.SetEvidence(outcome), "evidence");
    }
    for (const auto& [key, l] : model.likelihoods) {
        ZUN_nodeVal& value = *network.GetNode(key.first)->GetValue();
        const bool plate = IsPlate(model, key.first);
        Require(plate ? value.SetTemporalEvidence(key.second, l) : value.SetVirtualEvidence(l), "virtual evidence");
    }
    for (int t : model.targets) Require(network.SetTarget(t, true), "SetTarget");
}

void HandUnroll(const DbnDescription& model, ZUN_network& out, std::vector<std::string>& expectedMap) {
    const int n = static_cast<int>(model.nodes.size());
    std::vector<int> plates;
    for (int i = 0; i < n; ++i)
        if (IsPlate(model, i)) plates.push_back(i);
    // handle[s][i]: the node standing for node i in slice s (non-plate nodes in slice 0 only).
    std::vector<std::vector<int>> handle(model.slices, std::vector<int>(n, -1));
    // Maps (node, slice) to its unrolled handle: plates by slice, every other node to its slice-0
    // copy.
    const auto in = [&](int node, int s) { return handle[IsPlate(model, node) ? s : 0][node]; };
    const auto add = [&](int node, int s) {
        const DbnNode& d = model.nodes[node];
        const std::string id = s == 0 ? d.id : d.id + "_" + std::to_string(s);
        const int h = out.AddNode(ZUN_CPT, id.c_str());
        Require(h, "AddNode(" + id + ")");
        Require(out.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(d.states), "SetNumberOfOutcomes");
        handle[s][node] = h;
    };
    for (int i = 0; i < n; ++i) add(i, 0);
    for (int s = 1; s < model.slices; ++s)
        for (int i : plates) add(i, s);

    const auto connect = [&](int child, const std::vector<int>& parents, const std::vector<double>& table) {
        for (int p : parents) Require(out.AddArc(p, child), "AddArc");
        Require(out.GetNode(child)->GetDefinition()->SetDefinition(table), "SetDefinition");
    };
    for (int i = 0; i < n; ++i) {
        const DbnNode& d = model.nodes[i];
        std::vector<int> parents;
        // A terminal node reads its parents from the last slice, every other node from slice 0,
        // and both keep the static table unchanged.
        const int slice = d.type == ZUN_TEMPORAL_TERMINAL ? model.slices - 1 : 0;
        for (int p : d.parents) parents.push_back(in(p, slice));
        connect(handle[0][i], parents, d.table);
    }
    for (int s = 1; s < model.slices; ++s) {
        for (int i : plates) {
            // Slice s uses the largest temporal order not above s, or 0 if there is none. With
            // orders {1, 3}, slices 1 and 2 use order 1 and slices 3 onwards use order 3. Each
            // parent (p, k) is taken from slice s - k.
            int order = 0;
            for (int k : TemporalOrders(model, i))
                if (k <= s) order = k;
            std::vector<int> parents;
            for (const auto& [p, k] : DefinitionParents(model, i, order)) parents.push_back(in(p, s - k));
            const auto given = model.temporalTables.find({i, order});
            // An explicit temporal table is used only for a positive order; otherwise
            // DefaultTemporalTable supplies the table for that order.
            const bool set = order > 0 && given != model.temporalTables.end();
            connect(handle[s][i], parents, set ? given->second : DefaultTemporalTable(model, i, order));
        }
    }
    for (const auto& [key, outcome] : model.states)
        Require(out.GetNode(in(key.first, key.second))->GetValue()->SetEvidence(outcome), "SetEvidence");
    for (const auto& [key, l] : model.likelihoods)
        Require(out.GetNode(in(key.first, key.second))->GetValue()->SetVirtualEvidence(l), "SetVirtual");
    for (int t : model.targets)
        for (int s = 0; s < (IsPlate(model, t) ? model.slices : 1); ++s)
            Require(out.SetTarget(in(t, s), true), "SetTarget");

    // Ids of the plate copies, slice by slice, with plates in node order within each slice.
    expectedMap.clear();
    for (int s = 0; s < model.slices; ++s)
        for (int i : plates) expectedMap.push_back(out.GetNode(in(i, s))->GetId());
}

}  // namespace velom_test
