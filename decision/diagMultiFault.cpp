// Multi-fault ranking: the distance family (how far the pursued faults'
// probabilities move), the marginal family (a quadratic certainty of the
// marginals), and the approximate and exact joint families (entropy of fault
// configuration events from the product of the marginals or from the joint).
#include <cmath>
#include <vector>

#include "core/status.h"
#include "decision/diagMeasures.h"
#include "decision/diagSession.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// Cast to and from int in the rankers, so the order of the enumerators, 0 to 2, is the mode
// number.
enum class Mode { AtLeastOne, ExactlyOne, All };

Mode ModeOf(int code) {
    // Bit 8 wins over 16, and 16 over 32; a code with none of them counts as at least one. Code 48
    // gives exactly one.
    if ((code & 8) != 0) return Mode::AtLeastOne;
    if ((code & 16) != 0) return Mode::ExactlyOne;
    if ((code & 32) != 0) return Mode::All;
    return Mode::AtLeastOne;
}

// count is how many fault nodes sit in a pursued outcome, and nodes is how many fault nodes there
// are.
bool Selected(int count, int nodes, Mode mode) {
    switch (mode) {
        case Mode::AtLeastOne: return count >= 1;
        case Mode::ExactlyOne: return count == 1;
        case Mode::All: return count == nodes;
    }
    return false;
}

// Both vectors are scaled to unit length before the distance, which is then halved under the root;
// p = (1, 0) and q = (0, 1) give 1.
double Euclidean(const std::vector<double>& p, const std::vector<double>& q) {
    double pp = 0.0, qq = 0.0;
    for (std::size_t u = 0; u < p.size(); ++u) {
        pp += p[u] * p[u];
        qq += q[u] * q[u];
    }
    const double P = std::sqrt(pp), Q = std::sqrt(qq);
    double sum = 0.0;
    for (std::size_t u = 0; u < p.size(); ++u) sum += (p[u] / P - q[u] / Q) * (p[u] / P - q[u] / Q);
    return std::sqrt(0.5 * sum);
}

double MeanAbsolute(const std::vector<double>& p, const std::vector<double>& q) {
    double sum = 0.0;
    for (std::size_t u = 0; u < p.size(); ++u) sum += std::fabs(p[u] - q[u]);
    // The mean of the absolute differences: p = (0.2, 0.6) and q = (0.4, 0.6) give 0.1.
    return sum / static_cast<double>(p.size());
}

// The distance of the multi-fault distance code between prior p and trial q.
double Distance(int code, const std::vector<double>& p, const std::vector<double>& q) {
    switch (code) {
        case 257: {
            // Code 257 keeps the signed change of largest size, the first one on ties: p = (0.1,
            // 0.5) and q = (0.4, 0.1) give -0.4.
            double best = 0.0;
            for (std::size_t u = 0; u < p.size(); ++u)
                if (std::fabs(q[u] - p[u]) > std::fabs(best)) best = q[u] - p[u];
            return best;
        }
        case 258: return Euclidean(p, q);
        case 259: {
            double pq = 0.0, pp = 0.0, qq = 0.0;
            for (std::size_t u = 0; u < p.size(); ++u) {
                pq += p[u] * q[u];
                pp += p[u] * p[u];
                qq += q[u] * q[u];
            }
            // Code 259 is one minus the cosine of the angle between the vectors.
            return 1.0 - pq / std::sqrt(pp * qq);
        }
        case 260: return MeanAbsolute(p, q);
        case 261: return 0.5 * (MeanAbsolute(p, q) + Euclidean(p, q));
        default: return 0.0;
    }
}

// The marginal family's certainty of the pursued faults' beliefs.
double Certainty(int code, const std::vector<double>& p) {
    const double n = static_cast<double>(p.size());
    double sum = 0.0;
    // With bit 64 the result runs from -1, when every belief is 0.5, to 0, when every belief is 0
    // or 1.
    if ((code & 64) != 0) {
        for (double x : p) sum += (x - 0.5) * (x - 0.5);
        return 4.0 / n * sum - 1.0;
    }
    const double t = 1.0 - 1.0 / n;
    // Otherwise it uses the distance to t = 1 - 1/n, scaled by n - 1 above t; for n = 2, t = 0.5,
    // and beliefs (0, 1) give 0 while (0.5, 0.5) give -1.
    for (double x : p) sum += x <= t ? (x - t) * (x - t) : ((x - t) * (n - 1)) * ((x - t) * (n - 1));
    return sum / (n * t * t) - 1.0;
}

}  // namespace

void ZUN_diagSession::PrepareMultiFault() {
    Prepare();
    // Clearing invalidates the pointers in sortedFaultNodes_; RankByJoint rebuilds them after this
    // call.
    faultNodes_.clear();
    for (int index : adapter_->PursuedFaults()) {
        const std::pair<int, int> fault = adapter_->Fault(index);
        FaultNode* found = nullptr;
        // Pursued faults are grouped by node: each fault node appears once, with its outcome count
        // and the list of its pursued outcomes.
        for (FaultNode& node : faultNodes_)
            if (node.node == fault.first) found = &node;
        if (found == nullptr) {
            faultNodes_.push_back({fault.first, trial_.GetNode(fault.first)->GetDefinition()->GetNumberOfOutcomes(), {}});
            found = &faultNodes_.back();
        }
        found->pursued.Add(fault.second);
    }
    ZUN_intArray nodes;
    for (const FaultNode& node : faultNodes_) nodes.Add(node.node);
    ZUN_intArray targets = nodes;
    for (int c : candidates_)
        if (c >= 0) targets.Add(c);
    // The prior network gets fault nodes and non-negative candidates as targets and is updated
    // once here; the trial network only needs the fault nodes.
    SetTargets(prior_, targets);
    prior_.UpdateBeliefs();
    SetTargets(trial_, nodes);
    if (adapter_->DSep()) ExcludeOutside(nodes);
}

void ZUN_diagSession::PursuedBeliefs(const ZUN_network& working, std::vector<double>& out) const {
    out.clear();
    // One entry per pursued fault in the adapter's order, so two calls give vectors that line up
    // index by index; an outcome past the matrix gives 0.
    for (int index : adapter_->PursuedFaults()) {
        const std::pair<int, int> fault = adapter_->Fault(index);
        const ZUN_doubleMatrix& beliefs = *working.GetNode(fault.first)->GetValue()->GetMatrix();
        out.push_back(fault.second < beliefs.GetSize() ? beliefs[fault.second] : 0.0);
    }
}

void ZUN_diagSession::UpdateTrial(int c, int j) {
    CopyModelEvidence(trial_);
    // A negative c adds no candidate evidence, which gives the baseline.
    if (c >= 0) trial_.GetNode(c)->GetValue()->SetEvidence(j);
    trial_.UpdateBeliefs();
}

void ZUN_diagSession::AddMultiFaultRecord(int c, double measure) {
    ZUN_diagObservationRecord record(c);
    const ZUN_doubleMatrix& costs = prior_.GetNode(c)->GetCost();
    // The cost is the first entry of the prior cost matrix, or 0 when it is empty.
    Score(record, measure, costs.GetSize() > 0 ? costs[0] : 0.0);
    record.gain = -1.0;
    adapter_->AddRecord(record, 0);
}

void ZUN_diagSession::RankByExpectedChange(double before, const std::function<double(int, int)>& after) {
    for (int c : candidates_) {
        if (c < 0) {
            AddExcluded(c);
            continue;
        }
        const ZUN_doubleMatrix q = *prior_.GetNode(c)->GetValue()->GetMatrix();
        double expected = 0.0;
        // The expected measure after observing c weighs each outcome by its prior belief. With
        // before 1.0, beliefs (0.3, 0.7) and measures 0.5 and 1.0, the expectation is 0.85, so the
        // score is 0.15.
        for (int j = 0; j < q.GetSize(); ++j) expected += q[j] * after(c, j);
        AddMultiFaultRecord(c, std::fabs(before - expected));
    }
}

int ZUN_diagSession::RankByDistance(int code) {
    // Having no pursued fault is an error here, unlike RankByMarginals, which returns 0.
    if (adapter_->PursuedFaults().GetSize() == 0) return ZUN_OUT_OF_RANGE;
    PrepareMultiFault();
    std::vector<double> p, q, distances, outcomeProbabilities;
    PursuedBeliefs(prior_, p);
    const int n = static_cast<int>(p.size());
    for (int c : candidates_) {
        if (c < 0) {
            AddExcluded(c);
            continue;
        }
        const int k = trial_.GetNode(c)->GetDefinition()->GetNumberOfOutcomes();
        const ZUN_doubleMatrix& beliefs = *prior_.GetNode(c)->GetValue()->GetMatrix();
        outcomeProbabilities.assign(static_cast<size_t>(k), 0.0);
        // Padded with zeros when the belief matrix is shorter than the outcome count.
        for (int j = 0; j < k && j < beliefs.GetSize(); ++j) outcomeProbabilities[static_cast<size_t>(j)] = beliefs[j];
        const int b = adapter_->ResultDataCount();
        adapter_->AppendData(outcomeProbabilities.data(), k);
        distances.clear();
        double best = 0.0;
        ZUN_nodeVal& candidate = *trial_.GetNode(c)->GetValue();
        for (int j = 0; j < k; ++j) {
            candidate.SetEvidence(j);
            trial_.UpdateBeliefs();
            PursuedBeliefs(trial_, q);
            distances.push_back(Distance(code, p, q));
            if (std::fabs(distances.back()) > std::fabs(best)) best = distances.back();
            adapter_->AppendData(q.data(), n);
            // Evidence is set, used and cleared per outcome, so the next outcome starts from the
            // same trial state.
            candidate.ClearEvidence();
        }
        adapter_->AppendData(distances.data(), k);
        ZUN_diagObservationRecord record(c);
        // Scored with the signed distance of largest size over the outcomes.
        Score(record, best, CostIn(trial_, c));
        record.gain = -1.0;
        // The data appended per candidate is k outcome probabilities, then n fault beliefs per
        // outcome, then k distances. With b = 10, k = 2 and n = 3, these start at 10, 12 and 18.
        record.outcomeProbIndex = b;
        record.faultProbIndex = b + k;
        record.outcomeGainIndex = b + k + n * k;
        adapter_->AddRecord(record, 0);
    }
    return 0;
}

int ZUN_diagSession::RankByMarginals(int code) {
    if (adapter_->PursuedFaults().GetSize() == 0) return 0;
    PrepareMultiFault();
    std::vector<double> beliefs;
    PursuedBeliefs(prior_, beliefs);
    const double m0 = Certainty(code, beliefs);
    RankByExpectedChange(m0, [this, code, &beliefs](int c, int j) {
        ZUN_nodeVal& candidate = *trial_.GetNode(c)->GetValue();
        candidate.SetEvidence(j);
        trial_.UpdateBeliefs();
        PursuedBeliefs(trial_, beliefs);
        const double certainty = Certainty(code, beliefs);
        candidate.ClearEvidence();
        return certainty;
    });
    return 0;
}

double ZUN_diagSession::ApproximateJointEntropy(const ZUN_network& working, int mode) const {
    const int m = static_cast<int>(faultNodes_.size());
    std::vector<int> configuration(static_cast<size_t>(m), 0);
    double entropy = 0.0, selectedSum = 0.0;
    // Visits every configuration of fault-node outcomes, with the last node changing fastest and
    // the product of the marginals as its probability; with no fault nodes the result is 0.
    for (bool more = m > 0; more;) {
        int count = 0;
        double p = 1.0;
        for (int i = 0; i < m; ++i) {
            const FaultNode& node = faultNodes_[static_cast<size_t>(i)];
            const int o = configuration[static_cast<size_t>(i)];
            if (node.pursued.IndexOf(o) >= 0) ++count;
            const ZUN_doubleMatrix& beliefs = *working.GetNode(node.node)->GetValue()->GetMatrix();
            p *= o < beliefs.GetSize() ? beliefs[o] : 0.0;
        }
        if (Selected(count, m, static_cast<Mode>(mode))) {
            selectedSum += p;
            // Each selected configuration is its own event, and all others are lumped into one.
            // For two nodes with pursued outcome 1, beliefs 0.5 each, and mode All, the selected
            // 0.25 gives 0.5 bits and the rest, 0.75, about 0.311, for a total of about 0.811.
            if (p > 0.0 && p < 1.0) entropy += ZUN_EntropyTerm(p);
        }
        int i = m - 1;
        for (; i >= 0; --i) {
            if (++configuration[static_cast<size_t>(i)] < faultNodes_[static_cast<size_t>(i)].outcomes) break;
            configuration[static_cast<size_t>(i)] = 0;
        }
        more = i >= 0;
    }
    const double rest = 1.0 - selectedSum;
    if (rest > 0.0 && rest < 1.0) entropy += ZUN_EntropyTerm(rest);
    return entropy;
}

int ZUN_diagSession::RankByApproximateJoint(int code) {
    PrepareMultiFault();
    const int mode = static_cast<int>(ModeOf(code));
    const double h0 = ApproximateJointEntropy(prior_, mode);
    RankByExpectedChange(h0, [this, mode](int c, int j) {
        UpdateTrial(c, j);
        return ApproximateJointEntropy(trial_, mode);
    });
    return 0;
}

// ---- Exact joint ----

double ZUN_diagSession::SelectedEntropy(const ZUN_doubleMatrix& joint, const std::vector<const FaultNode*>& nodes,
                                        int mode) const {
    const int m = static_cast<int>(nodes.size());
    double entropy = 0.0, selectedSum = 0.0;
    ZUN_intArray coordinates;
    // Walks every cell of the joint, whose coordinate i is the outcome of nodes[i].
    for (int index = 0; index < joint.GetSize(); ++index) {
        joint.IndexToCoordinates(index, coordinates);
        int count = 0;
        for (int i = 0; i < m; ++i)
            if (nodes[static_cast<size_t>(i)]->pursued.IndexOf(coordinates[i]) >= 0) ++count;
        if (!Selected(count, m, static_cast<Mode>(mode))) continue;
        const double p = joint[index];
        selectedSum += p;
        if (p > 0.0 && p < 1.0) entropy += ZUN_EntropyTerm(p);
    }
    const double rest = 1.0 - selectedSum;
    if (rest > 0.0 && rest < 1.0) entropy += ZUN_EntropyTerm(rest);
    return entropy;
}

// configuration[i] is the outcome of sortedFaultNodes_[i], -1 while not entered.
void ZUN_diagSession::ChainRule(int c, int j, int level, ZUN_intArray& configuration) {
    const int m = static_cast<int>(entering_.size());
    // Returns at once when there are no fault nodes, the only way level reaches m.
    if (level == m) return;
    // Level 0 reuses the trial update from UpdateTrial; deeper levels redo the evidence with the
    // outcomes fixed so far and update again.
    if (level > 0) {
        CopyModelEvidence(trial_);
        if (c >= 0) trial_.GetNode(c)->GetValue()->SetEvidence(j);
        for (int i = 0; i < configuration.GetSize(); ++i) {
            if (configuration[i] < 0) continue;
            trial_.GetNode(sortedFaultNodes_[static_cast<size_t>(i)]->node)->GetValue()->SetEvidence(configuration[i]);
        }
        trial_.UpdateBeliefs();
    }
    const int entering = entering_[static_cast<size_t>(level)];
    const FaultNode& node = *sortedFaultNodes_[static_cast<size_t>(entering)];
    const ZUN_doubleMatrix& beliefs = *trial_.GetNode(node.node)->GetValue()->GetMatrix();
    ZUN_intArray coordinates;
    for (int index = 0; index < joint_.GetSize(); ++index) {
        joint_.IndexToCoordinates(index, coordinates);
        bool agrees = true;
        for (int i = 0; i < configuration.GetSize() && agrees; ++i)
            agrees = configuration[i] < 0 || coordinates[i] == configuration[i];
        const int o = coordinates[entering];
        // Every cell that agrees with the fixed outcomes is multiplied by the entering node's
        // belief at its own coordinate: at level 0 given the candidate's outcome, and deeper also
        // given the outcomes fixed so far.
        if (agrees) joint_[index] *= o < beliefs.GetSize() ? beliefs[o] : 0.0;
    }
    for (int o = 0; o < node.outcomes && level + 1 < m; ++o) {
        configuration[entering] = o;
        ChainRule(c, j, level + 1, configuration);
    }
    configuration[entering] = -1;
}

double ZUN_diagSession::ExactJointEntropy(int c, int j, int mode) {
    UpdateTrial(c, j);
    ZUN_intArray sizes;
    for (const FaultNode* node : sortedFaultNodes_) sizes.Add(node->outcomes);
    // The joint starts at 1 in every cell, with one dimension per sorted fault node, and ends as
    // their joint distribution under the chain rule. For two nodes entering F0 then F1, cell (a,
    // b) becomes P(F0 = a) times P(F1 = b | F0 = a).
    joint_.Setup(sizes.Items(), sizes.GetSize());
    joint_.FillWith(1.0);
    ZUN_intArray configuration(sizes.GetSize());
    for (int& o : configuration) o = -1;
    ChainRule(c, j, 0, configuration);
    return SelectedEntropy(joint_, sortedFaultNodes_, mode);
}

int ZUN_diagSession::RankByJoint(int code) {
    PrepareMultiFault();
    // Ascending outcome count, equal counts in order of appearance; they
    // enter as F(m-2) ... F(0), then F(m-1).
    sortedFaultNodes_.clear();
    for (const FaultNode& node : faultNodes_) {
        // Each node is inserted after every node with no more outcomes, so counts 3, 2, 2 for A,
        // B, C sort as B, C, A and enter as C, B, A.
        auto at = sortedFaultNodes_.begin();
        while (at != sortedFaultNodes_.end() && (*at)->outcomes <= node.outcomes) ++at;
        sortedFaultNodes_.insert(at, &node);
    }
    const int m = static_cast<int>(sortedFaultNodes_.size());
    entering_.clear();
    for (int i = m - 2; i >= 0; --i) entering_.push_back(i);
    if (m > 0) entering_.push_back(m - 1);

    const int mode = static_cast<int>(ModeOf(code));
    // c = -1 gives the entropy before any candidate observation.
    const double h0 = ExactJointEntropy(-1, 0, mode);
    RankByExpectedChange(h0, [this, mode](int c, int j) { return ExactJointEntropy(c, j, mode); });
    return 0;
}
