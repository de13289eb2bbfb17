// Propagation in the clique tree: the tables reduced by the evidence, one
// collect and one distribute pass over the separators, and every node's
// beliefs read from the smallest table that holds it.
//
// A child clique keeps its parent separator's variables as its fastest
// dimensions, in the separator's order, so child entry i lies on separator
// entry i mod m; the parent side is walked in memory order with each parent
// variable's stride in the separator, found once by the collect pass and
// reused by the distribute pass. The walk keeps no per-entry map, so the
// passes need no memory beyond the tables.
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "core/doubleMatrix.h"
#include "inference/cliqueTree.h"
#include "inference/relevance.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

// Fixes every dimension with states[d] >= 0 at that state and drops it; a
// table left without dimensions keeps its one entry as a one-entry table.
void ReduceTable(ZUN_doubleMatrix& table, const ZUN_intArray& states) {
    bool all = true;
    for (const int state : states) all = all && state >= 0;
    if (all) {
        const double entry = table.Subscript(states);
        table.SetSize(1);
        table[0] = entry;
        return;
    }
    ZUN_doubleMatrix reduced;
    table.SelectStates(states, reduced);
    table = std::move(reduced);
}

// Walks the parent's table in memory order, one stretch of its fastest
// variable at a time: op(i, n, k, w) covers the entries i .. i + n - 1, which
// project on the separator entries k, k + w, ... (strides: each parent
// variable's stride in the separator, 0 when absent).
template <class Op>
void WalkOntoSeparator(ZUN_cliqueTree::Clique& parent, const ZUN_intArray& strides, const Op& op) {
    if (parent.variableCount == 0) return;
    const int last = parent.variableCount - 1;
    const int run = parent.sizes[last];
    const int step = strides[last];
    for (int& coordinate : parent.counter) coordinate = 0;
    int target = 0;
    for (int i = 0; i < parent.entryCount; i += run) {
        op(i, run, target, step);
        for (int v = last - 1; v >= 0; --v) {
            target += strides[v];
            if (++parent.counter[v] < parent.sizes[v]) break;
            target -= strides[v] * parent.sizes[v];
            parent.counter[v] = 0;
        }
    }
}

}  // namespace

int ZUN_cliqueTree::Propagate() {
    ReduceByEvidence();
    Collect();
    Distribute();
    ChooseBeliefHolders();
    return ReadBeliefs();
}

void ZUN_cliqueTree::ReduceByEvidence() {
    ZUN_intArray states;
    for (const auto& owned : cliques_) {
        Clique& clique = *owned;
        states.SetSize(clique.variableCount);
        bool observed = false;
        for (int k = 0; k < clique.variableCount; ++k) {
            states[k] = evidence_[static_cast<std::size_t>(clique.variables[k])];
            observed = observed || states[k] >= 0;
        }
        if (!observed) continue;
        ReduceTable(clique.table, states);
        int kept = 0;
        for (int k = 0; k < clique.variableCount; ++k) {
            if (states[k] >= 0) continue;
            clique.variables[kept] = clique.variables[k];
            clique.sizes[kept] = clique.sizes[k];
            ++kept;
        }
        clique.variableCount = kept;
        clique.variables.SetSize(kept);
        clique.sizes.SetSize(kept);
        clique.counter.SetSize(kept);
        clique.entryCount = clique.table.GetSize();
    }
    for (const auto& owned : separators_) {
        Separator& separator = *owned;
        const int count = separator.GetVariableCount();
        states.SetSize(count);
        bool observed = false;
        for (int k = 0; k < count; ++k) {
            states[k] = evidence_[static_cast<std::size_t>(separator.GetNode(k))];
            observed = observed || states[k] >= 0;
        }
        if (!observed) continue;
        ReduceTable(separator.table, states);
        int kept = 0;
        for (int k = 0; k < count; ++k)
            if (states[k] < 0) separator.variables[kept++] = separator.variables[k];
        separator.variables.SetSize(kept);
        separator.weight = separator.table.GetSize();
    }
}

void ZUN_cliqueTree::FindParentStrides(Separator& separator) {
    const Clique& parent = *separator.first;
    // Each parent variable's stride in the separator table (last variable fastest).
    separator.work.SetSize(parent.variableCount);
    for (int v = 0; v < parent.variableCount; ++v) {
        int stride = 1;
        int found = 0;
        for (int s = separator.GetVariableCount() - 1; s >= 0; --s) {
            if (separator.GetNode(s) == parent.variables[v]) {
                found = stride;
                break;
            }
            stride *= separator.GetSize(s);
        }
        separator.work[v] = found;
    }
}

void ZUN_cliqueTree::Collect() {
    for (auto it = separators_.rbegin(); it != separators_.rend(); ++it) {
        Separator& separator = **it;
        const int m = separator.table.GetSize();
        if (m < 2) continue;  // every variable observed: the two sides are independent
        const Clique& child = *separator.second;
        double* marginal = separator.table.GetItems();
        std::fill(marginal, marginal + m, 0.0);
        const double* entries = child.table.GetItems();
        for (int i = 0; i < child.entryCount; i += m)
            for (int k = 0; k < m; ++k) marginal[k] += entries[i + k];

        FindParentStrides(separator);
        Clique& parent = *separator.first;
        double* items = parent.table.GetItems();
        WalkOntoSeparator(parent, separator.work, [items, marginal](int i, int n, int k, int w) {
            for (int t = 0; t < n; ++t) items[i + t] *= marginal[k + t * w];
        });
    }
}

void ZUN_cliqueTree::Distribute() {
    for (const auto& owned : separators_) {
        Separator& separator = *owned;
        const int m = separator.table.GetSize();
        if (m < 2) continue;
        distributeWork_.SetSize(m);
        double* ratio = distributeWork_.Items();
        std::fill(ratio, ratio + m, 0.0);
        Clique& parent = *separator.first;
        const double* parentItems = parent.table.GetItems();
        // Entry by entry in memory order, as the sums have always been taken.
        WalkOntoSeparator(parent, separator.work, [parentItems, ratio](int i, int n, int k, int w) {
            for (int t = 0; t < n; ++t) ratio[k + t * w] += parentItems[i + t];
        });
        double* current = separator.table.GetItems();
        for (int k = 0; k < m; ++k) {
            // A zero (or not-a-number) entry never divides: the child gets 0 there.
            if (current[k] > 0.0) {
                const double updated = ratio[k];
                ratio[k] = updated / current[k];
                current[k] = updated;
            } else {
                ratio[k] = 0.0;
                current[k] = 0.0;
            }
        }
        Clique& child = *separator.second;
        double* childItems = child.table.GetItems();
        for (int i = 0; i < child.entryCount; i += m)
            for (int k = 0; k < m; ++k) childItems[i + k] *= ratio[k];
    }
}

void ZUN_cliqueTree::ChooseBeliefHolders() {
    std::vector<int> smallest(static_cast<std::size_t>(nodeCount_), INT_MAX);
    for (int& holder : beliefHolder_) holder = 0;
    for (const auto& separator : separators_) {
        const int entries = separator->table.GetSize();
        for (int k = 0; k < separator->GetVariableCount(); ++k) {
            const std::size_t node = static_cast<std::size_t>(separator->GetNode(k));
            if (entries >= smallest[node]) continue;
            smallest[node] = entries;
            beliefHolder_[static_cast<int>(node)] = separator->index + 1;
        }
    }
    for (const auto& clique : cliques_) {
        for (int k = 0; k < clique->variableCount; ++k) {
            const std::size_t node = static_cast<std::size_t>(clique->variables[k]);
            if (clique->entryCount >= smallest[node]) continue;
            smallest[node] = clique->entryCount;
            beliefHolder_[static_cast<int>(node)] = ~clique->index;
        }
    }
}

bool ZUN_cliqueTree::Marginal(const ZUN_doubleMatrix& table, const int* variables, const int* sizes, int count,
                              int node, double* out) const {
    int stride = 1;
    int position = -1;
    for (int k = count - 1; k >= 0; --k) {
        if (variables[k] == node) {
            position = k;
            break;
        }
        stride *= sizes[k];
    }
    if (position < 0) return false;
    const int states = sizes[position];
    std::fill(out, out + states, 0.0);
    const double* items = table.GetItems();
    const int block = states * stride;
    for (int outer = 0, entries = table.GetSize(); outer < entries; outer += block)
        for (int s = 0; s < states; ++s) {
            const double* run = items + outer + s * stride;
            double sum = 0.0;
            for (int r = 0; r < stride; ++r) sum += run[r];
            out[s] += sum;
        }
    return true;
}

int ZUN_cliqueTree::ReadBeliefs() {
    ZUN_rnet& component = *model_.GetComponent();
    int zeroMarginals = 0;
    const int largest = outcomes_.empty() ? 0 : *std::max_element(outcomes_.begin(), outcomes_.end());
    marginalScratch_.resize(static_cast<std::size_t>(largest));
    double* sums = marginalScratch_.data();
    ZUN_intArray variables;
    ZUN_intArray sizes;
    for (int i = 0; i < nodeCount_; ++i) {
        ZUN_rnetNode& record = *component.GetNode(i);
        ZUN_node* node = record.GetNode();
        if (node == nullptr) continue;  // a virtual-evidence record
        ZUN_nodeVal& value = *node->GetValue();
        const int states = outcomes_[static_cast<std::size_t>(i)];
        const int evidence = evidence_[static_cast<std::size_t>(i)];
        if (evidence >= 0) {
            // A state forced by the reduction becomes a point mass; real evidence is left alone.
            if (value.HasEvidenceOrPropagated()) continue;
            ZUN_doubleMatrix* beliefs = record.ResizeNodeBeliefs(states);
            (*beliefs)[evidence] = 1.0;
            record.MarkNodeValid();
            continue;
        }
        const int holder = beliefHolder_[i];
        bool found = false;
        if (holder > 0) {
            const Separator& separator = *separators_[static_cast<std::size_t>(holder - 1)];
            const int count = separator.GetVariableCount();
            variables.SetSize(count);
            sizes.SetSize(count);
            for (int k = 0; k < count; ++k) {
                variables[k] = separator.GetNode(k);
                sizes[k] = separator.GetSize(k);
            }
            found = Marginal(separator.table, variables.Items(), sizes.Items(), count, i, sums);
        } else if (holder < 0) {
            const Clique& clique = *cliques_[static_cast<std::size_t>(~holder)];
            found = Marginal(clique.table, clique.variables.Items(), clique.sizes.Items(), clique.variableCount, i,
                             sums);
        }
        if (!found) {
            value.Invalidate();
            continue;
        }
        double total = 0.0;
        for (int s = 0; s < states; ++s) total += sums[s];
        if (!(total > 0.0) || !std::isfinite(total)) {
            // The evidence is impossible within this component.
            model_.ReportZeroPotential(i);
            value.Invalidate();
            ++zeroMarginals;
            continue;
        }
        double* beliefs = model_.GetBeliefBuffer(i);
        for (int s = 0; s < states; ++s) beliefs[s] = sums[s] / total;
        model_.MarkBeliefsValid(i);
    }
    return zeroMarginals;
}
