// The records of a reduced network, their shared block, the reduced network's
// record array and the component list.
#include <stdexcept>
#include <utility>

#include "core/status.h"
#include "inference/relevance.h"
#include "network/node.h"
#include "network/nodeVal.h"

// ---- ZUN_rnetStorage ----

ZUN_rnetStorage::ZUN_rnetStorage(int capacity)
    : records_(std::make_unique<ZUN_rnetNode[]>(static_cast<size_t>(capacity > 0 ? capacity : 0))),
      capacity_(capacity > 0 ? capacity : 0) {}

// Records come from a block sized once at construction and never reallocated, so their addresses
// stay valid for the pointers held in parent and child lists. A full block throws
// std::length_error instead of growing. live_ counts the records handed out and not yet released.
ZUN_rnetNode* ZUN_rnetStorage::NewRecord(ZUN_node* node, ZUN_rnet* owner) {
    if (used_ >= capacity_) throw std::length_error("ZUN_rnetStorage: block full");
    ZUN_rnetNode* record = &records_[static_cast<size_t>(used_++)];
    record->node_ = node;
    record->owner_ = owner;
    record->storage_ = this;
    ++live_;
    return record;
}

// ---- ZUN_rnetNode ----

int ZUN_rnetNode::GetBuildIndex() const {
    // The build index is the record's offset in its block, which is the order in which NewRecord
    // handed it out; a record without a block gives -1.
    return storage_ == nullptr ? -1 : static_cast<int>(this - storage_->Records());
}

int ZUN_rnetNode::FindParent(const ZUN_rnetNode* parent) const { return parents_.IndexOf(parent); }

int ZUN_rnetNode::FindChild(const ZUN_rnetNode* child) const { return children_.IndexOf(child); }

// The record's own states are the last dimension of its table, and its parents take the earlier
// ones. Example: parents with 2 and 3 states and 4 own states give a 2x3x4 table and 4 outcomes.
// With no table, or a table of zero dimensions, the result is 0.
int ZUN_rnetNode::GetNumberOfOutcomes() const {
    if (table_ == nullptr) return 0;
    const int dimensions = table_->GetNumberOfDimensions();
    return dimensions == 0 ? 0 : table_->GetSizeOfDimension(dimensions - 1);
}

// A state outside the table's own states returns ZUN_OUT_OF_RANGE and leaves evidence_ unchanged.
// Otherwise the node's beliefs become one-hot, because ResizeNodeBeliefs zero-fills them before
// the observed state gets 1.0. A record without a node only stores evidence_.
int ZUN_rnetNode::SetEvidence(int state) {
    if (state < 0 || state >= GetNumberOfOutcomes()) return ZUN_OUT_OF_RANGE;
    evidence_ = state;
    ZUN_doubleMatrix* beliefs = ResizeNodeBeliefs(GetNumberOfOutcomes());
    if (beliefs != nullptr) {
        (*beliefs)[state] = 1.0;
        MarkNodeValid();
    }
    return 0;
}

// The first n table entries are copied, n being the own-state count. Nothing is written when the
// record has no node or no outcomes.
void ZUN_rnetNode::CopyBeliefsToNode() {
    const int n = GetNumberOfOutcomes();
    if (node_ == nullptr || n < 1) return;
    ZUN_doubleMatrix* beliefs = ResizeNodeBeliefs(n);
    const double* entries = table_->GetItems();
    for (int i = 0; i < n; ++i) (*beliefs)[i] = entries[i];
    MarkNodeValid();
}

// The node's belief matrix is reallocated only when it is not already one-dimensional of size n,
// and it is zero-filled in every case; n below 1 cleans it up instead. A record without a node
// gets nullptr, so callers test the result before writing.
ZUN_doubleMatrix* ZUN_rnetNode::ResizeNodeBeliefs(int n) {
    if (node_ == nullptr) return nullptr;
    ZUN_doubleMatrix* beliefs = node_->GetValue()->GetMatrix();
    if (beliefs->GetNumberOfDimensions() != 1 || beliefs->GetSize() != n) {
        if (n < 1)
            beliefs->CleanUp();
        else
            beliefs->SetSize(n);
    }
    beliefs->FillWith(0.0);
    return beliefs;
}

void ZUN_rnetNode::MarkNodeValid() {
    if (node_ != nullptr) node_->GetValue()->SetFlags(ZUN_VALUE_VALID);
}

// Conditions on an observed parent by keeping only the slice at the parent's evidence state, which
// removes that parent's dimension. An owned table is cut in place, while a borrowed one is left
// untouched and the slice becomes a new owned table. sourceTable_ is saved around SetOwnedTable,
// which clears it. The parent stays in parents_, and callers remove it afterwards so the list
// matches the table's dimensions again.
int ZUN_rnetNode::AbsorbParentEvidence(const ZUN_rnetNode& parent) {
    const int dimension = FindParent(&parent);
    if (dimension < 0 || parent.evidence_ < 0 || table_ == nullptr) return ZUN_OUT_OF_RANGE;
    if (tableKind_ == ZUN_RNET_OWNED_TABLE) return ownedTable_->RemoveDimensionAtState(dimension, parent.evidence_);
    ZUN_doubleMatrix slice;
    const int status = table_->ExtractSlice(dimension, parent.evidence_, slice);
    if (status != 0) return status;
    const ZUN_doubleMatrix* source = sourceTable_;
    SetOwnedTable(std::move(slice));
    sourceTable_ = source;
    return 0;
}

// The parent's dimension is removed by a weighted sum. A parentless parent whose one-dimensional
// table matches that dimension in size supplies its entries as the weights; otherwise every weight
// is 1.0. Example: weights (0.3, 0.7) over entries a and b give 0.3a + 0.7b.
int ZUN_rnetNode::SumOutParent(const ZUN_rnetNode& parent) {
    const int dimension = FindParent(&parent);
    if (dimension < 0 || table_ == nullptr) return ZUN_OUT_OF_RANGE;
    ZUN_doubleArray weights;
    const ZUN_doubleMatrix* parentTable = parent.table_;
    const bool weighted = parent.parents_.GetSize() == 0 && parentTable != nullptr &&
                          parentTable->GetNumberOfDimensions() == 1 &&
                          parentTable->GetSize() == table_->GetSizeOfDimension(dimension);
    if (weighted) {
        weights.Assign(parentTable->GetItems(), parentTable->GetSize());
    } else {
        weights.SetSize(table_->GetSizeOfDimension(dimension));
        for (double& w : weights) w = 1.0;
    }
    ZUN_doubleMatrix summed;
    const int status = table_->SumOutDimensionTo(dimension, weights, summed);
    if (status != 0) return status;
    const ZUN_doubleMatrix* source = sourceTable_;
    SetOwnedTable(std::move(summed));
    sourceTable_ = source;
    return 0;
}

// Only this record's list changes; the other side's list is the caller's to update.
bool ZUN_rnetNode::RemoveParent(const ZUN_rnetNode* parent) {
    const int i = FindParent(parent);
    if (i < 0) return false;
    parents_.RemoveAt(i);
    return true;
}

bool ZUN_rnetNode::RemoveChild(const ZUN_rnetNode* child) {
    const int i = FindChild(child);
    if (i < 0) return false;
    children_.RemoveAt(i);
    return true;
}

// An existing owned matrix is reused by moving the new table into it. sourceTable_ is reset, so
// callers that need it keep a copy.
void ZUN_rnetNode::SetOwnedTable(ZUN_doubleMatrix table) {
    if (ownedTable_)
        *ownedTable_ = std::move(table);
    else
        ownedTable_ = std::make_unique<ZUN_doubleMatrix>(std::move(table));
    table_ = ownedTable_.get();
    tableKind_ = ZUN_RNET_OWNED_TABLE;
    sourceTable_ = nullptr;
}

// Any owned table is freed first; a null table leaves the record with no table.
void ZUN_rnetNode::BorrowTable(const ZUN_doubleMatrix* table, const ZUN_doubleMatrix* source) {
    ownedTable_.reset();
    table_ = table;
    sourceTable_ = source;
    tableKind_ = table == nullptr ? ZUN_RNET_NO_TABLE : ZUN_RNET_BORROWED_TABLE;
}

// The link arrays are swapped with empty ones so their storage is freed. The record itself stays
// in its block, and only the block's live count drops.
void ZUN_rnetNode::Release() {
    ownedTable_.reset();
    table_ = nullptr;
    sourceTable_ = nullptr;
    tableKind_ = ZUN_RNET_NO_TABLE;
    ZUN_rnetParentArray noParents;
    swap(parents_, noParents);
    ZUN_rnetChildArray noChildren;
    swap(children_, noChildren);
    owner_ = nullptr;
    if (storage_ != nullptr) --storage_->live_;
}

// ---- ZUN_rnet ----

ZUN_rnet::~ZUN_rnet() {
    // Only records this network still owns are released; records adopted into a component belong
    // to that component.
    for (ZUN_rnetNode* record : nodes_)
        if (record->owner_ == this) record->Release();
}

int ZUN_rnet::IndexOf(const ZUN_rnetNode* record) const {
    for (int i = 0; i < nodes_.GetSize(); ++i)
        if (nodes_[i] == record) return i;
    return -1;
}

int ZUN_rnet::GetBuildSize() const { return storage_ ? storage_->GetCapacity() : 0; }

void ZUN_rnet::ClearMarks() {
    for (ZUN_rnetNode* record : nodes_) record->mark_ = ZUN_RNET_MARK_NONE;
}

// Setting the size to n and back to the count makes room for later Add calls while keeping the
// count.
void ZUN_rnet::Reserve(int n) {
    const int count = nodes_.GetSize();
    if (n <= count) return;
    nodes_.SetSize(n);
    nodes_.SetSize(count);
}

// A component starts without a block and takes its block from the network that owned the first
// record it adopts. That source network keeps no claim on the record, since its owner_ now points
// here.
void ZUN_rnet::Adopt(ZUN_rnetNode* record) {
    if (!storage_ && record->storage_ != nullptr) {
        // The block is shared with the reduced network the record comes from.
        const ZUN_rnet* from = record->owner_;
        if (from != nullptr) storage_ = from->storage_;
    }
    record->owner_ = this;
    nodes_.Add(record);
}

// Survivors are compacted in place in their old order; marked records owned here are also
// released.
void ZUN_rnet::RemoveMarked(int mark) {
    int kept = 0;
    for (int i = 0; i < nodes_.GetSize(); ++i) {
        ZUN_rnetNode* record = nodes_[i];
        if (record->mark_ == mark) {
            if (record->owner_ == this) record->Release();
        } else {
            nodes_[kept++] = record;
        }
    }
    nodes_.SetSize(kept);
}

void ZUN_rnet::Clear() {
    for (ZUN_rnetNode* record : nodes_)
        if (record->owner_ == this) record->Release();
    nodes_.Flush();
    storage_.reset();
}

// ---- ZUN_rnetList ----

ZUN_rnetList::~ZUN_rnetList() {
    for (ZUN_rnet* component : components_) delete component;
}

void ZUN_rnetList::Append(std::unique_ptr<ZUN_rnet> component) {
    // Room first, so that the component is never held by nobody.
    components_.Add(nullptr);
    components_[components_.GetSize() - 1] = component.release();
}

// The component is deleted at once and its slot is set to null, so the other indices stay put
// inside a loop. An out-of-range index is ignored, and RemoveReleased compacts the list later.
void ZUN_rnetList::ReleaseComponent(int index) {
    if (index < 0 || index >= components_.GetSize()) return;
    std::unique_ptr<ZUN_rnet> component(components_[index]);
    components_[index] = nullptr;
}

void ZUN_rnetList::RemoveReleased() {
    int kept = 0;
    for (int i = 0; i < components_.GetSize(); ++i)
        if (components_[i] != nullptr) components_[kept++] = components_[i];
    components_.SetSize(kept);
}
