// Polytree propagation (algorithm id 2): Pearl's pi and lambda messages over
// the whole network, which must be singly connected.
#include "inference/polytree.h"

#include <algorithm>
#include <cmath>

#include "core/logger.h"
#include "inference/drivers.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

constexpr int kNotSinglyConnected = -1;
constexpr int kMissingLink = -3;
constexpr double kTrivialLambdaTolerance = 1e-10;

int IndexOfRecord(const std::vector<ZUN_polytreeRecord*>& list, const ZUN_polytreeRecord* record) {
    const auto found = std::find(list.begin(), list.end(), record);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

int OutcomeCount(const ZUN_doubleMatrix& table) {
    const int dimensions = table.GetNumberOfDimensions();
    return dimensions == 0 ? 0 : table.GetSizeOfDimension(dimensions - 1);
}

std::vector<double> OneHot(int outcomes, int outcome) {
    std::vector<double> vector(static_cast<size_t>(outcomes), 0.0);
    vector[static_cast<size_t>(outcome)] = 1.0;
    return vector;
}

bool IsTrivialLambda(const std::vector<double>& lambda) {
    return std::all_of(lambda.begin(), lambda.end(),
                       [](double entry) { return std::fabs(entry - 1.0) <= kTrivialLambdaTolerance; });
}

// Moves the parent-configuration counter to the next row of a table whose
// parents are the records listed; the last parent varies fastest.
void AdvanceCoordinates(std::vector<int>& coordinates, const std::vector<ZUN_polytreeRecord*>& parents) {
    for (size_t k = coordinates.size(); k-- > 0;) {
        if (++coordinates[k] < parents[k]->outcomes) return;
        coordinates[k] = 0;
    }
}

}  // namespace

ZUN_polytree::ZUN_polytree(ZUN_network& network) : network_(network) {}

int ZUN_polytree::Run() {
    BuildRecords();
    LinkRecords();
    for (const auto& record : records_) InitialiseRecord(*record);
    const int status = PropagateTrees();
    if (status == 0) MarkValuesValid();
    return status;
}

void ZUN_polytree::BuildRecords() {
    const ZUN_intArray& order = network_.PartialOrdering();
    records_.reserve(static_cast<size_t>(order.GetSize()));
    for (int i = 0; i < order.GetSize(); ++i) {
        auto record = std::make_unique<ZUN_polytreeRecord>();
        record->node = network_.GetNode(order[i]);
        record->table = record->node->GetDefinition()->GetDefinition();
        record->outcomes = OutcomeCount(*record->table);
        ZUN_nodeVal& value = *record->node->GetValue();
        ZUN_doubleMatrix& beliefs = *value.GetMatrix();
        if (beliefs.GetNumberOfDimensions() != 1 || beliefs.GetSize() != record->outcomes)
            beliefs.SetSize(record->outcomes);
        if (value.HasEvidenceOrPropagated()) {
            const int outcome = value.GetEvidence();
            if (outcome >= 0 && outcome < record->outcomes) record->evidence = outcome;
        }
        records_.push_back(std::move(record));
    }
}

void ZUN_polytree::LinkRecords() {
    std::vector<ZUN_polytreeRecord*> byHandle(static_cast<size_t>(network_.GetNodeSlotCount()), nullptr);
    for (const auto& record : records_) byHandle[static_cast<size_t>(record->node->GetHandle())] = record.get();
    const size_t nodeRecords = records_.size();
    for (size_t i = 0; i < nodeRecords; ++i) {
        ZUN_polytreeRecord& record = *records_[i];
        for (int parent : record.node->GetParents()) {
            ZUN_polytreeRecord* parentRecord = byHandle[static_cast<size_t>(parent)];
            record.parents.push_back(parentRecord);
            record.piFromParents.push_back({std::vector<double>(static_cast<size_t>(parentRecord->outcomes), 1.0)});
        }
        for (int child : record.node->GetChildren()) {
            record.children.push_back(byHandle[static_cast<size_t>(child)]);
            record.lambdaFromChildren.emplace_back(static_cast<size_t>(record.outcomes), 1.0);
        }
    }
    for (size_t i = 0; i < nodeRecords; ++i) {
        ZUN_polytreeRecord& record = *records_[i];
        if (record.evidence < 0 && record.node->GetValue()->HasFlags(ZUN_VALUE_VIRTUAL))
            AddVirtualEvidenceRecord(record);
    }
}

// The likelihoods become the first column of a two-outcome child observed in
// that outcome: its lambda message to the owner is then exactly them.
void ZUN_polytree::AddVirtualEvidenceRecord(ZUN_polytreeRecord& owner) {
    std::vector<double> likelihoods;
    owner.node->GetValue()->GetVirtualEvidence(likelihoods);
    auto record = std::make_unique<ZUN_polytreeRecord>();
    const int sizes[2] = {owner.outcomes, 2};
    record->ownedTable.Setup(sizes, 2);
    for (int i = 0; i < owner.outcomes; ++i) {
        const double v = i < static_cast<int>(likelihoods.size()) ? likelihoods[static_cast<size_t>(i)] : 0.0;
        record->ownedTable[2 * i] = v;
        record->ownedTable[2 * i + 1] = 1.0 - v;
    }
    record->table = &record->ownedTable;
    record->outcomes = 2;
    record->evidence = 0;
    record->parents.push_back(&owner);
    record->piFromParents.push_back({std::vector<double>(static_cast<size_t>(owner.outcomes), 1.0)});
    owner.children.push_back(record.get());
    owner.lambdaFromChildren.emplace_back(static_cast<size_t>(owner.outcomes), 1.0);
    records_.push_back(std::move(record));
}

void ZUN_polytree::InitialiseRecord(ZUN_polytreeRecord& record) {
    const size_t n = static_cast<size_t>(record.outcomes);
    if (record.evidence >= 0) {
        record.lambda = OneHot(record.outcomes, record.evidence);
        record.pi = record.lambda;
        record.belief = record.lambda;
        WriteBelief(record);
        return;
    }
    record.lambda.assign(n, 1.0);
    record.belief.assign(n, 0.0);
    if (record.parents.empty())
        record.pi.assign(record.table->GetItems(), record.table->GetItems() + n);
    else
        record.pi.assign(n, 0.0);
}

// Every tree starts at its first record in the topological order, a root.
int ZUN_polytree::PropagateTrees() {
    std::vector<ZUN_polytreeRecord*> stack;
    for (const auto& start : records_) {
        if (start->inTree) continue;
        start->inTree = true;
        stack.push_back(start.get());
        while (!stack.empty()) {
            const ZUN_polytreeRecord* current = stack.back();
            stack.pop_back();
            for (const auto* list : {&current->parents, &current->children})
                for (ZUN_polytreeRecord* neighbour : *list)
                    if (!neighbour->inTree) {
                        neighbour->inTree = true;
                        stack.push_back(neighbour);
                    }
        }
        const int status = Propagate(*start, nullptr);
        if (status != 0) return status;
    }
    return 0;
}

int ZUN_polytree::Propagate(ZUN_polytreeRecord& record, const ZUN_polytreeRecord* from) {
    int unsent = FirstUnsentParent(record);
    if (record.visited) return RefreshOtherParents(record, from);
    while (unsent >= 0) {
        if (Propagate(*record.parents[static_cast<size_t>(unsent)], &record) != 0) break;
        unsent = FirstUnsentParent(record);
    }
    const int parentCount = static_cast<int>(record.parents.size());
    const int childCount = static_cast<int>(record.children.size());
    if (record.evidence >= 0) {
        record.visited = true;
        for (int j = parentCount - 1; j >= 0; --j) {
            const int status = SendLambda(record, j);
            if (status != 0) return status;
        }
        for (int c = childCount - 1; c >= 0; --c) {
            const int status = SendPi(record, c);
            if (status != 0) return status;
        }
        int status = 0;
        for (int j = parentCount - 1; j >= 0; --j)
            status = UpdateFromBelow(*record.parents[static_cast<size_t>(j)], record);
        if (status != 0) return status;
    } else {
        ComputePi(record);
        ComputeBelief(record);
        for (int c = childCount - 1; c >= 0; --c) {
            const int status = SendPi(record, c);
            if (status != 0) return status;
        }
        if (!IsTrivialLambda(record.lambda)) {
            const int status = RefreshOtherParents(record, from);
            if (status != 0) return status;
        }
    }
    int status = 0;
    for (int c = childCount - 1; c >= 0; --c) {
        ZUN_polytreeRecord* child = record.children[static_cast<size_t>(c)];
        if (child != from) status = Propagate(*child, &record);
    }
    return status;
}

int ZUN_polytree::UpdateFromBelow(ZUN_polytreeRecord& record, const ZUN_polytreeRecord& fromChild) {
    if (record.evidence >= 0) return 0;
    ComputeLambda(record);
    ComputeBelief(record);
    const int parentCount = static_cast<int>(record.parents.size());
    const int childCount = static_cast<int>(record.children.size());
    for (int j = parentCount - 1; j >= 0; --j) {
        const int status = SendLambda(record, j);
        if (status != 0) return status;
    }
    for (int c = childCount - 1; c >= 0; --c) {
        if (record.children[static_cast<size_t>(c)] == &fromChild) continue;
        const int status = SendPi(record, c);
        if (status != 0) return status;
    }
    int status = 0;
    for (int j = parentCount - 1; j >= 0; --j)
        status = UpdateFromBelow(*record.parents[static_cast<size_t>(j)], record);
    if (status != 0) return status;
    for (int c = childCount - 1; c >= 0; --c) {
        ZUN_polytreeRecord* child = record.children[static_cast<size_t>(c)];
        if (child != &fromChild) status = Propagate(*child, &record);
    }
    return status;
}

// A record that holds findings from below and is reached again sends fresh
// lambda messages to its parents other than the one it came from, which
// depend on that parent's new pi message, and updates those parents from
// below, so that no parent keeps beliefs computed from a stale message.
int ZUN_polytree::RefreshOtherParents(ZUN_polytreeRecord& record, const ZUN_polytreeRecord* from) {
    const int parentCount = static_cast<int>(record.parents.size());
    for (int j = parentCount - 1; j >= 0; --j) {
        if (record.parents[static_cast<size_t>(j)] == from) continue;
        const int status = SendLambda(record, j);
        if (status != 0) return status;
    }
    int status = 0;
    for (int j = parentCount - 1; j >= 0; --j) {
        ZUN_polytreeRecord* parent = record.parents[static_cast<size_t>(j)];
        if (parent != from) status = UpdateFromBelow(*parent, record);
    }
    return status;
}

int ZUN_polytree::FirstUnsentParent(const ZUN_polytreeRecord& record) const {
    for (size_t j = 0; j < record.piFromParents.size(); ++j)
        if (!record.piFromParents[j].sent) return static_cast<int>(j);
    return -1;
}

// pi[x] = sum over the parent configurations u of P(x | u) times the product
// of the parents' pi messages at u.
void ZUN_polytree::ComputePi(ZUN_polytreeRecord& record) {
    const size_t n = static_cast<size_t>(record.outcomes);
    if (record.parents.empty()) {
        record.pi.assign(record.table->GetItems(), record.table->GetItems() + n);
        return;
    }
    std::fill(record.pi.begin(), record.pi.end(), 0.0);
    coordinates_.assign(record.parents.size(), 0);
    const double* row = record.table->GetItems();
    const int rows = record.table->GetSize() / record.outcomes;
    for (int r = 0; r < rows; ++r, row += n) {
        double weight = 1.0;
        for (size_t k = 0; k < coordinates_.size(); ++k)
            weight *= record.piFromParents[k].values[static_cast<size_t>(coordinates_[k])];
        if (weight != 0.0)
            for (size_t x = 0; x < n; ++x) record.pi[x] += weight * row[x];
        AdvanceCoordinates(coordinates_, record.parents);
    }
}

void ZUN_polytree::ComputeLambda(ZUN_polytreeRecord& record) {
    std::fill(record.lambda.begin(), record.lambda.end(), 1.0);
    for (const std::vector<double>& message : record.lambdaFromChildren)
        for (size_t x = 0; x < record.lambda.size(); ++x) record.lambda[x] *= message[x];
}

// pi x lambda normalised; a zero sum gives the uniform distribution.
void ZUN_polytree::ComputeBelief(ZUN_polytreeRecord& record) {
    double sum = 0.0;
    for (size_t x = 0; x < record.belief.size(); ++x) {
        record.belief[x] = record.pi[x] * record.lambda[x];
        sum += record.belief[x];
    }
    if (sum == 0.0)
        std::fill(record.belief.begin(), record.belief.end(), 1.0 / static_cast<double>(record.outcomes));
    else
        for (double& entry : record.belief) entry /= sum;
    WriteBelief(record);
}

void ZUN_polytree::WriteBelief(ZUN_polytreeRecord& record) {
    if (record.node == nullptr) return;
    ZUN_doubleMatrix& beliefs = *record.node->GetValue()->GetMatrix();
    for (size_t x = 0; x < record.belief.size(); ++x) beliefs[static_cast<int>(x)] = record.belief[x];
}

// message[u] = sum over x of lambda[x] times the sum over the other parents'
// configurations w of P(x | u, w) times their pi messages at w.
int ZUN_polytree::SendLambda(ZUN_polytreeRecord& record, int parentIndex) {
    ZUN_polytreeRecord& parent = *record.parents[static_cast<size_t>(parentIndex)];
    const int slot = IndexOfRecord(parent.children, &record);
    if (slot < 0) return kMissingLink;
    std::vector<double>& message = parent.lambdaFromChildren[static_cast<size_t>(slot)];
    std::fill(message.begin(), message.end(), 0.0);
    const size_t n = static_cast<size_t>(record.outcomes);
    const size_t target = static_cast<size_t>(parentIndex);
    coordinates_.assign(record.parents.size(), 0);
    const double* row = record.table->GetItems();
    const int rows = record.table->GetSize() / record.outcomes;
    for (int r = 0; r < rows; ++r, row += n) {
        double weight = 1.0;
        for (size_t k = 0; k < coordinates_.size(); ++k)
            if (k != target) weight *= record.piFromParents[k].values[static_cast<size_t>(coordinates_[k])];
        if (weight != 0.0) {
            double expected = 0.0;
            for (size_t x = 0; x < n; ++x) expected += record.lambda[x] * row[x];
            message[static_cast<size_t>(coordinates_[target])] += weight * expected;
        }
        AdvanceCoordinates(coordinates_, record.parents);
    }
    return 0;
}

// The belief divided by the child's lambda message; where that message is 0
// the child is sent 0, which keeps every message finite.
int ZUN_polytree::SendPi(ZUN_polytreeRecord& record, int childIndex) {
    ZUN_polytreeRecord& child = *record.children[static_cast<size_t>(childIndex)];
    const int slot = IndexOfRecord(child.parents, &record);
    if (slot < 0) return kMissingLink;
    ZUN_polytreePiMessage& message = child.piFromParents[static_cast<size_t>(slot)];
    const std::vector<double>& lambda = record.lambdaFromChildren[static_cast<size_t>(childIndex)];
    for (size_t x = 0; x < message.values.size(); ++x)
        message.values[x] = lambda[x] == 0.0 ? 0.0 : record.belief[x] / lambda[x];
    message.sent = true;
    return 0;
}

void ZUN_polytree::MarkValuesValid() {
    for (const auto& record : records_) {
        if (record->node == nullptr) continue;
        ZUN_nodeVal& value = *record->node->GetValue();
        value.SetFlags(ZUN_VALUE_VALID);
        value.SetValidityMark(0);
    }
}

int UpdateBeliefsPolytree(ZUN_network& network) {
    if (network.IsSinglyConnected() == 0) {
        return network.Logger().LogError(
            kNotSinglyConnected,
            "PolyTree algorithm can not be applied to this network, because it is not singly connected.", nullptr);
    }
    ZUN_polytree propagation(network);
    return propagation.Run();
}
