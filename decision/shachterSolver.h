// Best policy of an influence diagram (influence-diagram algorithm 1). A
// private working copy merges every utility node into one, turns it into a
// two-outcome chance node whose first outcome has the normalised utility as
// probability and observes that outcome; the posterior of each decision,
// from the last to the first, then gives its best choice, which is fixed in
// the copy before the earlier decisions are read. The user's network gets a
// 0/1 indicator of the best choice of its first undecided decision.
//
// Built on the stack for one solve. Multi-attribute utility nodes are folded
// away first. When each scales its attributes by one weight each and no
// utility or MAU node is an attribute of two, each multiplies its attribute
// parents' tables by their weights; otherwise (an expression, weights that
// change with its decision parents' choices, or a node that counts under two
// MAU nodes) every MAU node under no other adds its value at every
// configuration of the nodes it depends on to the merged utility.
#pragma once

#include "core/arrays.h"
#include "network/network.h"

class ZUN_ShachterSolver {
public:
    // More parents than this in the union of the utility nodes' parents
    // are refused: the merged table grows with their product.
    static constexpr int kMaxMergedParents = 20;

    ZUN_ShachterSolver() = default;
    ZUN_ShachterSolver(const ZUN_ShachterSolver&) = delete;
    ZUN_ShachterSolver& operator=(const ZUN_ShachterSolver&) = delete;

    // 0, or a negative status with its message logged.
    int Solve(ZUN_network& network);

private:
    // The steps of Solve, in order.
    int CheckFirstDecision();
    void CollectDecisions();
    int FoldMauWeights();
    int MergeUtilities();
    int ConvertWorkingCopy();
    int FindBestPolicy();
    // Fixes decision d of the working copy at the given choice in every column.
    int FixDecision(int d, int choice);

    ZUN_network* network_ = nullptr;
    ZUN_network working_;
    ZUN_intArray decisions_;
    int mergedUtility_ = -1;
    ZUN_intArray informational_;
    ZUN_intArray assumedOrder_;
};
