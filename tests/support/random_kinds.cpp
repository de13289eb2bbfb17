/*
 * Converts nodes of a CPT network to other definition kinds in place, one type draw per node in
 * handle order, then fills each new definition with random parameters. Type choices, CAST weights
 * and utilities come from OracleRandom, noisy parameters from a ZUN_random seeded from the same
 * `seed`.
 */
#include "support/random_kinds.h"

#include <stdexcept>
#include <string>

#include "core/arrays.h"
#include "core/random.h"
#include "defs/cast.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/random_networks.h"

namespace velom_test {

namespace {

// Any non-zero status throws, positive ones included.
void Check(int status, const std::string& call) {
    if (status != 0) throw std::runtime_error(call + " failed with " + std::to_string(status));
}

}  // namespace

void ApplyRandomKinds(ZUN_network& network, const std::vector<int>& types, std::uint64_t seed) {
    if (types.empty()) return;
    OracleRandom random(seed);
    // Noisy parameters come from a generator of their own, seeded from `seed`:
    // the network's generator is seeded from the clock unless a seed was set.
    ZUN_random parameters(static_cast<std::uint32_t>(seed ^ (seed >> 32)) | 1u);
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        const int type = types[static_cast<size_t>(random.Index(static_cast<int>(types.size())))];
        if (type == ZUN_CPT) continue;
        if (type == ZUN_TABLE) {
            // A parent not yet visited cannot become a utility later, since it has this node as a
            // child, so checking parents now matches the final network.
            if (node.GetChildren().GetSize() > 0) continue;
            bool utilityParent = false;
            for (int parent : node.GetParents())
                utilityParent = utilityParent || network.GetNode(parent)->GetDefinition()->GetType() == ZUN_TABLE;
            if (utilityParent) continue;
        }
        // CAST nodes and their parents must be binary: elsewhere the node stays a CPT.
        if (type == ZUN_CAST) {
            // A refused CAST change is skipped silently, leaving the CPT; every other refused
            // change throws.
            if (node.ChangeType(type) != 0) continue;
        } else {
            Check(node.ChangeType(type), "ChangeType");
        }
        ZUN_nodeDef& definition = *node.GetDefinition();
        if (type == ZUN_CAST) {
            auto& cast = static_cast<ZUN_cast&>(definition);
            ZUN_doubleArray positive, negative;
            // One positive and one negative weight per parent, each uniform in [0, 1).
            for (int p = 0; p < node.GetParents().GetSize(); ++p) {
                positive.Add(random.Uniform());
                negative.Add(random.Uniform());
            }
            Check(cast.SetPositiveWeights(positive), "SetPositiveWeights");
            Check(cast.SetNegativeWeights(negative), "SetNegativeWeights");
            Check(cast.SetBaseline(random.Uniform()), "SetBaseline");
        } else if (type == ZUN_NOISY_MAX || type == ZUN_NOISY_ADDER) {
            Check(definition.Randomize(parameters), "Randomize");
        } else if (type == ZUN_TABLE) {
            ZUN_doubleArray utilities;
            // Uniform in [-100, 100), one per entry of the table shaped by the node's parents.
            for (int i = 0; i < definition.GetTable()->GetSize(); ++i) utilities.Add(random.Uniform() * 200.0 - 100.0);
            Check(definition.SetDefinition(utilities), "SetDefinition");
        }
    }
}

}  // namespace velom_test
