#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "support/matrix_reference.h"

namespace {

using matrix_reference::Coords;
using matrix_reference::FlatIndex;
using matrix_reference::ForEachCoords;
using matrix_reference::RandomSizes;
using matrix_reference::ToIntArray;
using matrix_reference::ToVector;

using Visit = std::pair<Coords, int>;

TEST(MatrixCursor, WalksWithALockedDimension) {
    const ZUN_doubleMatrix m(ToIntArray({2, 3}));
    ZUN_matrixCursor cursor(m);
    cursor.LockDimension(1);
    cursor.GetCoordinates()[1] = 2;
    EXPECT_EQ(cursor.SetCoordinatesIndex(m), 0);
    EXPECT_EQ(cursor.Next(m), 0);
    // At the end the step is refused and the cursor stays.
    EXPECT_EQ(cursor.Next(m), -2);
    EXPECT_EQ(ToVector(cursor.GetCoordinates()), (Coords{1, 2}));
    EXPECT_EQ(cursor.GetIndex(), 5);

    cursor.GoFirst();  // keeps the locked coordinate
    EXPECT_EQ(ToVector(cursor.GetCoordinates()), (Coords{0, 2}));
    EXPECT_EQ(cursor.GetIndex(), 0);

    cursor.LockDimension(0);
    EXPECT_EQ(cursor.Next(m), -2);
    EXPECT_EQ(cursor.Previous(m), -2);
    cursor.UnlockAllDimensions();
    EXPECT_FALSE(cursor.IsLocked(0));
    EXPECT_FALSE(cursor.IsLocked(1));
    cursor.LockDimension(0, 1);
    EXPECT_EQ(ToVector(cursor.GetCoordinates()), (Coords{1, 2}));
    cursor.UnlockDimension(0);
    EXPECT_FALSE(cursor.IsLocked(0));

    const ZUN_doubleMatrix empty;
    ZUN_matrixCursor none(empty);
    EXPECT_EQ(none.Next(empty), -2);
    EXPECT_EQ(none.Previous(empty), -2);
}

TEST(MatrixCursor, DecodingAndDirectCoordinateChanges) {
    const ZUN_doubleMatrix wide(ToIntArray({3, 4}));
    ZUN_matrixCursor last(wide);
    last.GoLast(wide);
    EXPECT_EQ(last.GetIndex(), 11);

    // GoToIndex decodes every coordinate, locked or not.
    last.LockDimension(0);
    EXPECT_EQ(last.GoToIndex(wide, 6), 0);
    EXPECT_EQ(ToVector(last.GetCoordinates()), (Coords{1, 2}));
    EXPECT_EQ(last.GetIndex(), 6);
    EXPECT_EQ(last.GoToIndex(wide, 12), -2);
    EXPECT_EQ(ToVector(last.GetCoordinates()), (Coords{1, 2}));

    // A negative index resets the free coordinates.
    ZUN_matrixCursor negative(wide);
    negative.LockDimension(0);
    negative.GetCoordinates()[0] = -1;
    negative.GetCoordinates()[1] = 2;
    EXPECT_EQ(negative.SetCoordinatesIndex(wide), -2);
    EXPECT_EQ(negative.GetIndex(), 0);
    EXPECT_EQ(ToVector(negative.GetCoordinates()), (Coords{-1, 0}));

    // A locked coordinate changed directly is picked up by the next step.
    ZUN_matrixCursor moved(wide);
    moved.LockDimension(0);
    EXPECT_EQ(moved.Next(wide), 0);
    moved.GetCoordinates()[0] = 2;
    EXPECT_EQ(moved.Next(wide), 0);
    EXPECT_EQ(ToVector(moved.GetCoordinates()), (Coords{2, 2}));
    EXPECT_EQ(moved.GetIndex(), 10);
}

TEST(MatrixCursor, VisitedSetUnderRandomLocks) {
    std::mt19937 rng(6);
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 5, 4);
        const ZUN_doubleMatrix m(ToIntArray(sizes));
        const size_t dims = sizes.size();
        Coords lockedAt(dims, -1);
        for (size_t d = 0; d < dims; ++d)
            if (std::bernoulli_distribution(0.4)(rng))
                lockedAt[d] = std::uniform_int_distribution<int>(0, sizes[d] - 1)(rng);

        std::vector<Visit> expected;
        ForEachCoords(sizes, [&](const Coords& c) {
            for (size_t d = 0; d < dims; ++d)
                if (lockedAt[d] >= 0 && c[d] != lockedAt[d]) return;
            expected.emplace_back(c, static_cast<int>(FlatIndex(sizes, c)));
        });

        ZUN_matrixCursor cursor(m);
        for (size_t d = 0; d < dims; ++d) {
            if (lockedAt[d] < 0) continue;
            cursor.LockDimension(static_cast<int>(d));
            cursor.GetCoordinates()[static_cast<int>(d)] = lockedAt[d];
        }
        cursor.GoFirst();
        ASSERT_EQ(cursor.SetCoordinatesIndex(m), 0);
        std::vector<Visit> forward;
        do {
            forward.emplace_back(ToVector(cursor.GetCoordinates()), cursor.GetIndex());
        } while (cursor.Next(m) == 0 && forward.size() <= expected.size());
        EXPECT_EQ(forward, expected);

        cursor.GoLast(m);
        ASSERT_EQ(cursor.SetCoordinatesIndex(m), 0);
        std::vector<Visit> backward;
        do {
            backward.emplace_back(ToVector(cursor.GetCoordinates()), cursor.GetIndex());
        } while (cursor.Previous(m) == 0 && backward.size() <= expected.size());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);
    }
}

}  // namespace
