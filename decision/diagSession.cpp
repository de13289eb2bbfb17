/*
 * Implements the shared preparation and the single-fault ranking of the engine. Each ranking
 * copies the model's evidence into the prior and trial working networks, builds the candidate list
 * from the unperformed observations with negative codes for excluded ones, and adds test-group
 * set-up costs into the trial network's cost tables. Outcome probabilities come from the prior
 * network; the trial network then takes each outcome of each candidate as evidence in turn, and
 * the fault's posterior is compared with its prior. Per candidate, result data is appended first
 * and its record added last, so the record's indices point at that data.
 */
#include "decision/diagSession.h"

#include <cmath>
#include <vector>

#include "core/numbers.h"
#include "core/status.h"
#include "decision/diagMeasures.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

void PrepareWorkingNetwork(ZUN_network& working, const ZUN_network& model) {
    working.CopyFrom(model, 65535);
    // Automatic updating is switched off, so beliefs change only through the explicit
    // UpdateBeliefs calls of the rankings.
    working.EnableRelevance(false);
    working.SetAutoUpdate(false);
}

bool IsNotAvailable(double cost) { return cost == ZUN_NOT_AVAILABLE_MARKER; }

// The evidence outcome of h in the network, -1 when it has none.
int EvidenceOutcome(const ZUN_network& network, int h) {
    const ZUN_nodeVal& value = *network.GetNode(h)->GetValue();
    if (!value.HasEvidenceOrPropagated()) return -1;
    const int outcome = value.GetEvidence();
    // A negative evidence value is also reported as -1, so callers test only for a negative
    // result.
    return outcome >= 0 ? outcome : -1;
}

// Visits the flat index of every cell of c's cost table whose cost-parent
// coordinates agree with the parents' evidence (a parent without evidence
// agrees with every outcome).
template <typename Visit>
void ForEachConsistentCell(const ZUN_network& network, int c, Visit visit) {
    const ZUN_node& node = *network.GetNode(c);
    const ZUN_doubleMatrix& costs = node.GetCost();
    const ZUN_intArray& parents = node.GetCostParents();
    // Cost-parent dimensions are fixed at the parent's evidence (-1 leaves them free); any further
    // dimension is fixed at 0. Example: two dimensions, the first for a parent with evidence 1, so
    // only the cell at coordinates (1, 0) is visited.
    ZUN_intArray fixed(costs.GetNumberOfDimensions());
    for (int i = 0; i < fixed.GetSize(); ++i) fixed[i] = i < parents.GetSize() ? EvidenceOutcome(network, parents[i]) : 0;
    ZUN_intArray coordinates;
    for (int index = 0; index < costs.GetSize(); ++index) {
        costs.IndexToCoordinates(index, coordinates);
        bool agrees = true;
        for (int i = 0; i < fixed.GetSize() && agrees; ++i) agrees = fixed[i] < 0 || coordinates[i] == fixed[i];
        if (agrees) visit(index);
    }
}

}  // namespace

ZUN_diagSession::ZUN_diagSession(std::unique_ptr<ZUN_diagSessionAdapter> adapter) : adapter_(std::move(adapter)) {
    RecopyNetworks();
}

ZUN_diagSession::~ZUN_diagSession() = default;

void ZUN_diagSession::RecopyNetworks() {
    PrepareWorkingNetwork(prior_, adapter_->Network());
    PrepareWorkingNetwork(trial_, adapter_->Network());
}

// ---- Preparation shared by every algorithm ----

void ZUN_diagSession::CopyModelEvidence(ZUN_network& working) {
    // Cleared first, so evidence retracted in the model since the last ranking does not linger in
    // the copy.
    working.ClearAllEvidence();
    const ZUN_network& model = adapter_->Network();
    for (int h = model.GetFirstNode(); h >= 0; h = model.GetNextNode(h)) {
        const int outcome = EvidenceOutcome(model, h);
        // A node the copy lacks (the model edited since) is skipped.
        if (outcome < 0 || !working.IsValidNodeHandle(h)) continue;
        working.GetNode(h)->GetValue()->SetEvidence(outcome);
    }
}

void ZUN_diagSession::Prepare() {
    CopyModelEvidence(trial_);
    CopyModelEvidence(prior_);
    candidates_ = adapter_->UnperformedObservations();
    // A candidate becomes kUnavailable when every consistent cell holds the not-available marker,
    // or when no cell is consistent at all.
    for (int& c : candidates_) {
        if (c < 0 || !trial_.IsValidNodeHandle(c)) continue;
        bool available = false;
        const ZUN_doubleMatrix& costs = trial_.GetNode(c)->GetCost();
        ForEachConsistentCell(trial_, c, [&](int index) { available |= !IsNotAvailable(costs[index]); });
        if (!available) c = kUnavailable;
    }
    // Each ranking sets its own targets after this.
    prior_.ClearAllTargets();
    trial_.ClearAllTargets();
}

void ZUN_diagSession::SetTargets(ZUN_network& working, const ZUN_intArray& nodes) {
    for (int h : nodes)
        if (working.IsValidNodeHandle(h) && working.IsTarget(h) == 0) working.SetTarget(h, true);
}

void ZUN_diagSession::ExcludeOutside(const ZUN_intArray& faultNodes) {
    ZUN_intArray reachable, descendants;
    for (int f : faultNodes) {
        adapter_->Descendants(f, descendants);
        for (int h : descendants)
            if (reachable.IndexOf(h) < 0) reachable.Add(h);
    }
    // A candidate keeps its handle only if it is a descendant of at least one fault node; already
    // excluded candidates keep their codes.
    for (int& c : candidates_)
        if (c >= 0 && reachable.IndexOf(c) < 0) c = kSeparated;
}

// The set-up cost of each test group charged to the tests depending on it
// directly while none of the group's tests has been performed.
void ZUN_diagSession::PrepareTestGroupCosts() {
    const ZUN_network& model = adapter_->Network();
    ZUN_intArray roots, members;
    adapter_->TestGroups(roots, members);
    // Member costs are reset from the model first, so set-up costs added by an earlier ranking do
    // not pile up in the trial network.
    for (int h : members)
        if (trial_.IsValidNodeHandle(h)) trial_.GetNode(h)->SetCost(model.GetNode(h)->GetCost());
    ZUN_intArray descendants;
    for (int r : roots) {
        if (!trial_.IsValidNodeHandle(r)) continue;
        // Fixes the root at outcome 1 wherever it is a cost parent, which decides which cells
        // CostIn reads in its cost children's tables.
        trial_.GetNode(r)->GetValue()->SetEvidence(1);
        trial_.GetCostDescendants(r, descendants);
        bool performed = false;
        for (int h : descendants) {
            const ZUN_node& node = *trial_.GetNode(h);
            performed |= node.GetDiagType() == ZUN_DIAG_OBSERVATION && node.GetValue()->HasEvidenceOrPropagated();
        }
        // Once any observation among the group's cost descendants has evidence, the set-up cost is
        // treated as already paid.
        if (performed) continue;
        const double setUp = CostIn(trial_, r);
        for (int child : trial_.GetNode(r)->GetCostChildren()) {
            ZUN_doubleMatrix costs = trial_.GetNode(child)->GetCost();
            for (int i = 0; i < costs.GetSize(); ++i)
                if (!IsNotAvailable(costs[i])) costs[i] += setUp;
            trial_.GetNode(child)->SetCost(costs);
        }
    }
}

// The cell at the cost parents' evidence; over a parent without evidence the
// largest available cell.
double ZUN_diagSession::CostIn(const ZUN_network& working, int c) const {
    const ZUN_doubleMatrix& costs = working.GetNode(c)->GetCost();
    double cost = 0.0;
    bool found = false;
    // Keeps the largest available consistent cell, and the first of equal ones. Example:
    // consistent cells [3, marker, 8] give 8. When no cell is available, the result is 0.
    ForEachConsistentCell(working, c, [&](int index) {
        if (IsNotAvailable(costs[index]) || (found && costs[index] <= cost)) return;
        cost = costs[index];
        found = true;
    });
    return cost;
}

void ZUN_diagSession::AddExcluded(int code) {
    ZUN_diagObservationRecord record(code);
    // An unavailable candidate carries the marker in gain, cost and strength; a separated one
    // carries zeros.
    const double marker = code == kUnavailable ? ZUN_NOT_AVAILABLE_MARKER : 0.0;
    record.gain = record.cost = record.strength = marker;
    adapter_->AddRecord(record, 0);
}

void ZUN_diagSession::Score(ZUN_diagObservationRecord& record, double measure, double cost) {
    if (cost < 0.0) cost = 0.0;
    record.cost = cost;
    // Example: measure 0.4, Alpha 0.1 and cost 2 give a strength of 0.2.
    record.strength = cost > 0.0 ? measure - adapter_->Alpha() * cost : measure;
}

// ---- Single-fault ranking ----

int ZUN_diagSession::RankPursuedFault(int code) {
    const int index = adapter_->PursuedFault();
    // Returns 0 even when no single fault is pursued, and then adds no records.
    if (index < 0) return 0;
    const std::pair<int, int> fault = adapter_->Fault(index);
    ZUN_intArray outcomes;
    outcomes.Add(fault.second);
    RankSingleFault(fault.first, outcomes, code);
    return 0;
}

int ZUN_diagSession::RankSingleNodeFaults() {
    const ZUN_intArray& pursued = adapter_->PursuedFaults();
    if (pursued.GetSize() == 0) return ZUN_OUT_OF_RANGE;
    ZUN_intArray outcomes;
    for (int index : pursued) outcomes.Add(adapter_->Fault(index).second);
    // All pursued outcomes are read on the first pursued fault's node.
    RankSingleFault(adapter_->Fault(pursued[0]).first, outcomes, 512);
    return 0;
}

int ZUN_diagSession::RankSingleFault(int faultNode, const ZUN_intArray& faultOutcomes, int code) {
    Prepare();
    ZUN_intArray faultNodes;
    faultNodes.Add(faultNode);
    if (adapter_->DSep()) ExcludeOutside(faultNodes);
    PrepareTestGroupCosts();

    // The candidates are targets in the prior network so that their beliefs supply the outcome
    // probabilities.
    ZUN_intArray targets = faultNodes;
    for (int c : candidates_)
        if (c >= 0) targets.Add(c);
    SetTargets(prior_, targets);
    prior_.UpdateBeliefs();
    const ZUN_doubleMatrix prior = *prior_.GetNode(faultNode)->GetValue()->GetMatrix();
    const double h0 = ZUN_FaultEntropy(prior, faultOutcomes);
    SetTargets(trial_, faultNodes);

    const int m = faultOutcomes.GetSize();
    std::vector<double> outcomeProbabilities, perOutcome, faultPosteriors;
    for (int c : candidates_) {
        if (c < 0) {
            AddExcluded(c);
            continue;
        }
        const int k = trial_.GetNode(c)->GetDefinition()->GetNumberOfOutcomes();
        const ZUN_doubleMatrix& q = *prior_.GetNode(c)->GetValue()->GetMatrix();
        // The position where this candidate's data begins, from which the record's three indices
        // are derived.
        const int b = adapter_->ResultDataCount();
        outcomeProbabilities.assign(static_cast<size_t>(k), 0.0);
        // Outcomes beyond the size of the belief matrix keep probability 0.
        for (int j = 0; j < k && j < q.GetSize(); ++j) outcomeProbabilities[static_cast<size_t>(j)] = q[j];
        adapter_->AppendData(outcomeProbabilities.data(), k);

        perOutcome.assign(static_cast<size_t>(k), 0.0);
        double expected = 0.0, best = 0.0;
        ZUN_nodeVal& candidate = *trial_.GetNode(c)->GetValue();
        for (int j = 0; j < k; ++j) {
            candidate.SetEvidence(j);
            trial_.UpdateBeliefs();
            const ZUN_doubleMatrix& posterior = *trial_.GetNode(faultNode)->GetValue()->GetMatrix();
            if (code == 2048) {
                for (int i : faultOutcomes) {
                    const double d = posterior[i] - prior[i];
                    perOutcome[static_cast<size_t>(j)] = d;
                    // best keeps the signed difference of largest magnitude over all outcomes of
                    // the candidate and all pursued fault outcomes.
                    if (std::fabs(d) > std::fabs(best)) best = d;
                }
            } else {
                const double hj = ZUN_FaultEntropy(posterior, faultOutcomes);
                perOutcome[static_cast<size_t>(j)] = std::fabs(hj - h0);
                // expected accumulates the entropy after observing, weighted by each outcome's
                // prior probability.
                expected += hj * outcomeProbabilities[static_cast<size_t>(j)];
            }
            faultPosteriors.clear();
            for (int i : faultOutcomes) faultPosteriors.push_back(posterior[i]);
            adapter_->AppendData(faultPosteriors.data(), m);
            // Retracts the simulated outcome, so the next one starts again from the model's
            // evidence.
            candidate.ClearEvidence();
        }
        adapter_->AppendData(perOutcome.data(), k);

        double s = best;
        // Code 512 gives the relative entropy reduction and code 1024 the absolute one. Example:
        // h0 1.0 and expected 0.6 give 0.4 under either code.
        if (code == 512) s = h0 != 0.0 ? std::fabs(h0 - expected) / h0 : 0.0;
        if (code == 1024) s = std::fabs(expected - h0);
        if (code != 2048 && s >= -1e-6 && s < 0.0) s = 0.0;
        ZUN_diagObservationRecord record(c);
        Score(record, s, CostIn(trial_, c));
        // The difference measure carries no gain; -1.0 marks it.
        record.gain = code == 2048 ? -1.0 : s;
        record.outcomeProbIndex = b;
        record.faultProbIndex = b + k;
        // Example: b 10, k 3 and m 2 give indices 10, 13 and 19, with the candidate's data ending
        // before 22.
        record.outcomeGainIndex = b + k + k * m;
        adapter_->AddRecord(record, 0);
    }
    return 0;
}
