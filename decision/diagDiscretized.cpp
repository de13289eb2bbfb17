// Diagnosis of a network with equation nodes: the discretised copy the inner
// diagnostic network works on, and the mappings of faults, evidence and
// results between the network and that copy.
#include <cstdio>

#include "core/logger.h"
#include "core/status.h"
#include "decision/diagEquations.h"
#include "decision/diagNetwork.h"
#include "defs/discDef.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

using diag_equations::EquationDefinition;
using diag_equations::TakesContinuousEvidence;

namespace {

// Names under which RankThroughCopy writes the alpha values into the copy's properties.
constexpr const char* kAlphaProperty = "DIAG_alphaValue";
constexpr const char* kMaxAlphaProperty = "DIAG_maxAlphaValue";

// Null when the node is missing or its definition is not discrete, so callers use it to detect
// nodes the copy lacks.
ZUN_discDef* DiscreteDefinitionOf(ZUN_network& network, int h) {
    ZUN_node* node = network.GetNode(h);
    return node != nullptr ? dynamic_cast<ZUN_discDef*>(node->GetDefinition()) : nullptr;
}

int WriteReal(ZUN_network& network, const char* name, double value) {
    char text[64];
    // %.17g keeps enough significant digits for the text to read back as the same double.
    std::snprintf(text, sizeof text, "%.17g", value);
    return network.Properties().SetProperty(name, text);
}

}  // namespace

std::unique_ptr<ZUN_network> ZUN_diagNetwork::MakeDiscretizedCopy(ZUN_network& network) {
    // Relevance is switched off on the copy, and constant parents are inlined into every equation
    // before any node is converted.
    auto copy = std::make_unique<ZUN_network>(network, 0);
    copy->EnableRelevance(false);
    for (int h = copy->GetFirstNode(); h >= 0; h = copy->GetNextNode(h)) {
        ZUN_nodeDef* definition = copy->GetNode(h)->GetDefinition();
        if (definition->GetType() == ZUN_EQUATION) static_cast<ZUN_equation*>(definition)->InlineConstantParents(true);
    }
    // Parents first, so that each table is sampled over its parents' intervals.
    const ZUN_intArray order = copy->PartialOrdering();
    for (int h : order) {
        ZUN_node& node = *copy->GetNode(h);
        if (node.GetDefinition()->GetType() != ZUN_EQUATION) continue;
        // A node without intervals gets two over its bounds, so that its
        // table comes across.
        static_cast<ZUN_equation*>(node.GetDefinition())->EnsureDiscretization();
        // A failed change, or one that leaves the type as equation, is logged on the user's
        // network and drops the whole copy: nullptr is returned and the partly converted copy is
        // freed.
        if (node.ChangeType(ZUN_CPT) != 0 || node.GetDefinition()->GetType() == ZUN_EQUATION) {
            network.Logger().LogFormat(ZUN_WRONG_NODE_TYPE, "Equation node %s cannot be discretised for diagnosis",
                                       node.GetId());
            return nullptr;
        }
    }
    return copy;
}

void ZUN_diagNetwork::EquationFaultIntervals(int index, ZUN_intArray& out) const {
    // Flushed first, so every early return leaves out empty.
    out.Flush();
    if (index < 0 || index >= static_cast<int>(faults_.size()) || !copy_) return;
    // Checked access: a fault index past the end must never read a stray
    // (node, side) pair, which would pass for no equation fault unnoticed.
    const auto [node, side] = faults_.at(static_cast<size_t>(index));
    const ZUN_equation* equation = EquationDefinition(*network_, node);
    const ZUN_discDef* discrete = DiscreteDefinitionOf(*copy_, node);
    if (equation == nullptr || discrete == nullptr) return;
    double nominalLower = 0.0, nominalUpper = 0.0;
    equation->GetNominalRange(nominalLower, nominalUpper);
    for (int i = 0; i < discrete->GetNumberOfOutcomes(); ++i) {
        double lower = 0.0, upper = 0.0;
        if (!discrete->IsFaultOutcome(i) || discrete->GetInterval(i, lower, upper) != 0) continue;
        // Side -1 keeps fault intervals lying wholly at or below the nominal lower bound, and side
        // 1 those at or above the nominal upper bound. With a nominal range of 10 to 20, a fault
        // interval from 0 to 10 counts for side -1, and one from 5 to 15 counts for neither.
        if ((side == -1 && upper <= nominalLower) || (side == 1 && lower >= nominalUpper)) out.Add(i);
    }
}

void ZUN_diagNetwork::MapPursuedFaults() {
    inner_->pursued_.Flush();
    ZUN_intArray intervals;
    for (int index : pursued_) {
        const auto [node, outcome] = faults_[static_cast<size_t>(index)];
        // A discrete fault maps to the inner fault of the same node and outcome, and an equation
        // fault to every inner fault over its matching intervals. Faults the inner network does
        // not list are dropped.
        if (EquationDefinition(*network_, node) == nullptr) {
            const int inner = inner_->FindFault(node, outcome);
            if (inner >= 0) inner_->pursued_.Add(inner);
            continue;
        }
        EquationFaultIntervals(index, intervals);
        for (int interval : intervals) {
            const int inner = inner_->FindFault(node, interval);
            if (inner >= 0) inner_->pursued_.Add(inner);
        }
    }
}

void ZUN_diagNetwork::MapEvidence() {
    ZUN_network& copy = *copy_;
    // The copy's evidence is rebuilt from scratch each time, so evidence retracted from the
    // network leaves the copy too.
    copy.ClearAllEvidence();
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h)) {
        const ZUN_nodeVal& value = *network_->GetNode(h)->GetValue();
        ZUN_discDef* discrete = DiscreteDefinitionOf(copy, h);
        // A node the copy lacks (added since construction) is passed over.
        if (!value.HasEvidenceOrPropagated() || discrete == nullptr) continue;
        ZUN_nodeVal& target = *copy.GetNode(h)->GetValue();
        if (const ZUN_equation* equation = EquationDefinition(*network_, h)) {
            double x = 0.0;
            // Constant equations, and values GetEvidence cannot read, are passed over; a reading
            // outside every interval sets no evidence.
            if (!TakesContinuousEvidence(*equation) || value.GetEvidence(x) != 0) continue;
            const int interval = discrete->FindInterval(x);
            if (interval >= 0) target.SetEvidence(interval);
            continue;
        }
        const int outcome = value.GetEvidence();
        if (outcome < 0) continue;
        // Propagated evidence stays propagated in the copy.
        if (value.HasFlags(ZUN_VALUE_PROPAGATED)) target.SetPropagatedEvidence(outcome);
        else target.SetEvidence(outcome);
    }
    inner_->unperformed_.Flush();
    inner_->results_.clear();
    // The inner network's unperformed list and results are rebuilt after the new evidence.
    inner_->BuildUnperformedList();
}

int ZUN_diagNetwork::UpdateFaultBeliefsThroughCopy() {
    if (!inner_) return network_->Logger().LogError(ZUN_WRONG_NODE_TYPE, "The discretised copy could not be made", nullptr);
    MapEvidence();
    inner_->SetDSep(dSep_);
    const int status = inner_->UpdateFaultBeliefs();
    // All user beliefs are invalidated first. Only diagnostic targets with a valid value in the
    // copy get their matrix copied back and marked valid, whatever status the inner update
    // returned.
    network_->InvalidateAllBeliefs();
    for (int h = copy_->GetFirstNode(); h >= 0; h = copy_->GetNextNode(h)) {
        const ZUN_node& source = *copy_->GetNode(h);
        ZUN_node* own = network_->GetNode(h);
        if (own == nullptr || source.GetDiagType() != ZUN_DIAG_TARGET || !source.GetValue()->IsValueValid()) continue;
        ZUN_nodeVal& value = *own->GetValue();
        *value.GetMatrix() = *source.GetValue()->GetMatrix();
        value.SetFlags(ZUN_VALUE_VALID);
    }
    return status;
}

int ZUN_diagNetwork::RankThroughCopy() {
    if (!inner_) return network_->Logger().LogError(ZUN_WRONG_NODE_TYPE, "The discretised copy could not be made", nullptr);
    inner_->SetDSep(dSep_);
    // Settings go to the inner network on every call, the alpha values through the copy's
    // properties as text.
    inner_->singleFaultAlgorithm_ = singleFaultAlgorithm_;
    inner_->multiFaultAlgorithm_ = multiFaultAlgorithm_;
    WriteReal(*copy_, kAlphaProperty, GetAlphaValue());
    WriteReal(*copy_, kMaxAlphaProperty, GetMaxAlphaValue());
    MapPursuedFaults();
    MapEvidence();
    const int status = inner_->UpdateTestStrengths();
    // A failed ranking returns before results_ is touched, so the previous records stay.
    if (status != 0) return status;
    // One record per own unperformed observation, by handle; an observation
    // the inner network does not rank is marked with -1.0.
    results_.assign(static_cast<size_t>(unperformed_.GetSize()), ZUN_diagObservationRecord());
    for (int i = 0; i < unperformed_.GetSize(); ++i) {
        // Matched by handle, not by position; an index with no inner record falls to the -1.0
        // branch.
        const int position = inner_->unperformed_.IndexOf(unperformed_[i]);
        ZUN_diagObservationRecord& record = results_[static_cast<size_t>(i)];
        if (position >= 0 && position < static_cast<int>(inner_->results_.size())) {
            record = inner_->results_[static_cast<size_t>(position)];
        } else {
            record.gain = record.cost = record.strength = -1.0;
        }
    }
    // The whole result data is copied, so indices held by copied records read the same values.
    resultData_ = inner_->resultData_;
    return 0;
}
