// Relevance reasoning, run after every change of evidence, arcs or
// definitions while the relevance option is on: deterministic evidence
// propagation (evidence that forces a neighbour's outcome through a table of
// zeros and ones becomes that neighbour's propagated evidence, contradictions
// are reported) and invalidation of exactly the values a change can affect.
#include <cstddef>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

constexpr int kVisited = ZUN_network::MARK_DONE;
constexpr int kAncestor = ZUN_network::MARK_ANCESTOR;
constexpr int kFromChild = ZUN_network::MARK_FROM_CHILD;
constexpr int kFromParent = ZUN_network::MARK_FROM_PARENT;
constexpr int kWithdrawn = ZUN_network::MARK_WITHDRAWN;

bool IsDecision(const ZUN_node& node) { return (node.GetDefinition()->GetType() & ZUN_TYPE_BIT_DECISION) != 0; }
bool IsUtility(const ZUN_node& node) { return (node.GetDefinition()->GetType() & ZUN_TYPE_BIT_UTILITY) != 0; }
bool IsEquation(const ZUN_node& node) { return node.GetDefinition()->GetType() == ZUN_EQUATION; }
bool HasEvidence(const ZUN_node& node) { return node.GetValue()->HasEvidenceOrPropagated(); }
bool HasPropagated(const ZUN_node& node) { return node.GetValue()->HasFlags(ZUN_VALUE_PROPAGATED); }

// The evidence outcome of a node, -1 when it has none.
int EvidenceOutcome(const ZUN_node& node) {
    if (!HasEvidence(node)) return -1;
    const int outcome = node.GetValue()->GetEvidence();
    return outcome >= 0 ? outcome : -1;
}

const char* OutcomeId(const ZUN_node& node, int outcome) {
    const ZUN_idArray* ids = node.GetDefinition()->GetOutcomeIds();
    const char* id = ids != nullptr ? ids->GetString(outcome) : nullptr;
    return id != nullptr ? id : "";
}

// One run of relevance reasoning over a network: the graph walks with their
// mark bits and the flag raised when a utility node loses its value.
class RelevanceWalk {
public:
    explicit RelevanceWalk(ZUN_network& network) : network_(network) {}

    int Propagate(int h);
    int EvidenceSet(int h);
    // What Propagate does while no node has evidence: h and its descendants
    // lose their values.
    void InvalidateDescendants(int h);

private:
    ZUN_node& Node(int h) { return *network_.GetNode(h); }

    // One pending visit of the invalidation walk: a node and the direction
    // it is reached from.
    struct Visit {
        int node;
        int direction;
    };
    // One node of the consistency walk under way: where its loops over the
    // children's outcomes and over its parents stand.
    struct ConsistencyFrame {
        int node;
        bool upward = false;
        int child = 0;
        int outcome = 0;
        int position = 0;
        ZUN_intArray coordinates;
    };

    void CollectEvidenceNodes(ZUN_intArray& out) const;
    void MarkAncestorsOfEvidence();
    void MarkAncestors(int h);
    void InvalidateNode(ZUN_node& node);
    // Runs the invalidation walk from the visits pushed on visits_ (the last
    // pushed runs first), depth first as a recursion over the same lists.
    void RunInvalidation();
    void PushVisits(const ZUN_intArray& nodes, int direction);
    void Invalidate(int h, int direction);
    void InvalidateValidDecisions();
    int CheckConsistency(int h);
    // Advances the frame's loops to the next node whose consistency is
    // checked from it (returned through next), or to its end (next -1);
    // a status other than 0 ends the whole walk.
    int AdvanceConsistency(ConsistencyFrame& frame, int& next);
    void EnterConsistency(int h);
    // Forces target to outcome; next is target when its own check follows.
    int Force(ZUN_node& source, ZUN_node& target, int outcome, int& next);
    // Coordinates over the node's table: each parent's evidence outcome or -1,
    // then ownOutcome.
    void FamilyCoordinates(const ZUN_node& node, int ownOutcome, ZUN_intArray& coordinates);

    ZUN_network& network_;
    bool utilityInvalidated_ = false;
    std::vector<Visit> visits_;
    std::vector<ConsistencyFrame> frames_;
};

void RelevanceWalk::CollectEvidenceNodes(ZUN_intArray& out) const {
    out.Flush();
    network_.GetEvidenceNodes(out);
}

void RelevanceWalk::MarkAncestors(int h) {
    std::vector<int> pending{h};
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        for (int parent : Node(current).GetParents()) {
            ZUN_node& parentNode = Node(parent);
            if (parentNode.HasMarks(kAncestor)) continue;
            parentNode.AddMarks(kAncestor);
            pending.push_back(parent);
        }
    }
}

// Marks with the ancestor bit every ancestor of a node whose evidence is its
// own (not propagated).
void RelevanceWalk::MarkAncestorsOfEvidence() {
    network_.ClearMarks(kVisited | kAncestor | kFromChild | kFromParent);
    ZUN_intArray evidence;
    CollectEvidenceNodes(evidence);
    for (int h : evidence)
        if (!HasPropagated(Node(h))) MarkAncestors(h);
}

void RelevanceWalk::InvalidateNode(ZUN_node& node) {
    node.GetValue()->Invalidate();
    if (IsUtility(node)) utilityInvalidated_ = true;
}

void RelevanceWalk::InvalidateValidDecisions() {
    if (!utilityInvalidated_) return;
    for (int h = network_.GetFirstNode(); h >= 0; h = network_.GetNextNode(h)) {
        ZUN_node& node = Node(h);
        if (IsDecision(node) && node.GetValue()->IsValueValid()) node.GetValue()->Invalidate();
    }
}

// Pushes one visit per listed node so that the first listed runs first.
void RelevanceWalk::PushVisits(const ZUN_intArray& nodes, int direction) {
    for (int k = nodes.GetSize() - 1; k >= 0; --k) visits_.push_back({nodes[k], direction});
}

void RelevanceWalk::RunInvalidation() {
    while (!visits_.empty()) {
        const Visit visit = visits_.back();
        visits_.pop_back();
        Invalidate(visit.node, visit.direction);
    }
}

// One visit: its own effect at once, the visits it leads to pushed so that
// they run, each with all it leads to, before any visit pushed earlier.
void RelevanceWalk::Invalidate(int h, int direction) {
    ZUN_node& node = Node(h);
    const bool fromChild = direction == kFromChild;
    const bool evidence = HasEvidence(node);
    if (fromChild && IsDecision(node) && !evidence) {
        node.GetValue()->Invalidate();
        return;
    }
    if (HasPropagated(node) && !node.HasMarks(kAncestor)) return;
    if (evidence || node.HasMarks(kWithdrawn)) {
        if (!fromChild && !node.HasMarks(kVisited)) {
            node.AddMarks(kVisited);
            PushVisits(node.GetParents(), kFromChild);
        }
        return;
    }
    if (!node.HasMarks(kVisited)) {
        node.AddMarks(kVisited | direction);
        InvalidateNode(node);
        // Children first, then (when reached from a child or an ancestor of
        // evidence) the parents.
        if (fromChild || node.HasMarks(kAncestor)) PushVisits(node.GetParents(), kFromChild);
        PushVisits(node.GetChildren(), kFromParent);
        return;
    }
    if (fromChild && node.HasMarks(kFromParent)) {
        node.RemoveMarks(kFromParent);
        PushVisits(node.GetParents(), kFromChild);
    }
}

void RelevanceWalk::FamilyCoordinates(const ZUN_node& node, int ownOutcome, ZUN_intArray& coordinates) {
    coordinates.Flush();
    for (int parent : node.GetParents()) coordinates.Add(EvidenceOutcome(Node(parent)));
    coordinates.Add(ownOutcome);
}

// target is forced to outcome by source's evidence.
int RelevanceWalk::Force(ZUN_node& source, ZUN_node& target, int outcome, int& next) {
    if (HasEvidence(target)) {
        if (EvidenceOutcome(target) == outcome) return 0;
        return network_.Logger().LogFormat(ZUN_CONFLICTING_EVIDENCE,
                                           "ERROR: conficting evidence between nodes [%s] and [%s]", source.GetId(),
                                           target.GetId());
    }
    target.GetValue()->SetPropagatedEvidence(outcome);
    if (!target.HasMarks(kVisited)) next = target.GetHandle();
    return 0;
}

void RelevanceWalk::EnterConsistency(int h) {
    Node(h).AddMarks(kVisited);
    frames_.emplace_back();
    frames_.back().node = h;
}

// Checks a node with evidence and, depth first, every node its evidence
// forces in turn: a forced node is checked at once, before the loop that
// forced it goes on.
int RelevanceWalk::CheckConsistency(int h) {
    if (!HasEvidence(Node(h))) return ZUN_OUT_OF_RANGE;
    frames_.clear();
    EnterConsistency(h);
    while (!frames_.empty()) {
        int next = -1;
        const int status = AdvanceConsistency(frames_.back(), next);
        if (status != 0) {
            frames_.clear();
            return status;
        }
        if (next >= 0) EnterConsistency(next);
        else frames_.pop_back();
    }
    return 0;
}

int RelevanceWalk::AdvanceConsistency(ConsistencyFrame& frame, int& next) {
    ZUN_node& node = Node(frame.node);
    ZUN_intArray& coordinates = frame.coordinates;

    // Downward: a child whose table column is a unit vector under the
    // evidence of its parents is forced to that outcome.
    const ZUN_intArray& children = node.GetChildren();
    for (; !frame.upward && frame.child < children.GetSize(); ++frame.child, frame.outcome = 0) {
        ZUN_node& childNode = Node(children[frame.child]);
        const int type = childNode.GetDefinition()->GetType();
        if (type == ZUN_EQUATION || type == ZUN_MAU || type == ZUN_TABLE || type == ZUN_LIST) continue;
        const ZUN_doubleMatrix* table = childNode.GetDefinition()->GetDefinition();
        if (table == nullptr) continue;
        const int outcomes = childNode.GetDefinition()->GetNumberOfOutcomes();
        while (frame.outcome < outcomes) {
            const int o = frame.outcome++;
            FamilyCoordinates(childNode, o, coordinates);
            if (table->IsConstantOnSlice(coordinates, 1.0) != 1) continue;
            const int status = Force(node, childNode, o, next);
            if (status != 0 || next >= 0) return status;
        }
    }

    // Upward: a parent left with a single possible outcome under the node's
    // evidence is forced to it.
    if (!frame.upward) {
        frame.upward = true;
        if (IsDecision(node) || IsEquation(node)) return 0;
        if (node.GetDefinition()->GetDefinition() == nullptr) return 0;
        FamilyCoordinates(node, EvidenceOutcome(node), coordinates);
    } else if (IsDecision(node) || IsEquation(node) || node.GetDefinition()->GetDefinition() == nullptr) {
        return 0;
    }
    const ZUN_doubleMatrix* table = node.GetDefinition()->GetDefinition();
    const ZUN_intArray& parents = node.GetParents();
    while (frame.position < parents.GetSize()) {
        const int position = frame.position++;
        ZUN_node& parentNode = Node(parents[position]);
        if (IsDecision(parentNode)) continue;
        const int kept = coordinates[position];
        int possible = 0;
        int lastPossible = -1;
        for (int q = 0; q < table->GetSizeOfDimension(position); ++q) {
            coordinates[position] = q;
            if (table->IsConstantOnSlice(coordinates, 0.0) == 1) continue;
            ++possible;
            lastPossible = q;
        }
        coordinates[position] = kept;
        if (possible != 1) continue;
        const int status = Force(node, parentNode, lastPossible, next);
        if (status != 0 || next >= 0) return status;
    }
    return 0;
}

int RelevanceWalk::Propagate(int h) {
    for (int n = network_.GetFirstNode(); n >= 0; n = network_.GetNextNode(n))
        if (HasPropagated(Node(n))) Node(n).GetValue()->ClearPropagatedEvidence();

    network_.ClearMarks(kVisited);
    ZUN_intArray evidence;
    CollectEvidenceNodes(evidence);
    if (network_.GetOptions() & ZUN_network::OPTION_CONSISTENCY)
        for (int e : evidence) CheckConsistency(e);

    MarkAncestorsOfEvidence();
    ZUN_node& node = Node(h);
    node.AddMarks(kVisited);
    if (!HasEvidence(node)) {
        InvalidateNode(node);
        PushVisits(node.GetChildren(), kFromParent);
        RunInvalidation();
    }
    if (!IsDecision(node) && (HasEvidence(node) || node.HasMarks(kAncestor | kWithdrawn))) {
        PushVisits(node.GetParents(), kFromChild);
        RunInvalidation();
    }
    InvalidateValidDecisions();
    return 0;
}

void RelevanceWalk::InvalidateDescendants(int h) {
    std::vector<int> reached{h};
    Node(h).AddMarks(kVisited);
    for (std::size_t next = 0; next < reached.size(); ++next) {
        ZUN_node& node = Node(reached[next]);
        InvalidateNode(node);
        for (int child : node.GetChildren()) {
            ZUN_node& childNode = Node(child);
            if (childNode.HasMarks(kVisited)) continue;
            childNode.AddMarks(kVisited);
            reached.push_back(child);
        }
    }
    for (int n : reached) Node(n).RemoveMarks(kVisited);
    InvalidateValidDecisions();
}

int RelevanceWalk::EvidenceSet(int h) {
    ZUN_node& node = Node(h);
    if (IsEquation(node)) {
        for (int n = network_.GetFirstNode(); n >= 0; n = network_.GetNextNode(n))
            if (n != h && !HasEvidence(Node(n))) Node(n).GetValue()->Invalidate();
        return 0;
    }

    const ZUN_doubleMatrix* table = node.GetDefinition()->GetDefinition();
    const int outcome = EvidenceOutcome(node);
    if (table != nullptr && outcome >= 0) {
        ZUN_intArray coordinates;
        FamilyCoordinates(node, outcome, coordinates);
        if (table->IsConstantOnSlice(coordinates, 0.0) == 1)
            return network_.Logger().LogFormat(ZUN_OUT_OF_RANGE, "Outcome [%s] of node [%s] is impossible",
                                               OutcomeId(node, outcome), node.GetId());
    }

    MarkAncestorsOfEvidence();
    node.AddMarks(kVisited);
    PushVisits(node.GetParents(), kFromChild);
    PushVisits(node.GetChildren(), kFromParent);
    RunInvalidation();

    int result = 0;
    if (network_.GetOptions() & ZUN_network::OPTION_CONSISTENCY) {
        network_.ClearMarks(kVisited);
        result = CheckConsistency(h);
    }
    InvalidateValidDecisions();
    return result;
}

}  // namespace

int ZUN_network::PropagateEvidence(int h) {
    if (!IsRelevanceEnabled()) return 0;
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    if (!evidencePossible_ && !GetNode(h)->HasMarks(MARK_WITHDRAWN)) {
        RelevanceWalk(*this).InvalidateDescendants(h);
        return 0;
    }
    const int status = RelevanceWalk(*this).Propagate(h);
    if (HasEvidence() == 0) evidencePossible_ = false;
    return status;
}

int ZUN_network::OnEvidenceSet(int h) {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    if (!IsRelevanceEnabled()) return 0;
    return RelevanceWalk(*this).EvidenceSet(h);
}

int ZUN_network::OnEvidenceCleared(int h) {
    if (!IsRelevanceEnabled()) return 0;
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    ZUN_node& node = *GetNode(h);
    if (node.GetDefinition()->GetType() == ZUN_EQUATION) {
        for (int n = GetFirstNode(); n >= 0; n = GetNextNode(n))
            if (n != h && !GetNode(n)->GetValue()->HasEvidenceOrPropagated()) GetNode(n)->GetValue()->Invalidate();
        return 0;
    }
    node.AddMarks(MARK_WITHDRAWN);
    const int status = PropagateEvidence(h);
    node.RemoveMarks(MARK_WITHDRAWN);
    return status;
}

int ZUN_network::OnVirtualEvidenceSet(int) {
    if (!IsRelevanceEnabled()) return 0;
    ClearMatrixCache();
    InvalidateValuesWithoutEvidence();
    return 0;
}

int ZUN_network::OnVirtualEvidenceCleared(int h) { return OnVirtualEvidenceSet(h); }

int ZUN_network::OnValueControlled(int) { return 0; }

int ZUN_network::OnControlledValueCleared(int) { return 0; }

int ZUN_network::OnPropagatedEvidenceSet(int) { return 0; }

int ZUN_network::OnPropagatedEvidenceCleared(int) { return 0; }

int ZUN_network::PropagateAfterDefinitionChange(int h, int kind) {
    if (!IsRelevanceEnabled()) return 0;
    if (kind == ZUN_CHANGE_OUTCOMES || kind == ZUN_CHANGE_TABLE || kind == ZUN_CHANGE_EQUATION)
        return PropagateEvidence(h);
    return 0;
}
