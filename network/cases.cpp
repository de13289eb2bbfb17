/*
 * Keeps the evidence and target nodes of named cases of a network and keeps that evidence
 * consistent with the network's nodes. Each ZUN_case holds one record per node, and each record
 * holds entries sorted by slice with at most one per slice. Ordinary evidence lives at slice 0,
 * while plate nodes may also carry entries at later slices. Every entry is checked against the
 * node's current definition before it is stored. ZUN_caseManager owns the cases, and while
 * tracking_ is set it passes each network edit (outcome inserted, deleted or reordered, node or
 * temporal type changed, node deleted) to every case so stored outcomes, likelihoods and records
 * follow the change.
 */
#include "network/cases.h"

#include <algorithm>
#include <utility>

#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Position of the entry of a slice in entries sorted by slice, or where it
// would be inserted (entries: a const or mutable entry vector).
template <typename Entries>
auto SliceSlot(Entries& entries, int slice) {
    // Needs entries sorted by slice, and returns the first entry whose slice is not below the one
    // asked. With slices {0, 2, 5}, slice 3 gives the entry of 5 and slice 2 gives the entry of 2.
    return std::lower_bound(entries.begin(), entries.end(), slice,
                            [](const ZUN_caseEntry& entry, int s) { return entry.slice < s; });
}

template <typename Items, typename Predicate>
void EraseIf(std::vector<Items>& items, Predicate predicate) {
    // Erase-remove idiom: remove_if packs the kept items to the front, and erase cuts off the
    // rest.
    items.erase(std::remove_if(items.begin(), items.end(), predicate), items.end());
}

// Creates or replaces the entry of entry.slice.
void PutEntry(std::vector<ZUN_caseEntry>& entries, ZUN_caseEntry entry) {
    // Keeps the vector sorted with one entry per slice. Putting slice 2 into {0, 4} gives {0, 2,
    // 4}, and putting slice 4 again overwrites that entry whatever its kind was.
    auto slot = SliceSlot(entries, entry.slice);
    if (slot != entries.end() && slot->slice == entry.slice) {
        *slot = std::move(entry);
    } else {
        entries.insert(slot, std::move(entry));
    }
}

// Only the fields of the entry's kind are set; the others keep their defaults.
ZUN_caseEntry OutcomeEntry(int slice, int outcome) {
    ZUN_caseEntry entry;
    entry.kind = ZUN_CASE_OUTCOME;
    entry.outcome = outcome;
    entry.slice = slice;
    return entry;
}

ZUN_caseEntry ValueEntry(int slice, double value) {
    ZUN_caseEntry entry;
    entry.kind = ZUN_CASE_VALUE;
    entry.value = value;
    entry.slice = slice;
    return entry;
}

ZUN_caseEntry VirtualEntry(int slice, const std::vector<double>& likelihoods) {
    ZUN_caseEntry entry;
    entry.kind = ZUN_CASE_VIRTUAL;
    entry.likelihoods = likelihoods;
    entry.slice = slice;
    return entry;
}

bool IsDiscrete(const ZUN_nodeDef& definition) { return (definition.GetType() & ZUN_TYPE_BIT_DISCRETE) != 0; }

// A discrete definition with at least two outcomes and interval bounds.
bool IsDiscreteWithIntervals(const ZUN_nodeDef& definition) {
    // Value evidence on a discrete node needs interval bounds to place the value, which CheckValue
    // relies on.
    return IsDiscrete(definition) && definition.GetNumberOfOutcomes() >= 2 && definition.HasIntervals();
}

}  // namespace

// ---------------------------------------------------------------- ZUN_case

ZUN_case::ZUN_case(ZUN_network* network) : network_(network) {}

// Copies the evidence, targets and name but binds the copy to the given network, without checking
// the name against cases already held there.
ZUN_case::ZUN_case(const ZUN_case& other, ZUN_network* network)
    : network_(network),
      name_(other.name_),
      description_(other.description_),
      category_(other.category_),
      created_(other.created_),
      modified_(other.modified_),
      targets_(other.targets_),
      records_(other.records_) {}

// Returns ZUN_ILLEGAL_IDENTIFIER for an empty name and ZUN_DUPLICATED_IDENTIFIER when another case
// of the network holds the name. Giving a case its own name again succeeds, and without a network
// no uniqueness check is made.
int ZUN_case::SetName(const std::string& name) {
    if (name.empty()) return ZUN_ILLEGAL_IDENTIFIER;
    if (network_ != nullptr) {
        const ZUN_case* holder = network_->Cases().FindCaseByName(name);
        if (holder != nullptr && holder != this) return ZUN_DUPLICATED_IDENTIFIER;
    }
    name_ = name;
    return 0;
}

// Without a network every node counts as invalid, so every evidence call on such a case fails with
// ZUN_OUT_OF_RANGE.
bool ZUN_case::IsValidNode(int node) const { return network_ != nullptr && network_->IsValidNodeHandle(node); }

bool ZUN_case::IsPlateNode(int node) const {
    return IsValidNode(node) && network_->GetTemporalType(node) == ZUN_TEMPORAL_PLATE;
}

// Returns ZUN_WRONG_NODE_TYPE when the node or its definition is missing. CheckOutcome then sees a
// negative count, so every outcome fails as out of range.
int ZUN_case::OutcomeCount(int node) const {
    const ZUN_node* record = network_->GetNode(node);
    const ZUN_nodeDef* definition = record != nullptr ? record->GetDefinition() : nullptr;
    if (definition == nullptr) return ZUN_WRONG_NODE_TYPE;
    return definition->GetNumberOfOutcomes();
}

int ZUN_case::CheckOutcome(int node, int outcome) const {
    return outcome >= 0 && outcome < OutcomeCount(node) ? ZUN_OK : ZUN_OUT_OF_RANGE;
}

// Value evidence is accepted only on equation nodes and on discrete nodes with at least two
// outcomes and interval bounds.
int ZUN_case::CheckValue(int node) const {
    const ZUN_nodeDef* definition = network_->GetNode(node)->GetDefinition();
    if (definition == nullptr) return ZUN_WRONG_NODE_TYPE;
    if (definition->GetType() == ZUN_EQUATION || IsDiscreteWithIntervals(*definition)) return 0;
    return ZUN_WRONG_NODE_TYPE;
}

// Likelihoods need a discrete node with at least two outcomes and exactly one value per outcome,
// so a 3-outcome node takes 3 values.
int ZUN_case::CheckLikelihoods(int node, const std::vector<double>& likelihoods) const {
    const ZUN_nodeDef* definition = network_->GetNode(node)->GetDefinition();
    if (definition == nullptr || !IsDiscrete(*definition)) return ZUN_WRONG_NODE_TYPE;
    const int count = definition->GetNumberOfOutcomes();
    if (count < 2 || static_cast<int>(likelihoods.size()) != count) return ZUN_WRONG_NODE_TYPE;
    return 0;
}

int ZUN_case::CheckEntry(int node, const ZUN_caseEntry& entry) const {
    // Any kind other than outcome and value is checked as virtual evidence.
    switch (entry.kind) {
        case ZUN_CASE_OUTCOME: return CheckOutcome(node, entry.outcome);
        case ZUN_CASE_VALUE: return CheckValue(node);
        default: return CheckLikelihoods(node, entry.likelihoods);
    }
}

ZUN_caseRecord* ZUN_case::FindRecordOf(int node) {
    // The non-const lookup reuses the const one and casts the result back, so both share one
    // search.
    return const_cast<ZUN_caseRecord*>(std::as_const(*this).FindRecordOf(node));
}

const ZUN_caseRecord* ZUN_case::FindRecordOf(int node) const {
    for (const ZUN_caseRecord& record : records_) {
        if (record.node == node) return &record;
    }
    return nullptr;
}

// Returns a position in records_, which is in the order the records were first made, or
// ZUN_INVALID_VALUE.
int ZUN_case::FindRecord(int node) const {
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].node == node) return static_cast<int>(i);
    }
    return ZUN_INVALID_VALUE;
}

// The reference points into records_, and the push_back can move the vector, so earlier pointers
// to records may no longer be valid after this call.
ZUN_caseRecord& ZUN_case::RecordFor(int node) {
    if (ZUN_caseRecord* record = FindRecordOf(node)) return *record;
    ZUN_caseRecord added;
    added.node = node;
    records_.push_back(std::move(added));
    return records_.back();
}

void ZUN_case::EraseRecordOf(int node) {
    EraseIf(records_, [node](const ZUN_caseRecord& record) { return record.node == node; });
}

// The checks run in order: node valid, no existing record unless replace is set, entry fits the
// node. Only then is the slice forced to 0. With replace, only the slice-0 entry is overwritten
// and later slices stay.
int ZUN_case::StoreSliceZero(int node, ZUN_caseEntry entry, bool replace) {
    if (!IsValidNode(node)) return ZUN_OUT_OF_RANGE;
    // Any record blocks a new add, including one that holds only later-slice entries of a plate
    // node.
    if (FindRecordOf(node) != nullptr && !replace) return ZUN_DUPLICATED_IDENTIFIER;
    const int status = CheckEntry(node, entry);
    if (status != 0) return status;
    entry.slice = 0;
    PutEntry(RecordFor(node).entries, std::move(entry));
    return 0;
}

int ZUN_case::AddEvidence(int node, int outcome) { return StoreSliceZero(node, OutcomeEntry(0, outcome), false); }

int ZUN_case::AddContEvidence(int node, double value) { return StoreSliceZero(node, ValueEntry(0, value), false); }

int ZUN_case::AddVirtualEvidence(int node, const std::vector<double>& likelihoods) {
    return StoreSliceZero(node, VirtualEntry(0, likelihoods), false);
}

int ZUN_case::ReplaceContEvidence(int node, double value) {
    return StoreSliceZero(node, ValueEntry(0, value), true);
}

// Only plate nodes take evidence by slice. An existing entry of the same slice is replaced
// whatever its kind.
int ZUN_case::StoreSlice(int node, ZUN_caseEntry entry) {
    if (!IsValidNode(node)) return ZUN_OUT_OF_RANGE;
    if (!IsPlateNode(node)) return ZUN_WRONG_NODE_TYPE;
    if (entry.slice < 0) return ZUN_OUT_OF_RANGE;
    const int status = CheckEntry(node, entry);
    if (status != 0) return status;
    PutEntry(RecordFor(node).entries, std::move(entry));
    return 0;
}

int ZUN_case::AddTemporalEvidence(int node, int slice, int outcome) {
    return StoreSlice(node, OutcomeEntry(slice, outcome));
}

int ZUN_case::AddTemporalContEvidence(int node, int slice, double value) {
    return StoreSlice(node, ValueEntry(slice, value));
}

int ZUN_case::AddTemporalVirtualEvidence(int node, int slice, const std::vector<double>& likelihoods) {
    return StoreSlice(node, VirtualEntry(slice, likelihoods));
}

// Replaces the node's whole record. Every item is validated first, so a failure leaves the record
// unchanged. When several lists name the same slice, the later list wins because PutEntry
// overwrites: an outcome and a value both at slice 2 leave the value.
int ZUN_case::SetTemporalEvidence(int node, const OutcomeList& outcomes, const ValueList& values,
                                  const LikelihoodList& likelihoods) {
    if (!IsValidNode(node)) return ZUN_OUT_OF_RANGE;
    if (!IsPlateNode(node)) return ZUN_WRONG_NODE_TYPE;

    // Every item is checked before anything is stored.
    for (const auto& item : outcomes) {
        // A negative slice and an outcome outside the node's range both report ZUN_OUT_OF_RANGE.
        if (item.first < 0 || CheckOutcome(node, item.second) != 0) return ZUN_OUT_OF_RANGE;
    }
    for (const auto& item : values) {
        if (item.first < 0) return ZUN_OUT_OF_RANGE;
    }
    for (const auto& item : likelihoods) {
        if (item.first < 0) return ZUN_OUT_OF_RANGE;
    }
    // CheckValue depends only on the node, so one call covers every value item.
    if (!values.empty()) {
        const int status = CheckValue(node);
        if (status != 0) return status;
    }
    for (const auto& item : likelihoods) {
        const int status = CheckLikelihoods(node, item.second);
        if (status != 0) return status;
    }

    std::vector<ZUN_caseEntry> entries;
    for (const auto& item : outcomes) PutEntry(entries, OutcomeEntry(item.first, item.second));
    for (const auto& item : values) PutEntry(entries, ValueEntry(item.first, item.second));
    for (const auto& item : likelihoods) PutEntry(entries, VirtualEntry(item.first, item.second));

    // Empty lists clear the node's evidence instead of leaving an empty record.
    if (entries.empty()) {
        EraseRecordOf(node);
        return 0;
    }
    RecordFor(node).entries = std::move(entries);
    return 0;
}

int ZUN_case::RemoveEvidence(int node) {
    if (!IsValidNode(node)) return ZUN_OUT_OF_RANGE;
    EraseRecordOf(node);
    return 0;
}

// Evidence index i follows records_, the order in which nodes first received evidence.
int ZUN_case::GetEvidenceNode(int i) const {
    if (i < 0 || i >= GetEvidenceCount()) return ZUN_OUT_OF_RANGE;
    return records_[i].node;
}

namespace {

// Record i's node and its slice-0 entry: ZUN_OUT_OF_RANGE for a bad index, ZUN_NO_ITEM when the
// record has no slice-0 entry, ZUN_WRONG_NODE_TYPE for one of another kind.
int SliceZeroEntry(const std::vector<ZUN_caseRecord>& records, int i, int kind, int& node,
                   const ZUN_caseEntry*& entry) {
    // Because entries are sorted by slice, a slice-0 entry can only be the front one. The node is
    // reported for any valid index, even when no entry of the asked kind is found.
    if (i < 0 || i >= static_cast<int>(records.size())) return ZUN_OUT_OF_RANGE;
    const ZUN_caseRecord& record = records[static_cast<size_t>(i)];
    node = record.node;
    if (record.entries.empty() || record.entries.front().slice != 0) return ZUN_NO_ITEM;
    if (record.entries.front().kind != kind) return ZUN_WRONG_NODE_TYPE;
    entry = &record.entries.front();
    return 0;
}

}  // namespace

int ZUN_case::GetEvidence(int i, int& node, int& outcome) const {
    const ZUN_caseEntry* entry = nullptr;
    const int status = SliceZeroEntry(records_, i, ZUN_CASE_OUTCOME, node, entry);
    // On failure the outcome argument is left untouched, and so are the value and likelihoods in
    // the two calls below.
    if (status == 0) outcome = entry->outcome;
    return status;
}

int ZUN_case::GetContEvidence(int i, int& node, double& value) const {
    const ZUN_caseEntry* entry = nullptr;
    const int status = SliceZeroEntry(records_, i, ZUN_CASE_VALUE, node, entry);
    if (status == 0) value = entry->value;
    return status;
}

int ZUN_case::GetVirtualEvidence(int i, int& node, std::vector<double>& likelihoods) const {
    const ZUN_caseEntry* entry = nullptr;
    const int status = SliceZeroEntry(records_, i, ZUN_CASE_VIRTUAL, node, entry);
    if (status == 0) likelihoods = entry->likelihoods;
    return status;
}

int ZUN_case::GetTemporalEvidence(int i, int& node, OutcomeList& outcomes, ValueList& values,
                                  LikelihoodList& likelihoods) const {
    // The node is set before the plate check, so a caller sees which node failed. The lists come
    // out in slice order because the entries are sorted.
    if (i < 0 || i >= GetEvidenceCount()) return ZUN_OUT_OF_RANGE;
    const ZUN_caseRecord& record = records_[i];
    node = record.node;
    if (!IsPlateNode(record.node)) return ZUN_WRONG_NODE_TYPE;
    outcomes.clear();
    values.clear();
    likelihoods.clear();
    for (const ZUN_caseEntry& entry : record.entries) {
        switch (entry.kind) {
            case ZUN_CASE_OUTCOME: outcomes.emplace_back(entry.slice, entry.outcome); break;
            case ZUN_CASE_VALUE: values.emplace_back(entry.slice, entry.value); break;
            default: likelihoods.emplace_back(entry.slice, entry.likelihoods); break;
        }
    }
    return 0;
}

namespace {

bool HasEntryOfKind(const ZUN_caseRecord* record, int slice, int kind) {
    if (record == nullptr) return false;
    // Binary search, which relies on the record's entries staying sorted by slice.
    const auto slot = SliceSlot(record->entries, slice);
    return slot != record->entries.end() && slot->slice == slice && slot->kind == kind;
}

}  // namespace

bool ZUN_case::IsTemporalEvidence(int node, int slice) const {
    return HasEntryOfKind(FindRecordOf(node), slice, ZUN_CASE_OUTCOME);
}

bool ZUN_case::IsTemporalContEvidence(int node, int slice) const {
    return HasEntryOfKind(FindRecordOf(node), slice, ZUN_CASE_VALUE);
}

int ZUN_case::AddTarget(int node) {
    // Adding a node that is already a target still returns 0 and does not add a duplicate.
    if (!IsValidNode(node)) return ZUN_OUT_OF_RANGE;
    if (!IsTarget(node)) targets_.push_back(node);
    return 0;
}

// Returns the node's position in the target list, or ZUN_INVALID_VALUE.
int ZUN_case::FindTarget(int node) const {
    const auto found = std::find(targets_.begin(), targets_.end(), node);
    if (found == targets_.end()) return ZUN_INVALID_VALUE;
    return static_cast<int>(found - targets_.begin());
}

void ZUN_case::RemoveTarget(int node) {
    const auto found = std::find(targets_.begin(), targets_.end(), node);
    if (found != targets_.end()) targets_.erase(found);
}

// Outcome entries at or after pos move up one, so with pos 1 outcome 2 becomes 3 while outcome 0
// stays. Virtual entries get a zero likelihood inserted at pos, and pos equal to their size
// appends it.
void ZUN_case::OnOutcomeInserted(int node, int pos) {
    ZUN_caseRecord* record = FindRecordOf(node);
    if (record == nullptr) return;
    for (ZUN_caseEntry& entry : record->entries) {
        if (entry.kind == ZUN_CASE_OUTCOME && entry.outcome >= pos) {
            ++entry.outcome;
        } else if (entry.kind == ZUN_CASE_VIRTUAL && pos >= 0 &&
                   pos <= static_cast<int>(entry.likelihoods.size())) {
            entry.likelihoods.insert(entry.likelihoods.begin() + pos, 0.0);
        }
    }
}

// Entries naming the deleted outcome are dropped, higher outcomes move down one and the likelihood
// at pos is removed. A record left with no entries is erased.
void ZUN_case::OnOutcomeDeleted(int node, int pos) {
    ZUN_caseRecord* record = FindRecordOf(node);
    if (record == nullptr) return;
    std::vector<ZUN_caseEntry>& entries = record->entries;
    EraseIf(entries,
            [pos](const ZUN_caseEntry& entry) { return entry.kind == ZUN_CASE_OUTCOME && entry.outcome == pos; });
    for (ZUN_caseEntry& entry : entries) {
        if (entry.kind == ZUN_CASE_OUTCOME && entry.outcome > pos) {
            --entry.outcome;
        } else if (entry.kind == ZUN_CASE_VIRTUAL && pos >= 0 &&
                   pos < static_cast<int>(entry.likelihoods.size())) {
            entry.likelihoods.erase(entry.likelihoods.begin() + pos);
        }
    }
    if (entries.empty()) EraseRecordOf(node);
}

// order[k] is the old index of the outcome now at position k. With order {2, 0, 1}, recorded
// outcome 0 becomes 1, and the likelihoods {a, b, c} become {c, a, b}. An order that is not a
// permutation is ignored, and likelihood lists of another length are left as they are.
void ZUN_case::OnOutcomesReordered(int node, const ZUN_intArray& order) {
    ZUN_caseRecord* record = FindRecordOf(node);
    if (record == nullptr) return;
    if (!order.IsPermutation()) return;
    const int n = order.GetSize();
    for (ZUN_caseEntry& entry : record->entries) {
        if (entry.kind == ZUN_CASE_OUTCOME) {
            // The recorded outcome moves to the position that now holds it.
            for (int k = 0; k < n; ++k) {
                if (order[k] == entry.outcome) {
                    entry.outcome = k;
                    break;
                }
            }
        } else if (entry.kind == ZUN_CASE_VIRTUAL && static_cast<int>(entry.likelihoods.size()) == n) {
            std::vector<double> permuted(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) permuted[k] = entry.likelihoods[order[k]];
            entry.likelihoods = std::move(permuted);
        }
    }
}

// With no definition the whole record is dropped. A node turned into an equation keeps only its
// value entries. A change from equation to discrete with intervals keeps the record, since the
// values still fit. Every other change drops all evidence of the node.
void ZUN_case::OnNodeTypeChanged(int node, int oldType) {
    ZUN_caseRecord* record = FindRecordOf(node);
    if (record == nullptr) return;
    const ZUN_node* nodeRecord = network_ != nullptr ? network_->GetNode(node) : nullptr;
    const ZUN_nodeDef* definition = nodeRecord != nullptr ? nodeRecord->GetDefinition() : nullptr;
    if (definition == nullptr) {
        EraseRecordOf(node);
        return;
    }
    if (definition->GetType() == ZUN_EQUATION) {
        EraseIf(record->entries, [](const ZUN_caseEntry& entry) { return entry.kind != ZUN_CASE_VALUE; });
        if (record->entries.empty()) EraseRecordOf(node);
        return;
    }
    if (oldType == ZUN_EQUATION && IsDiscreteWithIntervals(*definition)) return;
    EraseRecordOf(node);
}

void ZUN_case::OnTemporalTypeChanged(int node, int oldType) {
    // Acts only when a plate node stops being one: entries beyond slice 0 are removed, and so is a
    // record left empty.
    if (oldType != ZUN_TEMPORAL_PLATE || IsPlateNode(node)) return;
    ZUN_caseRecord* record = FindRecordOf(node);
    if (record == nullptr) return;
    EraseIf(record->entries, [](const ZUN_caseEntry& entry) { return entry.slice != 0; });
    if (record->entries.empty()) EraseRecordOf(node);
}

void ZUN_case::OnNodeDeleted(int node) {
    EraseRecordOf(node);
    RemoveTarget(node);
}

// --------------------------------------------------------- ZUN_caseManager

ZUN_caseManager::ZUN_caseManager(ZUN_network* network) : network_(network) {}

// Deep-copies every case and binds each copy to the new network. The tracking flag is copied too.
ZUN_caseManager::ZUN_caseManager(const ZUN_caseManager& other, ZUN_network* network)
    : network_(network), tracking_(other.tracking_) {
    cases_.reserve(other.cases_.size());
    for (const auto& source : other.cases_) cases_.push_back(std::make_unique<ZUN_case>(*source, network));
}

ZUN_caseManager::~ZUN_caseManager() = default;

template <typename Edit>
void ZUN_caseManager::PassOn(Edit edit) {
    if (!tracking_) return;
    for (auto& c : cases_) edit(*c);
}

ZUN_case* ZUN_caseManager::AddCase(const std::string& name) {
    // Returns nullptr for an empty or already used name. The new case is bound to the manager's
    // network.
    if (name.empty() || FindCase(name) >= 0) return nullptr;
    auto added = std::make_unique<ZUN_case>(network_);
    if (added->SetName(name) != 0) return nullptr;
    cases_.push_back(std::move(added));
    return cases_.back().get();
}

ZUN_case* ZUN_caseManager::GetCase(int i) const {
    // Out-of-range indices, including FindCase's -1, give nullptr, which is why FindCaseByName can
    // pass FindCase's result straight through.
    return i >= 0 && i < GetNumberOfCases() ? cases_[static_cast<size_t>(i)].get() : nullptr;
}

int ZUN_caseManager::FindCase(const std::string& name) const {
    for (size_t i = 0; i < cases_.size(); ++i) {
        if (cases_[i]->GetName() == name) return static_cast<int>(i);
    }
    return -1;
}

ZUN_case* ZUN_caseManager::FindCaseByName(const std::string& name) const { return GetCase(FindCase(name)); }

int ZUN_caseManager::DeleteCase(int i) {
    if (i < 0 || i >= GetNumberOfCases()) return ZUN_OUT_OF_RANGE;
    // Destroys the case, so pointers to it are no longer valid, and later cases move down one
    // index.
    cases_.erase(cases_.begin() + i);
    return 0;
}

void ZUN_caseManager::DeleteAllCases() { cases_.clear(); }

void ZUN_caseManager::OnOutcomeInserted(int node, int pos) {
    PassOn([&](ZUN_case& c) { c.OnOutcomeInserted(node, pos); });
}

void ZUN_caseManager::OnOutcomeDeleted(int node, int pos) {
    PassOn([&](ZUN_case& c) { c.OnOutcomeDeleted(node, pos); });
}

void ZUN_caseManager::OnOutcomesReordered(int node, const ZUN_intArray& order) {
    PassOn([&](ZUN_case& c) { c.OnOutcomesReordered(node, order); });
}

void ZUN_caseManager::OnNodeTypeChanged(int node, int oldType) {
    PassOn([&](ZUN_case& c) { c.OnNodeTypeChanged(node, oldType); });
}

void ZUN_caseManager::OnTemporalTypeChanged(int node, int oldType) {
    PassOn([&](ZUN_case& c) { c.OnTemporalTypeChanged(node, oldType); });
}

void ZUN_caseManager::OnNodeDeleted(int node) {
    PassOn([&](ZUN_case& c) { c.OnNodeDeleted(node); });
}
