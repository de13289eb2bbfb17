// The entry of EM learning: options, fixed and learnable nodes, and the
// checks that choose the algorithm.
#include <algorithm>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/data/matchingCheck.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Definition-type codes that ClassifyNetwork compares with GetType(), next to the named ZUN_ type
// constants.
constexpr int kEquationType = 4;
constexpr int kNoisyAdderType = 274;

// A linear search over the fixed list; a duplicate in the list changes nothing.
bool IsFixed(const std::vector<int>& fixedNodes, int h) {
    for (const int f : fixedNodes)
        if (f == h) return true;
    return false;
}

// What the network's definitions allow: whether no node / every node holds an
// equation, and the first node EM cannot learn (a deterministic or Noisy Adder
// node that is not fixed, or a definition of another type), which rules out
// both the discrete and the continuous algorithm.
struct NetworkKinds {
    // Cleared by any equation node, and by any node EM refuses.
    bool noEquation = true;
    // Cleared by every node that does not hold an equation, whether it is fixed or not.
    bool allEquation = true;
    // Handle of the first refused node in handle order; -1 when there is none.
    int refusedNode = -1;
    // True when that first refused node has an unsupported type, not a non-fixed truth-table or
    // Noisy Adder definition.
    bool refusedUnsupported = false;
};

// A fixed truth-table node only clears allEquation. So a network of CPTs plus a fixed truth table
// still counts as equation-free and may go to discrete learning. Left unfixed, that node also
// clears noEquation and is refused.
NetworkKinds ClassifyNetwork(ZUN_network& network, const std::vector<int>& fixedNodes) {
    NetworkKinds kinds;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const int type = network.GetNode(h)->GetDefinition()->GetType();
        if (type == kEquationType) {
            kinds.noEquation = false;
        } else if (type == ZUN_CPT || type == ZUN_NOISY_MAX) {
            kinds.allEquation = false;
        } else if (type == ZUN_TRUTHTABLE || type == kNoisyAdderType) {
            kinds.allEquation = false;
            if (!IsFixed(fixedNodes, h)) {
                kinds.noEquation = false;
                if (kinds.refusedNode < 0) kinds.refusedNode = h;
            }
        } else {
            // An unlisted type clears both flags, so it can match neither algorithm.
            kinds.noEquation = kinds.allEquation = false;
            if (kinds.refusedNode < 0) {
                kinds.refusedNode = h;
                kinds.refusedUnsupported = true;
            }
        }
    }
    return kinds;
}

// 0 when the matching fits the data set and the network; else its failure,
// logged with the learner's prefix.
int CheckMatching(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching) {
    std::string message;
    const int status = CheckDataMatching(data, network, matching, message);
    if (status == ZUN_OK) return ZUN_OK;
    // The matching check's message is logged with the "EM: " prefix, and LogError's result becomes
    // the returned status.
    return network.Logger().LogError(status, ("EM: " + message).c_str(), nullptr);
}

// Whether every matched column is discrete, and whether every one is continuous.
void ClassifyColumns(const ZUN_dataset& data, const std::vector<ZUN_dataMatch>& matching, bool& allDiscrete,
                     bool& allContinuous) {
    allDiscrete = true;
    allContinuous = true;
    // Each discrete column clears allContinuous and each continuous column clears allDiscrete. An
    // empty matching leaves both flags true.
    for (const ZUN_dataMatch& m : matching) (data.IsDiscrete(m.column) ? allContinuous : allDiscrete) = false;
}

}  // namespace

// Refused with ZUN_INVALID_VALUE while randomizing or uniformizing is on, because those modes pin
// the size at 1. A size must be set before either mode is turned on, or after it is turned off.
int ZUN_em::SetEqSampleSize(float size) {
    if (uniformize_ || randomize_) return ZUN_INVALID_VALUE;
    equivalentSampleSize_ = size;
    return ZUN_OK;
}

void ZUN_em::SetRandomizeParameters(bool on) {
    randomize_ = on;
    // Turning the option off leaves the other option and the sample size unchanged.
    if (!on) return;
    // Randomizing and uniformizing exclude each other: turning one on turns the other off and
    // resets the sample size to 1.
    uniformize_ = false;
    equivalentSampleSize_ = 1.0f;
}

void ZUN_em::SetUniformizeParameters(bool on) {
    uniformize_ = on;
    if (!on) return;
    randomize_ = false;
    equivalentSampleSize_ = 1.0f;
}

// Only the first handle with no node is logged, named by its position in fixedNodes. An empty list
// passes.
int ZUN_em::CheckFixedNodes(ZUN_network& network, const std::vector<int>& fixedNodes) {
    for (size_t i = 0; i < fixedNodes.size(); ++i) {
        if (network.GetNode(fixedNodes[i]) != nullptr) continue;
        const std::string text = "EM: Invalid fixed node handle at index " + std::to_string(i);
        return network.Logger().LogError(ZUN_OUT_OF_RANGE, text.c_str(), nullptr);
    }
    return ZUN_OK;
}

std::vector<bool> ZUN_em::GetLearnableNodes(const ZUN_network& network, const std::vector<int>& fixedNodes) {
    // Indexed by handle up to the handle limit. Unused handles stay false, and fixed handles
    // outside that range are ignored rather than refused.
    std::vector<bool> learnable(static_cast<size_t>(network.GetNodeHandleLimit()), false);
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) learnable[static_cast<size_t>(h)] = true;
    for (const int f : fixedNodes)
        if (f >= 0 && f < static_cast<int>(learnable.size())) learnable[static_cast<size_t>(f)] = false;
    return learnable;
}

int ZUN_em::Learn(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                  double* score, ZUN_progress* progress) const {
    return Learn(data, network, matching, {}, score, progress);
}

int ZUN_em::Learn(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                  const std::vector<int>& fixedNodes, double* score, ZUN_progress* progress) const {
    // The checks run in a set order, each returning its first failure: an empty matching, then the
    // matching against data and network, then the fixed handles. Node types are examined only
    // after all three pass.
    if (matching.empty())
        return network.Logger().LogError(ZUN_NO_ITEM, "EM: no matching between node and data were specified", nullptr);
    const int matchingStatus = CheckMatching(data, network, matching);
    if (matchingStatus != ZUN_OK) return matchingStatus;
    const int fixedStatus = CheckFixedNodes(network, fixedNodes);
    if (fixedStatus != ZUN_OK) return fixedStatus;

    const NetworkKinds kinds = ClassifyNetwork(network, fixedNodes);
    // Only the first refused node decides the message. If it is a non-fixed truth-table or Noisy
    // Adder node, the general message is logged even when an unsupported node follows it.
    if (kinds.refusedNode >= 0 && !kinds.refusedUnsupported)
        return network.Logger().LogError(ZUN_WRONG_NODE_TYPE,
                                         "EM: non-fixed deterministic and Noisy Adder nodes not supported", nullptr);
    if (kinds.refusedNode >= 0) {
        const std::string text =
            std::string("EM: node '") + network.GetNode(kinds.refusedNode)->GetId() + "' is of unsupported type";
        return network.Logger().LogError(ZUN_WRONG_NODE_TYPE, text.c_str(), nullptr);
    }
    const bool noEquation = kinds.noEquation;
    const bool allEquation = kinds.allEquation;
    bool allDiscrete = true;
    bool allContinuous = true;
    ClassifyColumns(data, matching, allDiscrete, allContinuous);
    // Discrete learning needs no equation node and only discrete columns. Continuous learning
    // needs equation nodes only and only continuous columns, and it is given no progress. Anything
    // else is the mixed-items error, for example an equation node matched with a discrete column.
    if (noEquation && allDiscrete) return LearnDiscrete(data, network, matching, fixedNodes, score, progress);
    if (allEquation && allContinuous) return LearnContinuous(data, network, matching, fixedNodes, score);
    return network.Logger().LogError(
        ZUN_INVALID_VALUE, "EM: unsupported mix of discrete and continuous items in network and/or dataset", nullptr);
}

int ZUN_em::LearnWithRate(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                          double* score, ZUN_progress* progress) const {
    return LearnWithRate(data, network, matching, {}, score, progress);
}

int ZUN_em::LearnWithRate(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                          const std::vector<int>& fixedNodes, double* score, ZUN_progress* progress) const {
    // Unlike Learn, this path makes no empty-matching or refused-node check. A refused node has
    // already cleared both network flags, so it ends at the mixed-items error below.
    const int matchingStatus = CheckMatching(data, network, matching);
    if (matchingStatus != ZUN_OK) return matchingStatus;
    const int fixedStatus = CheckFixedNodes(network, fixedNodes);
    if (fixedStatus != ZUN_OK) return fixedStatus;
    const NetworkKinds kinds = ClassifyNetwork(network, fixedNodes);
    const bool noEquation = kinds.noEquation;
    const bool allEquation = kinds.allEquation;
    bool allDiscrete = true;
    bool allContinuous = true;
    ClassifyColumns(data, matching, allDiscrete, allContinuous);
    if (noEquation && allDiscrete) return LearnDiscreteWithRate(data, network, matching, fixedNodes, score, progress);
    if (allEquation && allContinuous) return LearnContinuous(data, network, matching, fixedNodes, score);
    return network.Logger().LogError(
        ZUN_INVALID_VALUE, "EM: unsupported mix of discrete and continuous items in network and/or dataset", nullptr);
}
