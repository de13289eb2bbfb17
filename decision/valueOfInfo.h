// Value of information: how much the expected utility, seen from a point of
// view in the sequence of decisions, rises when a decision is taken knowing
// the outcomes of chosen nodes. A private copy of the network gets a dummy
// decision just before the point of view; the diagram is evaluated without
// and with arcs from the chosen nodes into the decision, and the dummy
// decision's policy values (the expected utilities at the point of view) are
// subtracted.
//
// The object keeps a pointer to the network, which must outlive it, and
// never changes the network.
#pragma once

#include "core/arrays.h"
#include "core/doubleMatrix.h"

class ZUN_network;

class ZUN_valueOfInfo {
public:
    // With a network, as SetNetwork.
    explicit ZUN_valueOfInfo(ZUN_network* network = nullptr);
    ZUN_valueOfInfo(const ZUN_valueOfInfo&) = delete;
    ZUN_valueOfInfo& operator=(const ZUN_valueOfInfo&) = delete;

    // ZUN_OUT_OF_RANGE for null; else Clear, then the decisions and the decision order of
    // the network are read. 0.
    int SetNetwork(ZUN_network* network);
    // Empties the node list and the results and forgets the network and the
    // decision; the point of view stays. 0.
    int Clear();
    // ZUN_OUT_OF_RANGE for a handle that is no node, or one already listed.
    int AddNode(int h);
    // ZUN_OUT_OF_RANGE when not listed; the order of the rest is kept.
    int RemoveNode(int h);
    // ZUN_OUT_OF_RANGE unless a decision of the network not before the point of view in
    // the decision order; a point of view that is no node becomes h.
    int SetDecision(int h);
    // ZUN_OUT_OF_RANGE unless in the decision order and not after the decision; a
    // decision that is no node becomes h.
    int SetPointOfView(int h);
    // Computes the values and their indexing nodes; 0 or ZUN_OUT_OF_RANGE (logged when
    // there is a network to log to). The previous results stay on ZUN_OUT_OF_RANGE.
    int Update();

    ZUN_network* GetNetwork() const { return network_; }
    const ZUN_intArray& GetAllDecisions() const { return allDecisions_; }
    const ZUN_intArray& GetAllActions() const { return allActions_; }
    const ZUN_intArray& GetNodes() const { return nodes_; }
    int GetDecision() const { return decision_; }
    int GetPointOfView() const { return pointOfView_; }
    const ZUN_intArray& GetIndexingNodes() const { return indexingNodes_; }
    // One dimension per indexing node, then one of size 1; flat order has
    // the last dimension fastest.
    const ZUN_doubleMatrix& GetValues() const { return values_; }

private:
    bool IsLiveNode(int h) const;
    // ZUN_OUT_OF_RANGE (logged, naming the handle) unless the request still fits the network.
    int CheckRequest() const;

    ZUN_network* network_ = nullptr;
    ZUN_intArray allDecisions_;
    ZUN_intArray allActions_;
    ZUN_intArray nodes_;
    int decision_ = -1;
    int pointOfView_ = -1;
    ZUN_intArray indexingNodes_;
    ZUN_doubleMatrix values_;
};
