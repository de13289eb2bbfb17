// The clique tree of belief-update algorithm 10: an exact join-tree algorithm
// of its own, separate from clustering. One component of a reduced network is
// triangulated by greedy elimination (a binary min-heap over fill-in count and
// weight, on an adjacency matrix), the elimination cliques are linked by a
// maximum spanning tree of separators (Kruskal over every pair of cliques),
// the tree is oriented breadth-first from its smallest cliques so that every
// child clique keeps its parent separator's variables as its fastest
// dimensions, and one collect and one distribute pass over the tables reduced
// by the evidence give every node's posterior.
//
// Calling order for one component: construct the tree (it is built at once),
// then Propagate (or its steps ReduceByEvidence, Collect, Distribute,
// ChooseBeliefHolders, ReadBeliefs, in that order). Memory exhaustion comes
// out as std::bad_alloc; a component beyond the 16-bit variable words, or
// whose cliques would hold more than ZUN_CLIQUE_TREE_ENTRY_LIMIT entries in
// all, as std::length_error, before any table is made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "inference/joinTree.h"

class ZUN_rnet;

// Most nodes of a component and most outcomes of a node the clique tree
// handles: separator variables pack the node index and the size into 16 bits each.
constexpr int ZUN_CLIQUE_TREE_MAX_NODES = 32767;
constexpr int ZUN_CLIQUE_TREE_MAX_OUTCOMES = 65535;
// Most entries the clique tables of one component may hold in all, observed
// variables counted at their full size as the tables are first made: the
// default limit of the join tree.
constexpr std::int64_t ZUN_CLIQUE_TREE_ENTRY_LIMIT = ZUN_DEFAULT_CLIQUE_LIMIT;
// Fill-in count of a node without neighbours: popped after every node that has some.
constexpr int ZUN_ISOLATED_FILL_IN = 2147483647;

// A node's place in the elimination heap.
struct ZUN_eliminationEntry {
    int node = 0;
    int heapPosition = -1;
    // Pairs of neighbours not adjacent to each other.
    int fillIn = 0;
    // The node's outcome count times its neighbours' (saturating).
    std::int64_t weight = 0;
    // Adjacent nodes, ascending.
    ZUN_intArray neighbours;
};

// Greedy elimination over an undirected graph: the node with the fewest
// fill-in edges (then the smallest weight) goes first. Only the popped node's
// neighbours have their entries recomputed.
class ZUN_eliminationHeap {
public:
    // adjacency: n * n bytes, row-major, 1 for an edge; it is edited by the
    // eliminations and must outlive the heap. sizes: outcome count per node.
    ZUN_eliminationHeap(std::vector<unsigned char>& adjacency, const std::vector<int>& sizes);

    // Entries still in the heap.
    int GetHeapSize() const { return heapSize_; }
    const ZUN_eliminationEntry& GetEntry(int node) const { return entries_[static_cast<std::size_t>(node)]; }
    // Pops the top node and eliminates it: its neighbours are joined pairwise,
    // its edges removed and its neighbours' entries recomputed in place.
    // members becomes the node followed by its neighbours. -1 when empty.
    int PopAndEliminate(ZUN_intArray& members);

private:
    bool Adjacent(int a, int b) const {
        return adjacency_[static_cast<std::size_t>(a) * static_cast<std::size_t>(nodeCount_) +
                          static_cast<std::size_t>(b)] != 0;
    }
    void SetEdge(int a, int b, unsigned char edge);
    void Recompute(ZUN_eliminationEntry& entry);
    // Heap order: fill-in count, then weight.
    bool Greater(int positionA, int positionB) const;
    void Place(int position, int node);
    void Sink(int position);
    void Rise(int position);

    std::vector<unsigned char>& adjacency_;
    const std::vector<int>& sizes_;
    int nodeCount_;
    std::vector<ZUN_eliminationEntry> entries_;
    // Node indices, heap-ordered.
    std::vector<int> heap_;
    int heapSize_ = 0;
};

class ZUN_cliqueTree {
public:
    struct Separator;

    struct Clique {
        // Position in the tree's clique list (the visiting order once oriented).
        int index = 0;
        int variableCount = 0;
        // Component node indices: ascending when made, the parent
        // separator's variables last once oriented, unobserved ones only
        // after the evidence reduction.
        ZUN_intArray variables;
        ZUN_intArray sizes;
        int entryCount = 0;
        // Coordinate of each variable while a table is walked.
        ZUN_intArray counter;
        // Over the variables in their order, the last fastest.
        ZUN_doubleMatrix table;
        // -1 until the separators are chosen; once oriented, the number of
        // child separators, which lead the list, the parent separator just past them.
        int separatorCount = -1;
        ZUN_smallArray<Separator*, 8> separators;
        Separator* parentSeparator = nullptr;
    };

    struct Separator {
        ZUN_doubleMatrix table;
        // One word per variable in ascending node order: the node index in
        // the low 16 bits (signed), its size in the high 16 bits.
        ZUN_smallArray<std::int32_t, 4> variables;
        int index = -1;
        // The table's entry count (after the evidence reduction, that of the reduced table).
        std::int64_t weight = 0;
        // Per variable of the first clique: its stride in this table (0 when
        // absent); made by Collect, after the evidence reduction, and reused
        // by Distribute to walk the first clique's table onto this one.
        ZUN_intArray work;
        // The parent and the child once oriented.
        Clique* first = nullptr;
        Clique* second = nullptr;

        int GetVariableCount() const { return variables.GetSize(); }
        int GetNode(int k) const { return static_cast<std::int16_t>(variables[k] & 0xFFFF); }
        int GetSize(int k) const { return static_cast<int>(static_cast<std::uint32_t>(variables[k]) >> 16); }
    };

    // Builds the tree of the component: triangulation, cliques, separators,
    // family homes, orientation and the initial tables.
    explicit ZUN_cliqueTree(ZUN_rnet& component);
    ZUN_cliqueTree(const ZUN_cliqueTree&) = delete;
    ZUN_cliqueTree& operator=(const ZUN_cliqueTree&) = delete;

    // All the propagation steps; the number of nodes whose marginal summed to
    // 0 (each logged with ZUN_IMPOSSIBLE_EVIDENCE and left invalid).
    int Propagate();
    // Every observed variable is fixed at its state in every clique and separator table.
    void ReduceByEvidence();
    void Collect();
    void Distribute();
    void ChooseBeliefHolders();
    int ReadBeliefs();

    int GetNumberOfCliques() const { return static_cast<int>(cliques_.size()); }
    const Clique& GetClique(int k) const { return *cliques_[static_cast<std::size_t>(k)]; }
    // The nodes in the order they were popped (the last node is never popped).
    const ZUN_intArray& GetEliminationOrder() const { return eliminationOrder_; }

private:
    void ReadNodes();
    void Triangulate();
    void ChooseSeparators();
    void AssignFamilyHomes();
    void Orient();
    void InitializeTables();
    void MultiplyFamily(Clique& clique, int node);
    void FindParentStrides(Separator& separator);
    bool Marginal(const ZUN_doubleMatrix& table, const int* variables, const int* sizes, int count, int node,
                  double* out) const;

    ZUN_jtModel model_;
    int nodeCount_;
    std::vector<std::unique_ptr<Clique>> cliques_;
    std::vector<std::unique_ptr<Separator>> separators_;
    std::vector<Clique*> familyHome_;
    ZUN_intArray beliefHolder_;

    std::vector<int> outcomes_;
    std::vector<int> evidence_;
    // Parents of every node (component indices), flattened.
    std::vector<int> familyStart_;
    std::vector<int> familyNodes_;
    ZUN_intArray eliminationOrder_;
    ZUN_smallArray<double, 512> distributeWork_;
    std::vector<double> marginalScratch_;
};
