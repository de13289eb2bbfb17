// Spanning trees of weighted graphs: ZUN_mst is the interface of the
// algorithms, ZUN_mst_kruskal Kruskal's algorithm over a priority queue of
// the edges and a union-find forest. Vertex numbers may be any ints.
#pragma once

#include <vector>

struct ZUN_mstEdge {
    double weight = 0.0;
    int a = 0;
    int b = 0;
};

class ZUN_mst {
public:
    virtual ~ZUN_mst() = default;
    // result: cleared, then the accepted edges in order of acceptance, with
    // their weights as passed in. minimize false gives a maximum-weight
    // spanning forest, true a minimum-weight one (and leaves the weights of
    // the caller's list negated).
    virtual std::vector<ZUN_mstEdge>& Run(std::vector<ZUN_mstEdge>& result, std::vector<ZUN_mstEdge>& edges,
                                          bool minimize) = 0;
};

class ZUN_mst_kruskal : public ZUN_mst {
public:
    // Edges leave the queue largest (weight, a, b) first; every edge is
    // examined. With equal ranks the root of b goes under the root of a.
    std::vector<ZUN_mstEdge>& Run(std::vector<ZUN_mstEdge>& result, std::vector<ZUN_mstEdge>& edges,
                                  bool minimize) override;
};
