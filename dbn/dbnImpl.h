// The temporal structure of a network: slice count, temporal arcs with their
// orders, the temporal definitions of plate nodes (temporal type 3) for the
// orders above 0, their evidence in the slices after the first, and the
// unrolling of the dynamic network into an ordinary one for updating.
//
// Temporal definitions are nodes of a private definition network: each has,
// as parents, parent proxies (definition-network copies of owner nodes), so
// that the ordinary definition classes keep their tables in step when
// parents come and go. One owner node may have several proxies, one for each
// time it is a parent of the same definition.
//
// Equation plate nodes keep temporal equations instead of temporal
// definitions: one record per node, holding the equations by order and the
// nodes they reference by time delta.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "dbn/temporalEquationSet.h"
#include "expr/parsedEquation.h"
#include "network/network.h"
#include "network/temporalStructure.h"

class ZUN_nodeDef;
class ZUN_random;
class ZUN_equation;
class ZUN_extFunctionContainer;

// Evidence of a plate node in one slice after the first.
struct ZUN_temporalEvidenceRecord {
    static constexpr int STATE = 1;
    static constexpr int VALUE = 2;
    static constexpr int VIRTUAL = 3;
    int kind = STATE;
    // STATE: the outcome as a double; VALUE: the value; VIRTUAL: the likelihoods.
    std::vector<double> data;
};

// Where the plate is drawn: rectangle and margins.
struct ZUN_plateLayout {
    int x = 320, y = 170, width = 600, height = 300;
    int leftWidth = 120, rightWidth = 120;
};

class ZUN_dbnImpl : public ZUN_temporalStructure {
public:
    static constexpr int ALL_SLICES = 2147483647;

    // An empty structure bound to the network (not owned): 10 slices.
    explicit ZUN_dbnImpl(ZUN_network* network);
    // A copy of other for a copied network.
    ZUN_dbnImpl(ZUN_network* network, const ZUN_dbnImpl& other);
    ~ZUN_dbnImpl() override;
    ZUN_dbnImpl(const ZUN_dbnImpl&) = delete;
    ZUN_dbnImpl& operator=(const ZUN_dbnImpl&) = delete;

    std::unique_ptr<ZUN_temporalStructure> Clone(ZUN_network* network) const override;
    ZUN_network* GetNetwork() const override { return network_; }

    // ---- Updating and unrolling (dbnUnroll.cpp) ----
    // Unrolls, updates the unrolled network through its ordinary entry and
    // copies each slice's results back: a plate node's value becomes an
    // S x (row length) matrix, row s for slice s. The unrolled update's
    // status; on failure the owner's values are left as they were.
    int UpdateBeliefs() override;
    // Replaces out by the unrolled static network (its log redirected to the
    // owner's) and map by n x S entries: entry s*n+i is the handle in out of
    // plate node i's copy in slice s, plate nodes in ascending handle order.
    // 0, or ZUN_OUT_OF_MEMORY (logged, out and the network untouched, map empty) when the
    // unrolled network would hold more nodes or more table entries than the
    // default clique limit's total.
    int UnrollNetwork(ZUN_network& out, std::vector<int>& map) override;

    // ---- Slices and orders (dbnImpl.cpp) ----
    // ZUN_INVALID_VALUE for count < 1 (nothing changed); else evidence of slices >= count is dropped.
    int SetSliceCount(int count);
    int GetSliceCount() const { return sliceCount_; }
    // The highest order of any temporal definition or temporal equation, -1
    // when there is none.
    int GetMaxTemporalOrder() const;
    // ZUN_OUT_OF_RANGE for a bad or non-plate node; 0 without definitions; else its highest order.
    int GetMaxNodeTemporalOrder(int node) const;
    void SetPlateLayout(const ZUN_plateLayout& layout) { layout_ = layout; }
    const ZUN_plateLayout& GetPlateLayout() const { return layout_; }

    // ---- Temporal types, arcs and definitions (dbnArcs.cpp, dbnQueries.cpp) ----
    // The structure's side of a type change (the network stores the type on 0):
    // ZUN_OUT_OF_RANGE for a plate node with temporal arcs or a type that breaks the arc
    // rules, ZUN_INVALID_VALUE for a type outside 0..3.
    int SetNodeTemporalType(int node, int type);
    // The refusals of SetNodeTemporalType, in its order, changing nothing (0
    // for the node's own type); a refusal of a valid handle writes its reason
    // to why when given; nothing is logged.
    int CheckNodeTemporalType(int node, int type, std::string* why = nullptr) const;
    // ZUN_OUT_OF_RANGE for order < 1, bad handles, non-plate ends, or an arc that exists
    // already (add) or is missing (remove).
    int AddTemporalArc(int parent, int child, int order);
    // The refusals of AddTemporalArc (adding) or RemoveTemporalArc, in their
    // order, with the reason written to why when given; nothing is logged.
    int CheckTemporalArc(int parent, int child, int order, bool adding, std::string* why = nullptr) const;
    int RemoveTemporalArc(int parent, int child, int order);
    bool TemporalArcExists(int parent, int child, int order) const;
    // True when the node has a temporal definition or temporal equations, or
    // is the temporal parent of either.
    bool TakesPartInTemporalArcs(int node) const;
    // Index, among all parents of the child's definition of exactly that
    // order, of the first parent of that order's group standing for parent;
    // -1 when none.
    int FindTemporalParentPosition(int parent, int child, int order) const override;
    // Ascending orders of the node's temporal definitions (equation nodes:
    // of their temporal equations above order 0); ZUN_OUT_OF_RANGE for a bad or non-plate node.
    int GetTemporalOrders(int node, ZUN_intArray& orders) const override;
    // The parents of exactly that order; ZUN_OUT_OF_RANGE for order < 1 or a bad or non-plate node.
    int GetTemporalParents(int node, int order, ZUN_intArray& parents) const;
    // (child, order) per temporal arc leaving the node; ZUN_OUT_OF_RANGE for a bad or non-plate node.
    int GetTemporalChildren(int node, std::vector<std::pair<int, int>>& childrenWithOrders) const;
    // The parents of the node's copy in that slice as (parent, order) pairs
    // and the handle of the definition that applies (-1: its own). ZUN_OUT_OF_RANGE for
    // slice < 1 or a bad or non-plate node; ALL_SLICES means every order.
    // Equation nodes answer only for ALL_SLICES: their ordinary parents other
    // than anchors with order 0, then the references of their equations.
    int GetUnrolledParents(int node, int slice, std::vector<std::pair<int, int>>& parents, int& definition) const;
    int GetUnrolledParents(int node, int slice, std::vector<std::pair<int, int>>& parents) const;
    // The definition stored for exactly (node, order); null when absent.
    ZUN_nodeDef* GetTemporalDefinition(int node, int order) const override;
    // Randomize / MakeUniform on every temporal definition of the node in
    // ascending order, stopping at the first nonzero status.
    int RandomizeTemporalDefinitions(int node, ZUN_random& generator) override;
    int UniformizeTemporalDefinitions(int node) override;

    // ---- Evidence in the slices after the first (dbnEvidence.cpp) ----
    // Setters: ZUN_OUT_OF_RANGE for a bad handle, ZUN_WRONG_NODE_TYPE for a node outside the plate; neither
    // the outcome nor the slice is checked against the node here.
    int SetTemporalEvidence(int node, int slice, int outcome) override;
    int SetTemporalContEvidence(int node, int slice, double value) override;
    int SetTemporalVirtualEvidence(int node, int slice, const std::vector<double>& likelihoods) override;
    int GetTemporalEvidence(int node, int slice) const override;                     // ZUN_OUT_OF_RANGE: none
    int GetTemporalContEvidence(int node, int slice, double& value) const override;  // ZUN_OUT_OF_RANGE: none
    // ZUN_OUT_OF_RANGE: none.
    int GetTemporalVirtualEvidence(int node, int slice, std::vector<double>& likelihoods) const override;
    int GetTemporalVirtualEvidence(int node, int slice, ZUN_doubleArray& likelihoods) const;
    bool IsTemporalEvidence(int node, int slice) const override;
    bool IsTemporalContEvidence(int node, int slice) const;
    bool IsTemporalVirtualEvidence(int node, int slice) const override;
    bool HasTemporalEvidence(int node) const override;
    int ClearTemporalEvidence(int node, int slice) override;  // ZUN_OUT_OF_RANGE: nothing to clear
    void ClearNodeTemporalEvidence(int node) override;
    void ClearAllTemporalEvidence() override;

    // ---- Temporal equations of equation plate nodes (dbnEquations.cpp) ----
    // Checks the texts and installs them: one text becomes the node's own
    // equation; several become its temporal equations, the first (order 0)
    // also its own equation. ZUN_WRONG_NODE_TYPE when the node is not a plate node or there
    // are no texts (errorIndex -1), ZUN_OUT_OF_RANGE for a failing equation; the node's
    // equations are then left as they were.
    int SetTemporalEquations(ZUN_equation& definition, const std::vector<std::string>& equations,
                             int& errorIndex, int& errorPosition, std::string& errorText) override;
    // The check alone, installing nothing; nodeName (null: the node's id) is
    // the name the left sides must carry.
    bool ValidateTemporalEquations(const ZUN_equation& definition, const std::vector<std::string>& equations,
                                   int& errorIndex, int& errorPosition, std::string& errorText,
                                   const char* nodeName = nullptr) const;
    bool HasTemporalEquations(const ZUN_equation& definition) const;
    // The node's temporal equations with their orders, ascending; ZUN_NO_ITEM when it has none.
    int GetTemporalEquations(const ZUN_equation& definition,
                             std::vector<std::pair<const ZUN_parsedEquation*, int>>& equations) const override;
    // False when some temporal equation of the node draws random numbers.
    bool AreTemporalEquationsDeterministic(const ZUN_equation& definition) const;
    // Both sides of every temporal equation of the node against functions;
    // ZUN_OUT_OF_RANGE at the first failure, with its function index and message.
    int CheckTemporalExtFunctions(const ZUN_equation& definition, const ZUN_extFunctionContainer& functions,
                                  int& errorIndex, std::string& errorText) const override;
    void RebindTemporalExtFunctions(ZUN_equation& definition, const ZUN_extFunctionContainer& functions) override;
    // The node's record; null when it has none.
    const ZUN_temporalEquationSet* FindTemporalEquations(int node) const;

    // ---- Edit hooks, called by the network around its own edits (dbnHooks.cpp) ----
    void OnNodeDeleted(int node) override;
    void OnArcAdded(int parent, int child) override;
    void OnArcRemovedFromDefinitions(int parent, int child) override;
    void OnArcRemovedFromEquations(int parent, int child) override;
    void RenameInTemporalEquations(const char* oldId, const char* newId) override;
    void OnNodeTypeChanged(int node) override;
    void OnOutcomeInserted(int node, int pos) override;
    void OnOutcomeDeleted(int node, int pos) override;
    void OnOutcomesReordered(int node, const ZUN_intArray& order) override;
    void OnDiscretizationChanged(int node) override;

    // The private network holding the temporal definitions and proxies.
    const ZUN_network& DefinitionNetwork() const { return defNetwork_; }

private:
    using Key = std::pair<int, int>;  // (node, order) or (node, slice)

    bool IsPlate(int node) const;
    int CheckEvidenceNode(int node) const;
    bool IsEquation(int node) const;
    ZUN_equation& EquationOf(int node) const;
    const char* IdOf(int node) const;
    // Takes parent's references of that order out of the node's temporal
    // equations; a record left without equations goes, and the node's own
    // equation loses its subscripts.
    void RemoveEquationReference(int node, int parent, int order);
    // The node's parents of temporal type 0 or 3; one fewer when excluded is
    // among them and counts.
    int ContemporaneousCount(int node, int excluded = -1) const;
    // (order, definition-network handle) of the node's definitions, ascending.
    std::vector<std::pair<int, int>> DefinitionsOf(int node) const;
    // The size check of UnrollNetwork, made before anything is copied.
    int CheckUnrolledSize();
    // The first parent index of the order's group in the node's definition of that order.
    int GroupStart(int node, int order) const;
    const ZUN_intArray& DefParents(int defHandle) const;
    int OwnerOf(int defHandle) const;

    // A new definition-network node copying the owner node's type and
    // outcome count, entered in ownerOfDefNode.
    int AddDefNode(int owner);
    // The first proxy of owner that is not a parent of defHandle; a new one when none.
    int FreeProxy(int owner, int defHandle);
    // owner becomes a parent of the definition at position, through a free proxy.
    void InsertParent(int defHandle, int owner, int position);
    int GetOrCreateDefinition(int node, int order);
    // Deletes the definitions left without parents of their own order, then
    // the proxies without children; excluded no longer counts as a parent.
    void Prune(int excluded);
    void DeleteDefNode(int defHandle);
    void AddFormerAnchor(int node);
    void RemoveNewAnchor(int node);
    // Runs f on every proxy and temporal definition of the node.
    template <typename F>
    void ForEachCopyOf(int node, F f);

    // Unrolling steps (dbnUnroll.cpp).
    // handles: the ids of out's nodes, slice copies included.
    void UnrollSlice(ZUN_network& out, std::vector<int>& map, int slice, int plateCount,
                     const std::unordered_map<std::string, int>& handles) const;
    void ConnectTerminals(ZUN_network& out, const std::vector<int>& map, int plateCount) const;
    void UnrollEquationSlice(ZUN_network& out, const std::vector<int>& map, int slice, int plateCount, int plate,
                             int copy, const std::unordered_map<std::string, int>& handles) const;
    void CopyBack(ZUN_network& unrolled, const std::vector<int>& map, int plateCount);
    void CopyBackEquation(ZUN_network& unrolled, const std::vector<int>& map, int plateCount, int position,
                          int node);

    ZUN_network* network_;
    ZUN_network defNetwork_;
    std::map<int, int> ownerOfDefNode_;
    std::set<std::pair<int, int>> parentNodes_;  // (owner node, proxy)
    std::map<Key, int> temporalDefs_;            // (plate node, order >= 1) -> definition node
    std::map<int, ZUN_temporalEquationSet> temporalEquations_;     // plate equation node -> its equations
    std::map<Key, ZUN_temporalEvidenceRecord> temporalEvidence_;  // (plate node, slice >= 1)
    int sliceCount_ = 10;
    mutable int maxOrder_ = -1;
    ZUN_plateLayout layout_;
    // Carries a child's equation from the first to the second arc-removal hook.
    ZUN_parsedEquation savedEquation_{""};
};

// A node of target like node sourceHandle of source: same definition type, id
// (null: a default one) and outcome count; with copyOutcomeIds also the
// outcome ids and interval bounds or point values. The new handle, or the
// negative status of AddNode.
int ZUN_AddNodeLike(ZUN_network& target, const ZUN_network& source, int sourceHandle, const char* id,
                    bool copyOutcomeIds);

// The network's temporal structure as the class that implements it (every
// structure a network holds is one); null when it has none.
inline ZUN_dbnImpl* ZUN_FindDbnImpl(const ZUN_network& network) {
    return static_cast<ZUN_dbnImpl*>(network.FindTemporalStructure());
}
