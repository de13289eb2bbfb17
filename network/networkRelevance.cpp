// Relevance reasoning, run after every change of evidence, arcs or
// definitions while the relevance option is on: deterministic evidence
// propagation (evidence that forces a neighbour's outcome through a table of
// zeros and ones becomes that neighbour's propagated evidence, contradictions
// are reported) and invalidation of exactly the values a change can affect.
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

private:
    ZUN_node& Node(int h) { return *network_.GetNode(h); }

    void CollectEvidenceNodes(ZUN_intArray& out) const;
    void MarkAncestorsOfEvidence();
    void MarkAncestors(int h);
    void InvalidateNode(ZUN_node& node);
    void Invalidate(int h, int direction);
    void InvalidateValidDecisions();
    int CheckConsistency(int h);
    int Force(ZUN_node& source, ZUN_node& target, int outcome);
    // Coordinates over the node's table: each parent's evidence outcome or -1,
    // then ownOutcome.
    void FamilyCoordinates(const ZUN_node& node, int ownOutcome, ZUN_intArray& coordinates);

    ZUN_network& network_;
    bool utilityInvalidated_ = false;
};

void RelevanceWalk::CollectEvidenceNodes(ZUN_intArray& out) const {
    out.Flush();
    network_.GetEvidenceNodes(out);
}

void RelevanceWalk::MarkAncestors(int h) {
    for (int parent : Node(h).GetParents()) {
        ZUN_node& parentNode = Node(parent);
        if (parentNode.HasMarks(kAncestor)) continue;
        parentNode.AddMarks(kAncestor);
        MarkAncestors(parent);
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
            for (int parent : node.GetParents()) Invalidate(parent, kFromChild);
        }
        return;
    }
    if (!node.HasMarks(kVisited)) {
        node.AddMarks(kVisited | direction);
        InvalidateNode(node);
        for (int child : node.GetChildren()) Invalidate(child, kFromParent);
        if (fromChild || node.HasMarks(kAncestor))
            for (int parent : node.GetParents()) Invalidate(parent, kFromChild);
        return;
    }
    if (fromChild && node.HasMarks(kFromParent)) {
        node.RemoveMarks(kFromParent);
        for (int parent : node.GetParents()) Invalidate(parent, kFromChild);
    }
}

void RelevanceWalk::FamilyCoordinates(const ZUN_node& node, int ownOutcome, ZUN_intArray& coordinates) {
    coordinates.Flush();
    for (int parent : node.GetParents()) coordinates.Add(EvidenceOutcome(Node(parent)));
    coordinates.Add(ownOutcome);
}

// target is forced to outcome by source's evidence.
int RelevanceWalk::Force(ZUN_node& source, ZUN_node& target, int outcome) {
    if (HasEvidence(target)) {
        if (EvidenceOutcome(target) == outcome) return 0;
        return network_.Logger().LogFormat(ZUN_CONFLICTING_EVIDENCE,
                                           "ERROR: conficting evidence between nodes [%s] and [%s]", source.GetId(),
                                           target.GetId());
    }
    target.GetValue()->SetPropagatedEvidence(outcome);
    if (!target.HasMarks(kVisited)) return CheckConsistency(target.GetHandle());
    return 0;
}

int RelevanceWalk::CheckConsistency(int h) {
    ZUN_node& node = Node(h);
    if (!HasEvidence(node)) return ZUN_OUT_OF_RANGE;
    node.AddMarks(kVisited);
    ZUN_intArray coordinates;

    // Downward: a child whose table column is a unit vector under the
    // evidence of its parents is forced to that outcome.
    for (int child : node.GetChildren()) {
        ZUN_node& childNode = Node(child);
        const int type = childNode.GetDefinition()->GetType();
        if (type == ZUN_EQUATION || type == ZUN_MAU || type == ZUN_TABLE || type == ZUN_LIST) continue;
        const ZUN_doubleMatrix* table = childNode.GetDefinition()->GetDefinition();
        if (table == nullptr) continue;
        const int outcomes = childNode.GetDefinition()->GetNumberOfOutcomes();
        for (int o = 0; o < outcomes; ++o) {
            FamilyCoordinates(childNode, o, coordinates);
            if (table->IsConstantOnSlice(coordinates, 1.0) != 1) continue;
            const int status = Force(node, childNode, o);
            if (status != 0) return status;
        }
    }

    // Upward: a parent left with a single possible outcome under the node's
    // evidence is forced to it.
    if (IsDecision(node) || IsEquation(node)) return 0;
    const ZUN_doubleMatrix* table = node.GetDefinition()->GetDefinition();
    if (table == nullptr) return 0;
    const ZUN_intArray& parents = node.GetParents();
    FamilyCoordinates(node, EvidenceOutcome(node), coordinates);
    for (int position = 0; position < parents.GetSize(); ++position) {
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
        const int status = Force(node, parentNode, lastPossible);
        if (status != 0) return status;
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
        for (int child : node.GetChildren()) Invalidate(child, kFromParent);
    }
    if (!IsDecision(node) && (HasEvidence(node) || node.HasMarks(kAncestor | kWithdrawn)))
        for (int parent : node.GetParents()) Invalidate(parent, kFromChild);
    InvalidateValidDecisions();
    return 0;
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
    for (int child : node.GetChildren()) Invalidate(child, kFromParent);
    for (int parent : node.GetParents()) Invalidate(parent, kFromChild);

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
    return RelevanceWalk(*this).Propagate(h);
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
