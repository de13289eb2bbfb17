/*
 * Runs a troubleshooting session over a network. It keeps the (node, outcome) faults, the indices
 * of the pursued faults, the ranked observations still without evidence, and the ranking results.
 * Construction turns automatic updating off, collects the faults, enters the observations' default
 * outcomes as evidence and lists the unperformed observations. It then builds either a ranking
 * engine, or, when the network has equation nodes, an inner diagnostic network over a discretised
 * copy. Belief updates and ranking choose the direct or the copy path from hasEquations_. The
 * adapter lets the engine read the owner's private lists and write results_ and resultData_ back.
 */
#include "decision/diagNetwork.h"

#include <algorithm>
#include <cstdio>

#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/textRoutines.h"
#include "decision/diagEquations.h"
#include "decision/diagSession.h"
#include "defs/discDef.h"
#include "network/evidenceSnapshot.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

using diag_equations::EquationDefinition;
using diag_equations::IsFiniteBound;
using diag_equations::TakesContinuousEvidence;

namespace {

// The codes SetSingleFaultAlgorithm accepts; the count 3 passed to IndexOfInt there must match
// this array's length.
constexpr int kSingleFaultCodes[] = {512, 1024, 2048};
// The codes SetMultiFaultAlgorithm accepts (count 13 there). RankDirect dispatches on their bits
// 256, 1, 2 and 4, tested in that order.
constexpr int kMultiFaultCodes[] = {257, 258, 259, 260, 261, 65, 129, 12, 20, 36, 10, 18, 34};
constexpr const char* kAlphaProperty = "DIAG_alphaValue";
constexpr const char* kMaxAlphaProperty = "DIAG_maxAlphaValue";

// The cast yields null when the node's definition is not discrete; callers skip such nodes.
const ZUN_discDef* DiscreteDefinition(const ZUN_network& network, int h) {
    return dynamic_cast<const ZUN_discDef*>(network.GetNode(h)->GetDefinition());
}

bool IsEquation(const ZUN_network& network, int h) {
    return network.GetNode(h)->GetDefinition()->GetType() == ZUN_EQUATION;
}

}  // namespace

// The engine's view of the diagnostic network.
class ZUN_diagNetworkAdapter : public ZUN_diagSessionAdapter {
public:
    // The owner's engine_ owns this adapter, and the owner's destructor resets engine_ first, so
    // owner_ stays valid for the adapter's whole life.
    explicit ZUN_diagNetworkAdapter(ZUN_diagNetwork& owner) : owner_(&owner) {}

    ZUN_network& Network() override { return *owner_->network_; }
    int Descendants(int node, ZUN_intArray& out) override { return owner_->network_->GetDescendants(node, out); }
    // Roots are nodes with a test-group cost and at least one cost child, sorted by cost order.
    // Members gain each root's cost descendants, each added once, and are then sorted.
    void TestGroups(ZUN_intArray& roots, ZUN_intArray& members) override {
        ZUN_network& network = *owner_->network_;
        roots.Flush();
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
            if (network.HasTestGroupCost(h) && network.GetNode(h)->GetCostChildren().GetSize() > 0) roots.Add(h);
        network.SortByCostOrder(roots);
        ZUN_intArray descendants;
        for (int root : roots) {
            network.GetCostDescendants(root, descendants);
            for (int h : descendants)
                if (members.IndexOf(h) < 0) members.Add(h);
        }
        network.SortByCostOrder(members);
    }
    const ZUN_intArray& UnperformedObservations() override { return owner_->unperformed_; }
    int PursuedFault() override { return owner_->GetPursuedFault(); }
    const ZUN_intArray& PursuedFaults() override { return owner_->pursued_; }
    // The index goes straight into faults_ unchecked, so it must lie in [0, faults_.size()).
    std::pair<int, int> Fault(int index) override { return owner_->faults_[static_cast<size_t>(index)]; }
    bool DSep() override { return owner_->dSep_; }
    // This adapter always answers false here and for NegativeCosts.
    bool PerformedObservations() override { return false; }
    bool NegativeCosts() override { return false; }
    double Alpha() override { return owner_->GetAlphaValue(); }
    int ResultDataCount() override { return static_cast<int>(owner_->resultData_.size()); }
    // The second argument is ignored; records are appended in call order.
    void AddRecord(const ZUN_diagObservationRecord& record, int) override { owner_->results_.push_back(record); }
    // ResultDataCount reports the running total of values appended here since RankDirect last
    // cleared resultData_.
    void AppendData(const double* values, int count) override {
        owner_->resultData_.insert(owner_->resultData_.end(), values, values + count);
    }

private:
    ZUN_diagNetwork* owner_;
};

// The auto-update flag is read before being switched off, so the destructor can restore it. The
// loop stops at the first equation node.
ZUN_diagNetwork::ZUN_diagNetwork(ZUN_network& network) : network_(&network) {
    restoreAutoUpdate_ = network.IsAutoUpdate();
    network.SetAutoUpdate(false);
    for (int h = network.GetFirstNode(); h >= 0 && !hasEquations_; h = network.GetNextNode(h))
        hasEquations_ = IsEquation(network, h);
    // The copy is taken before the default outcomes are written here: the
    // inner network enters its own, and evidence is mapped at every use.
    if (hasEquations_) copy_ = MakeDiscretizedCopy(network);
    // The unperformed list has to be built after the defaults are entered, because it only takes
    // observations still without evidence.
    BuildFaultList();
    InstantiateDefaultOutcomes();
    BuildUnperformedList();
    // With equation nodes engine_ stays null and all work goes through inner_. If the copy could
    // not be made, neither exists.
    if (copy_) inner_ = std::make_unique<ZUN_diagNetwork>(*copy_);
    else if (!hasEquations_) engine_ = std::make_unique<ZUN_diagSession>(std::make_unique<ZUN_diagNetworkAdapter>(*this));
}

// The engine goes first, since its adapter points back here. The inner network goes before the
// copy it works on. Auto-update is turned back on only if it was on at construction.
ZUN_diagNetwork::~ZUN_diagNetwork() {
    engine_.reset();
    inner_.reset();
    copy_.reset();
    if (restoreAutoUpdate_) network_->SetAutoUpdate(true);
}

int ZUN_diagNetwork::SetSingleFaultAlgorithm(int code) {
    if (IndexOfInt(kSingleFaultCodes, 3, code) < 0) return ZUN_OUT_OF_RANGE;
    singleFaultAlgorithm_ = code;
    return 0;
}

int ZUN_diagNetwork::SetMultiFaultAlgorithm(int code) {
    if (IndexOfInt(kMultiFaultCodes, 13, code) < 0) return ZUN_OUT_OF_RANGE;
    multiFaultAlgorithm_ = code;
    return 0;
}

// True only for observation nodes whose value has neither evidence nor propagated evidence.
bool ZUN_diagNetwork::IsObservationWithoutEvidence(int h) const {
    const ZUN_node& node = *network_->GetNode(h);
    return node.GetDiagType() == ZUN_DIAG_OBSERVATION && !node.GetValue()->HasEvidenceOrPropagated();
}

// Faults are appended in node order, and pursued_ stores positions in this vector, so a rebuild
// over changed targets shifts what those indices mean. For example, a discrete target whose
// outcomes 1 and 2 are fault outcomes adds (h, 1) and (h, 2).
void ZUN_diagNetwork::BuildFaultList() {
    faults_.clear();
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h)) {
        if (network_->GetNode(h)->GetDiagType() != ZUN_DIAG_TARGET) continue;
        if (const ZUN_equation* equation = EquationDefinition(*network_, h)) {
            // Below and above the nominal range, where that end is finite.
            double lower = 0.0, upper = 0.0;
            equation->GetNominalRange(lower, upper);
            // For example, a nominal range with an infinite upper end gives only (h, -1).
            if (IsFiniteBound(lower)) faults_.emplace_back(h, -1);
            if (IsFiniteBound(upper)) faults_.emplace_back(h, 1);
            continue;
        }
        const ZUN_discDef* definition = DiscreteDefinition(*network_, h);
        // A target that is neither an equation nor discrete adds no fault.
        if (definition == nullptr) continue;
        for (int i = 0; i < definition->GetNumberOfOutcomes(); ++i)
            if (definition->IsFaultOutcome(i)) faults_.emplace_back(h, i);
    }
}

// Only observations lacking evidence get a default. An equation node gets one when it takes
// continuous evidence and GetDefaultValue returns 0. A discrete node gets one when its default
// outcome is non-negative, so -1 means none.
void ZUN_diagNetwork::InstantiateDefaultOutcomes() {
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h)) {
        if (!IsObservationWithoutEvidence(h)) continue;
        if (const ZUN_equation* equation = EquationDefinition(*network_, h)) {
            double value = 0.0;
            if (TakesContinuousEvidence(*equation) && equation->GetDefaultValue(value) == 0)
                network_->GetNode(h)->GetValue()->SetEvidence(value);
            continue;
        }
        const ZUN_discDef* definition = DiscreteDefinition(*network_, h);
        const int outcome = definition != nullptr ? definition->GetDefaultOutcome() : -1;
        if (outcome >= 0) network_->GetNode(h)->GetValue()->SetEvidence(outcome);
    }
}

// Only ranked observations still without evidence enter, so those given a default outcome stay
// out.
void ZUN_diagNetwork::BuildUnperformedList() {
    unperformed_.Flush();
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h))
        if (IsObservationWithoutEvidence(h) && network_->GetNode(h)->IsRanked()) unperformed_.Add(h);
}

// Evidence is cleared before the rebuild so the default outcomes can be entered afresh. The fault
// list is rebuilt while pursued_ keeps its indices.
int ZUN_diagNetwork::Restart() {
    unperformed_.Flush();
    results_.clear();
    network_->ClearAllEvidence();
    BuildFaultList();
    InstantiateDefaultOutcomes();
    BuildUnperformedList();
    return 0;
}

int ZUN_diagNetwork::UpdateFaultBeliefs() {
    return hasEquations_ ? UpdateFaultBeliefsThroughCopy() : UpdateFaultBeliefsDirect();
}

int ZUN_diagNetwork::UpdateFaultBeliefsDirect() {
    ZUN_network& network = *network_;
    // The snapshot lives until return, spanning the target clearing and resetting below.
    const ZUN_evidenceSnapshot targets(network, true);
    network.ClearAllTargets();
    network.InvalidateAllBeliefs();
    ZUN_intArray observed;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        if (node.GetDiagType() == ZUN_DIAG_OBSERVATION && node.GetValue()->HasEvidenceOrPropagated()) observed.Add(h);
    }
    // Without DSep, or before any observation is made, every fault node becomes a target.
    if (!dSep_ || observed.GetSize() == 0) {
        for (const auto& fault : faults_)
            if (!network.IsTarget(fault.first)) network.SetTarget(fault.first, true);
        return network.UpdateBeliefs();
    }
    // Only faults that some observation made can tell about.
    ZUN_intArray marked, ancestors;
    for (int h : observed) {
        network.GetAncestors(h, ancestors);
        for (int a : ancestors)
            if (marked.IndexOf(a) < 0) marked.Add(a);
    }
    bool any = false;
    for (const auto& fault : faults_) {
        if (marked.IndexOf(fault.first) < 0) continue;
        any = true;
        if (!network.IsTarget(fault.first)) network.SetTarget(fault.first, true);
    }
    // When no fault node is marked, the first fault's node is still targeted, so the update has a
    // target.
    if (!any && !faults_.empty()) network.SetTarget(faults_[0].first, true);
    const int status = network.UpdateBeliefs();
    // The beliefs of unmarked fault nodes are invalidated after the update, so GetFaultProbability
    // checks them against IsValueValid rather than reading this update's numbers.
    for (const auto& fault : faults_)
        if (marked.IndexOf(fault.first) < 0) network.GetNode(fault.first)->GetValue()->Invalidate();
    return status;
}

int ZUN_diagNetwork::MandatoriesInstantiated() const {
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h))
        if (network_->GetNode(h)->IsMandatory() && IsObservationWithoutEvidence(h)) return 0;
    return 1;
}

// The checks run in order: mandatory evidence, a non-empty pursued list, then each pursued index
// within faults_. Only then does ranking start.
int ZUN_diagNetwork::UpdateTestStrengths() {
    ZUN_logger& log = network_->Logger();
    if (MandatoriesInstantiated() == 0)
        return log.LogError(ZUN_OUT_OF_RANGE, "Mandatory observations must be instantiated before ranking", nullptr);
    if (pursued_.GetSize() == 0) return log.LogError(ZUN_OUT_OF_RANGE, "No fault is pursued", nullptr);
    for (int index : pursued_) {
        if (index < 0 || index >= static_cast<int>(faults_.size()))
            return log.LogFormat(ZUN_OUT_OF_RANGE, "Pursued fault %d is not in the fault list", index);
    }
    return hasEquations_ ? RankThroughCopy() : RankDirect();
}

int ZUN_diagNetwork::RankDirect() {
    ZUN_logger& log = network_->Logger();
    resultData_.clear();
    // Room for three values per unperformed observation.
    resultData_.reserve(static_cast<size_t>(3 * unperformed_.GetSize()));
    results_.clear();
    // One pursued fault uses the single-fault code; several faults all on one node use
    // RankSingleNodeFaults.
    if (pursued_.GetSize() == 1) return engine_->RankPursuedFault(singleFaultAlgorithm_);
    const int firstNode = faults_[static_cast<size_t>(pursued_[0])].first;
    bool oneNode = true;
    for (int index : pursued_) oneNode &= faults_[static_cast<size_t>(index)].first == firstNode;
    if (oneNode) return engine_->RankSingleNodeFaults();
    const int code = multiFaultAlgorithm_;
    // The first bit set decides. For example, 257 has bit 256 and goes to RankByDistance, 65 =
    // 64+1 goes to RankByMarginals, 10 = 8+2 goes to RankByApproximateJoint, and 12 = 8+4 goes to
    // RankByJoint.
    if ((code & 256) != 0) return engine_->RankByDistance(code);
    if ((code & 1) != 0) return engine_->RankByMarginals(code);
    if ((code & 2) != 0) return engine_->RankByApproximateJoint(code);
    if ((code & 4) != 0) return engine_->RankByJoint(code);
    return log.LogFormat(ZUN_OUT_OF_RANGE, "Multi-fault algorithm %d is not known", code);
}

// Linear search; the first equal pair gives the index.
int ZUN_diagNetwork::FindFault(int node, int outcome) const {
    const auto found = std::find(faults_.begin(), faults_.end(), std::make_pair(node, outcome));
    return found == faults_.end() ? ZUN_OUT_OF_RANGE : static_cast<int>(found - faults_.begin());
}

// Also ZUN_OUT_OF_RANGE when several faults are pursued.
int ZUN_diagNetwork::GetPursuedFault() const { return pursued_.GetSize() == 1 ? pursued_[0] : ZUN_OUT_OF_RANGE; }

int ZUN_diagNetwork::SetPursuedFault(int index) {
    if (index < 0 || index >= static_cast<int>(faults_.size())) return ZUN_OUT_OF_RANGE;
    pursued_.Flush();
    pursued_.Add(index);
    return 0;
}

// Unlike SetPursuedFaults, a duplicate index is refused.
int ZUN_diagNetwork::AddPursuedFault(int index) {
    if (index < 0 || index >= static_cast<int>(faults_.size()) || pursued_.IndexOf(index) >= 0)
        return ZUN_OUT_OF_RANGE;
    pursued_.Add(index);
    return 0;
}

int ZUN_diagNetwork::RemovePursuedFault(int index) {
    if (index < 0 || index >= static_cast<int>(faults_.size())) return ZUN_OUT_OF_RANGE;
    const int position = pursued_.IndexOf(index);
    if (position < 0) return ZUN_OUT_OF_RANGE;
    pursued_.RemoveAt(position);
    return 0;
}

// On any bad index the old pursued list stays untouched, since assignment happens only after every
// check.
int ZUN_diagNetwork::SetPursuedFaults(const ZUN_intArray& indices) {
    if (indices.GetSize() == 0) return ZUN_OUT_OF_RANGE;
    for (int index : indices)
        if (index < 0 || index >= static_cast<int>(faults_.size())) return ZUN_OUT_OF_RANGE;
    pursued_ = indices;
    return 0;
}

int ZUN_diagNetwork::GetFaultProbability(int index, double& probability) const {
    if (index < 0 || index >= static_cast<int>(faults_.size())) return ZUN_OUT_OF_RANGE;
    const auto [node, outcome] = faults_[static_cast<size_t>(index)];
    const ZUN_nodeVal& value = *network_->GetNode(node)->GetValue();
    if (!value.IsValueValid()) return ZUN_INVALID_VALUE;
    // A discrete fault whose outcome lies beyond the belief table is refused; for example, outcome
    // 3 with a three-entry table.
    if (!IsEquation(*network_, node) && outcome >= value.GetMatrix()->GetSize()) return ZUN_INVALID_VALUE;
    probability = FaultBelief(index);
    return 0;
}

// The index is not checked here; callers pass only valid ones.
double ZUN_diagNetwork::FaultBelief(int index) const {
    const auto [node, outcome] = faults_[static_cast<size_t>(index)];
    const ZUN_doubleMatrix& beliefs = *network_->GetNode(node)->GetValue()->GetMatrix();
    if (!IsEquation(*network_, node)) return outcome < beliefs.GetSize() ? beliefs[outcome] : 0.0;
    ZUN_intArray intervals;
    EquationFaultIntervals(index, intervals);
    double sum = 0.0;
    // Intervals past the end of the table are skipped rather than read.
    for (int interval : intervals)
        if (interval < beliefs.GetSize()) sum += beliefs[interval];
    return sum;
}

// The strict comparison lets the earliest index win ties. Starting from -1 means index 0 is chosen
// even when every belief is 0.
int ZUN_diagNetwork::FindMostLikelyFault() const {
    if (faults_.empty()) return ZUN_OUT_OF_RANGE;
    int best = 0;
    double highest = -1.0;
    for (int i = 0; i < static_cast<int>(faults_.size()); ++i) {
        // The table as it stands, valid or not.
        const double p = FaultBelief(i);
        if (p > highest) {
            highest = p;
            best = i;
        }
    }
    return best;
}

namespace {

// Faults whose probability cannot be read are skipped. The rest are sorted by probability
// descending, then node and outcome ascending.
template <typename InRange>
int CollectFaults(const ZUN_diagNetwork& diagnosis, std::vector<ZUN_diagFaultInRange>& out, InRange inRange) {
    out.clear();
    const auto& faults = diagnosis.GetFaults();
    for (int i = 0; i < static_cast<int>(faults.size()); ++i) {
        double p = 0.0;
        if (diagnosis.GetFaultProbability(i, p) != 0 || !inRange(p)) continue;
        out.push_back({faults[static_cast<size_t>(i)].first, faults[static_cast<size_t>(i)].second, i, p});
    }
    std::sort(out.begin(), out.end(), [](const ZUN_diagFaultInRange& a, const ZUN_diagFaultInRange& b) {
        if (a.probability != b.probability) return a.probability > b.probability;
        if (a.node != b.node) return a.node < b.node;
        return a.outcome < b.outcome;
    });
    return 0;
}

}  // namespace

int ZUN_diagNetwork::FindFaultsInRange(std::vector<ZUN_diagFaultInRange>& out, bool strict) {
    // Collection runs whatever the update returned; its status is passed back to the caller.
    const int status = UpdateFaultBeliefs();
    // Strict mode drops faults whose probability is exactly 0 or exactly 1.
    if (strict) CollectFaults(*this, out, [](double p) { return p > 0.0 && p < 1.0; });
    else CollectFaults(*this, out, [](double p) { return p >= 0.0 && p <= 1.0; });
    return status;
}

int ZUN_diagNetwork::FindFaultsInRange(std::vector<ZUN_diagFaultInRange>& out, double low, double high) {
    const int status = UpdateFaultBeliefs();
    CollectFaults(*this, out, [low, high](double p) { return p >= low && p <= high; });
    return status;
}

int ZUN_diagNetwork::InstantiateObservation(int node, int outcome) {
    ZUN_node* record = network_->GetNode(node);
    if (record == nullptr) return ZUN_OUT_OF_RANGE;
    if (IsEquation(*network_, node)) return ZUN_WRONG_NODE_TYPE;
    ZUN_nodeVal& value = *record->GetValue();
    // A node whose value carries the propagated flag is refused before any evidence is set.
    if (value.HasFlags(ZUN_VALUE_PROPAGATED)) return ZUN_INVALID_VALUE;
    const int status = value.SetEvidence(outcome);
    if (status != 0) return status;
    // The node leaves the unperformed list only after its evidence has been accepted.
    const int position = unperformed_.IndexOf(node);
    if (position >= 0) unperformed_.RemoveAt(position);
    results_.clear();
    return 0;
}

// Here the node must be an equation node, the reverse of the outcome form's type check.
int ZUN_diagNetwork::InstantiateObservation(int node, double continuous) {
    ZUN_node* record = network_->GetNode(node);
    if (record == nullptr) return ZUN_OUT_OF_RANGE;
    if (!IsEquation(*network_, node)) return ZUN_WRONG_NODE_TYPE;
    const int status = record->GetValue()->SetEvidence(continuous);
    if (status != 0) return status;
    const int position = unperformed_.IndexOf(node);
    if (position >= 0) unperformed_.RemoveAt(position);
    results_.clear();
    return 0;
}

int ZUN_diagNetwork::ReleaseObservation(int node) {
    ZUN_node* record = network_->GetNode(node);
    if (record == nullptr) return ZUN_OUT_OF_RANGE;
    const int status = record->GetValue()->ClearEvidence();
    if (status != 0) return status;
    // The node re-enters the unperformed list only if it is a ranked observation not already
    // listed, matching BuildUnperformedList.
    if (record->GetDiagType() == ZUN_DIAG_OBSERVATION && record->IsRanked() && unperformed_.IndexOf(node) < 0)
        unperformed_.Add(node);
    results_.clear();
    return status;
}

// An absent property is created holding the default written with %g, so later reads parse it; for
// example, 10.0 is stored as "10".
double ZUN_diagNetwork::ReadAlphaProperty(const char* name, double defaultValue) const {
    ZUN_propertyList& properties = network_->Properties();
    const int index = properties.FindProperty(name);
    if (index < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", defaultValue);
        properties.SetProperty(name, text);
        return defaultValue;
    }
    double value = 0.0;
    ParseReal(properties.GetPropertyValue(index), &value);
    return value;
}

double ZUN_diagNetwork::GetAlphaValue() const { return ReadAlphaProperty(kAlphaProperty, 1.0); }

double ZUN_diagNetwork::GetMaxAlphaValue() const { return ReadAlphaProperty(kMaxAlphaProperty, 10.0); }

// Both properties are written even when the first write fails; the first nonzero status is
// returned.
int ZUN_diagNetwork::SetAlphaValues(double alpha, double maxAlpha) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", alpha);
    const int first = network_->Properties().SetProperty(kAlphaProperty, text);
    std::snprintf(text, sizeof text, "%g", maxAlpha);
    const int second = network_->Properties().SetProperty(kMaxAlphaProperty, text);
    return first != 0 ? first : second;
}
