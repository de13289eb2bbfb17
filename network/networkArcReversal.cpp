// Arc reversal and node marginalisation. Both keep the joint distribution of
// the nodes that remain. The new conditional tables are not derived by
// formulas: each column is the posterior of the node computed by the
// network's own belief updating with evidence on one configuration of its
// new parents, while the user's evidence and targets wait in a snapshot. The
// reversals are first tried on a ZUN_parentGraph, so a refused transformation
// leaves the network as it was.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "network/changeGuard.h"
#include "network/evidenceSnapshot.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/parentGraph.h"

namespace {

constexpr double kNoPercentage = -1.0;

const char* const kNotCptText = "Arc reversal is only supported for the CPT nodes.";
const char* const kReverseAddArcText =
    "Error in AddArc called from ReverseArc after RemoveArc has been called. Network was modified, but "
    "modifications are not complete.";
const char* const kMarginalizeDeleteArcText =
    "Error in DeleteArc called from MarginalizeNode. Network was modified, but modifications are not complete.";
const char* const kMarginalizeAddArcText =
    "Error in AddArc called from MarginalizeNode. Network was modified, but modifications are not complete.";
const char* const kMarginalizeChangeTypeText =
    "Error in ChangeType called from MarginalizeNode. Network was modified, but modifications are not complete.";

bool IsCptNode(const ZUN_network& network, int h) { return network.GetNode(h)->GetDefinition()->GetType() == ZUN_CPT; }

int OutcomeCount(const ZUN_network& network, int h) { return network.GetNode(h)->GetDefinition()->GetNumberOfOutcomes(); }

const char* OutcomeId(const ZUN_network& network, int h, int outcome) {
    const ZUN_idArray* ids = network.GetNode(h)->GetDefinition()->GetOutcomeIds();
    const char* id = ids == nullptr ? nullptr : ids->GetString(outcome);
    return id == nullptr ? "" : id;
}

// Logs the failed SetEvidence of CalcNewCpt; parents[0 .. failed-1] already
// hold their evidence.
int LogEvidenceFailure(ZUN_network& network, int status, int node, const ZUN_intArray& parents, int failed,
                       int outcome) {
    std::string text = "CalcNewCpt failed for node ";
    text += network.GetNode(node)->GetId();
    text += ": could not set evidence on parent node ";
    text += network.GetNode(parents[failed])->GetId();
    text += " to ";
    text += OutcomeId(network, parents[failed], outcome);
    text += ". Evidence already set in parent nodes: ";
    for (int i = 0; i < failed; ++i) {
        if (i > 0) text += ", ";
        text += network.GetNode(parents[i])->GetId();
    }
    return network.Logger().LogError(status, text.c_str(), nullptr);
}

// Number of columns of a table over these parents, for the progress reports;
// capped at the largest int, beyond which no table can be made anyway.
std::int64_t ConfigurationCount(const ZUN_network& network, const ZUN_intArray& parents) {
    constexpr std::int64_t kCap = std::numeric_limits<int>::max();
    std::int64_t count = 1;
    for (const int p : parents) {
        const int outcomes = OutcomeCount(network, p);
        if (outcomes > 0) count = std::min(kCap, count * outcomes);
    }
    return count;
}

}  // namespace

int ZUN_network::AddMissingParents(int node, const ZUN_intArray& parents) {
    for (const int p : parents) {
        if (GetNode(node)->GetParents().IndexOf(p) >= 0) continue;
        const int status = AddArc(p, node);
        if (status != 0) return status;
    }
    return 0;
}

int ZUN_network::CalcNewCpt(int node, const ZUN_intArray& parents, ZUN_doubleMatrix& table, ZUN_progress* progress,
                            std::int64_t total, std::int64_t& done) {
    if (!IsValidNodeHandle(node)) return ZUN_OUT_OF_RANGE;
    ZUN_intArray sizes;
    for (const int p : parents) {
        if (!IsValidNodeHandle(p) || p == node) return ZUN_OUT_OF_RANGE;
        const int outcomes = OutcomeCount(*this, p);
        if (outcomes < 0) return outcomes;
        if (outcomes == 0) return ZUN_OUT_OF_RANGE;
        sizes.Add(outcomes);
    }
    // Nodes without outcomes (utility, MAU) have no conditional table.
    const int outcomes = OutcomeCount(*this, node);
    if (outcomes < 0) return outcomes;
    if (outcomes == 0) return ZUN_OUT_OF_RANGE;
    sizes.Add(outcomes);
    int status = 0;
    try {
        status = table.Setup(sizes.Items(), sizes.GetSize());
    } catch (const std::overflow_error& error) {
        const std::string message = std::string("Can't make the new table, exception: ") + error.what();
        return log_->LogError(ZUN_OUT_OF_MEMORY, message.c_str(), nullptr);
    }
    if (status != 0) return status;
    const int columns = table.GetSize() / outcomes;
    const int parentCount = parents.GetSize();

    {
        ZUN_changeGuard guard(*this, true);
        ClearAllTargets();
        SetTarget(node, true);
    }

    status = [&]() -> int {
        if (progress != nullptr) {
            const std::string text = "Total updates: " + std::to_string(total) + ", now running " +
                                     std::to_string(columns) + " for " + GetNode(node)->GetId();
            if (!progress->Report(text.c_str(), kNoPercentage)) return ZUN_CANCELLED;
        }
        // The configuration of the column, last parent fastest as in the table.
        ZUN_intArray states(parentCount);
        for (int& s : states) s = 0;
        double* column = table.GetItems();
        for (int c = 0; c < columns; ++c, column += outcomes) {
            ClearAllEvidence();
            for (int i = 0; i < parentCount; ++i) {
                const int set = GetNode(parents[i])->GetValue()->SetEvidence(states[i]);
                if (set != 0) return LogEvidenceFailure(*this, set, node, parents, i, states[i]);
            }
            if (progress != nullptr) {
                const double percentage = total > 0 ? static_cast<double>(done) * 100.0 / static_cast<double>(total) : 0.0;
                if (!progress->Report(nullptr, percentage)) return ZUN_CANCELLED;
            }
            ++done;
            const int updated = UpdateBeliefs();
            if (updated != 0) return updated;
            // A node whose value is not one belief per outcome (a decision
            // node in an influence diagram) has no conditional table to give.
            const ZUN_doubleMatrix* beliefs = GetNode(node)->GetValue()->GetMatrix();
            if (beliefs == nullptr || beliefs->GetSize() != outcomes) return ZUN_WRONG_NODE_TYPE;
            beliefs->CopyDataTo(column);
            for (int i = parentCount - 1; i >= 0; --i) {
                if (++states[i] < sizes[i]) break;
                states[i] = 0;
            }
        }
        return 0;
    }();

    {
        ZUN_changeGuard guard(*this, true);
        ClearAllTargets();
        ClearAllEvidence();
    }
    return status;
}

int ZUN_network::ReverseArc(int a, int b) {
    if (!IsValidNodeHandle(a) || !IsValidNodeHandle(b) || GetNode(a)->GetChildren().IndexOf(b) < 0)
        return ZUN_OUT_OF_RANGE;
    if (!IsCptNode(*this, a) || !IsCptNode(*this, b)) return log_->LogError(ZUN_WRONG_NODE_TYPE, kNotCptText, nullptr);

    ZUN_parentGraph graph(*this);
    if (!graph.ReverseArc(a, b)) return ZUN_CYCLE;

    int status;
    {
        ZUN_changeGuard guard(*this, true);
        ZUN_evidenceSnapshot snapshot(*this, false);
        EnableRelevance(false);
        status = ReverseArcBody(a, b, graph.GetParents(a), graph.GetParents(b));
    }
    if (status == 0 && IsRelevanceEnabled()) PropagateEvidence(a);
    return status;
}

int ZUN_network::ReverseArcBody(int a, int b, const ZUN_intArray& newParentsOfA, const ZUN_intArray& newParentsOfB) {
    ZUN_doubleMatrix tableOfA;
    ZUN_doubleMatrix tableOfB;
    std::int64_t done = 0;
    int status = CalcNewCpt(a, newParentsOfA, tableOfA, nullptr, 0, done);
    if (status != 0) return status;
    status = CalcNewCpt(b, newParentsOfB, tableOfB, nullptr, 0, done);
    if (status != 0) return status;

    status = RemoveArc(a, b);
    if (status != 0) return status;
    // b's new parents, then a's: its own old ones, b's others, and b last.
    status = AddMissingParents(b, newParentsOfB);
    if (status == 0) status = AddMissingParents(a, newParentsOfA);
    if (status != 0) return log_->LogError(status, kReverseAddArcText, nullptr);

    status = GetNode(a)->GetDefinition()->SetDefinition(tableOfA);
    if (status != 0) return status;
    return GetNode(b)->GetDefinition()->SetDefinition(tableOfB);
}

int ZUN_network::MarginalizeNode(int h, ZUN_progress* progress) {
    if (!IsValidNodeHandle(h)) return ZUN_OUT_OF_RANGE;
    if (progress != nullptr && !progress->Report("Sequencing...", kNoPercentage)) return ZUN_CANCELLED;

    // The children in an order whose reversals one after the other never
    // close a cycle; the graph ends with every child's final parents.
    ZUN_parentGraph graph(*this);
    std::vector<int> remaining(GetNode(h)->GetChildren().begin(), GetNode(h)->GetChildren().end());
    std::vector<int> sequence;
    sequence.reserve(remaining.size());
    while (!remaining.empty()) {
        bool accepted = false;
        for (auto child = remaining.begin(); child != remaining.end(); ++child) {
            const ZUN_intArray parentsOfNode = graph.GetParents(h);
            const ZUN_intArray parentsOfChild = graph.GetParents(*child);
            if (graph.ReverseArc(h, *child)) {
                sequence.push_back(*child);
                remaining.erase(child);
                accepted = true;
                break;
            }
            graph.SetParents(h, parentsOfNode);
            graph.SetParents(*child, parentsOfChild);
        }
        if (!accepted) return ZUN_CYCLE;
    }

    std::int64_t total = 0;
    for (const int child : sequence) total += ConfigurationCount(*this, graph.GetParents(child));

    ZUN_changeGuard guard(*this, true);
    std::vector<ZUN_doubleMatrix> tables(sequence.size());
    {
        // h is still in the network, so each update sums it out.
        ZUN_evidenceSnapshot snapshot(*this, false);
        EnableRelevance(false);
        std::int64_t done = 0;
        for (size_t k = 0; k < sequence.size(); ++k) {
            const int status = CalcNewCpt(sequence[k], graph.GetParents(sequence[k]), tables[k], progress, total, done);
            if (status != 0) return status;
        }
    }

    for (size_t k = 0; k < sequence.size(); ++k) {
        const int child = sequence[k];
        int status = RemoveArc(h, child);
        if (status != 0) return log_->LogError(status, kMarginalizeDeleteArcText, nullptr);
        status = AddMissingParents(child, graph.GetParents(child));
        if (status != 0) return log_->LogError(status, kMarginalizeAddArcText, nullptr);
        if (!IsCptNode(*this, child)) {
            status = GetNode(child)->ChangeType(ZUN_CPT);
            if (status != 0) return log_->LogError(status, kMarginalizeChangeTypeText, nullptr);
        }
        status = GetNode(child)->GetDefinition()->SetDefinition(tables[k]);
        if (status != 0) return status;
    }
    return DeleteNode(h);
}
