/*
 * Draws count records from an oracle model by forward sampling. Each record visits the nodes in
 * topological order, so every parent's state is already drawn when its child picks a row. One
 * seeded generator is shared by all records.
 */
#include "support/forward_sampling.h"

#include "support/random_networks.h"

namespace velom_test {

std::vector<std::vector<int>> ForwardSample(const OracleModel& model, int count, std::uint64_t seed) {
    OracleRandom random(seed);
    const std::vector<OracleNode>& nodes = model.Nodes();
    const std::vector<std::size_t> order = model.TopologicalOrder();
    std::vector<std::vector<int>> records(static_cast<std::size_t>(count), std::vector<int>(nodes.size(), 0));
    for (std::vector<int>& record : records) {
        for (const std::size_t i : order) {
            const OracleNode& node = nodes[i];
            std::size_t row = 0;
            for (const int parent : node.parents) {
                const std::size_t p = model.IndexOf(parent);
                // Mixed-radix row index over the parents in their listed order, with the first
                // parent most significant. For example, parents with 2 and 3 states drawn at 1 and
                // 2 give row (1*3)+2 = 5.
                row = row * static_cast<std::size_t>(nodes[p].states) + static_cast<std::size_t>(record[p]);
            }
            const double u = random.Uniform();
            double cumulative = 0.0;
            // Defaults to the last state, so a u at or above a row sum slightly below 1 through
            // rounding still yields a state.
            int state = node.states - 1;
            for (int s = 0; s < node.states; ++s) {
                cumulative += node.table[row * static_cast<std::size_t>(node.states) + static_cast<std::size_t>(s)];
                // Inverse-CDF draw: the first state whose running sum exceeds u. For example, with
                // row 0.2, 0.5, 0.3 and u = 0.6, s = 1 is chosen.
                if (u < cumulative) {
                    state = s;
                    break;
                }
            }
            record[i] = state;
        }
    }
    return records;
}

}  // namespace velom_test
