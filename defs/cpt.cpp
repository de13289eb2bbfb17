// The CPT: its table and how the table follows parent and outcome edits.
#include "defs/cpt.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "core/random.h"

ZUN_cpt::ZUN_cpt(ZUN_network* network, int handle) : ZUN_discDef(network, handle, MakeDefaultIds("State")) {
    // The table is shaped from whatever parents the handle already has.
    UniformOrTableDistribution();
}

ZUN_cpt::ZUN_cpt(const ZUN_nodeDefParts& parts) : ZUN_discDef(parts) {
    if (parts.GetTable() != nullptr) {
        // The record's table is copied as is; its shape is taken to match the parents and
        // outcomes.
        table_ = *parts.GetTable();
    } else {
        UniformOrTableDistribution();
    }
}

ZUN_cpt::ZUN_cpt(const ZUN_cpt& other, ZUN_network* target) : ZUN_discDef(other, target), table_(other.table_) {}

ZUN_cpt::~ZUN_cpt() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_cpt::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_cpt>(*this, target);
}

void ZUN_cpt::UniformOrTableDistribution() {
    const int own = GetNumberOfOutcomes();
    ZUN_intArray sizes;
    if (IsNodeOfNetwork()) {
        // Example: parents with 2 and 3 outcomes and 2 own outcomes give a 2 x 3 x 2 table with
        // every entry 0.5.
        for (int parent : GetParents()) sizes.Add(GetNodeDefinition(parent)->GetSize());
    }
    sizes.Add(own);
    table_.Setup(sizes.Items(), sizes.GetSize());
    table_.FillWith(1.0 / own);
}

int ZUN_cpt::SetDefaultParameters() {
    UniformOrTableDistribution();
    return 0;
}

int ZUN_cpt::AddParent(int parent) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    // The parent must already be listed; its dimension is inserted at its list position, sized by
    // its outcome count.
    const int status = table_.InsertDimension(p, GetNodeDefinition(parent)->GetSize());
    if (status != 0) return status;
    // The new entries are then normalized so that each column is a distribution.
    return table_.Normalize();
}

int ZUN_cpt::RemoveParent(int parent) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    // The parent must still be listed so that its dimension can be found.
    return table_.RemoveDimension(p);
}

int ZUN_cpt::OnParentOutcomeAdded(int parent, int pos) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    // A refused position leaves the table as it was.
    const int status = table_.InsertNewState(p, pos, 0.0);
    if (status != 0) return status;
    // The new parent state's all-zero columns become uniform.
    return table_.Normalize();
}

int ZUN_cpt::OnParentOutcomeRemoved(int parent, int pos) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    return table_.EraseState(p, pos);
}

int ZUN_cpt::OnParentOutcomesReordered(int parent, const ZUN_intArray& order) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    return table_.ReorderStates(p, order);
}

int ZUN_cpt::ReorderParents(const ZUN_intArray& order) {
    ZUN_intArray extended(order);
    // The own-outcome dimension keeps its place at the end: order [1, 0] becomes [1, 0, 2].
    extended.Add(order.GetSize());
    return table_.ReorderDimensions(extended);
}

int ZUN_cpt::OnOutcomeInserted(int pos) {
    const int last = table_.GetNumberOfDimensions() - 1;
    // The last dimension holds the own outcomes; new entries of 0 leave each column's sum
    // unchanged.
    return table_.InsertNewState(last, pos, 0.0);
}

int ZUN_cpt::OnOutcomeRemoved(int pos) {
    const int last = table_.GetNumberOfDimensions() - 1;
    return table_.EraseState(last, pos);
}

int ZUN_cpt::OnOutcomesReordered(const ZUN_intArray& order) {
    return table_.ReorderStates(table_.GetNumberOfDimensions() - 1, order);
}

bool ZUN_cpt::RemapOutcomeTable(const std::vector<int>& source) {
    const int last = table_.GetNumberOfDimensions() - 1;
    const int oldCount = GetNumberOfOutcomes();
    // Refused when the table has no dimensions or its last size is not the current outcome count.
    if (last < 0 || table_.GetSizeOfDimension(last) != oldCount) return false;
    // runs is the number of columns; source[k] names the old outcome that new outcome k takes.
    const long long runs = table_.GetSize() / oldCount;
    const long long newCount = static_cast<long long>(source.size());
    // The steps pass through up to two temporary outcomes; a table they could
    // not hold is left to them, so that they fail as they always did.
    if (runs * (std::max<long long>(oldCount, newCount) + 2) > std::numeric_limits<int>::max()) return false;

    ZUN_intArray sizes(table_.GetSizes());
    sizes[last] = static_cast<int>(newCount);
    ZUN_doubleMatrix remapped;
    remapped.Setup(sizes.Items(), sizes.GetSize());
    const double* from = table_.GetItems();
    double* to = remapped.GetItems();
    for (long long r = 0; r < runs; ++r, from += oldCount, to += newCount) {
        // Old outcomes 3 and source [2, 0, -1] turn a column (a, b, c) into (c, a, 0): a negative
        // entry gives 0.
        for (long long k = 0; k < newCount; ++k) to[k] = source[k] >= 0 ? from[source[k]] : 0.0;
    }
    table_ = std::move(remapped);
    return true;
}

int ZUN_cpt::MakeUniform() {
    ZUN_changeGuard guard(*GetNetwork(), true);
    table_.FillWith(1.0 / GetNumberOfOutcomes());
    // Dependents are told of the table change while the guard is still open.
    GetNetwork()->PropagateAfterDefinitionChange(GetHandle(), ZUN_CHANGE_TABLE);
    return 0;
}

int ZUN_cpt::Randomize(ZUN_random& generator) {
    ZUN_changeGuard guard(*GetNetwork(), true);
    const int k = GetNumberOfOutcomes();
    double* items = table_.GetItems();
    const int count = table_.GetSize();
    // Because the own outcomes are the last dimension, each run of k entries is one column; a tail
    // shorter than k is not touched.
    for (int start = 0; start + k <= count; start += k) generator.NextDistribution(k, items + start);
    GetNetwork()->PropagateAfterDefinitionChange(GetHandle(), ZUN_CHANGE_TABLE);
    return 0;
}

int ZUN_cpt::GetParts(ZUN_nodeDefParts& parts) {
    ZUN_discDef::GetParts(parts);
    // The table goes into the parts after the discrete parts, so a CPT built from these parts
    // takes it over.
    parts.LendTable(&table_);
    return 0;
}

const ZUN_doubleMatrix* ZUN_cpt::GetTemporalDefinition(int order) const { return GetNodeCpt(*this, order); }

const ZUN_doubleMatrix* ZUN_cpt::GetNodeCpt(const ZUN_nodeDef& definition, int order) {
    ZUN_nodeDef* temporal = definition.GetTemporalDefinition(order);
    return temporal == nullptr ? nullptr : temporal->GetDefinition();
}

// Only the dimension sizes are compared, not the values, before the table is handed to
// SetDefinition.
int ZUN_cpt::SetNodeCpt(const ZUN_nodeDef& definition, int order, const ZUN_doubleMatrix& table) {
    ZUN_nodeDef* temporal = definition.GetTemporalDefinition(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    const ZUN_doubleMatrix* current = temporal->GetTable();
    if (current == nullptr || !current->CompatibleWith(table)) return ZUN_INVALID_VALUE;
    return temporal->SetDefinition(table);
}

int ZUN_cpt::SetTemporalDefinition(int order, const ZUN_doubleMatrix& values) {
    return SetNodeCpt(*this, order, values);
}

// The flat forms check only the element count, not the shape.
int ZUN_cpt::SetTemporalDefinition(int order, const ZUN_doubleArray& values) {
    ZUN_nodeDef* temporal = ZUN_nodeDef::GetTemporalDefinition(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    const ZUN_doubleMatrix* table = temporal->GetTable();
    if (table == nullptr || table->GetSize() != values.GetSize()) return ZUN_INVALID_VALUE;
    return temporal->SetDefinition(values);
}

int ZUN_cpt::SetTemporalDefinition(int order, const std::vector<double>& values) {
    ZUN_nodeDef* temporal = ZUN_nodeDef::GetTemporalDefinition(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    const ZUN_doubleMatrix* table = temporal->GetTable();
    if (table == nullptr || table->GetSize() != static_cast<int>(values.size())) return ZUN_INVALID_VALUE;
    return temporal->SetDefinition(values);
}
