// Small arrays, overflow-checked products, string and identifier arrays, identifier rules.
#include "core/arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/identifiers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "support/array_conversions.h"

using velom_test::ToIntArray;
using velom_test::ToVector;

namespace {

using Ints = std::vector<int>;
using Texts = std::vector<std::string>;
const int R = ZUN_OUT_OF_RANGE;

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
    const struct { int firstA, countA, firstB, countB; } rows[] = {
        {1, 3, 7, 5}, {7, 5, 1, 3}, {1, 3, 100, 20}, {100, 20, 1, 3}, {0, 9, 50, 30}, {0, 0, 5, 8}, {4, 1, 60, 12}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.countA << " <-> " << row.countB);
        ZUN_intArray a = ToIntArray(Sequence(row.firstA, row.countA));
        ZUN_intArray b = ToIntArray(Sequence(row.firstB, row.countB));
        const int capacityA = a.GetCapacity(), capacityB = b.GetCapacity();
        swap(a, b);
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
    ZUN_intArray assigned = ToIntArray({5});
    assigned = grown;
    EXPECT_TRUE(Holds(assigned, Sequence(0, 17)));
    EXPECT_TRUE(Holds(ZUN_intArray(grown), Sequence(0, 17)));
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

    ZUN_intArray source = ToIntArray(Sequence(3, 12));
    ZUN_intArray moved(std::move(source));
    EXPECT_EQ(source.GetSize(), 0);  // NOLINT(bugprone-use-after-move)
    ZUN_intArray target = ToIntArray({1});
    target = std::move(moved);
    EXPECT_TRUE(Holds(target, Sequence(3, 12)));
    EXPECT_EQ(moved.GetSize(), 0);  // NOLINT(bugprone-use-after-move)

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
            const bool fitsInt = exact >= INT_MIN && exact <= INT_MAX;
            int product = 0;
            const std::string message =
                OverflowMessage([&] { product = ZUN_smulThrowOnOverflow(static_cast<int>(x), b); });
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
    EXPECT_EQ(a.Reorder(ToIntArray({0, 1})), R);
    EXPECT_EQ(a.Reorder(ToIntArray({0, 0, 1})), R);
    EXPECT_EQ(ToVector(a), (Ints{10, 20, 30}));
    ZUN_doubleArray d = velom_test::ToDoubleArray({1.5, 2.5, 3.5});
    const int cycle[] = {2, 0, 1}, repeated[] = {1, 1, 0};
    EXPECT_EQ(PermuteDoubleArray(d, cycle, 3), ZUN_OK);
    EXPECT_EQ(PermuteDoubleArray(d, repeated, 3), R);
    EXPECT_EQ(PermuteDoubleArray(d, cycle, 2), R);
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
    ZUN_intArray c = ToIntArray({1, 1});
    EXPECT_EQ(NextCoordinates(c, ToIntArray({2, 2})), R);  // at the end: refused, coordinates kept
    EXPECT_EQ(ToVector(c), (Ints{1, 1}));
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
        std::vector<Ints> forward{ToVector(coords)}, backward;
        while (NextCoordinates(coords, sizeArray) == ZUN_OK) forward.push_back(ToVector(coords));
        backward = {ToVector(coords)};
        while (PreviousCoordinates(coords, sizeArray) == ZUN_OK) backward.push_back(ToVector(coords));
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(ToVector(coords), Ints(static_cast<size_t>(dims), 0));  // refused at the start, kept
    }
}

// ---- string and identifier arrays ----

Texts Contents(const ZUN_stringArray& a) {
    Texts out;
    for (int i = 0; i < a.GetSize(); ++i) out.push_back(a.GetString(i) != nullptr ? a.GetString(i) : "<null>");
    return out;
}

ZUN_stringArray Plain(const std::vector<const char*>& texts) {
    ZUN_stringArray a;
    for (const char* t : texts) a.Add(t);
    return a;
}

// One call on a copy of an array: its status and the entries afterwards.
template <typename Array>
struct Row {
    const char* name;
    std::function<int(Array&)> call;
    int status;
    Texts after;
};

#define ARRAY_CALL(expression) #expression, [&](auto& a) { return (expression); }

template <typename Array>
void ExpectRows(const Array& start, const std::vector<Row<Array>>& rows) {
    for (const Row<Array>& row : rows) {
        SCOPED_TRACE(row.name);
        Array a = start;
        EXPECT_EQ(row.call(a), row.status);
        EXPECT_EQ(Contents(a), row.after);
    }
}

TEST(StringArray, EditsFindsAndRefusals) {
    const ZUN_stringArray start = Plain({"a", nullptr, "c"});
    const Texts same = {"a", "<null>", "c"};
    ExpectRows<ZUN_stringArray>(start, {
        {ARRAY_CALL(a.SetString(-1, "x")), R, same}, {ARRAY_CALL(a.SetString(3, "x")), R, same},
        {ARRAY_CALL(a.DeleteString(-1)), R, same}, {ARRAY_CALL(a.DeleteString(3)), R, same},
        {ARRAY_CALL(a.Insert(-1, "x")), R, same}, {ARRAY_CALL(a.Insert(4, "x")), R, same},
        {ARRAY_CALL(a.SetString(1, "b")), ZUN_OK, {"a", "b", "c"}},
        {ARRAY_CALL(a.SetString(2, nullptr)), ZUN_OK, {"a", "<null>", "<null>"}},
        {ARRAY_CALL(a.Insert(0, "first")), ZUN_OK, {"first", "a", "<null>", "c"}},
        {ARRAY_CALL(a.Insert(3, "last")), ZUN_OK, {"a", "<null>", "c", "last"}},
        {ARRAY_CALL(a.RemoveString("a")), ZUN_OK, {"<null>", "c"}}, {ARRAY_CALL(a.DeleteString(1)), ZUN_OK, {"a", "c"}},
        {ARRAY_CALL(a.DeleteString(2)), ZUN_OK, {"a", "<null>"}},
        {ARRAY_CALL(a.Reorder(ToIntArray({2, 0, 1}))), ZUN_OK, {"c", "a", "<null>"}},
        {ARRAY_CALL(a.Reorder(ToIntArray({0, 0, 1}))), R, same}, {ARRAY_CALL(a.Reorder(ToIntArray({0, 1}))), R, same},
        {ARRAY_CALL(a.Reorder(ToIntArray({0, 1, 2, 3}))), R, same}, {ARRAY_CALL((a.Flush(), ZUN_OK)), ZUN_OK, {}}});
    EXPECT_EQ(ZUN_stringArray().GetString(0), nullptr);
    EXPECT_EQ(start.GetString(-1), nullptr);
    EXPECT_EQ(start.GetString(3), nullptr);
    EXPECT_FALSE(start.IsValidIndex(3));
    EXPECT_FALSE(start.IsValidIndex(-1));
    EXPECT_TRUE(start.IsValidIndex(2));
    ZUN_stringArray empty;
    EXPECT_EQ(empty.Reorder(ZUN_intArray()), ZUN_OK);
    ZUN_stringArray moved = Plain({"a", "b"});
    const char* entryA = moved.GetString(0);
    moved.Reorder(ToIntArray({1, 0}));
    EXPECT_EQ(moved.GetString(1), entryA);  // the same text moved, not a copy

    // Find: exact and case-sensitive, an empty text never matching the null entry.
    const ZUN_stringArray found = Plain({nullptr, "Abc", "", "abc", "abc"});
    const struct { const char* text; int index; } finds[] = {
        {"abc", 3}, {"ABC", R}, {"", 2}, {nullptr, R}, {"ab", R}};
    for (const auto& f : finds) EXPECT_EQ(found.FindString(f.text), f.index) << (f.text ? f.text : "(null)");
    ExpectRows<ZUN_stringArray>(found, {
        {ARRAY_CALL(a.RemoveString("abc")), ZUN_OK, {"<null>", "Abc", "", "abc"}},
        {ARRAY_CALL(a.RemoveString("zz")), R, {"<null>", "Abc", "", "abc", "abc"}},
        {ARRAY_CALL(a.RemoveString(nullptr)), R, {"<null>", "Abc", "", "abc", "abc"}}});

    // Entries are copies: changing the caller's text, or a copy of the array, leaves them.
    char text[] = "abc";
    ZUN_stringArray copies;
    copies.Add(text);
    copies.Insert(0, text);
    copies.Add("z");
    copies.SetString(2, text);
    text[0] = 'X';
    EXPECT_EQ(Contents(copies), (Texts{"abc", "abc", "abc"}));
    ZUN_stringArray copy(copies);
    copy.SetString(0, "changed");
    EXPECT_STREQ(copies.GetString(0), "abc");
    ZUN_stringArray assigned = Plain({"old", nullptr});
    assigned = Plain({nullptr, ""});
    assigned = assigned;
    EXPECT_EQ(Contents(assigned), (Texts{"<null>", ""}));
}

TEST(IdArray, IdentifierAndDuplicateRules) {
    // Add and Insert refuse non-identifiers (also through a plain-array
    // reference, and at the size, where Insert hands over to Add) but not
    // duplicates; SetString refuses both, the text checked before the index.
    ZUN_idArray start;
    for (const char* id : {"\x80x", "\xc3\xa9t\xc3\xa9", "A"}) ASSERT_EQ(start.Add(id), ZUN_OK) << id;
    const Texts same = {"\x80x", "\xc3\xa9t\xc3\xa9", "A"};
    ExpectRows<ZUN_idArray>(start, {
        {ARRAY_CALL(a.Add("1abc")), R, same}, {ARRAY_CALL(a.Add("")), R, same}, {ARRAY_CALL(a.Add("_x")), R, same},
        {ARRAY_CALL(a.Add(nullptr)), R, same}, {ARRAY_CALL(a.Insert(0, "1abc")), R, same},
        {ARRAY_CALL(a.Insert(0, "")), R, same}, {ARRAY_CALL(a.Insert(3, "9")), R, same},
        {ARRAY_CALL(static_cast<ZUN_stringArray&>(a).Add("no good")), R, same},
        {ARRAY_CALL(static_cast<ZUN_stringArray&>(a).Insert(3, "no good")), R, same},
        {ARRAY_CALL(static_cast<ZUN_stringArray&>(a).SetString(0, "no good")), R, same},
        {ARRAY_CALL(a.SetString(1, "A")), R, same}, {ARRAY_CALL(a.SetString(1, "bad id")), R, same},
        {ARRAY_CALL(a.SetString(1, "")), R, same}, {ARRAY_CALL(a.SetString(1, nullptr)), R, same},
        {ARRAY_CALL(a.SetString(5, "C")), R, same}, {ARRAY_CALL(a.SetString(2, "A")), ZUN_OK, same},
        {ARRAY_CALL(a.Insert(3, "B")), ZUN_OK, {"\x80x", "\xc3\xa9t\xc3\xa9", "A", "B"}},
        {ARRAY_CALL(a.Add("A")), ZUN_OK, {"\x80x", "\xc3\xa9t\xc3\xa9", "A", "A"}},
        {ARRAY_CALL(a.Insert(0, "A")), ZUN_OK, {"A", "\x80x", "\xc3\xa9t\xc3\xa9", "A"}}});
    ZUN_stringArray really;
    EXPECT_EQ(really.Insert(0, "no good"), ZUN_OK);  // the plain array takes anything
    const struct { const char* text; int index; bool valid; } entries[] = {
        {"A", 2, true}, {"A", 0, false}, {"A", -1, true}, {"1C", -1, false}, {"", 0, false}, {nullptr, 0, false}};
    for (const auto& e : entries) EXPECT_EQ(start.IsValidEntry(e.text, e.index), e.valid) << e.index;

    // Fill switches empty entries on; identifiers are still checked; copies keep the switch.
    ZUN_idArray ids;
    ids.Add("keep");
    ids.Fill(3);
    EXPECT_EQ(Contents(ids), (Texts{"", "", ""}));
    EXPECT_EQ(ids.Add(""), ZUN_OK);
    EXPECT_EQ(ids.Add(nullptr), ZUN_OK);
    EXPECT_EQ(ids.SetString(0, nullptr), ZUN_OK);
    EXPECT_EQ(ids.Insert(0, ""), ZUN_OK);
    EXPECT_EQ(ids.Add("bad one"), R);
    EXPECT_TRUE(ids.IsValidEntry("", 2));
    EXPECT_EQ(ids.GetSize(), 6);
    ZUN_idArray named;
    named.Add("a");
    named.Add("b");
    named.Fill(-1);
    EXPECT_EQ(Contents(named), (Texts{"", ""}));
    ZUN_idArray emptied = named;
    emptied.Fill(0);
    EXPECT_EQ(emptied.GetSize(), 0);
    ZUN_idArray copy(named), assigned;
    EXPECT_TRUE(copy.AllowsEmpty());
    assigned = named;
    EXPECT_EQ(assigned.Add(""), ZUN_OK);
    assigned = ZUN_idArray();
    EXPECT_FALSE(assigned.AllowsEmpty());
    EXPECT_EQ(assigned.GetSize(), 0);
}

TEST(IdArray, NumberedIdsAndRepairs) {
    // A prefix too long for the buffer is cut so that the digits still fit.
    const std::string longPrefix(3000, 'p'), longId = std::string(1021, 'p') + "42";
    const struct { const char* prefix; int number; std::string id; } cases[] = {
        {nullptr, 3, "x3"}, {"", -1, "x"}, {"9 lives", -1, "x_lives"}, {"State", 0, "State0"},
        {"a-b", 2147483647, "a_b2147483647"}, {"\xc3\xa9", 1, "\xc3\xa9" "1"}, {longPrefix.c_str(), 42, longId}};
    for (const auto& c : cases) {
        char out[ZUN_idArray::kNumberedIdCapacity];
        EXPECT_EQ(ZUN_idArray::MakeNumberedId(c.prefix, c.number, out), ZUN_OK);
        EXPECT_EQ(out, c.id);
    }
    ZUN_idArray ids;
    ids.Add("State0");
    EXPECT_EQ(ids.AddNumbered("State", 0), ZUN_OK);  // no duplicate check
    EXPECT_EQ(ids.InsertNumbered("s t", 5, 0), ZUN_OK);
    EXPECT_EQ(ids.InsertNumbered("q", 1, 3), ZUN_OK);
    EXPECT_EQ(ids.InsertNumbered("q", 1, 9), R);
    EXPECT_EQ(Contents(ids), (Texts{"s_t5", "State0", "State0", "q1"}));

    // Entries the identifier array would refuse, copied in through a base-class
    // assignment, become "id<index>"; empty ones stay while allow-empty is on.
    ZUN_idArray fixed, withEmpty;
    static_cast<ZUN_stringArray&>(fixed) = Plain({"a", "a", "", "b c"});
    fixed.MakeEntriesValid();
    EXPECT_EQ(Contents(fixed), (Texts{"a", "id1", "id2", "id3"}));
    withEmpty.Fill(2);
    withEmpty.SetString(1, "z");
    withEmpty.AddNumbered("1st", -1);
    withEmpty.Add(nullptr);
    withEmpty.ZUN_stringArray::Add("b c");
    withEmpty.ZUN_stringArray::Add("z");
    withEmpty.MakeEntriesValid();
    EXPECT_EQ(Contents(withEmpty), (Texts{"", "z", "xst", "<null>", "id4", "id5"}));

    // MakeIdsValid repairs each text (a null one like an empty one, to "x") and turns allow-empty off.
    ZUN_idArray source, target, withNullEntry;
    source.Fill(0);
    static_cast<ZUN_stringArray&>(source) = Plain({"ok", "1abc", "a-b", "", "a_b", "ok"});
    target.Fill(1);
    MakeIdsValid(source, target);
    EXPECT_EQ(Contents(target), (Texts{"ok", "x1abc", "a_b", "x", "a_b", "ok"}));
    EXPECT_FALSE(target.AllowsEmpty());
    withNullEntry.Fill(0);
    withNullEntry.Add("n1");
    withNullEntry.Add(nullptr);
    MakeIdsValid(withNullEntry, target);
    EXPECT_EQ(Contents(target), (Texts{"n1", "x"}));
}

// ---- identifier rule and repairs ----

TEST(Identifiers, RuleOverEveryByteAndRepairs) {
    EXPECT_FALSE(IsValidIdentifier(nullptr));
    // A bad byte anywhere, not only first or second, spoils a text.
    for (const char* bad : {"", "a b", "a\xc3\xa9 "}) EXPECT_FALSE(IsValidIdentifier(bad)) << bad;
    EXPECT_TRUE(IsValidIdentifier("\xe2\x82\xac_1"));
    for (int b = 1; b < 256; ++b) {
        const bool lead = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0x80;
        const bool later = lead || (b >= '0' && b <= '9') || b == '_';
        EXPECT_EQ(IsIdentifierChar(b, true), lead) << b;
        EXPECT_EQ(IsIdentifierChar(b, false), later) << b;
        const char single[] = {static_cast<char>(b), '\0'}, second[] = {'a', static_cast<char>(b), '\0'};
        EXPECT_EQ(IsValidIdentifier(single), lead) << b;
        EXPECT_EQ(IsValidIdentifier(second), later) << b;
    }
    EXPECT_TRUE(IsIdentifierChar('\xc3', true));  // a plain (possibly signed) char holding a high byte

    // In-place repairs keep the length; RepairIdentifier puts the lead in front
    // instead; MakeIdentifierFromString numbers the text and, unlike the other
    // repairs, turns high bytes into '_' (its result need not be valid: "2_5").
    const struct { const char* in; bool repaired; const char* sameLength; char lead; const char* led; } rows[] = {
        {"9a-b", true, "xa_b", 'x', "x9a_b"},
        {"\xc3\xa9-\xc3\xa9 1", true, "\xc3\xa9_\xc3\xa9_1", 'x', "\xc3\xa9_\xc3\xa9_1"},
        {"ok_1", true, "ok_1", 'x', "ok_1"}, {"", false, "", 'q', "q"}, {"_a", true, "xa", 'x', "x_a"},
        {"-", true, "x", 'n', "n_"}, {"a b c", true, "a_b_c", 'x', "a_b_c"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in);
        std::string text = row.in, led = row.in;
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        EXPECT_EQ(MakeValidIdentifierInPlace(buffer.data()), row.repaired);
        EXPECT_STREQ(buffer.data(), row.sameLength);
        EXPECT_EQ(MakeValidIdentifier(text), row.repaired);
        EXPECT_EQ(text, row.sameLength);
        RepairIdentifier(led, row.lead);
        EXPECT_EQ(led, row.led);
    }
    EXPECT_FALSE(MakeValidIdentifierInPlace(nullptr));
    const struct { const char* in; int number; bool changed; const char* out; } numbered[] = {
        {"low 1", 3, true, "o__3__low_1"}, {"2.5", -1, true, "2_5"}, {"2.5", 0, true, "o__0__2_5"},
        {"\xc3\xa9-1", -1, true, "___1"}, {"", 2, true, "o__2__"}, {"", -1, true, ""}, {"_a", -1, true, "_a"},
        {"valid", 7, false, "valid"}, {"\xc3\xa9t\xc3\xa9", 1, false, "\xc3\xa9t\xc3\xa9"}};
    for (const auto& c : numbered) {
        std::string text = c.in;
        EXPECT_EQ(MakeIdentifierFromString(text, c.number), c.changed) << '"' << c.in << '"';
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
    }
}

}  // namespace
