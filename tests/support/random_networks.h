// Seeded random discrete networks built through the engine's public model API,
// and seeded random evidence for them, for comparing inference against the
// oracles. The generator is std::mt19937_64 with its own reductions to ranges,
// so a seed gives the same network on every platform and nothing here depends
// on the engine's own random generator.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/joint_oracle.h"

class ZUN_network;

namespace velom_test {

// A small repeatable source of random numbers.
class OracleRandom {
public:
    explicit OracleRandom(std::uint64_t seed) : engine_(seed) {}
    // Uniform in 0 .. count - 1 (count >= 1).
    int Index(int count);
    // Uniform in [low, high].
    int Between(int low, int high) { return low + Index(high - low + 1); }
    // Uniform in [0, 1), 53 random bits.
    double Uniform();
    bool Chance(double probability) { return Uniform() < probability; }

private:
    std::mt19937_64 engine_;
};

struct RandomNetworkOptions {
    int nodeCount = 8;
    // Each node gets 0 .. maxParents parents, drawn uniformly, among the nodes
    // before it in a random topological order (so a parent's handle may be
    // larger than its child's).
    int maxParents = 3;
    // When positive, parents come only from the parentWindow nodes just
    // before the child in that order: the network stays narrow (its
    // treewidth at most about the window), like the public benchmark
    // networks, so variable elimination copes with hundreds of nodes.
    int parentWindow = 0;
    // Each node's state count is drawn uniformly from [minStates, maxStates];
    // minStates is at least 2, the fewest outcomes an engine node has.
    int minStates = 2;
    int maxStates = 3;
    // Share of table rows (parent configurations) made deterministic: a single
    // 1.0 on a random state. The other rows are drawn uniformly from the
    // simplex, so they have no zero entry.
    double deterministicShare = 0.0;
    // A parent whose addition would make the node's table larger than this is
    // skipped, which keeps wide networks within reach of the oracles.
    int maxTableSize = 4096;
};

// Builds the network into `network` (which should be empty: ids "N0", "N1",
// ... are used) with CPT nodes: AddNode, SetNumberOfOutcomes, AddArc and
// SetDefinition. Returns the handles in creation order. Throws
// std::runtime_error naming the engine call and its status when one fails,
// std::invalid_argument for options out of range.
std::vector<int> BuildRandomNetwork(ZUN_network& network, const RandomNetworkOptions& options, std::uint64_t seed);

// Adds a chain of two-outcome CPT nodes with the given ids, each the child of
// the one before, node i's column c being (p, 1 - p) with p = 0.1 (i + 1) +
// 0.3 c, so every table is its own. Returns the handles; throws as
// BuildRandomNetwork does.
std::vector<int> AddBinaryChain(ZUN_network& network, const std::vector<std::string>& ids);

struct RandomEvidenceOptions {
    // How many nodes get each kind of evidence (fewer when the network does
    // not allow as many; no node gets two kinds).
    int observed = 2;
    int soft = 0;
    int controlled = 0;
};

// Evidence of positive probability, drawn from one forward sample of the
// model: controlled and observed nodes take their sampled states (so a
// controlled state is one its table allows under its parents' states, as the
// engine requires), and the virtual evidence favours nothing in particular
// but never rules out the sampled state (its likelihood is at least 0.1
// before normalising; the others are random, sometimes 0). The likelihoods
// sum to 1, as the engine stores them. Observed and soft nodes are never
// descendants of controlled nodes, as the engine demands, and the nodes they
// can be are not affected by the interventions, so the sample stays of
// positive probability under them.
OracleEvidence PickRandomEvidence(const OracleModel& model, const RandomEvidenceOptions& options, std::uint64_t seed);

// Puts the evidence on the network's nodes (keys are handles): controlled
// values first (ZUN_beliefVector::ControlValue), then observations
// (SetEvidence) and virtual evidence (SetVirtualEvidence). Evidence already on
// the network is left alone. Returns 0 or the first failing status.
int ApplyEvidence(ZUN_network& network, const OracleEvidence& evidence);

}  // namespace velom_test
