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

void Require(int status, const std::string& call) {
    if (status < 0) throw std::runtime_error(call + " returned " + std::to_string(status));
}

// Rows of dyadic probabilities (multiples of 1/1024, none 0) that sum to 1
// exactly, so that a definition class renormalising them leaves them alone.
void AppendRows(std::vector<double>& table, long rows, int count, OracleRandom& random) {
    for (long r = 0; r < rows; ++r) {
        int left = 1024;
        for (int s = 0; s < count - 1; ++s) {
            const int w = random.Between(1, left - (count - 1 - s));
            table.push_back(w / 1024.0);
            left -= w;
        }
        table.push_back(left / 1024.0);
    }
}

long RowCount(const DbnDescription& model, const std::vector<int>& parents) {
    long rows = 1;
    for (int p : parents) rows *= model.nodes[static_cast<std::size_t>(p)].states;
    return rows;
}

bool Contemporaneous(const DbnDescription& model, int node) {
    const int type = model.nodes[static_cast<std::size_t>(node)].type;
    return type == ZUN_TEMPORAL_NORMAL || type == ZUN_TEMPORAL_PLATE;
}

}  // namespace

std::vector<int> TemporalOrders(const DbnDescription& model, int node) {
    std::vector<int> orders;
    for (const DbnArc& arc : model.arcs)
        if (arc.child == node) orders.push_back(arc.order);
    std::sort(orders.begin(), orders.end());
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    return orders;
}

std::vector<std::pair<int, int>> DefinitionParents(const DbnDescription& model, int node, int order) {
    std::vector<std::pair<int, int>> parents;
    for (int p : model.nodes[static_cast<std::size_t>(node)].parents)
        if (Contemporaneous(model, p)) parents.emplace_back(p, 0);
    for (int k = 1; k <= order; ++k)
        for (const DbnArc& arc : model.arcs)
            if (arc.child == node && arc.order == k) parents.emplace_back(arc.parent, k);
    return parents;
}

std::vector<double> DefaultTemporalTable(const DbnDescription& model, int node, int order) {
    const DbnNode& own = model.nodes[static_cast<std::size_t>(node)];
    const auto parents = DefinitionParents(model, node, order);
    std::vector<double> table;
    // Walk the definition's parent configurations (last parent fastest); the
    // own table is read at the contemporaneous parents' states, anchors at 0.
    std::vector<int> state(parents.size(), 0);
    const long rows = RowCount(model, [&] {
        std::vector<int> p;
        for (const auto& entry : parents) p.push_back(entry.first);
        return p;
    }());
    for (long r = 0; r < rows; ++r) {
        long offset = 0;
        std::size_t next = 0;
        for (int p : own.parents) {
            int s = 0;
            if (Contemporaneous(model, p)) s = state[next++];
            offset = offset * model.nodes[static_cast<std::size_t>(p)].states + s;
        }
        for (int s = 0; s < own.states; ++s) table.push_back(own.table[static_cast<std::size_t>(offset * own.states + s)]);
        for (std::size_t d = parents.size(); d-- > 0;) {
            if (++state[d] < model.nodes[static_cast<std::size_t>(parents[d].first)].states) break;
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
    if (random.Chance(options.normalChance)) types.push_back(ZUN_TEMPORAL_NORMAL);
    if (random.Chance(options.anchorChance)) types.push_back(ZUN_TEMPORAL_ANCHOR);
    const int plates = random.Between(options.minPlates, options.maxPlates);
    for (int i = 0; i < plates; ++i) types.push_back(ZUN_TEMPORAL_PLATE);
    if (random.Chance(options.terminalChance)) types.push_back(ZUN_TEMPORAL_TERMINAL);
    const char* prefix[] = {"N", "A", "T", "P"};
    for (std::size_t i = 0; i < types.size(); ++i) {
        DbnNode node;
        node.type = types[i];
        node.id = prefix[node.type] + std::to_string(i);
        node.states = random.Between(2, 3);
        // Parents among the earlier nodes the arc rule allows, at most two.
        for (std::size_t p = 0; p < i && node.parents.size() < 2; ++p) {
            const int pt = types[p];
            const bool allowed = node.type == ZUN_TEMPORAL_TERMINAL ||
                                 (node.type == ZUN_TEMPORAL_PLATE) ||
                                 pt == ZUN_TEMPORAL_NORMAL || pt == ZUN_TEMPORAL_ANCHOR;
            if (allowed && random.Chance(0.5)) node.parents.push_back(static_cast<int>(p));
        }
        model.nodes.push_back(node);
    }
    for (DbnNode& node : model.nodes) AppendRows(node.table, RowCount(model, node.parents), node.states, random);

    std::vector<int> plateNodes;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == ZUN_TEMPORAL_PLATE) plateNodes.push_back(static_cast<int>(i));
    const int arcs = random.Between(0, options.maxArcs);
    for (int a = 0; a < arcs; ++a) {
        const DbnArc arc{plateNodes[static_cast<std::size_t>(random.Index(static_cast<int>(plateNodes.size())))],
                         plateNodes[static_cast<std::size_t>(random.Index(static_cast<int>(plateNodes.size())))],
                         random.Between(1, options.maxOrder)};
        const bool known = std::any_of(model.arcs.begin(), model.arcs.end(), [&](const DbnArc& o) {
            return o.parent == arc.parent && o.child == arc.child && o.order == arc.order;
        });
        if (!known) model.arcs.push_back(arc);
    }
    for (int node : plateNodes) {
        for (int order : TemporalOrders(model, node)) {
            if (!random.Chance(0.6)) continue;
            std::vector<int> parents;
            for (const auto& entry : DefinitionParents(model, node, order)) parents.push_back(entry.first);
            AppendRows(model.temporalTables[{node, order}], RowCount(model, parents),
                       model.nodes[static_cast<std::size_t>(node)].states, random);
        }
    }
    for (int e = 0; e < options.evidenceCount; ++e) {
        const int node = random.Index(static_cast<int>(model.nodes.size()));
        const bool plate = types[static_cast<std::size_t>(node)] == ZUN_TEMPORAL_PLATE;
        const int slice = plate ? random.Index(model.slices) : 0;
        const int count = model.nodes[static_cast<std::size_t>(node)].states;
        if (model.states.count({node, slice}) || model.likelihoods.count({node, slice})) continue;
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
        const bool plate = model.nodes[static_cast<std::size_t>(key.first)].type == ZUN_TEMPORAL_PLATE;
        Require(plate ? value.SetTemporalEvidence(key.second, outcome) : value.SetEvidence(outcome), "evidence");
    }
    for (const auto& [key, l] : model.likelihoods) {
        ZUN_nodeVal& value = *network.GetNode(key.first)->GetValue();
        const bool plate = model.nodes[static_cast<std::size_t>(key.first)].type == ZUN_TEMPORAL_PLATE;
        Require(plate ? value.SetTemporalEvidence(key.second, l) : value.SetVirtualEvidence(l), "virtual evidence");
    }
    for (int t : model.targets) Require(network.SetTarget(t, true), "SetTarget");
}

void HandUnroll(const DbnDescription& model, ZUN_network& out, std::vector<std::string>& expectedMap) {
    const int n = static_cast<int>(model.nodes.size());
    const int last = model.slices - 1;
    std::vector<int> plates;
    for (int i = 0; i < n; ++i)
        if (model.nodes[static_cast<std::size_t>(i)].type == ZUN_TEMPORAL_PLATE) plates.push_back(i);
    // handle[s][i]: the node standing for node i in slice s (non-plate nodes in slice 0 only).
    std::vector<std::vector<int>> handle(static_cast<std::size_t>(model.slices), std::vector<int>(n, -1));
    const auto in = [&](int node, int s) {
        const bool plate = model.nodes[static_cast<std::size_t>(node)].type == ZUN_TEMPORAL_PLATE;
        return handle[static_cast<std::size_t>(plate ? s : 0)][static_cast<std::size_t>(node)];
    };
    const auto add = [&](int node, int s) {
        const DbnNode& d = model.nodes[static_cast<std::size_t>(node)];
        const std::string id = s == 0 ? d.id : d.id + "_" + std::to_string(s);
        const int h = out.AddNode(ZUN_CPT, id.c_str());
        Require(h, "AddNode(" + id + ")");
        Require(out.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(d.states), "SetNumberOfOutcomes");
        handle[static_cast<std::size_t>(s)][static_cast<std::size_t>(node)] = h;
    };
    for (int i = 0; i < n; ++i) add(i, 0);
    for (int s = 1; s < model.slices; ++s)
        for (int i : plates) add(i, s);

    const auto connect = [&](int child, const std::vector<int>& parents, const std::vector<double>& table) {
        for (int p : parents) Require(out.AddArc(p, child), "AddArc");
        Require(out.GetNode(child)->GetDefinition()->SetDefinition(table), "SetDefinition");
    };
    for (int i = 0; i < n; ++i) {
        const DbnNode& d = model.nodes[static_cast<std::size_t>(i)];
        std::vector<int> parents;
        for (int p : d.parents) parents.push_back(in(p, d.type == ZUN_TEMPORAL_TERMINAL ? last : 0));
        connect(handle[0][static_cast<std::size_t>(i)], parents, d.table);
    }
    for (int s = 1; s < model.slices; ++s) {
        for (int i : plates) {
            int order = 0;
            for (int k : TemporalOrders(model, i))
                if (k <= s) order = k;
            std::vector<int> parents;
            for (const auto& [p, k] : DefinitionParents(model, i, order)) parents.push_back(in(p, s - k));
            std::vector<double> table = DefaultTemporalTable(model, i, order);
            const auto given = model.temporalTables.find({i, order});
            if (order > 0 && given != model.temporalTables.end()) table = given->second;
            connect(handle[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)], parents, table);
        }
    }
    for (const auto& [key, outcome] : model.states)
        Require(out.GetNode(in(key.first, key.second))->GetValue()->SetEvidence(outcome), "SetEvidence");
    for (const auto& [key, l] : model.likelihoods)
        Require(out.GetNode(in(key.first, key.second))->GetValue()->SetVirtualEvidence(l), "SetVirtualEvidence");
    for (int t : model.targets)
        for (int s = 0; s < (model.nodes[static_cast<std::size_t>(t)].type == ZUN_TEMPORAL_PLATE ? model.slices : 1); ++s)
            Require(out.SetTarget(in(t, s), true), "SetTarget");

    expectedMap.clear();
    for (int s = 0; s < model.slices; ++s)
        for (int i : plates) expectedMap.push_back(out.GetNode(in(i, s))->GetId());
}

}  // namespace velom_test
