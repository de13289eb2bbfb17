/*
 * Holds a square matrix of edge codes over variable indices and the operations on it. These are
 * reachability and cycle tests along one-way directed edges, a DAG test, a layering that ranks
 * nodes, orientation of a mixed graph into a DAG, and conversion to and from a network. Orient
 * relies on HasCycle and Layers, and MakeNetwork relies on IsDAG and Orient. Codes are read
 * pairwise: both cells of a pair together decide the edge kind. Indices are never checked against
 * GetSize.
 */
#include "learning/structure/pattern.h"

#include <cstdio>
#include <set>
#include <string>

#include "core/identifiers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "learning/data/dataset.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

void ZUN_pattern::SetSize(int n) {
    rows_.resize(static_cast<size_t>(n));
    for (std::vector<int>& row : rows_) row.resize(static_cast<size_t>(n), None);
}

// Returns whether to can be reached from from along one-way directed edges only. Bidirected pairs
// are never followed.
bool ZUN_pattern::HasDirectedPath(int from, int to) const {
    if (from == to) return true;
    const int n = GetSize();
    std::vector<bool> visited(static_cast<size_t>(n), false);
    std::vector<int> stack{from};
    // Depth first with an explicit stack, children in ascending order.
    while (!stack.empty()) {
        const int x = stack.back();
        stack.pop_back();
        // A node may be pushed several times before it is visited; the repeated entries are
        // skipped here.
        if (visited[static_cast<size_t>(x)]) continue;
        visited[static_cast<size_t>(x)] = true;
        if (x == to) return true;
        // Children are pushed from high to low index, so the lowest child is popped first.
        for (int y = n - 1; y >= 0; --y)
            if (!visited[static_cast<size_t>(y)] && GetEdge(x, y) == Directed && GetEdge(y, x) != Directed)
                stack.push_back(y);
    }
    return false;
}

// Every ordered pair of distinct nodes gets two path searches. A bidirected pair alone is not a
// cycle, because HasDirectedPath ignores it.
bool ZUN_pattern::HasCycle() const {
    const int n = GetSize();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && HasDirectedPath(i, j) && HasDirectedPath(j, i)) return true;
    return false;
}

bool ZUN_pattern::IsDAG() const {
    const int n = GetSize();
    // Only pairs with i < j are visited, but both cells are read. A lone undirected code in either
    // cell is enough to fail the test.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (GetEdge(i, j) == Undirected || GetEdge(j, i) == Undirected ||
                (GetEdge(i, j) == Directed && GetEdge(j, i) == Directed))
                return false;
    return !HasCycle();
}

// Builds layers by repeated passes over the unplaced nodes in ascending order. When x is placed,
// any member of an existing layer that x points to is taken out and marked unplaced again. x then
// goes one layer past the last layer holding one of its parents, or into layer 0. For example,
// with only 1 -> 0: 0 goes into layer 0. Placing 1 evicts 0 and 1 takes layer 0. The next pass
// puts 0 into a new layer 1.
std::vector<std::vector<int>> ZUN_pattern::Layers() const {
    const int n = GetSize();
    std::vector<std::set<int>> layers;
    std::set<int> unplaced;
    for (int x = 0; x < n; ++x) unplaced.insert(x);
    while (!unplaced.empty()) {
        for (int x = 0; x < n; ++x) {
            if (!unplaced.count(x)) continue;
            size_t target = 0;
            for (size_t k = 0; k < layers.size(); ++k) {
                for (auto it = layers[k].begin(); it != layers[k].end();) {
                    if (GetEdge(x, *it) == Directed) {
                        unplaced.insert(*it);
                        it = layers[k].erase(it);
                    } else {
                        ++it;
                    }
                }
                for (const int member : layers[k])
                    if (GetEdge(member, x) == Directed) {
                        // Later layers overwrite earlier ones, so target ends one past the highest
                        // layer containing a parent.
                        target = k + 1;
                        break;
                    }
            }
            if (target == layers.size()) layers.emplace_back();
            layers[target].insert(x);
            unplaced.erase(x);
        }
    }
    std::vector<std::vector<int>> out;
    for (const std::set<int>& layer : layers) out.emplace_back(layer.begin(), layer.end());
    return out;
}

int ZUN_pattern::Orient(const ZUN_pattern& source, ZUN_pattern& out) {
    if (source.IsDAG()) {
        if (&source != &out) out = source;
        return ZUN_OK;
    }
    const ZUN_pattern in = source;  // out may be the source itself
    const int n = in.GetSize();
    ZUN_pattern clean;
    clean.SetSize(n);
    // Clean keeps only one-way directed edges and symmetric undirected pairs. Bidirected pairs and
    // lopsided codes are dropped here, and bidirected pairs come back as single arcs at the end.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == j) continue;
            if (in.GetEdge(i, j) == Directed && in.GetEdge(j, i) == None)
                clean.SetEdge(i, j, Directed);
            else if (in.GetEdge(i, j) == Undirected && in.GetEdge(j, i) == Undirected)
                clean.SetEdge(i, j, Undirected);
        }
    // out is assigned only after this test, so on ZUN_CYCLE it is left as it was.
    if (clean.HasCycle()) return ZUN_CYCLE;
    out = clean;

    // Dor and Tarsi: repeatedly take a sink of the remaining nodes whose
    // undirected neighbours are adjacent to all its other neighbours, and
    // direct its undirected edges towards it.
    std::vector<bool> remaining(static_cast<size_t>(n), true);
    // Adjacency and the sink tests read clean, which never changes. The orientation is written
    // into out.
    const auto adjacent = [&clean](int x, int y) { return clean.GetEdge(x, y) != None || clean.GetEdge(y, x) != None; };
    bool failed = false;
    // Each round removes one node, chosen as the lowest index that qualifies. It qualifies when it
    // has no outgoing directed edge to a remaining node. In addition, every remaining node
    // adjacent to it must be adjacent to each of its undirected neighbours.
    for (int left = n; left > 0; --left) {
        int chosen = -1;
        for (int x = 0; x < n && chosen < 0; ++x) {
            if (!remaining[static_cast<size_t>(x)]) continue;
            bool ok = true;
            for (int y = 0; y < n && ok; ++y)
                if (remaining[static_cast<size_t>(y)] && y != x && clean.GetEdge(x, y) == Directed) ok = false;
            for (int y = 0; y < n && ok; ++y) {
                if (!remaining[static_cast<size_t>(y)] || y == x || clean.GetEdge(x, y) != Undirected) continue;
                for (int z = 0; z < n && ok; ++z)
                    if (remaining[static_cast<size_t>(z)] && z != x && z != y && adjacent(x, z) && !adjacent(y, z))
                        ok = false;
            }
            if (ok) chosen = x;
        }
        if (chosen < 0) {
            failed = true;
            break;
        }
        // Edges to nodes removed earlier were already directed towards them, so only edges to
        // remaining neighbours change here.
        for (int w = 0; w < n; ++w)
            if (out.GetEdge(w, chosen) == Undirected) {
                out.SetEdge(w, chosen, Directed);
                out.SetEdge(chosen, w, None);
            }
        remaining[static_cast<size_t>(chosen)] = false;
    }

    // If no node qualified, the remaining undirected pairs of out are directed from the lower
    // layer to the higher. Ties go from lower index to higher. For example, x = 1 and y = 3, both
    // in layer 0, give 1 -> 3.
    if (failed) {
        const std::vector<std::vector<int>> layers = out.Layers();
        std::vector<int> layerOf(static_cast<size_t>(n), 0);
        for (size_t k = 0; k < layers.size(); ++k)
            for (const int x : layers[k]) layerOf[static_cast<size_t>(x)] = static_cast<int>(k);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                if (x == y || out.GetEdge(x, y) != Undirected || out.GetEdge(y, x) != Undirected) continue;
                const int lx = layerOf[static_cast<size_t>(x)], ly = layerOf[static_cast<size_t>(y)];
                if (lx < ly || (lx == ly && x < y)) {
                    out.SetEdge(x, y, Directed);
                    out.SetEdge(y, x, None);
                }
            }
    }

    // Rank is the position in layer order, ascending within each layer. Each bidirected pair of
    // the input that has no edge in out becomes one arc, from the lower rank to the higher.
    std::vector<int> rank(static_cast<size_t>(n), 0);
    int position = 0;
    for (const std::vector<int>& layer : out.Layers())
        for (const int x : layer) rank[static_cast<size_t>(x)] = position++;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)] && in.GetEdge(a, b) == Directed &&
                in.GetEdge(b, a) == Directed && out.GetEdge(a, b) == None && out.GetEdge(b, a) == None)
                out.SetEdge(a, b, Directed);
    // The result is ZUN_OK even when the layer fallback was used.
    return ZUN_OK;
}

bool ZUN_pattern::MakeNetwork(const ZUN_dataset& data, ZUN_network& net) {
    const int n = GetSize();
    // Only the first n columns are used; extra data columns are ignored.
    if (data.GetNumberOfVariables() < n) return false;
    if (!IsDAG()) {
        ZUN_pattern oriented;
        // The pattern is overwritten only after a successful orientation, so it stays unchanged
        // when false is returned.
        if (Orient(*this, oriented) != ZUN_OK) return false;
        *this = oriented;
    }
    // The node type is decided once for all nodes: a single discrete column makes every node a CPT
    // node.
    bool anyDiscrete = false;
    for (int i = 0; i < n; ++i) anyDiscrete = anyDiscrete || data.IsDiscrete(i);
    std::vector<int> handles(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        std::string id = data.GetVariableId(i);
        // The id is passed through RepairIdentifier with 'x' before use, while the node's name
        // keeps the column id as it stands.
        RepairIdentifier(id, 'x');
        const int h = net.AddNode(anyDiscrete ? ZUN_CPT : ZUN_EQUATION, id.c_str());
        if (h < 0) return false;
        handles[static_cast<size_t>(i)] = h;
        ZUN_node& node = *net.GetNode(h);
        node.Header().SetName(data.GetVariableId(i).c_str());
        if (!data.IsDiscrete(i)) continue;
        std::vector<std::string> names = data.GetStateNames(i);
        if (names.empty()) {
            // Integer cells without state names are state indices: as many
            // outcomes as the largest value + 1, at least two.
            int high = 1, low = 0;
            // Only the upper bound matters. For example, a range up to 3 gives outcomes x0 to x3.
            // A failed range lookup, or a top below 1, gives x0 and x1.
            if (data.GetValueRange(i, low, high) != ZUN_OK || high < 1) high = 1;
            for (int s = 0; s <= high; ++s) names.push_back(std::to_string(s));
            for (std::string& name : names) name = "x" + name;
        }
        // A single state name leaves the node's outcomes as AddNode made them.
        if (names.size() < 2) continue;
        ZUN_idArray ids;
        for (std::string name : names) {
            RepairIdentifier(name, 'x');
            ids.Add(name.c_str());
        }
        node.GetDefinition()->SetNumberOfOutcomes(ids);
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // Each pair is visited once. After orientation at most one direction is coded, and
            // that direction becomes the arc.
            if (GetEdge(i, j) == Directed)
                net.AddArc(handles[static_cast<size_t>(i)], handles[static_cast<size_t>(j)]);
            else if (GetEdge(j, i) == Directed)
                net.AddArc(handles[static_cast<size_t>(j)], handles[static_cast<size_t>(i)]);
        }
    return true;
}

void ZUN_pattern::Print() const {
    std::printf("None: %d\n", None);
    std::printf("Undirected: %d\n", Undirected);
    std::printf("Directed: %d\n", Directed);
    for (const std::vector<int>& row : rows_) {
        for (size_t k = 0; k < row.size(); ++k) std::printf(k ? " %d" : "%d", row[k]);
        std::printf("\n");
    }
}

// Node handles are used directly as indices. Arcs touching a handle at or beyond the node count
// are skipped.
void ZUN_pattern::FromNetwork(const ZUN_network& net) {
    rows_.clear();
    const int n = net.GetNumberOfNodes();
    SetSize(n);
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_intArray& children = net.GetNode(h)->GetChildren();
        for (int k = 0; k < children.GetSize(); ++k)
            if (h < n && children[k] < n) SetEdge(h, children[k], Directed);
    }
}

// A pair counts as adjacent when either cell holds any code.
void ZUN_pattern::GetAdjacent(int x, std::vector<int>& out) const {
    out.clear();
    for (int y = 0; y < GetSize(); ++y)
        if (y != x && (GetEdge(x, y) != None || GetEdge(y, x) != None)) out.push_back(y);
}

void ZUN_pattern::GetParents(int x, std::vector<int>& out) const {
    out.clear();
    for (int y = 0; y < GetSize(); ++y)
        if (y != x && GetEdge(y, x) == Directed) out.push_back(y);
}

void ZUN_pattern::GetChildren(int x, std::vector<int>& out) const {
    out.clear();
    for (int y = 0; y < GetSize(); ++y)
        if (y != x && GetEdge(x, y) == Directed) out.push_back(y);
}

bool ZUN_pattern::HasParents(int x) const {
    for (int y = 0; y < GetSize(); ++y)
        if (y != x && GetEdge(y, x) == Directed) return true;
    return false;
}

bool ZUN_pattern::HasChildren(int x) const {
    for (int y = 0; y < GetSize(); ++y)
        if (y != x && GetEdge(x, y) == Directed) return true;
    return false;
}
