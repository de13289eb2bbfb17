// The scenario side of Cooper's policy evaluation: which informational nodes
// each value depends on (relevance probing on the working copy), the
// enumeration of scenarios with one belief update each, and the results of
// each update written into the user's values at the scenario's coordinates.
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "decision/cooperSolver.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

ZUN_nodeVal& ValueOf(ZUN_network& network, int h) { return *network.GetNode(h)->GetValue(); }

const char* OutcomeId(const ZUN_network& network, int h, int outcome) {
    const ZUN_idArray* ids = network.GetNode(h)->GetDefinition()->GetOutcomeIds();
    const char* id = ids != nullptr ? ids->GetString(outcome) : nullptr;
    return id != nullptr ? id : "";
}

}  // namespace

bool ZUN_CooperSolver::IsDecisionNode(int h) const {
    return (network_->GetNode(h)->GetDefinition()->GetType() & ZUN_TYPE_BIT_DECISION) != 0;
}

int ZUN_CooperSolver::OwnSize(int h) const {
    const int outcomes = network_->GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
    return outcomes > 0 ? outcomes : 1;
}

bool ZUN_CooperSolver::IsIndexingParentOfOverall(int h) const {
    const ZUN_node* overall = network_->GetNode(overallUtility_);
    return overall != nullptr && overall->GetValue()->GetIndexingParents().IndexOf(h) >= 0;
}

void ZUN_CooperSolver::ClearUserValue(int x) { ValueOf(*network_, x).ClearValue(); }

void ZUN_CooperSolver::FillWithMarker(int x) {
    ZUN_nodeVal& value = ValueOf(*network_, x);
    ZUN_intArray sizes;
    for (int parent : value.GetIndexingParents()) sizes.Add(OwnSize(parent));
    sizes.Add(OwnSize(x));
    ZUN_doubleMatrix& matrix = *value.GetMatrix();
    matrix.Setup(sizes.Items(), sizes.GetSize());
    matrix.FillWith(ZUN_UNDEFINED_MARKER);
}

// d reaches x when withdrawing d's evidence invalidates x's working value.
void ZUN_CooperSolver::Probe(int x, int d, ZUN_intArray& used) {
    ZUN_nodeVal& probed = ValueOf(working_, x);
    ZUN_nodeVal& informational = ValueOf(working_, d);
    probed.SetFlags(ZUN_VALUE_VALID);
    informational.ClearEvidence();
    if (!probed.IsValueValid()) {
        ValueOf(*network_, x).AddIndexingParent(d);
        if (used.IndexOf(d) < 0) used.Add(d);
    }
    informational.SetEvidence(0);
}

bool ZUN_CooperSolver::Reaches(int x, int d) {
    ZUN_nodeVal& probed = ValueOf(working_, x);
    ZUN_nodeVal& informational = ValueOf(working_, d);
    probed.SetFlags(ZUN_VALUE_VALID);
    informational.ClearEvidence();
    return !probed.IsValueValid();
}

// A node the utility does not depend on once every later informational node
// is known can still matter to the choices made before those are known: a
// later informational chance node among the utility's indexing parents that
// depends on it is averaged over it, and an earlier decision is taken
// knowing it. Such nodes index the utility too (its table is constant along
// them), so that the induction sums those chance nodes against the right
// beliefs.
void ZUN_CooperSolver::CloseOverallIndexing(ZUN_intArray& overallParents, ZUN_intArray& used) {
    ZUN_nodeVal& overall = ValueOf(*network_, overallUtility_);
    for (bool grown = true; grown;) {
        grown = false;
        for (int j = 0; j < informational_.GetSize() && !grown; ++j) {
            const int y = informational_[j];
            if (overallParents.IndexOf(y) < 0 || IsDecisionNode(y)) continue;
            ValueOf(working_, y).ClearEvidence();
            for (int i = 0; i < j && !grown; ++i) {
                const int x = informational_[i];
                if (overallParents.IndexOf(x) >= 0) continue;
                ValueOf(working_, x).SetEvidence(0);
                grown = Reaches(y, x);
                if (grown) used.Add(x);
            }
            ValueOf(working_, y).SetEvidence(0);
        }
        if (!grown) break;
        // The indexing parents again in informational order, the new one included.
        const ZUN_intArray previous = overall.GetIndexingParents();
        overall.ClearIndexingParents();
        overallParents.Flush();
        for (int d : informational_) {
            if (previous.IndexOf(d) < 0 && used.IndexOf(d) < 0) continue;
            overall.AddIndexingParent(d);
            overallParents.Add(d);
            ValueOf(working_, d).SetEvidence(0);
        }
        FillWithMarker(overallUtility_);
    }
}

// Step 7.
void ZUN_CooperSolver::FindIndexingParents() {
    for (int d : informational_) ValueOf(working_, d).SetEvidence(0);
    working_.SetOptions(
        (working_.GetOptions() & ~(ZUN_network::OPTION_CONSISTENCY | ZUN_network::OPTION_AUTO_UPDATE)) |
        ZUN_network::OPTION_RELEVANCE);

    ZUN_intArray used;
    if (overallUtility_ >= 0) {
        ClearUserValue(overallUtility_);
        for (int d : informational_) Probe(overallUtility_, d, used);
        FillWithMarker(overallUtility_);
    }

    ZUN_intArray overallParents;
    for (int d : informational_)
        if (IsIndexingParentOfOverall(d)) overallParents.Add(d);
    // Only the overall utility's indexing parents become scenario nodes; the
    // other informational nodes are never observed while the scenarios are
    // enumerated, so they are not observed while the remaining values are
    // probed either (an observed one could screen a scenario node off a
    // value that depends on it through the unobserved node).
    for (int d : informational_)
        if (overallParents.IndexOf(d) < 0) ValueOf(working_, d).ClearEvidence();
    if (overallUtility_ >= 0) CloseOverallIndexing(overallParents, used);

    const ZUN_intArray order = working_.PartialOrdering();
    for (int x : order) {
        if (x == overallUtility_) continue;
        if (ValueOf(working_, x).HasEvidenceOrPropagated()) continue;
        ClearUserValue(x);
        for (int d : overallParents) Probe(x, d, used);
        FillWithMarker(x);
    }

    for (int i = informational_.GetSize() - 1; i >= 0; --i) {
        const int x = informational_[i];
        ClearUserValue(x);
        ValueOf(working_, x).ClearEvidence();
        for (int j = 0; j < i; ++j)
            if (overallParents.IndexOf(informational_[j]) >= 0) Probe(x, informational_[j], used);
        FillWithMarker(x);
        if (overallParents.IndexOf(x) >= 0) ValueOf(working_, x).SetEvidence(0);
    }

    scenarioNodes_.Flush();
    for (int d : informational_)
        if (used.IndexOf(d) >= 0) scenarioNodes_.Add(d);
    scenario_.SetSize(scenarioNodes_.GetSize());
    for (int& outcome : scenario_) outcome = 0;
    for (int d : informational_) ValueOf(working_, d).ClearEvidence();
}

int ZUN_CooperSolver::RunWorkingUpdate(int kind) {
    BeforeWorkingUpdate(kind);
    const int status = working_.UpdateBeliefsByAlgorithm();
    AfterWorkingUpdate(kind);
    return status;
}

void ZUN_CooperSolver::LogSkippedScenario() {
    ZUN_logger& log = network_->Logger();
    log.LogError(ZUN_NO_USEFUL_SAMPLES, "The following scenario could not be evaluated:", nullptr);
    for (int i = 0; i < scenarioNodes_.GetSize(); ++i) {
        const int h = scenarioNodes_[i];
        log.LogFormat(ZUN_NO_USEFUL_SAMPLES, "%s = %s", network_->GetNode(h)->GetId(),
                      OutcomeId(*network_, h, scenario_[i]));
    }
}

int ZUN_CooperSolver::Enumerate(int level) {
    if (level == scenarioNodes_.GetSize()) {
        const int status = RunWorkingUpdate(0);
        if (status == ZUN_NO_USEFUL_SAMPLES) {
            LogSkippedScenario();
            return ZUN_NO_USEFUL_SAMPLES;
        }
        if (status != 0) return status;
        StoreResultsAfterScenario();
        return 0;
    }

    const int s = scenarioNodes_[level];
    ZUN_nodeVal& value = ValueOf(working_, s);
    const int outcomes = working_.GetNode(s)->GetDefinition()->GetNumberOfOutcomes();
    for (int o = 0; o < outcomes; ++o) {
        if (value.SetEvidence(o) != 0) continue;
        scenario_[level] = o;
        const int status = Enumerate(level + 1);
        if (status != 0 && status != ZUN_NO_USEFUL_SAMPLES) return status;
    }
    // A decision keeps its last choice; a chance node's own value is its
    // belief given the earlier scenario nodes only.
    if ((network_->GetNode(s)->GetDefinition()->GetType() & ZUN_TYPE_BIT_DECISION) != 0) return 0;
    value.ClearEvidence();
    const int status = RunWorkingUpdate(1);
    if (status != 0) return status;
    StoreResults(s);
    return 0;
}

void ZUN_CooperSolver::StoreResultsAfterScenario() {
    const ZUN_intArray& order = working_.PartialOrdering();
    for (int h : order)
        if (ValueOf(*network_, h).GetIndexingParents().GetSize() > 0) StoreResults(h);
}

void ZUN_CooperSolver::StoreResults(int h) {
    ZUN_nodeVal& target = ValueOf(*network_, h);
    const ZUN_nodeVal& source = ValueOf(working_, h);
    if (target.IsValueValid() || !source.IsValueValid()) return;
    const int type = target.GetType();
    if (type != ZUN_BELIEFVECTOR && type != ZUN_EXPECTEDUTILITY) return;

    ZUN_doubleMatrix& table = *target.GetMatrix();
    const ZUN_doubleMatrix& beliefs = *source.GetMatrix();
    const ZUN_intArray& indexing = target.GetIndexingParents();
    if (table.GetNumberOfDimensions() != indexing.GetSize() + 1) return;
    ZUN_intArray coordinates(indexing.GetSize() + 1);
    for (int i = 0; i < indexing.GetSize(); ++i) {
        const int position = scenarioNodes_.IndexOf(indexing[i]);
        coordinates[i] = position >= 0 ? scenario_[position] : 0;
    }
    const int own = indexing.GetSize();
    coordinates[own] = 0;
    const int first = table.CoordinatesToIndex(coordinates);
    if (type == ZUN_EXPECTEDUTILITY) {
        if (beliefs.GetSize() > 0) table[first] = beliefs[0];
        return;
    }
    const int outcomes = table.GetSizeOfDimension(own);
    const int stride = table.GetStrides()[own];
    for (int o = 0; o < outcomes && o < beliefs.GetSize(); ++o) table[first + o * stride] = beliefs[o];
}
