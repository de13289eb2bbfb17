// Polytree propagation (algorithm id 2): Pearl's pi and lambda messages over
// the whole network, which must be singly connected.
#include "inference/polytree.h"

#include <algorithm>
#include <cmath>

#include "core/logger.h"
#include "core/status.h"
#include "defs/equation.h"
#include "inference/drivers.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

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

// Moves the parent-configuration counter to the next row of a table whose
// parents are the records listed; the last parent varies fastest.
void AdvanceCoordinates(std::vector<int>& coordinates, const std::vector<ZUN_polytreeRecord*>& parents) {
    for (size_t k = coordinates.size(); k-- > 0;) {
        if (++coordinates[k] < parents[k]->outcomes) return;
        coordinates[k] = 0;
    }
}

// The product of the parents' pi messages at the parent configuration in
// coordinates, leaving out the parent at index skipped (none when it is out
// of range).
double ParentWeight(const ZUN_polytreeRecord& record, const std::vector<int>& coordinates, size_t skipped) {
    double weight = 1.0;
    for (size_t k = 0; k < coordinates.size(); ++k)
        if (k != skipped) weight *= record.piFromParents[k].values[static_cast<size_t>(coordinates[k])];
    return weight;
}

}  // namespace

ZUN_polytree::ZUN_polytree(ZUN_network& network) : network_(network) {}

int ZUN_polytree::Run() {
    const int built = BuildRecords();
    if (built != 0) return built;
    LinkRecords();
    for (const auto& record : records_) InitialiseRecord(*record);
    const int status = PropagateTrees();
    if (status == 0) MarkValuesValid();
    return status;
}

// An equation node stands in with its discretised table, whose dimensions
// are its parents other than the observed ones and the constant equations
// (LinkRecords leaves those links out), and is observed in the interval of
// its evidence value.
int ZUN_polytree::BuildRecords() {
    const ZUN_intArray& order = network_.PartialOrdering();
    records_.reserve(static_cast<size_t>(order.GetSize()));
    for (int i = 0; i < order.GetSize(); ++i) {
        auto record = std::make_unique<ZUN_polytreeRecord>();
        record->node = network_.GetNode(order[i]);
        ZUN_nodeDef* definition = record->node->GetDefinition();
        const bool equation = definition->GetType() == ZUN_EQUATION;
        record->table = equation ? static_cast<ZUN_equation*>(definition)->GetDiscretizedDefinition()
                                 : definition->GetDefinition();
        if (record->table == nullptr) return ZUN_UNSOLVABLE_EQUATION;
        record->outcomes = OutcomeCount(*record->table);
        ZUN_nodeVal& value = *record->node->GetValue();
        ZUN_doubleMatrix& beliefs = *value.GetMatrix();
        if (beliefs.GetNumberOfDimensions() != 1 || beliefs.GetSize() != record->outcomes)
            beliefs.SetSize(record->outcomes);
        if (value.HasEvidenceOrPropagated()) {
            const int outcome = equation ? ReducedEvidenceState(*record->node, true) : value.GetEvidence();
            if (outcome >= 0 && outcome < record->outcomes) record->evidence = outcome;
        }
        records_.push_back(std::move(record));
    }
    return 0;
}

void ZUN_polytree::LinkRecords() {
    std::vector<ZUN_polytreeRecord*> byHandle(static_cast<size_t>(network_.GetNodeSlotCount()), nullptr);
    for (const auto& record : records_) byHandle[static_cast<size_t>(record->node->GetHandle())] = record.get();
    const size_t nodeRecords = records_.size();
    for (size_t i = 0; i < nodeRecords; ++i) {
        ZUN_polytreeRecord& record = *records_[i];
        for (int parent : record.node->GetParents()) {
            if (!IsReducedParentLink(*network_.GetNode(parent), *record.node)) continue;
            ZUN_polytreeRecord* parentRecord = byHandle[static_cast<size_t>(parent)];
            record.parents.push_back(parentRecord);
            record.piFromParents.push_back({std::vector<double>(static_cast<size_t>(parentRecord->outcomes), 1.0)});
        }
        for (int child : record.node->GetChildren()) {
            if (!IsReducedParentLink(*record.node, *network_.GetNode(child))) continue;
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
// Each link carries one message in each direction, computed once: a collect
// pass from the leaves toward the root sends every record's message to the
// record it was reached from, once all its other neighbours have sent theirs;
// a distribute pass from the root then gives every record its beliefs and
// sends its messages to the records reached from it. The whole propagation is
// linear in the size of the tables. A tree where some belief sums to 0 is
// propagated again in the recursive message order, whose beliefs it keeps.
int ZUN_polytree::PropagateTrees() {
    for (const auto& start : records_) {
        if (start->inTree) continue;
        OrderTree(*start);
        zeroNormaliser_ = false;
        int status = CollectAndDistribute();
        if (status == 0 && zeroNormaliser_) {
            ResetTree();
            status = PropagateInOrder(*treeOrder_.front());
        }
        if (status != 0) return status;
    }
    return 0;
}

// The two passes over the tree in treeOrder_; they stop at the first belief
// that sums to 0, since the tree is then propagated again.
int ZUN_polytree::CollectAndDistribute() {
    for (size_t k = treeOrder_.size(); k-- > 1 && !zeroNormaliser_;) {
        const int status = SendToward(*treeOrder_[k], *reachedFrom_[k]);
        if (status != 0) return status;
    }
    for (size_t k = 0; k < treeOrder_.size() && !zeroNormaliser_; ++k) {
        ZUN_polytreeRecord& record = *treeOrder_[k];
        UpdateRecord(record);
        const ZUN_polytreeRecord* from = reachedFrom_[k];
        for (size_t j = record.parents.size(); j-- > 0;) {
            if (record.parents[j] == from) continue;
            const int status = SendLambda(record, static_cast<int>(j));
            if (status != 0) return status;
        }
        for (size_t c = record.children.size(); c-- > 0;) {
            if (record.children[c] == from) continue;
            const int status = SendPi(record, static_cast<int>(c));
            if (status != 0) return status;
        }
    }
    return 0;
}

// Every message of the tree back to all 1.0 and unsent, every record as
// first initialised and not visited.
void ZUN_polytree::ResetTree() {
    for (ZUN_polytreeRecord* record : treeOrder_) {
        for (ZUN_polytreePiMessage& message : record->piFromParents) {
            std::fill(message.values.begin(), message.values.end(), 1.0);
            message.sent = false;
        }
        for (std::vector<double>& message : record->lambdaFromChildren) std::fill(message.begin(), message.end(), 1.0);
        record->visited = false;
        InitialiseRecord(*record);
    }
}

// The recursive message order, one step per record reached:
//  - propagating a record reached from a neighbour (none at the root): first
//    every parent whose pi message has not been sent yet is propagated; then
//    an observed record sends its messages to all its neighbours and updates
//    its parents from below, while any other record computes pi and its
//    belief (with lambda as it stands), sends pi messages to all its
//    children and, when lambda is not trivial, lambda messages to its parents
//    other than the one it came from; last, the children other than that
//    neighbour are propagated. The status is that of the last child
//    propagated; of the updates from below, only the first parent's is
//    examined. A visited (observed, already propagated) record is left as it
//    is.
//  - updating a record from below, coming from its child: lambda from the
//    children's messages, the belief with pi as it stands, lambda messages to
//    every parent, pi messages to the other children; then the parents are
//    updated from below in turn (only the first parent's status is examined)
//    and the other children propagated (the last one's status is returned).
//    An observed record is left as it is.
// A step that starts a nested one waits on the stack for its status, so deep
// trees do not exhaust the call stack.
int ZUN_polytree::PropagateInOrder(ZUN_polytreeRecord& root) {
    inOrder_.clear();
    inOrder_.push_back({false, &root, nullptr});
    int returned = 0;
    while (!inOrder_.empty()) {
        const size_t depth = inOrder_.size();
        InOrderFrame& frame = inOrder_.back();
        int finished = 0;
        const bool done = frame.fromBelow ? AdvanceFromBelow(frame, returned, finished)
                                          : AdvancePropagation(frame, returned, finished);
        if (!done) continue;
        inOrder_.resize(depth - 1);
        returned = finished;
    }
    return returned;
}

bool ZUN_polytree::AdvancePropagation(InOrderFrame& frame, int returned, int& finished) {
    ZUN_polytreeRecord& record = *frame.record;
    const bool resumed = frame.awaiting;
    frame.awaiting = false;
    const auto start = [&](bool fromBelow, ZUN_polytreeRecord& next) {
        frame.awaiting = true;
        inOrder_.push_back({fromBelow, &next, &record});  // frame is not used after this
        return false;
    };
    switch (frame.stage) {
        case 0:
            if (record.visited) {
                finished = 0;
                return true;
            }
            frame.stage = 1;
            frame.index = 0;
            [[fallthrough]];
        case 1:
            // Pulling from the parents.
            if (resumed) {
                if (returned != 0 || !record.piFromParents[frame.index].sent) frame.index = record.parents.size();
                else frame.index = 0;
            }
            while (frame.index < record.parents.size() && record.piFromParents[frame.index].sent) ++frame.index;
            if (frame.index < record.parents.size()) return start(false, *record.parents[frame.index]);
            if (record.evidence < 0) {
                ComputePi(record);
                ComputeBelief(record);
                for (size_t c = record.children.size(); c-- > 0;)
                    if (const int status = SendPi(record, static_cast<int>(c)); status != 0) {
                        finished = status;
                        return true;
                    }
                const bool trivial = std::all_of(record.lambda.begin(), record.lambda.end(),
                                                 [](double entry) { return std::fabs(entry - 1.0) <= 1e-10; });
                for (size_t j = record.parents.size(); !trivial && j-- > 0;) {
                    if (record.parents[j] == frame.from) continue;
                    if (const int status = SendLambda(record, static_cast<int>(j)); status != 0) {
                        finished = status;
                        return true;
                    }
                }
                frame.stage = 3;
                frame.index = record.children.size();
                frame.status = 0;
                return false;
            }
            record.visited = true;
            for (size_t j = record.parents.size(); j-- > 0;)
                if (const int status = SendLambda(record, static_cast<int>(j)); status != 0) {
                    finished = status;
                    return true;
                }
            for (size_t c = record.children.size(); c-- > 0;)
                if (const int status = SendPi(record, static_cast<int>(c)); status != 0) {
                    finished = status;
                    return true;
                }
            frame.stage = 2;
            frame.index = record.parents.size();
            frame.status = 0;
            return false;
        case 2:
            // An observed record updates its parents from below, last first.
            if (resumed) frame.status = returned;
            if (frame.index > 0) {
                --frame.index;
                return start(true, *record.parents[frame.index]);
            }
            if (frame.status != 0) {
                finished = frame.status;
                return true;
            }
            frame.stage = 3;
            frame.index = record.children.size();
            frame.status = 0;
            return false;
        default:
            // The children other than the neighbour it came from, last first.
            if (resumed) frame.status = returned;
            while (frame.index > 0) {
                --frame.index;
                if (record.children[frame.index] != frame.from) return start(false, *record.children[frame.index]);
            }
            finished = frame.status;
            return true;
    }
}

bool ZUN_polytree::AdvanceFromBelow(InOrderFrame& frame, int returned, int& finished) {
    ZUN_polytreeRecord& record = *frame.record;
    const bool resumed = frame.awaiting;
    frame.awaiting = false;
    const auto start = [&](bool fromBelow, ZUN_polytreeRecord& next) {
        frame.awaiting = true;
        inOrder_.push_back({fromBelow, &next, &record});  // frame is not used after this
        return false;
    };
    switch (frame.stage) {
        case 0:
            if (record.evidence >= 0) {
                finished = 0;
                return true;
            }
            ComputeLambda(record);
            ComputeBelief(record);
            for (size_t j = record.parents.size(); j-- > 0;)
                if (const int status = SendLambda(record, static_cast<int>(j)); status != 0) {
                    finished = status;
                    return true;
                }
            for (size_t c = record.children.size(); c-- > 0;) {
                if (record.children[c] == frame.from) continue;
                if (const int status = SendPi(record, static_cast<int>(c)); status != 0) {
                    finished = status;
                    return true;
                }
            }
            frame.stage = 1;
            frame.index = record.parents.size();
            frame.status = 0;
            [[fallthrough]];
        case 1:
            if (resumed) frame.status = returned;
            if (frame.index > 0) {
                --frame.index;
                return start(true, *record.parents[frame.index]);
            }
            if (frame.status != 0) {
                finished = frame.status;
                return true;
            }
            frame.stage = 2;
            frame.index = record.children.size();
            return false;
        default:
            if (resumed) frame.status = returned;
            while (frame.index > 0) {
                --frame.index;
                if (record.children[frame.index] != frame.from) return start(false, *record.children[frame.index]);
            }
            finished = frame.status;
            return true;
    }
}

// Depth-first walk over parent and child links from the tree's root; a
// record's neighbours other than the one it was reached from come after it.
void ZUN_polytree::OrderTree(ZUN_polytreeRecord& start) {
    treeOrder_.clear();
    reachedFrom_.clear();
    walkStack_.clear();
    start.inTree = true;
    walkStack_.emplace_back(&start, nullptr);
    while (!walkStack_.empty()) {
        const auto [current, from] = walkStack_.back();
        walkStack_.pop_back();
        treeOrder_.push_back(current);
        reachedFrom_.push_back(from);
        for (const auto* list : {&current->parents, &current->children})
            for (ZUN_polytreeRecord* neighbour : *list)
                if (!neighbour->inTree) {
                    neighbour->inTree = true;
                    walkStack_.emplace_back(neighbour, current);
                }
    }
}

// The message from a record to the neighbour it was reached from, once every
// other neighbour's message has arrived: a lambda message to a parent, or a
// pi message to a child (that child's own lambda message is still all 1.0).
int ZUN_polytree::SendToward(ZUN_polytreeRecord& record, const ZUN_polytreeRecord& neighbour) {
    const int parentIndex = IndexOfRecord(record.parents, &neighbour);
    if (parentIndex >= 0) {
        if (record.evidence < 0) ComputeLambda(record);
        return SendLambda(record, parentIndex);
    }
    const int childIndex = IndexOfRecord(record.children, &neighbour);
    if (childIndex < 0) return ZUN_NO_ITEM;
    UpdateRecord(record);
    return SendPi(record, childIndex);
}

// pi, lambda and the belief from the messages received; a record with
// evidence keeps its one-hot vectors.
void ZUN_polytree::UpdateRecord(ZUN_polytreeRecord& record) {
    if (record.evidence >= 0) {
        record.visited = true;
        return;
    }
    ComputePi(record);
    ComputeLambda(record);
    ComputeBelief(record);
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
        const double weight = ParentWeight(record, coordinates_, coordinates_.size());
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

// pi x lambda normalised; a zero sum gives the uniform distribution (and is
// noted, see PropagateTrees); a sum that is not a number divides as it is.
void ZUN_polytree::ComputeBelief(ZUN_polytreeRecord& record) {
    double sum = 0.0;
    for (size_t x = 0; x < record.belief.size(); ++x) {
        record.belief[x] = record.pi[x] * record.lambda[x];
        sum += record.belief[x];
    }
    if (sum == 0.0) {
        zeroNormaliser_ = true;
        std::fill(record.belief.begin(), record.belief.end(), 1.0 / static_cast<double>(record.outcomes));
    } else {
        for (double& entry : record.belief) entry /= sum;
    }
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
    if (slot < 0) return ZUN_NO_ITEM;
    std::vector<double>& message = parent.lambdaFromChildren[static_cast<size_t>(slot)];
    std::fill(message.begin(), message.end(), 0.0);
    const size_t n = static_cast<size_t>(record.outcomes);
    const size_t target = static_cast<size_t>(parentIndex);
    coordinates_.assign(record.parents.size(), 0);
    const double* row = record.table->GetItems();
    const int rows = record.table->GetSize() / record.outcomes;
    for (int r = 0; r < rows; ++r, row += n) {
        const double weight = ParentWeight(record, coordinates_, target);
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
    if (slot < 0) return ZUN_NO_ITEM;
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
            ZUN_GENERAL_ERROR,
            "PolyTree algorithm can not be applied to this network, because it is not singly connected.", nullptr);
    }
    ZUN_polytree propagation(network);
    return propagation.Run();
}
