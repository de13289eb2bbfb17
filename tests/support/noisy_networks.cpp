/*
 * Builds a random, seed-determined network of prior "cause" CPT nodes and noisy-MAX "effect"
 * nodes, and returns the handles in creation order, causes first. Each cause gets a random
 * distribution over its outcomes. Each effect gets distinct parents drawn from the causes and,
 * when effectParentShare allows, from earlier effects, so the graph stays acyclic. Its parameters
 * are set as one row per parent outcome plus a leak row, and each parent also gets a random
 * outcome-strength order. Every engine call goes through Check, which turns a negative status into
 * std::runtime_error.
 */
#include "support/noisy_networks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "defs/noisyMax.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/random_networks.h"

namespace velom_test {

namespace {

// Non-negative results pass, which lets AddNode's returned handle be checked the same way.
void Check(int status, const char* call) {
    if (status < 0) throw std::runtime_error(std::string(call) + " failed with " + std::to_string(status));
}

// A random distribution of n entries, none 0.
std::vector<double> RandomRow(OracleRandom& random, int n) {
    std::vector<double> row(static_cast<size_t>(n));
    double sum = 0.0;
    // Each entry is 0.05 plus a Uniform draw, and dividing by the sum makes the row add up to 1.
    for (double& v : row) sum += (v = 0.05 + random.Uniform());
    for (double& v : row) v /= sum;
    return row;
}

}  // namespace

std::vector<int> BuildNoisyMaxNetwork(ZUN_network& network, const NoisyNetworkOptions& options, std::uint64_t seed) {
    OracleRandom random(seed);
    std::vector<int> handles, states;
    for (int i = 0; i < options.causes + options.effects; ++i) {
        const bool effect = i >= options.causes;
        const std::string id = (effect ? "E" : "C") + std::to_string(effect ? i - options.causes : i);
        const int h = network.AddNode(effect ? ZUN_NOISY_MAX : ZUN_CPT, id.c_str());
        Check(h, "AddNode");
        // State counts are stored in parallel with handles, so a parent's index reads both.
        states.push_back(random.Between(options.minStates, options.maxStates));
        Check(network.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(states.back()), "SetNumberOfOutcomes");
        handles.push_back(h);
        if (!effect) {
            std::vector<double> table = RandomRow(random, states.back());
            Check(network.GetNode(h)->GetDefinition()->SetDefinition(table), "SetDefinition");
            continue;
        }
        // Parents: distinct, among the causes and (by share) the earlier effects.
        const int earlierEffects = i - options.causes;
        // Limiting wanted to the available count lets the distinct-parent loop below finish;
        // earlier effects count only when their share is positive.
        const int available = options.causes + (options.effectParentShare > 0.0 ? earlierEffects : 0);
        const int wanted = std::min(random.Between(options.minParents, options.maxParents), available);
        std::vector<int> parents;
        while (static_cast<int>(parents.size()) < wanted) {
            const bool fromEffects = earlierEffects > 0 && random.Chance(options.effectParentShare);
            // p is an index into handles: causes occupy 0 to causes-1, and effects follow.
            const int p = fromEffects ? options.causes + random.Index(earlierEffects) : random.Index(options.causes);
            if (std::find(parents.begin(), parents.end(), p) == parents.end()) parents.push_back(p);
        }
        for (const int p : parents) Check(network.AddArc(handles[static_cast<size_t>(p)], h), "AddArc");
        auto& definition = static_cast<ZUN_noisyMAX&>(*network.GetNode(h)->GetDefinition());
        const int n = states.back();
        std::vector<double> values;
        // Parameters come per parent in arc order, with m rows of n entries, the last row forced
        // to a point mass on the last effect state, and then a leak row. For example, parents of 2
        // and 3 states with n = 2 give 2*(2+3)+2 = 12 values.
        for (const int p : parents) {
            const int m = states[static_cast<size_t>(p)];
            for (int r = 0; r < m; ++r) {
                std::vector<double> row = RandomRow(random, n);
                if (r == m - 1) std::fill(row.begin(), row.end(), 0.0), row.back() = 1.0;
                values.insert(values.end(), row.begin(), row.end());
            }
        }
        const std::vector<double> leak = RandomRow(random, n);
        values.insert(values.end(), leak.begin(), leak.end());
        ZUN_doubleArray parameters;
        for (const double v : values) parameters.Add(v);
        Check(definition.SetParameters(parameters), "SetParameters");
        for (size_t k = 0; k < parents.size(); ++k) {
            const int m = states[static_cast<size_t>(parents[k])];
            ZUN_intArray order;
            order.SetIdentity(m);
            // A Fisher–Yates shuffle of 0 to m-1; k is the parent's index in arc order.
            for (int a = m - 1; a > 0; --a) std::swap(order[a], order[random.Index(a + 1)]);
            Check(definition.SetParentOutcomeStrengths(static_cast<int>(k), order), "SetParentOutcomeStrengths");
        }
    }
    return handles;
}

}  // namespace velom_test
