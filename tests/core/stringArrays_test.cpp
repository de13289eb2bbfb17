#include "core/stringArrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/array_conversions.h"

using velom_test::ToIntArray;

namespace {

// The entries as strings, null entries shown as "<null>".
std::vector<std::string> Contents(const ZUN_stringArray& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.GetSize(); ++i) out.push_back(a.GetString(i) != nullptr ? a.GetString(i) : "<null>");
    return out;
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(StringArray, IndexingAndRangeRefusals) {
    ZUN_stringArray a;
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetString(0), nullptr);
    EXPECT_EQ(a.Add("a"), 0);
    EXPECT_EQ(a.Add(nullptr), 0);
    EXPECT_EQ(a.Add("c"), 0);
    EXPECT_EQ(Contents(a), (Texts{"a", "<null>", "c"}));
    EXPECT_FALSE(a.IsValidIndex(3));
    EXPECT_FALSE(a.IsValidIndex(-1));
    EXPECT_EQ(a.GetString(-1), nullptr);
    EXPECT_EQ(a.GetString(3), nullptr);
    EXPECT_EQ(a.SetString(-1, "x"), -2);
    EXPECT_EQ(a.SetString(3, "x"), -2);
    EXPECT_EQ(a.DeleteString(-1), -2);
    EXPECT_EQ(a.DeleteString(3), -2);
    EXPECT_EQ(a.Insert(-1, "x"), -2);
    EXPECT_EQ(a.Insert(4, "x"), -2);
    EXPECT_EQ(Contents(a), (Texts{"a", "<null>", "c"}));

    EXPECT_EQ(a.SetString(1, "b"), 0);
    EXPECT_EQ(a.SetString(2, nullptr), 0);
    EXPECT_EQ(Contents(a), (Texts{"a", "b", "<null>"}));
    EXPECT_EQ(a.Insert(0, "first"), 0);
    EXPECT_EQ(a.Insert(4, "last"), 0);  // at the size: appended
    EXPECT_EQ(Contents(a), (Texts{"first", "a", "b", "<null>", "last"}));
    EXPECT_EQ(a.DeleteString(1), 0);
    EXPECT_EQ(Contents(a), (Texts{"first", "b", "<null>", "last"}));
    a.Flush();
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(StringArray, StoresCopiesNotCallerPointers) {
    char text[] = "abc";
    ZUN_stringArray a;
    a.Add(text);
    a.Insert(0, text);
    a.Add("z");
    a.SetString(2, text);
    text[0] = 'X';
    EXPECT_EQ(Contents(a), (Texts{"abc", "abc", "abc"}));
    EXPECT_NE(a.GetString(0), text);

    ZUN_stringArray copy(a);
    copy.SetString(0, "changed");
    EXPECT_STREQ(a.GetString(0), "abc");

    ZUN_stringArray assigned;
    assigned.Add("old");
    assigned.Add(nullptr);
    ZUN_stringArray withNull;
    withNull.Add(nullptr);
    withNull.Add("");
    assigned = withNull;
    EXPECT_EQ(Contents(assigned), (Texts{"<null>", ""}));
    assigned = assigned;
    EXPECT_EQ(Contents(assigned), (Texts{"<null>", ""}));
}

TEST(StringArray, FindAndRemove) {
    ZUN_stringArray a;
    a.Add(nullptr);
    a.Add("Abc");
    a.Add("");
    a.Add("abc");
    a.Add("abc");
    EXPECT_EQ(a.FindString("abc"), 3);
    EXPECT_EQ(a.FindString("ABC"), -2);
    EXPECT_EQ(a.FindString(""), 2);  // an empty text, never the null entry
    EXPECT_EQ(a.FindString(nullptr), -2);
    EXPECT_EQ(a.FindString("ab"), -2);

    EXPECT_EQ(a.RemoveString("abc"), 0);
    EXPECT_EQ(Contents(a), (Texts{"<null>", "Abc", "", "abc"}));
    EXPECT_EQ(a.RemoveString("zz"), -2);
    EXPECT_EQ(a.GetSize(), 4);
}

TEST(StringArray, ReorderMovesEntriesOrRefusesUnchanged) {
    ZUN_stringArray a;
    a.Add("a");
    a.Add("b");
    a.Add("c");
    const char* entryA = a.GetString(0);
    EXPECT_EQ(a.Reorder(ToIntArray({2, 0, 1})), 0);
    EXPECT_EQ(Contents(a), (Texts{"c", "a", "b"}));
    EXPECT_EQ(a.GetString(1), entryA);  // the same text moved, not a copy

    for (const ZUN_intArray& bad : {ToIntArray({0, 0, 1}), ToIntArray({0, 1}), ToIntArray({0, 1, 2, 3})}) {
        EXPECT_EQ(a.Reorder(bad), -2);
        EXPECT_EQ(Contents(a), (Texts{"c", "a", "b"}));
    }
    ZUN_stringArray empty;
    EXPECT_EQ(empty.Reorder(ZUN_intArray()), 0);
}

TEST(IdArray, RefusesNonIdentifiersWithMinusTwo) {
    ZUN_idArray ids;
    for (const char* bad : {"1abc", "", "_x"}) {
        EXPECT_EQ(ids.Add(bad), -2) << bad;
        EXPECT_EQ(ids.Insert(0, bad), -2) << bad;
    }
    EXPECT_EQ(ids.Add(nullptr), -2);
    EXPECT_EQ(ids.GetSize(), 0);
    EXPECT_EQ(ids.Add("\x80x"), 0);
    EXPECT_EQ(ids.Add("\xc3\xa9t\xc3\xa9"), 0);
    EXPECT_EQ(ids.Add("A"), 0);
    // Insert at the size goes through the identifier array's own Add.
    EXPECT_EQ(ids.Insert(3, "9"), -2);
    EXPECT_EQ(ids.Insert(3, "B"), 0);
    EXPECT_EQ(Contents(ids), (Texts{"\x80x", "\xc3\xa9t\xc3\xa9", "A", "B"}));

    // Through a plain-array reference the identifier rules still apply.
    ZUN_stringArray& plain = ids;
    EXPECT_EQ(plain.Add("no good"), -2);
    EXPECT_EQ(plain.Insert(4, "no good"), -2);
    EXPECT_EQ(plain.SetString(0, "no good"), -2);
    EXPECT_EQ(ids.GetSize(), 4);

    ZUN_stringArray really;
    EXPECT_EQ(really.Insert(0, "no good"), 0);  // the plain array takes anything
}

TEST(IdArray, DuplicatesRefusedOnlyBySetString) {
    ZUN_idArray ids;
    ids.Add("A");
    ids.Add("B");
    EXPECT_EQ(ids.SetString(1, "A"), -2);
    EXPECT_STREQ(ids.GetString(1), "B");  // the refused call left the entry
    EXPECT_EQ(ids.SetString(0, "A"), 0);
    EXPECT_EQ(ids.SetString(1, "bad id"), -2);
    EXPECT_EQ(ids.SetString(1, ""), -2);
    EXPECT_EQ(ids.SetString(1, nullptr), -2);
    EXPECT_EQ(ids.SetString(5, "C"), -2);  // bad index, checked after the text
    EXPECT_EQ(ids.Add("A"), 0);
    EXPECT_EQ(ids.Insert(0, "B"), 0);
    EXPECT_EQ(Contents(ids), (Texts{"B", "A", "B", "A"}));

    EXPECT_TRUE(ids.IsValidEntry("A", 1));
    EXPECT_FALSE(ids.IsValidEntry("A", 3));
    EXPECT_TRUE(ids.IsValidEntry("A", -1));
    EXPECT_FALSE(ids.IsValidEntry("1C", -1));
    EXPECT_FALSE(ids.IsValidEntry("", 0));
    EXPECT_FALSE(ids.IsValidEntry(nullptr, 0));
}

TEST(IdArray, FillAllowsEmptyEntries) {
    ZUN_idArray ids;
    ids.Add("keep");
    ids.Fill(3);
    EXPECT_TRUE(ids.AllowsEmpty());
    EXPECT_EQ(Contents(ids), (Texts{"", "", ""}));
    EXPECT_EQ(ids.Add(""), 0);
    EXPECT_EQ(ids.Add(nullptr), 0);
    EXPECT_EQ(ids.SetString(0, nullptr), 0);
    EXPECT_EQ(ids.Insert(0, ""), 0);
    EXPECT_EQ(ids.Add("bad one"), -2);  // identifiers are still checked
    EXPECT_TRUE(ids.IsValidEntry("", 2));
    EXPECT_EQ(ids.GetSize(), 6);

    ZUN_idArray named;
    named.Add("a");
    named.Add("b");
    named.Fill(-1);
    EXPECT_EQ(Contents(named), (Texts{"", ""}));

    ZUN_idArray copy(named);
    EXPECT_TRUE(copy.AllowsEmpty());
    ZUN_idArray assigned;
    assigned = named;
    EXPECT_TRUE(assigned.AllowsEmpty());
    EXPECT_EQ(assigned.Add(""), 0);
    assigned = ZUN_idArray();
    EXPECT_FALSE(assigned.AllowsEmpty());
    EXPECT_EQ(assigned.GetSize(), 0);
}

TEST(IdArray, NumberedIds) {
    char out[ZUN_idArray::kNumberedIdCapacity];
    struct Case {
        const char* prefix;
        int number;
        const char* id;
    };
    const Case cases[] = {
        {nullptr, 3, "x3"}, {"", -1, "x"}, {"9 lives", -1, "x_lives"}, {"State", 0, "State0"},
        {"a-b", 2147483647, "a_b2147483647"}, {"\xc3\xa9", 1, "\xc3\xa9" "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZUN_idArray::MakeNumberedId(c.prefix, c.number, out), 0);
        EXPECT_STREQ(out, c.id);
    }
    // A prefix too long for the buffer is cut so that the digits still fit.
    const std::string longPrefix(3000, 'p');
    EXPECT_EQ(ZUN_idArray::MakeNumberedId(longPrefix.c_str(), 42, out), 0);
    EXPECT_EQ(std::string(out), std::string(1021, 'p') + "42");

    ZUN_idArray ids;
    ids.Add("State0");
    EXPECT_EQ(ids.AddNumbered("State", 0), 0);  // no duplicate check
    EXPECT_EQ(ids.InsertNumbered("s t", 5, 0), 0);
    EXPECT_EQ(ids.InsertNumbered("q", 1, 3), 0);
    EXPECT_EQ(ids.InsertNumbered("q", 1, 9), -2);
    EXPECT_EQ(Contents(ids), (Texts{"s_t5", "State0", "State0", "q1"}));
}

TEST(IdArray, MakeEntriesValidAndMakeIdsValid) {
    // Fill a plain array the identifier array would refuse, then copy it in
    // through a base-class assignment.
    ZUN_stringArray raw;
    for (const char* t : {"a", "a", "", "b c"}) raw.Add(t);
    ZUN_idArray ids;
    static_cast<ZUN_stringArray&>(ids) = raw;
    ids.MakeEntriesValid();
    EXPECT_EQ(Contents(ids), (Texts{"a", "id1", "id2", "id3"}));

    ZUN_idArray withEmpty;
    withEmpty.Fill(2);
    withEmpty.SetString(1, "z");
    withEmpty.AddNumbered("1st", -1);
    withEmpty.Add(nullptr);
    withEmpty.ZUN_stringArray::Add("b c");
    withEmpty.ZUN_stringArray::Add("z");
    withEmpty.MakeEntriesValid();
    EXPECT_EQ(Contents(withEmpty), (Texts{"", "z", "xst", "<null>", "id4", "id5"}));

    ZUN_stringArray names;
    for (const char* t : {"ok", "1abc", "a-b", "", "a_b", "ok"}) names.Add(t);
    ZUN_idArray source;
    source.Fill(0);
    static_cast<ZUN_stringArray&>(source) = names;
    ZUN_idArray target;
    target.Fill(1);
    MakeIdsValid(source, target);
    EXPECT_EQ(Contents(target), (Texts{"ok", "x1abc", "a_b", "x", "a_b", "ok"}));
    EXPECT_FALSE(target.AllowsEmpty());

    // A null source entry is repaired like an empty text, to "x".
    ZUN_idArray withNullEntry;
    withNullEntry.Fill(0);
    withNullEntry.Add("n1");
    withNullEntry.Add(nullptr);
    MakeIdsValid(withNullEntry, target);
    EXPECT_EQ(Contents(target), (Texts{"n1", "x"}));
}
