// Read-side services over the node vector: iteration in handle order, lookup
// by id, targets, the cached topological order, reachability, the
// singly-connected test, and the network-wide resets of evidence and beliefs.
#include <utility>
#include <vector>

#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/temporalStructure.h"

namespace {

// Decision types are recognised by a single type bit.
bool IsDecisionType(int type) { return (type & ZUN_TYPE_BIT_DECISION) != 0; }

}  // namespace

// ---- Iteration and lookup ----

int ZUN_network::GetFirstNode() const {
    // Handles are visited in slot order and empty slots are skipped. ZUN_OUT_OF_RANGE is returned
    // when no node is found.
    for (int h = 0; h < GetNodeSlotCount(); ++h)
        if (nodes_[static_cast<size_t>(h)]) return h;
    return ZUN_OUT_OF_RANGE;
}

int ZUN_network::GetNextNode(int h) const {
    // A handle at or past the last slot has no successor; testing that first
    // keeps h + 1 from overflowing at INT_MAX.
    if (h < 0 || h >= GetNodeSlotCount()) return ZUN_OUT_OF_RANGE;
    for (int next = h + 1; next < GetNodeSlotCount(); ++next)
        if (nodes_[static_cast<size_t>(next)]) return next;
    return ZUN_OUT_OF_RANGE;
}

int ZUN_network::GetLastNode() const {
    for (int h = GetNodeSlotCount() - 1; h >= 0; --h)
        if (nodes_[static_cast<size_t>(h)]) return h;
    return ZUN_OUT_OF_RANGE;
}

// One past the highest used handle, or 0 for an empty network.
int ZUN_network::GetNodeHandleLimit() const {
    const int last = GetLastNode();
    return last >= 0 ? last + 1 : 0;
}

// Appends to out without clearing it first.
int ZUN_network::GetAllNodes(ZUN_intArray& out) const {
    for (size_t h = 0; h < nodes_.size(); ++h)
        if (nodes_[h]) out.Add(static_cast<int>(h));
    return 0;
}

int ZUN_network::GetEvidenceNodes(ZUN_intArray& out) const {
    for (size_t h = 0; h < nodes_.size(); ++h)
        if (nodes_[h] && nodes_[h]->GetValue()->HasEvidenceOrPropagated()) out.Add(static_cast<int>(h));
    return 0;
}

int ZUN_network::FindNode(const char* id) const {
    const int h = idIndex_.Find(nodes_, id);
    return h >= 0 ? h : ZUN_OUT_OF_RANGE;
}

int ZUN_network::ForEachNodeId(ZUN_nodeIdVisitor& visitor) const {
    for (const auto& node : nodes_)
        if (node) visitor.Visit(node->GetId());
    return 0;
}

// ---- Targets ----

int ZUN_network::SetTarget(int h, bool on) {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    ZUN_node& node = *nodes_[static_cast<size_t>(h)];
    // Asking for the state the node already has returns ZUN_INVALID_VALUE and leaves the count
    // unchanged.
    if (node.IsTarget() == on) return ZUN_INVALID_VALUE;
    ZUN_changeGuard guard(*this, true);
    node.target_ = on ? 1 : 0;
    targetCount_ += on ? 1 : -1;
    return 0;
}

int ZUN_network::IsTarget(int h) const {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    return nodes_[static_cast<size_t>(h)]->IsTarget() ? 1 : 0;
}

int ZUN_network::ClearAllTargets() {
    ZUN_changeGuard guard(*this, true);
    for (auto& node : nodes_)
        if (node) node->target_ = 0;
    targetCount_ = 0;
    return 0;
}

// ---- Evidence and beliefs ----

void ZUN_network::InvalidateValuesWithoutEvidence() {
    // Values that hold evidence or propagated evidence keep their contents.
    for (auto& node : nodes_)
        if (node && !node->GetValue()->HasEvidenceOrPropagated()) node->GetValue()->Invalidate();
}

int ZUN_network::ClearAllEvidence() {
    ZUN_changeGuard guard(*this, true);
    {
        ZUN_flagGuard relevanceOff(*this);
        for (auto& node : nodes_) {
            if (!node) continue;
            ZUN_nodeVal& value = *node->GetValue();
            // A propagated value loses only its propagated evidence. Any other value loses its own
            // evidence.
            if (value.HasFlags(ZUN_VALUE_PROPAGATED)) value.ClearPropagatedEvidence();
            else value.ClearEvidence();
        }
        if (temporal_) temporal_->ClearAllTemporalEvidence();
        // The matrix cache is cleared before the values are invalidated.
        ClearMatrixCache();
        InvalidateValuesWithoutEvidence();
    }
    return 0;
}

int ZUN_network::InvalidateAllBeliefs() {
    ClearMatrixCache();
    InvalidateValuesWithoutEvidence();
    return 0;
}

int ZUN_network::HasEvidence() const {
    for (const auto& node : nodes_)
        if (node && node->GetValue()->HasEvidenceOrPropagated()) return 1;
    return 0;
}

int ZUN_network::HasDecisionEvidence() const {
    for (const auto& node : nodes_)
        if (node && IsDecisionType(node->GetDefinition()->GetType()) && node->GetValue()->HasEvidenceOrPropagated())
            return 1;
    return 0;
}

int ZUN_network::ClearDecisionEvidence() {
    ZUN_changeGuard guard(*this, true);
    // Uses ClearEvidence on every decision node, whether its evidence was propagated or not.
    for (auto& node : nodes_)
        if (node && IsDecisionType(node->GetDefinition()->GetType())) node->GetValue()->ClearEvidence();
    return 0;
}

// ---- Order and reachability ----

void ZUN_network::ClearMarks(int bits) {
    for (auto& node : nodes_)
        if (node) node->RemoveMarks(bits);
}

// Places every unplaced ancestor of h, parents in parent-list order before
// their children, then h itself.
void ZUN_network::PlaceInOrder(int h) {
    std::vector<std::pair<int, int>> stack;  // (node, next parent index)
    stack.emplace_back(h, 0);
    while (!stack.empty()) {
        ZUN_node& node = *nodes_[static_cast<size_t>(stack.back().first)];
        const int next = stack.back().second;
        if (next < node.GetParents().GetSize()) {
            ++stack.back().second;
            const int parent = node.GetParents()[next];
            // An unordered parent is pushed here. It may be pushed again through another child
            // before it is placed, which is why placed nodes are skipped below.
            if (!nodes_[static_cast<size_t>(parent)]->HasMarks(MARK_ORDERED)) stack.emplace_back(parent, 0);
            continue;
        }
        stack.pop_back();
        if (node.HasMarks(MARK_ORDERED)) continue;
        node.AddMarks(MARK_ORDERED);
        cachedOrder_.Add(node.GetHandle());
    }
}

// The order stays cached until an edit resets orderValid_.
const ZUN_intArray& ZUN_network::PartialOrdering() {
    if (orderValid_ != 0) return cachedOrder_;
    // Room for every node first, so that the appends below do not reallocate.
    cachedOrder_.SetSize(nodeCount_);
    cachedOrder_.Flush();
    ClearMarks(MARK_ORDERED);
    // Each unplaced node is placed together with its ancestors, so every parent comes before its
    // children. For example, with arcs 2→0 and 0→1: h=0 places 2, then 0; h=1 then places 1,
    // giving 2,0,1.
    for (size_t h = 0; h < nodes_.size(); ++h)
        if (nodes_[h] && !nodes_[h]->HasMarks(MARK_ORDERED)) PlaceInOrder(static_cast<int>(h));
    orderValid_ = 1;
    return cachedOrder_;
}

void ZUN_network::MarkAncestors(int h, int bit) {
    // h itself is not marked unless a path from its parents leads back to it.
    std::vector<int> stack{h};
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        for (int parent : nodes_[static_cast<size_t>(current)]->GetParents()) {
            ZUN_node& parentNode = *nodes_[static_cast<size_t>(parent)];
            if (parentNode.HasMarks(bit)) continue;
            parentNode.AddMarks(bit);
            stack.push_back(parent);
        }
    }
}

void ZUN_network::MarkDescendants(int h, int bit) {
    std::vector<int> stack{h};
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        for (int child : nodes_[static_cast<size_t>(current)]->GetChildren()) {
            ZUN_node& childNode = *nodes_[static_cast<size_t>(child)];
            if (childNode.HasMarks(bit)) continue;
            childNode.AddMarks(bit);
            stack.push_back(child);
        }
    }
}

int ZUN_network::GetAncestors(int h, ZUN_intArray& out) {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    // The marks are cleared first. h is left out, and the result comes in handle order.
    ClearMarks(MARK_ANCESTOR);
    MarkAncestors(h, MARK_ANCESTOR);
    out.Flush();
    for (size_t n = 0; n < nodes_.size(); ++n)
        if (nodes_[n] && static_cast<int>(n) != h && nodes_[n]->HasMarks(MARK_ANCESTOR)) out.Add(static_cast<int>(n));
    return 0;
}

int ZUN_network::GetDescendants(int h, ZUN_intArray& out) {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    ClearMarks(MARK_DESCENDANT);
    MarkDescendants(h, MARK_DESCENDANT);
    out.Flush();
    for (size_t n = 0; n < nodes_.size(); ++n)
        if (nodes_[n] && static_cast<int>(n) != h && nodes_[n]->HasMarks(MARK_DESCENDANT))
            out.Add(static_cast<int>(n));
    return 0;
}

// Walks the undirected skeleton from h (reached from `from`); false when an
// already marked node is met again, that is when the skeleton has a loop.
bool ZUN_network::WalkSinglyConnected(int h, int from) {
    struct Frame {
        int node;
        int from;
        int next;  // index into parents, then children
    };
    // The caller marks h before the walk, and each neighbour is marked as it is reached.
    std::vector<Frame> stack{{h, from, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const ZUN_node& node = *nodes_[static_cast<size_t>(frame.node)];
        const int parentCount = node.GetParents().GetSize();
        const int total = parentCount + node.GetChildren().GetSize();
        if (frame.next >= total) {
            stack.pop_back();
            continue;
        }
        const int index = frame.next++;
        const int neighbour = index < parentCount ? node.GetParents()[index] : node.GetChildren()[index - parentCount];
        // Only the arc just used to arrive is skipped. Any other way to an already marked node is
        // a loop.
        if (neighbour == frame.from) continue;
        ZUN_node& neighbourNode = *nodes_[static_cast<size_t>(neighbour)];
        if (neighbourNode.HasMarks(MARK_DONE)) return false;
        neighbourNode.AddMarks(MARK_DONE);
        // push_back may reallocate and leave frame dangling, so its node is copied first.
        const int current = frame.node;
        stack.push_back({neighbour, current, 0});
    }
    return true;
}

int ZUN_network::IsSinglyConnected() {
    ClearMarks(MARK_DONE);
    // Each connected part is walked once. The result is 1 only if no part has a loop in its
    // undirected skeleton.
    for (size_t h = 0; h < nodes_.size(); ++h) {
        if (!nodes_[h] || nodes_[h]->HasMarks(MARK_DONE)) continue;
        nodes_[h]->AddMarks(MARK_DONE);
        if (!WalkSinglyConnected(static_cast<int>(h), -1)) return 0;
    }
    return 1;
}

int ZUN_network::GetMaxParentCount() const {
    // The result is 0 for an empty network or one with no arcs.
    int largest = 0;
    for (const auto& node : nodes_)
        if (node && node->GetParents().GetSize() > largest) largest = node->GetParents().GetSize();
    return largest;
}
