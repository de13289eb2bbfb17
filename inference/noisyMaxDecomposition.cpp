// Noisy-MAX decomposition: a noisy-MAX node with more parents than the limit
// k becomes a tree of small tables inside the reduced network. Its inputs
// (first its parents) are combined k at a time, pass after pass; each group
// becomes one auxiliary record, which has the node's states, takes the
// maximum of its inputs and feeds the next pass; the last group becomes the
// node's own record. Every table comes from the noisy-MAX construction over
// the group's parameter rows, so no table has more than k parent dimensions.
// The network and its definitions are not changed.
#include <algorithm>
#include <vector>

#include "defs/noisyMax.h"
#include "inference/noisyMaxDecomposition.h"
#include "inference/relevance.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Working data of one decomposition.
class Decomposer {
public:
    Decomposer(ZUN_rnet& reduced, int limit) : reduced_(reduced), limit_(limit) {
        strengths_.reserve(static_cast<size_t>(limit));
        offsets_.reserve(static_cast<size_t>(limit));
    }

    // The node of record `own` with its auxiliary records from `first` on.
    void Decompose(const ZUN_smallArray<int, 2048>& recordOf, int first, int own);

private:
    void BuildGroup(const ZUN_noisyMAX& definition, const int* inputs, int count, ZUN_rnetNode& target);

    ZUN_rnet& reduced_;
    const int limit_;
    ZUN_smallArray<int, 32> inputs_, next_;
    ZUN_doubleMatrix parameters_;
    std::vector<ZUN_intArray> strengths_;
    std::vector<int> offsets_;
    int realParent_ = 0;
    bool leakUsed_ = false;
};

void Decomposer::Decompose(const ZUN_smallArray<int, 2048>& recordOf, int first, int own) {
    const ZUN_node& node = *reduced_[own]->GetNode();
    const auto& definition = static_cast<const ZUN_noisyMAX&>(*node.GetDefinition());
    inputs_.Flush();
    for (const int parent : node.GetParents()) inputs_.Add(recordOf[parent]);
    realParent_ = 0;
    leakUsed_ = false;
    int target = first;
    while (inputs_.GetSize() >= 2 && target <= own) {
        next_.Flush();
        const int c = inputs_.GetSize();
        for (int s = 0; s < c; s += limit_) {
            if (s > 0 && s + limit_ > c) {
                for (int i = s; i < c; ++i) next_.Add(inputs_[i]);
                break;
            }
            BuildGroup(definition, inputs_.Items() + s, std::min(limit_, c - s), *reduced_[target]);
            next_.Add(target++);
        }
        std::swap(inputs_, next_);
    }
}

void Decomposer::BuildGroup(const ZUN_noisyMAX& definition, const int* inputs, int count, ZUN_rnetNode& target) {
    const ZUN_doubleMatrix& own = *definition.GetTable();
    const int n = own.GetSizeOfDimension(1);
    strengths_.clear();
    offsets_.clear();
    int rows = 0;
    for (int i = 0; i < count; ++i) {
        const ZUN_rnetNode& input = *reduced_[inputs[i]];
        offsets_.push_back(rows);
        rows += input.GetNode() != nullptr ? input.GetNode()->GetDefinition()->GetNumberOfOutcomes() : n;
    }
    ++rows;
    if (parameters_.GetNumberOfDimensions() != 2 || parameters_.GetSizeOfDimension(0) != rows ||
        parameters_.GetSizeOfDimension(1) != n) {
        const int sizes[2] = {rows, n};
        parameters_.Setup(sizes, 2);
    }
    double* out = parameters_.GetItems();
    target.ClearParents();
    for (int i = 0; i < count; ++i) {
        ZUN_rnetNode& input = *reduced_[inputs[i]];
        input.AddChild(&target);
        target.AddParent(&input);
        double* block = out + offsets_[static_cast<size_t>(i)] * n;
        if (input.GetNode() == nullptr) {
            // An auxiliary input passes its state on: an identity block.
            for (int r = 0; r < n; ++r)
                for (int j = 0; j < n; ++j) block[r * n + j] = r == j ? 1.0 : 0.0;
            ZUN_intArray identity;
            identity.SetIdentity(n);
            strengths_.push_back(identity);
        } else {
            const int m = input.GetNode()->GetDefinition()->GetNumberOfOutcomes();
            const double* from = own.GetItems() + definition.GetParentOutcomeOffset(realParent_) * n;
            std::copy(from, from + m * n, block);
            strengths_.push_back(definition.GetParentOutcomeStrengths(realParent_));
            ++realParent_;
        }
    }
    double* leak = out + (rows - 1) * n;
    if (!leakUsed_) {
        const double* ownLeak = own.GetItems() + (own.GetSizeOfDimension(0) - 1) * n;
        std::copy(ownLeak, ownLeak + n, leak);
        leakUsed_ = true;
    } else {
        std::fill(leak, leak + n, 0.0);
        leak[n - 1] = 1.0;
    }
    // Cumulative form of every row, from the end, clamped at 0.
    for (int r = 0; r < rows; ++r)
        for (int j = n - 2; j >= 0; --j) out[r * n + j] = std::max(0.0, out[r * n + j] + out[r * n + j + 1]);
    ZUN_doubleMatrix table;
    ZUN_noisyMAX::BuildCptFromCumulative(parameters_, strengths_, offsets_, table);
    target.SetOwnedTable(std::move(table));
}

}  // namespace

void DecomposeNoisyMax(ZUN_rnet& reduced, const ZUN_smallArray<int, 2048>& recordOf, int limit) {
    Decomposer decomposer(reduced, limit);
    int last = -1;  // the last record with a node seen so far
    for (int j = 0; j < reduced.GetNumberOfNodes(); ++j) {
        if (reduced[j]->GetNode() == nullptr) continue;
        if (last != j - 1) decomposer.Decompose(recordOf, last + 1, j);
        last = j;
    }
}
