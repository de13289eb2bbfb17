/*
 * Builds random diagnostic networks on top of BuildRandomNetwork. Each node gets a target,
 * observation or auxiliary role with its diagnostic settings, and one auxiliary may become a
 * test-group root with cost arcs to observations. The observations are then passed to
 * AddRandomCosts for cost arcs, cost tables and alpha. Any engine call that returns a negative
 * status raises std::runtime_error through Require.
 */
#include "random_diagnosis.h"

#include <cfloat>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "defs/discDef.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "random_networks.h"

namespace velom_test {

namespace {

void Require(int status, const char* call) {
    if (status < 0) throw std::runtime_error(std::string("BuildRandomDiagnosticNetwork: ") + call);
}

// dynamic_cast to a reference throws std::bad_cast when the definition is not a ZUN_discDef.
ZUN_discDef& Discrete(ZUN_network& network, int h) {
    return dynamic_cast<ZUN_discDef&>(*network.GetNode(h)->GetDefinition());
}

}  // namespace

double AddRandomCosts(ZUN_network& network, const std::vector<int>& costParents, const std::vector<int>& observations,
                      OracleRandom& random) {
    // Each entry after the first gets, with chance 0.3, a cost arc from a randomly drawn earlier
    // entry. Cost arcs therefore follow the list order and cannot form a cycle among these nodes.
    for (std::size_t i = 1; i < costParents.size(); ++i) {
        if (!random.Chance(0.3)) continue;
        const int parent = costParents[static_cast<std::size_t>(random.Index(static_cast<int>(i)))];
        network.AddArc(parent, costParents[i], ZUN_network::ARC_LAYER_COST);
    }
    // The cost arcs are added first, so the cell count includes them: it is the product of the
    // cost parents' outcome counts, or 1 with none.
    for (int h : observations) {
        ZUN_node& node = *network.GetNode(h);
        int cells = 1;
        for (int parent : node.GetCostParents()) cells *= network.GetNode(parent)->GetDefinition()->GetNumberOfOutcomes();
        std::vector<double> costs;
        for (int k = 0; k < cells; ++k) {
            const double u = random.Uniform();
            // About 15% of the cells get 4 * DBL_MIN, 10% a value in (-1, 0], and the rest a value
            // in [0, 2).
            costs.push_back(u < 0.15 ? 4 * DBL_MIN : u < 0.25 ? -random.Uniform() : 2 * random.Uniform());
        }
        Require(node.SetCost(costs), "SetCost");
    }
    const double alphas[] = {0.0, 0.25, 1.0, 2.0};
    const double alpha = alphas[random.Index(4)];
    char text[32];
    // %g writes 0.25 as "0.25" and 2.0 as "2".
    std::snprintf(text, sizeof text, "%g", alpha);
    Require(network.Properties().SetProperty("DIAG_alphaValue", text), "SetProperty");
    return alpha;
}

RandomDiagnosis BuildRandomDiagnosticNetwork(ZUN_network& network, const RandomDiagnosisOptions& options,
                                             std::uint64_t seed) {
    // The derived seed keeps this stream apart from the one BuildRandomNetwork draws from seed.
    OracleRandom random(seed * 7919 + 17);
    RandomNetworkOptions shape;
    shape.nodeCount = random.Between(options.minNodes, options.maxNodes);
    shape.maxParents = 2;
    shape.maxStates = options.maxStates;
    const std::vector<int> handles = BuildRandomNetwork(network, shape, seed);

    RandomDiagnosis diagnosis;
    std::vector<int> auxiliaries;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const int h = handles[i];
        // The first node is a target and the next two observations, so that
        // every network has something to rank.
        const double u = random.Uniform();
        // Because nodes 1 and 2 are always observations, observations is non-empty below whenever
        // the network has at least three nodes.
        const int role = i == 0 ? ZUN_DIAG_TARGET : i < 3 ? ZUN_DIAG_OBSERVATION
                                                 : u < 0.3 ? ZUN_DIAG_TARGET
                                                 : u < 0.8 ? ZUN_DIAG_OBSERVATION
                                                           : ZUN_DIAG_AUXILIARY;
        Require(network.GetNode(h)->SetDiagType(role), "SetDiagType");
        ZUN_discDef& definition = Discrete(network, h);
        const int outcomes = definition.GetNumberOfOutcomes();
        if (role == ZUN_DIAG_TARGET) {
            // One drawn outcome is always a fault outcome, and each other outcome becomes one with
            // chance 0.4.
            const int always = random.Index(outcomes);
            for (int o = 0; o < outcomes; ++o)
                if (o == always || random.Chance(0.4)) Require(definition.SetFaultOutcome(o, true), "SetFaultOutcome");
            diagnosis.targets.push_back(h);
        } else if (role == ZUN_DIAG_OBSERVATION) {
            ZUN_node& node = *network.GetNode(h);
            node.SetRanked(random.Chance(0.85) ? 1 : 0);
            const bool mandatory = random.Chance(0.1);
            node.SetMandatory(mandatory ? 1 : 0);
            // Every mandatory observation gets a default outcome, and so do about 10% of the
            // others.
            if (mandatory || random.Chance(0.1))
                Require(definition.SetDefaultOutcome(random.Index(outcomes)), "SetDefaultOutcome");
            diagnosis.observations.push_back(h);
        } else {
            auxiliaries.push_back(h);
        }
    }

    // A test-group root among the auxiliaries, with cost arcs to one or two observations.
    if (!auxiliaries.empty() && random.Chance(0.6)) {
        diagnosis.groupRoot = auxiliaries[static_cast<std::size_t>(random.Index(static_cast<int>(auxiliaries.size())))];
        Require(network.GetNode(diagnosis.groupRoot)->Header().Properties().SetProperty("DIAG_TESTGROUPCOST", "True"),
                "SetProperty");
        const int children = random.Between(1, 2);
        for (int c = 0; c < children; ++c) {
            const int child = diagnosis.observations[static_cast<std::size_t>(
                random.Index(static_cast<int>(diagnosis.observations.size())))];
            network.AddArc(diagnosis.groupRoot, child, ZUN_network::ARC_LAYER_COST);
        }
        // The cost table has a single cell, because the root gets no cost parents in this code.
        Require(network.GetNode(diagnosis.groupRoot)->SetCost(std::vector<double>{0.1 + random.Uniform()}), "SetCost");
    }
    // The observations serve both as the pool of cost parents and as the nodes that get cost
    // tables.
    diagnosis.alpha = AddRandomCosts(network, diagnosis.observations, diagnosis.observations, random);
    return diagnosis;
}

}  // namespace velom_test
