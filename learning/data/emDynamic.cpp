/*
 * Holds the dynamic-network steps EM takes between its structure checks and its counting.
 * EmCheckAnchoredPlates and EmCheckPlateParents inspect plate nodes that have anchor parents, and
 * each logs and returns its first refusal. EmSetEntryEvidence puts one matched value on a node and
 * grows a dynamic network's slice count as entries reach later slices. Its refusal text comes from
 * EmEntryEvidenceRefusal. EmUnrolledCountPairs then names, for each unrolled handle, the plate
 * node and temporal order its family counts into.
 */
#include "learning/data/emDynamic.h"

#include <algorithm>

#include "core/arrays.h"
#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

bool HasAnchorParent(const ZUN_network& network, int h) {
    const ZUN_intArray& parents = network.GetNode(h)->GetParents();
    return std::any_of(parents.begin(), parents.end(),
                       [&](int p) { return network.GetTemporalType(p) == ZUN_TEMPORAL_ANCHOR; });
}

int OutcomeCount(const ZUN_network& network, int h) {
    return network.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
}

}  // namespace

// A learnable vector shorter than a handle leaves that node treated as learnable; only an explicit
// false skips it. The scan stops at the first plate that fails, so later ones go unreported.
int EmCheckAnchoredPlates(ZUN_network& network, const std::vector<bool>& learnable, ZUN_logger& log) {
    ZUN_intArray orders;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (network.GetTemporalType(h) != ZUN_TEMPORAL_PLATE) continue;
        if (h < static_cast<int>(learnable.size()) && !learnable[static_cast<size_t>(h)]) continue;
        if (!HasAnchorParent(network, h)) continue;
        network.GetTemporalOrders(h, orders);
        if (orders.GetSize() > 0) continue;
        const std::string text = std::string("EM: unsupported DBN structure; '") + network.GetNode(h)->GetId() +
                                 "' has incoming arcs from anchor nodes, but no incoming temporal arcs";
        return log.LogError(ZUN_WRONG_NODE_TYPE, text.c_str(), nullptr);
    }
    return ZUN_OK;
}

int EmCheckPlateParents(ZUN_network& network, int h, ZUN_logger& log) {
    if (network.GetTemporalType(h) != ZUN_TEMPORAL_PLATE) return ZUN_OK;
    std::vector<int> anchors;
    for (const int p : network.GetNode(h)->GetParents())
        if (network.GetTemporalType(p) == ZUN_TEMPORAL_ANCHOR) anchors.push_back(p);
    // Non-plate nodes, and plates without anchor parents, pass with nothing to compare.
    if (anchors.empty()) return ZUN_OK;
    ZUN_intArray temporal;
    network.GetTemporalParents(h, 1, temporal);
    // The anchors, taken in parent order, pair position by position with the order-1 temporal
    // parents. Anchors with 2 and 3 outcomes need temporal parents with 2 and 3 outcomes in that
    // order. A different parent count fails before any outcome count is compared.
    if (temporal.GetSize() != static_cast<int>(anchors.size()))
        return log.LogError(ZUN_WRONG_NUM_STATES,
                            "EM: temporal plate node number of parents mismatch for t=0 and t>0", nullptr);
    for (size_t i = 0; i < anchors.size(); ++i)
        if (OutcomeCount(network, anchors[i]) != OutcomeCount(network, temporal[static_cast<int>(i)]))
            return log.LogError(ZUN_WRONG_NUM_STATES,
                                "EM: temporal plate node number of parent states mismatch for t=0 and t>0", nullptr);
    return ZUN_OK;
}

int EmSetEntryEvidence(ZUN_network& network, bool dynamic, const std::vector<std::vector<int>>& orders,
                       const ZUN_dataMatch& m, int value, int r, ZUN_logger& log) {
    // A static network has no slices to raise: its entries all stand for slice 0.
    if (dynamic && m.slice >= network.GetSliceCount()) network.SetSliceCount(m.slice + 1);
    ZUN_node* node = network.GetNode(m.node);
    bool atSlice = false;
    // Stays out of range when the handle has no node, so an unknown node is refused with that
    // status.
    int status = ZUN_OUT_OF_RANGE;
    if (node != nullptr && network.GetTemporalType(m.node) == ZUN_TEMPORAL_PLATE) {
        const bool hasOrders = m.node < static_cast<int>(orders.size()) && !orders[static_cast<size_t>(m.node)].empty();
        // Slice-0 entries of a plate with temporal orders become ordinary evidence. Any other
        // slice, or a plate without orders, takes evidence at its slice. Slice 0 with orders {1}
        // sets plain evidence; slice 2 sets temporal evidence at 2.
        atSlice = m.slice != 0 || !hasOrders;
        status = atSlice ? node->GetValue()->SetTemporalEvidence(m.slice, value) : node->GetValue()->SetEvidence(value);
    } else if (node != nullptr) {
        status = node->GetValue()->SetEvidence(value);
    }
    if (status == ZUN_OK) return ZUN_OK;
    log.LogError(status, EmEntryEvidenceRefusal(network, m, r, atSlice).c_str(), nullptr);
    return status;
}

std::string EmEntryEvidenceRefusal(const ZUN_network& network, const ZUN_dataMatch& m, int r, bool atSlice) {
    const ZUN_node* node = network.GetNode(m.node);
    std::string text = "EM: can't set evidence in record " + std::to_string(r + 1) + " for node " +
                       (node != nullptr ? node->GetId() : std::to_string(m.node));
    if (atSlice) text += " at slice " + std::to_string(m.slice);
    return text;
}

void EmUnrolledCountPairs(const ZUN_network& network, const ZUN_network& unrolled, const std::vector<int>& map,
                          const std::vector<std::vector<int>>& orders, ZUN_emOrderRule rule,
                          std::vector<ZUN_emCountPair>& pairs) {
    // Each unrolled handle gets a default pair, and each original handle then gets {own handle,
    // order 0}. Slice 0 keeps these because the loop below starts at slice 1.
    pairs.assign(static_cast<size_t>(unrolled.GetNodeHandleLimit()), ZUN_emCountPair{});
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        if (h < static_cast<int>(pairs.size())) pairs[static_cast<size_t>(h)] = {h, 0};
    const int slices = network.GetSliceCount();
    // map holds one equal block per slice, so n is the block length. A map of 12 handles with 3
    // slices gives n = 4, and plate i's copy in slice 2 is map[8 + i].
    const int n = slices > 0 ? static_cast<int>(map.size()) / slices : 0;
    for (int s = 1; s < slices; ++s) {
        for (int i = 0; i < n; ++i) {
            const int plate = map[static_cast<size_t>(i)];
            const int copy = map[static_cast<size_t>(s * n + i)];
            if (copy < 0 || copy >= static_cast<int>(pairs.size()) || unrolled.GetNode(copy) == nullptr) continue;
            const std::vector<int>& own = orders[static_cast<size_t>(plate)];
            int order = 0;
            // own is ascending, so the last order not above s wins. Orders {1, 3} give 1 at slices
            // 1 and 2, then 3 from slice 3 on. A slice with no order at or below it keeps 0.
            for (const int o : own)
                if (o <= s) order = o;
            if (rule == ZUN_emOrderRule::LEARNING_RATE && unrolled.GetNode(copy)->GetParents().GetSize() == 0)
                order = 0;
            pairs[static_cast<size_t>(copy)] = {plate, order};
        }
    }
}
