// The network's view of its temporal structure: the edit hooks the network
// calls around its own edits, the queries and evidence operations its nodes,
// definitions and updates make, and the copy made for a copied network. The
// temporal structure itself implements it; the network owns it through this
// interface.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"

class ZUN_network;
class ZUN_nodeDef;
class ZUN_random;
class ZUN_equation;
class ZUN_parsedEquation;
class ZUN_extFunctionContainer;

class ZUN_temporalStructure {
public:
    virtual ~ZUN_temporalStructure() = default;

    // A copy of this structure bound to network, for a copied network.
    virtual std::unique_ptr<ZUN_temporalStructure> Clone(ZUN_network* network) const = 0;
    // The network the structure belongs to (not owned).
    virtual ZUN_network* GetNetwork() const = 0;

    // ---- Edit hooks, called by the network around its own edits ----
    virtual void OnNodeDeleted(int node) = 0;
    virtual void OnArcAdded(int parent, int child) = 0;
    virtual void OnArcRemovedFromDefinitions(int parent, int child) = 0;
    virtual void OnArcRemovedFromEquations(int parent, int child) = 0;
    virtual void RenameInTemporalEquations(const char* oldId, const char* newId) = 0;
    virtual void OnNodeTypeChanged(int node) = 0;
    virtual void OnOutcomeInserted(int node, int pos) = 0;
    virtual void OnOutcomeDeleted(int node, int pos) = 0;
    virtual void OnOutcomesReordered(int node, const ZUN_intArray& order) = 0;
    virtual void OnDiscretizationChanged(int node) = 0;

    // ---- Temporal definitions ----
    // Ascending orders of the node's temporal definitions; ZUN_OUT_OF_RANGE for a bad or
    // non-plate node.
    virtual int GetTemporalOrders(int node, ZUN_intArray& orders) const = 0;
    // The definition stored for exactly (node, order); null when absent.
    virtual ZUN_nodeDef* GetTemporalDefinition(int node, int order) const = 0;
    // Index of parent among the parents of the child's definition of that order; -1 when none.
    virtual int FindTemporalParentPosition(int parent, int child, int order) const = 0;
    // Randomize / MakeUniform on every temporal definition of the node in
    // ascending order, stopping at the first nonzero status.
    virtual int RandomizeTemporalDefinitions(int node, ZUN_random& generator) = 0;
    virtual int UniformizeTemporalDefinitions(int node) = 0;

    // ---- Evidence in the slices after the first ----
    // Setters: ZUN_OUT_OF_RANGE for a bad handle, ZUN_WRONG_NODE_TYPE for a node outside the plate.
    virtual int SetTemporalEvidence(int node, int slice, int outcome) = 0;
    virtual int SetTemporalContEvidence(int node, int slice, double value) = 0;
    virtual int SetTemporalVirtualEvidence(int node, int slice, const std::vector<double>& likelihoods) = 0;
    // Getters: ZUN_OUT_OF_RANGE when the slice holds no such evidence.
    virtual int GetTemporalEvidence(int node, int slice) const = 0;
    virtual int GetTemporalContEvidence(int node, int slice, double& value) const = 0;
    virtual int GetTemporalVirtualEvidence(int node, int slice, std::vector<double>& likelihoods) const = 0;
    virtual bool IsTemporalEvidence(int node, int slice) const = 0;
    virtual bool IsTemporalVirtualEvidence(int node, int slice) const = 0;
    virtual bool HasTemporalEvidence(int node) const = 0;
    // ZUN_OUT_OF_RANGE: nothing to clear.
    virtual int ClearTemporalEvidence(int node, int slice) = 0;
    virtual void ClearNodeTemporalEvidence(int node) = 0;
    virtual void ClearAllTemporalEvidence() = 0;

    // ---- Temporal equations of equation plate nodes ----
    // Checks the texts and installs them; ZUN_WRONG_NODE_TYPE or ZUN_OUT_OF_RANGE (with the
    // failing equation's index, position and message) leave the node's equations as they were.
    virtual int SetTemporalEquations(ZUN_equation& definition, const std::vector<std::string>& equations,
                                     int& errorIndex, int& errorPosition, std::string& errorText) = 0;
    // The node's temporal equations with their orders, ascending; ZUN_NO_ITEM when it has none.
    virtual int GetTemporalEquations(const ZUN_equation& definition,
                                     std::vector<std::pair<const ZUN_parsedEquation*, int>>& equations) const = 0;
    // Both sides of every temporal equation of the node against functions;
    // ZUN_OUT_OF_RANGE at the first failure, with its function index and message.
    virtual int CheckTemporalExtFunctions(const ZUN_equation& definition, const ZUN_extFunctionContainer& functions,
                                          int& errorIndex, std::string& errorText) const = 0;
    virtual void RebindTemporalExtFunctions(ZUN_equation& definition, const ZUN_extFunctionContainer& functions) = 0;

    // ---- Updating ----
    // Updates the dynamic network through its unrolled copy; the update's status.
    virtual int UpdateBeliefs() = 0;
    // Replaces out by the unrolled static network and map by the slice
    // copies' handles; 0, or ZUN_OUT_OF_MEMORY when it would be too large.
    virtual int UnrollNetwork(ZUN_network& out, std::vector<int>& map) = 0;
};
