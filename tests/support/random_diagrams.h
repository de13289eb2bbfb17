// Seeded random influence diagrams small enough for brute-force enumeration:
// chance nodes, decisions (some unlinked to the others) and utility nodes,
// described as plain tables, with one forward sample that evidence can be
// drawn from (every finding taken from it has positive probability).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velom_test {

enum class DiagramKind { Chance, Decision, Utility };

struct DiagramNode {
    std::string id;
    DiagramKind kind;
    int states;  // 0 for utility nodes
    std::vector<std::string> parents;
    // Row-major over the parents in order, the node's own outcome last
    // (utility nodes: one entry per parent configuration).
    std::vector<double> table;
};

struct RandomDiagramOptions {
    int minChance = 3, maxChance = 9;
    int minDecisions = 1, maxDecisions = 3;
    int minUtilities = 1, maxUtilities = 3;
    // Share of utility tables with small integer entries (so equal utilities occur).
    double integerUtilityShare = 0.4;
    // How many chance nodes get evidence from the sample, at most.
    int maxObserved = 2;
    // Bound on the product of the state counts of the chance and decision nodes.
    int maxJoint = 4096;
};

struct RandomDiagram {
    // Parents before children.
    std::vector<DiagramNode> nodes;
    // One forward sample of the chance nodes (decisions drawn uniformly).
    std::vector<std::pair<std::string, int>> sample;
    // Chance nodes observed at their sampled state.
    std::vector<std::pair<std::string, int>> evidence;
};

RandomDiagram MakeRandomDiagram(const RandomDiagramOptions& options, std::uint64_t seed);

}  // namespace velom_test
