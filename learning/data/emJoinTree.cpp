/*
 * Adds EM's expected family counts from a propagated join tree. ExpectedCounts builds, propagates
 * and always releases the cliques. AddMarginals maps handles to component indices and hands each
 * uncounted family that has a table to AddFamily. AddFamily folds observed members into a fixed
 * cell offset and marginalises the first clique holding all unobserved members onto them. It then
 * spreads the normalised entries over the matching cells through the sink. PairTables and
 * FlatTables are the two ways a handle finds its count table.
 */
#include "learning/data/emJoinTree.h"

#include <algorithm>
#include <utility>

#include "core/doubleMatrix.h"
#include "inference/joinTree.h"
#include "inference/stepTables.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// One unobserved family member: its component index and the stride of its
// position in the count table.
struct Member {
    int component;
    std::int64_t stride;
};

// True when every unobserved member's component is among the clique's members; with no unobserved
// members, any clique qualifies.
bool CliqueHolds(const ZUN_clique& clique, const std::vector<Member>& unobserved) {
    const int* begin = clique.members;
    const int* end = clique.members + clique.memberCount;
    return std::all_of(unobserved.begin(), unobserved.end(),
                       [&](const Member& m) { return std::find(begin, end, m.component) != end; });
}

// Counts the family of node h into counts; false when its unobserved members
// are not all in one clique of this tree (the flag then stays clear).
bool AddFamily(const ZUN_jtModel& model, ZUN_joinTree& tree, ZUN_network& network, const std::vector<int>& componentOf,
               int h, ZUN_doubleMatrix& counts, std::vector<Member>& unobserved, ZUN_potentialTable& scratch,
               const ZUN_emCountSink& sink) {
    const ZUN_node& node = *network.GetNode(h);
    const ZUN_intArray& parents = node.GetParents();
    unobserved.clear();
    std::int64_t base = 0;
    std::int64_t stride = 1;
    // Strides grow from the node outward. For parents A (2 outcomes) and B (3) and a node with 4,
    // the node's stride is 1, B's is 4 and A's is 12. So A=1, B=2, node=3 is cell 12+8+3 = 23.
    for (int k = parents.GetSize(); k >= 0; --k) {  // own outcomes last, fastest
        const int f = k < parents.GetSize() ? parents[k] : h;
        const ZUN_node& member = *network.GetNode(f);
        const int c = f < static_cast<int>(componentOf.size()) ? componentOf[static_cast<size_t>(f)] : -1;
        // Evidence on the node itself comes first; otherwise a member inside the component takes
        // the component's evidence, if it has any.
        int evidence = member.GetValue()->HasEvidenceOrPropagated() ? member.GetValue()->GetEvidence() : -1;
        if (evidence < 0 && c >= 0) evidence = model.GetEvidence(c);
        if (evidence >= 0) {
            base += evidence * stride;
        } else if (c < 0) {
            // An unobserved member outside the component cannot be summed over here, so the family
            // is left for another tree.
            return false;
        } else {
            unobserved.push_back({c, stride});
        }
        stride *= member.GetDefinition()->GetNumberOfOutcomes();
    }
    // Sorted by component so that the odometer below walks the members in the marginal's variable
    // order.
    std::sort(unobserved.begin(), unobserved.end(),
              [](const Member& a, const Member& b) { return a.component < b.component; });
    const int cliques = tree.GetNumberOfCliques();
    int chosen = 0;
    while (chosen < cliques && !CliqueHolds(*tree.GetClique(chosen), unobserved)) ++chosen;
    if (chosen == cliques) return false;
    const ZUN_clique& clique = *tree.GetClique(chosen);

    const ZUN_potentialTable* marginal = &clique.cliqueTable;
    // When the clique has other members too, they are summed out into scratch, which spans exactly
    // the unobserved components.
    if (clique.memberCount != static_cast<int>(unobserved.size())) {
        int variables[ZUN_MAX_TABLE_VARIABLES];
        int states[ZUN_MAX_TABLE_VARIABLES];
        const int count = static_cast<int>(unobserved.size());
        for (int k = 0; k < count; ++k) {
            variables[k] = unobserved[static_cast<size_t>(k)].component;
            states[k] = tree.GetEffectiveStates(variables[k]);
        }
        ResizePotentialTable(scratch, count, variables, states);
        scratch.Fill(0.0);
        ZUN_stepTable steps;
        BuildSubsetStepTable(clique.cliqueTable, steps, clique.members, clique.memberCount, variables, count);
        AddIntoSubsetTable(clique.cliqueTable, scratch, steps);
        marginal = &scratch;
    }
    const double sum = SumPotentialTable(*marginal);
    // A zero marginal adds nothing, yet the family still returns true and is marked done.
    if (sum != 0.0) {
        // The marginal runs over the unobserved members in component order,
        // the first fastest: an odometer over them gives each count cell.
        const double* entries = marginal->GetItems();
        const int* states = marginal->GetStateCounts();
        int coordinates[ZUN_MAX_TABLE_VARIABLES] = {};
        std::int64_t cell = base;
        double* out = counts.GetItems();
        for (size_t e = 0; e < marginal->GetSize(); ++e) {
            sink.Add(out[cell], entries[e] / sum);
            for (size_t k = 0; k < unobserved.size(); ++k) {
                cell += unobserved[k].stride;
                // Each step advances the first member; on wrap-around it resets that coordinate,
                // takes back that member's full span and carries to the next. With strides 4 and
                // 12 and state counts 3 and 2, the cells run base, +4, +8, +12, +16, +20.
                if (++coordinates[k] < states[k]) break;
                coordinates[k] = 0;
                cell -= unobserved[k].stride * states[k];
            }
        }
    }
    return true;
}

template <typename TableOf>
void AddMarginals(ZUN_jtModel& model, ZUN_joinTree& tree, ZUN_network& network, std::vector<bool>& done,
                  TableOf tableOf, const ZUN_emCountSink& sink) {
    // Maps a network handle to its component index; handles outside the model stay -1.
    std::vector<int> componentOf(static_cast<size_t>(network.GetNodeHandleLimit()), -1);
    for (int i = 0; i < model.GetNumberOfNodes(); ++i) {
        const int h = model.GetNodeHandle(i);
        if (h >= 0 && h < static_cast<int>(componentOf.size())) componentOf[static_cast<size_t>(h)] = i;
    }
    std::vector<Member> unobserved;
    ZUN_potentialTable scratch;
    // Only handles below done.size() are visited. A family without a table, or one AddFamily could
    // not count, keeps its flag clear for a later tree.
    for (int h = 0; h < static_cast<int>(done.size()); ++h) {
        if (done[static_cast<size_t>(h)] || network.GetNode(h) == nullptr) continue;
        ZUN_doubleMatrix* counts = tableOf(h);
        if (counts != nullptr && AddFamily(model, tree, network, componentOf, h, *counts, unobserved, scratch, sink))
            done[static_cast<size_t>(h)] = true;
    }
}

template <typename TableOf>
bool ExpectedCounts(ZUN_jtModel& model, ZUN_joinTree& tree, std::uint64_t limit, ZUN_network& network,
                    std::vector<bool>& done, TableOf tableOf, const ZUN_emCountSink& sink = {}) {
    // Collect and distribute run only after the potentials are set up, so the clique tables hold
    // posteriors when AddMarginals reads them.
    const bool built = tree.BuildCliques(limit);
    if (built) {
        tree.AssignNodesToCliques();
        tree.InitializePotentials();
        tree.CollectEvidence();
        tree.DistributeEvidence();
        AddMarginals(model, tree, network, done, tableOf, sink);
    }
    // Also reached after a failed build, so every call leaves the cliques released.
    tree.ReleaseCliques();
    return built;
}

auto PairTables(const std::vector<ZUN_emCountPair>& pairs, const ZUN_emCountSets& sets) {
    // Captures pairs and sets by reference, so both must outlive its use. A handle beyond pairs,
    // or a set or index out of range, yields null, and that family is skipped.
    return [&pairs, &sets](int h) -> ZUN_doubleMatrix* {
        if (h >= static_cast<int>(pairs.size())) return nullptr;
        const ZUN_emCountPair& pair = pairs[static_cast<size_t>(h)];
        if (pair.set < 0 || pair.set >= static_cast<int>(sets.size())) return nullptr;
        const std::vector<ZUN_doubleMatrix*>& set = sets[static_cast<size_t>(pair.set)];
        return pair.index >= 0 && pair.index < static_cast<int>(set.size()) ? set[static_cast<size_t>(pair.index)]
                                                                            : nullptr;
    };
}

auto FlatTables(const std::vector<ZUN_doubleMatrix*>& tables) {
    return [&tables](int h) { return h < static_cast<int>(tables.size()) ? tables[static_cast<size_t>(h)] : nullptr; };
}

}  // namespace

bool JoinTreeExpectedCounts(ZUN_jtModel& model, ZUN_joinTree& tree, std::uint64_t limit, ZUN_network& network,
                            const std::vector<ZUN_emCountPair>& pairs, const ZUN_emCountSets& sets,
                            std::vector<bool>& done, const ZUN_emCountSink& sink) {
    return ExpectedCounts(model, tree, limit, network, done, PairTables(pairs, sets), sink);
}

bool JoinTreeExpectedCounts(ZUN_jtModel& model, ZUN_joinTree& tree, std::uint64_t limit,
                            const std::vector<ZUN_doubleMatrix*>& tables, ZUN_network& network,
                            std::vector<bool>& done) {
    // Uses the default sink, which adds straight into the count cells.
    return ExpectedCounts(model, tree, limit, network, done, FlatTables(tables));
}
