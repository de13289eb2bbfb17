// Expected-utility values: the single-entry matrix of an unindexed value,
// clearing, extremes and linear rescaling.
#include "defs/expectedUtility.h"

#include <algorithm>

#include "core/numbers.h"

namespace {

// The unindexed shape: one dimension holding a single expected utility.
void MakeSingleEntry(ZUN_doubleMatrix& matrix) {
    // The matrix is emptied before the resize, so the result is one dimension holding a single
    // zero, whatever shape the value had before.
    matrix.CleanUp();
    matrix.SetSize(1);
    matrix.FillWith(0.0);
}

}  // namespace

// ---- ZUN_utilityValue ----

ZUN_utilityValue::ZUN_utilityValue(ZUN_network* network, int handle) : ZUN_nodeVal(network, handle) {
    MakeSingleEntry(matrix_);
}

ZUN_utilityValue::ZUN_utilityValue(const ZUN_evidenceRecord& record) : ZUN_nodeVal(record) {
    MakeSingleEntry(matrix_);
}

// The copy takes the other value's matrix as it stands, so a clone keeps its expected utilities
// and indexing shape instead of the fresh single entry.
ZUN_utilityValue::ZUN_utilityValue(const ZUN_utilityValue& other, ZUN_network* target)
    : ZUN_nodeVal(other, target), matrix_(other.matrix_) {}

ZUN_utilityValue::~ZUN_utilityValue() = default;

int ZUN_utilityValue::ClearValue() {
    // The base clearing runs first, and only then is the shape reset to [1] with a zero entry.
    ZUN_nodeVal::ClearValue();
    MakeSingleEntry(matrix_);
    return 0;
}

int ZUN_utilityValue::GetEvidenceRecord(ZUN_evidenceRecord&) const { return 0; }

// ---- ZUN_expectedUtility ----

std::unique_ptr<ZUN_nodeVal> ZUN_expectedUtility::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_expectedUtility>(*this, target);
}

double ZUN_expectedUtility::GetMinimum() const {
    const double* items = Matrix().GetItems();
    // The scan covers every entry, so undefined-value markers take part in the minimum and
    // maximum.
    return *std::min_element(items, items + Matrix().GetSize());
}

double ZUN_expectedUtility::GetMaximum() const {
    const double* items = Matrix().GetItems();
    return *std::max_element(items, items + Matrix().GetSize());
}

int ZUN_expectedUtility::Rescale(double a, double b, double low, double high) {
    double lo = GetMinimum();
    double hi = GetMaximum();
    // When a equals b, the range is not widened. For example, entries 2..6 with a=0 and b=10 give
    // lo=0 and hi=10.
    if (a != b) {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
    double* items = Matrix().GetItems();
    const int count = Matrix().GetSize();
    // This sets every entry to high, undefined-value markers included.
    if (lo == hi || low == high) {
        std::fill(items, items + count, high);
        return 0;
    }
    // The range already matches the target, so the entries are left as they are.
    if (hi == high && lo == low) return 0;
    for (int i = 0; i < count; ++i) {
        // For example, with lo=2, hi=6, low=0 and high=1, an entry of 4 becomes (4-2)*1/4+0 = 0.5.
        if (items[i] != ZUN_UNDEFINED_MARKER) items[i] = (items[i] - lo) * (high - low) / (hi - lo) + low;
    }
    return 0;
}

// ---- ZUN_mauExpectedUtility ----

std::unique_ptr<ZUN_nodeVal> ZUN_mauExpectedUtility::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_mauExpectedUtility>(*this, target);
}
