// The multi-attribute utility definition: its weights and expressions kept in
// shape while decision and attribute parents come and go, change their
// choices, their order or their ids.
#include "defs/mau.h"

#include <algorithm>
#include <set>

#include "core/status.h"
#include "defs/expectedUtility.h"
#include "expr/expression.h"
#include "expr/visitors.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Decision parents are the nodes whose definition type is exactly ZUN_LIST.
bool IsDecisionType(int type) { return type == ZUN_LIST; }
// Setting ZUN_TYPE_BIT_MAU before the comparison accepts ZUN_MAU itself and any type that equals
// ZUN_MAU once that bit is set.
bool IsAttributeType(int type) { return (type | ZUN_TYPE_BIT_MAU) == ZUN_MAU; }

// Whether some expression of the table names the variable.
bool TableNames(const ZUN_mauExpressionTable& table, const std::string& name) {
    // Empty (null) cells are skipped.
    for (int i = 0; i < table.GetCellCount(); ++i) {
        const ZUN_expression* cell = table.GetCell(i);
        if (cell != nullptr && CountVariableOccurrences(*cell, name) > 0) return true;
    }
    return false;
}

}  // namespace

ZUN_mau::ZUN_mau(ZUN_network* network, int handle) : ZUN_nodeDef(network, handle) {}

// A definition made from parts builds its weights from the parents the node already has.
ZUN_mau::ZUN_mau(const ZUN_nodeDefParts& parts) : ZUN_nodeDef(parts) { ShapeFromParents(); }

// The weights get one dimension per decision parent, sized by its outcome count, then one trailing
// dimension with a state per attribute parent, and all entries are 1. For example, decisions with
// 3 and 2 choices and 4 attributes give [3,2,4] with 24 ones. With no such parents the weights
// stay empty.
void ZUN_mau::ShapeFromParents() {
    weights_.CleanUp();
    const ZUN_network* network = GetNetwork();
    // A node not yet in the network keeps empty weights.
    if (network == nullptr || network->GetNode(GetHandle()) == nullptr) return;
    ZUN_intArray decisions, attributes, sizes;
    GetDecisionParents(decisions);
    GetAttributeParents(attributes);
    for (int parent : decisions) sizes.Add(GetNodeDefinition(parent)->GetNumberOfOutcomes());
    if (attributes.GetSize() > 0) sizes.Add(attributes.GetSize());
    if (sizes.GetSize() == 0) return;
    weights_.Setup(sizes.Items(), sizes.GetSize());
    weights_.FillWith(1.0);
}

// The expression table is copied deeply, so the clone and the source never share cells.
ZUN_mau::ZUN_mau(const ZUN_mau& other, ZUN_network* target)
    : ZUN_nodeDef(other, target),
      weights_(other.weights_),
      expressions_(other.expressions_ ? std::make_unique<ZUN_mauExpressionTable>(*other.expressions_) : nullptr) {}

ZUN_mau::~ZUN_mau() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_mau::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_mau>(*this, target);
}

std::unique_ptr<ZUN_nodeVal> ZUN_mau::CreateValue() const {
    return std::make_unique<ZUN_mauExpectedUtility>(GetNetwork(), GetHandle());
}

std::unique_ptr<ZUN_nodeVal> ZUN_mau::CreateValue(const ZUN_evidenceRecord& record) const {
    return std::make_unique<ZUN_mauExpectedUtility>(record);
}

bool ZUN_mau::IsDecisionParent(int h) const { return IsDecisionType(GetNodeDefinition(h)->GetType()); }

bool ZUN_mau::IsAttributeParent(int h) const { return IsAttributeType(GetNodeDefinition(h)->GetType()); }

void ZUN_mau::GetDecisionParents(ZUN_intArray& out) const {
    out.Flush();
    for (int parent : GetParents())
        if (IsDecisionParent(parent)) out.Add(parent);
}

void ZUN_mau::GetAttributeParents(ZUN_intArray& out) const {
    out.Flush();
    for (int parent : GetParents())
        if (IsAttributeParent(parent)) out.Add(parent);
}

// The position counts only parents of the same class, in parent order. For a decision it is the
// weights dimension; for an attribute it is the state in the trailing dimension. A handle of
// neither class, or one not listed as a parent, gives ZUN_OUT_OF_RANGE.
int ZUN_mau::ClassPosition(int h) const {
    ZUN_intArray members;
    if (IsDecisionParent(h)) {
        GetDecisionParents(members);
    } else if (IsAttributeParent(h)) {
        GetAttributeParents(members);
    } else {
        return ZUN_OUT_OF_RANGE;
    }
    const int position = members.IndexOf(h);
    return position >= 0 ? position : ZUN_OUT_OF_RANGE;
}

// The sum of every attribute id serves as the expression of a newly added choice row.
ZUN_expression* ZUN_mau::SumOfAttributes() const {
    ZUN_intArray attributes;
    GetAttributeParents(attributes);
    std::vector<std::string> names;
    for (int parent : attributes) names.emplace_back(GetNodeId(parent));
    return MakeSumOfVariables(names);
}

// An attribute that no remaining expression names loses its arc to this node.
void ZUN_mau::DisconnectUnnamedAttributes() {
    if (!expressions_) return;
    ZUN_intArray attributes;
    GetAttributeParents(attributes);
    for (int parent : attributes)
        if (!TableNames(*expressions_, GetNodeId(parent))) GetNetwork()->RemoveArc(parent, GetHandle());
}

void ZUN_mau::SizeExpressionTable(ZUN_mauExpressionTable& table) const {
    ZUN_intArray decisions;
    GetDecisionParents(decisions);
    ZUN_intArray sizes;
    for (int parent : decisions) sizes.Add(GetNodeDefinition(parent)->GetNumberOfOutcomes());
    table.Resize(sizes);
}

// The parent must already be listed among the parents, because ClassPosition looks it up there to
// decide where its dimension or state goes.
int ZUN_mau::AddParent(int parent) {
    const int p = ClassPosition(parent);
    if (p < 0) return ZUN_OUT_OF_RANGE;
    if (IsDecisionParent(parent)) {
        const int choices = GetNodeDefinition(parent)->GetNumberOfOutcomes();
        ZUN_intArray decisions;
        GetDecisionParents(decisions);
        if (weights_.GetNumberOfDimensions() == 0) {
            const int status = weights_.Setup(&choices, 1);
            if (status != 0) return status;
        } else {
            const int status = weights_.InsertDimension(p, choices);
            if (status != 0) return status;
        }
        // Only when the new decision dimension is the sole dimension is the whole matrix reset to
        // 1.
        if (weights_.GetNumberOfDimensions() == 1) weights_.FillWith(1.0);
        if (expressions_) {
            // With one decision now, the table had no decision dimension yet, so its single cell
            // is spread over the choices instead of gaining a dimension.
            if (decisions.GetSize() == 1) {
                expressions_->SpreadSingleCell(choices);
            } else {
                expressions_->InsertDimension(p, choices);
            }
        }
        return 0;
    }
    ZUN_intArray attributes;
    GetAttributeParents(attributes);
    // The first attribute creates or appends the trailing dimension of size 1, and every weight is
    // reset to 1.
    if (attributes.GetSize() == 1) {
        const int single = 1;
        const int status =
            weights_.GetNumberOfDimensions() == 0 ? weights_.Setup(&single, 1) : weights_.AddDimension(1);
        if (status != 0) return status;
        weights_.FillWith(1.0);
    } else {
        // A later attribute gets a new state at its position in the trailing dimension, with
        // weight 1. For example, [wA, wC] with B at p=1 becomes [wA, 1, wC].
        const int status = weights_.InsertNewState(weights_.GetNumberOfDimensions() - 1, p, 1.0);
        if (status != 0) return status;
    }
    if (expressions_) {
        const std::string id = GetNodeId(parent);
        for (int i = 0; i < expressions_->GetCellCount(); ++i) {
            // AddVariableTerm takes the old tree over.
            ZUN_expression* cell = expressions_->ReleaseCell(i);
            expressions_->SetCell(i, cell != nullptr ? AddVariableTerm(cell, id, nullptr)
                                                     : MakeSumOfVariables(std::vector<std::string>{id}));
        }
    }
    return 0;
}

int ZUN_mau::RemoveParent(int parent) {
    const int p = ClassPosition(parent);
    // The parent must still be listed, or its class position cannot be found.
    if (p < 0) return p;
    if (IsDecisionParent(parent)) {
        // Removing the only dimension leaves the weights empty.
        if (weights_.GetNumberOfDimensions() <= 1) {
            weights_.CleanUp();
        } else {
            const int status = weights_.RemoveDimension(p);
            if (status != 0) return status;
        }
        if (expressions_) {
            expressions_->RemoveDimension(p);
            DisconnectUnnamedAttributes();
        }
        return 0;
    }
    ZUN_intArray attributes;
    GetAttributeParents(attributes);
    // The removed attribute still counts here, so last is the attribute dimension. For example,
    // with dims [3,2] and two attributes, last=1 and the state at p is erased.
    const int last = weights_.GetNumberOfDimensions() - 1;
    if (attributes.GetSize() == 1) {
        if (last == 0) {
            weights_.CleanUp();
        } else if (last > 0) {
            const int status = weights_.RemoveDimension(last);
            if (status != 0) return status;
        }
    } else if (last >= 0) {
        const int status = weights_.EraseState(last, p);
        if (status != 0) return status;
    }
    if (expressions_) {
        const std::string removed = GetNodeId(parent);
        for (int i = 0; i < expressions_->GetCellCount(); ++i) {
            ZUN_expression* cell = expressions_->GetCell(i);
            if (cell == nullptr || CountVariableOccurrences(*cell, removed) == 0) continue;
            // A cell naming the removed attribute is rebuilt as the plain sum of its other
            // variable names in sorted order, so coefficients or other structure in that cell are
            // replaced. For example, A*2+B with A removed becomes B.
            std::vector<std::string> names;
            GetVariableNames(*cell, names);
            names.erase(std::remove(names.begin(), names.end(), removed), names.end());
            std::sort(names.begin(), names.end());
            expressions_->SetCell(i, MakeSumOfVariables(names));
        }
    }
    return 0;
}

// Renaming this node itself changes nothing here; a parent's new id is handled in
// OnParentIdChanged.
int ZUN_mau::OnNodeIdChanged(const char*, const char*, int) { return 0; }

int ZUN_mau::OnParentOutcomeAdded(int parent, int pos) {
    // Outcome changes of attribute parents leave the shape unchanged.
    if (!IsDecisionParent(parent)) return 0;
    const int p = ClassPosition(parent);
    if (p < 0) return p;
    const int status = weights_.InsertNewState(p, pos, 1.0);
    if (status != 0) return status;
    // The new row's expression is built by the callback as the sum of the attribute ids.
    if (expressions_) expressions_->InsertChoice(p, pos, [this]() { return SumOfAttributes(); });
    return 0;
}

int ZUN_mau::OnParentOutcomeRemoved(int parent, int pos) {
    if (!IsDecisionParent(parent)) return 0;
    const int p = ClassPosition(parent);
    if (p < 0) return p;
    const int status = weights_.EraseState(p, pos);
    if (status != 0) return status;
    if (expressions_) {
        expressions_->EraseChoice(p, pos);
        DisconnectUnnamedAttributes();
    }
    return 0;
}

int ZUN_mau::OnParentOutcomesReordered(int parent, const ZUN_intArray& order) {
    if (!IsDecisionParent(parent)) return 0;
    const int p = ClassPosition(parent);
    if (p < 0) return p;
    const int status = weights_.ReorderStates(p, order);
    if (status != 0) return status;
    if (expressions_) expressions_->ReorderChoices(p, order);
    return 0;
}

// For example, parents now [D2, A, D1] with order [2,0,1] give old = [A, D1, D2], old decisions
// [D1, D2] and dimensions [1, 0].
int ZUN_mau::ReorderParents(const ZUN_intArray& order) {
    // The parents are already in their new order; order[i] is the old
    // position of the parent now at i.
    const ZUN_intArray& parents = GetParents();
    const int count = parents.GetSize();
    ZUN_intArray old(count);
    for (int i = 0; i < count; ++i) old[order[i]] = parents[i];
    ZUN_intArray oldDecisions, oldAttributes, newDecisions, newAttributes;
    // Every parent that is not a decision is counted among the attributes here.
    for (int h : old) (IsDecisionParent(h) ? oldDecisions : oldAttributes).Add(h);
    GetDecisionParents(newDecisions);
    GetAttributeParents(newAttributes);

    ZUN_intArray dimensions;
    for (int h : newDecisions) dimensions.Add(oldDecisions.IndexOf(h));
    ZUN_intArray attributeOrder;
    for (int h : newAttributes) attributeOrder.Add(oldAttributes.IndexOf(h));

    // The reordering works on a copy, so a failing step leaves weights_ untouched.
    ZUN_doubleMatrix weights(weights_);
    if (weights.GetNumberOfDimensions() > 0) {
        ZUN_intArray all(dimensions);
        // The attribute dimension stays last: its old index equals the decision count.
        if (newAttributes.GetSize() > 0) all.Add(newDecisions.GetSize());
        int status = weights.ReorderDimensions(all);
        if (status == 0 && newAttributes.GetSize() > 0)
            status = weights.ReorderStates(weights.GetNumberOfDimensions() - 1, attributeOrder);
        if (status != 0) return status;
    }
    weights_ = std::move(weights);
    // The expression table has only decision dimensions, so attribute moves do not touch it.
    if (expressions_ && newDecisions.GetSize() > 0) expressions_->ReorderDimensions(dimensions);
    return 0;
}

int ZUN_mau::OnParentIdChanged(int, const char* oldId, const char* newId) {
    // Null ids are ignored.
    if (!expressions_ || oldId == nullptr || newId == nullptr) return 0;
    for (int i = 0; i < expressions_->GetCellCount(); ++i)
        if (ZUN_expression* cell = expressions_->GetCell(i)) RenameVariable(*cell, oldId, newId);
    return 0;
}

// The check stops at the first incompatible cell; functionIndex and message are filled by that
// check.
int ZUN_mau::CheckExtFunctions(const ZUN_extFunctionContainer& functions, int& functionIndex, std::string& message) {
    if (!expressions_) return 0;
    for (int i = 0; i < expressions_->GetCellCount(); ++i) {
        const ZUN_expression* cell = expressions_->GetCell(i);
        if (cell != nullptr && !CheckFunctionCompatibility(functions, *cell, false, functionIndex, message))
            return ZUN_OUT_OF_RANGE;
    }
    return 0;
}

int ZUN_mau::RebindExtFunctions(const ZUN_extFunctionContainer& functions) {
    if (!expressions_) return 0;
    for (int i = 0; i < expressions_->GetCellCount(); ++i)
        if (ZUN_expression* cell = expressions_->GetCell(i)) PatchFunctionReferences(functions, *cell);
    return 0;
}

// Nothing is written into the parts.
int ZUN_mau::GetParts(ZUN_nodeDefParts&) { return 0; }
