#include "core/arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/status.h"
#include "support/array_conversions.h"

using velom_test::ToIntArray;
using velom_test::ToVector;

namespace {

using Ints = std::vector<int>;

Ints Sequence(int first, int count) {
    Ints v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = first + i;
    return v;
}

// The entries, with the storage invariants: room for every entry, and the
// inline buffer in use exactly when the capacity is the inline one.
template <typename T, int N>
::testing::AssertionResult Holds(const ZUN_smallArray<T, N>& a, const std::vector<T>& expected) {
    if (a.GetCapacity() < a.GetSize() || a.IsInline() != (a.GetCapacity() == N))
        return ::testing::AssertionFailure() << "capacity " << a.GetCapacity() << " for " << a.GetSize();
    if (ToVector(a) != expected) return ::testing::AssertionFailure() << "entries differ";
    return ::testing::AssertionSuccess();
}

// The message of the overflow_error thrown by f, or "" when none is thrown.
template <typename F>
std::string OverflowMessage(F&& f) {
    try {
        f();
    } catch (const std::overflow_error& e) {
        return e.what();
    }
    return "";
}

TEST(SmallArray, SwapInEveryInlineAndHeapCombination) {
    // Both inline (longer first and second), one on the heap either way round, both on the heap.
    const struct { int firstA, countA, firstB, countB; } rows[] = {
        {1, 3, 7, 5}, {7, 5, 1, 3}, {1, 3, 100, 20}, {100, 20, 1, 3}, {0, 9, 50, 30}, {0, 0, 5, 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.countA << " <-> " << row.countB);
        ZUN_intArray a = ToIntArray(Sequence(row.firstA, row.countA));
        ZUN_intArray b = ToIntArray(Sequence(row.firstB, row.countB));
        const int capacityA = a.GetCapacity(), capacityB = b.GetCapacity();
        swap(a, b);
        EXPECT_TRUE(Holds(a, Sequence(row.firstB, row.countB)));
        EXPECT_TRUE(Holds(b, Sequence(row.firstA, row.countA)));
        EXPECT_EQ(a.GetCapacity(), capacityB);
        EXPECT_EQ(b.GetCapacity(), capacityA);
        // Both stay usable: appending past the swapped capacities keeps every entry.
        Ints grownA = Sequence(row.firstB, row.countB), grownB = Sequence(row.firstA, row.countA);
        for (int i = 0; i < 20; ++i) a.Add(-i), b.Add(-i), grownA.push_back(-i), grownB.push_back(-i);
        EXPECT_TRUE(Holds(a, grownA));
        EXPECT_TRUE(Holds(b, grownB));
    }
    ZUN_intArray self = ToIntArray({1, 2, 3});
    swap(self, self);
    EXPECT_TRUE(Holds(self, Ints{1, 2, 3}));

    // Entries wider than int are exchanged whole.
    ZUN_doubleArray d = velom_test::ToDoubleArray({0.5, 1.5});
    ZUN_doubleArray e = velom_test::ToDoubleArray({0, 1.25, 2.5, 3.75, 5, 6.25, 7.5, 8.75, 10});
    swap(e, d);
    EXPECT_TRUE(Holds(d, std::vector<double>{0, 1.25, 2.5, 3.75, 5, 6.25, 7.5, 8.75, 10}));
    EXPECT_TRUE(Holds(e, std::vector<double>{0.5, 1.5}));
}

TEST(SmallArray, SizingCopiesMovesAndEntries) {
    ZUN_intArray grown;
    for (int i = 0; i < 17; ++i) {
        grown.Add(i);
        ASSERT_TRUE(Holds(grown, Sequence(0, i + 1)));
    }
    ZUN_doubleArray doubles;
    for (int i = 0; i < 5; ++i) doubles.Add(i);
    EXPECT_TRUE(Holds(doubles, std::vector<double>{0, 1, 2, 3, 4}));

    const ZUN_intArray nine = ToIntArray(Sequence(0, 9));
    const ZUN_intArray copy(nine);
    ZUN_intArray assigned = ToIntArray({5});
    assigned = nine;
    EXPECT_TRUE(Holds(copy, Sequence(0, 9)));
    EXPECT_TRUE(Holds(assigned, Sequence(0, 9)));
    EXPECT_EQ(ZUN_intArray(11).GetSize(), 11);
    EXPECT_TRUE(Holds(ZUN_intArray(-3), Ints{}));

    // SetSize keeps the leading entries when growing; a negative size is ignored.
    ZUN_intArray sized = ToIntArray({1, 2, 3});
    sized.SetSize(10);
    EXPECT_EQ(sized[2], 3);
    sized.SetSize(2);
    sized.SetSize(-1);
    EXPECT_TRUE(Holds(sized, Ints{1, 2}));
    sized.SetSize(13);
    EXPECT_EQ(sized.GetSize(), 13);
    EXPECT_EQ(sized[1], 2);
    sized.Flush();
    EXPECT_TRUE(Holds(sized, Ints{}));

    // Moves take the entries and leave the source empty.
    ZUN_intArray source = ToIntArray(Sequence(3, 12));
    ZUN_intArray moved(std::move(source));
    EXPECT_EQ(source.GetSize(), 0);  // NOLINT(bugprone-use-after-move)
    ZUN_intArray target = ToIntArray({1});
    target = std::move(moved);
    EXPECT_TRUE(Holds(target, Sequence(3, 12)));
    EXPECT_EQ(moved.GetSize(), 0);  // NOLINT(bugprone-use-after-move)

    // IndexOf finds the first; RemoveAt closes the gap, inline and on the heap.
    ZUN_intArray a = ToIntArray({4, 7, 4, 9});
    EXPECT_EQ(a.IndexOf(4), 0);
    EXPECT_EQ(a.IndexOf(9), 3);
    EXPECT_EQ(a.IndexOf(5), -1);
    a.RemoveAt(1);
    a.RemoveAt(2);
    EXPECT_TRUE(Holds(a, Ints{4, 4}));
    ZUN_intArray longer = ToIntArray(Sequence(0, 20));
    longer.RemoveAt(5);
    Ints expected = Sequence(0, 20);
    expected.erase(expected.begin() + 5);
    EXPECT_TRUE(Holds(longer, expected));
    int x = 0, y = 0;
    ZUN_smallArray<int*, 2> pointers;
    pointers.Add(&x);
    pointers.Add(&y);
    const int* wanted = &y;  // pointer entries compare with pointers to const
    EXPECT_EQ(pointers.IndexOf(wanted), 1);
}

TEST(OverflowCheckedProducts, AgreeWithWideArithmetic) {
    // Edge products, then random ones of random widths, against 128-bit arithmetic:
    // the int form throws beyond the int range, the 64-bit forms beyond int64.
    std::vector<std::pair<std::int64_t, int>> cases = {
        {65536, 32768}, {46341, 46341}, {46340, 46340}, {-65536, 32768}, {65536, -32769}, {INT_MIN, -1},
        {INT_MIN, 1}, {INT_MAX, 1}, {INT_MAX, -1}, {INT_MAX, 2}, {0, INT_MIN}, {-1, -1}, {std::int64_t{1} << 62, 2},
        {std::int64_t{1} << 62, -2}, {INT64_MIN, -1}, {INT64_MIN, 1}, {INT64_MAX, 1},
        {-(std::int64_t{1} << 32), INT_MIN}, {std::int64_t{1} << 32, INT_MIN}};
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::int64_t> wide(INT64_MIN, INT64_MAX);
    std::uniform_int_distribution<int> narrow(INT_MIN, INT_MAX), shift(0, 62);
    for (int i = 0; i < 4000; ++i) cases.emplace_back(wide(rng) >> shift(rng), narrow(rng) >> (shift(rng) / 2));
    int intOverflows = 0, wideOverflows = 0;
    for (const auto& [x, b] : cases) {
        SCOPED_TRACE(::testing::Message() << x << " * " << b);
        const __int128 exact = static_cast<__int128>(x) * b;
        if (x >= INT_MIN && x <= INT_MAX) {
            const int a = static_cast<int>(x);
            const bool fitsInt = exact >= INT_MIN && exact <= INT_MAX;
            int product = 0;
            const std::string message = OverflowMessage([&] { product = ZUN_smulThrowOnOverflow(a, b); });
            EXPECT_EQ(message, fitsInt ? "" : "ZUN_smulThrowOnOverflow");
            EXPECT_EQ(product, fitsInt ? static_cast<int>(exact) : 0);
            intOverflows += !fitsInt;
        }
        const bool fits = exact >= INT64_MIN && exact <= INT64_MAX;
        std::int64_t thrown = x, quiet = x;
        EXPECT_EQ(MulNoOverflow(quiet, b), fits);
        const std::string message = OverflowMessage([&] { ZUN_ptrDiffMulThrowOnOverflow(thrown, b); });
        EXPECT_EQ(message, fits ? "" : "ZUN_ptrDiffMulThrowOnOverflow");
        EXPECT_EQ(thrown, fits ? static_cast<std::int64_t>(exact) : x);
        EXPECT_EQ(quiet, fits ? static_cast<std::int64_t>(exact) : x);
        wideOverflows += !fits;
    }
    EXPECT_GT(intOverflows, 100);
    EXPECT_GT(wideOverflows, 100);
    std::int64_t wideFactor = 3;
    EXPECT_TRUE(MulNoOverflow(wideFactor, std::int64_t{1} << 40));  // the factor itself is 64-bit
    EXPECT_EQ(wideFactor, std::int64_t{3} << 40);
}

TEST(IntArrayRoutines, PermutationsIdentityAndReorder) {
    const struct { Ints values; bool permutation, identity; } rows[] = {
        {{2, 0, 1}, true, false}, {{0, 0, 1}, false, false}, {{0, 3, 1}, false, false},
        {{0, -1}, false, false},  {{}, true, true},          {{0, 1, 2}, true, true}, {{0, 2, 1}, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.values));
        EXPECT_EQ(ToIntArray(row.values).IsPermutation(), row.permutation);
        EXPECT_EQ(ToIntArray(row.values).IsIdentity(), row.identity);
    }
    const int values[] = {1, 0, 5};
    EXPECT_TRUE(IsPermutation(values, 2));
    EXPECT_FALSE(IsPermutation(values, 3));
    EXPECT_FALSE(IsPermutation(values, 1));
    EXPECT_TRUE(IsPermutation(values, -4));
    ZUN_intArray identity = ToIntArray({9, 9});
    identity.SetIdentity(11);
    identity.SetIdentity(-1);
    EXPECT_EQ(ToVector(identity), Sequence(0, 11));
    identity.SetIdentity(0);
    EXPECT_EQ(identity.GetSize(), 0);

    // Reorder gathers through the order, new[i] = old[order[i]]; bad orders change nothing.
    ZUN_intArray a = ToIntArray({10, 20, 30});
    EXPECT_EQ(a.Reorder(ToIntArray({2, 0, 1})), ZUN_OK);
    EXPECT_EQ(a.Reorder(ToIntArray({0, 1})), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(a.Reorder(ToIntArray({0, 0, 1})), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(ToVector(a), (Ints{30, 10, 20}));
    ZUN_doubleArray d = velom_test::ToDoubleArray({1.5, 2.5, 3.5});
    const int cycle[] = {2, 0, 1}, repeated[] = {1, 1, 0};
    EXPECT_EQ(PermuteDoubleArray(d, cycle, 3), ZUN_OK);
    EXPECT_EQ(PermuteDoubleArray(d, repeated, 3), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(PermuteDoubleArray(d, cycle, 2), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(ToVector(d), (std::vector<double>{3.5, 1.5, 2.5}));

    std::mt19937 rng(7);
    for (int trial = 0; trial < 50; ++trial) {
        const int n = std::uniform_int_distribution<int>(1, 20)(rng);
        Ints old = Sequence(0, n), order = Sequence(0, n), expected(static_cast<size_t>(n));
        for (int& v : old) v = v * 7 + 3;
        std::shuffle(order.begin(), order.end(), rng);
        for (int i = 0; i < n; ++i) expected[i] = old[order[i]];
        ZUN_intArray array = ToIntArray(old);
        ASSERT_EQ(array.Reorder(ToIntArray(order)), ZUN_OK);
        EXPECT_EQ(ToVector(array), expected);
    }
}

TEST(IntArrayRoutines, CoordinateStepsVisitRowMajorOrder) {
    // At either end the step is refused and the coordinates stay.
    ZUN_intArray c = ToIntArray({1, 1});
    EXPECT_EQ(NextCoordinates(c, ToIntArray({2, 2})), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(ToVector(c), (Ints{1, 1}));
    c = ToIntArray({0, 0});
    EXPECT_EQ(PreviousCoordinates(c, ToIntArray({2, 2})), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(ToVector(c), (Ints{0, 0}));

    std::mt19937 rng(11);
    for (int trial = 0; trial < 30; ++trial) {
        const int dims = std::uniform_int_distribution<int>(1, 5)(rng);
        Ints sizes(static_cast<size_t>(dims));
        int total = 1;
        for (int& s : sizes) total *= (s = std::uniform_int_distribution<int>(1, 4)(rng));
        // The reference order: counting in mixed radix, last position fastest.
        std::vector<Ints> expected;
        for (int k = 0; k < total; ++k) {
            Ints digits(static_cast<size_t>(dims));
            for (int p = dims - 1, rest = k; p >= 0; rest /= sizes[p], --p) digits[p] = rest % sizes[p];
            expected.push_back(digits);
        }
        const ZUN_intArray sizeArray = ToIntArray(sizes);
        ZUN_intArray coords = ToIntArray(Ints(static_cast<size_t>(dims), 0));
        std::vector<Ints> forward{ToVector(coords)}, backward{ToVector(coords)};
        while (NextCoordinates(coords, sizeArray) == ZUN_OK) forward.push_back(ToVector(coords));
        backward = {ToVector(coords)};
        while (PreviousCoordinates(coords, sizeArray) == ZUN_OK) backward.push_back(ToVector(coords));
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
    }
}

}  // namespace
