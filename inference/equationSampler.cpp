// The equation sampler: the single-value pass and the forward sampling run.
#include "inference/equationSampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/numbers.h"
#include "core/random.h"
#include "core/status.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "defs/equationEvaluation.h"
#include "defs/networkEquationBinder.h"
#include "expr/evalContext.h"
#include "expr/randomVariates.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

bool IsEquation(const ZUN_node& node) { return node.GetDefinition()->GetType() == ZUN_EQUATION; }
ZUN_equation& EquationOf(ZUN_node& node) { return static_cast<ZUN_equation&>(*node.GetDefinition()); }
// Both comparisons are false for NaN, and one of them is false for either infinity, so only
// ordinary finite numbers pass.
bool IsFiniteValue(double v) { return v >= -DBL_MAX && v <= DBL_MAX; }

// The last parentStates entry points here. The node's own outcome dimension therefore adds 0 × 1,
// which makes the index the start of the column.
const int kZero = 0;

// One node of the sampling run, in topological order.
struct SamplingRecord {
    ZUN_node* node = nullptr;
    ZUN_equationEvaluation* value = nullptr;  // equation nodes
    std::unique_ptr<ZUN_expression> solved;   // equation nodes: the bound solved equation
    // Set when some child is not an equation node. That child's table lookup needs this node's
    // value turned into an interval index.
    bool needsState = false;
    int slot = -1;
    double lower = 0.0, upper = 0.0;
    // The node has a single value and is skipped in every sample.
    bool fixed = false;
    std::vector<const int*> parentStates;  // discrete nodes without evidence; then the own 0
    std::vector<int> strides;              // of the table, parallel to parentStates
    const double* table = nullptr;
    int outcomes = 0;
    std::vector<double> bounds;            // discrete nodes with intervals
    // Only for an observed discrete node without a single value: the table column chosen by its
    // parents' fixed values. It is used to draw a number inside the observed interval.
    const double* evidenceColumn = nullptr;
    // Outcome or interval index of the current sample, read by children through parentStates. -1
    // means unknown.
    int state = -1;
    // Per-outcome tallies of an unobserved discrete node, turned into its posterior at the end.
    std::vector<int> counts;
    // Parent values at this node's first non-finite result, kept for the error message.
    std::vector<double> invalidInputs;
};

}  // namespace

const double* ZUN_equationSampler::GetSingleValue(int h) const {
    // Null for a handle outside the index or for a node the pass gave no value.
    if (h < 0 || h >= singleIndex_.GetSize() || singleIndex_[h] < 0) return nullptr;
    return &singleValues_[singleIndex_[h]];
}

bool ZUN_equationSampler::ComputeSingleValues() {
    ZUN_network& network = network_;
    singleIndex_.SetSize(network.GetNodeSlotCount());
    // Every handle starts without a value. PartialOrdering visits parents before children, so
    // parentsFixed can be read from earlier results.
    for (int h = 0; h < singleIndex_.GetSize(); ++h) singleIndex_[h] = -1;
    singleValues_.Flush();
    const ZUN_intArray order = network.PartialOrdering();
    auto give = [this](int h, double v) {
        singleIndex_[h] = singleValues_.GetSize();
        singleValues_.Add(v);
    };
    for (int h : order) {
        ZUN_node& node = *network.GetNode(h);
        const ZUN_nodeVal& value = *node.GetValue();
        // Virtual evidence makes the whole pass fail, which Run reports as ZUN_OUT_OF_RANGE.
        if (value.HasFlags(ZUN_VALUE_VIRTUAL)) return false;
        const bool parentsFixed = std::all_of(node.GetParents().begin(), node.GetParents().end(),
                                              [this](int p) { return GetSingleValue(p) != nullptr; });
        if (!value.HasEvidenceOrPropagated()) {
            // An unobserved node gets a value only if it is a non-random, solvable equation whose
            // parents all have values. It is then evaluated with each parent's id bound to that
            // parent's single value.
            if (!IsEquation(node) || !parentsFixed) continue;
            ZUN_equation& equation = EquationOf(node);
            if (equation.IsRandom() || equation.EnsureSolved() == nullptr) continue;
            std::vector<std::pair<std::string, double>> inputs;
            for (int p : node.GetParents()) inputs.emplace_back(network.GetNode(p)->GetId(), *GetSingleValue(p));
            double v = 0.0;
            if (equation.Evaluate(inputs, v) == 0) give(h, v);
            continue;
        }
        // An observed node whose parent has no single value fails the pass.
        if (!parentsFixed) return false;
        double v = 0.0;
        // Equation nodes, and discrete nodes whose numeric GetEvidence returns 0, take the numeric
        // evidence as their value. Other discrete nodes map their evidence state to a point value,
        // unless they have intervals; those get no value.
        if (IsEquation(node) || value.GetEvidence(v) == 0) {
            value.GetEvidence(v);
            give(h, v);
            continue;
        }
        const auto& discrete = static_cast<const ZUN_discDef&>(*node.GetDefinition());
        if (discrete.HasIntervals()) continue;
        give(h, discrete.GetPointValue(value.GetEvidence()));
    }
    return true;
}

int ZUN_equationSampler::Run(int) {
    ZUN_network& network = network_;
    // The pass runs here only if the index is still empty; an index filled earlier is reused as it
    // is.
    if (singleIndex_.GetSize() == 0 && !ComputeSingleValues()) return ZUN_OUT_OF_RANGE;

    // When every node has a single value there is nothing to sample. Equation nodes become
    // constants, and discrete nodes keep their evidence.
    if (singleValues_.GetSize() == network.GetNumberOfNodes()) {
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
            ZUN_node& node = *network.GetNode(h);
            if (IsEquation(node))
                static_cast<ZUN_equationEvaluation*>(node.GetValue())->SetConstant(*GetSingleValue(h));
        }
        return 0;
    }

    const ZUN_intArray order = network.PartialOrdering();
    const int count = order.GetSize();
    // Maps a handle to its record index, so a child's record can point at its parents' state
    // fields.
    std::vector<int> position(static_cast<size_t>(network.GetNodeSlotCount()), -1);
    for (int i = 0; i < count; ++i) position[static_cast<size_t>(order[i])] = i;
    // records is sized once and never resized, so the pointers into it stored in parentStates stay
    // valid for the whole run.
    std::vector<SamplingRecord> records(static_cast<size_t>(count));
    ZUN_evalContext context(count);
    context.SetBinder(std::make_unique<ZUN_networkEquationBinder>(context, network, false));
    ZUN_random& generator = network.GetRandomGenerator();
    network.ReseedGenerator();
    context.SetGenerator(&generator);
    const int samples = network.GetNumberOfSamples();
    const bool rejectOutliers = network.IsOutlierRejectionEnabled();

    for (int i = 0; i < count; ++i) {
        SamplingRecord& r = records[static_cast<size_t>(i)];
        const int h = order[i];
        ZUN_node& node = *network.GetNode(h);
        r.node = &node;
        r.slot = context.AddVariable(node.GetId());
        const double* single = GetSingleValue(h);
        ZUN_nodeVal& value = *node.GetValue();
        if (!IsEquation(node)) {
            const auto& discrete = static_cast<const ZUN_discDef&>(*node.GetDefinition());
            r.outcomes = discrete.GetNumberOfOutcomes();
            // A discrete node with fewer than two outcomes aborts the run with
            // ZUN_WRONG_NODE_TYPE.
            if (r.outcomes < 2) return ZUN_WRONG_NODE_TYPE;
            r.lower = 0;
            r.upper = r.outcomes - 1;
            if (discrete.HasIntervals()) discrete.GetIntervals(r.bounds);
            const bool observed = value.HasEvidenceOrPropagated();
            if (observed) r.state = value.GetEvidence();
            const ZUN_doubleMatrix* table = node.GetDefinition()->GetDefinition();
            // Three cases follow. A node with a single value is fixed. An unobserved node is drawn
            // from its table through its parents' states. An observed node without a single value
            // samples only a number inside its interval.
            if (single != nullptr) {
                context.GetValues()[static_cast<size_t>(r.slot)] = *single;
                r.fixed = true;
            } else if (!observed) {
                r.counts.assign(static_cast<size_t>(r.outcomes), 0);
                r.table = table->GetItems();
                int stride = r.outcomes;
                const ZUN_intArray& parents = node.GetParents();
                r.parentStates.resize(static_cast<size_t>(parents.GetSize()) + 1);
                r.strides.resize(static_cast<size_t>(parents.GetSize()) + 1);
                // Strides are built from the last parent backwards. For 3 outcomes and parents of
                // 2 and 4 states, the last parent gets stride 3 and the first 12. A parent state
                // pair (1, 2) then gives column 12 + 6 = 18.
                for (int p = parents.GetSize() - 1; p >= 0; --p) {
                    r.parentStates[static_cast<size_t>(p)] =
                        &records[static_cast<size_t>(position[static_cast<size_t>(parents[p])])].state;
                    r.strides[static_cast<size_t>(p)] = stride;
                    stride *= table->GetSizeOfDimension(p);
                }
                r.parentStates.back() = &kZero;
                r.strides.back() = 1;
            } else {
                // The single-value pass leaves this case only to a discrete node with intervals
                // whose parents all have single values. The column is therefore fixed: equation
                // parents give the interval of their value, and discrete parents give their
                // evidence state.
                int index = 0, stride = r.outcomes;
                const ZUN_intArray& parents = node.GetParents();
                for (int p = parents.GetSize() - 1; p >= 0; --p) {
                    ZUN_node& parent = *network.GetNode(parents[p]);
                    const int coordinate = IsEquation(parent)
                                               ? EquationOf(parent).FindInterval(*GetSingleValue(parents[p]))
                                               : parent.GetValue()->GetEvidence();
                    index += coordinate * stride;
                    stride *= table->GetSizeOfDimension(p);
                }
                r.evidenceColumn = table->GetItems() + index;
            }
            continue;
        }
        ZUN_equation& equation = EquationOf(node);
        const ZUN_expression* solved = equation.EnsureSolved();
        // An equation that cannot be solved aborts the run with ZUN_UNSOLVABLE_EQUATION.
        if (solved == nullptr) return ZUN_UNSOLVABLE_EQUATION;
        r.value = static_cast<ZUN_equationEvaluation*>(node.GetValue());
        r.needsState = std::any_of(node.GetChildren().begin(), node.GetChildren().end(),
                                   [&network](int c) { return !IsEquation(*network.GetNode(c)); });
        r.value->ResizeSamples(samples);
        if (single == nullptr) {
            // Each sampled record owns a clone of the solved expression, which is bound to this
            // run's context below.
            r.solved.reset(solved->Clone());
            r.lower = equation.GetLowerBound();
            r.upper = equation.GetUpperBound();
        } else {
            r.fixed = true;
            context.GetValues()[static_cast<size_t>(r.slot)] = *single;
            // A fixed equation node stores its single value once as its sample.
            r.value->AddSample(*single);
            if (r.needsState) r.state = equation.FindInterval(*single);
        }
    }
    // Binding after every node has its slot: an equation may name any of its parents.
    for (SamplingRecord& r : records)
        if (r.solved) BindExpression(*r.solved, context);

    // Flags handles skipped in the current sample because an ancestor's value was rejected. They
    // are cleared only after a sample in which something was rejected.
    std::vector<char> rejected(static_cast<size_t>(network.GetNodeSlotCount()), 0);
    // Descendant lists are fetched from the network on a node's first rejection and cached for
    // later samples.
    std::vector<std::vector<int>> descendants(static_cast<size_t>(network.GetNodeSlotCount()));
    std::vector<char> descendantsKnown(static_cast<size_t>(network.GetNodeSlotCount()), 0);
    std::vector<double>& slots = context.GetValues();
    bool anyRejected = false;
    for (int s = 0; s < samples; ++s) {
        if (anyRejected) {
            std::fill(rejected.begin(), rejected.end(), 0);
            anyRejected = false;
        }
        for (SamplingRecord& r : records) {
            const int h = r.node->GetHandle();
            if (r.fixed || rejected[static_cast<size_t>(h)]) continue;
            if (!r.solved) {
                const int intervals = static_cast<int>(r.bounds.size()) - 1;
                double v;
                if (r.evidenceColumn != nullptr) {
                    v = SampleInterval(generator, r.state, intervals, r.bounds.data(), r.evidenceColumn);
                } else {
                    int index = 0;
                    bool known = true;
                    for (size_t p = 0; p < r.parentStates.size(); ++p) {
                        const int state = *r.parentStates[p];
                        // A parent with an unknown state gives this node state -1 and value NaN,
                        // and the sample is not counted.
                        if (state < 0) {
                            known = false;
                            break;
                        }
                        index += state * r.strides[p];
                    }
                    if (!known) {
                        r.state = -1;
                        v = std::numeric_limits<double>::quiet_NaN();
                    } else {
                        const double* column = r.table + index;
                        // One uniform draw picks the outcome from the column's probabilities.
                        r.state = PickIndex(column, r.outcomes, generator.NextDouble());
                        const auto& discrete = static_cast<const ZUN_discDef&>(*r.node->GetDefinition());
                        // Without intervals the value is the outcome's point value. With
                        // intervals, a number is drawn inside the chosen interval.
                        v = r.bounds.empty() ? discrete.GetPointValue(r.state)
                                             : SampleInterval(generator, r.state, intervals, r.bounds.data(), column);
                    }
                }
                slots[static_cast<size_t>(r.slot)] = v;
                if (!r.counts.empty() && r.state >= 0) ++r.counts[static_cast<size_t>(r.state)];
                continue;
            }
            const double v = EvaluateArgument(r.solved.get(), &context);
            const bool finite = IsFiniteValue(v);
            // Parent values are looked up by id in the context, and only at the first non-finite
            // result.
            if (rejectOutliers && !finite && r.invalidInputs.empty()) {
                for (int p : r.node->GetParents()) {
                    const int slot = context.FindVariable(network.GetNode(p)->GetId());
                    r.invalidInputs.push_back(slots[static_cast<size_t>(slot)]);
                }
            }
            // Without outlier rejection every value is accepted, even a non-finite one. With it,
            // the value must be finite and lie within the equation's bounds.
            if (!rejectOutliers || (finite && r.lower <= v && v <= r.upper)) {
                slots[static_cast<size_t>(r.slot)] = v;
                r.value->AddSample(v);
                // A non-finite value gives state -1, so discrete children receive NaN in this
                // sample.
                if (r.needsState) r.state = finite ? EquationOf(*r.node).FindInterval(v) : -1;
                continue;
            }
            // A rejected value is neither stored nor counted, and every descendant is skipped for
            // the rest of this sample.
            if (!descendantsKnown[static_cast<size_t>(h)]) {
                ZUN_intArray below;
                network.GetDescendants(h, below);
                descendants[static_cast<size_t>(h)].assign(below.begin(), below.end());
                descendantsKnown[static_cast<size_t>(h)] = 1;
            }
            for (int d : descendants[static_cast<size_t>(h)]) rejected[static_cast<size_t>(d)] = 1;
            anyRejected = true;
        }
    }

    bool failed = false;
    for (SamplingRecord& r : records) {
        bool nodeFailed = false;
        if (r.value != nullptr) {
            // Equation nodes check their collected samples through their evaluation object; a
            // nonzero result counts as failure.
            nodeFailed = r.value->Validate() != 0;
        } else if (!r.fixed && r.evidenceColumn == nullptr) {
            long long total = 0;
            for (int c : r.counts) total += c;
            ZUN_nodeVal& value = *r.node->GetValue();
            if (total > 0) {
                ZUN_doubleMatrix& matrix = *value.GetMatrix();
                matrix.CleanUp();
                matrix.SetSize(r.outcomes);
                for (int k = 0; k < r.outcomes; ++k)
                    matrix[k] = r.counts[static_cast<size_t>(k)] / static_cast<double>(total);
                value.SetFlags(ZUN_VALUE_VALID);
                value.SetValidityMark(0);
            } else {
                // A node with no counted sample is invalidated and reported.
                value.Invalidate();
                nodeFailed = true;
            }
        }
        if (!nodeFailed) continue;
        failed = true;
        std::string message = std::string("No valid samples were generated for node ") + r.node->GetId();
        if (!r.invalidInputs.empty()) {
            message += ". First invalid sample generated with the following inputs:";
            const ZUN_intArray& parents = r.node->GetParents();
            for (int p = 0; p < parents.GetSize() && p < static_cast<int>(r.invalidInputs.size()); ++p) {
                message += std::string(" ") + network.GetNode(parents[p])->GetId() + "=";
                AppendDouble(message, r.invalidInputs[static_cast<size_t>(p)]);
            }
        }
        network.Logger().LogError(ZUN_NO_USEFUL_SAMPLES, message.c_str(), nullptr);
    }
    // Every node is checked and logged before the single overall status is returned.
    return failed ? ZUN_NO_USEFUL_SAMPLES : 0;
}
