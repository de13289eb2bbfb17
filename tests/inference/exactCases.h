// The seeded cases of the exact-updating suite (random networks with their
// evidence, targets and properties), shared with the join-tree checks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace exact_cases {

using velom_test::OracleEvidence;
using velom_test::OracleRandom;
using velom_test::RandomEvidenceOptions;
using velom_test::RandomNetworkOptions;

inline OracleEvidence Applied(ZUN_network& net, const OracleEvidence& evidence) {
    EXPECT_EQ(0, velom_test::ApplyEvidence(net, evidence));
    return evidence;
}

// Random DAG case `seed` (seeds 1 .. 400): 1 to 14 nodes, the fewer the
// more states, every third seed with deterministic rows, seeds ending in 7
// with an intervention; seed % 4 picks no evidence, hard evidence, hard and
// virtual evidence, or hard and virtual evidence with random targets. The
// triangulation heuristic and the decomposition's batch size vary too.
inline OracleEvidence BuildRandomDag(ZUN_network& net, std::uint64_t seed) {
    static const int heuristics[] = {0, 1, 2, 3, -1, -2, -3};
    RandomNetworkOptions options;
    options.nodeCount = 1 + static_cast<int>(seed / 4 % 14);
    options.maxParents = seed % 5 == 0 ? 4 : 3;
    options.maxStates = options.nodeCount <= 7 ? 4 : options.nodeCount <= 10 ? 3 : 2;
    options.deterministicShare = seed % 3 == 0 ? 0.3 : 0.0;
    const std::vector<int> handles = velom_test::BuildRandomNetwork(net, options, seed);
    OracleRandom random(seed * 7 + 1);
    const int scenario = static_cast<int>(seed % 4);
    RandomEvidenceOptions kinds;
    kinds.observed = scenario == 0 ? 0 : random.Between(1, 3);
    kinds.soft = scenario >= 2 ? random.Between(1, 2) : 0;
    kinds.controlled = seed % 10 == 7 ? 1 : 0;
    const OracleEvidence evidence =
        Applied(net, velom_test::PickRandomEvidence(velom_test::OracleModelFromNetwork(net), kinds, seed));
    if (scenario == 3)
        for (int h : handles)
            if (random.Chance(0.3)) net.SetTarget(h, true);
    net.Properties().SetProperty("ZUN_REL_DECOMP_THRESHOLD", std::to_string(random.Between(1, 5)).c_str());
    net.Properties().SetProperty("ZUN_TRIANG_HEUR", std::to_string(heuristics[seed % 7]).c_str());
    return evidence;
}

// Narrow random networks for the elimination oracle: seeds 1 .. 24 have 25
// to 60 nodes of up to 3 states (parents among the 5 nodes before), every
// fourth with deterministic rows and the even ones with random targets;
// seeds 100 .. 105 have 45 nodes of up to 4 states (window 7).
inline OracleEvidence BuildNarrowNetwork(ZUN_network& net, std::uint64_t seed) {
    RandomNetworkOptions options;
    RandomEvidenceOptions kinds;
    const bool wide = seed >= 100;
    options.nodeCount = wide ? 45 : 25 + static_cast<int>(seed * 13 % 36);
    options.parentWindow = wide ? 7 : 5;
    options.maxStates = wide ? 4 : 3;
    options.deterministicShare = !wide && seed % 4 == 0 ? 0.25 : 0.0;
    kinds.observed = wide ? 5 : static_cast<int>(seed % 6);
    kinds.soft = wide ? 2 : static_cast<int>(seed % 3);
    const std::uint64_t networkSeed = wide ? seed : seed + 1000;
    const std::vector<int> handles = velom_test::BuildRandomNetwork(net, options, networkSeed);
    const OracleEvidence evidence = Applied(
        net, velom_test::PickRandomEvidence(velom_test::OracleModelFromNetwork(net), kinds, networkSeed));
    OracleRandom random(seed);
    if (!wide && seed % 2 == 0)
        for (int h : handles)
            if (random.Chance(0.2)) net.SetTarget(h, true);
    return evidence;
}

// The representative of i's part in a union-find forest.
template <class Index>
Index Root(const std::vector<Index>& part, Index i) {
    while (part[static_cast<std::size_t>(i)] != i) i = part[static_cast<std::size_t>(i)];
    return i;
}

// A random polytree (a forest when some nodes stay apart): each node, in a
// random topological order, takes 0 .. maxParents parents among the earlier
// nodes, at most one from each of their connected parts, so the skeleton
// never closes a loop. Handles are created in another random order. Rows are
// random points of the simplex, a deterministicShare of them a single 1.0.
inline void BuildRandomPolytree(ZUN_network& net, int nodeCount, int maxParents, double deterministicShare,
                                std::uint64_t seed) {
    OracleRandom random(seed);
    const auto at = [](auto& v, int i) -> auto& { return v[static_cast<std::size_t>(i)]; };
    std::vector<int> states(static_cast<std::size_t>(nodeCount)), creation(states.size()), handles(states.size());
    for (int& s : states) s = random.Between(2, 3);
    std::iota(creation.begin(), creation.end(), 0);
    for (std::size_t i = creation.size(); i > 1; --i)
        std::swap(creation[i - 1], at(creation, random.Index(static_cast<int>(i))));
    for (int position : creation) {
        at(handles, position) = net.AddNode(ZUN_CPT, ("P" + std::to_string(position)).c_str());
        ZUN_nodeDef& definition = *net.GetNode(at(handles, position))->GetDefinition();
        if (at(states, position) != 2) {
            EXPECT_EQ(0, definition.SetNumberOfOutcomes(at(states, position)));
        }
    }
    std::vector<int> part(states.size());
    std::iota(part.begin(), part.end(), 0);
    for (int t = 1; t < nodeCount; ++t) {
        const int wanted = random.Between(0, std::min(maxParents, t));
        for (int attempt = 0, taken = 0; attempt < 3 * t && taken < wanted; ++attempt) {
            const int parent = random.Index(t);
            if (Root(part, parent) == Root(part, t)) continue;
            at(part, Root(part, parent)) = Root(part, t);
            EXPECT_EQ(0, net.AddArc(at(handles, parent), at(handles, t)));
            ++taken;
        }
    }
    for (int h : handles) {
        ZUN_node& node = *net.GetNode(h);
        const int outcomes = node.GetDefinition()->GetNumberOfOutcomes();
        int rows = 1;
        for (int parent : node.GetParents()) rows *= net.GetNode(parent)->GetDefinition()->GetNumberOfOutcomes();
        std::vector<double> table;
        for (int r = 0; r < rows; ++r) {
            if (random.Chance(deterministicShare)) {
                const int hot = random.Index(outcomes);
                for (int s = 0; s < outcomes; ++s) table.push_back(s == hot ? 1.0 : 0.0);
                continue;
            }
            std::vector<double> row(static_cast<std::size_t>(outcomes));
            for (double& p : row) p = 0.05 + random.Uniform();
            const double sum = std::accumulate(row.begin(), row.end(), 0.0);
            for (double p : row) table.push_back(p / sum);
        }
        EXPECT_EQ(0, node.GetDefinition()->SetDefinition(table));
    }
}

// Random polytree case `seed`: seeds 1 .. 400 have 2 to 10 nodes, seeds 500
// .. 529 have 40 to 69 (for the elimination oracle); hard and virtual
// evidence in every mix, no targets.
inline OracleEvidence BuildPolytreeCase(ZUN_network& net, std::uint64_t seed) {
    const bool large = seed >= 500;
    RandomEvidenceOptions kinds;
    if (large) {
        BuildRandomPolytree(net, 40 + static_cast<int>(seed % 30), 1 + static_cast<int>(seed % 4),
                            seed % 3 == 0 ? 0.2 : 0.0, seed);
        kinds.observed = static_cast<int>(seed % 12);
        kinds.soft = static_cast<int>(seed % 7);
    } else {
        BuildRandomPolytree(net, 2 + static_cast<int>(seed % 9), 1 + static_cast<int>(seed % 3),
                            seed % 4 == 0 ? 0.3 : 0.0, seed);
        kinds.observed = static_cast<int>(seed % 5);
        kinds.soft = static_cast<int>((seed / 5) % 4);
    }
    return Applied(net, velom_test::PickRandomEvidence(velom_test::OracleModelFromNetwork(net), kinds,
                                                       seed * (large ? 31 : 7919)));
}

// True when the skeleton of the model has a loop (union-find over the arcs).
inline bool HasUndirectedLoop(const velom_test::OracleModel& model) {
    std::vector<std::size_t> part(model.Nodes().size());
    std::iota(part.begin(), part.end(), 0);
    for (std::size_t child = 0; child < part.size(); ++child)
        for (int parent : model.Nodes()[child].parents) {
            const std::size_t a = Root(part, model.IndexOf(parent)), b = Root(part, child);
            if (a == b) return true;
            part[a] = b;
        }
    return false;
}

}  // namespace exact_cases
