// The discrete definition base: construction and every edit of the outcome
// list with its notifications (own hook, network hooks, then the children).
#include "defs/discDef.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/identifiers.h"
#include "core/status.h"
#include "defs/discreteValues.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"

ZUN_discDef::ZUN_discDef(ZUN_network* network, int handle, ZUN_idArray outcomeIds)
    : ZUN_nodeDef(network, handle), outcomeIds_(std::move(outcomeIds)) {}

// The value array and the info block are copied, so the new definition owns its own and never the
// lender's.
ZUN_discDef::ZUN_discDef(const ZUN_nodeDefParts& parts) : ZUN_nodeDef(parts) {
    if (parts.GetOutcomeIds() != nullptr) {
        outcomeIds_ = *parts.GetOutcomeIds();
    } else {
        // A record without ids yields two outcomes named State0 and State1.
        outcomeIds_ = MakeDefaultIds("State");
    }
    if (parts.GetOutcomeValues() != nullptr) values_ = std::make_unique<ZUN_doubleArray>(*parts.GetOutcomeValues());
    if (parts.GetOutcomeInfo() != nullptr) info_ = std::make_unique<ZUN_outcomeInfoBlock>(*parts.GetOutcomeInfo());
}

ZUN_discDef::ZUN_discDef(const ZUN_discDef& other, ZUN_network* target)
    : ZUN_nodeDef(other, target), outcomeIds_(other.outcomeIds_) {
    // Deep copies: the clone's values and info are independent of the source's.
    if (other.values_) values_ = std::make_unique<ZUN_doubleArray>(*other.values_);
    if (other.info_) info_ = std::make_unique<ZUN_outcomeInfoBlock>(*other.info_);
}

ZUN_discDef::~ZUN_discDef() = default;

namespace {

ZUN_idArray NumberedIds(const char* prefix) {
    ZUN_idArray ids;
    ids.AddNumbered(prefix, 0);
    ids.AddNumbered(prefix, 1);
    return ids;
}

}  // namespace

// Nearly every new definition starts with the "State" ids, so those are made
// once and copied.
ZUN_idArray ZUN_discDef::MakeDefaultIds(const char* prefix) {
    // Built once on first call as a function-local static. Any other prefix builds a fresh pair on
    // every call.
    static const ZUN_idArray stateIds = NumberedIds("State");
    return prefix != nullptr && std::strcmp(prefix, "State") == 0 ? stateIds : NumberedIds(prefix);
}

bool ZUN_discDef::IsNodeOfNetwork() const {
    const ZUN_network* network = GetNetwork();
    return network != nullptr && network->GetNode(GetHandle()) != nullptr;
}

std::unique_ptr<ZUN_nodeVal> ZUN_discDef::CreateValue() const {
    return std::make_unique<ZUN_beliefVector>(GetNetwork(), GetHandle());
}

std::unique_ptr<ZUN_nodeVal> ZUN_discDef::CreateValue(const ZUN_evidenceRecord& record) const {
    return std::make_unique<ZUN_beliefVector>(record, *this);
}

bool ZUN_discDef::IsOutcomeSetFixed() const { return false; }
const char* ZUN_discDef::GetDefaultOutcomePrefix() const { return "State"; }
int ZUN_discDef::OnOutcomeInserted(int) { return 0; }
int ZUN_discDef::OnOutcomeRemoved(int) { return 0; }
bool ZUN_discDef::RemapOutcomeTable(const std::vector<int>&) { return false; }
int ZUN_discDef::OnOutcomesReordered(const ZUN_intArray&) { return 0; }

bool ZUN_discDef::HasOutcomeIds() const {
    // Only the first id is tested.
    const char* first = outcomeIds_.GetString(0);
    return first != nullptr && first[0] != '\0';
}

int ZUN_discDef::GetParts(ZUN_nodeDefParts& parts) {
    // The pointers stay owned by this definition; values and info are null when the node has none.
    parts.LendOutcomeIds(&outcomeIds_);
    parts.LendOutcomeValues(values_.get());
    parts.LendOutcomeInfo(info_.get());
    return 0;
}

ZUN_outcomeInfoBlock& ZUN_discDef::EnsureInfoBlock() {
    // Made on first need, with one default record per current outcome.
    if (!info_) info_ = std::make_unique<ZUN_outcomeInfoBlock>(GetNumberOfOutcomes());
    return *info_;
}

template <typename Tell>
int ZUN_discDef::NotifyChildren(Tell tell) {
    // The loop runs over its own copy of the child list.
    const ZUN_intArray children = GetChildren();
    for (int child : children) {
        const int status = tell(*GetNodeDefinition(child));
        if (status != 0) return status;
    }
    return 0;
}

int ZUN_discDef::NotifyChildrenOutcomeAdded(int pos) {
    return NotifyChildren([this, pos](ZUN_nodeDef& child) { return child.OnParentOutcomeAdded(GetHandle(), pos); });
}

int ZUN_discDef::NotifyChildrenOutcomeRemoved(int pos) {
    return NotifyChildren([this, pos](ZUN_nodeDef& child) { return child.OnParentOutcomeRemoved(GetHandle(), pos); });
}

int ZUN_discDef::NotifyChildrenOutcomesReordered(const ZUN_intArray& order) {
    return NotifyChildren(
        [this, &order](ZUN_nodeDef& child) { return child.OnParentOutcomesReordered(GetHandle(), order); });
}

// Appending is an insert at the end, so both share the checks and notifications.
int ZUN_discDef::AddOutcome(const char* id) { return InsertOutcome(GetNumberOfOutcomes(), id); }

int ZUN_discDef::InsertOutcome(int pos, const char* id) {
    if (IsOutcomeSetFixed()) return ZUN_WRONG_NODE_TYPE;
    const int oldCount = GetNumberOfOutcomes();
    // pos may equal the count, which appends.
    if (pos < 0 || pos > oldCount) return ZUN_OUT_OF_RANGE;
    // An id the node already has would make two outcomes one name: refused, as a rename to it is.
    if (id != nullptr && *id != '\0' && outcomeIds_.FindString(id) >= 0) return ZUN_OUT_OF_RANGE;

    // The guard lives until the function returns, early returns included.
    ZUN_changeGuard guard(*GetNetwork(), true);
    // Read before the ids change: intervals and point values are told apart by the array size
    // against the outcome count, which the insert changes.
    const bool hadIntervals = HasIntervals();
    const bool hadPointValues = HasPointValues();

    // A refused name is replaced by prefix + old count, or the next number whose id is free.
    if (outcomeIds_.Insert(pos, id) != 0) {
        char name[ZUN_idArray::kNumberedIdCapacity];
        MakeFreeDefaultId(outcomeIds_, oldCount, name);
        outcomeIds_.InsertNumbered(name, -1, pos);
    }

    if (info_) {
        info_->records.insert(info_->records.begin() + pos, ZUN_outcomeInfo());
        // A default outcome at or after pos moves up with its outcome.
        if (info_->defaultOutcome >= pos) ++info_->defaultOutcome;
    }
    if (hadIntervals) {
        // Splits interval pos at its midpoint; appending splits the last one.
        ZUN_doubleArray& bounds = *values_;
        // Example: bounds {0, 10, 20} and an insert at 0 gives k = 1 and a new bound 5, so {0, 5,
        // 10, 20}. Appending at 2 gives k = 2 and bound 15, so {0, 10, 15, 20}, and the new last
        // outcome is [15, 20].
        const int k = pos < oldCount ? pos + 1 : oldCount;
        InsertEntry(bounds, k, (bounds[k - 1] + bounds[k]) * 0.5);
    } else if (hadPointValues) {
        // The new outcome's point value is 0.0.
        InsertEntry(*values_, pos, 0.0);
    }

    // Order: the own table first, then the network, then each child, then propagation. A failure
    // returns with the earlier steps already done.
    int status = OnOutcomeInserted(pos);
    if (status != 0) return status;
    GetNetwork()->OnOutcomeInserted(GetHandle(), pos);
    status = NotifyChildrenOutcomeAdded(pos);
    if (status != 0) return status;
    GetNetwork()->PropagateAfterDefinitionChange(GetHandle(), ZUN_CHANGE_OUTCOMES);
    return 0;
}

int ZUN_discDef::RemoveOutcome(int pos) {
    if (IsOutcomeSetFixed()) return ZUN_WRONG_NODE_TYPE;
    const int oldCount = GetNumberOfOutcomes();
    // The count never drops below two. A bad pos is refused by DeleteString below, before anything
    // else changes.
    if (oldCount == 2) return ZUN_OUT_OF_RANGE;

    ZUN_changeGuard guard(*GetNetwork(), true);
    const bool hadIntervals = HasIntervals();
    const bool hadPointValues = HasPointValues();

    if (outcomeIds_.DeleteString(pos) != 0) return ZUN_OUT_OF_RANGE;

    if (info_) {
        info_->records.erase(info_->records.begin() + pos);
        if (info_->defaultOutcome == pos) {
            // Removing the default outcome leaves no default (-1).
            info_->defaultOutcome = -1;
        } else if (info_->defaultOutcome > pos) {
            --info_->defaultOutcome;
        }
    }
    if (hadIntervals) {
        // The removed range joins the next interval, or the previous one for the last outcome.
        values_->RemoveAt(pos == oldCount - 1 ? oldCount - 1 : pos + 1);
    } else if (hadPointValues) {
        values_->RemoveAt(pos);
    }

    int status = OnOutcomeRemoved(pos);
    if (status != 0) return status;
    GetNetwork()->OnOutcomeDeleted(GetHandle(), pos);
    status = NotifyChildrenOutcomeRemoved(pos);
    if (status != 0) return status;
    GetNetwork()->PropagateAfterDefinitionChange(GetHandle(), ZUN_CHANGE_OUTCOMES);
    return 0;
}

int ZUN_discDef::RenameOutcome(int pos, const char* id) {
    if (IsOutcomeSetFixed()) return ZUN_WRONG_NODE_TYPE;
    // Only the id changes; neither the network nor the children are told.
    return outcomeIds_.SetString(pos, id) == 0 ? ZUN_OK : ZUN_OUT_OF_RANGE;
}

namespace {

// A name made an identifier as MakeNumberedId makes it without a number ('x'
// for an empty name, else repaired in place), but never cut, so a long id
// renames as it would one by one.
void AddRenamed(ZUN_idArray& ids, const char* name) {
    // A null or empty name becomes "x"; MakeValidIdentifier repairs any other name in place.
    std::string id = name == nullptr || *name == '\0' ? "x" : name;
    MakeValidIdentifier(id);
    ids.Add(id.c_str());
}

}  // namespace

// A list whose identifiers repeat one is refused (ZUN_OUT_OF_RANGE), the
// outcomes unchanged, since outcomes are told apart by their ids.
int ZUN_discDef::RenameOutcomes(const ZUN_stringArray& ids) {
    if (IsOutcomeSetFixed()) return ZUN_WRONG_NODE_TYPE;
    if (ids.GetSize() != GetNumberOfOutcomes()) return ZUN_OUT_OF_RANGE;
    ZUN_idArray renamed;
    for (int i = 0; i < ids.GetSize(); ++i) AddRenamed(renamed, ids.GetString(i));
    // Checked after repair, so two different names that repair to the same id are refused too.
    if (renamed.FindRepeatedString() >= 0) return ZUN_OUT_OF_RANGE;
    // The list is swapped whole, with no guard and no notification.
    outcomeIds_ = renamed;
    return 0;
}

int ZUN_discDef::RenameOutcomes(const std::vector<std::string>& ids) {
    if (static_cast<int>(ids.size()) != GetNumberOfOutcomes()) return ZUN_OUT_OF_RANGE;
    ZUN_idArray renamed;
    for (const std::string& id : ids) AddRenamed(renamed, id.c_str());
    if (renamed.FindRepeatedString() >= 0) return ZUN_OUT_OF_RANGE;
    outcomeIds_ = renamed;
    return 0;
}

int ZUN_discDef::ResizeThroughEdits(int count) {
    const int oldCount = GetNumberOfOutcomes();
    if (count < oldCount) {
        // Removes from the end, one outcome at a time, each through the full notifying path.
        while (GetNumberOfOutcomes() > count) {
            const int status = RemoveOutcome(GetNumberOfOutcomes() - 1);
            if (status != 0) return status;
        }
        return 0;
    }
    for (int i = oldCount; i < count; ++i) {
        char name[ZUN_idArray::kNumberedIdCapacity];
        // Each new outcome gets the default prefix with the next free number.
        MakeFreeDefaultId(outcomeIds_, i, name);
        const int status = AddOutcome(name);
        if (status != 0) return status;
    }
    return 0;
}

int ZUN_discDef::InstallOutcomeIds(const ZUN_idArray& ids) {
    // Replaces the list in one step, with no per-outcome notice to children. This path is reached
    // only without dependants or after ResizeThroughEdits matched the count.
    outcomeIds_ = ids;
    const int count = outcomeIds_.GetSize();
    if (info_) {
        // Info records are cut or padded with defaults to the new count.
        info_->records.resize(static_cast<size_t>(count));
        if (info_->defaultOutcome >= count) info_->defaultOutcome = -1;
    }
    // The own table is rebuilt at defaults because its old entries need not fit the new shape.
    SetDefaultParameters();
    GetNetwork()->PropagateAfterDefinitionChange(GetHandle(), ZUN_CHANGE_OUTCOMES);
    return 0;
}

// Children, and the temporal definitions of a plate node (its own, and those
// it is a parent of), follow each outcome edit; a node without either can take
// a new outcome list in one step.
bool ZUN_discDef::HasOutcomeDependants() const {
    return GetChildren().GetSize() > 0 || GetNetwork()->TakesPartInTemporalArcs(GetHandle());
}

int ZUN_discDef::CheckNumberOfOutcomes(int count) const {
    if (IsOutcomeSetFixed()) return ZUN_WRONG_NODE_TYPE;
    if (count < 2) return ZUN_WRONG_NUM_STATES;
    return 0;
}

int ZUN_discDef::SetNumberOfOutcomes(int count) {
    const int check = CheckNumberOfOutcomes(count);
    if (check != 0) return check;
    const int oldCount = GetNumberOfOutcomes();
    if (count == oldCount) return 0;
    // With dependants the list changes through the public edits so that every one adapts.
    if (HasOutcomeDependants()) return ResizeThroughEdits(count);

    ZUN_idArray ids(outcomeIds_);
    while (ids.GetSize() > count) ids.DeleteString(ids.GetSize() - 1);
    for (int i = oldCount; i < count; ++i) {
        char name[ZUN_idArray::kNumberedIdCapacity];
        MakeFreeDefaultId(ids, i, name);
        ids.AddNumbered(name, -1);
    }
    return InstallOutcomeIds(ids);
}

void ZUN_discDef::MakeFreeDefaultId(const ZUN_idArray& ids, int number, char* out) const {
    // Example: prefix State, ids {State0, State2}, number 2: State2 is taken, so State3 is
    // written.
    for (int n = number;; ++n) {
        ZUN_idArray::MakeNumberedId(GetDefaultOutcomePrefix(), n, out);
        if (ids.FindString(out) < 0) return;
    }
}

int ZUN_discDef::SetNumberOfOutcomes(const ZUN_idArray& ids) {
    const int check = CheckNumberOfOutcomes(ids.GetSize());
    if (check != 0) return check;
    if (ids.FindRepeatedString() >= 0) return ZUN_OUT_OF_RANGE;  // outcomes are told apart by their ids
    // With dependants, a different count is reached first through single edits so each dependant
    // adapts. The ids are then installed over the resized list; an equal count installs directly.
    if (HasOutcomeDependants() && ids.GetSize() != GetNumberOfOutcomes()) {
        const int status = ResizeThroughEdits(ids.GetSize());
        if (status != 0) return status;
    }
    return InstallOutcomeIds(ids);
}

int ZUN_discDef::ChangeOrderOfOutcomes(const ZUN_intArray& order) {
    if (IsOutcomeSetFixed()) return ZUN_WRONG_NODE_TYPE;
    // Reorder refuses an order that is not a permutation of the count, before anything else
    // changes.
    if (outcomeIds_.Reorder(order) != 0) return ZUN_OUT_OF_RANGE;

    if (info_) {
        if (info_->defaultOutcome >= 0) {
            for (int k = 0; k < order.GetSize(); ++k) {
                // The default moves to the new position k whose old index order[k] it held.
                if (order[k] == info_->defaultOutcome) {
                    info_->defaultOutcome = k;
                    break;
                }
            }
        }
        std::vector<ZUN_outcomeInfo> records;
        records.reserve(info_->records.size());
        // New record k takes old record order[k]; the moved-from records are dropped with the old
        // vector.
        for (int k = 0; k < order.GetSize(); ++k) records.push_back(std::move(info_->records[order[k]]));
        info_->records = std::move(records);
    }
    // Interval bounds stay in place; only point values follow their outcomes.
    if (HasPointValues()) PermuteDoubleArray(*values_, order.Items(), order.GetSize());

    const int status = OnOutcomesReordered(order);
    if (status != 0) return status;
    GetNetwork()->OnOutcomesReordered(GetHandle(), order);
    // Children are told last, after the own table and the network.
    return NotifyChildrenOutcomesReordered(order);
}
