/*
 * Reproduces Pearl's polytree propagation in a fixed message order as a reference.
 * PearlOrderModelFromNetwork copies a network's model, topological order and child orders.
 * PearlOrderBeliefs checks the model and builds a Propagation, whose constructor maps keys to
 * indices, loads evidence and starting pi and lambda vectors, and picks one root per connected
 * component. Run then propagates from each root, and the nodes exchange pi and lambda messages
 * stored in each Node; the normalised beliefs are returned by key.
 */
#include "support/pearl_order_oracle.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "network/network.h"
#include "network/node.h"

namespace velom_test {

PearlOrderModel PearlOrderModelFromNetwork(ZUN_network& network) {
    PearlOrderModel result{OracleModelFromNetwork(network), {}, {}};
    const ZUN_intArray& order = network.PartialOrdering();
    for (int i = 0; i < order.GetSize(); ++i) result.order.push_back(order[i]);
    for (int key : result.model.GetKeys())
        for (int child : network.GetNode(key)->GetChildren()) result.children[key].push_back(child);
    return result;
}

namespace {

// Holds the state of one node, stored in model order. piIn[k] is the message from parents[k],
// sized by that parent's states, and lambdaIn[c] is the message from children[c], sized by this
// node's states; both start all 1. observed is -1 without evidence, and visited is set only for
// observed nodes.
struct Node {
    int states = 0;
    std::vector<std::size_t> parents, children;
    std::vector<double> table;
    std::vector<std::vector<double>> piIn, lambdaIn;  // from each parent, from each child
    std::vector<bool> piSent;
    std::vector<double> pi, lambda, belief;
    int observed = -1;
    bool visited = false;
};

class Propagation {
public:
    Propagation(const PearlOrderModel& input, const std::map<int, int>& observed) : input_(input) {
        const std::vector<OracleNode>& nodes = input.model.Nodes();
        nodes_.resize(nodes.size());
        std::size_t arcs = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Node& node = nodes_[i];
            node.states = nodes[i].states;
            node.table = nodes[i].table;
            for (int parent : nodes[i].parents) {
                node.parents.push_back(input.model.IndexOf(parent));
                node.piIn.emplace_back(static_cast<std::size_t>(input.model.GetStateCount(parent)), 1.0);
                node.piSent.push_back(false);
                ++arcs;
            }
            const auto found = input.children.find(nodes[i].key);
            if (found != input.children.end())
                for (int child : found->second) node.children.push_back(input.model.IndexOf(child));
            node.lambdaIn.assign(node.children.size(), std::vector<double>(static_cast<std::size_t>(node.states), 1.0));
        }
        for (const auto& [key, state] : observed) {
            Node& node = nodes_[input.model.IndexOf(key)];
            if (state < 0 || state >= node.states) throw std::invalid_argument("observed state out of range");
            node.observed = state;
        }
        for (Node& node : nodes_) {
            const std::size_t n = static_cast<std::size_t>(node.states);
            node.lambda.assign(n, 1.0);
            node.pi.assign(n, 0.0);
            node.belief.assign(n, 0.0);
            // An observed node keeps a point mass as its lambda, pi and belief for the whole run.
            // An unobserved root takes its single prior row as pi, and other nodes get pi from
            // ComputePi.
            if (node.observed >= 0) {
                node.lambda.assign(n, 0.0);
                node.lambda[static_cast<std::size_t>(node.observed)] = 1.0;
                node.pi = node.belief = node.lambda;
            } else if (node.parents.empty()) {
                node.pi.assign(node.table.begin(), node.table.end());
            }
        }
        // Each key not yet reached in topological order starts a component, so each root is its
        // component's first node in that order.
        std::size_t trees = 0;
        std::vector<bool> seen(nodes_.size(), false);
        for (int key : input.order) {
            const std::size_t root = input.model.IndexOf(key);
            if (seen[root]) continue;
            ++trees;
            Mark(root, seen);
            roots_.push_back(root);
        }
        // A forest on N nodes with T components has exactly N - T arcs. Example: a 4-node chain
        // has 3 arcs and 1 component, and 3 + 1 = 4. A fourth arc that closes a diamond gives 4 +
        // 1 = 5 and throws.
        if (arcs + trees != nodes_.size()) throw std::invalid_argument("the skeleton has a loop");
    }

    std::map<int, std::vector<double>> Run() {
        for (std::size_t root : roots_) Propagate(root, kNone);
        std::map<int, std::vector<double>> beliefs;
        for (std::size_t i = 0; i < nodes_.size(); ++i) beliefs[input_.model.Nodes()[i].key] = nodes_[i].belief;
        return beliefs;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void Mark(std::size_t start, std::vector<bool>& seen) const {
        std::vector<std::size_t> stack{start};
        seen[start] = true;
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            for (const auto* list : {&nodes_[i].parents, &nodes_[i].children})
                for (std::size_t j : *list)
                    if (!seen[j]) {
                        seen[j] = true;
                        stack.push_back(j);
                    }
        }
    }

    // The parents' states of table row r, the last parent fastest.
    std::vector<int> ParentStates(const Node& node, std::size_t r) const {
        std::vector<int> states(node.parents.size());
        // Mixed-radix decoding. Example: parents with 2 and 3 states and r = 4. The last parent
        // gets 4 % 3 = 1 and r becomes 1; the first gets 1 % 2 = 1, which matches row 1 * 3 + 1.
        for (std::size_t k = node.parents.size(); k-- > 0;) {
            const std::size_t size = static_cast<std::size_t>(nodes_[node.parents[k]].states);
            states[k] = static_cast<int>(r % size);
            r /= size;
        }
        return states;
    }

    // Multiplies the pi messages for the parent states u, leaving out parent skipped; kNone leaves
    // out none.
    double Weight(const Node& node, const std::vector<int>& u, std::size_t skipped) const {
        double weight = 1.0;
        for (std::size_t k = 0; k < u.size(); ++k)
            if (k != skipped) weight *= node.piIn[k][static_cast<std::size_t>(u[k])];
        return weight;
    }

    std::size_t Rows(const Node& node) const { return node.table.size() / static_cast<std::size_t>(node.states); }

    void ComputeBelief(Node& node) {
        double sum = 0.0;
        for (std::size_t x = 0; x < node.belief.size(); ++x) sum += node.belief[x] = node.pi[x] * node.lambda[x];
        // A zero sum, which comes from evidence of probability 0, makes the belief uniform instead
        // of dividing by zero.
        for (double& p : node.belief) p = sum == 0.0 ? 1.0 / node.states : p / sum;
    }

    void ComputePi(Node& node) {
        if (node.parents.empty()) return;
        const std::size_t n = static_cast<std::size_t>(node.states);
        // pi(x) is the sum over rows of the parents' message weight times P(x | row). It stays
        // unnormalised because ComputeBelief normalises.
        node.pi.assign(n, 0.0);
        for (std::size_t r = 0; r < Rows(node); ++r) {
            const double weight = Weight(node, ParentStates(node, r), kNone);
            for (std::size_t x = 0; x < n; ++x) node.pi[x] += weight * node.table[r * n + x];
        }
    }

    void ComputeLambda(Node& node) {
        // Only unobserved nodes reach here, so replacing lambda with the product of the children's
        // messages never overwrites evidence.
        node.lambda.assign(static_cast<std::size_t>(node.states), 1.0);
        for (const std::vector<double>& message : node.lambdaIn)
            for (std::size_t x = 0; x < message.size(); ++x) node.lambda[x] *= message[x];
    }

    static std::size_t Slot(const std::vector<std::size_t>& list, std::size_t i) {
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k] == i) return k;
        throw std::logic_error("unlinked neighbour");
    }

    void SendLambda(std::size_t i, std::size_t k) {
        const Node& node = nodes_[i];
        // The message overwrites the parent's lambdaIn slot for this child. For each parent state
        // u_k it sums, over rows with that state, the other parents' pi weight times sum_x
        // lambda(x) P(x | row).
        std::vector<double>& message = nodes_[node.parents[k]].lambdaIn[Slot(nodes_[node.parents[k]].children, i)];
        std::fill(message.begin(), message.end(), 0.0);
        const std::size_t n = static_cast<std::size_t>(node.states);
        for (std::size_t r = 0; r < Rows(node); ++r) {
            const std::vector<int> u = ParentStates(node, r);
            double expected = 0.0;
            for (std::size_t x = 0; x < n; ++x) expected += node.lambda[x] * node.table[r * n + x];
            message[static_cast<std::size_t>(u[k])] += Weight(node, u, k) * expected;
        }
    }

    void SendPi(std::size_t i, std::size_t c) {
        const Node& node = nodes_[i];
        Node& child = nodes_[node.children[c]];
        const std::size_t slot = Slot(child.parents, i);
        for (std::size_t x = 0; x < node.belief.size(); ++x)
            child.piIn[slot][x] = node.lambdaIn[c][x] == 0.0 ? 0.0 : node.belief[x] / node.lambdaIn[c][x];
        child.piSent[slot] = true;
    }

    void Propagate(std::size_t i, std::size_t from) {
        Node& node = nodes_[i];
        if (node.visited) return;
        for (std::size_t k = 0; k < node.parents.size(); ++k)
            if (!node.piSent[k]) {
                Propagate(node.parents[k], i);
                // Propagating a parent can deliver other missing messages, so the scan starts
                // over: k set to the maximum wraps to 0 at the loop increment.
                k = static_cast<std::size_t>(-1);  // search again from the first parent
            }
        if (node.observed >= 0) {
            node.visited = true;
            // The lambda messages go up before UpdateFromBelow runs, so each parent's recomputed
            // lambda already includes this evidence.
            for (std::size_t k = node.parents.size(); k-- > 0;) SendLambda(i, k);
            for (std::size_t c = node.children.size(); c-- > 0;) SendPi(i, c);
            for (std::size_t k = node.parents.size(); k-- > 0;) UpdateFromBelow(node.parents[k], i);
        } else {
            ComputePi(node);
            ComputeBelief(node);
            for (std::size_t c = node.children.size(); c-- > 0;) SendPi(i, c);
            bool trivial = true;
            // With lambda all 1, each row's expected value is 1, so a lambda message would be
            // constant over the parent's states. The 1e-10 tolerance treats rounding error as 1.
            for (double l : node.lambda) trivial = trivial && std::fabs(l - 1.0) <= 1e-10;
            for (std::size_t k = node.parents.size(); !trivial && k-- > 0;)
                if (node.parents[k] != from) SendLambda(i, k);
        }
        // Children are propagated from last to first, skipping the neighbour this call came from.
        for (std::size_t c = node.children.size(); c-- > 0;)
            if (node.children[c] != from) Propagate(node.children[c], i);
    }

    void UpdateFromBelow(std::size_t i, std::size_t from) {
        Node& node = nodes_[i];
        // Observed nodes end the upward sweep, so their point-mass lambda is never recomputed.
        if (node.observed >= 0) return;
        ComputeLambda(node);
        ComputeBelief(node);
        // Every parent gets a lambda message here, since from is a child. The sweep then goes
        // upward, and last the other children are propagated again with the new pi.
        for (std::size_t k = node.parents.size(); k-- > 0;) SendLambda(i, k);
        for (std::size_t c = node.children.size(); c-- > 0;)
            if (node.children[c] != from) SendPi(i, c);
        for (std::size_t k = node.parents.size(); k-- > 0;) UpdateFromBelow(node.parents[k], i);
        for (std::size_t c = node.children.size(); c-- > 0;)
            if (node.children[c] != from) Propagate(node.children[c], i);
    }

    // Held by reference, so the input must outlive the Propagation; PearlOrderBeliefs uses both
    // within one expression.
    const PearlOrderModel& input_;
    std::vector<Node> nodes_;
    std::vector<std::size_t> roots_;
};

}  // namespace

std::map<int, std::vector<double>> PearlOrderBeliefs(const PearlOrderModel& model, const std::map<int, int>& observed) {
    model.model.Check();
    return Propagation(model, observed).Run();
}

}  // namespace velom_test
