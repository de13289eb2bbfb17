// The record a network keeps for every node: identity, place in the graph,
// role flags, definition, value, screen and documentation data, and the
// optional observation-cost data of the diagnostic cost layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "network/header.h"

class ZUN_network;
class ZUN_node;
class ZUN_nodeDef;
class ZUN_nodeVal;

// Temporal types of a node.
constexpr int ZUN_TEMPORAL_NORMAL = 0;
constexpr int ZUN_TEMPORAL_ANCHOR = 1;
constexpr int ZUN_TEMPORAL_TERMINAL = 2;
constexpr int ZUN_TEMPORAL_PLATE = 3;

// Diagnostic types (bits 0-1 of the node flags).
constexpr int ZUN_DIAG_TARGET = 0;
constexpr int ZUN_DIAG_OBSERVATION = 1;
constexpr int ZUN_DIAG_AUXILIARY = 2;

// Handle of the root submodel.
constexpr int ZUN_ROOT_SUBMODEL = 0x8000;

// The header of a node: the base texts plus screen attributes, user
// properties and documentation. Renaming asks the owner's network first.
class ZUN_nodeHeader : public ZUN_header {
public:
    ZUN_nodeHeader(ZUN_node* owner, const char* id);
    // Copy for another record; the documentation is dropped when
    // copyDocumentation is false.
    ZUN_nodeHeader(const ZUN_nodeHeader& other, ZUN_node* owner, bool copyDocumentation);
    ~ZUN_nodeHeader() override;

    // The network's rename check (ZUN_ILLEGAL_IDENTIFIER, ZUN_DUPLICATED_IDENTIFIER, ...) first; on 0 the id is replaced.
    int SetId(const char* newId) override;

    ZUN_node* GetOwner() const { return owner_; }
    ZUN_visualAttributes& ScreenAttributes() { return screen_; }
    const ZUN_visualAttributes& ScreenAttributes() const { return screen_; }
    ZUN_propertyList& Properties() { return properties_; }
    const ZUN_propertyList& Properties() const { return properties_; }
    // Few nodes have documentation: it is made on first use, and a node
    // without it reads as an empty one.
    ZUN_documentation& Documentation();
    const ZUN_documentation& Documentation() const;

private:
    ZUN_node* owner_;
    ZUN_visualAttributes screen_;
    ZUN_propertyList properties_;
    std::unique_ptr<ZUN_documentation> documentation_;
};

// Observation-cost data: both cost lists and the cost matrix, whose
// dimensions follow the cost-parent order and end with one of size 1.
struct ZUN_nodeCost {
    ZUN_nodeCost();
    ZUN_intArray costParents;
    ZUN_intArray costChildren;
    ZUN_doubleMatrix costs;
};

class ZUN_node {
public:
    // Definition from the factory, value from the definition, unset screen
    // attributes from the submodel table's node defaults. When the factory
    // refuses the type the record is left without definition and value
    // (HasDefinition() false) and the caller discards it.
    ZUN_node(int definitionType, int handle, const char* id, ZUN_network* network);
    // Copy into another network; options bit 1 drops question and
    // documentation, bit 2 makes the copy a normal (non-temporal) node.
    ZUN_node(const ZUN_node& other, ZUN_network* network, int options);
    ~ZUN_node();
    ZUN_node(const ZUN_node&) = delete;
    ZUN_node& operator=(const ZUN_node&) = delete;

    ZUN_network* GetNetwork() const { return network_; }
    int GetHandle() const { return handle_; }
    bool IsTarget() const { return target_ != 0; }
    int GetTemporalType() const { return temporalType_; }
    int GetSubmodel() const { return submodel_; }
    int GetFlags() const { return flags_; }
    const char* GetQuestion() const { return question_.get(); }

    bool HasDefinition() const { return definition_ != nullptr; }
    ZUN_nodeDef* GetDefinition() { return definition_.get(); }
    const ZUN_nodeDef* GetDefinition() const { return definition_.get(); }
    ZUN_nodeVal* GetValue() { return value_.get(); }
    const ZUN_nodeVal* GetValue() const { return value_.get(); }

    const ZUN_intArray& GetParents() const { return parents_; }
    const ZUN_intArray& GetChildren() const { return children_; }

    ZUN_nodeHeader& Header() { return header_; }
    const ZUN_nodeHeader& Header() const { return header_; }
    const char* GetId() const { return header_.GetId(); }
    const char* GetName() const { return header_.GetName(); }

    // Scratch bits of the network's graph walks.
    bool HasMarks(int bits) const { return (marks_ & bits) != 0; }
    void AddMarks(int bits) { marks_ |= bits; }
    void RemoveMarks(int bits) { marks_ &= ~bits; }

    // ZUN_OUT_OF_RANGE unless the submodel table accepts the handle.
    int SetSubmodel(int handle);
    // ZUN_OUT_OF_RANGE for a null id or a handle the table refuses; ZUN_ILLEGAL_IDENTIFIER (logged "Unknown
    // submodel") for an id no submodel has.
    int SetSubmodelById(const char* id);
    int SetQuestion(const char* text);

    int GetDiagType() const { return flags_ & 3; }
    int SetDiagType(int type);
    int IsRanked() const { return (flags_ >> 2) & 1; }
    int IsMandatory() const { return (flags_ >> 3) & 1; }
    void SetRanked(int on);
    void SetMandatory(int on);

    // Replaces definition and value by those of another type; ZUN_WRONG_NODE_TYPE for an
    // invalid type. Defined with the definition base (nodeDefTypeChange.cpp).
    int ChangeType(int newType);
    int ChangeTypeByName(const char* name);
    // Used by the type change: delete the old object and take ownership of the new.
    void ReplaceDefinition(std::unique_ptr<ZUN_nodeDef> definition);
    // Replaces the whole flags word (diagnostic type, ranked, mandatory).
    void SetFlags(int flags) { flags_ = flags; }

    // Cost layer; without cost data the lists are one shared empty list and
    // the cost one shared 1-entry matrix holding 0.0.
    bool HasCostData() const { return cost_ != nullptr; }
    const ZUN_intArray& GetCostParents() const;
    const ZUN_intArray& GetCostChildren() const;
    const ZUN_doubleMatrix& GetCost() const;
    int SetCost(const ZUN_doubleArray& values);
    int SetCost(const ZUN_doubleMatrix& values);
    int SetCost(const std::vector<double>& values);
    // Cost arc h -> this node (h must be a valid node handle).
    int AddCostParent(int h);
    int RemoveCostParent(int h);

    // Keep the cost matrices of this node's cost children in step with this
    // node's outcomes.
    int OnOutcomeInserted(int pos);
    int OnOutcomeDeleted(int pos);
    int OnOutcomesReordered(const ZUN_intArray& order);

private:
    friend class ZUN_network;

    ZUN_nodeCost& EnsureCostData();
    // SetCost before the node has cost data: only a single value is taken,
    // and a zero leaves the node without cost data.
    int SetCostWithoutData(int count, const double* values);
    // Calls edit(costs, k) for every cost child holding cost data, k being this
    // node's position among its cost parents; the first non-zero status.
    template <typename Edit>
    int EditCostChildren(Edit edit);
    // Position of this node among the cost parents of child, -1 when absent.
    int CostParentPosition(const ZUN_node& child) const;

    ZUN_network* network_;
    int handle_;
    unsigned char target_;
    int temporalType_;
    int submodel_;
    int flags_;
    std::unique_ptr<char[]> question_;
    int marks_;
    std::unique_ptr<ZUN_nodeDef> definition_;
    std::unique_ptr<ZUN_nodeVal> value_;
    ZUN_intArray parents_;
    ZUN_intArray children_;
    ZUN_nodeHeader header_;
    std::unique_ptr<ZUN_nodeCost> cost_;
};

// "'<id>'", the node's id quoted as refusal texts name nodes.
std::string QuotedId(const ZUN_node& node);
// The node of the handle quoted, or "<handle>" for a handle no node has.
std::string QuotedNode(const ZUN_network& network, int handle);
// "Node <quoted node> is not in the plate".
std::string NotInPlateText(const ZUN_network& network, int handle);
