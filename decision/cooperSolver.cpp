/*
 * Runs policy evaluation by Cooper's algorithm on a private working copy of the user's network.
 * Solve calls the steps in a fixed order, since each reads members an earlier one set: the overall
 * utility handle, the informational nodes, and the prepared and converted working copy. Results
 * flow back into the user's network by handle. The auto-update option bit of the user's network
 * stays cleared for the whole call.
 */
#include "decision/cooperSolver.h"
#include "decision/decisionSequence.h"
#include "decision/utilityChance.h"

#include "core/logger.h"
#include "core/status.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// Switches automatic updating off for the solve and puts the option bit back
// afterwards (without running the update switching it on would start).
class AutoUpdateSuspension {
public:
    // Reads the old state before clearing the bit, so the destructor knows whether to restore it.
    explicit AutoUpdateSuspension(ZUN_network& network)
        : network_(network), wasOn_(network.IsAutoUpdate()) {
        network_.SetOptions(network_.GetOptions() & ~ZUN_network::OPTION_AUTO_UPDATE);
    }
    // Not copyable: a copy would restore the bit a second time.
    AutoUpdateSuspension(const AutoUpdateSuspension&) = delete;
    AutoUpdateSuspension& operator=(const AutoUpdateSuspension&) = delete;
    ~AutoUpdateSuspension() {
        if (wasOn_) network_.SetOptions(network_.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    }

private:
    ZUN_network& network_;
    bool wasOn_;
};

int DefinitionType(const ZUN_network& network, int h) { return network.GetNode(h)->GetDefinition()->GetType(); }

bool IsUtilityClass(const ZUN_network& network, int h) {
    return (DefinitionType(network, h) & ZUN_TYPE_BIT_UTILITY) != 0;
}

bool IsDecision(const ZUN_network& network, int h) {
    return (DefinitionType(network, h) & ZUN_TYPE_BIT_DECISION) != 0;
}

}  // namespace

// Covers an error return of Solve after the temporary overall utility was added.
ZUN_CooperSolver::~ZUN_CooperSolver() {
    if (overallIsTemporary_ && network_ != nullptr) network_->DeleteNode(overallUtility_);
}

int ZUN_CooperSolver::Solve(ZUN_network& network) {
    network_ = &network;
    // Held to the end of Solve, so the bit comes back on every return path.
    const AutoUpdateSuspension suspension(network);

    const int chosen = ChooseOverallUtility();
    // Only a failure to add the temporary node stops here; a network with no utilities at all goes
    // on with policy evaluation turned off.
    if (chosen != 0) return chosen;
    CollectInformationalNodes();
    AssumeTemporalOrder();
    PrepareWorkingCopy();
    FindIndexingParents();
    RemoveWorkingMauNodes();
    const int converted = ConvertWorkingCopy();
    int status = converted != 0 ? converted : Enumerate(0);
    if (status != 0) {
        // The temporary overall node stays in the network on this path; the destructor deletes it.
        network.InvalidateAllBeliefs();
        network.Logger().LogError(status, "Error when running Cooper's algorithm", nullptr);
        return status;
    }

    const ZUN_intArray order = working_.PartialOrdering();
    // Only nodes whose user value has no indexing parents are stored at this point, parents first.
    for (int h : order)
        if (network.GetNode(h)->GetValue()->GetIndexingParents().GetSize() == 0) StoreResults(h);
    RescaleExpectedUtilities();
    status = CombineMauValues();
    if (status != 0) {
        network.InvalidateAllBeliefs();
        network.Logger().LogError(status, "Error when running Cooper's algorithm", nullptr);
        return status;
    }
    if (evaluatePolicies_) ComputePolicyValues();
    if (overallIsTemporary_) {
        network.DeleteNode(overallUtility_);
        // Cleared so the destructor does not delete the node a second time.
        overallIsTemporary_ = false;
    }
    MarkResultsValid();
    return 0;
}

// Step 2: the single childless utility node drives the policies.
int ZUN_CooperSolver::ChooseOverallUtility() {
    ZUN_network& network = *network_;
    overallUtility_ = -1;
    // Flushed so a second Solve does not keep the first one's utilities.
    utilities_.Flush();
    for (int h : network.PartialOrdering())
        if (IsUtilityClass(network, h)) utilities_.Add(h);
    if (utilities_.GetSize() == 0) {
        network.Logger().LogError(ZUN_OUT_OF_RANGE, "Utilities not specified. Policies cannot be evaluated", nullptr);
        evaluatePolicies_ = false;
        // The error is only logged: 0 is returned with overallUtility_ still -1.
        return 0;
    }
    ZUN_intArray childless;
    for (int h : utilities_)
        if (network.GetNode(h)->GetChildren().GetSize() == 0) childless.Add(h);
    // Exactly one childless utility is used as it stands; none or several lead to the added node.
    if (childless.GetSize() == 1) {
        overallUtility_ = childless[0];
        return 0;
    }
    // Several childless utility nodes are combined by a new multi-attribute
    // utility node, every weight 1: the overall utility is their sum.
    const int added = network.AddNode(ZUN_MAU, nullptr);
    if (added < 0) {
        network.InvalidateAllBeliefs();
        return network.Logger().LogError(added, "Error when running Cooper's algorithm", nullptr);
    }
    overallUtility_ = added;
    overallIsTemporary_ = true;
    utilities_.Add(added);
    // Each childless utility becomes a parent of the new node, which is then the only childless
    // utility.
    for (int h : childless) network.AddArc(h, added);
    return 0;
}

// Steps 3 and 4, shared with the best-policy solver.
void ZUN_CooperSolver::CollectInformationalNodes() { ZUN_CollectInformationalNodes(*network_, informational_); }

void ZUN_CooperSolver::AssumeTemporalOrder() { ZUN_AssumeTemporalOrder(*network_, informational_, assumedOrder_); }

// Steps 5 and 6: the working copy, its evidence values complete and valid.
void ZUN_CooperSolver::PrepareWorkingCopy() {
    working_ = *network_;
    // Messages of the working copy go to the user's logger.
    working_.Logger().RedirectToLogger(&network_->Logger());
    for (int h = working_.GetFirstNode(); h >= 0; h = working_.GetNextNode(h)) {
        ZUN_nodeVal& value = *working_.GetNode(h)->GetValue();
        if (!value.HasEvidenceOrPropagated()) continue;
        const int outcome = value.GetEvidence();
        ZUN_doubleMatrix& matrix = *value.GetMatrix();
        // The entry of the evidence outcome is set to 1.0; an outcome outside the matrix, such as
        // a negative one, leaves the prepared vector unchanged.
        value.PrepareOutcomeVector(matrix);
        if (outcome >= 0 && outcome < matrix.GetSize()) matrix[outcome] = 1.0;
        value.SetFlags(ZUN_VALUE_VALID);
    }
    working_.SetOptions(working_.GetOptions() & ~ZUN_network::OPTION_AUTO_UPDATE);
}

// Step 8: the probing is done; multi-attribute utility nodes have no chance
// node to become, and their values are combined afterwards.
void ZUN_CooperSolver::RemoveWorkingMauNodes() {
    // Taken once before deleting, so the loop walks a fixed list while nodes leave the copy.
    const ZUN_intArray order = working_.PartialOrdering();
    for (int h : order)
        if (DefinitionType(working_, h) == ZUN_MAU) working_.DeleteNode(h);
}

// Step 9: decisions and utility nodes become chance nodes of the working copy.
int ZUN_CooperSolver::ConvertWorkingCopy() {
    const ZUN_intArray order = working_.PartialOrdering();
    const bool targeted = network_->GetTargetCount() > 0;
    for (int h : order) {
        ZUN_node& node = *working_.GetNode(h);
        const int type = node.GetDefinition()->GetType();
        if (type == ZUN_LIST) {
            const int status = node.ChangeType(ZUN_CPT);
            // The first failing conversion returns at once, with later nodes left unconverted.
            if (status != 0) return status;
        } else if (type == ZUN_TABLE) {
            const int status = ZUN_ConvertUtilityToChance(node);
            if (status != 0) return status;
        } else {
            continue;
        }
        // With targets in the user's network, each converted node becomes a target of the copy;
        // other types are passed over by the continue above.
        if (targeted && !working_.IsTarget(h)) working_.SetTarget(h, true);
    }
    // The hook sees the fully converted copy before the options change and beliefs are
    // invalidated.
    OnWorkingCopyConverted();
    working_.SetOptions(working_.GetOptions() | ZUN_network::OPTION_RELEVANCE | ZUN_network::OPTION_CONSISTENCY);
    working_.InvalidateAllBeliefs();
    return 0;
}

// Step 12.6 to 12.8: the user's values that the solve computed become valid.
void ZUN_CooperSolver::MarkResultsValid() {
    ZUN_network& network = *network_;
    const ZUN_intArray order = working_.PartialOrdering();
    for (int h : order) {
        const ZUN_nodeVal& value = *working_.GetNode(h)->GetValue();
        if (!value.HasFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID | ZUN_VALUE_PROPAGATED)) continue;
        // Looked up by handle in the user's network; a handle with no node there is passed over.
        if (ZUN_node* node = network.GetNode(h)) node->GetValue()->SetFlags(ZUN_VALUE_VALID);
    }
    // Without utilities no policy values are computed, so each decision's value is invalidated.
    if (!evaluatePolicies_) {
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
            if (IsDecision(network, h)) network.GetNode(h)->GetValue()->Invalidate();
    }
    if (ZUN_node* overall = network.GetNode(overallUtility_)) overall->GetValue()->SetFlags(ZUN_VALUE_VALID);
}
