// Gauss-Jordan inversion of row matrices: hand cases, random diagonally
// dominant matrices checked by A x A^-1 = I, and singular input.
#include "core/inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/random.h"

namespace {

using Rows = std::vector<std::vector<double>>;

ZUN_rowMatrix MakeMatrix(const Rows& rows) {
    ZUN_rowMatrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) m[static_cast<int>(r)][c] = rows[r][c];
    return m;
}

Rows Inverse(const Rows& rows) {
    ZUN_rowMatrix m = MakeMatrix(rows);
    InvertMatrix(m);
    Rows out = rows;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) out[r][c] = m[static_cast<int>(r)][c];
    return out;
}

TEST(InvertMatrix, HandCasesPivotingOnExactZeroOnlyAndSingularInput) {
    // A 3-cycle permutation needs the search to reach past a zero row entry; the
    // inverse is the transpose. A tiny but nonzero pivot is used as it is: worked
    // by hand with t = 2^-60 (all steps exact except 1 - 2^60, which rounds to
    // -2^60), the result is {{0, 1}, {1, -t}}, where pivoting on magnitude would
    // give about {{-1, 1}, {1, -t}}. Singular {{1, 2}, {2, 4}}: after the first
    // column row 1 of the copy is {0, 0}, with no row below to exchange with, so
    // the pivot 0 is kept and its reciprocal is +inf; row 1 of the result
    // becomes {-2 inf, inf} and eliminating with f = 2 turns row 0 into {1 + inf, -inf}.
    const double t = std::ldexp(1.0, -60), inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Inverse({{4.0}}), (Rows{{0.25}}));
    EXPECT_EQ(Inverse({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}), (Rows{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(Inverse({{t, 1.0}, {1.0, 1.0}}), (Rows{{0.0, 1.0}, {1.0, -t}}));
    EXPECT_EQ(Inverse({{1.0, 2.0}, {2.0, 4.0}}), (Rows{{inf, -inf}, {-inf, inf}}));

    // The zero matrix: the first pivot is 0 with no nonzero row below, and 0 x inf
    // products make everything NaN. A NaN entry counts as a nonzero pivot
    // candidate and spreads NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Rows& singular : {Rows{{0, 0}, {0, 0}}, Rows{{0.0, 1.0}, {nan, 1.0}}})
        for (const auto& row : Inverse(singular))
            for (const double v : row) EXPECT_TRUE(std::isnan(v)) << ::testing::PrintToString(singular);
}

TEST(InvertMatrix, StorageKinds) {
    ZUN_rowMatrix none;
    InvertMatrix(none);  // left alone
    EXPECT_EQ(ZUN_rowMatrix::kNoStorage, none.GetStorage());
    EXPECT_EQ(0, none.GetRows());
    double cell = 1.0;
    for (const ZUN_rowMatrix& empty : {ZUN_rowMatrix(0, 3), ZUN_rowMatrix(3, 0), ZUN_rowMatrix(0, 1, &cell),
                                       ZUN_rowMatrix(1, 0, &cell)})
        EXPECT_EQ(ZUN_rowMatrix::kNoStorage, empty.GetStorage());
    // Borrowed rows: the inverse lands in the caller's block in row order, also
    // when rows were exchanged on the way.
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
            SCOPED_TRACE(::testing::Message() << "n = " << n << ", trial " << trial);
            Rows original(n, std::vector<double>(n));
            for (int r = 0; r < n; ++r) {
                double rowSum = 0.0;
                for (int c = 0; c < n; ++c) rowSum += std::fabs(original[r][c] = generator.NextDoubleRange(-1.0, 1.0));
                // Dominant diagonal of either sign keeps the matrix well conditioned.
                original[r][r] = (generator.NextInt(2) ? 1.0 : -1.0) * (rowSum + 1.0);
            }
            const Rows inverse = Inverse(original);
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) {
                    double product = 0.0;
                    for (int k = 0; k < n; ++k) product += original[r][k] * inverse[k][c];
                    ASSERT_NEAR(r == c ? 1.0 : 0.0, product, 1e-12) << "entry (" << r << ", " << c << ")";
                }
            }
        }
    }
}

}  // namespace
