#include "core/arrays.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/array_conversions.h"

using velom_test::ToIntArray;
using velom_test::ToVector;

namespace {

std::vector<int> Sequence(int first, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i);
    return v;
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

TEST(SmallArraySwap, AllFourInlineAndHeapCases) {
    // Both inline, the longer array first and then second; self-swap.
    ZUN_intArray a = ToIntArray({1, 2, 3});
    ZUN_intArray b = ToIntArray({7, 8, 9, 10, 11});
    swap(a, b);
    EXPECT_EQ(ToVector(a), (std::vector<int>{7, 8, 9, 10, 11}));
    EXPECT_EQ(ToVector(b), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(a.IsInline());
    EXPECT_TRUE(b.IsInline());
    swap(a, b);
    EXPECT_EQ(ToVector(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ToVector(b), (std::vector<int>{7, 8, 9, 10, 11}));
    swap(a, a);
    EXPECT_EQ(ToVector(a), (std::vector<int>{1, 2, 3}));

    // One inline, one on the heap, either way round: the block moves.
    ZUN_intArray heap = ToIntArray(Sequence(100, 20));
    const int* block = heap.Items();
    const int capacity = heap.GetCapacity();
    swap(a, heap);
    EXPECT_EQ(a.Items(), block);
    EXPECT_EQ(a.GetCapacity(), capacity);
    EXPECT_EQ(ToVector(a), Sequence(100, 20));
    EXPECT_TRUE(heap.IsInline());
    EXPECT_EQ(heap.GetCapacity(), 8);
    EXPECT_EQ(ToVector(heap), (std::vector<int>{1, 2, 3}));
    swap(a, heap);
    EXPECT_EQ(heap.Items(), block);
    EXPECT_EQ(ToVector(heap), Sequence(100, 20));
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(ToVector(a), (std::vector<int>{1, 2, 3}));

    // Entries wider than int are copied whole.
    ZUN_doubleArray d;
    for (int i = 0; i < 2; ++i) d.Add(i + 0.5);
    ZUN_doubleArray e;
    for (int i = 0; i < 9; ++i) e.Add(i * 1.25);
    swap(e, d);
    ASSERT_EQ(d.GetSize(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d[i], i * 1.25);
    ASSERT_EQ(e.GetSize(), 2);
    EXPECT_EQ(e[0], 0.5);
    EXPECT_EQ(e[1], 1.5);

    // Both on the heap: blocks and capacities are exchanged.
    ZUN_intArray x = ToIntArray(Sequence(0, 9));
    ZUN_intArray y = ToIntArray(Sequence(50, 30));
    const int* xBlock = x.Items();
    const int* yBlock = y.Items();
    const int xCapacity = x.GetCapacity();
    const int yCapacity = y.GetCapacity();
    swap(x, y);
    EXPECT_EQ(x.Items(), yBlock);
    EXPECT_EQ(y.Items(), xBlock);
    EXPECT_EQ(x.GetCapacity(), yCapacity);
    EXPECT_EQ(y.GetCapacity(), xCapacity);
    EXPECT_EQ(ToVector(x), Sequence(50, 30));
    EXPECT_EQ(ToVector(y), Sequence(0, 9));
}

TEST(SmallArrayCapacity, OnlyAppendingDoubles) {
    ZUN_intArray ints;
    for (int i = 0; i < 8; ++i) ints.Add(i);
    EXPECT_TRUE(ints.IsInline());
    EXPECT_EQ(ints.GetCapacity(), 8);
    ints.Add(8);
    EXPECT_FALSE(ints.IsInline());
    EXPECT_EQ(ints.GetCapacity(), 16);
    for (int i = 9; i < 17; ++i) ints.Add(i);
    EXPECT_EQ(ints.GetCapacity(), 32);
    EXPECT_EQ(ToVector(ints), Sequence(0, 17));

    ZUN_doubleArray doubles;
    for (int i = 0; i < 5; ++i) doubles.Add(i);
    EXPECT_EQ(doubles.GetCapacity(), 8);  // inline room of 4

    // Copies, construction and SetSize allocate exactly.
    ZUN_intArray nine = ToIntArray(Sequence(0, 9));
    EXPECT_EQ(nine.GetCapacity(), 16);
    const ZUN_intArray copy(nine);
    EXPECT_EQ(copy.GetCapacity(), 9);
    EXPECT_EQ(ToVector(copy), Sequence(0, 9));
    ZUN_intArray assigned;
    assigned = nine;
    EXPECT_EQ(assigned.GetCapacity(), 9);
    EXPECT_EQ(ToVector(assigned), Sequence(0, 9));
    const ZUN_intArray constructed(11);
    EXPECT_EQ(constructed.GetSize(), 11);
    EXPECT_EQ(constructed.GetCapacity(), 11);
    const ZUN_intArray negative(-3);
    EXPECT_EQ(negative.GetSize(), 0);
    EXPECT_TRUE(negative.IsInline());

    ZUN_intArray sized = ToIntArray({1, 2, 3});
    sized.SetSize(10);
    EXPECT_EQ(sized.GetCapacity(), 10);
    EXPECT_EQ(sized[2], 3);
    sized.SetSize(2);  // shrinking keeps the block
    EXPECT_EQ(sized.GetCapacity(), 10);
    sized.SetSize(-1);
    EXPECT_EQ(sized.GetSize(), 2);
    sized.SetSize(13);
    EXPECT_EQ(sized.GetCapacity(), 13);
    EXPECT_EQ(sized[1], 2);
    sized.Flush();
    EXPECT_EQ(sized.GetSize(), 0);
    EXPECT_EQ(sized.GetCapacity(), 13);

    // Moves take the block and leave the source empty.
    ZUN_intArray source = ToIntArray(Sequence(3, 12));
    const int* block = source.Items();
    ZUN_intArray moved(std::move(source));
    EXPECT_EQ(moved.Items(), block);
    EXPECT_EQ(source.GetSize(), 0);  // NOLINT(bugprone-use-after-move)
    ZUN_intArray target = ToIntArray({1});
    target = std::move(moved);
    EXPECT_EQ(ToVector(target), Sequence(3, 12));
    EXPECT_EQ(moved.GetSize(), 0);  // NOLINT(bugprone-use-after-move)
}

TEST(SmallArrayEntries, IndexOfFindsTheFirstAndRemoveAtClosesTheGap) {
    ZUN_intArray a = ToIntArray({4, 7, 4, 9});
    EXPECT_EQ(a.IndexOf(4), 0);
    EXPECT_EQ(a.IndexOf(9), 3);
    EXPECT_EQ(a.IndexOf(5), -1);
    a.RemoveAt(1);
    EXPECT_EQ(ToVector(a), (std::vector<int>{4, 4, 9}));
    a.RemoveAt(2);
    EXPECT_EQ(ToVector(a), (std::vector<int>{4, 4}));

    // On the heap: every later entry moves down one place, the block is kept.
    ZUN_intArray long_ = ToIntArray(Sequence(0, 20));
    const int* block = long_.Items();
    long_.RemoveAt(5);
    std::vector<int> expected = Sequence(0, 20);
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(ToVector(long_), expected);
    EXPECT_EQ(long_.Items(), block);

    // Pointer entries compare with pointers to const.
    int x = 0, y = 0;
    ZUN_smallArray<int*, 2> pointers;
    pointers.Add(&x);
    pointers.Add(&y);
    const int* wanted = &y;
    EXPECT_EQ(pointers.IndexOf(wanted), 1);
}

TEST(OverflowCheckedProducts, AgreeWithWideArithmetic) {
    std::mt19937 rng(20240611);
    std::vector<std::pair<int, int>> intCases = {
        {65536, 32768}, {46341, 46341}, {46340, 46340}, {-65536, 32768}, {65536, -32769}, {INT_MIN, -1},
        {INT_MIN, 1},   {INT_MAX, 1},   {INT_MAX, -1},  {INT_MAX, 2},    {0, INT_MIN},    {-1, -1}};
    for (int i = 0; i < 2000; ++i) {
        const int bits = std::uniform_int_distribution<int>(1, 31)(rng);
        std::uniform_int_distribution<int> pick(-(1 << (bits - 1)), (1 << (bits - 1)) - 1);
        const int other = std::uniform_int_distribution<int>(1, 31)(rng);
        std::uniform_int_distribution<int> pick2(-(1 << (other - 1)), (1 << (other - 1)) - 1);
        intCases.emplace_back(pick(rng), pick2(rng));
    }
    int overflows = 0;
    for (const auto& [a, b] : intCases) {
        const __int128 exact = static_cast<__int128>(a) * b;
        if (exact >= INT_MIN && exact <= INT_MAX) {
            EXPECT_EQ(ZUN_smulThrowOnOverflow(a, b), static_cast<int>(exact)) << a << " * " << b;
        } else {
            ++overflows;
            EXPECT_EQ(OverflowMessage([&] { ZUN_smulThrowOnOverflow(a, b); }), "ZUN_smulThrowOnOverflow")
                << a << " * " << b;
        }
    }
    EXPECT_GT(overflows, 100);

    std::vector<std::pair<std::int64_t, int>> wideCases = {
        {std::int64_t{1} << 62, 2}, {std::int64_t{1} << 62, -2}, {INT64_MIN, -1}, {INT64_MIN, 1},
        {INT64_MAX, 1},             {-(std::int64_t{1} << 32), INT_MIN}, {std::int64_t{1} << 32, INT_MIN}};
    std::uniform_int_distribution<std::int64_t> wide(INT64_MIN, INT64_MAX);
    std::uniform_int_distribution<int> narrow(INT_MIN, INT_MAX);
    for (int i = 0; i < 2000; ++i) {
        const int shift = std::uniform_int_distribution<int>(0, 62)(rng);
        wideCases.emplace_back(wide(rng) >> shift, narrow(rng) >> std::uniform_int_distribution<int>(0, 30)(rng));
    }
    int wideOverflows = 0;
    for (const auto& [x, b] : wideCases) {
        const __int128 exact = static_cast<__int128>(x) * b;
        const bool fits = exact >= INT64_MIN && exact <= INT64_MAX;
        std::int64_t thrown = x;
        std::int64_t quiet = x;
        const bool quietFits = MulNoOverflow(quiet, b);
        EXPECT_EQ(quietFits, fits) << x << " * " << b;
        if (fits) {
            ZUN_ptrDiffMulThrowOnOverflow(thrown, b);
            EXPECT_EQ(thrown, static_cast<std::int64_t>(exact));
            EXPECT_EQ(quiet, static_cast<std::int64_t>(exact));
        } else {
            ++wideOverflows;
            EXPECT_EQ(OverflowMessage([&] { ZUN_ptrDiffMulThrowOnOverflow(thrown, b); }),
                      "ZUN_ptrDiffMulThrowOnOverflow");
            EXPECT_EQ(thrown, x);
            EXPECT_EQ(quiet, x);
        }
    }
    EXPECT_GT(wideOverflows, 100);

    std::int64_t wideFactor = 3;
    EXPECT_TRUE(MulNoOverflow(wideFactor, std::int64_t{1} << 40));  // the factor itself is 64-bit
    EXPECT_EQ(wideFactor, std::int64_t{3} << 40);
}

TEST(IntArrayRoutines, PermutationsIdentityAndReorder) {
    EXPECT_TRUE(ToIntArray({2, 0, 1}).IsPermutation());
    EXPECT_FALSE(ToIntArray({0, 0, 1}).IsPermutation());
    EXPECT_FALSE(ToIntArray({0, 3, 1}).IsPermutation());
    EXPECT_FALSE(ToIntArray({0, -1}).IsPermutation());
    EXPECT_TRUE(ZUN_intArray().IsPermutation());
    const int values[] = {1, 0, 5};
    EXPECT_TRUE(IsPermutation(values, 2));
    EXPECT_FALSE(IsPermutation(values, 3));
    EXPECT_TRUE(IsPermutation(values, -4));

    EXPECT_TRUE(ZUN_intArray().IsIdentity());
    EXPECT_TRUE(ToIntArray({0, 1, 2}).IsIdentity());
    EXPECT_FALSE(ToIntArray({0, 2, 1}).IsIdentity());
    ZUN_intArray identity = ToIntArray({9, 9});
    identity.SetIdentity(11);
    EXPECT_EQ(ToVector(identity), Sequence(0, 11));
    identity.SetIdentity(-1);
    EXPECT_EQ(identity.GetSize(), 11);

    // Reorder gathers through the order: new[i] = old[order[i]]; bad orders change nothing.
    ZUN_intArray a = ToIntArray({10, 20, 30});
    EXPECT_EQ(a.Reorder(ToIntArray({2, 0, 1})), 0);
    EXPECT_EQ(ToVector(a), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(a.Reorder(ToIntArray({0, 1})), -2);
    EXPECT_EQ(a.Reorder(ToIntArray({0, 0, 1})), -2);
    EXPECT_EQ(ToVector(a), (std::vector<int>{30, 10, 20}));

    ZUN_doubleArray d;
    for (double v : {1.5, 2.5, 3.5}) d.Add(v);
    const int cycle[] = {2, 0, 1};
    EXPECT_EQ(PermuteDoubleArray(d, cycle, 3), 0);
    EXPECT_EQ(d[0], 3.5);
    EXPECT_EQ(d[1], 1.5);
    EXPECT_EQ(d[2], 2.5);
    const int repeated[] = {1, 1, 0};
    EXPECT_EQ(PermuteDoubleArray(d, repeated, 3), -2);
    EXPECT_EQ(PermuteDoubleArray(d, cycle, 2), -2);
    EXPECT_EQ(d[0], 3.5);
    EXPECT_EQ(d[2], 2.5);

    std::mt19937 rng(7);
    for (int trial = 0; trial < 50; ++trial) {
        const int n = std::uniform_int_distribution<int>(1, 20)(rng);
        std::vector<int> old = Sequence(0, n);
        for (int& v : old) v = v * 7 + 3;
        std::vector<int> order = Sequence(0, n);
        std::shuffle(order.begin(), order.end(), rng);
        ZUN_intArray array = ToIntArray(old);
        ASSERT_EQ(array.Reorder(ToIntArray(order)), 0);
        for (int i = 0; i < n; ++i) EXPECT_EQ(array[i], old[order[i]]);
    }
}

TEST(IntArrayRoutines, CoordinateStepsVisitRowMajorOrder) {
    // At either end the step is refused and the coordinates stay.
    ZUN_intArray c = ToIntArray({1, 1});
    EXPECT_EQ(NextCoordinates(c, ToIntArray({2, 2})), -2);
    EXPECT_EQ(ToVector(c), (std::vector<int>{1, 1}));
    c = ToIntArray({0, 0});
    EXPECT_EQ(PreviousCoordinates(c, ToIntArray({2, 2})), -2);
    EXPECT_EQ(ToVector(c), (std::vector<int>{0, 0}));

    std::mt19937 rng(11);
    for (int trial = 0; trial < 30; ++trial) {
        const int dims = std::uniform_int_distribution<int>(1, 5)(rng);
        std::vector<int> sizes(dims);
        for (int& s : sizes) s = std::uniform_int_distribution<int>(1, 4)(rng);
        // The reference order: counting in mixed radix, last position fastest.
        std::vector<std::vector<int>> expected;
        int total = 1;
        for (int s : sizes) total *= s;
        for (int k = 0; k < total; ++k) {
            std::vector<int> digits(dims);
            int rest = k;
            for (int p = dims - 1; p >= 0; --p) {
                digits[p] = rest % sizes[p];
                rest /= sizes[p];
            }
            expected.push_back(digits);
        }
        const ZUN_intArray sizeArray = ToIntArray(sizes);
        ZUN_intArray coords = ToIntArray(std::vector<int>(dims, 0));
        std::vector<std::vector<int>> forward{ToVector(coords)};
        while (NextCoordinates(coords, sizeArray) == 0) forward.push_back(ToVector(coords));
        EXPECT_EQ(forward, expected);
        std::vector<std::vector<int>> backward{ToVector(coords)};
        while (PreviousCoordinates(coords, sizeArray) == 0) backward.push_back(ToVector(coords));
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);
    }
}

}  // namespace
