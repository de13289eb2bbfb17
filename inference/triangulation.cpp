// Triangulation of a component's moral graph by node elimination, producing
// the cliques of its join tree.
//
// The graph is an n x n matrix of 16-bit entries (0: not adjacent, else 1 +
// the position of the other node in this node's neighbour list) over compact
// 16-bit neighbour lists, so edge tests, insertions and removals (swap with
// the last entry) take constant time. Each node caches its weight, the
// product of its own and its neighbours' state counts (observed nodes count
// 1), updated multiplicatively as edges come and go; 0 means "not known"
// (also after an overflow) and makes it recomputed when asked for.
#include <cstdint>
#include <vector>

#include "core/arrays.h"
#include "inference/joinTree.h"

class ZUN_triangulator {
public:
    ZUN_triangulator(ZUN_joinTree& tree, std::int64_t limit, int heuristic);
    bool Run();
    std::int64_t GetTotal() const { return total_; }

private:
    static constexpr std::int64_t kOverflow = -1;

    std::uint16_t& Adjacency(int a, int b) {
        return adjacency_[static_cast<std::size_t>(a) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(b)];
    }
    std::int16_t* Neighbours(int v) { return neighbours_.data() + static_cast<std::size_t>(v) * rowLength_; }
    bool Adjacent(int a, int b) { return Adjacency(a, b) != 0; }

    void BuildMoralGraph();
    void AddEdge(int a, int b);
    void AddHalfEdge(int from, int to);
    // Takes v out of its neighbours' lists and marks it eliminated.
    void Detach(int v);
    // The cached weight, recomputed when unknown; kOverflow when it does not fit.
    std::int64_t Weight(int v);
    bool IsSimplicial(int v);
    std::int64_t FillIn(int v);
    void MakeNeighboursComplete(int v);
    // Step 4.3: the clique of v (and of the neighbours whose neighbourhood
    // lies inside it); false when a 31st member would join.
    bool Eliminate(int v, std::int64_t weight);
    // One repeated simplicial scan; false on failure.
    bool SimplicialPasses();
    // The node the heuristic picks, -1 when none.
    int Pick();
    // Neighbours of v changed: v and its neighbours may have become simplicial.
    void Touch(int v);

    ZUN_joinTree& tree_;
    const int n_;
    const std::size_t rowLength_;
    const std::int64_t limit_;
    const int rule_;
    const bool ascending_;
    std::vector<std::uint16_t> adjacency_;
    std::vector<std::int16_t> neighbours_;
    std::vector<std::int64_t> weight_;
    std::vector<int> neighbourCount_;
    std::vector<int> states_;
    std::vector<unsigned char> eliminated_;
    // 1 when the node was found not simplicial and nothing near it changed since.
    std::vector<unsigned char> notSimplicial_;
    std::vector<int> former_;
    int eliminatedCount_ = 0;
    std::int64_t total_ = 0;
};

ZUN_triangulator::ZUN_triangulator(ZUN_joinTree& tree, std::int64_t limit, int heuristic)
    : tree_(tree),
      n_(tree.GetNodeCount()),
      rowLength_(n_ > 1 ? static_cast<std::size_t>(n_ - 1) : 1),
      limit_(limit),
      rule_(heuristic < 0 ? -heuristic : heuristic),
      ascending_(heuristic > 0),
      adjacency_(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_), 0),
      neighbours_(static_cast<std::size_t>(n_) * rowLength_, 0),
      weight_(static_cast<std::size_t>(n_), 0),
      neighbourCount_(static_cast<std::size_t>(n_), 0),
      states_(static_cast<std::size_t>(n_), 0),
      eliminated_(static_cast<std::size_t>(n_), 0),
      notSimplicial_(static_cast<std::size_t>(n_), 0) {
    former_.reserve(rowLength_);
}

void ZUN_triangulator::AddHalfEdge(int from, int to) {
    const std::size_t f = static_cast<std::size_t>(from);
    const int position = neighbourCount_[f]++;
    Neighbours(from)[position] = static_cast<std::int16_t>(to);
    Adjacency(from, to) = static_cast<std::uint16_t>(position + 1);
    std::int64_t& weight = weight_[f];
    if (weight != 0 && !MulNoOverflow(weight, states_[static_cast<std::size_t>(to)])) weight = 0;
}

void ZUN_triangulator::AddEdge(int a, int b) {
    if (a == b || Adjacent(a, b)) return;
    AddHalfEdge(a, b);
    AddHalfEdge(b, a);
    Touch(a);  // a, b and their common neighbours see a new edge
}

void ZUN_triangulator::Touch(int v) {
    notSimplicial_[static_cast<std::size_t>(v)] = 0;
    const std::int16_t* list = Neighbours(v);
    for (int k = 0, count = neighbourCount_[static_cast<std::size_t>(v)]; k < count; ++k)
        notSimplicial_[static_cast<std::size_t>(list[k])] = 0;
}

void ZUN_triangulator::BuildMoralGraph() {
    for (int v = 0; v < n_; ++v) {
        const int states = tree_.GetEffectiveStates(v);
        states_[static_cast<std::size_t>(v)] = states;
        weight_[static_cast<std::size_t>(v)] = states;
    }
    for (int v = 0; v < n_; ++v) {
        int count = 0;
        const int* family = tree_.GetFamily(v, count);
        for (int a = 0; a < count; ++a) {
            if (family[a] < 0) continue;
            AddEdge(v, family[a]);
            for (int b = a + 1; b < count; ++b)
                if (family[b] >= 0) AddEdge(family[a], family[b]);
        }
    }
}

std::int64_t ZUN_triangulator::Weight(int v) {
    std::int64_t& cached = weight_[static_cast<std::size_t>(v)];
    if (cached != 0) return cached;
    std::int64_t weight = states_[static_cast<std::size_t>(v)];
    const std::int16_t* list = Neighbours(v);
    for (int k = 0, count = neighbourCount_[static_cast<std::size_t>(v)]; k < count; ++k) {
        if (!MulNoOverflow(weight, states_[static_cast<std::size_t>(list[k])])) return kOverflow;
    }
    cached = weight;
    return weight;
}

bool ZUN_triangulator::IsSimplicial(int v) {
    const std::int16_t* list = Neighbours(v);
    const int count = neighbourCount_[static_cast<std::size_t>(v)];
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            if (!Adjacent(list[a], list[b])) return false;
    return true;
}

std::int64_t ZUN_triangulator::FillIn(int v) {
    const std::int16_t* list = Neighbours(v);
    const int count = neighbourCount_[static_cast<std::size_t>(v)];
    std::int64_t missing = 0;
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            if (!Adjacent(list[a], list[b])) ++missing;
    return missing;
}

void ZUN_triangulator::MakeNeighboursComplete(int v) {
    const std::int16_t* list = Neighbours(v);
    const int count = neighbourCount_[static_cast<std::size_t>(v)];
    for (int a = count - 1; a >= 0; --a)
        for (int b = a - 1; b >= 0; --b) AddEdge(list[a], list[b]);
}

void ZUN_triangulator::Detach(int v) {
    const std::size_t vi = static_cast<std::size_t>(v);
    const int states = states_[vi];
    const std::int16_t* list = Neighbours(v);
    for (int k = 0, count = neighbourCount_[vi]; k < count; ++k) {
        const int u = list[k];
        const std::size_t ui = static_cast<std::size_t>(u);
        std::int16_t* row = Neighbours(u);
        const int position = Adjacency(u, v) - 1;
        const int last = --neighbourCount_[ui];
        const int moved = row[last];
        row[position] = static_cast<std::int16_t>(moved);
        Adjacency(u, moved) = static_cast<std::uint16_t>(position + 1);
        Adjacency(u, v) = 0;
        Adjacency(v, u) = 0;
        if (weight_[ui] != 0) weight_[ui] /= states;
        notSimplicial_[ui] = 0;  // its neighbourhood shrank
    }
    neighbourCount_[vi] = 0;
    eliminated_[vi] = 1;
    ++eliminatedCount_;
}

bool ZUN_triangulator::Eliminate(int v, std::int64_t weight) {
    ZUN_intArray& order = tree_.eliminationOrder_;
    order.Add(v);
    ZUN_clique& clique = tree_.TakeClique();
    clique.members[0] = v;
    clique.memberCount = 1;
    clique.membersMap[v] = 1;
    clique.eliminatedNode = v;
    clique.tableSize = weight;

    const std::int16_t* list = Neighbours(v);
    former_.assign(list, list + neighbourCount_[static_cast<std::size_t>(v)]);
    Detach(v);
    int notMerged = static_cast<int>(former_.size());
    for (int k = notMerged - 1; k >= 0; --k) {
        const int u = former_[static_cast<std::size_t>(k)];
        if (clique.memberCount == ZUN_MAX_CLIQUE_MEMBERS) return false;
        clique.members[clique.memberCount++] = u;
        clique.membersMap[u] = 1;
        if (neighbourCount_[static_cast<std::size_t>(u)] == notMerged - 1) {
            // Every neighbour of u is in the clique: u goes with it.
            order.Add(u);
            Detach(u);
            --notMerged;
        } else {
            clique.separator[clique.separatorCount++] = u;
            clique.separatorMap[u] = 1;
        }
    }
    tree_.AppendClique(clique);
    total_ += weight;
    return true;
}

bool ZUN_triangulator::SimplicialPasses() {
    bool changed = true;
    while (changed && eliminatedCount_ < n_) {
        changed = false;
        for (int v = 0; v < n_; ++v) {
            const std::size_t vi = static_cast<std::size_t>(v);
            if (eliminated_[vi] || notSimplicial_[vi]) continue;
            if (!IsSimplicial(v)) {
                notSimplicial_[vi] = 1;
                continue;
            }
            const std::int64_t weight = Weight(v);
            if (weight == kOverflow || weight == 0) return false;
            if (!Eliminate(v, weight)) return false;
            if (total_ > limit_) return false;
            changed = true;
        }
    }
    return true;
}

int ZUN_triangulator::Pick() {
    if (rule_ < 1 || rule_ > 3) return -1;
    int best = -1;
    std::int64_t bestWeight = 0;
    std::int64_t bestFill = 0;
    for (int k = 0; k < n_; ++k) {
        const int v = ascending_ ? k : n_ - 1 - k;
        if (eliminated_[static_cast<std::size_t>(v)]) continue;
        const std::int64_t weight = Weight(v);
        if (weight == kOverflow) continue;
        const std::int64_t fill = rule_ == 1 ? 0 : FillIn(v);
        bool better = best < 0;
        if (!better) {
            if (rule_ == 1) {
                better = weight < bestWeight;
            } else if (rule_ == 2) {
                better = fill < bestFill || (fill == bestFill && weight < bestWeight);
            } else {
                better = weight < bestWeight || (weight == bestWeight && fill < bestFill);
            }
        }
        if (better) {
            best = v;
            bestWeight = weight;
            bestFill = fill;
        }
    }
    return best;
}

bool ZUN_triangulator::Run() {
    BuildMoralGraph();
    while (eliminatedCount_ < n_) {
        if (!SimplicialPasses()) return false;
        if (eliminatedCount_ == n_) break;
        const int v = Pick();
        if (v < 0) return false;
        MakeNeighboursComplete(v);
        const std::int64_t weight = Weight(v);
        if (weight == kOverflow || weight == 0) return false;
        if (!Eliminate(v, weight)) return false;
        if (total_ > limit_) return false;
    }
    return total_ <= limit_;
}

std::int64_t CliqueLimitTotal(std::uint64_t limit) {
    if (limit == 0) return ZUN_DEFAULT_CLIQUE_LIMIT;
    if (limit == ZUN_UNLIMITED_CLIQUES) return ZUN_UNLIMITED_CLIQUE_TOTAL;
    return static_cast<std::int64_t>(limit);
}

bool ZUN_joinTree::BuildCliques(std::uint64_t limit) {
    const std::int64_t total = CliqueLimitTotal(limit);
    if (model_.GetNumberOfNodes() > ZUN_MAX_JOIN_TREE_NODES) {
        ReleaseCliques();
        cliques_.Flush();
        root_ = nullptr;
        return false;
    }
    PrepareNodes();
    int heuristic = model_.GetTriangulationHeuristic();
    if (heuristic == 0) heuristic = 1;
    bool built = false;
    {
        ZUN_triangulator triangulator(*this, total, heuristic);
        built = triangulator.Run();
        totalTableSize_ = triangulator.GetTotal();
    }
    if (built) LinkCliques();
    return built;
}
