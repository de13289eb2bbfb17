// The temporal structure of a network: slice count, temporal arcs with their
// orders, temporal definitions and equations of plate nodes (temporal type 3)
// and their evidence in the slices after the first.
//
// Dynamic networks are not available yet in this engine. This class is the
// whole interface the network, the definitions and the values talk to, built so
// that no plate node can come into being: every operation that would create
// temporal content (a slice count, a temporal type, a temporal arc, temporal
// evidence or equations, a dynamic update) returns -51 and logs why through the
// network's logger, and the network is left unchanged. Every query answers as
// a structure without temporal content does: the network-wide ones as the
// network answers without a structure (slice count 0, largest order 0), the
// per-node ones as for a node outside the plate (-2, empty lists, null, false).
// The edit hooks have nothing to keep in step and do nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "network/submodels.h"

class ZUN_network;
class ZUN_nodeDef;
class ZUN_random;
class ZUN_equation;
class ZUN_parsedEquation;
class ZUN_extFunctionContainer;

class ZUN_dbnImpl {
public:
    // An empty structure bound to the network (not owned).
    explicit ZUN_dbnImpl(ZUN_network* network);
    // A copy of other for a copied network.
    ZUN_dbnImpl(ZUN_network* network, const ZUN_dbnImpl& other);
    ~ZUN_dbnImpl();
    ZUN_dbnImpl(const ZUN_dbnImpl&) = delete;
    ZUN_dbnImpl& operator=(const ZUN_dbnImpl&) = delete;

    ZUN_network* GetNetwork() const { return network_; }

    // ---- Updating and unrolling ----
    // The update of a network holding a plate node; refused (-51, logged).
    int UpdateBeliefs();
    // Fills out with the unrolled static network and map, indexed by the
    // handles of out, with the (node, slice) each unrolled node stands for
    // ((-1, -1) for a free handle). Without plate nodes the unrolled network
    // is a copy of the network (no temporal structure, no update listener,
    // automatic updating off, beliefs invalidated, evidence set again) with
    // its own log, and every node stands for itself in slice 0.
    void UnrollNetwork(ZUN_network& out, std::vector<std::pair<int, int>>& map);

    // ---- Slices and temporal types ----
    int SetSliceCount(int count);            // -51, logged
    int GetSliceCount() const;               // 0
    int SetNodeTemporalType(int node, int type);  // -51, logged

    // ---- Temporal arcs and orders ----
    int AddTemporalArc(int parent, int child, int order);     // -51, logged
    int RemoveTemporalArc(int parent, int child, int order);  // -51, logged
    bool TemporalArcExists(int parent, int child, int order) const;  // false
    // -1: no temporal definition holds the parent.
    int FindTemporalParentPosition(int parent, int child, int order) const;
    // The output is emptied; -2 as for any node outside the plate.
    int GetTemporalOrders(int node, ZUN_intArray& orders) const;
    // (parent, temporal order) pairs.
    int GetTemporalParents(int node, std::vector<std::pair<int, int>>& parentsWithOrders) const;
    int GetTemporalChildren(int node, std::vector<std::pair<int, int>>& childrenWithOrders) const;
    // parents receives (parent, temporal order) pairs; definition is set to -1.
    // order 2147483647 means all orders. -2 as for any node outside the plate.
    int GetUnrolledParents(int node, int order, std::vector<std::pair<int, int>>& parents,
                           int& definition) const;
    int GetUnrolledParents(int node, int order, std::vector<std::pair<int, int>>& parents) const;
    int GetMaxTemporalOrder() const;          // 0
    int GetMaxNodeTemporalOrder(int node) const;  // -2

    // ---- Temporal definitions ----
    ZUN_nodeDef* GetNodeTemporalDefinition(const ZUN_nodeDef* definition, int order) const;  // null
    ZUN_nodeDef* GetTemporalDefinition(int node, int order) const;                           // null
    // Apply Randomize / MakeUniform to every temporal definition of the node,
    // stopping at the first nonzero status; there are none, so 0.
    int RandomizeTemporalDefinitions(int node, ZUN_random& generator);
    int UniformizeTemporalDefinitions(int node);

    // ---- Evidence in the slices after the first ----
    int SetTemporalEvidence(int node, int slice, int outcome);                          // -51, logged
    int SetTemporalContEvidence(int node, int slice, double value);                     // -51, logged
    int SetTemporalVirtualEvidence(int node, int slice, const std::vector<double>& likelihoods);  // -51, logged
    int GetTemporalEvidence(int node, int slice) const;                                 // -2: none
    int GetTemporalContEvidence(int node, int slice, double& value) const;              // -2: none
    int GetTemporalVirtualEvidence(int node, int slice, std::vector<double>& likelihoods) const;  // -2
    int GetTemporalVirtualEvidence(int node, int slice, ZUN_doubleArray& likelihoods) const;      // -2
    bool IsTemporalEvidence(int node, int slice) const;         // false
    bool IsTemporalVirtualEvidence(int node, int slice) const;  // false
    bool HasTemporalEvidence(int node) const;                   // false
    int ClearTemporalEvidence(int node, int slice);             // -2: nothing to clear
    void ClearNodeTemporalEvidence(int node);
    void ClearAllTemporalEvidence();

    // ---- Temporal equations of equation plate nodes ----
    // Refused (-51, logged) with errorIndex -1 (the list as a whole),
    // errorPosition 0 and errorText naming the reason.
    int SetTemporalEquations(ZUN_equation& definition, const std::vector<std::string>& equations,
                             int& errorIndex, int& errorPosition, std::string& errorText);
    bool HasTemporalEquations(const ZUN_equation& definition) const;  // false
    // -3: the node has no temporal equations.
    int GetTemporalEquations(const ZUN_equation& definition,
                             std::vector<std::pair<const ZUN_parsedEquation*, int>>& equations) const;
    // 0: no temporal equation can fail the check.
    int CheckTemporalExtFunctions(const ZUN_equation& definition, const ZUN_extFunctionContainer& functions,
                                  int& errorIndex, std::string& errorText) const;
    void RebindTemporalExtFunctions(ZUN_equation& definition, const ZUN_extFunctionContainer& functions);

    // ---- Edit hooks, called by the network around its own edits ----
    void OnNodeDeleted(int node);
    void OnArcAdded(int parent, int child);
    void OnArcRemovedFromDefinitions(int parent, int child);
    void OnArcRemovedFromEquations(int parent, int child);
    void RenameInTemporalEquations(const char* oldId, const char* newId);
    void OnNodeTypeChanged(int node);
    void OnOutcomeInserted(int node, int pos);
    void OnOutcomeDeleted(int node, int pos);
    void OnOutcomesReordered(int node, const ZUN_intArray& order);
    void OnDiscretizationChanged(int node);

    // ---- Plate layout of the graphical front end (plain storage) ----
    // The plate's rectangle (centre and size) and its left and right widths;
    // a new structure has centre 320, 170, size 600 by 300, widths 120.
    void GetPlateLayout(ZUN_screenRect& rectangle, int& leftWidth, int& rightWidth) const;
    void SetPlateLayout(const ZUN_screenRect& rectangle, int leftWidth, int rightWidth);

private:
    // Logs ZUN_WRONG_NODE_TYPE with a message naming the operation and returns it.
    int RefuseUnavailable(const char* operation) const;

    ZUN_network* network_;
    ZUN_screenRect plate_ = {320, 170, 600, 300};
    int plateLeftWidth_ = 120;
    int plateRightWidth_ = 120;
};
