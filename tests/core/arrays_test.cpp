// Small arrays, coordinate steps, numbered and repaired identifiers, the identifier rule.
#include "core/arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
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
// Short name for the refusal status that most checks in this file expect.
const int R = ZUN_OUT_OF_RANGE;

// Consecutive ints from first; for example, Sequence(3, 4) gives 3, 4, 5, 6. count sizes the
// vector, so it must not be negative.
Ints Sequence(int first, int count) {
    Ints v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = first + i;
    return v;
}

// The entries, with room for each and the inline buffer in use exactly at the inline capacity.
template <typename T, int N>
::testing::AssertionResult Holds(const ZUN_smallArray<T, N>& a, const std::vector<T>& expected) {
    // IsInline must hold exactly when the capacity equals N, so an inline array with a larger
    // capacity, or a heap array at capacity N, fails.
    if (a.GetCapacity() < a.GetSize() || a.IsInline() != (a.GetCapacity() == N))
        return ::testing::AssertionFailure() << "capacity " << a.GetCapacity() << " for " << a.GetSize();
    if (ToVector(a) != expected) return ::testing::AssertionFailure() << "entries differ";
    return ::testing::AssertionSuccess();
}

TEST(SmallArray, SizingCopiesMovesAndEntries) {
    ZUN_intArray grown;
    // Growing one entry at a time checks the entries and the inline rule at every size from 1 to
    // 17.
    for (int i = 0; i < 17; ++i) {
        grown.Add(i);
        ASSERT_TRUE(Holds(grown, Sequence(0, i + 1)));
    }
    ZUN_intArray assigned = ToIntArray({5});
    // Copy-assigning over a one-entry array must replace it with all 17 entries.
    assigned = grown;
    EXPECT_TRUE(Holds(assigned, Sequence(0, 17)));
    // A negative construction size gives an empty array rather than a failure.
    EXPECT_TRUE(Holds(ZUN_intArray(-3), Ints{}));

    // SetSize keeps the leading entries when growing; a negative size is ignored.
    ZUN_intArray sized = ToIntArray({1, 2, 3});
    // Growing to 10 must keep index 2 as 3; the values of the new entries are not checked.
    sized.SetSize(10);
    EXPECT_EQ(sized[2], 3);
    sized.SetSize(2);
    sized.SetSize(-1);
    EXPECT_TRUE(Holds(sized, Ints{1, 2}));
    sized.SetIdentity(0);  // the identity of no entries empties the array
    EXPECT_TRUE(Holds(sized, Ints{}));

    ZUN_intArray source = ToIntArray(Sequence(3, 12));
    // The moved-from source must be left empty, which the next check relies on.
    ZUN_intArray moved(std::move(source));
    EXPECT_EQ(source.GetSize(), 0);  // NOLINT(bugprone-use-after-move)
    ZUN_intArray target = ToIntArray({1});
    // Move-assigning over a one-entry array takes all 12 entries of moved.
    target = std::move(moved);
    EXPECT_TRUE(Holds(target, Sequence(3, 12)));

    ZUN_intArray longer = ToIntArray(Sequence(0, 20));
    // Removing index 5 of 20 shifts the later entries down; the same erase on a std::vector gives
    // the reference.
    longer.RemoveAt(5);
    Ints expected = Sequence(0, 20);
    expected.erase(expected.begin() + 5);
    EXPECT_TRUE(Holds(longer, expected));
}

TEST(IntArrayRoutines, CoordinateStepsVisitRowMajorOrder) {
    ZUN_intArray c = ToIntArray({1, 1});
    EXPECT_EQ(NextCoordinates(c, ToIntArray({2, 2})), R);  // at the end: refused, coordinates kept
    EXPECT_EQ(ToVector(c), (Ints{1, 1}));
    // The fixed seed makes the 30 random shapes the same on every run.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 30; ++trial) {
        // Each trial draws 1 to 5 dimensions of size 1 to 4, so total ranges from 1 to 1024
        // coordinate tuples.
        const int dims = std::uniform_int_distribution<int>(1, 5)(rng);
        Ints sizes(static_cast<size_t>(dims));
        int total = 1;
        for (int& s : sizes) total *= (s = std::uniform_int_distribution<int>(1, 4)(rng));
        // The reference order: counting in mixed radix, last position fastest.
        std::vector<Ints> expected;
        for (int k = 0; k < total; ++k) {
            Ints digits(static_cast<size_t>(dims));
            // Converts k to mixed-radix digits, last position least significant. With sizes {2, 3}
            // and k = 4, position 1 gets 4 % 3 = 1, then rest 4 / 3 = 1 gives position 0 the digit
            // 1 % 2 = 1, so the tuple is {1, 1}.
            for (int p = dims - 1, rest = k; p >= 0; rest /= sizes[p], --p) digits[p] = rest % sizes[p];
            expected.push_back(digits);
        }
        const ZUN_intArray sizeArray = ToIntArray(sizes);
        ZUN_intArray coords = ToIntArray(Ints(static_cast<size_t>(dims), 0));
        std::vector<Ints> forward{ToVector(coords)}, backward;
        while (NextCoordinates(coords, sizeArray) == ZUN_OK) forward.push_back(ToVector(coords));
        backward = {ToVector(coords)};
        while (PreviousCoordinates(coords, sizeArray) == ZUN_OK) backward.push_back(ToVector(coords));
        // The backward walk collects tuples from last to first, so reversing it must give the
        // reference order.
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(ToVector(coords), Ints(static_cast<size_t>(dims), 0));  // refused at the start, kept
    }
}

// Null entries become the marker "<null>", so a null entry and an empty one stay distinguishable
// in comparisons.
Texts Contents(const ZUN_stringArray& a) {
    Texts out;
    for (int i = 0; i < a.GetSize(); ++i) out.push_back(a.GetString(i) != nullptr ? a.GetString(i) : "<null>");
    return out;
}

TEST(IdArray, NumberedIdsAndRepairs) {
    // A prefix too long for the buffer is cut so that the digits still fit.
    const std::string longPrefix(3000, 'p'), longId = std::string(1021, 'p') + "42";
    // Each case gives a prefix, a number and the expected id. A null or empty prefix becomes "x",
    // bad characters become '_', a leading digit is replaced by 'x', and a number of -1 adds no
    // digits; the long prefix keeps 1021 characters ahead of "42".
    const struct { const char* prefix; int number; std::string id; } cases[] = {
        {nullptr, 3, "x3"}, {"", -1, "x"}, {"9 lives", -1, "x_lives"}, {"State", 0, "State0"},
        {"a-b", 2147483647, "a_b2147483647"}, {"\xc3\xa9", 1, "\xc3\xa9" "1"}, {longPrefix.c_str(), 42, longId}};
    for (const auto& c : cases) {
        char out[ZUN_idArray::kNumberedIdCapacity];
        EXPECT_EQ(ZUN_idArray::MakeNumberedId(c.prefix, c.number, out), ZUN_OK);
        EXPECT_EQ(out, c.id);
    }
    // MakeIdsValid repairs each text (a null one like an empty one, to "x") and turns allow-empty off.
    ZUN_idArray source, target;
    // Fill turns allow-empty on (as the naive model below shows), so target starts with one empty
    // entry and the flag set, which MakeIdsValid must clear.
    source.Fill(0);
    for (const char* text : {"ok", "1abc", "a-b", "", "a_b", "ok", static_cast<const char*>(nullptr)})
        source.ZUN_stringArray::Add(text);
    target.Fill(1);
    MakeIdsValid(source, target);
    // Both "ok" entries and both "a_b" entries survive, so MakeIdsValid repairs each text on its
    // own and leaves duplicates in place.
    EXPECT_EQ(Contents(target), (Texts{"ok", "x1abc", "a_b", "x", "a_b", "ok", "x"}));
    EXPECT_FALSE(target.AllowsEmpty());
}

// The identifier array's answers, computed the slow way from plain entries.
struct NaiveIdArray {
    // nullopt stands for a null entry, which must stay distinct from an empty string.
    std::vector<std::optional<std::string>> entries;
    bool allowEmpty = false;

    // Linear search for the first equal entry; a null text and null entries never match.
    int Find(const char* text) const {
        if (text == nullptr) return R;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] && *entries[i] == text) return static_cast<int>(i);
        return R;
    }
    // Empty or null text passes only while allow-empty is on. Otherwise the text must be a valid
    // identifier, and unless i is negative, no entry other than i may hold it; a negative i skips
    // the holder test.
    bool IsValidEntry(const char* text, int i) const {
        if (text == nullptr || *text == '\0') return allowEmpty;
        if (!IsValidIdentifier(text)) return false;
        const int holder = Find(text);
        return i < 0 || holder < 0 || holder == i;
    }
    // The first entry whose text an earlier entry holds.
    int Repeated() const {
        // Find returns the first holder, so an entry whose first holder lies elsewhere is a
        // repeat; for example, {"a", "b", "a"} gives 2.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] && Find(entries[i]->c_str()) != static_cast<int>(i)) return static_cast<int>(i);
        return R;
    }
    bool InRange(int i) const { return i >= 0 && i < static_cast<int>(entries.size()); }
    static std::optional<std::string> Copy(const char* t) { return t ? std::optional<std::string>(t) : std::nullopt; }
    int Set(int i, const char* t) {
        if (!InRange(i)) return R;
        entries[static_cast<size_t>(i)] = Copy(t);
        return 0;
    }
    // Inserting at exactly the size appends; any other index outside the entries is refused.
    int Insert(int i, const char* t) {
        if (i == static_cast<int>(entries.size())) {
            entries.push_back(Copy(t));
            return 0;
        }
        if (!InRange(i)) return R;
        entries.insert(entries.begin() + i, Copy(t));
        return 0;
    }
    int Delete(int i) {
        if (!InRange(i)) return R;
        entries.erase(entries.begin() + i);
        return 0;
    }
};

Texts Contents(const NaiveIdArray& a) {
    Texts out;
    for (const auto& e : a.entries) out.push_back(e ? *e : "<null>");
    return out;
}

// A seeded script of every mutator, copy and assignment over few texts (so
// that duplicates abound); after each step the codes, the entries and every
// look-up agree with the naive model.
TEST(IdArray, RandomScriptAgreesWithANaiveModel) {
    // A small pool with empty, invalid ("1x") and null texts makes duplicates and refusals
    // frequent.
    const char* const pool[] = {"a", "b", "c", "a1", "id0", "id2", "", "1x", nullptr};
    // The fixed seed makes the 4000 steps the same on every run.
    std::mt19937 random(20240613);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    ZUN_idArray array;
    NaiveIdArray model;
    for (int step = 0; step < 4000; ++step) {
        const int size = array.GetSize();
        const char* text = pool[pick(9)];
        // i ranges from -1 to size + 1, so both out-of-range sides and the append position are
        // tried.
        const int i = pick(size + 3) - 1;
        int got = 0, want = 0;
        // Above 10 entries only cases 0 to 9 are drawn, which drops the extra adding cases 10 to
        // 13 and keeps the array from growing without bound.
        switch (pick(size > 10 ? 10 : 14)) {
            case 0: case 10:  // the checked identifier operations
                // The model first decides whether the array must refuse, and only on acceptance
                // changes itself, so want and got are both statuses.
                want = model.IsValidEntry(text, -1) ? model.Insert(static_cast<int>(model.entries.size()), text) : R;
                got = array.Add(text);
                break;
            case 1: case 11:
                want = model.IsValidEntry(text, -1) ? model.Insert(i, text) : R;
                got = array.Insert(i, text);
                break;
            case 2: case 12:
                want = model.IsValidEntry(text, i) ? model.Set(i, text) : R;
                got = array.SetString(i, text);
                break;
            case 3: case 13:  // the unchecked ones, which make duplicates
                want = model.Insert(static_cast<int>(model.entries.size()), text);
                got = array.ZUN_stringArray::Add(text);
                break;
            case 4:
                want = model.Set(i, text);
                got = array.ZUN_stringArray::SetString(i, text);
                break;
            case 5:
                want = model.Delete(i);
                got = array.DeleteString(i);
                break;
            case 6: {
                // RemoveString must delete the first entry holding the text, as the model's Find
                // says.
                const int at = model.Find(text);
                want = at < 0 ? R : model.Delete(at);
                got = array.RemoveString(text);
                break;
            }
            case 7: {
                Ints order = Sequence(0, size);
                std::shuffle(order.begin(), order.end(), random);
                // A shuffled order is sometimes spoiled by repeating its first index. Reorder must
                // then refuse, so the model applies only a true permutation, where entry k takes
                // the old entry order[k].
                if (size > 1 && pick(4) == 0) order[0] = order[1];  // not a permutation
                want = size > 1 && order[0] == order[1] ? R : 0;
                if (want == 0) {
                    auto old = model.entries;
                    for (int k = 0; k < size; ++k) model.entries[static_cast<size_t>(k)] = old[static_cast<size_t>(order[k])];
                }
                got = array.Reorder(ToIntArray(order));
                break;
            }
            case 8: {
                // prefix selects pool entries 0, 3 or 6 ("a", "a1" or ""), and number runs from -1
                // to 2. The model inserts the same id without the identifier check.
                const int prefix = pick(3);
                const int number = pick(4) - 1;
                char id[ZUN_idArray::kNumberedIdCapacity];
                ZUN_idArray::MakeNumberedId(pool[prefix * 3], number, id);
                want = model.Insert(i, id);
                got = array.InsertNumbered(pool[prefix * 3], number, i);
                break;
            }
            case 9:
                switch (pick(5)) {
                    case 0:  // repair, against the model's own first-holder rule
                        // Each entry that fails IsValidEntry at its own index is renamed "id" + k.
                        // The first holder of a text therefore keeps it, and an empty entry
                        // survives only while allow-empty is on.
                        for (size_t k = 0; k < model.entries.size(); ++k) {
                            const auto& e = model.entries[k];
                            if (!model.IsValidEntry(e ? e->c_str() : nullptr, static_cast<int>(k)))
                                model.entries[k] = "id" + std::to_string(k);
                        }
                        array.MakeEntriesValid();
                        break;
                    case 1: {  // copy, then assignment of the copy
                        // Copy construction, assignment from an empty array and then from the copy
                        // must restore every entry and the allow-empty flag.
                        const ZUN_idArray copy(array);
                        array = ZUN_idArray();
                        array = copy;
                        break;
                    }
                    case 2: {
                        // Self-assignment through a reference must leave everything unchanged.
                        const ZUN_idArray& same = array;
                        array = same;
                        break;
                    }
                    case 3:
                        // Fill(-1) keeps the size, empties every entry and turns allow-empty on.
                        model.allowEmpty = true;
                        for (auto& e : model.entries) e = std::string();
                        array.Fill(-1);
                        break;
                    default:
                        // Either 0 to 2 empty entries with allow-empty on, made by Fill, or a
                        // fresh empty array with the flag off.
                        model.entries.clear();
                        model.allowEmpty = pick(2) == 0;
                        if (model.allowEmpty) model.entries.assign(static_cast<size_t>(pick(3)), std::string());
                        if (model.allowEmpty) {
                            array.Fill(static_cast<int>(model.entries.size()));
                        } else {
                            array = ZUN_idArray();
                        }
                        break;
                }
                break;
        }
        SCOPED_TRACE("step " + std::to_string(step));
        // After every step the status, entries, flag, first repeat, every pool look-up, and the
        // validity of every pool text at every index from -1 to size must match the model.
        ASSERT_EQ(got, want);
        ASSERT_EQ(Contents(array), Contents(model));
        ASSERT_EQ(array.AllowsEmpty(), model.allowEmpty);
        ASSERT_EQ(array.FindRepeatedString(), model.Repeated());
        for (const char* probe : pool) {
            ASSERT_EQ(array.FindString(probe), model.Find(probe)) << (probe ? probe : "null");
            for (int at = -1; at <= array.GetSize(); ++at)
                ASSERT_EQ(array.IsValidEntry(probe, at), model.IsValidEntry(probe, at)) << at;
        }
    }

    // Renaming every entry of a long array keeps the index right (the time it
    // takes is measured by bench/id_array_bench.cpp).
    ZUN_idArray many;
    // All 100000 entries are renamed one by one, and each SetString must find its new name free.
    const int count = 100000;
    for (int k = 0; k < count; ++k) many.Add(("s" + std::to_string(k)).c_str());
    for (int k = 0; k < count; ++k) ASSERT_EQ(many.SetString(k, ("t" + std::to_string(k)).c_str()), ZUN_OK);
    // "t8" is held by entry 8, so writing it at 7 is refused.
    EXPECT_EQ(many.SetString(7, "t8"), R);
    EXPECT_EQ(many.FindString("t99999"), count - 1);
    // Old names must be gone from the look-up after renaming.
    EXPECT_EQ(many.FindString("s5"), R);
}

// Every list assigned over every other, short ones (searched entry by entry)
// and long ones (indexed) alike: the target holds the source's texts, finds
// and repeats as a naive search says, and owns its texts.
TEST(StringArray, AssignmentOverEveryShape) {
    using Entries = std::vector<const char*>;
    // The "s3" repeated at index 10 and the trailing null make FindRepeatedString report 10 for
    // this shape.
    const Entries twelve = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s3", nullptr};
    const std::vector<Entries> shapes = {
        {}, {"a"}, {"a", "b"}, {"b", "a"}, {"a", nullptr, "a"}, {nullptr},
        {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"}, twelve,
    };
    auto fill = [](const Entries& entries) {
        ZUN_stringArray array;
        for (const char* text : entries) array.Add(text);
        return array;
    };
    // All 8 shapes over all 8 give 64 assignments, including each shape assigned over an equal
    // one.
    for (const Entries& before : shapes) {
        for (const Entries& after : shapes) {
            ZUN_stringArray target = fill(before);
            ZUN_stringArray source = fill(after);
            target = source;
            // Flushing the source before any check means the target's entries must not depend on
            // the source.
            source.Flush();
            NaiveIdArray model;
            // The model uses unchecked inserts, so it keeps nulls and duplicates just as Add does.
            for (const char* text : after) model.Insert(static_cast<int>(model.entries.size()), text);
            SCOPED_TRACE(std::to_string(before.size()) + " <- " + std::to_string(after.size()));
            ASSERT_EQ(Contents(target), Contents(model));
            EXPECT_EQ(target.FindRepeatedString(), model.Repeated());
            for (const char* probe : {"a", "b", "s3", "s8", "s9", "x"})
                EXPECT_EQ(target.FindString(probe), model.Find(probe)) << probe;
            // Edits after the assignment keep the look-ups right.
            target.Add("a");
            model.Insert(static_cast<int>(model.entries.size()), "a");
            EXPECT_EQ(target.FindString("a"), model.Find("a"));
            // Deleting index 0 shifts every later index down by one, which the following look-ups
            // of "a" and "s3" must reflect.
            EXPECT_EQ(target.DeleteString(0), model.Delete(0));
            EXPECT_EQ(target.FindString("a"), model.Find("a"));
            EXPECT_EQ(target.FindString("s3"), model.Find("s3"));
        }
    }
}

TEST(Identifiers, RuleOverEveryByteAndRepairs) {
    EXPECT_FALSE(IsValidIdentifier(nullptr));
    // A bad byte anywhere, not only first or second, spoils a text.
    for (const char* bad : {"", "a b", "a\xc3\xa9 "}) EXPECT_FALSE(IsValidIdentifier(bad)) << bad;
    EXPECT_TRUE(IsValidIdentifier("\xe2\x82\xac_1"));
    // Each byte from 1 to 255 is classed: letters and every byte of 0x80 and above may lead, and
    // digits and '_' may also follow.
    for (int b = 1; b < 256; ++b) {
        const bool lead = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0x80;
        const bool later = lead || (b >= '0' && b <= '9') || b == '_';
        EXPECT_EQ(IsIdentifierChar(b, true), lead) << b;
        EXPECT_EQ(IsIdentifierChar(b, false), later) << b;
        const char single[] = {static_cast<char>(b), '\0'}, second[] = {'a', static_cast<char>(b), '\0'};
        // A lone byte of 0x80 and above is no UTF-8 character.
        EXPECT_EQ(IsValidIdentifier(single), lead && b < 0x80) << b;
        EXPECT_EQ(IsValidIdentifier(second), later && b < 0x80) << b;
    }
    EXPECT_TRUE(IsIdentifierChar('\xc3', true));  // a plain (possibly signed) char holding a high byte

    // In-place repairs keep the length; RepairIdentifier puts the lead in front
    // instead; MakeIdentifierFromString numbers the text and, unlike the other
    // repairs, turns high bytes into '_' (its result need not be valid: "2_5").
    const struct { const char* in; bool repaired; const char* sameLength; char lead; const char* led; } rows[] = {
        {"9a-b", true, "xa_b", 'x', "x9a_b"},
        {"\xc3\xa9-\xc3\xa9 1", true, "\xc3\xa9_\xc3\xa9_1", 'x', "\xc3\xa9_\xc3\xa9_1"},
        {"ok_1", true, "ok_1", 'x', "ok_1"}, {"", false, "", 'q', "q"}, {"_a", true, "xa", 'x', "x_a"},
        {"-", true, "x", 'n', "n_"}, {"a b c", true, "a_b_c", 'x', "a_b_c"},
        // Each byte outside a UTF-8 character (cut, stray, overlong, surrogate) or of U+FFFE and
        // U+FFFF becomes '_' first; U+FFFD and astral characters stay.
        {"\xff", true, "x", 'x', "x_"}, {"a\xc3", true, "a_", 'x', "a_"},
        {"\xc3\xa9\xe2\x82", true, "\xc3\xa9__", 'x', "\xc3\xa9__"}, {"b\xef\xbf\xbe", true, "b___", 'x', "b___"},
        {"c\xed\xa0\x80", true, "c___", 'x', "c___"}, {"\xc0\xaf", true, "x_", 'x', "x__"},
        {"\xf0\x9f\x98\x80\xff-\xef\xbf\xbd", true, "\xf0\x9f\x98\x80__\xef\xbf\xbd", 'x',
         "\xf0\x9f\x98\x80__\xef\xbf\xbd"}};
    // The in-place buffer form and the std::string form must agree on both flag and result.
    // RepairIdentifier uses the row's lead, so "" gives "q" and "-" gives "n_".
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
    // A null buffer reports that nothing was repaired.
    EXPECT_FALSE(MakeValidIdentifierInPlace(nullptr));
    const struct { const char* in; bool valid; bool changed; const char* utf8; } utf8Rows[] = {
        {"\xf0\x9f\x98\x80", true, false, "\xf0\x9f\x98\x80"}, {"a\xef\xbf\xbd", true, false, "a\xef\xbf\xbd"},
        {"a\xef\xbf\xbf", false, true, "a___"}, {"a\x80" "b", false, true, "a_b"}, {"a b", false, false, "a b"},
        {"\xe4\xb8", false, true, "__"}, {"", false, false, ""}};
    // "a b" is invalid yet unchanged, since ReplaceNonUtf8Bytes touches only bytes outside UTF-8
    // characters and leaves the space.
    for (const auto& row : utf8Rows) {
        std::string text = row.in;
        EXPECT_EQ(IsValidIdentifier(row.in), row.valid) << row.in;
        EXPECT_EQ(ReplaceNonUtf8Bytes(text), row.changed) << row.in;
        EXPECT_EQ(text, row.utf8);
    }
    // Free text: each byte outside a carriable character becomes the Latin-1 character of its number.
    const struct { const char* in; bool changed; const char* latin1; } textRows[] = {
        {"Gr\xf6\xdf" "e", true, "Gr\xc3\xb6\xc3\x9f" "e"}, {"\xc3\xa9t\xc3\xa9", false, "\xc3\xa9t\xc3\xa9"},
        {"a\xc3", true, "a\xc3\x83"}, {"b\xef\xbf\xbe", true, "b\xc3\xaf\xc2\xbf\xc2\xbe"},
        {"\xf0\x9f\x98\x80\x80", true, "\xf0\x9f\x98\x80\xc2\x80"}, {"", false, ""}};
    for (const auto& row : textRows) {
        std::string text = row.in;
        EXPECT_EQ(ReadNonUtf8BytesAsLatin1(text), row.changed) << row.in;
        EXPECT_EQ(text, row.latin1);
    }
    // Valid input comes back unchanged with false. Any other input reports true even when the text
    // ends up the same, as "_a" and "" with -1 do. A number of 0 or more puts "o__" + number +
    // "__" in front, so "low 1" with 3 gives "o__3__low_1".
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
