#include "decision/valueOfInfo.h"

#include "core/logger.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// The dummy decision's policy values after one evaluation of the copy.
ZUN_doubleMatrix EvaluateDummy(ZUN_network& working, int dummy) {
    working.UpdateBeliefs();
    return *working.GetNode(dummy)->GetValue()->GetMatrix();
}

}  // namespace

ZUN_valueOfInfo::ZUN_valueOfInfo(ZUN_network* network) {
    if (network != nullptr) SetNetwork(network);
}

int ZUN_valueOfInfo::SetNetwork(ZUN_network* network) {
    if (network == nullptr) return ZUN_OUT_OF_RANGE;
    Clear();
    network_ = network;
    allDecisions_.Flush();
    for (int h = network->GetFirstNode(); h >= 0; h = network->GetNextNode(h))
        if ((network->GetNode(h)->GetDefinition()->GetType() & ZUN_TYPE_BIT_DECISION) != 0) allDecisions_.Add(h);
    network->SortByDecisionOrder(allDecisions_);
    network->GetDecisionOrder(allActions_);
    int end = allActions_.GetSize();
    while (end > 0 && allDecisions_.IndexOf(allActions_[end - 1]) < 0) --end;
    allActions_.SetSize(end);
    return 0;
}

int ZUN_valueOfInfo::Clear() {
    nodes_.Flush();
    indexingNodes_.Flush();
    values_.CleanUp();
    network_ = nullptr;
    decision_ = -1;
    return 0;
}

bool ZUN_valueOfInfo::IsLiveNode(int h) const { return network_ != nullptr && network_->IsValidNodeHandle(h); }

int ZUN_valueOfInfo::AddNode(int h) {
    if (!IsLiveNode(h) || nodes_.IndexOf(h) >= 0) return ZUN_OUT_OF_RANGE;
    nodes_.Add(h);
    return 0;
}

int ZUN_valueOfInfo::RemoveNode(int h) {
    const int position = nodes_.IndexOf(h);
    if (position < 0) return ZUN_OUT_OF_RANGE;
    nodes_.RemoveAt(position);
    return 0;
}

int ZUN_valueOfInfo::SetDecision(int h) {
    if (!IsLiveNode(h) || allDecisions_.IndexOf(h) < 0) return ZUN_OUT_OF_RANGE;
    if (!IsLiveNode(pointOfView_)) pointOfView_ = h;
    if (allActions_.GetSize() > 0 && allActions_.IndexOf(h) < allActions_.IndexOf(pointOfView_))
        return ZUN_OUT_OF_RANGE;
    decision_ = h;
    return 0;
}

int ZUN_valueOfInfo::SetPointOfView(int h) {
    if (!IsLiveNode(h) || allActions_.IndexOf(h) < 0) return ZUN_OUT_OF_RANGE;
    if (!IsLiveNode(decision_)) decision_ = h;
    const int decisionAt = allActions_.IndexOf(decision_);
    if (decisionAt < 0 || decisionAt < allActions_.IndexOf(h)) return ZUN_OUT_OF_RANGE;
    pointOfView_ = h;
    return 0;
}

int ZUN_valueOfInfo::CheckRequest() const {
    ZUN_logger& log = network_->Logger();
    for (int h : nodes_) {
        if (!IsLiveNode(h))
            return log.LogFormat(ZUN_OUT_OF_RANGE, "Value of information: node handle %d is not in the network", h);
    }
    for (int h : {decision_, pointOfView_}) {
        if (!IsLiveNode(h))
            return log.LogFormat(ZUN_OUT_OF_RANGE, "Value of information: node handle %d is not in the network", h);
        if (allActions_.IndexOf(h) < 0) {
            return log.LogFormat(ZUN_OUT_OF_RANGE, "Value of information: node handle %d is not in the decision order",
                                 h);
        }
    }
    return 0;
}

int ZUN_valueOfInfo::Update() {
    if (network_ == nullptr) return ZUN_OUT_OF_RANGE;
    const int checked = CheckRequest();
    if (checked != 0) return checked;
    ZUN_network working;
    working = *network_;

    int utility = -1;
    for (int h = working.GetFirstNode(); h >= 0 && utility < 0; h = working.GetNextNode(h))
        if (working.GetNode(h)->GetDefinition()->GetType() == ZUN_TABLE) utility = h;
    if (utility < 0) {
        return network_->Logger().LogError(ZUN_OUT_OF_RANGE,
                                           "Value of information can't be computed without utility nodes", nullptr);
    }

    // Policy values come from policy evaluation only (the best-policy
    // algorithm gives an indicator of a single decision), so the copy is
    // evaluated by it whatever the network's setting.
    working.SetDefaultIDAlgorithm(ZUN_ID_POLICY_EVALUATION);
    working.SetOptions(working.GetOptions() & ~ZUN_network::OPTION_AUTO_UPDATE);
    const int dummy = working.AddNode(ZUN_LIST, nullptr);
    if (dummy < 0) return dummy;
    const int p = allActions_.IndexOf(pointOfView_);
    if (p > 0) working.AddArc(allActions_[p - 1], dummy);
    working.AddArc(dummy, pointOfView_);
    working.AddArc(dummy, utility);
    // Policy evaluation indexes a value only by the informational nodes
    // relevant to it. Once the nodes are observed, an earlier informational
    // node can lose its relevance to the utility (the observations screen it
    // off) while the expected utility at the point of view still depends on
    // it through them; the two tables would then be indexed differently. An
    // arc into the utility node (whose table does not depend on it) keeps
    // every earlier informational node among the indexing nodes of both.
    for (int i = 0; i < p; ++i) working.AddArc(allActions_[i], utility);

    const ZUN_doubleMatrix without = EvaluateDummy(working, dummy);
    for (int h : nodes_) {
        if (working.AddArc(h, decision_) == 0 || working.GetNode(decision_)->GetParents().IndexOf(h) >= 0) continue;
        // A descendant of the decision cannot be known before it.
        network_->Logger().LogFormat(ZUN_OUT_OF_RANGE, "Value of information: node %s cannot be observed before %s",
                                     network_->GetNode(h)->GetId(), network_->GetNode(decision_)->GetId());
    }
    ZUN_doubleMatrix with = EvaluateDummy(working, dummy);

    for (int i = 0; i < with.GetSize() && i < without.GetSize(); ++i) with[i] -= without[i];
    if (with.GetNumberOfDimensions() > 0) with.RemoveState(with.GetNumberOfDimensions() - 1);
    values_ = with;
    indexingNodes_ = working.GetNode(dummy)->GetValue()->GetIndexingParents();
    return 0;
}
