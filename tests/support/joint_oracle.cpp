/*
 * Implements the brute-force oracle declared in the header by enumerating every joint assignment
 * of a validated model. OracleModel keeps the nodes in insertion order, with a map from key to
 * position. MakePlan checks the model and the evidence, lays the evidence out by node position and
 * caps the size of the free joint space. Enumerate then steps an odometer over the free nodes and
 * passes each assignment's weight to a visitor. ProbabilityOfEvidence, Solve and Map each
 * accumulate those weights in their own way, and Mpe hands its searched nodes to Map. The readers
 * at the end build a model and evidence from a ZUN_network keyed by node handle, and
 * PosteriorsNear compares two posterior maps for gtest.
 */
#include "joint_oracle.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/doubleMatrix.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"

namespace velom_test {

// ---- OracleModel ----

void OracleModel::AddNode(int key, int states, std::vector<int> parents, std::vector<double> table) {
    // Parents are not looked up here, so a parent may be added later; an unknown parent key only
    // surfaces through Check.
    if (states < 1) throw std::invalid_argument("OracleModel: a node needs at least one state");
    if (index_.count(key) != 0) throw std::invalid_argument("OracleModel: duplicate node key " + std::to_string(key));
    // The position is taken before the push, so it equals the new node's place in nodes_ and
    // index_ stays in step with insertion order.
    index_[key] = nodes_.size();
    nodes_.push_back(OracleNode{key, states, std::move(parents), std::move(table)});
}

std::size_t OracleModel::IndexOf(int key) const {
    const auto found = index_.find(key);
    if (found == index_.end()) throw std::invalid_argument("OracleModel: unknown node key " + std::to_string(key));
    return found->second;
}

// IndexOf throws for an unknown key, so this is where an unknown parent key is reported during
// TopologicalOrder.
int OracleModel::GetStateCount(int key) const { return nodes_[IndexOf(key)].states; }

std::vector<int> OracleModel::GetKeys() const {
    std::vector<int> keys;
    for (const OracleNode& node : nodes_) keys.push_back(node.key);
    return keys;
}

std::vector<std::size_t> OracleModel::TopologicalOrder() const {
    for (const OracleNode& node : nodes_) {
        // The expected length is the node's own state count times every parent's count. For
        // example, a 2-state node with parents of 3 and 4 states needs 24 entries.
        std::size_t expected = static_cast<std::size_t>(node.states);
        for (int parent : node.parents) expected *= static_cast<std::size_t>(GetStateCount(parent));
        if (node.table.size() != expected) {
            throw std::invalid_argument("OracleModel: table of node " + std::to_string(node.key) + " has " +
                                        std::to_string(node.table.size()) + " entries, expected " +
                                        std::to_string(expected));
        }
    }
    // Kahn's algorithm in rounds: each round places every node whose parents
    // are all placed, in insertion order.
    std::vector<std::size_t> order;
    std::vector<char> placed(nodes_.size(), 0);
    while (order.size() < nodes_.size()) {
        const std::size_t before = order.size();
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (placed[i]) continue;
            const bool ready = std::all_of(nodes_[i].parents.begin(), nodes_[i].parents.end(),
                                           [&](int parent) { return placed[IndexOf(parent)] != 0; });
            if (ready) order.push_back(i);
        }
        // A round that places nothing means every remaining node waits on an unplaced parent,
        // which covers longer cycles and a node listed as its own parent.
        if (order.size() == before) throw std::invalid_argument("OracleModel: the graph has a cycle");
        for (std::size_t k = before; k < order.size(); ++k) placed[order[k]] = 1;
    }
    return order;
}

// The order itself is discarded; only the shape and cycle checks matter here.
void OracleModel::Check() const { TopologicalOrder(); }

void OracleModel::CheckEvidence(const OracleEvidence& evidence) const {
    // GetStateCount throws for an unknown key, so unknown evidence keys are rejected by this same
    // check.
    auto checkState = [&](int key, int state, const char* kind) {
        if (state < 0 || state >= GetStateCount(key)) {
            throw std::invalid_argument(std::string("OracleModel: ") + kind + " state " + std::to_string(state) +
                                        " out of range for node " + std::to_string(key));
        }
    };
    for (const auto& entry : evidence.states) checkState(entry.first, entry.second, "observed");
    for (const auto& entry : evidence.controlled) {
        checkState(entry.first, entry.second, "controlled");
        // Checking the overlap from the controlled side alone is enough, since both maps are fully
        // walked.
        if (evidence.states.count(entry.first) != 0) {
            throw std::invalid_argument("OracleModel: node " + std::to_string(entry.first) +
                                        " is both observed and controlled");
        }
    }
    // An all-zero likelihood vector passes, and it later makes P(e) zero.
    for (const auto& entry : evidence.likelihoods) {
        if (entry.second.size() != static_cast<std::size_t>(GetStateCount(entry.first))) {
            throw std::invalid_argument("OracleModel: likelihoods of node " + std::to_string(entry.first) +
                                        " have the wrong length");
        }
        for (double factor : entry.second) {
            // isfinite rejects NaN and both infinities before the sign test.
            if (!std::isfinite(factor) || factor < 0.0) {
                throw std::invalid_argument("OracleModel: likelihoods of node " + std::to_string(entry.first) +
                                            " must be finite and non-negative");
            }
        }
    }
}

// ---- JointOracle ----

namespace {

// Largest joint space the enumeration accepts, so that a test handed a
// network too big for it fails at once instead of running for hours.
constexpr double kMaxEnumeratedAssignments = 16777216.0;  // 2^24

// The evidence laid out by node position for the enumeration.
struct EnumerationPlan {
    // Both observed and controlled nodes get a fixed state here; only nodes left at -1 are moved
    // by the odometer.
    std::vector<int> fixedState;              // -1 for a free node
    std::vector<char> controlled;             // table replaced by a point mass
    // These point into the evidence's vectors, so the plan must not outlive the evidence it was
    // built from.
    std::vector<const double*> likelihoods;   // null without virtual evidence
    std::vector<std::vector<std::size_t>> parentPositions;
    std::vector<std::size_t> freeNodes;
};

// Validation runs first, so the IndexOf calls below cannot throw for evidence keys.
EnumerationPlan MakePlan(const OracleModel& model, const OracleEvidence& evidence) {
    model.Check();
    model.CheckEvidence(evidence);
    const std::vector<OracleNode>& nodes = model.Nodes();
    EnumerationPlan plan;
    plan.fixedState.assign(nodes.size(), -1);
    plan.controlled.assign(nodes.size(), 0);
    plan.likelihoods.assign(nodes.size(), nullptr);
    for (const auto& entry : evidence.states) plan.fixedState[model.IndexOf(entry.first)] = entry.second;
    for (const auto& entry : evidence.controlled) {
        const std::size_t i = model.IndexOf(entry.first);
        plan.fixedState[i] = entry.second;
        plan.controlled[i] = 1;
    }
    for (const auto& entry : evidence.likelihoods) plan.likelihoods[model.IndexOf(entry.first)] = entry.second.data();
    // The product is kept in a double so that many state counts cannot wrap before the cap test.
    // For example, 25 free binary nodes give 33554432 and throw length_error.
    double space = 1.0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::vector<std::size_t> parents;
        for (int key : nodes[i].parents) parents.push_back(model.IndexOf(key));
        plan.parentPositions.push_back(std::move(parents));
        if (plan.fixedState[i] < 0) {
            plan.freeNodes.push_back(i);
            space *= nodes[i].states;
        }
    }
    if (space > kMaxEnumeratedAssignments) {
        throw std::length_error("JointOracle: " + std::to_string(space) + " assignments are too many to enumerate");
    }
    return plan;
}

// The weight of one full assignment under the plan's evidence.
double AssignmentWeight(const std::vector<OracleNode>& nodes, const EnumerationPlan& plan,
                        const std::vector<int>& states) {
    double weight = 1.0;
    // The loop stops once the weight is 0, since no later factor can change it.
    for (std::size_t i = 0; i < nodes.size() && weight != 0.0; ++i) {
        const OracleNode& node = nodes[i];
        // A controlled node's table is replaced by a point mass on its fixed state, which
        // contributes a factor of 1, so it is skipped.
        if (!plan.controlled[i]) {
            std::size_t index = 0;
            // Horner's rule over the parents in their declared order matches the table layout. For
            // example, parents of 3 and 2 states in states 2 and 1 give index 5; a 2-state node in
            // state 0 then reads entry 5*2+0 = 10.
            for (std::size_t p : plan.parentPositions[i]) {
                index = index * static_cast<std::size_t>(nodes[p].states) + static_cast<std::size_t>(states[p]);
            }
            weight *= node.table[index * static_cast<std::size_t>(node.states) + static_cast<std::size_t>(states[i])];
        }
        // Likelihoods apply to every node that has them, controlled ones included.
        if (plan.likelihoods[i] != nullptr) weight *= plan.likelihoods[i][states[i]];
    }
    return weight;
}

}  // namespace

template <typename Visitor>
void JointOracle::Enumerate(const OracleEvidence& evidence, Visitor&& visit) const {
    const EnumerationPlan plan = MakePlan(*this, evidence);
    const std::vector<OracleNode>& nodes = Nodes();
    // Free nodes start at state 0 and fixed nodes at their evidence state, giving the first
    // assignment in lexicographic order.
    std::vector<int> states(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (plan.fixedState[i] >= 0) states[i] = plan.fixedState[i];
    }
    // Odometer over the free nodes, the last one fastest, so assignments come
    // in lexicographic order of the nodes in insertion order.
    auto advance = [&]() {
        // The last free node is incremented; when it wraps to 0 the carry moves to the previous
        // one, and false comes back after the last assignment. For two binary nodes the order is
        // 00, 01, 10, 11.
        for (std::size_t k = plan.freeNodes.size(); k-- > 0;) {
            const std::size_t i = plan.freeNodes[k];
            if (++states[i] < nodes[i].states) return true;
            states[i] = 0;
        }
        return false;
    };
    // The do-while visits at least once, so with no free nodes exactly the one fully fixed
    // assignment is weighed.
    do {
        visit(states, AssignmentWeight(nodes, plan, states));
    } while (advance());
}

// Every node becomes hard evidence, so the enumeration visits a single assignment. Keys in the map
// that name no node are ignored, and out-of-range states throw in CheckEvidence.
double JointOracle::JointProbability(const std::map<int, int>& assignment) const {
    OracleEvidence all;
    for (const OracleNode& node : Nodes()) {
        const auto found = assignment.find(node.key);
        if (found == assignment.end()) throw std::invalid_argument("JointOracle: assignment misses a node");
        all.states[node.key] = found->second;
    }
    return ProbabilityOfEvidence(all);
}

double JointOracle::ProbabilityOfEvidence(const OracleEvidence& evidence) const {
    double total = 0.0;
    Enumerate(evidence, [&](const std::vector<int>&, double weight) { total += weight; });
    return total;
}

std::vector<double> JointOracle::Marginal(int key, const OracleEvidence& evidence) const {
    // Without this, an unknown key would reach posteriors.at and throw std::out_of_range only
    // after a full enumeration.
    IndexOf(key);  // an unknown key is an error before any enumeration
    return Solve(evidence).posteriors.at(key);
}

OracleResult JointOracle::Solve(const OracleEvidence& evidence) const {
    const std::vector<OracleNode>& nodes = Nodes();
    std::vector<std::vector<double>> sums;
    // One zeroed sum per node, in Nodes() order, matching the state vector's positions.
    for (const OracleNode& node : nodes) sums.emplace_back(static_cast<std::size_t>(node.states), 0.0);
    double total = 0.0;
    Enumerate(evidence, [&](const std::vector<int>& states, double weight) {
        if (weight == 0.0) return;
        total += weight;
        // A fixed node collects all weight on its one state, which yields the point-mass
        // posterior.
        for (std::size_t i = 0; i < nodes.size(); ++i) sums[i][static_cast<std::size_t>(states[i])] += weight;
    });
    if (total == 0.0) throw std::domain_error("JointOracle: the evidence has probability 0");
    OracleResult result;
    result.probabilityOfEvidence = total;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // For example, sums {0.06, 0.14} with total 0.2 become {0.3, 0.7}.
        for (double& p : sums[i]) p /= total;
        result.posteriors[nodes[i].key] = std::move(sums[i]);
    }
    return result;
}

OracleAssignment JointOracle::Mpe(const OracleEvidence& evidence) const {
    std::vector<int> searched;
    for (const OracleNode& node : Nodes()) {
        // When every node has hard or controlled evidence, the list is empty. Map then returns no
        // states, the probability is P(e), and runnerUpProbability stays -1.
        if (evidence.states.count(node.key) == 0 && evidence.controlled.count(node.key) == 0) searched.push_back(node.key);
    }
    // With every searched node kept, summing out nothing: MAP over all of them.
    return Map(searched, evidence);
}

OracleAssignment JointOracle::Map(const std::vector<int>& mapKeys, const OracleEvidence& evidence) const {
    std::vector<std::size_t> positions;
    for (int key : mapKeys) {
        // The evidence test comes before IndexOf, so a key with evidence is reported as such; an
        // unknown key throws in IndexOf.
        if (evidence.states.count(key) != 0 || evidence.controlled.count(key) != 0) {
            throw std::invalid_argument("JointOracle: MAP node " + std::to_string(key) + " has evidence");
        }
        const std::size_t position = IndexOf(key);
        if (std::find(positions.begin(), positions.end(), position) != positions.end()) {
            throw std::invalid_argument("JointOracle: MAP node " + std::to_string(key) + " is repeated");
        }
        positions.push_back(position);
    }
    const std::vector<OracleNode>& nodes = Nodes();
    double space = 1.0;
    // This caps only the mass table; Enumerate applies its own cap to the free joint space.
    for (std::size_t p : positions) space *= nodes[p].states;
    if (space > kMaxEnumeratedAssignments) throw std::length_error("JointOracle: too many MAP assignments");
    // Mass of each MAP assignment, indexed in mixed radix with the first MAP
    // node slowest, so a lower index is lexicographically first.
    std::vector<double> mass(static_cast<std::size_t>(space), 0.0);
    double total = 0.0;
    // The same mixed radix as the tables is used, first MAP key slowest. For example, keys of 2
    // and 3 states in states 1 and 2 map to 1*3+2 = 5.
    Enumerate(evidence, [&](const std::vector<int>& states, double weight) {
        std::size_t index = 0;
        for (std::size_t p : positions) {
            index = index * static_cast<std::size_t>(nodes[p].states) + static_cast<std::size_t>(states[p]);
        }
        // Adding every assignment into its MAP slot sums out the nodes not named.
        mass[index] += weight;
        total += weight;
    });
    // Without this, an all-zero mass table would return index 0 as if it were a winner.
    if (total == 0.0) throw std::domain_error("JointOracle: the evidence has probability 0");
    std::size_t best = 0;
    // The strict comparison keeps the lowest index on a tie, which gives the lexicographic tie
    // rule.
    for (std::size_t i = 1; i < mass.size(); ++i) {
        if (mass[i] > mass[best]) best = i;
    }
    OracleAssignment result;
    result.probability = mass[best];
    // With a single MAP assignment the runner-up stays -1. On a tie it equals the winner's
    // probability.
    for (std::size_t i = 0; i < mass.size(); ++i) {
        if (i != best) result.runnerUpProbability = std::max(result.runnerUpProbability, mass[i]);
    }
    // Decoding runs from the last, fastest key. For example, index 5 with counts 2 and 3 gives 5%3
    // = 2, then 5/3 = 1 and 1%2 = 1, so the states are (1, 2).
    for (std::size_t k = positions.size(); k-- > 0;) {
        const std::size_t count = static_cast<std::size_t>(nodes[positions[k]].states);
        result.states[mapKeys[k]] = static_cast<int>(best % count);
        best /= count;
    }
    return result;
}

// ---- Readers of the engine's network ----

OracleModel OracleModelFromNetwork(ZUN_network& network) {
    OracleModel model;
    // Every slot is scanned and empty ones are skipped, so keys are handles and may have gaps.
    for (int h = 0; h < network.GetNodeSlotCount(); ++h) {
        ZUN_node* node = network.GetNode(h);
        if (node == nullptr) continue;
        ZUN_nodeDef* definition = node->GetDefinition();
        const int type = definition->GetType();
        const ZUN_doubleMatrix* table = definition->GetDefinition();
        // A node is rejected if it carries a decision or utility bit, lacks the discrete bit, has
        // no table, or has no outcomes.
        if ((type & (ZUN_TYPE_BIT_DECISION | ZUN_TYPE_BIT_UTILITY)) != 0 || (type & ZUN_TYPE_BIT_DISCRETE) == 0 ||
            table == nullptr || definition->GetNumberOfOutcomes() < 1) {
            throw std::invalid_argument("OracleModelFromNetwork: node " + std::to_string(h) +
                                        " is not a discrete chance node with a table");
        }
        model.AddNode(h, definition->GetNumberOfOutcomes(), ToVector(node->GetParents()), ValuesOf(*table));
    }
    // Validating here makes a malformed network fail when it is read, not at its first query.
    model.Check();
    return model;
}

JointOracle JointOracleFromNetwork(ZUN_network& network) {
    JointOracle oracle;
    // This assigns into the base subobject; the header shows JointOracle adding no data members,
    // so this is its whole state.
    static_cast<OracleModel&>(oracle) = OracleModelFromNetwork(network);
    return oracle;
}

OracleEvidence EvidenceFromNetwork(const ZUN_network& network) {
    OracleEvidence evidence;
    for (int h = 0; h < network.GetNodeSlotCount(); ++h) {
        const ZUN_node* node = network.GetNode(h);
        if (node == nullptr) continue;
        const ZUN_nodeVal* value = node->GetValue();
        // A hard finding goes into exactly one of the two maps, so the observed-and-controlled
        // rule in CheckEvidence always holds for read evidence.
        if (value->HasFlags(ZUN_VALUE_EVIDENCE)) {
            (value->HasFlags(ZUN_VALUE_CONTROLLED) ? evidence.controlled : evidence.states)[h] = value->GetEvidence();
        }
        if (value->HasFlags(ZUN_VALUE_VIRTUAL)) {
            std::vector<double> likelihoods;
            // Virtual evidence is kept only when the call returns 0; any other status leaves the
            // node without likelihoods.
            if (value->GetVirtualEvidence(likelihoods) == 0) evidence.likelihoods[h] = std::move(likelihoods);
        }
    }
    return evidence;
}

::testing::AssertionResult PosteriorsNear(const std::map<int, std::vector<double>>& expected,
                                          const std::map<int, std::vector<double>>& actual, double tolerance) {
    for (const auto& entry : expected) {
        const auto found = actual.find(entry.first);
        if (found == actual.end()) return ::testing::AssertionFailure() << "node " << entry.first << " is missing";
        if (found->second.size() != entry.second.size()) {
            return ::testing::AssertionFailure() << "node " << entry.first << " has " << found->second.size()
                                                 << " states, expected " << entry.second.size();
        }
        for (std::size_t s = 0; s < entry.second.size(); ++s) {
            const double difference = std::fabs(found->second[s] - entry.second[s]);
            // The negated form also fails when the difference is NaN.
            if (!(difference <= tolerance)) {
                std::ostringstream message;
                // Seventeen significant digits show doubles in full, so near misses are visible.
                message.precision(17);
                message << "node " << entry.first << " state " << s << ": " << found->second[s] << " vs expected "
                        << entry.second[s] << " (difference " << difference << ")";
                return ::testing::AssertionFailure() << message.str();
            }
        }
    }
    // The first loop only checks expected keys; this pass catches extra keys in actual.
    for (const auto& entry : actual) {
        if (expected.count(entry.first) == 0) return ::testing::AssertionFailure() << "unexpected node " << entry.first;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace velom_test
