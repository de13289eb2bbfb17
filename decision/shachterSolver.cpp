#include "decision/shachterSolver.h"

#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "decision/decisionSequence.h"
#include "decision/mauFold.h"
#include "decision/utilityChance.h"
#include "defs/mau.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

int DefinitionType(const ZUN_network& network, int h) { return network.GetNode(h)->GetDefinition()->GetType(); }

bool IsDecision(const ZUN_network& network, int h) {
    return (DefinitionType(network, h) & ZUN_TYPE_BIT_DECISION) != 0;
}

bool HasEvidence(const ZUN_network& network, int h) {
    return network.GetNode(h)->GetValue()->HasEvidenceOrPropagated();
}

// The merged table gains, at every configuration, the utility that the table
// of u gives to its parents' part of that configuration.
void AddUtilityInto(const ZUN_doubleMatrix& utility, const ZUN_intArray& utilityParents, ZUN_doubleMatrix& merged,
                    const ZUN_intArray& mergedParents) {
    // strideOf[k]: how far u's flat index moves per step of merged dimension k.
    ZUN_intArray strideOf(merged.GetNumberOfDimensions());
    for (int& stride : strideOf) stride = 0;
    for (int i = 0; i < utilityParents.GetSize(); ++i) {
        const int k = mergedParents.IndexOf(utilityParents[i]);
        if (k >= 0) strideOf[k] = utility.GetStrides()[i];
    }
    ZUN_matrixCursor cursor(merged);
    cursor.GoFirst();
    const ZUN_intArray& coordinates = cursor.GetCoordinates();
    do {
        int source = 0;
        for (int k = 0; k < coordinates.GetSize(); ++k) source += coordinates[k] * strideOf[k];
        merged[cursor.GetIndex()] += utility[source];
    } while (cursor.Next(merged) == 0);
}

// True when scaling each attribute's table by its weight folds every MAU
// node right: each scales its attributes by one weight each, and no
// utility or MAU node counts under two of them (its children are MAU nodes):
// one that did would be scaled by both weights, rather than counted once
// under each.
bool FoldsByScalingTables(const ZUN_network& network, const ZUN_intArray& order) {
    for (int h : order) {
        const ZUN_node& node = *network.GetNode(h);
        const ZUN_nodeDef& definition = *node.GetDefinition();
        if ((definition.GetType() & ZUN_TYPE_BIT_UTILITY) == 0) continue;
        if (node.GetChildren().GetSize() > 1) return false;
        if (definition.GetType() == ZUN_MAU && !ZUN_HasOneWeightPerAttribute(static_cast<const ZUN_mau&>(definition)))
            return false;
    }
    return true;
}

}  // namespace

int ZUN_ShachterSolver::Solve(ZUN_network& network) {
    network_ = &network;
    const int checked = CheckFirstDecision();
    if (checked != 0) return checked;
    network.InvalidateAllBeliefs();
    ZUN_CollectInformationalNodes(network, informational_);
    ZUN_AssumeTemporalOrder(network, informational_, assumedOrder_);
    CollectDecisions();
    working_ = network;

    int status = FoldMauWeights();
    if (status == 0) status = MergeUtilities();
    if (status != 0) return status;
    working_.SetOptions(working_.GetOptions() & ~ZUN_network::OPTION_AUTO_UPDATE);
    status = ConvertWorkingCopy();
    if (status != 0) return status;
    working_.SetOptions(working_.GetOptions() | ZUN_network::OPTION_RELEVANCE | ZUN_network::OPTION_CONSISTENCY);
    working_.InvalidateAllBeliefs();

    status = FindBestPolicy();
    if (status != 0) {
        network.InvalidateAllBeliefs();
        network.Logger().LogError(status, "Error when running Shachter's algorithm", nullptr);
    }
    return status;
}

// Step 1: only the first decision of the decision order needs every parent
// observed.
int ZUN_ShachterSolver::CheckFirstDecision() {
    ZUN_network& network = *network_;
    ZUN_intArray order;
    network.GetDecisionOrder(order);
    for (int h : order) {
        if (!IsDecision(network, h)) continue;
        if (HasEvidence(network, h)) return 0;
        for (int parent : network.GetNode(h)->GetParents()) {
            if (!HasEvidence(network, parent)) {
                return network.Logger().LogError(ZUN_OUT_OF_RANGE,
                                                 "Can't solve this network using best policy algorithm", nullptr);
            }
        }
        return 0;
    }
    return 0;
}

// Step 5: the decisions still to be taken, in decision order.
void ZUN_ShachterSolver::CollectDecisions() {
    ZUN_network& network = *network_;
    decisions_.Flush();
    ZUN_intArray order;
    network.GetDecisionOrder(order);
    for (int h : order)
        if (IsDecision(network, h) && !HasEvidence(network, h) && decisions_.IndexOf(h) < 0) decisions_.Add(h);
}

// Step 7: when every multi-attribute utility node scales each attribute by
// one number and no utility or MAU node is an attribute of two, children
// before parents, each folds its weight for every attribute parent into that
// parent's table (a MAU parent's table is its weights, so nested weights
// multiply) and leaves the copy. Otherwise the MAU nodes stay, and the merge
// folds each one that tops a utility chain as its value at every
// configuration of the nodes it depends on.
int ZUN_ShachterSolver::FoldMauWeights() {
    const ZUN_intArray order = working_.PartialOrdering();
    if (!FoldsByScalingTables(working_, order)) return 0;
    for (int i = order.GetSize() - 1; i >= 0; --i) {
        const int h = order[i];
        if (DefinitionType(working_, h) != ZUN_MAU) continue;
        const auto& mau = static_cast<const ZUN_mau&>(*working_.GetNode(h)->GetDefinition());
        const ZUN_doubleMatrix& weights = *mau.GetTable();
        ZUN_intArray attributes;
        mau.GetAttributeParents(attributes);
        for (int a = 0; a < attributes.GetSize(); ++a) {
            ZUN_doubleMatrix* table = working_.GetNode(attributes[a])->GetDefinition()->GetTable();
            if (table == nullptr) continue;
            const double weight = weights[a];
            for (int k = 0; k < table->GetSize(); ++k) (*table)[k] *= weight;
        }
        working_.DeleteNode(h);
    }
    return 0;
}

// Step 8: one utility node holding the sum of every utility function: the
// table of each utility node under no MAU node, and the value of each MAU
// node under none.
int ZUN_ShachterSolver::MergeUtilities() {
    ZUN_intArray utilities, summed;
    for (int h : working_.PartialOrdering()) {
        if ((DefinitionType(working_, h) & ZUN_TYPE_BIT_UTILITY) == 0) continue;
        utilities.Add(h);
        if (working_.GetNode(h)->GetChildren().GetSize() == 0) summed.Add(h);
    }
    mergedUtility_ = working_.AddNode(ZUN_TABLE, nullptr);
    if (mergedUtility_ < 0) return ZUN_OUT_OF_RANGE;

    ZUN_intArray parents;
    for (int u : summed) {
        if (DefinitionType(working_, u) == ZUN_MAU) {
            ZUN_AppendMauScope(working_, u, parents);
            continue;
        }
        for (int p : working_.GetNode(u)->GetParents())
            if (parents.IndexOf(p) < 0) parents.Add(p);
    }
    if (parents.GetSize() > kMaxMergedParents) {
        return network_->Logger().LogError(ZUN_OUT_OF_RANGE,
                                           "Cannot solve this network using SHACHTER's algorithm. Error while "
                                           "merging utility nodes (too many parents)",
                                           nullptr);
    }
    for (int p : parents) working_.AddArc(p, mergedUtility_);

    ZUN_node& merged = *working_.GetNode(mergedUtility_);
    ZUN_doubleMatrix* mergedTable = merged.GetDefinition()->GetTable();
    const ZUN_intArray& mergedParents = merged.GetParents();
    for (int u : summed) {
        const ZUN_node& node = *working_.GetNode(u);
        if (node.GetDefinition()->GetType() == ZUN_MAU) {
            ZUN_AddMauInto(working_, u, *mergedTable, mergedParents);
        } else {
            AddUtilityInto(*node.GetDefinition()->GetTable(), node.GetParents(), *mergedTable, mergedParents);
        }
    }
    // Children first, so that no MAU node rewrites itself for a parent about to go too.
    for (int i = utilities.GetSize() - 1; i >= 0; --i) working_.DeleteNode(utilities[i]);
    return 0;
}

// Step 10: every node of the working copy becomes a chance node.
int ZUN_ShachterSolver::ConvertWorkingCopy() {
    const ZUN_intArray order = working_.PartialOrdering();
    const bool targeted = working_.GetTargetCount() > 0;
    for (int h : order) {
        ZUN_node& node = *working_.GetNode(h);
        const int type = node.GetDefinition()->GetType();
        int status = 0;
        if ((type & ZUN_TYPE_BIT_DECISION) != 0) {
            const ZUN_intArray parents = node.GetParents();
            status = node.ChangeType(ZUN_CPT);
            for (int p : parents) working_.AddArc(p, h);
            // Targets restrict the update; the decisions must be among them.
            if (targeted && !working_.IsTarget(h)) working_.SetTarget(h, true);
        } else if (type == ZUN_TABLE) {
            // The merged node, the only utility node left: its refusal goes to
            // the user's log, as the utilities summed over the diagram.
            if (!node.GetValue()->HasEvidenceOrPropagated())
                status = ZUN_ConvertUtilityToChance(node, network_->Logger(), "all utility nodes summed");
        } else {
            status = node.ChangeType(ZUN_CPT);
        }
        if (status != 0) return status;
    }
    return 0;
}

// Step 12: the merged utility observed at its first outcome; each decision,
// from the last, takes the choice of largest posterior (the last of equal
// maxima) and is fixed there before the earlier ones are read.
int ZUN_ShachterSolver::FindBestPolicy() {
    if (ZUN_node* merged = working_.GetNode(mergedUtility_)) merged->GetValue()->SetEvidence(0);
    if (decisions_.GetSize() == 0) return ZUN_OUT_OF_RANGE;
    int firstChoice = 0;
    for (int i = decisions_.GetSize() - 1; i >= 0; --i) {
        const int d = decisions_[i];
        working_.UpdateBeliefsByAlgorithm();
        const ZUN_doubleMatrix& beliefs = *working_.GetNode(d)->GetValue()->GetMatrix();
        double best = 0.0;
        int choice = 0;
        for (int o = 0; o < beliefs.GetSize(); ++o) {
            if (beliefs[o] >= best) {
                best = beliefs[o];
                choice = o;
            }
        }
        FixDecision(d, choice);
        firstChoice = choice;
    }

    ZUN_nodeVal& value = *network_->GetNode(decisions_[0])->GetValue();
    const int outcomes = network_->GetNode(decisions_[0])->GetDefinition()->GetNumberOfOutcomes();
    value.ClearIndexingParents();
    ZUN_doubleMatrix& indicator = *value.GetMatrix();
    indicator.CleanUp();
    indicator.SetSize(outcomes);
    indicator.FillWith(0.0);
    indicator[firstChoice] = 1.0;
    value.SetFlags(ZUN_VALUE_VALID);
    return 0;
}

int ZUN_ShachterSolver::FixDecision(int d, int choice) {
    ZUN_nodeDef& definition = *working_.GetNode(d)->GetDefinition();
    const ZUN_doubleMatrix* table = definition.GetTable();
    const int outcomes = definition.GetNumberOfOutcomes();
    if (table == nullptr || outcomes < 1) return ZUN_WRONG_NODE_TYPE;
    std::vector<double> fixed(static_cast<size_t>(table->GetSize()), 0.0);
    for (size_t i = static_cast<size_t>(choice); i < fixed.size(); i += static_cast<size_t>(outcomes)) fixed[i] = 1.0;
    return definition.SetDefinition(fixed);
}
