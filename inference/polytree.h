// Exact belief updating on singly connected networks by Pearl's message
// passing: causal (pi) messages flow from parents to children, diagnostic
// (lambda) messages from children to parents. The whole network is used, with
// no relevance reduction; the driver UpdateBeliefsPolytree (drivers.h) refuses
// networks whose undirected skeleton has a loop.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"

class ZUN_network;
class ZUN_node;

// A pi message from a parent; sent is set when the parent writes it, which
// tells the message order of a tree redone (see ZUN_polytree) which parents
// still have to be propagated first.
struct ZUN_polytreePiMessage {
    std::vector<double> values;
    bool sent = false;
};

// The propagation record of one node. A node with virtual evidence gets an
// extra record without a network node: a child observed in its first outcome
// whose table holds the likelihoods, so its lambda message carries them.
struct ZUN_polytreeRecord {
    ZUN_node* node = nullptr;  // null for a virtual-evidence record
    const ZUN_doubleMatrix* table = nullptr;
    ZUN_doubleMatrix ownedTable;  // the table of a virtual-evidence record
    std::vector<std::vector<double>> lambdaFromChildren;  // in child order
    std::vector<ZUN_polytreePiMessage> piFromParents;     // in parent order
    std::vector<double> lambda;
    std::vector<double> pi;
    std::vector<double> belief;
    std::vector<ZUN_polytreeRecord*> parents;
    std::vector<ZUN_polytreeRecord*> children;
    int outcomes = 0;
    int evidence = -1;  // observed (or propagated) outcome, -1 when none
    bool visited = false;
    bool inTree = false;  // met by the walk that gathers the trees
};

// One polytree propagation over a singly connected network; lives for one
// update. Each tree is first propagated by one collect and one distribute
// pass. When a belief's pi x lambda sums to 0 there (the tree's evidence is
// impossible, or underflowed), the tree is propagated again from scratch in
// Pearl's recursive message order: pull from the parents, absorb evidence and
// update the ancestors from below, then go on to the children. That order
// decides which nodes end with uniform beliefs and what the others get from
// them, so it alone gives those trees their beliefs.
class ZUN_polytree {
public:
    explicit ZUN_polytree(ZUN_network& network);

    // Builds the records, propagates every tree and, on success, marks every
    // node's value valid. 0, or ZUN_NO_ITEM when a record is missing from a neighbour's
    // link list.
    int Run();

private:
    int BuildRecords();
    void LinkRecords();
    void AddVirtualEvidenceRecord(ZUN_polytreeRecord& owner);
    void InitialiseRecord(ZUN_polytreeRecord& record);

    int PropagateTrees();
    int CollectAndDistribute();
    void OrderTree(ZUN_polytreeRecord& start);
    int SendToward(ZUN_polytreeRecord& record, const ZUN_polytreeRecord& neighbour);
    void UpdateRecord(ZUN_polytreeRecord& record);

    // One step of the recursive message order under way: a record being
    // propagated (reached from `from`, null at the root) or updated from
    // below (coming from its child `from`), with where its loops stand.
    struct InOrderFrame {
        bool fromBelow;
        ZUN_polytreeRecord* record;
        const ZUN_polytreeRecord* from;
        int stage = 0;
        size_t index = 0;
        int status = 0;
        bool awaiting = false;  // a nested step was started and its status is due
    };

    void ResetTree();
    // Runs the recursive message order from the tree's root on an explicit
    // stack of steps; the status of the root's propagation.
    int PropagateInOrder(ZUN_polytreeRecord& root);
    // Advances the top step until it starts a nested one (pushed on
    // inOrder_) or ends (true, with its status in finished).
    bool AdvancePropagation(InOrderFrame& frame, int returned, int& finished);
    bool AdvanceFromBelow(InOrderFrame& frame, int returned, int& finished);

    void ComputePi(ZUN_polytreeRecord& record);
    static void ComputeLambda(ZUN_polytreeRecord& record);
    void ComputeBelief(ZUN_polytreeRecord& record);
    static void WriteBelief(ZUN_polytreeRecord& record);
    int SendLambda(ZUN_polytreeRecord& record, int parentIndex);
    static int SendPi(ZUN_polytreeRecord& record, int childIndex);
    void MarkValuesValid();

    ZUN_network& network_;
    std::vector<std::unique_ptr<ZUN_polytreeRecord>> records_;  // topological order
    std::vector<int> coordinates_;  // parent-configuration counter of the table walks
    // The records of the tree being propagated in depth-first order from its
    // root, each with the record it was reached from (null for the root).
    std::vector<ZUN_polytreeRecord*> treeOrder_;
    std::vector<const ZUN_polytreeRecord*> reachedFrom_;
    std::vector<std::pair<ZUN_polytreeRecord*, const ZUN_polytreeRecord*>> walkStack_;
    bool zeroNormaliser_ = false;  // some belief of the current tree summed to 0
    std::vector<InOrderFrame> inOrder_;
};
