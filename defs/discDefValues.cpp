// Interval bounds and point values of the discrete definitions, and the mean
// and deviation of a distribution over the outcomes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/intervals.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/textRoutines.h"
#include "defs/discDef.h"
#include "network/network.h"
#include "network/node.h"

// values_ holds either interval bounds or point values, and the two are told apart only by size. n
// + 1 entries are bounds and n entries are point values. For example, with 3 outcomes, 4 entries
// are intervals and 3 are points. If the outcome count changes while values_ stays as it is, both
// tests fail.
bool ZUN_discDef::HasIntervals() const { return values_ && values_->GetSize() == GetNumberOfOutcomes() + 1; }

bool ZUN_discDef::HasPointValues() const { return values_ && values_->GetSize() == GetNumberOfOutcomes(); }

// Both container overloads forward to the pointer version, so they share its checks and effects.
int ZUN_discDef::SetIntervals(const ZUN_doubleArray& bounds, bool clearIds, std::string* why) {
    return SetIntervals(bounds.Items(), bounds.GetSize(), clearIds, why);
}

int ZUN_discDef::SetIntervals(const std::vector<double>& bounds, bool clearIds, std::string* why) {
    return SetIntervals(bounds.data(), static_cast<int>(bounds.size()), clearIds, why);
}

// Checks run in this order: at least 3 bounds, then whether the resize to count - 1 outcomes is
// allowed, then no NaN, then non-decreasing order, then no two zero-width intervals in a row. Each
// refusal goes through RefuseWithReason with a text for why. Nothing on the node changes here.
int ZUN_discDef::CheckIntervals(const double* bounds, int count, std::string* why) const {
    if (count < 3)
        return RefuseWithReason(why, ZUN_OUT_OF_RANGE,
                                "Intervals need 3 bounds or more (two outcomes), and " +
                                    GivenCountText(static_cast<std::size_t>(std::max(count, 0))));
    // The resize to count - 1 outcomes comes first, and is refused first.
    if (count - 1 != GetNumberOfOutcomes()) {
        const int status = CheckNumberOfOutcomes(count - 1);
        if (status != 0) return status;
    }
    // NaN is below, above and equal to nothing, so the order checks below would let it pass.
    for (int i = 0; i < count; ++i) {
        if (!std::isnan(bounds[i])) continue;
        // The node id is added to the message only when both the network and the node can be
        // found.
        const ZUN_node* node = GetNetwork() != nullptr ? GetNetwork()->GetNode(GetHandle()) : nullptr;
        const std::string of = node != nullptr ? std::string(" of node '") + node->GetId() + "'" : std::string();
        return RefuseWithReason(why, ZUN_OUT_OF_RANGE, "Interval bound " + std::to_string(i) + of + " is NaN");
    }
    const auto bound = [bounds](int i) { return std::to_string(i) + " (" + DoubleText(bounds[i]) + ")"; };
    // Bounds {0, 1, 1, 2} pass, since [1, 1] is a single zero-width interval. Bounds {0, 1, 1, 1}
    // are refused at i = 3, because bounds 1 to 3 are all 1. Bounds {0, 2, 1} are refused at i = 2
    // as below the previous bound.
    for (int i = 1; i < count; ++i) {
        if (bounds[i] < bounds[i - 1])
            return RefuseWithReason(why, ZUN_INVALID_VALUE,
                                    "Interval bound " + bound(i) + " is below bound " + bound(i - 1));
        // Two zero-width intervals in a row.
        if (i >= 2 && bounds[i] == bounds[i - 1] && bounds[i - 1] == bounds[i - 2])
            return RefuseWithReason(why, ZUN_INVALID_VALUE,
                                    "Interval bounds " + std::to_string(i - 2) + " to " + std::to_string(i) +
                                        " are all " + DoubleText(bounds[i]) + ": two intervals in a row have no width");
    }
    return 0;
}

int ZUN_discDef::SetIntervals(const double* bounds, int count, bool clearIds, std::string* why) {
    // Judged whole before the outcome count changes, so that a refusal leaves the node as it was.
    const int check = CheckIntervals(bounds, count, why);
    if (check != 0) return check;
    // The outcome count is changed before values_ is replaced. HasIntervals becomes true only once
    // both steps are done.
    if (count - 1 != GetNumberOfOutcomes()) {
        const int status = SetNumberOfOutcomes(count - 1);
        if (status != 0) return status;
    }
    // The bounds are copied, so the caller keeps ownership of its buffer. Any point values held in
    // values_ are replaced.
    auto copy = std::make_unique<ZUN_doubleArray>();
    copy->Assign(bounds, count);
    values_ = std::move(copy);
    if (clearIds) outcomeIds_.Fill(-1);
    return 0;
}

// Outcome i spans bounds i and i + 1. With bounds {0, 10, 20}, outcome 1 gives lower 10 and upper
// 20.
int ZUN_discDef::GetInterval(int i, double& lower, double& upper) const {
    if (!HasIntervals()) return ZUN_NO_ITEM;
    if (!IsValidOutcome(i)) return ZUN_OUT_OF_RANGE;
    lower = (*values_)[i];
    upper = (*values_)[i + 1];
    return 0;
}

int ZUN_discDef::GetIntervals(ZUN_doubleArray& out) const {
    if (!HasIntervals()) return ZUN_NO_ITEM;
    out = *values_;
    return 0;
}

// Appends to out instead of replacing its contents, unlike the ZUN_doubleArray overload.
int ZUN_discDef::GetIntervals(std::vector<double>& out) const {
    if (!HasIntervals()) return ZUN_NO_ITEM;
    out.insert(out.end(), values_->begin(), values_->end());
    return 0;
}

// When values_ holds point values, this returns ZUN_NO_ITEM and leaves them in place.
int ZUN_discDef::RemoveIntervals() {
    if (!HasIntervals()) return ZUN_NO_ITEM;
    values_.reset();
    // The id count from before is kept: each id is rebuilt from the default prefix numbered 0, 1,
    // and so on.
    if (outcomeIds_.AllowsEmpty()) {
        // Outcomes known only by their intervals get default names back.
        const int count = outcomeIds_.GetSize();
        outcomeIds_.Flush();
        for (int i = 0; i < count; ++i) outcomeIds_.AddNumbered(GetDefaultOutcomePrefix(), i);
    }
    return 0;
}

// Delegates to the free function of the same name over all bounds and returns its result
// unchanged. SetEvidence(double) treats a negative result as a status.
int ZUN_discDef::FindInterval(double x) const {
    if (!HasIntervals()) return ZUN_NO_ITEM;
    return ::FindInterval(values_->Items(), values_->GetSize(), x);
}

// Because values_ is shared with the intervals, setting point values discards any interval bounds.
int ZUN_discDef::SetPointValues(const ZUN_doubleArray& values) {
    if (values.GetSize() != GetNumberOfOutcomes()) return ZUN_OUT_OF_RANGE;
    values_ = std::make_unique<ZUN_doubleArray>(values);
    return 0;
}

int ZUN_discDef::SetPointValues(const std::vector<double>& values) {
    if (static_cast<int>(values.size()) != GetNumberOfOutcomes()) return ZUN_OUT_OF_RANGE;
    auto copy = std::make_unique<ZUN_doubleArray>();
    copy->Assign(values.data(), static_cast<int>(values.size()));
    values_ = std::move(copy);
    return 0;
}

int ZUN_discDef::GetPointValues(ZUN_doubleArray& out) const {
    if (!HasPointValues()) return ZUN_NO_ITEM;
    out = *values_;
    return 0;
}

int ZUN_discDef::GetPointValues(std::vector<double>& out) const {
    if (!HasPointValues()) return ZUN_NO_ITEM;
    out.assign(values_->begin(), values_->end());
    return 0;
}

int ZUN_discDef::GetPointValue(int i, double& out) const {
    if (!HasPointValues()) return ZUN_NO_ITEM;
    if (!IsValidOutcome(i)) return ZUN_OUT_OF_RANGE;
    out = (*values_)[i];
    return 0;
}

// Unlike the status-returning overload, this falls back to the index itself when there are no
// point values, and returns NaN for an invalid index. For example, outcome 2 with no values gives
// 2.0. With intervals, it also returns the index.
double ZUN_discDef::GetPointValue(int i) const {
    if (!IsValidOutcome(i)) return NaNValue();
    if (!HasPointValues()) return static_cast<double>(i);
    return (*values_)[i];
}

// A negative position from IndexOf becomes ZUN_NO_ITEM.
int ZUN_discDef::FindPointValue(double x) const {
    if (!HasPointValues()) return ZUN_NO_ITEM;
    const int position = values_->IndexOf(x);
    if (position < 0) return ZUN_NO_ITEM;
    return position;
}

// Removes only point values. When values_ holds intervals, this returns ZUN_NO_ITEM and keeps
// them.
int ZUN_discDef::RemovePointValues() {
    if (!HasPointValues()) return ZUN_NO_ITEM;
    values_.reset();
    return 0;
}

int ZUN_discDef::GetMean(const ZUN_doubleMatrix& distribution, double& out) const {
    return GetMean(distribution.GetItems(), distribution.GetSize(), out);
}

int ZUN_discDef::GetStdDev(const ZUN_doubleMatrix& distribution, double& out) const {
    return GetStdDev(distribution.GetItems(), distribution.GetSize(), out);
}

// With intervals, DiscreteMean works from the bounds. With point values, the mean is the sum of
// p_i * v_i. For example, values {1, 3} with probabilities {0.25, 0.75} give 0.25 + 2.25 = 2.5.
// The probabilities are not checked to sum to 1.
int ZUN_discDef::GetMean(const double* probabilities, int count, double& out) const {
    const int n = GetNumberOfOutcomes();
    if (count != n) return ZUN_OUT_OF_RANGE;
    if (HasIntervals()) {
        out = DiscreteMean(n, values_->Items(), probabilities);
        return 0;
    }
    if (!HasPointValues()) return ZUN_NO_ITEM;
    double mean = 0.0;
    for (int i = 0; i < n; ++i) mean += probabilities[i] * (*values_)[i];
    out = mean;
    return 0;
}

// Point-value variance is computed as E[v^2] - mean^2. For values {1, 3} with probabilities {0.25,
// 0.75}: E[v^2] = 0.25 + 6.75 = 7.0, mean^2 = 6.25, so the deviation is sqrt(0.75), about 0.866.
int ZUN_discDef::GetStdDev(const double* probabilities, int count, double& out) const {
    const int n = GetNumberOfOutcomes();
    if (count != n) return ZUN_OUT_OF_RANGE;
    if (HasIntervals()) {
        out = DiscreteStdDev(n, values_->Items(), probabilities);
        return 0;
    }
    if (!HasPointValues()) return ZUN_NO_ITEM;
    double mean = 0.0;
    double square = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = (*values_)[i];
        mean += probabilities[i] * v;
        square += probabilities[i] * v * v;
    }
    out = std::sqrt(square - mean * mean);
    return 0;
}
