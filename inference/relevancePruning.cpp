// The pruning steps of the reduction: barren records, evidence forced through
// deterministic tables, arcs leaving observed records, absorbed root records.
// Each keeps the records' parent and child lists mutually consistent and each
// table's dimensions in step with its parent list. Matrix statuses are not
// checked: the shapes are consistent by construction.
#include <utility>
#include <vector>

#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// A record nobody needs for the query: no node, or a node that is not a
// target of a network that counts targets.
bool IsUnneeded(const ZUN_rnetNode& record, bool countsTargets) {
    const ZUN_node* node = record.GetNode();
    return node == nullptr || (countsTargets && !node->IsTarget());
}

bool IsBarren(const ZUN_rnetNode& record, bool countsTargets) {
    return !record.HasEvidence() && record.GetNumberOfChildren() == 0 &&
           record.GetMark() != ZUN_RNET_MARK_BARREN && IsUnneeded(record, countsTargets);
}

// Takes the record out of the graph: gone from its parents' child lists and
// without parents of its own.
void Unlink(ZUN_rnetNode& record) {
    for (ZUN_rnetNode* parent : record.GetParents()) parent->RemoveChild(&record);
    record.ClearParents();
}

ZUN_doubleMatrix OneHotTable(int states, int state) {
    ZUN_doubleMatrix table;
    table.SetSize(states);
    table.FillWith(0.0);
    table[state] = 1.0;
    return table;
}

// A child whose table, under the record's evidence, is 1.0 at one of its own
// states whatever its other parents do is forced to that state: it becomes
// observed, loses its parents and gets a one-hot table.
bool ForceChild(const ZUN_rnetNode& record, ZUN_rnetNode& child) {
    if (child.GetMark() == ZUN_RNET_MARK_BARREN || child.HasEvidence()) return false;
    const int states = child.GetNumberOfOutcomes();
    const int dimension = child.FindParent(&record);
    if (states < 1 || dimension < 0) return false;
    const ZUN_doubleMatrix& table = *child.GetTable();
    const int own = table.GetNumberOfDimensions() - 1;
    for (int s = 0; s < states; ++s) {
        if (table.SliceEquals(dimension, record.GetEvidence(), own, s, 1.0) != 1) continue;
        child.SetEvidence(s);
        Unlink(child);
        child.SetOwnedTable(OneHotTable(states, s));
        return true;
    }
    return false;
}

// A parent left with exactly one state under which the record's evidence is
// possible is forced to that state; the record absorbs it and drops it.
bool ForceParent(ZUN_rnetNode& record, ZUN_rnetNode& parent) {
    if (parent.GetMark() == ZUN_RNET_MARK_BARREN || parent.HasEvidence()) return false;
    const ZUN_doubleMatrix* table = record.GetTable();
    const int dimension = record.FindParent(&parent);
    if (table == nullptr || dimension < 0) return false;
    const int own = table->GetNumberOfDimensions() - 1;
    int possible = 0;
    int state = -1;
    for (int t = 0; t < table->GetSizeOfDimension(dimension) && possible < 2; ++t) {
        if (table->SliceEquals(dimension, t, own, record.GetEvidence(), 0.0) == 1) continue;
        ++possible;
        state = t;
    }
    if (possible != 1 || parent.SetEvidence(state) != 0) return false;
    parent.RemoveChild(&record);
    record.AbsorbParentEvidence(parent);
    record.RemoveParent(&parent);
    return true;
}

// Depth-first propagation from one observed record: first down into its
// children (over a copy of the child list, which forcing changes), then up
// into its parents; every forced record is propagated from in turn. An
// explicit stack keeps long deterministic chains off the call stack.
void PropagateFrom(ZUN_rnetNode& start) {
    struct Frame {
        ZUN_rnetNode* record;
        ZUN_rnetChildArray children;
        int next;
        bool upward;
    };
    std::vector<Frame> stack;
    auto enter = [&stack](ZUN_rnetNode& record) {
        record.SetMark(ZUN_RNET_MARK_PROPAGATED);
        stack.push_back(Frame{&record, record.GetChildren(), 0, false});
    };
    enter(start);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        ZUN_rnetNode& record = *frame.record;
        if (!frame.upward) {
            if (frame.next < frame.children.GetSize()) {
                ZUN_rnetNode& child = *frame.children[frame.next++];
                if (ForceChild(record, child)) enter(child);
                continue;
            }
            frame.upward = true;
            frame.next = 0;
        }
        if (frame.next < record.GetNumberOfParents()) {
            ZUN_rnetNode& parent = *record.GetParent(frame.next);
            // A forced parent leaves the list, so the same position is looked at again.
            if (ForceParent(record, parent))
                enter(parent);
            else
                ++frame.next;
            continue;
        }
        stack.pop_back();
    }
}

}  // namespace

void PruneBarrenNodes(ZUN_rnet& reduced, const ZUN_network& network) {
    const bool countsTargets = network.GetTargetCount() > 0;
    std::vector<ZUN_rnetNode*> pending;
    for (ZUN_rnetNode* start : reduced.GetNodes()) {
        if (!IsBarren(*start, countsTargets)) continue;
        start->SetMark(ZUN_RNET_MARK_BARREN);
        pending.push_back(start);
        while (!pending.empty()) {
            ZUN_rnetNode& record = *pending.back();
            pending.pop_back();
            for (ZUN_rnetNode* parent : record.GetParents()) {
                parent->RemoveChild(&record);
                if (IsBarren(*parent, countsTargets)) {
                    parent->SetMark(ZUN_RNET_MARK_BARREN);
                    pending.push_back(parent);
                }
            }
            record.ClearParents();
        }
    }
    reduced.RemoveMarked(ZUN_RNET_MARK_BARREN);
}

void PropagateEvidenceThroughDeterminism(ZUN_rnet& reduced) {
    for (ZUN_rnetNode* record : reduced.GetNodes())
        if (record->HasEvidence() && record->GetMark() == ZUN_RNET_MARK_NONE) PropagateFrom(*record);
}

void CutObservedArcs(ZUN_rnet& reduced) {
    for (ZUN_rnetNode* record : reduced.GetNodes()) {
        if (!record->HasEvidence()) continue;
        for (ZUN_rnetNode* child : record->GetChildren()) {
            child->AbsorbParentEvidence(*record);
            child->RemoveParent(record);
        }
        record->ClearChildren();
    }
}

void AbsorbRootNodes(ZUN_rnet& reduced, const ZUN_network& network) {
    const bool countsTargets = network.GetTargetCount() > 0;
    auto qualifies = [countsTargets](const ZUN_rnetNode& record) {
        return !record.HasEvidence() && record.GetMark() != ZUN_RNET_MARK_ABSORBED &&
               record.GetNumberOfParents() == 0 && record.GetNumberOfChildren() == 1 &&
               IsUnneeded(record, countsTargets);
    };
    for (ZUN_rnetNode* start : reduced.GetNodes()) {
        ZUN_rnetNode* root = start;
        while (qualifies(*root)) {
            root->SetMark(ZUN_RNET_MARK_ABSORBED);
            ZUN_rnetNode* child = root->GetChild(0);
            child->SumOutParent(*root);
            child->RemoveParent(root);
            root->ClearChildren();
            root = child;
        }
    }
    reduced.RemoveMarked(ZUN_RNET_MARK_ABSORBED);
}
