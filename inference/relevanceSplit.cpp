// The reduction as a whole and the split of a reduced network into its
// independent components.
#include <memory>
#include <vector>

#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"

namespace {

bool HasTarget(const ZUN_network& network) {
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        if (network.GetNode(h)->IsTarget()) return true;
    return false;
}

// With no targets counted, every record that has a node seeds a component; otherwise only target
// records do.
bool IsSeed(const ZUN_rnetNode& record, bool countsTargets) {
    const ZUN_node* node = record.GetNode();
    return node != nullptr && (!countsTargets || node->IsTarget());
}

// Gives every record connected to the seed (over parents and children) the
// component number.
void Flood(ZUN_rnetNode& seed, int number, std::vector<ZUN_rnetNode*>& pending) {
    // A record is marked when it is pushed, not when it is popped, so each record enters the stack
    // once.
    seed.SetMark(number);
    pending.push_back(&seed);
    auto reach = [number, &pending](ZUN_rnetNode* next) {
        if (next->GetMark() == number) return;
        next->SetMark(number);
        pending.push_back(next);
    };
    while (!pending.empty()) {
        ZUN_rnetNode& record = *pending.back();
        pending.pop_back();
        for (ZUN_rnetNode* parent : record.GetParents()) reach(parent);
        for (ZUN_rnetNode* child : record.GetChildren()) reach(child);
    }
}

}  // namespace

// Determinism can force new evidence and leave more records barren, so pruning runs again after
// propagation. Arcs are cut only afterwards, because propagation walks the observed records' child
// lists, which CutObservedArcs empties.
void ReduceNetwork(ZUN_rnet& reduced, ZUN_network& network, int flags) {
    reduced.Build(network, (flags & ZUN_RNET_DETERMINISTIC) != 0, (flags & ZUN_RNET_NOISY_DECOMPOSITION) != 0);
    PruneBarrenNodes(reduced, network);
    if ((flags & ZUN_RNET_DETERMINISTIC) != 0) {
        PropagateEvidenceThroughDeterminism(reduced);
        PruneBarrenNodes(reduced, network);
    }
    CutObservedArcs(reduced);
    if ((flags & ZUN_RNET_ABSORB_ROOTS) != 0) AbsorbRootNodes(reduced, network);
}

std::unique_ptr<ZUN_rnetList> SplitIntoComponents(ZUN_rnet& reduced, const ZUN_network& network) {
    const bool countsTargets = network.GetTargetCount() > 0;
    reduced.ClearMarks();
    int components = 0;
    std::vector<ZUN_rnetNode*> pending;
    for (ZUN_rnetNode* record : reduced.GetNodes())
        if (IsSeed(*record, countsTargets) && record->GetMark() == ZUN_RNET_MARK_NONE)
            Flood(*record, ++components, pending);
    // Records that no seed reaches keep no mark and are dropped.
    reduced.RemoveMarked(ZUN_RNET_MARK_NONE);

    // Sizes are indexed by component number, and slot 0 stays unused.
    std::vector<int> sizes(static_cast<size_t>(components) + 1, 0);
    for (ZUN_rnetNode* record : reduced.GetNodes()) ++sizes[static_cast<size_t>(record->GetMark())];
    auto list = std::make_unique<ZUN_rnetList>();
    for (int k = 1; k <= components; ++k) {
        auto component = std::make_unique<ZUN_rnet>();
        component->Reserve(sizes[static_cast<size_t>(k)]);
        list->Append(std::move(component));
    }
    // Component number k goes to list index k - 1.
    for (ZUN_rnetNode* record : reduced.GetNodes()) list->GetComponent(record->GetMark() - 1)->Adopt(record);

    // A lone observed record is its own answer: one-hot beliefs, no component.
    for (int i = 0; i < list->GetCount(); ++i) {
        const ZUN_rnet& component = *list->GetComponent(i);
        // Every component holds at least its seed, so element 0 exists.
        ZUN_rnetNode& record = *component[0];
        if (component.GetNumberOfNodes() != 1 || !record.HasEvidence()) continue;
        ZUN_doubleMatrix* beliefs = record.ResizeNodeBeliefs(record.GetNumberOfOutcomes());
        if (beliefs != nullptr && record.GetEvidence() < beliefs->GetSize()) {
            (*beliefs)[record.GetEvidence()] = 1.0;
            record.MarkNodeValid();
        }
        // A null slot is left behind, so the loop's indices and count remain valid.
        list->ReleaseComponent(i);
    }
    list->RemoveReleased();
    // All records now belong to components, so Clear releases none of them and only drops this
    // network's hold on the block.
    reduced.Clear();
    return list;
}

std::unique_ptr<ZUN_rnetList> SplitIntoRelevantComponents(ZUN_network& network, int flags) {
    // Returns null for an empty network, and also when targets are counted but no node is a
    // target.
    if (network.GetNumberOfNodes() == 0) return nullptr;
    if (network.GetTargetCount() > 0 && !HasTarget(network)) return nullptr;
    ZUN_rnet reduced;
    ReduceNetwork(reduced, network, flags);
    return SplitIntoComponents(reduced, network);
}

// Any exception, such as a full record block, turns into false and leaves out unchanged.
bool TrySplitIntoRelevantComponents(std::unique_ptr<ZUN_rnetList>& out, ZUN_network& network, int flags) {
    try {
        std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(network, flags);
        out = std::move(list);
        return true;
    } catch (...) {
        return false;
    }
}

void ReleaseRelevantComponents(std::unique_ptr<ZUN_rnetList>& list) { list.reset(); }

void ReleaseComponent(ZUN_rnetList* list, int index) {
    if (list != nullptr) list->ReleaseComponent(index);
}
