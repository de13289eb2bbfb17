// Random hybrid networks and their discretised oracle model.
#include "support/random_hybrid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "defs/cpt.h"
#include "defs/equation.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "support/random_networks.h"

namespace velom_test {

namespace {

// Only negative statuses count as failures, so a handle of 0 or more from AddNode passes; the
// message names the call and the status.
void Require(int status, const std::string& call) {
    if (status < 0) throw std::runtime_error(call + " failed with " + std::to_string(status));
}

std::vector<double> RandomTable(int columns, int states, OracleRandom& random) {
    std::vector<double> table;
    for (int c = 0; c < columns; ++c) {
        double sum = 0;
        std::vector<double> row;
        for (int s = 0; s < states; ++s) {
            row.push_back(0.05 + random.Uniform());
            sum += row.back();
        }
        for (double v : row) table.push_back(v / sum);
    }
    return table;
}

// A CPT node with random states, parents among `pool` and a random table.
int AddCpt(ZUN_network& network, const std::string& id, const std::vector<int>& pool, int maxParents,
           int maxStates, OracleRandom& random, bool needsEquationParent, const std::vector<int>& equations) {
    const int h = network.AddNode(ZUN_CPT, id.c_str());
    Require(h, "AddNode " + id);
    Require(network.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(random.Between(2, maxStates)), "outcomes");
    if (needsEquationParent) {
        const int parent = equations[static_cast<size_t>(random.Index(static_cast<int>(equations.size())))];
        Require(network.AddArc(parent, h), "AddArc");
    }
    // `wanted` counts draws, not parents: a draw that hits an existing parent is skipped, so the
    // node may end with fewer parents than `wanted`, and with none from an empty pool.
    const int wanted = random.Between(0, maxParents);
    for (int k = 0; k < wanted && !pool.empty(); ++k) {
        const int p = pool[static_cast<size_t>(random.Index(static_cast<int>(pool.size())))];
        if (network.GetNode(h)->GetDefinition()->FindParentPosition(p) < 0) network.AddArc(p, h);
    }
    ZUN_nodeDef& definition = *network.GetNode(h)->GetDefinition();
    // The table is read only after every arc exists, so its size already includes all parents;
    // dividing by the node's own state count gives the parent configurations, e.g. 18 entries over
    // 3 states make 6 rows.
    const ZUN_doubleMatrix& shape = *definition.GetTable();
    const int states = definition.GetNumberOfOutcomes();
    Require(definition.SetDefinition(RandomTable(shape.GetSize() / states, states, random)), "SetDefinition");
    return h;
}

// Mean and spread of a node's value as an equation input.
struct Spread {
    double mean = 0, deviation = 1;
};

}  // namespace

RandomHybridNetwork BuildRandomHybridNetwork(ZUN_network& network, const RandomHybridOptions& options,
                                             std::uint64_t seed) {
    OracleRandom random(seed);
    RandomHybridNetwork out;
    std::vector<int> all;
    std::map<int, Spread> spreads;
    for (int i = 0; i < options.discreteCount; ++i) {
        // Passing out.discrete before this node is appended limits its parents to earlier discrete
        // nodes, which keeps the graph acyclic.
        const int h = AddCpt(network, "D" + std::to_string(i), out.discrete, options.maxParents, options.maxStates,
                             random, false, {});
        auto& cpt = static_cast<ZUN_cpt&>(*network.GetNode(h)->GetDefinition());
        const int n = cpt.GetNumberOfOutcomes();
        std::vector<double> values;
        if (random.Chance(0.5)) {
            for (int s = 0; s < n; ++s) values.push_back(-2 + 4 * random.Uniform());
            Require(cpt.SetPointValues(values), "SetPointValues");
        } else {
            // n + 1 evenly spaced bounds centred on zero, e.g. n = 3 gives -1.5, -0.5, 0.5, 1.5.
            for (int s = 0; s <= n; ++s) values.push_back(s - n / 2.0);
            Require(cpt.SetIntervals(values, false), "SetIntervals");
        }
        spreads[h] = {0, 2};
        out.discrete.push_back(h);
        all.push_back(h);
    }
    for (int i = 0; i < options.equationCount; ++i) {
        const std::string id = "E" + std::to_string(i);
        const int h = network.AddNode(ZUN_EQUATION, id.c_str());
        Require(h, "AddNode " + id);
        std::vector<int> parents;
        const int wanted = random.Between(0, options.maxParents);
        // Parents come from all earlier nodes, discrete and equation; repeated draws are dropped,
        // so there may be fewer than `wanted`.
        for (int k = 0; k < wanted && !all.empty(); ++k) {
            const int p = all[static_cast<size_t>(random.Index(static_cast<int>(all.size())))];
            if (std::find(parents.begin(), parents.end(), p) == parents.end()) parents.push_back(p);
        }
        const double c0 = -1 + 2 * random.Uniform(), noise = 0.3 + random.Uniform();
        std::string text = id + " = " + std::to_string(c0);
        double mean = c0, variance = noise * noise;
        for (int p : parents) {
            const double c = -1.5 + 3 * random.Uniform();
            text += " + " + std::to_string(c) + "*" + network.GetNode(p)->GetId();
            mean += c * spreads[p].mean;
            // The variance bound starts at noise squared and treats each parent as reaching |mean|
            // + deviation in size, which widens it beyond the parents' own variances.
            variance += std::pow(c * (std::fabs(spreads[p].mean) + spreads[p].deviation), 2);
        }
        text += " + Normal(0, " + std::to_string(noise) + ")";
        auto& equation = static_cast<ZUN_equation&>(*network.GetNode(h)->GetDefinition());
        Require(equation.SetEquation(text, nullptr, nullptr), "SetEquation " + text);
        // Symmetric bounds reaching six bound deviations plus one past |mean|: with no parents, c0
        // = 0.2 and noise 0.5, mean 0.2 and variance 0.25 give half = 4.2, so [-4.2, 4.2].
        const double half = std::fabs(mean) + 6 * std::sqrt(variance) + 1;
        Require(equation.SetBounds(-half, half), "SetBounds");
        Require(equation.SetUniformDiscIntervals(random.Between(2, options.maxStates)), "SetUniformDiscIntervals");
        // Later equations with this node as a parent read this entry to size their own bounds.
        spreads[h] = {mean, std::sqrt(variance)};
        out.equations.push_back(h);
        all.push_back(h);
    }
    // Children need an equation parent, so none are built when equationCount is 0; their pool
    // draws are capped at maxParents - 1 to leave room for it, and a pool draw repeating the
    // equation parent is skipped.
    for (int i = 0; i < options.childCount && !out.equations.empty(); ++i) {
        const int h = AddCpt(network, "C" + std::to_string(i), all, options.maxParents - 1, options.maxStates, random,
                             true, out.equations);
        out.children.push_back(h);
    }
    return out;
}

JointOracle DiscretizedOracle(ZUN_network& network) {
    JointOracle oracle;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        ZUN_nodeDef& definition = *node.GetDefinition();
        if (definition.GetType() != ZUN_EQUATION) {
            const ZUN_doubleMatrix& table = *definition.GetDefinition();
            std::vector<int> parents(node.GetParents().begin(), node.GetParents().end());
            oracle.AddNode(h, definition.GetNumberOfOutcomes(), parents,
                           std::vector<double>(table.GetItems(), table.GetItems() + table.GetSize()));
            continue;
        }
        auto& equation = static_cast<ZUN_equation&>(definition);
        std::vector<int> parents;
        for (int p : node.GetParents()) {
            const ZUN_node& parent = *network.GetNode(p);
            // An equation's discretised table has no dimension for a parent holding evidence or a
            // propagated value, nor for a constant equation parent, so those parents are left out
            // here to match its shape.
            const bool fixed = parent.GetValue()->HasEvidenceOrPropagated() ||
                               (parent.GetDefinition()->GetType() == ZUN_EQUATION &&
                                static_cast<const ZUN_equation*>(parent.GetDefinition())->IsConstant());
            if (!fixed) parents.push_back(p);
        }
        const ZUN_doubleMatrix* table = equation.GetDiscretizedDefinition();
        // A null table means no discretisation is available; this throws rather than build a
        // partial model.
        if (table == nullptr) throw std::runtime_error("no discretised table");
        // An equation node's state count is its number of discretisation intervals.
        oracle.AddNode(h, static_cast<int>(equation.GetDiscIntervals().size()), parents,
                       std::vector<double>(table->GetItems(), table->GetItems() + table->GetSize()));
    }
    return oracle;
}

OracleEvidence DiscretizedEvidence(ZUN_network& network) {
    OracleEvidence evidence;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        const ZUN_nodeVal& value = *node.GetValue();
        if (node.GetDefinition()->GetType() == ZUN_EQUATION) {
            double x = 0;
            // Continuous evidence becomes the index of the interval holding x, recorded only when
            // reading it returns 0; virtual evidence on equation nodes is not carried over.
            if (value.HasFlags(ZUN_VALUE_EVIDENCE) && value.GetEvidence(x) == 0)
                evidence.states[h] = static_cast<const ZUN_equation*>(node.GetDefinition())->FindInterval(x);
            continue;
        }
        if (value.HasFlags(ZUN_VALUE_EVIDENCE)) evidence.states[h] = value.GetEvidence();
        std::vector<double> likelihoods;
        if (value.HasFlags(ZUN_VALUE_VIRTUAL) && value.GetVirtualEvidence(likelihoods) == 0)
            evidence.likelihoods[h] = likelihoods;
    }
    return evidence;
}

}  // namespace velom_test
