// ZUN_pattern: a graph over the variables of a data set whose edges may be
// undirected, directed or absent, standing for a class of equivalent
// networks; with the tests a caller needs, the orientation of the undirected
// edges into a DAG, and the conversion into a network.
#pragma once

#include <cstddef>
#include <vector>

class ZUN_dataset;
class ZUN_network;

class ZUN_pattern {
public:
    // Cell codes: (x, y) = 1 with (y, x) = 1 is x - y; (x, y) = 2 with (y, x)
    // = 0 is x -> y; 2 both ways is a bidirected edge.
    enum EdgeType { None = 0, Undirected = 1, Directed = 2 };

    int GetSize() const { return static_cast<int>(rows_.size()); }
    // n x n; existing cells keep their codes, new ones are 0.
    void SetSize(int n);
    // Indices are not checked: 0 <= from, to < size.
    int GetEdge(int from, int to) const { return rows_[static_cast<size_t>(from)][static_cast<size_t>(to)]; }
    void SetEdge(int from, int to, int code) { rows_[static_cast<size_t>(from)][static_cast<size_t>(to)] = code; }

    // Along directed edges, bidirected pairs not followed; true for from = to.
    bool HasDirectedPath(int from, int to) const;
    // Two distinct nodes reach each other along directed paths.
    bool HasCycle() const;
    // No undirected or bidirected pair and no cycle.
    bool IsDAG() const;
    // out becomes a DAG over the same nodes (in and out may be one object):
    // the directed edges kept, the undirected ones oriented by Dor and Tarsi's
    // extension (by layers where it fails), bidirected pairs made one arc by
    // rank. 0, or ZUN_CYCLE when the directed edges alone hold a cycle.
    static int Orient(const ZUN_pattern& in, ZUN_pattern& out);
    // Orients the pattern in place when it is not a DAG, then adds one node
    // per variable (CPT nodes when any variable is discrete, equation nodes
    // otherwise) and the arcs. False, the pattern unchanged, when the
    // orientation fails; false when the data set has fewer variables than the
    // pattern nodes or a node cannot be added.
    bool MakeNetwork(const ZUN_dataset& data, ZUN_network& net);
    // The legend and the rows, to standard output.
    void Print() const;
    // The arcs of the network, handles as indices.
    void FromNetwork(const ZUN_network& net);

    // Ascending, the list cleared first.
    void GetAdjacent(int x, std::vector<int>& out) const;
    void GetParents(int x, std::vector<int>& out) const;
    void GetChildren(int x, std::vector<int>& out) const;
    bool HasParents(int x) const;
    bool HasChildren(int x) const;

private:
    // Nodes in layers: every directed edge leads from a lower layer to a higher one.
    std::vector<std::vector<int>> Layers() const;

    std::vector<std::vector<int>> rows_;
};
