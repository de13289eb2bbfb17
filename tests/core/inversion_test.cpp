// Gauss-Jordan inversion of row matrices: hand cases, random diagonally
// dominant matrices checked by A x A^-1 = I, and singular input.
#include "core/inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "core/random.h"

namespace {

ZUN_rowMatrix MakeMatrix(std::initializer_list<std::initializer_list<double>> rows) {
    const int n = static_cast<int>(rows.size());
    ZUN_rowMatrix m(n, static_cast<int>(rows.begin()->size()));
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (double v : row) m[r][c++] = v;
        ++r;
    }
    return m;
}

void ExpectEntries(const ZUN_rowMatrix& m, std::initializer_list<std::initializer_list<double>> expected) {
    int r = 0;
    for (const auto& row : expected) {
        int c = 0;
        for (double v : row) {
            EXPECT_EQ(v, m[r][c]) << "entry (" << r << ", " << c << ")";
            ++c;
        }
        ++r;
    }
}

TEST(InvertMatrix, HandCasesAndPivotingOnExactZeroOnly) {
    ZUN_rowMatrix single = MakeMatrix({{4.0}});
    InvertMatrix(single);
    ExpectEntries(single, {{0.25}});

    // A 3-cycle permutation needs the search to reach past a zero row entry;
    // the inverse is the transpose.
    ZUN_rowMatrix cycle = MakeMatrix({{0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}});
    InvertMatrix(cycle);
    ExpectEntries(cycle, {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}});

    // A tiny but nonzero pivot is used as it is. Worked by hand with t = 2^-60
    // (all steps exact except 1 - 2^60, which rounds to -2^60): the result is
    // {{0, 1}, {1, -t}}, where pivoting on magnitude would give about {{-1, 1}, {1, -t}}.
    const double t = std::ldexp(1.0, -60);
    ZUN_rowMatrix m = MakeMatrix({{t, 1.0}, {1.0, 1.0}});
    InvertMatrix(m);
    ExpectEntries(m, {{0.0, 1.0}, {1.0, -t}});
}

TEST(InvertMatrix, StorageKinds) {
    ZUN_rowMatrix none;
    InvertMatrix(none);  // left alone
    EXPECT_EQ(ZUN_rowMatrix::kNoStorage, none.GetStorage());
    EXPECT_EQ(0, none.GetRows());

    // Borrowed rows: the inverse lands in the caller's block in row order,
    // also when rows were exchanged on the way.
    std::vector<double> data = {0.0, 2.0, 4.0, 0.0};
    ZUN_rowMatrix borrowed(2, 2, data.data());
    EXPECT_EQ(ZUN_rowMatrix::kBorrowedRows, borrowed.GetStorage());
    InvertMatrix(borrowed);
    EXPECT_EQ((std::vector<double>{0.0, 0.25, 0.5, 0.0}), data);
    EXPECT_EQ(data.data(), borrowed[0]);

    ZUN_rowMatrix owned(3, 3);
    EXPECT_EQ(0.0, owned[2][1]);
    ZUN_rowMatrix moved = std::move(owned);
    EXPECT_EQ(ZUN_rowMatrix::kOwnedBlock, moved.GetStorage());
    EXPECT_EQ(ZUN_rowMatrix::kNoStorage, owned.GetStorage());  // NOLINT(bugprone-use-after-move)
    moved[0][0] = moved[1][1] = moved[2][2] = 8.0;
    InvertMatrix(moved);
    EXPECT_EQ(0.125, moved[1][1]);
}

TEST(InvertMatrix, RandomDiagonallyDominantMatricesInvert) {
    ZUN_random generator(77u);
    for (int n = 1; n <= 12; ++n) {
        for (int trial = 0; trial < 5; ++trial) {
            std::vector<double> original(n * n);
            for (int r = 0; r < n; ++r) {
                double rowSum = 0.0;
                for (int c = 0; c < n; ++c) {
                    original[r * n + c] = generator.NextDoubleRange(-1.0, 1.0);
                    rowSum += std::fabs(original[r * n + c]);
                }
                // Dominant diagonal of either sign keeps the matrix well conditioned.
                original[r * n + r] = (generator.NextInt(2) ? 1.0 : -1.0) * (rowSum + 1.0);
            }
            ZUN_rowMatrix m(n, n);
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) m[r][c] = original[r * n + c];
            InvertMatrix(m);
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) {
                    double product = 0.0;
                    for (int k = 0; k < n; ++k) product += original[r * n + k] * m[k][c];
                    ASSERT_NEAR(r == c ? 1.0 : 0.0, product, 1e-12)
                        << "n = " << n << ", trial " << trial << ", entry (" << r << ", " << c << ")";
                }
            }
        }
    }
}

TEST(InvertMatrix, SingularInputGivesInfinitiesAndNaNSilently) {
    // Worked by hand: after the first column, row 1 of the copy is {0, 0};
    // there is no row below to exchange with, so the pivot 0 is kept and its
    // reciprocal is +inf. Row 1 of the result becomes {-2 inf, inf} and
    // eliminating with f = 2 turns row 0 into {1 + inf, -inf}.
    ZUN_rowMatrix rankOne = MakeMatrix({{1.0, 2.0}, {2.0, 4.0}});
    InvertMatrix(rankOne);
    const double inf = std::numeric_limits<double>::infinity();
    ExpectEntries(rankOne, {{inf, -inf}, {-inf, inf}});

    // The zero matrix: the first pivot is 0 with no nonzero row below, and
    // 0 x inf products make everything NaN.
    ZUN_rowMatrix zero(2, 2);
    InvertMatrix(zero);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_TRUE(std::isnan(zero[r][c])) << r << ", " << c;

    // A NaN entry counts as a nonzero pivot candidate and spreads NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ZUN_rowMatrix withNaN = MakeMatrix({{0.0, 1.0}, {nan, 1.0}});
    InvertMatrix(withNaN);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_TRUE(std::isnan(withNaN[r][c])) << r << ", " << c;
}

}  // namespace
