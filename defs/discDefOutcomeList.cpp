// Applying an edited outcome list in one call: outcomes kept, removed, added
// and reordered as a map from new positions to old ones says.
//
// The change is defined as a sequence of single edits (temporary outcomes,
// removals, additions, removal of the temporaries, one reorder, the final
// names), each telling the network and the children. Each single edit costs a
// pass over the node's table, so a long list done edit by edit costs the
// square of its length. Where nothing but the node itself sees the steps
// (no children, no evidence, no automatic updating, no intervals), the same
// end state is built in one pass over the table; the network is still told
// every step, in order, so saved cases and cost tables follow exactly.
#include <algorithm>
#include <string>
#include <vector>

#include "core/status.h"
#include "defs/discDef.h"
#include "network/network.h"

namespace {

constexpr const char* kTemporaryNames[] = {"tmpStateUI0", "tmpStateUI00"};

// Number of removed old indices below each old index (entry oldCount counts
// them all): a kept outcome moves down by that many places.
std::vector<int> RemovedBelow(const std::vector<char>& removed) {
    std::vector<int> below(removed.size() + 1, 0);
    for (size_t i = 0; i < removed.size(); ++i) below[i + 1] = below[i] + (removed[i] ? 1 : 0);
    return below;
}

// Each non-negative map entry moves down by the removals below it, as the
// removals from the last index downwards shift the outcomes after them.
void ShiftPastRemovals(ZUN_intArray& oldIndex, const std::vector<char>& removed) {
    const std::vector<int> below = RemovedBelow(removed);
    const int oldCount = static_cast<int>(removed.size());
    for (int k = 0; k < oldIndex.GetSize(); ++k) {
        if (oldIndex[k] >= 0) oldIndex[k] -= below[static_cast<size_t>(std::min(oldIndex[k], oldCount))];
    }
}

}  // namespace

int ZUN_discDef::ChangeOrderOfOutcomesWithAddAndRemove(const std::vector<std::string>& ids,
                                                       ZUN_intArray& oldIndex) {
    if (IsOutcomeSetFixed()) return ZUN_WRONG_NODE_TYPE;
    const int newCount = static_cast<int>(ids.size());
    if (oldIndex.GetSize() != newCount) return ZUN_OUT_OF_RANGE;

    // Temporary outcomes keep removals away from the two-outcome floor.
    int kept = 0;
    for (int k = 0; k < newCount; ++k) {
        if (oldIndex[k] >= 0) ++kept;
    }
    const int temporaries = kept < 2 ? 2 - kept : 0;
    if (ChangeOutcomeListAtOnce(ids, oldIndex, temporaries)) return 0;
    return ChangeOutcomeListStepwise(ids, oldIndex, temporaries);
}

int ZUN_discDef::ChangeOutcomeListStepwise(const std::vector<std::string>& ids, ZUN_intArray& oldIndex,
                                           int temporaries) {
    const int newCount = static_cast<int>(ids.size());
    const int oldCount = GetNumberOfOutcomes();
    for (int t = 0; t < temporaries; ++t) {
        const int status = AddOutcome(kTemporaryNames[t]);
        if (status != 0) return status;
    }

    std::vector<char> used(static_cast<size_t>(oldCount), 0), removed(static_cast<size_t>(oldCount), 0);
    for (int k = 0; k < newCount; ++k) {
        if (oldIndex[k] >= 0 && oldIndex[k] < oldCount) used[static_cast<size_t>(oldIndex[k])] = 1;
    }
    for (int i = oldCount - 1; i >= 0; --i) {
        if (used[static_cast<size_t>(i)]) continue;
        const int status = RemoveOutcome(i);
        if (status != 0) {
            ShiftPastRemovals(oldIndex, removed);
            return status;
        }
        removed[static_cast<size_t>(i)] = 1;
    }
    ShiftPastRemovals(oldIndex, removed);

    // New outcomes are appended after the temporaries; the map gives their
    // places once the temporaries are gone.
    const int m = GetNumberOfOutcomes();
    int added = 0;
    for (int k = 0; k < newCount; ++k) {
        if (oldIndex[k] >= 0) continue;
        const int status = AddOutcome(ids[static_cast<size_t>(k)].c_str());
        if (status != 0) return status;
        oldIndex[k] = m - temporaries + added;
        ++added;
    }

    // The kept outcomes come first, then the temporaries, then the added ones:
    // the first temporary always stands at (new count - added), the number of
    // kept outcomes.
    for (int t = 0; t < temporaries; ++t) {
        const int status = RemoveOutcome(newCount - added);
        if (status != 0) return status;
    }

    if (!oldIndex.IsIdentity()) {
        const int status = ChangeOrderOfOutcomes(oldIndex);
        if (status != 0) return status;
    }

    ZUN_stringArray names;
    for (const std::string& id : ids) names.Add(id.c_str());
    return RenameOutcomes(names);
}

bool ZUN_discDef::ChangeOutcomeListAtOnce(const std::vector<std::string>& ids, ZUN_intArray& oldIndex,
                                          int temporaries) {
    ZUN_network& network = *GetNetwork();
    if (GetChildren().GetSize() > 0 || network.IsAutoUpdate() || network.HasEvidence()) return false;
    if (values_ && !HasPointValues()) return false;
    const int newCount = static_cast<int>(ids.size());
    const int oldCount = GetNumberOfOutcomes();
    if (newCount < 2) return false;  // the steps refuse it when removing a temporary
    // Only a map naming distinct present outcomes; any other fails part way
    // through the steps, which then show how far they got.
    std::vector<char> used(static_cast<size_t>(oldCount), 0);
    for (int k = 0; k < newCount; ++k) {
        const int i = oldIndex[k];
        if (i < 0) continue;
        if (i >= oldCount || used[static_cast<size_t>(i)]) return false;
        used[static_cast<size_t>(i)] = 1;
    }
    const std::vector<int> source(oldIndex.Items(), oldIndex.Items() + newCount);
    if (!RemapOutcomeTable(source)) return false;

    // The final map is the order the single steps would hand to the reorder:
    // kept outcomes at their places after the removals, then the added ones.
    const std::vector<int> below = RemovedBelow([&used] {
        std::vector<char> removed(used.size());
        for (size_t i = 0; i < used.size(); ++i) removed[i] = used[i] ? 0 : 1;
        return removed;
    }());
    const int kept = oldCount - below[static_cast<size_t>(oldCount)];
    const int removedCount = oldCount - kept;
    const int addedCount = newCount - kept;
    for (int k = 0, added = 0; k < newCount; ++k) {
        oldIndex[k] = oldIndex[k] >= 0 ? oldIndex[k] - below[static_cast<size_t>(oldIndex[k])] : kept + added++;
    }

    // The network hears every step, in the order the steps take.
    const int handle = GetHandle();
    for (int t = 0; t < temporaries; ++t) network.OnOutcomeInserted(handle, oldCount + t);
    for (int i = oldCount - 1; i >= 0; --i) {
        if (!used[static_cast<size_t>(i)]) network.OnOutcomeDeleted(handle, i);
    }
    for (int a = 0; a < addedCount; ++a) network.OnOutcomeInserted(handle, kept + temporaries + a);
    for (int t = 0; t < temporaries; ++t) network.OnOutcomeDeleted(handle, kept);
    if (!oldIndex.IsIdentity()) network.OnOutcomesReordered(handle, oldIndex);

    // Records and point values: kept outcomes carry theirs, new ones defaults.
    if (info_) {
        std::vector<ZUN_outcomeInfo> records(static_cast<size_t>(newCount));
        int defaultOutcome = -1;
        for (int k = 0; k < newCount; ++k) {
            const int i = source[static_cast<size_t>(k)];
            if (i < 0) continue;
            records[static_cast<size_t>(k)] = std::move(info_->records[static_cast<size_t>(i)]);
            if (i == info_->defaultOutcome) defaultOutcome = k;
        }
        info_->records = std::move(records);
        info_->defaultOutcome = defaultOutcome;
    }
    if (values_) {
        ZUN_doubleArray points;
        for (int k = 0; k < newCount; ++k) {
            const int i = source[static_cast<size_t>(k)];
            points.Add(i >= 0 ? (*values_)[i] : 0.0);
        }
        *values_ = points;
    }

    outcomeIds_.Flush();
    for (const std::string& id : ids) outcomeIds_.AddNumbered(id.c_str(), -1);
    if (temporaries + removedCount + addedCount > 0)
        network.PropagateAfterDefinitionChange(handle, ZUN_CHANGE_OUTCOMES);
    return true;
}
