// The equation's discretisation: its intervals, and the discretised table
// computed by sampling the equation over the configurations of its parents.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "core/identifiers.h"
#include "core/intervals.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/random.h"
#include "core/status.h"
#include "core/textRoutines.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "defs/networkEquationBinder.h"
#include "expr/evalContext.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

// Serves as the unbounded lower and upper bound of a constant equation, and as the starting value
// for the running minimum and maximum of out-of-range samples in Discretize.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// True for every finite double. False for plus or minus infinity, and also for NaN because each
// comparison with NaN fails.
bool IsFiniteBound(double x) { return x >= -DBL_MAX && x <= DBL_MAX; }

// Signature kinds: the parent was fixed at evidence, at a constant, or drawn
// inside its evidence outcome's interval.
constexpr int kFixedByEvidence = 1;
// The kind is the second field of each signature entry, so a parent fixed by evidence and one
// fixed by a constant of equal value still give different signatures.
constexpr int kFixedByConstant = 2;
constexpr int kSampledInEvidence = 3;

}  // namespace

// How one parent feeds the discretisation: fixed at a value, drawn inside one
// interval, or a table dimension whose states are point values or intervals.
struct ZUN_equation::ParentPlan {
    // Index of this parent's variable in the evaluation context. Discretize fills it after
    // ComputePlan, and it stays -1 until then.
    int slot = -1;
    // When set, Draw returns value whatever state it is given, and the parent adds no table
    // dimension.
    bool fixed = false;
    double value = 0.0;
    int states = 0;                              // > 0: a table dimension
    std::vector<double> points;                  // per state, when no samplers
    std::vector<ZUN_intervalSampler> samplers;   // per state; one entry when drawn in its evidence interval

    // The order of tests matters. A fixed parent returns its value first. A non-fixed parent with
    // no states is drawn inside its evidence interval from the single sampler. Otherwise the state
    // indexes a sampler or a point value. Example: point values {0.5, 2} and state 1 give 2.
    double Draw(int state, ZUN_random& generator) const {
        if (fixed) return value;
        if (states == 0) return samplers.front().Sample(generator);
        if (!samplers.empty()) return samplers[static_cast<size_t>(state)].Sample(generator);
        return points[static_cast<size_t>(state)];
    }
};

// Walks both ascending bound lists together and returns, in ascending order, the indices in longer
// that have no equal bound in shorter. Trace: shorter {1,3}, longer {1,2,3}. 1==1 advances both.
// Then 3>2 records position 0+1=1. When shorter runs out, the remaining extras are appended after
// it.
std::vector<int> ZUN_equation::DiffIntervalPositions(const std::vector<ZUN_discInterval>& shorter,
                                                     const std::vector<ZUN_discInterval>& longer) {
    std::vector<int> positions;
    const int d = static_cast<int>(longer.size()) - static_cast<int>(shorter.size());
    const int s = static_cast<int>(shorter.size());
    int i = 0, j = 0, k = 0;
    while (i < s && k < d) {
        const double a = shorter[static_cast<size_t>(i)].bound, b = longer[static_cast<size_t>(j)].bound;
        // A longer bound below the current shorter bound is an extra interval. k counts the extras
        // found so far, which shifts the index into longer's numbering.
        if (a > b) {
            positions.push_back(i + k);
            ++j;
            ++k;
        } else if (a == b) {
            ++i;
            ++j;
        } else {
            ++i;
        }
    }
    for (; k < d; ++k) positions.push_back(i + k);
    return positions;
}

// Returns 0, or the first failed rule's status through RefuseWithReason. The rules are: at least
// two intervals, distinct identifiers, bounds rising strictly from lower, and the second-last
// bound below upper. Tests are written as !(a<b) so a NaN bound fails. Example: lower 0, upper 10,
// bounds {2,5,x} pass for any x, while {2,10,x} fail.
int ZUN_equation::CheckDiscIntervals(const std::vector<ZUN_discInterval>& intervals, double lower, double upper,
                                     std::string* why) const {
    const size_t n = intervals.size();
    if (n < 2)
        return RefuseWithReason(why, ZUN_OUT_OF_RANGE,
                                "A discretization needs two intervals or more, and " + GivenCountText(n));
    // Builds the node name only when an error message needs it.
    const auto node = [this] { return "node '" + OwnId() + "'"; };
    std::set<std::string> made;
    for (size_t i = 0; i < n; ++i) {
        std::string id = intervals[i].id;
        // The duplicate test runs on each id after MakeIdentifierFromString has rewritten it, not
        // on the text as given.
        MakeIdentifierFromString(id, static_cast<int>(i));
        if (!made.insert(id).second)
            return RefuseWithReason(why, ZUN_DUPLICATED_IDENTIFIER,
                                    "Interval identifier '" + id + "' of " + node() + " is given twice");
    }
    const auto ends = [&](size_t i) {
        return "Interval " + std::to_string(i) + " of " + node() + " ends at " + DoubleText(intervals[i].bound);
    };
    if (!(lower < intervals[0].bound))
        return RefuseWithReason(why, ZUN_INVALID_VALUE,
                                ends(0) + ", not above the lower bound " + DoubleText(lower));
    // With exactly two intervals this loop does not run, because n is at least 2 and n-2 cannot
    // wrap.
    for (size_t i = 1; i <= n - 2; ++i)
        if (!(intervals[i].bound > intervals[i - 1].bound))
            return RefuseWithReason(why, ZUN_INVALID_VALUE,
                                    ends(i) + ", not above the end of interval " + std::to_string(i - 1) + " (" +
                                        DoubleText(intervals[i - 1].bound) + ")");
    // The last interval ends at the upper bound whatever its own bound says.
    if (!(intervals[n - 2].bound < upper))
        return RefuseWithReason(why, ZUN_INVALID_VALUE,
                                ends(n - 2) + ", not below the upper bound " + DoubleText(upper));
    return 0;
}

// An empty list clears the discretisation, and keeps the new bounds only if that clearing
// succeeded. Otherwise the list is checked, stored with its last bound forced to upper, caches are
// dropped and the value refreshed. If the interval count changed, non-equation children are told
// which outcome positions appeared or vanished. The network is notified on every successful
// non-empty set.
int ZUN_equation::SetDiscIntervals(const std::vector<ZUN_discInterval>& intervals, double lower, double upper) {
    if (intervals.empty()) {
        const int status = ClearDiscIntervals();
        if (status == 0) {
            lower_ = lower;
            upper_ = upper;
        }
        return status;
    }
    const int check = CheckDiscIntervals(intervals, lower, upper);
    if (check != 0) return check;

    const int n = static_cast<int>(intervals.size());
    // The old intervals are moved out before intervals_ is overwritten, so the diff below still
    // sees them.
    const std::vector<ZUN_discInterval> old = std::move(intervals_);
    lower_ = lower;
    upper_ = upper;
    intervals_ = intervals;
    // This matches CheckDiscIntervals, which ignores the last interval's own bound.
    intervals_.back().bound = upper;
    ClearDiscretizationCache();
    ClearEquationChildrenCaches();
    RefreshValue();

    const int oldCount = static_cast<int>(old.size());
    // Keeping the same count with moved bounds sends no per-outcome notices, only the network call
    // below.
    if (oldCount > 0 && n != oldCount) {
        const bool grew = n > oldCount;
        std::vector<int> positions =
            grew ? DiffIntervalPositions(old, intervals_) : DiffIntervalPositions(intervals_, old);
        // Positions are in the old, longer numbering. Removing them highest first keeps each later
        // index valid. Example: removing 1 then 3 would shift the old position 3 down to 2.
        // Additions stay ascending, so each insertion lands at its final index.
        if (!grew) std::reverse(positions.begin(), positions.end());
        const ZUN_intArray children = GetChildren();
        for (int child : children) {
            ZUN_nodeDef& definition = *GetNodeDefinition(child);
            // Equation children are skipped. Only other definitions receive per-outcome notices.
            if (definition.GetType() == ZUN_EQUATION) continue;
            for (int position : positions) {
                if (grew)
                    definition.OnParentOutcomeAdded(GetHandle(), position);
                else
                    definition.OnParentOutcomeRemoved(GetHandle(), position);
            }
        }
    }
    GetNetwork()->OnDiscretizationChanged(GetHandle());
    return 0;
}

// Needs both stored bounds finite and at least two intervals. Bound i is lower +
// (i+1)(upper-lower)/count. Example: 0 to 10 with count 4 gives 2.5, 5, 7.5 and 10. Identifiers
// are left default-constructed.
int ZUN_equation::SetUniformDiscIntervals(int count) {
    if (!IsFiniteBound(lower_) || !IsFiniteBound(upper_)) return ZUN_OUT_OF_RANGE;
    if (count < 2) return ZUN_WRONG_NUM_STATES;
    std::vector<ZUN_discInterval> intervals(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        intervals[static_cast<size_t>(i)].bound = (i + 1) * (upper_ - lower_) * (1.0 / count) + lower_;
    return SetDiscIntervals(intervals, lower_, upper_);
}

// Fails with ZUN_OUT_OF_RANGE when there is nothing to clear. Fails with ZUN_WRONG_NODE_TYPE while
// any child has two or more outcomes. Unlike SetDiscIntervals, it sends no network notice.
int ZUN_equation::ClearDiscIntervals() {
    if (intervals_.empty()) return ZUN_OUT_OF_RANGE;
    for (int child : GetChildren())
        if (GetNodeDefinition(child)->GetNumberOfOutcomes() >= 2) return ZUN_WRONG_NODE_TYPE;
    intervals_.clear();
    ClearDiscretizationCache();
    ClearEquationChildrenCaches();
    RefreshValue();
    return 0;
}

// Does nothing when intervals exist. Otherwise it logs under ZUN_WRONG_NUM_STATES and builds two
// intervals split at a point strictly inside (L,U), so the check in SetDiscIntervals passes. A
// constant equation first gets infinite bounds.
int ZUN_equation::EnsureDiscretization() {
    if (!intervals_.empty()) return 0;
    ZUN_network& network = *GetNetwork();
    const std::string id = OwnId();
    network.Logger().LogFormat(ZUN_WRONG_NUM_STATES, "Equation node %s was discretized.", id.c_str());
    if (equation_.IsConstant()) {
        lower_ = -kInfinity;
        upper_ = kInfinity;
    }
    // Split choices. If both bounds are finite, the midpoint is used (0,10 gives 5). If only L is
    // finite: L=3 gives 6, L=-4 gives 4, L=0 gives 1. If only U is finite: U=5 gives -5, U=-2
    // gives -4, U=0 gives -1. If neither is finite, the split is 0.
    const double L = lower_, U = upper_;
    double split = 0.0;
    if (IsFiniteBound(L) && IsFiniteBound(U))
        split = (L + U) * 0.5;
    else if (IsFiniteBound(L))
        split = L > 0 ? 2 * L : (L < 0 ? -L : 1.0);
    else if (IsFiniteBound(U))
        split = U > 0 ? -U : (U < 0 ? 2 * U : -1.0);
    std::vector<ZUN_discInterval> intervals(2);
    intervals[0] = {"State0", split};
    intervals[1] = {"State1", U};
    return SetDiscIntervals(intervals, L, U);
}

// Produces n+1 edges, lower followed by each interval's end, so interval i spans bounds[i] to
// bounds[i+1]. With no intervals only lower is returned.
void ZUN_equation::GetIntervalBounds(std::vector<double>& bounds) const {
    bounds.clear();
    bounds.push_back(lower_);
    for (const ZUN_discInterval& interval : intervals_) bounds.push_back(interval.bound);
}

// Linear scan for the first interval whose end lies strictly above value. A value equal to a bound
// goes to the next interval, and anything at or past the second-last end goes to the last one,
// even above upper. Example with ends {2,5,10}: 1.9 gives 0, 2 gives 1, 12 gives 2. With fewer
// than two intervals the result is 0.
int ZUN_equation::FindInterval(double value) const {
    const int n = static_cast<int>(intervals_.size());
    if (n < 2) return 0;
    for (int i = 0; i < n - 1; ++i)
        if (intervals_[static_cast<size_t>(i)].bound > value) return i;
    return n - 1;
}

// Decides for each parent whether it is fixed, drawn inside one interval, or a table dimension. A
// signature entry is added only for the first two cases. With evidenceMode false nothing is fixed,
// and every parent becomes a dimension. It always returns 0, and it may discretise parent
// equations as a side effect.
int ZUN_equation::ComputePlan(bool evidenceMode, std::vector<ParentPlan>& plan, ZUN_discSignature& signature) {
    ZUN_network& network = *GetNetwork();
    const ZUN_intArray& parents = GetParents();
    plan.assign(static_cast<size_t>(parents.GetSize()), ParentPlan{});
    signature.clear();
    for (int p = 0; p < parents.GetSize(); ++p) {
        ParentPlan& entry = plan[static_cast<size_t>(p)];
        const ZUN_node& parent = *network.GetNode(parents[p]);
        ZUN_nodeDef& definition = *GetNodeDefinition(parents[p]);
        const ZUN_nodeVal& value = *parent.GetValue();
        const bool observed = evidenceMode && value.HasEvidenceOrPropagated();
        if (definition.GetNumberOfOutcomes() >= 2) {
            const auto& discrete = static_cast<const ZUN_discDef&>(definition);
            std::vector<double> bounds;
            if (discrete.HasIntervals()) discrete.GetIntervals(bounds);
            if (observed) {
                double x = 0.0;
                const int outcome = value.GetEvidence();
                // A value readable as a double wins. Otherwise an interval parent is sampled
                // inside its observed outcome's interval, and a point-valued parent is fixed at
                // that outcome's point value, with the outcome also stored in the signature.
                if (value.GetEvidence(x) == 0) {
                    entry.fixed = true;
                    entry.value = x;
                    signature.push_back({p, kFixedByEvidence, x, 0.0});
                } else if (discrete.HasIntervals()) {
                    entry.samplers.resize(1);
                    entry.samplers[0].Init(outcome, bounds, nullptr);
                    signature.push_back({p, kSampledInEvidence, static_cast<double>(outcome), 0.0});
                } else {
                    entry.fixed = true;
                    entry.value = discrete.GetPointValue(outcome);
                    signature.push_back({p, kFixedByEvidence, entry.value, static_cast<double>(outcome)});
                }
                continue;
            }
            entry.states = discrete.GetNumberOfOutcomes();
            if (discrete.HasIntervals()) {
                entry.samplers.resize(static_cast<size_t>(entry.states));
                for (int s = 0; s < entry.states; ++s) entry.samplers[static_cast<size_t>(s)].Init(s, bounds, nullptr);
            } else {
                for (int s = 0; s < entry.states; ++s) entry.points.push_back(discrete.GetPointValue(s));
            }
            continue;
        }
        // Any definition with fewer than two outcomes is handled as an equation from here on.
        auto& equation = static_cast<ZUN_equation&>(definition);
        if (observed) {
            double x = 0.0;
            value.GetEvidence(x);
            entry.fixed = true;
            entry.value = x;
            signature.push_back({p, kFixedByEvidence, x, 0.0});
            continue;
        }
        double constant = 0.0;
        // A constant parent is fixed only in evidence mode, and only if EvaluateConstant succeeds.
        if (evidenceMode && equation.IsConstant() && equation.EvaluateConstant(constant) == 0) {
            entry.fixed = true;
            entry.value = constant;
            signature.push_back({p, kFixedByConstant, constant, 0.0});
            continue;
        }
        // The parent's own intervals become this table's dimension, so it is discretised first if
        // it has none.
        equation.EnsureDiscretization();
        std::vector<double> bounds;
        equation.GetIntervalBounds(bounds);
        entry.states = static_cast<int>(equation.GetDiscIntervals().size());
        entry.samplers.resize(static_cast<size_t>(entry.states));
        for (int s = 0; s < entry.states; ++s) entry.samplers[static_cast<size_t>(s)].Init(s, bounds, nullptr);
    }
    return 0;
}

// Estimates this node's conditional table by Monte Carlo. For every configuration of the dimension
// parents, the bound expression is evaluated with samples draws, and the in-range results are
// binned into the node's intervals. The generator is reseeded from the network seed on each call,
// so equal inputs reproduce equal tables. An unsolvable equation drops the cache and returns
// ZUN_UNSOLVABLE_EQUATION.
int ZUN_equation::Discretize(bool evidenceMode) {
    ZUN_network& network = *GetNetwork();
    const ZUN_expression* solved = EnsureSolved();
    if (solved == nullptr) {
        ClearDiscretizationCache();
        return ZUN_UNSOLVABLE_EQUATION;
    }
    ZUN_random generator(static_cast<std::uint32_t>(network.GetRandomSeed()));
    const ZUN_intArray& parents = GetParents();
    ZUN_evalContext context(parents.GetSize());
    context.SetBinder(std::make_unique<ZUN_networkEquationBinder>(context, network, false));
    context.SetGenerator(&generator);

    std::vector<ParentPlan> plan;
    ZUN_discSignature signature;
    ComputePlan(evidenceMode, plan, signature);
    // Variables are added in parent order, after ComputePlan has built the plan entries that
    // receive the slots.
    for (int p = 0; p < parents.GetSize(); ++p)
        plan[static_cast<size_t>(p)].slot = context.AddVariable(GetNodeId(parents[p]));

    // Reuses the cached table when its signature equals the new one. ComputePlan has already run
    // by now, so parent discretisation may still have happened.
    if (signature_ && discretized_ && *signature_ == signature) return 0;

    std::unique_ptr<ZUN_expression> tree(solved->Clone());
    BindExpression(*tree, context);
    // Read before the table is built. Zero avoidance below applies only to non-deterministic
    // expressions.
    const bool deterministic = tree->IsDeterministic();
    ClearDiscretizationCache();
    RefreshValue();
    // The node's own intervals must exist before n is read. This may create the two default
    // intervals.
    EnsureDiscretization();

    const int n = static_cast<int>(intervals_.size());
    ZUN_intArray sizes;
    std::vector<int> dimensionOf;  // plan index of each table dimension
    // Dimensions follow parent order, and this node's intervals form the last dimension. So each
    // configuration's n probabilities are contiguous at offset c*n. Example: parents with 2 and 3
    // states and n=4 give 24 cells in 6 configurations.
    for (int p = 0; p < parents.GetSize(); ++p)
        if (plan[static_cast<size_t>(p)].states > 0) {
            sizes.Add(plan[static_cast<size_t>(p)].states);
            dimensionOf.push_back(p);
        }
    sizes.Add(n);
    auto table = std::make_unique<ZUN_doubleMatrix>();
    table->Setup(sizes.Items(), sizes.GetSize());
    // The product of the parent dimension sizes, which is 1 when no parent is a dimension.
    const int configurations = table->GetSize() / n;
    const int samples = network.GetNumberOfDiscretizationSamples();
    const bool avoidZeros = network.IsZeroAvoidanceEnabled() && !deterministic;

    std::vector<int> state(dimensionOf.size(), 0), counts(static_cast<size_t>(n));
    std::vector<int> statesOf(static_cast<size_t>(parents.GetSize()), 0);
    std::vector<double>& slots = context.GetValues();
    long long underflow = 0, overflow = 0, valid = 0;
    int empty = 0;
    double minimum = kInfinity, maximum = -kInfinity;
    for (int c = 0; c < configurations; ++c) {
        // Maps each dimension's state back to its plan index. Non-dimension parents keep state 0,
        // which Draw ignores for them.
        for (size_t d = 0; d < dimensionOf.size(); ++d) statesOf[static_cast<size_t>(dimensionOf[d])] = state[d];
        std::fill(counts.begin(), counts.end(), 0);
        int columnValid = 0;
        for (int s = 0; s < samples; ++s) {
            for (size_t p = 0; p < plan.size(); ++p)
                slots[static_cast<size_t>(plan[p].slot)] = plan[p].Draw(statesOf[p], generator);
            const double v = EvaluateArgument(tree.get(), &context);
            // Values exactly at lower_ or upper_ count as valid. Only those strictly outside are
            // tallied as underflow or overflow, and are left out of the column.
            if (v < lower_) {
                ++underflow;
                minimum = std::min(minimum, v);
            } else if (v > upper_) {
                ++overflow;
                maximum = std::max(maximum, v);
            } else {
                ++counts[static_cast<size_t>(FindInterval(v))];
                ++columnValid;
            }
        }
        valid += columnValid;
        double* column = table->GetItems() + static_cast<std::ptrdiff_t>(c) * n;
        // A configuration with no valid sample gets a uniform column (n=4 gives 0.25 each) and is
        // counted for the report.
        if (columnValid == 0) {
            ++empty;
            std::fill(column, column + n, 1.0 / n);
        } else {
            double total = columnValid;
            // Each empty cell gets a count of 1 and the total grows with it. Example: counts
            // {8,0,2} over 10 become {8,1,2} over 11. columnValid is unchanged, so the report
            // counts only real samples.
            if (avoidZeros)
                for (int& count : counts)
                    if (count == 0) {
                        count = 1;
                        total += 1.0;
                    }
            for (int k = 0; k < n; ++k) column[k] = counts[static_cast<size_t>(k)] / total;
        }
        // Odometer step: the last parent dimension changes fastest. With sizes 2 and 3, states run
        // {0,0},{0,1},{0,2},{1,0}.
        for (int d = static_cast<int>(state.size()) - 1; d >= 0; --d) {
            if (++state[static_cast<size_t>(d)] < sizes[d]) break;
            state[static_cast<size_t>(d)] = 0;
        }
    }

    // A single error report covers all configurations. The table is stored even when problems
    // occurred.
    if (underflow > 0 || overflow > 0 || empty > 0) {
        std::string report = "Discretization problem in node " + OwnId() + ":";
        if (underflow > 0)
            report += "\n  Underflow samples: " + std::to_string(underflow) + ", min=" + DoubleText(minimum) +
                      " loBound=" + DoubleText(lower_);
        if (overflow > 0)
            report += "\n  Overflow samples: " + std::to_string(overflow) + ", max=" + DoubleText(maximum) +
                      " hiBound=" + DoubleText(upper_);
        if (underflow > 0 || overflow > 0)
            report += "\n  Total valid samples: " + std::to_string(valid) + " of " +
                      std::to_string(static_cast<long long>(samples) * configurations);
        if (empty > 0)
            report += "\n  CPT configs with no valid samples: " + std::to_string(empty) + " of " +
                      std::to_string(configurations);
        network.Logger().LogError(ZUN_INVALID_VALUE, report.c_str(), nullptr);
    }
    // The table and its signature are stored together, so the check above and
    // FindSharedDiscretization always see a matching pair.
    discretized_ = std::move(table);
    signature_ = std::make_unique<ZUN_discSignature>(std::move(signature));
    return 0;
}

// Looks for another equation node with the same ZUN_PLATE_NODE number whose cached signature
// equals this node's evidence-mode signature. If one is found, its table is returned, and the
// pointer belongs to that node's cache. The property text must contain a space, and atoi reads its
// leading number ("3 x" gives 3). This node's signature is computed once, and only when a cached
// candidate exists. The first match in node order wins.
const ZUN_doubleMatrix* ZUN_equation::FindSharedDiscretization() {
    ZUN_network& network = *GetNetwork();
    auto plateOf = [&network](int h, int& plate) {
        const ZUN_propertyList& properties = network.GetNode(h)->Header().Properties();
        const int index = properties.FindProperty("ZUN_PLATE_NODE");
        if (index < 0) return false;
        const char* text = properties.GetPropertyValue(index);
        if (text == nullptr || std::strchr(text, ' ') == nullptr) return false;
        plate = std::atoi(text);
        return true;
    };
    int plate = 0;
    if (!plateOf(GetHandle(), plate)) return nullptr;
    bool computed = false;
    ZUN_discSignature own;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (h == GetHandle()) continue;
        ZUN_nodeDef* definition = network.GetNode(h)->GetDefinition();
        int other = 0;
        if (definition->GetType() != ZUN_EQUATION || !plateOf(h, other) || other != plate) continue;
        const auto& candidate = static_cast<const ZUN_equation&>(*definition);
        if (candidate.discretized_ == nullptr || candidate.signature_ == nullptr) continue;
        if (!computed) {
            std::vector<ParentPlan> plan;
            ComputePlan(true, plan, own);
            computed = true;
        }
        if (*candidate.signature_ == own) return candidate.discretized_.get();
    }
    return nullptr;
}

// Prefers a shared table, then this node's own evidence-mode discretisation. Returns nullptr only
// when Discretize fails.
const ZUN_doubleMatrix* ZUN_equation::GetDiscretizedDefinition() {
    if (const ZUN_doubleMatrix* shared = FindSharedDiscretization()) return shared;
    if (Discretize(true) != 0) return nullptr;
    return discretized_.get();
}

// Fills parts with outcome ids, interval edges, the evidence-free table and optional outcome info.
// With no intervals nothing is filled and 0 is returned. If any interval id is empty, the ids from
// Fill(n) replace all of them. The edges and info are passed by pointer, so they live in members
// that each call rebuilds.
int ZUN_equation::GetParts(ZUN_nodeDefParts& parts) {
    if (intervals_.empty()) return 0;
    const int n = static_cast<int>(intervals_.size());
    ZUN_idArray ids;
    const bool anyEmpty = std::any_of(intervals_.begin(), intervals_.end(),
                                      [](const ZUN_discInterval& interval) { return interval.id.empty(); });
    if (anyEmpty) {
        ids.Fill(n);
    } else {
        for (const ZUN_discInterval& interval : intervals_) ids.ZUN_stringArray::Add(interval.id.c_str());
    }
    parts.GiveOutcomeIds(ids);
    std::vector<double> bounds;
    GetIntervalBounds(bounds);
    partsBounds_.Flush();
    for (double bound : bounds) partsBounds_.Add(bound);
    parts.LendOutcomeValues(&partsBounds_);
    // Discretize(false) makes every parent a table dimension and ignores evidence. An unsolvable
    // equation leaves the table out.
    if (Discretize(false) == 0 && discretized_) parts.GiveTable(*discretized_);

    partsInfo_.reset();
    const int diagnosticType = GetNetwork()->GetNode(GetHandle())->GetDiagType();
    // Fault marks apply only for diagnostic type 0 with both nominal bounds finite.
    const bool nominal = diagnosticType == 0 && IsFiniteBound(nominalLower_) && IsFiniteBound(nominalUpper_);
    if (HasDefaultValue() || nominal) {
        partsInfo_ = std::make_unique<ZUN_outcomeInfoBlock>(n);
        if (HasDefaultValue()) partsInfo_->defaultOutcome = FindInterval(default_);
        // An interval is a fault when it reaches outside the nominal range.
        for (int i = 0; nominal && i < n; ++i) {
            const double low = bounds[static_cast<size_t>(i)], high = bounds[static_cast<size_t>(i) + 1];
            // Example: nominal range [0,10]. Interval [8,12] is a fault, while [2,5] is not.
            partsInfo_->records[static_cast<size_t>(i)].fault = high > nominalUpper_ || low < nominalLower_;
        }
        parts.LendOutcomeInfo(partsInfo_.get());
    }
    return 0;
}
