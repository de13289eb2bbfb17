// The definition base: its constructors, the base behaviour of the optional
// virtual operations, the table accessors and the temporal-definition access.
#include "network/nodeDef.h"

#include <cmath>
#include <utility>

#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/tableValues.h"
#include "network/temporalStructure.h"

namespace {

// A single shared empty list, so that GetParents and GetChildren can return a reference even when
// there is no network or no node for the handle.
const ZUN_intArray& EmptyHandleList() {
    static const ZUN_intArray empty;
    return empty;
}

// The three forms of values a table is set from: whether they fit its shape
// (the copy refuses the others with ZUN_INVALID_VALUE), their entries, and the copy.
bool FitsTable(const ZUN_doubleMatrix& table, const ZUN_doubleMatrix& values) { return table.CompatibleWith(values); }
bool FitsTable(const ZUN_doubleMatrix& table, const ZUN_doubleArray& values) {
    return values.GetSize() == table.GetSize();
}
bool FitsTable(const ZUN_doubleMatrix& table, const std::vector<double>& values) {
    return values.size() == static_cast<size_t>(table.GetSize());
}
const double* ItemsOf(const ZUN_doubleMatrix& values) { return values.GetItems(); }
const double* ItemsOf(const ZUN_doubleArray& values) { return values.Items(); }
const double* ItemsOf(const std::vector<double>& values) { return values.data(); }
int SizeOf(const ZUN_doubleMatrix& values) { return values.GetSize(); }
int SizeOf(const ZUN_doubleArray& values) { return values.GetSize(); }
int SizeOf(const std::vector<double>& values) { return static_cast<int>(values.size()); }
// The matrix form goes through CopyValues, while the flat forms go through SetData, which takes
// the entries in the table's own order.
int CopyInto(ZUN_doubleMatrix& table, const ZUN_doubleMatrix& values) { return table.CopyValues(values); }
int CopyInto(ZUN_doubleMatrix& table, const ZUN_doubleArray& values) { return table.SetData(values); }
int CopyInto(ZUN_doubleMatrix& table, const std::vector<double>& values) { return table.SetData(values); }

}  // namespace

ZUN_nodeDef::ZUN_nodeDef(ZUN_network* network, int handle) : network_(network), handle_(handle) {}

ZUN_nodeDef::ZUN_nodeDef(const ZUN_nodeDefParts& parts) : network_(parts.GetNetwork()), handle_(parts.GetHandle()) {}

// The handle is taken from the other definition and the network from target, so the copy stands
// for the same node inside target.
ZUN_nodeDef::ZUN_nodeDef(const ZUN_nodeDef& other, ZUN_network* target) : network_(target), handle_(other.handle_) {}

ZUN_nodeDef::~ZUN_nodeDef() = default;

// Operations that only some classes support answer ZUN_WRONG_NODE_TYPE here; a class overrides the
// ones that apply to it.
int ZUN_nodeDef::AddParent(int) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::RemoveParent(int) { return ZUN_WRONG_NODE_TYPE; }
// Id changes and user-function checks succeed as no-ops in the base, so callers can notify every
// definition without testing its class.
int ZUN_nodeDef::OnNodeIdChanged(const char*, const char*, int) { return 0; }
int ZUN_nodeDef::OnParentOutcomeAdded(int, int) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::OnParentOutcomeRemoved(int, int) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::OnParentOutcomesReordered(int, const ZUN_intArray&) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::ReorderParents(const ZUN_intArray&) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::OnParentIdChanged(int, const char*, const char*) { return 0; }
int ZUN_nodeDef::CheckExtFunctions(const ZUN_extFunctionContainer&, int&, std::string&) { return 0; }
int ZUN_nodeDef::RebindExtFunctions(const ZUN_extFunctionContainer&) { return 0; }
int ZUN_nodeDef::AddOutcome(const char*) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::InsertOutcome(int, const char*) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::RemoveOutcome(int) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::GetNumberOfOutcomes() const { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::RenameOutcome(int, const char*) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::RenameOutcomes(const ZUN_stringArray&) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::RenameOutcomes(const std::vector<std::string>&) { return ZUN_WRONG_NODE_TYPE; }
const ZUN_idArray* ZUN_nodeDef::GetOutcomeIds() const { return nullptr; }
int ZUN_nodeDef::SetNumberOfOutcomes(int) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::SetNumberOfOutcomes(const ZUN_idArray&) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::ChangeOrderOfOutcomes(const ZUN_intArray&) { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::ChangeOrderOfOutcomesWithAddAndRemove(const std::vector<std::string>&, ZUN_intArray&) {
    return ZUN_WRONG_NODE_TYPE;
}
int ZUN_nodeDef::MakeUniform() { return ZUN_WRONG_NODE_TYPE; }
int ZUN_nodeDef::Randomize(ZUN_random&) { return ZUN_WRONG_NODE_TYPE; }
// The base has nothing to compute, so it passes the const overload's table straight through;
// classes that fill the table lazily override this.
const ZUN_doubleMatrix* ZUN_nodeDef::GetDefinition() { return static_cast<const ZUN_nodeDef*>(this)->GetTable(); }
int ZUN_nodeDef::GetSize() const { return ZUN_WRONG_NODE_TYPE; }

int ZUN_nodeDef::DependsOnParent(int parentPos, bool& depends, double epsilon) {
    const ZUN_doubleMatrix* table = GetDefinition();
    if (table == nullptr) {
        // Without a table nothing can be compared, so the answer is dependence.
        depends = true;
        return 0;
    }
    const int dimensions = table->GetNumberOfDimensions();
    // With two parents the table has three dimensions, so last is 2 and only positions 0 and 1 are
    // accepted.
    const int last = dimensions - 1;
    // The last dimension holds the node's own states, not a parent; comparing
    // its states as columns would read past the end of the table.
    if (parentPos < 0 || parentPos >= last) return ZUN_OUT_OF_RANGE;
    const int ownStates = table->GetSizeOfDimension(last);
    const int parentStates = table->GetSizeOfDimension(parentPos);
    depends = false;
    // A parent with a single state cannot make any difference, and an empty own dimension gives
    // nothing to compare, so depends stays false.
    if (parentStates < 2 || ownStates < 1) return 0;

    const int stride = table->GetStrides()[parentPos];
    const double limit = epsilon * epsilon;
    const double* items = table->GetItems();
    ZUN_matrixCursor cursor(*table);
    // Both locked dimensions are held at state 0. The cursor then walks every combination of the
    // other parents, and each index is the start of the column for parent state 0.
    cursor.LockDimension(parentPos, 0);
    cursor.LockDimension(last, 0);
    cursor.GoFirst();
    do {
        // Own states are read as consecutive entries from base, and the column for parent state j
        // lies j strides further on.
        const double* base = items + cursor.GetIndex();
        for (int j = 1; j < parentStates; ++j) {
            const double* other = base + j * stride;
            double sum = 0.0;
            for (int k = 0; k < ownStates; ++k) {
                const double d = std::sqrt(base[k]) - std::sqrt(other[k]);
                sum += d * d;
                // The first sum over the limit settles the answer, so the search stops at once.
                if (sum > limit) {
                    depends = true;
                    return 0;
                }
            }
        }
    } while (cursor.Next(*table) == 0);
    return 0;
}

int ZUN_nodeDef::CopyParameters(ZUN_nodeDef& target) const {
    // The change scope on the target network is opened before anything else and stays open even
    // when no copy takes place.
    ZUN_changeGuard guard(*target.GetNetwork(), true);
    ZUN_doubleMatrix* targetTable = target.GetTable();
    const ZUN_doubleMatrix* ownTable = GetTable();
    // When either side has no table, nothing is copied and the result is still 0.
    if (targetTable == nullptr || ownTable == nullptr) return 0;
    return targetTable->CopyValues(*ownTable);
}

int ZUN_nodeDef::GetDefinition(const ZUN_doubleMatrix*& out) const {
    out = GetTable();
    return out == nullptr ? ZUN_WRONG_NODE_TYPE : 0;
}

int ZUN_nodeDef::GetDefinitionMatrix(ZUN_doubleMatrix*& out) {
    out = GetTable();
    return out == nullptr ? ZUN_WRONG_NODE_TYPE : 0;
}

int ZUN_nodeDef::SetDefinition(const ZUN_doubleMatrix& values) { return SetDefinitionValues(values); }

int ZUN_nodeDef::SetDefinition(const ZUN_doubleArray& values) { return SetDefinitionValues(values); }

int ZUN_nodeDef::SetDefinition(const std::vector<double>& values) { return SetDefinitionValues(values); }

template <typename Values>
int ZUN_nodeDef::SetDefinitionValues(const Values& values) {
    // Values that are no probabilities (or no utilities) are refused before
    // anything is touched: the table, and the state of a table computed from
    // it, stay as they are. A wrong shape is left to the copy's own ZUN_INVALID_VALUE.
    const ZUN_doubleMatrix* current = std::as_const(*this).GetTable();
    // Values of the wrong shape skip the check; the copy itself refuses them.
    if (current != nullptr && FitsTable(*current, values)) {
        const int status = CheckTableValues(*this, ItemsOf(values), SizeOf(values));
        if (status != 0) return status;
    }
    // The change scope opens only after the values have passed, so a refused set leaves the
    // network without a change notice.
    ZUN_changeGuard guard(*network_, true);
    ZUN_doubleMatrix* table = GetTable();
    // A class without a writable table ends here, with the scope already opened.
    if (table == nullptr) return ZUN_WRONG_NODE_TYPE;
    return CopyInto(*table, values);
}

// h must name an existing node; the lookup result is used directly.
ZUN_nodeDef* ZUN_nodeDef::GetNodeDefinition(int h) const { return network_->GetNode(h)->GetDefinition(); }

const char* ZUN_nodeDef::GetNodeId(int h) const { return network_->GetNode(h)->GetId(); }

int ZUN_nodeDef::FindParentPosition(int h) const {
    const int position = GetParents().IndexOf(h);
    // A handle that is not among the parents gives ZUN_OUT_OF_RANGE instead of a negative index.
    if (position < 0) return ZUN_OUT_OF_RANGE;
    return position;
}

const ZUN_intArray& ZUN_nodeDef::GetParents() const {
    // A definition without a network, or with a handle that has no node, sees an empty list.
    const ZUN_node* node = network_ == nullptr ? nullptr : network_->GetNode(handle_);
    return node == nullptr ? EmptyHandleList() : node->GetParents();
}

const ZUN_intArray& ZUN_nodeDef::GetChildren() const {
    const ZUN_node* node = network_ == nullptr ? nullptr : network_->GetNode(handle_);
    return node == nullptr ? EmptyHandleList() : node->GetChildren();
}

ZUN_nodeDef* ZUN_nodeDef::GetTemporalDefinition(int order) const {
    const ZUN_temporalStructure* temporal = network_->FindTemporalStructure();
    if (temporal == nullptr) return nullptr;
    const ZUN_node* node = network_->GetNode(handle_);
    // Only plate nodes have temporal definitions; for any other node the answer is null.
    if (node == nullptr || node->GetTemporalType() != ZUN_TEMPORAL_PLATE) return nullptr;
    return temporal->GetTemporalDefinition(handle_, order);
}

int ZUN_nodeDef::GetTemporalDefinition(int order, ZUN_nodeDef*& out) const {
    out = nullptr;
    // A missing temporal structure gives ZUN_WRONG_NODE_TYPE. A plate without a definition for
    // order, or a node that is not a plate, gives ZUN_OUT_OF_RANGE.
    if (network_->FindTemporalStructure() == nullptr) return ZUN_WRONG_NODE_TYPE;
    out = GetTemporalDefinition(order);
    return out == nullptr ? ZUN_OUT_OF_RANGE : ZUN_OK;
}

const ZUN_doubleMatrix* ZUN_nodeDef::GetTemporalDefinitionMatrix(int order) const {
    const ZUN_nodeDef* temporal = GetTemporalDefinition(order);
    return temporal == nullptr ? nullptr : temporal->GetTable();
}

template <typename Values>
int ZUN_nodeDef::SetTemporalDefinitionValues(int order, const Values& values) {
    ZUN_nodeDef* temporal = nullptr;
    const int status = GetTemporalDefinition(order, temporal);
    if (status != 0) return status;
    // The shape test uses the temporal definition's table, not this node's table.
    const ZUN_doubleMatrix* current = std::as_const(*temporal).GetTable();
    if (current != nullptr && FitsTable(*current, values)) {
        const int refused = CheckTableValues(*this, ItemsOf(values), SizeOf(values));
        if (refused != 0) return refused;
    }
    // Both networks get a change scope. They are opened in this order and closed in reverse when
    // the function returns.
    ZUN_changeGuard guard(*network_, true);
    ZUN_changeGuard temporalGuard(*temporal->GetNetwork(), true);
    ZUN_doubleMatrix* table = temporal->GetTable();
    if (table == nullptr) return ZUN_WRONG_NODE_TYPE;
    return CopyInto(*table, values);
}

int ZUN_nodeDef::SetTemporalDefinition(int order, const ZUN_doubleMatrix& values) {
    return SetTemporalDefinitionValues(order, values);
}

int ZUN_nodeDef::SetTemporalDefinition(int order, const ZUN_doubleArray& values) {
    return SetTemporalDefinitionValues(order, values);
}

int ZUN_nodeDef::SetTemporalDefinition(int order, const std::vector<double>& values) {
    return SetTemporalDefinitionValues(order, values);
}

bool ZUN_nodeDef::IsOneOfTypes(const int* codes, int count) const {
    // When count is below 1, codes is never read. For example, codes {18, 20} with count 2 is true
    // for a CPT or a truth table.
    if (count < 1) return false;
    const int type = GetType();
    for (int i = 0; i < count; ++i) {
        if (codes[i] == type) return true;
    }
    return false;
}
