/*
 * Checks how ZUN_matrixCursor walks over ZUN_doubleMatrix shapes. A hand case covers locked
 * dimensions, the ends of the range, index decoding and coordinates edited through GetCoordinates.
 * Random shapes with random locks then compare the cursor's forward and backward walks with a
 * brute-force list from the matrix_reference helpers. The expected indices put the last dimension
 * fastest: in a {2, 3} matrix, coordinates {1, 2} have index 1 × 3 + 2 = 5. A locked dimension
 * keeps its coordinate while Next and Previous move the free ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "support/matrix_reference.h"

namespace {

using namespace matrix_reference;
using Visit = std::pair<Coords, int>;

TEST(MatrixCursor, LocksEndsAndDirectCoordinateChanges) {
    const ZUN_doubleMatrix m(ToIntArray({2, 3})), wide(ToIntArray({3, 4})), empty;
    ZUN_matrixCursor cursor(m);
    cursor.LockDimension(1);
    // Dimension 1 is locked at 2 by writing the coordinate directly, and SetCoordinatesIndex then
    // derives the index, 0 × 3 + 2 = 2, from the coordinates.
    cursor.GetCoordinates()[1] = 2;
    EXPECT_EQ(cursor.SetCoordinatesIndex(m), ZUN_OK);
    // Only dimension 0 is free, so one step reaches {1, 2} with index 1 × 3 + 2 = 5.
    EXPECT_EQ(cursor.Next(m), ZUN_OK);
    EXPECT_EQ(cursor.Next(m), ZUN_OUT_OF_RANGE);  // at the end the step is refused and the cursor stays
    EXPECT_EQ(Visit(ToVector(cursor.GetCoordinates()), cursor.GetIndex()), Visit({1, 2}, 5));
    cursor.GoFirst();  // keeps the locked coordinate
    EXPECT_EQ(Visit(ToVector(cursor.GetCoordinates()), cursor.GetIndex()), Visit({0, 2}, 0));
    // With both dimensions locked no coordinate can move, so both directions refuse.
    cursor.LockDimension(0);
    EXPECT_EQ(cursor.Next(m), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(cursor.Previous(m), ZUN_OUT_OF_RANGE);
    cursor.UnlockAllDimensions();
    EXPECT_FALSE(cursor.IsLocked(0) || cursor.IsLocked(1));
    // The two-argument form also sets the coordinate; dimension 1 still holds 2 from before, since
    // GoFirst kept it.
    cursor.LockDimension(0, 1);
    EXPECT_TRUE(cursor.IsLocked(0));
    EXPECT_EQ(ToVector(cursor.GetCoordinates()), (Coords{1, 2}));
    cursor.UnlockDimension(0);
    EXPECT_FALSE(cursor.IsLocked(0));
    ZUN_matrixCursor none(empty);
    EXPECT_EQ(none.Next(empty), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(none.Previous(empty), ZUN_OUT_OF_RANGE);

    // GoToIndex decodes every coordinate, locked or not; a bad index leaves them.
    ZUN_matrixCursor last(wide);
    last.GoLast(wide);
    // This is the last of 3 × 4 = 12 cells.
    EXPECT_EQ(last.GetIndex(), 11);
    last.LockDimension(0);
    // Index 6 = 1 × 4 + 2 is decoded into both coordinates, overriding the lock on dimension 0.
    EXPECT_EQ(last.GoToIndex(wide, 6), ZUN_OK);
    EXPECT_EQ(Visit(ToVector(last.GetCoordinates()), last.GetIndex()), Visit({1, 2}, 6));
    // Index 12 is one past the last cell.
    EXPECT_EQ(last.GoToIndex(wide, 12), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(ToVector(last.GetCoordinates()), (Coords{1, 2}));

    // A negative index resets the free coordinates and the index.
    ZUN_matrixCursor negative(wide);
    negative.LockDimension(0, -1);
    negative.GetCoordinates()[1] = 2;
    EXPECT_EQ(negative.SetCoordinatesIndex(wide), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Visit(ToVector(negative.GetCoordinates()), negative.GetIndex()), Visit({-1, 0}, 0));

    // A locked coordinate changed directly is picked up by the next step.
    ZUN_matrixCursor moved(wide);
    moved.LockDimension(0);
    EXPECT_EQ(moved.Next(wide), ZUN_OK);
    // After one step the cursor is at {0, 1}. With dimension 0 changed to 2, the next step gives
    // {2, 2} and index 2 × 4 + 2 = 10, recomputed from all coordinates.
    moved.GetCoordinates()[0] = 2;
    EXPECT_EQ(moved.Next(wide), ZUN_OK);
    EXPECT_EQ(Visit(ToVector(moved.GetCoordinates()), moved.GetIndex()), Visit({2, 2}, 10));
}

TEST(MatrixCursor, VisitedSetUnderRandomLocks) {
    std::mt19937 rng(6);
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<int> sizes = RandomSizes(rng, 1, 5, 4);
        const ZUN_doubleMatrix m(ToIntArray(sizes));
        const size_t dims = sizes.size();
        // A value of -1 marks a free dimension, and any other value is the state the dimension is
        // locked at.
        Coords lockedAt(dims, -1);
        for (size_t d = 0; d < dims; ++d)
            if (std::bernoulli_distribution(0.4)(rng))
                lockedAt[d] = std::uniform_int_distribution<int>(0, sizes[d] - 1)(rng);

        std::vector<Visit> expected;
        // The expected visits are every coordinate tuple that agrees with the locks, in
        // ForEachCoords order, each paired with its flat index.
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
        // Locks are set before GoFirst, so GoFirst keeps the locked coordinates and
        // SetCoordinatesIndex derives the index from the full coordinates.
        cursor.GoFirst();
        ASSERT_EQ(cursor.SetCoordinatesIndex(m), ZUN_OK);
        std::vector<Visit> forward;
        do {
            forward.emplace_back(ToVector(cursor.GetCoordinates()), cursor.GetIndex());
        } while (cursor.Next(m) == ZUN_OK && forward.size() <= expected.size());
        EXPECT_EQ(forward, expected);

        cursor.GoLast(m);
        ASSERT_EQ(cursor.SetCoordinatesIndex(m), ZUN_OK);
        std::vector<Visit> backward;
        do {
            backward.emplace_back(ToVector(cursor.GetCoordinates()), cursor.GetIndex());
        } while (cursor.Previous(m) == ZUN_OK && backward.size() <= expected.size());
        // Once reversed, the backward walk must list the same visits as the forward one.
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);
    }
}

}  // namespace
