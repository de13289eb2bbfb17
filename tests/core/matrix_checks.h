// Checks shared by the matrix suites: that a call left a matrix exactly as it
// was, tables of calls with their statuses, and the size-overflow error.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/matrix_reference.h"

namespace matrix_checks {

// A snapshot of a matrix's shape, values and value block, to show that a
// refused call did not touch (or swap) anything.
struct Snapshot {
    explicit Snapshot(const ZUN_doubleMatrix& m) : copy(m), block(m.GetItems()) {}
    ::testing::AssertionResult Unchanged(const ZUN_doubleMatrix& m) const {
        using matrix_reference::ToVector;
        if (ToVector(m.GetSizes()) != ToVector(copy.GetSizes()) ||
            ToVector(m.GetStrides()) != ToVector(copy.GetStrides()))
            return ::testing::AssertionFailure() << "shape changed";
        if (m.GetItems() != block) return ::testing::AssertionFailure() << "value block replaced";
        if (m.GetSize() != copy.GetSize() ||
            (m.GetSize() > 0 && std::memcmp(m.GetItems(), copy.GetItems(), sizeof(double) * m.GetSize()) != 0))
            return ::testing::AssertionFailure() << "values changed";
        return ::testing::AssertionSuccess();
    }
    ZUN_doubleMatrix copy;
    const double* block;
};

// 1 when f throws the overflow_error of ZUN_smulThrowOnOverflow, 0 otherwise.
template <typename F>
int ThrowsSizeOverflow(F&& f) {
    try {
        f();
    } catch (const std::overflow_error& e) {
        return std::string(e.what()) == "ZUN_smulThrowOnOverflow" ? 1 : 0;
    }
    return 0;
}

// One call on a copy of a fixed matrix and its status; a refused call, or one
// marked as keeping the matrix, must leave the matrix untouched. MATRIX_CALL
// names the call by its own text, made on the copy m.
struct CallRow {
    const char* name;
    std::function<int(ZUN_doubleMatrix&)> call;
    int status;
    bool keepsMatrix = false;
};

#define MATRIX_CALL(expression) #expression, [&](ZUN_doubleMatrix & m) { return (expression); }

inline void ExpectCalls(const ZUN_doubleMatrix& start, const std::vector<CallRow>& rows) {
    for (const CallRow& row : rows) {
        SCOPED_TRACE(row.name);
        ZUN_doubleMatrix m = start;
        const Snapshot before(m);
        EXPECT_EQ(row.call(m), row.status);
        if (row.status < 0 || row.keepsMatrix) {
            EXPECT_TRUE(before.Unchanged(m));
        }
    }
}

}  // namespace matrix_checks
