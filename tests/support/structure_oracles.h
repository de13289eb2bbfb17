// Oracles of the structure-learning suites, written from the definitions and
// independent of learning/: the BDeu family score through lgamma and every
// DAG on a few nodes.
#pragma once

#include <cstdint>
#include <vector>

namespace velom_test {

// A DAG as one parent bit mask per node: bit p of parents[v] is the arc p -> v.
using ParentMasks = std::vector<std::uint32_t>;

// The BDeu log marginal likelihood of node's column given its parents'
// columns, records[r][v] the state of v in record r, states[v] the state
// count: with a = ess / (q r) and A = ess / q, the sum over parent
// configurations j of lgamma(A) - lgamma(A + m_j) + sum over states k of
// lgamma(a + n_jk) - lgamma(a).
double BdeuFamilyScore(const std::vector<std::vector<int>>& records, const std::vector<int>& states, int node,
                       std::uint32_t parents, double ess);

// The log structure prior of a node with c of its V - 1 possible parents:
// c ln x + (V - 1 - c) ln (1 - x).
double ArcPrior(int parentCount, int nodeCount, double x);

// Every DAG on n nodes (n <= 6), each pair of nodes taking no arc or one of
// its two directions. 1, 1, 3, 25, 543, 29281 of them for n = 0 .. 5.
std::vector<ParentMasks> EnumerateDags(int n);

// Edge codes of a pattern, cells[x][y]: 0 none, 1 undirected (both cells),
// 2 directed x -> y (both cells 2: bidirected).
using PatternCells = std::vector<std::vector<int>>;

// The pattern turned into a DAG: a DAG stays; else the clean directed and
// undirected pairs are kept, refused (false) when the directed ones form a
// cycle, extended by Dor and Tarsi's sink elimination, with what that leaves
// undirected oriented by the layers (lower layer first, within a layer the
// lower node first), and each bidirected pair left without an edge becomes
// one arc from the node of lower rank in the layers.
bool OrientPatternCells(const PatternCells& in, PatternCells& out);

}  // namespace velom_test
