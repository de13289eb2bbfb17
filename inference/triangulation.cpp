// Triangulation of a component's moral graph by node elimination, producing
// the cliques of its join tree.
//
// Each node keeps its current neighbours in a list (a slot of one shared
// buffer; a list that outgrows its slot moves to a slot twice its size at the
// end); a hash table of the edges holds, for each end, 1 + the position of the
// other end in its list (ZUN_edgePositions), so edge tests, insertions and
// removals (swap with the last entry) take constant time and the graph's
// memory grows with its edges. The fill-in of a node is counted per
// neighbour, by scanning that neighbour's list for marked nodes when it is
// short or by edge tests otherwise.
// Each node caches its weight, the product of its own and its neighbours'
// state counts (observed nodes count 1), updated multiplicatively as edges
// come and go; 0 means "not known" (also after an overflow) and makes it
// recomputed when asked for. The simplicial scans visit only the nodes that
// may have become simplicial since they were last found not to be, in index
// order, through a bitset of such candidates.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/arrays.h"
#include "inference/edgePositions.h"
#include "inference/joinTree.h"
#include "inference/nodeSet.h"

class ZUN_triangulator {
public:
    ZUN_triangulator(ZUN_joinTree& tree, std::int64_t limit, int heuristic);
    bool Run();
    std::int64_t GetTotal() const { return total_; }

private:
    static constexpr std::int64_t kOverflow = -1;

    // One record per node: its neighbour list (a slot of slots_), its cached
    // weight, its state count (1 when observed), its mark for the fill-in
    // counts and whether it is eliminated.
    struct Node {
        std::size_t start = 0;
        int count = 0;
        int capacity = 0;
        std::int64_t weight = 0;
        int states = 0;
        unsigned mark = 0;
        bool eliminated = false;
    };
    const int* Neighbours(int v) const { return slots_.data() + nodes_[static_cast<std::size_t>(v)].start; }
    int Degree(int v) const { return nodes_[static_cast<std::size_t>(v)].count; }
    bool Adjacent(int a, int b) const { return positions_.Contains(a, b); }
    // Gives every list a slot of room for its moral-graph degree at most.
    void PlaceLists();
    void Append(int v, int u);
    // Of v's neighbours other than a, how many are adjacent to a; the
    // neighbours must be marked with the current stamp.
    int AdjacentAmong(int v, int a);
    // Marks v's neighbours with a new stamp.
    void MarkNeighbours(int v);

    void BuildMoralGraph();
    void AddEdge(int a, int b);
    void AddHalfEdge(int from, int to);
    // Takes v out of its neighbours' lists and marks it eliminated.
    void Detach(int v);
    // The cached weight, recomputed when unknown; kOverflow when it does not fit.
    std::int64_t Weight(int v);
    bool IsSimplicial(int v) const;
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
    const std::int64_t limit_;
    const int rule_;
    const bool ascending_;
    ZUN_edgePositions positions_;
    std::vector<Node> nodes_;
    std::vector<int> slots_;
    unsigned stamp_ = 0;
    // The nodes not eliminated and not found not simplicial since something
    // near them last changed: the ones a simplicial scan has to test.
    ZUN_nodeSet candidates_;
    std::vector<int> former_;
    bool buildingMoralGraph_ = false;
    int eliminatedCount_ = 0;
    std::int64_t total_ = 0;
};

ZUN_triangulator::ZUN_triangulator(ZUN_joinTree& tree, std::int64_t limit, int heuristic)
    : tree_(tree),
      n_(tree.GetNodeCount()),
      limit_(limit),
      rule_(heuristic < 0 ? -heuristic : heuristic),
      ascending_(heuristic > 0),
      nodes_(static_cast<std::size_t>(n_)) {
    candidates_.Fill(n_);
}

void ZUN_triangulator::AddHalfEdge(int from, int to) {
    const std::size_t f = static_cast<std::size_t>(from);
    Append(from, to);
    std::int64_t& weight = nodes_[f].weight;
    if (weight != 0 && !MulNoOverflow(weight, nodes_[static_cast<std::size_t>(to)].states)) weight = 0;
}

void ZUN_triangulator::AddEdge(int a, int b) {
    if (a == b || !positions_.AddIfAbsent(a, b, Degree(a) + 1, Degree(b) + 1)) return;
    AddHalfEdge(a, b);
    AddHalfEdge(b, a);
    // a, b and their common neighbours see a new edge; while the moral graph
    // is built every node is a candidate anyway.
    if (!buildingMoralGraph_) Touch(a);
}

void ZUN_triangulator::Touch(int v) {
    candidates_.Insert(v);
    const int* list = Neighbours(v);
    for (int k = 0, count = Degree(v); k < count; ++k) candidates_.Insert(list[k]);
}

void ZUN_triangulator::PlaceLists() {
    for (int v = 0; v < n_; ++v) {
        int count = 0;
        const int* family = tree_.GetFamily(v, count);
        for (int a = 0; a < count; ++a) {
            if (family[a] < 0) continue;
            ++nodes_[static_cast<std::size_t>(v)].capacity;
            nodes_[static_cast<std::size_t>(family[a])].capacity += count;  // v and the other parents
        }
    }
    std::size_t total = 0;
    for (Node& list : nodes_) {
        list.start = total;
        total += static_cast<std::size_t>(list.capacity);
    }
    slots_.reserve(2 * total);
    slots_.resize(total);
}

void ZUN_triangulator::Append(int v, int u) {
    Node& list = nodes_[static_cast<std::size_t>(v)];
    if (list.count == list.capacity) {
        const std::size_t moved = slots_.size();
        const int capacity = 2 * list.capacity + 2;
        slots_.resize(moved + static_cast<std::size_t>(capacity));
        std::copy(slots_.begin() + static_cast<std::ptrdiff_t>(list.start),
                  slots_.begin() + static_cast<std::ptrdiff_t>(list.start) + list.count,
                  slots_.begin() + static_cast<std::ptrdiff_t>(moved));
        list.start = moved;
        list.capacity = capacity;
    }
    slots_[list.start + static_cast<std::size_t>(list.count++)] = u;
}

void ZUN_triangulator::MarkNeighbours(int v) {
    if (++stamp_ == 0) {
        for (Node& node : nodes_) node.mark = 0;
        stamp_ = 1;
    }
    const int* list = Neighbours(v);
    for (int k = 0, count = Degree(v); k < count; ++k) nodes_[static_cast<std::size_t>(list[k])].mark = stamp_;
}

int ZUN_triangulator::AdjacentAmong(int v, int a) {
    const int count = Degree(v);
    const int degree = Degree(a);
    int found = 0;
    if (degree <= 2 * count) {
        // a's own list is short: count the marked nodes in it.
        const int* list = Neighbours(a);
        for (int k = 0; k < degree; ++k) {
            if (nodes_[static_cast<std::size_t>(list[k])].mark == stamp_) ++found;
        }
        return found;
    }
    const int* list = Neighbours(v);
    for (int k = 0; k < count; ++k) {
        if (list[k] != a && Adjacent(a, list[k])) ++found;
    }
    return found;
}

void ZUN_triangulator::BuildMoralGraph() {
    std::size_t moralEdges = 0;
    for (int v = 0; v < n_; ++v) {
        const int states = tree_.GetEffectiveStates(v);
        nodes_[static_cast<std::size_t>(v)].states = states;
        nodes_[static_cast<std::size_t>(v)].weight = states;
        int count = 0;
        tree_.GetFamily(v, count);
        const std::size_t parents = static_cast<std::size_t>(count);
        if (parents > 0) moralEdges += parents + parents * (parents - 1) / 2;
    }
    positions_.Reset(moralEdges);
    PlaceLists();
    buildingMoralGraph_ = true;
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
    buildingMoralGraph_ = false;
}

std::int64_t ZUN_triangulator::Weight(int v) {
    std::int64_t& cached = nodes_[static_cast<std::size_t>(v)].weight;
    if (cached != 0) return cached;
    std::int64_t weight = nodes_[static_cast<std::size_t>(v)].states;
    const int* list = Neighbours(v);
    for (int k = 0, count = Degree(v); k < count; ++k) {
        if (!MulNoOverflow(weight, nodes_[static_cast<std::size_t>(list[k])].states)) return kOverflow;
    }
    cached = weight;
    return weight;
}

bool ZUN_triangulator::IsSimplicial(int v) const {
    // Pair by pair, so that a missing edge is usually met at once.
    const int* list = Neighbours(v);
    const int count = Degree(v);
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            if (!Adjacent(list[a], list[b])) return false;
    return true;
}

std::int64_t ZUN_triangulator::FillIn(int v) {
    const int count = Degree(v);
    if (count < 2) return 0;
    MarkNeighbours(v);
    const int* list = Neighbours(v);
    std::int64_t adjacentEnds = 0;  // every adjacent pair counted from both ends
    for (int k = 0; k < count; ++k) adjacentEnds += AdjacentAmong(v, list[k]);
    return static_cast<std::int64_t>(count) * (count - 1) / 2 - adjacentEnds / 2;
}

void ZUN_triangulator::MakeNeighboursComplete(int v) {
    // The lists may move while edges are added: work on a copy.
    const int* list = Neighbours(v);
    former_.assign(list, list + Degree(v));
    const int count = static_cast<int>(former_.size());
    for (int a = count - 1; a >= 0; --a)
        for (int b = a - 1; b >= 0; --b)
            AddEdge(former_[static_cast<std::size_t>(a)], former_[static_cast<std::size_t>(b)]);
}

void ZUN_triangulator::Detach(int v) {
    const std::size_t vi = static_cast<std::size_t>(v);
    const int states = nodes_[vi].states;
    const int* list = Neighbours(v);
    for (int k = 0, count = Degree(v); k < count; ++k) {
        const int u = list[k];
        const std::size_t ui = static_cast<std::size_t>(u);
        Node& row = nodes_[ui];
        int* items = slots_.data() + row.start;
        const int position = positions_.Take(u, v) - 1;
        const int moved = items[--row.count];
        items[position] = moved;
        if (moved != v) positions_.Set(u, moved, position + 1);
        if (nodes_[ui].weight != 0) nodes_[ui].weight /= states;
        candidates_.Insert(u);  // its neighbourhood shrank
    }
    nodes_[vi].count = 0;
    nodes_[vi].eliminated = true;
    candidates_.Erase(v);
    ++eliminatedCount_;
}

bool ZUN_triangulator::Eliminate(int v, std::int64_t weight) {
    ZUN_intArray& order = tree_.eliminationOrder_;
    order.Add(v);
    ZUN_clique& clique = tree_.TakeClique();
    clique.members[0] = v;
    clique.memberCount = 1;
    clique.eliminatedNode = v;
    clique.tableSize = weight;

    former_.assign(Neighbours(v), Neighbours(v) + Degree(v));
    Detach(v);
    int notMerged = static_cast<int>(former_.size());
    for (int k = notMerged - 1; k >= 0; --k) {
        const int u = former_[static_cast<std::size_t>(k)];
        if (clique.memberCount == ZUN_MAX_CLIQUE_MEMBERS) return false;
        clique.members[clique.memberCount++] = u;
        if (Degree(u) == notMerged - 1) {
            // Every neighbour of u is in the clique: u goes with it.
            order.Add(u);
            Detach(u);
            --notMerged;
        } else {
            clique.separator[clique.separatorCount++] = u;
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
        // Index order; a node that becomes a candidate behind the scan waits
        // for the next pass, one ahead of it is met in this one.
        for (int v = candidates_.Next(0); v >= 0; v = candidates_.Next(v + 1)) {
            if (!IsSimplicial(v)) {
                candidates_.Erase(v);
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
        if (nodes_[static_cast<std::size_t>(v)].eliminated) continue;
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
