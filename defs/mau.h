// The definition of a multi-attribute utility (MAU) node of an influence
// diagram: its utility combines the utilities of its attribute parents
// (utility or MAU nodes), either as a weighted sum whose weights may depend on
// the choices of its decision parents, or as one expression over the
// attribute parents' ids per combination of decision choices. Decision and
// attribute parents are the only parents it accepts.
//
// The weights have one dimension per decision parent (its choices, in parent
// order among the decisions), then one last dimension over the attribute
// parents (in parent order among them); no dimensions while there are no
// parents. With expressions, the node's parents are kept equal to the nodes
// they name: setting them removes the arcs from the other attribute parents
// and adds arcs from the named ones.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "defs/mauExpressionTable.h"
#include "network/nodeDef.h"
#include "network/nodeDefVisitor.h"

class ZUN_mau : public ZUN_nodeDef {
public:
    // Empty weights, no expressions.
    ZUN_mau(ZUN_network* network, int handle);
    // From a type change: nothing of the old definition carries over; the
    // weights are shaped for the parents the node keeps (decisions and
    // utilities), every weight 1.0, so that later edits find them in step.
    explicit ZUN_mau(const ZUN_nodeDefParts& parts);
    ZUN_mau(const ZUN_mau& other, ZUN_network* target);
    ~ZUN_mau() override;

    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue() const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord& record) const override;
    int GetType() const override { return ZUN_MAU; }
    const char* GetTypeName() const override { return "MAU"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitMau(*this); }
    // ZUN_OUT_OF_RANGE for a parent that is neither a decision nor an attribute.
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    int OnNodeIdChanged(const char* oldId, const char* newId, int handle) override;
    // A new choice of a decision parent has weight 1.0 for every attribute and,
    // with expressions, the sum of every attribute parent as its formula.
    int OnParentOutcomeAdded(int parent, int pos) override;
    int OnParentOutcomeRemoved(int parent, int pos) override;
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override;
    int ReorderParents(const ZUN_intArray& order) override;
    int OnParentIdChanged(int parent, const char* oldId, const char* newId) override;
    // Random functions are not allowed: ZUN_OUT_OF_RANGE at the first expression that fails.
    int CheckExtFunctions(const ZUN_extFunctionContainer& functions, int& functionIndex,
                          std::string& message) override;
    int RebindExtFunctions(const ZUN_extFunctionContainer& functions) override;
    int GetParts(ZUN_nodeDefParts& parts) override;
    const ZUN_doubleMatrix* GetTable() const override { return &weights_; }
    ZUN_doubleMatrix* GetTable() override { return &weights_; }

    // Texts, one per cell of the decision combinations. 0; ZUN_OUT_OF_RANGE wrong count or a
    // parse error; ZUN_GENERAL_ERROR an expression that is random or names a node it may
    // not. An empty vector removes the expressions. The error text, when
    // given, receives the reason.
    int SetExpressions(const std::vector<std::string>& texts, std::string* error);
    // The same from a table (copied); null removes the expressions.
    int SetExpressions(const ZUN_mauExpressionTable* table, std::string* error);
    // ZUN_WRONG_NODE_TYPE without expressions; else one text per cell, in cell order.
    int GetExpressions(std::vector<std::string>& texts) const;
    // Null without expressions.
    const ZUN_mauExpressionTable* GetExpressionTable() const { return expressions_.get(); }
    // One dimension per decision parent of its choice count ([1] without any),
    // every cell empty.
    void SizeExpressionTable(ZUN_mauExpressionTable& table) const;

    // Parent classes.
    bool IsDecisionParent(int h) const;
    bool IsAttributeParent(int h) const;
    // The decision or attribute parents, in parent order.
    void GetDecisionParents(ZUN_intArray& out) const;
    void GetAttributeParents(ZUN_intArray& out) const;

private:
    void ShapeFromParents();
    // Position of h among the parents of its class, ZUN_OUT_OF_RANGE when it is none of them.
    int ClassPosition(int h) const;
    // Removes the arcs from attribute parents that no expression names.
    void DisconnectUnnamedAttributes();
    // The sum of every attribute parent (the constant 0 without any); owned by the caller.
    ZUN_expression* SumOfAttributes() const;

    ZUN_doubleMatrix weights_;
    std::unique_ptr<ZUN_mauExpressionTable> expressions_;
};
