/*
 * Builds a small random hybrid network, then gives each node a diagnostic role. Discrete nodes
 * become targets, observations or auxiliaries, the first equation node a target with a nominal
 * range at inner interval bounds, the other equations and every child observations. The `observe`
 * helper records each observation and collects the discrete ones, which AddRandomCosts receives
 * with all observations to produce alpha.
 */
#include "support/random_hybrid_diagnosis.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "defs/discDef.h"
#include "defs/equation.h"
#include "network/network.h"
#include "network/node.h"
#include "support/random_diagnosis.h"
#include "support/random_hybrid.h"
#include "support/random_networks.h"

namespace velom_test {

namespace {

void Require(int status, const char* call) {
    if (status < 0) throw std::runtime_error(std::string("BuildRandomHybridDiagnosticNetwork: ") + call);
}

}  // namespace

RandomHybridDiagnosis BuildRandomHybridDiagnosticNetwork(ZUN_network& network, std::uint64_t seed) {
    OracleRandom random(seed * 104729 + 3);
    // seed % 100000 + 1 lies in 1 .. 100000, never zero, and fits an int; seed 200000 gives 1.
    network.SetRandomSeed(static_cast<int>(seed % 100000) + 1);
    Require(network.SetNumberOfDiscretizationSamples(2000), "SetNumberOfDiscretizationSamples");
    RandomHybridOptions shape;
    shape.discreteCount = random.Between(2, 3);
    shape.equationCount = random.Between(2, 3);
    shape.childCount = random.Between(1, 2);
    shape.maxStates = 3;
    const RandomHybridNetwork hybrid = BuildRandomHybridNetwork(network, shape, seed);

    RandomHybridDiagnosis made;
    std::vector<int> discreteObservations;
    const auto observe = [&](int h, bool discrete) {
        ZUN_node& node = *network.GetNode(h);
        Require(node.SetDiagType(ZUN_DIAG_OBSERVATION), "SetDiagType");
        node.SetRanked(random.Chance(0.85) ? 1 : 0);
        if (discrete) {
            auto& definition = dynamic_cast<ZUN_discDef&>(*node.GetDefinition());
            if (random.Chance(0.15))
                Require(definition.SetDefaultOutcome(random.Index(definition.GetNumberOfOutcomes())), "default");
            discreteObservations.push_back(h);
        } else if (random.Chance(0.35)) {
            // A default value inside a random interval, now and then on its lower bound.
            auto& equation = static_cast<ZUN_equation&>(*node.GetDefinition());
            std::vector<double> bounds;
            equation.GetIntervalBounds(bounds);
            // bounds has one more entry than there are intervals, so i picks an interval; its
            // lower bound is used only for i > 0, never the overall lower bound: with bounds -4,
            // -1, 2, 5 and i = 1 the value is 0.5 or -1.
            const std::size_t i = static_cast<std::size_t>(random.Index(static_cast<int>(bounds.size()) - 1));
            const double at = random.Chance(0.3) && i > 0 ? bounds[i] : 0.5 * (bounds[i] + bounds[i + 1]);
            equation.SetDefaultValue(at);
        }
        made.observations.push_back(h);
    };
    for (std::size_t i = 0; i < hybrid.discrete.size(); ++i) {
        const int h = hybrid.discrete[i];
        const double u = random.Uniform();
        // i == 0 guarantees at least one discrete target; otherwise u splits 30% targets, 50%
        // observations and 20% auxiliaries.
        if (i == 0 || u < 0.3) {
            Require(network.GetNode(h)->SetDiagType(ZUN_DIAG_TARGET), "SetDiagType");
            auto& definition = dynamic_cast<ZUN_discDef&>(*network.GetNode(h)->GetDefinition());
            const int outcomes = definition.GetNumberOfOutcomes(), always = random.Index(outcomes);
            // Outcome `always` is always marked, so each target has at least one fault outcome.
            for (int o = 0; o < outcomes; ++o)
                if (o == always || random.Chance(0.3)) Require(definition.SetFaultOutcome(o, true), "SetFaultOutcome");
            made.targets.push_back(h);
        } else if (u < 0.8) {
            observe(h, true);
        } else {
            Require(network.GetNode(h)->SetDiagType(ZUN_DIAG_AUXILIARY), "SetDiagType");
        }
    }
    for (std::size_t i = 0; i < hybrid.equations.size(); ++i) {
        const int h = hybrid.equations[i];
        if (i > 0) {
            observe(h, false);
            continue;
        }
        // Below the nominal range: the first one or two intervals; above it: the last.
        auto& equation = static_cast<ZUN_equation&>(*network.GetNode(h)->GetDefinition());
        std::vector<double> bounds;
        equation.GetIntervalBounds(bounds);
        const std::size_t n = bounds.size() - 1;
        // lower starts interval 1, or interval 2 when there are at least 3; the upper end starts
        // the last interval, and std::max keeps the range from inverting, e.g. 3 intervals with
        // lower at bounds[2] give a single point.
        const double lower = bounds[n >= 3 && random.Chance(0.5) ? 2 : 1];
        Require(equation.SetNominalRange(lower, std::max(lower, bounds[n - 1])), "SetNominalRange");
        Require(network.GetNode(h)->SetDiagType(ZUN_DIAG_TARGET), "SetDiagType");
        made.equationTarget = h;
    }
    for (int h : hybrid.children) observe(h, true);

    made.alpha = AddRandomCosts(network, discreteObservations, made.observations, random);
    return made;
}

}  // namespace velom_test
