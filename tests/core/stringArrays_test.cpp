/*
 * Tests the plain string array and the identifier array built on it. Most cases are rows:
 * ExpectRows copies a start array, runs one call on the copy, and compares the returned status and
 * the resulting entries. Other checks cover stored copies, copy and assignment, identifier and
 * duplicate rules, the allow-empty mode that Fill switches on, numbered identifiers, and repairing
 * entries that were loaded through the base class.
 */
#include "core/stringArrays.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "support/array_conversions.h"

using velom_test::ToIntArray;

namespace {

using Texts = std::vector<std::string>;

// The entries as strings, null entries shown as "<null>".
Texts Contents(const ZUN_stringArray& a) {
    Texts out;
    // Loops up to GetSize, so an empty array gives an empty vector, which the Flush row compares
    // against {}.
    for (int i = 0; i < a.GetSize(); ++i) out.push_back(a.GetString(i) != nullptr ? a.GetString(i) : "<null>");
    return out;
}

// Passes each text to Add as given, null included, so arrays with null entries can be built.
ZUN_stringArray Plain(const std::vector<const char*>& texts) {
    ZUN_stringArray a;
    for (const char* t : texts) a.Add(t);
    return a;
}

// One call on a copy of an array: its status and the entries afterwards.
// ARRAY_CALL names the call by its own text, made on the copy a.
#define ARRAY_CALL(expression) #expression, [&](auto& a) { return (expression); }

// call receives the copy by reference. It edits the array in place and returns a status that is
// compared with status.
template <typename Array>
struct Row {
    const char* name;
    std::function<int(Array&)> call;
    int status;
    Texts after;
};

template <typename Array>
void ExpectRows(const Array& start, const std::vector<Row<Array>>& rows) {
    for (const Row<Array>& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from its own copy of start, so an edit made by one row never reaches the
        // next. This also runs the array's copy constructor for every row.
        Array a = start;
        EXPECT_EQ(row.call(a), row.status);
        EXPECT_EQ(Contents(a), row.after);
    }
}

}  // namespace

TEST(StringArray, EditsFindsAndRefusals) {
    const ZUN_stringArray start = Plain({"a", nullptr, "c"});
    const Texts same = {"a", "<null>", "c"};
    const int R = ZUN_OUT_OF_RANGE;
    // With three entries, SetString and DeleteString take indices 0 to 2, while Insert also takes
    // 3, which appends. Reorder places old entry order[k] at position k: {2, 0, 1} gives c, a,
    // null. A repeated index or a wrong length is refused. Every refusal leaves the entries
    // untouched.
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
    // Reading outside the array gives nullptr instead of an error status, even on an empty array.
    EXPECT_EQ(ZUN_stringArray().GetString(0), nullptr);
    EXPECT_EQ(start.GetString(-1), nullptr);
    EXPECT_EQ(start.GetString(3), nullptr);
    EXPECT_FALSE(start.IsValidIndex(3));
    EXPECT_FALSE(start.IsValidIndex(-1));
    EXPECT_TRUE(start.IsValidIndex(2));
    ZUN_stringArray empty;
    EXPECT_EQ(empty.Reorder(ZUN_intArray()), ZUN_OK);
    ZUN_stringArray moved = Plain({"a", "b"});
    // The pointer is kept so the check below can show that Reorder moves the stored text rather
    // than copying it.
    const char* entryA = moved.GetString(0);
    moved.Reorder(ToIntArray({1, 0}));
    EXPECT_EQ(moved.GetString(1), entryA);  // the same text moved, not a copy

    // Find: exact and case-sensitive, an empty text never matching the null entry.
    const ZUN_stringArray found = Plain({nullptr, "Abc", "", "abc", "abc"});
    // With "abc" at 3 and 4, the answer is 3, the first match. A miss returns ZUN_OUT_OF_RANGE.
    const struct { const char* text; int index; } finds[] = {
        {"abc", 3}, {"ABC", ZUN_OUT_OF_RANGE}, {"", 2}, {nullptr, ZUN_OUT_OF_RANGE}, {"ab", ZUN_OUT_OF_RANGE}};
    for (const auto& f : finds) EXPECT_EQ(found.FindString(f.text), f.index) << (f.text ? f.text : "(null)");
    // Only the first match is removed, so one "abc" stays at the end.
    ExpectRows<ZUN_stringArray>(found, {
        {ARRAY_CALL(a.RemoveString("abc")), ZUN_OK, {"<null>", "Abc", "", "abc"}},
        {ARRAY_CALL(a.RemoveString("zz")), R, {"<null>", "Abc", "", "abc", "abc"}},
        {ARRAY_CALL(a.RemoveString(nullptr)), R, {"<null>", "Abc", "", "abc", "abc"}}});
}

TEST(StringArray, StoresCopiesNotCallerPointers) {
    char text[] = "abc";
    ZUN_stringArray a;
    a.Add(text);
    a.Insert(0, text);
    a.Add("z");
    a.SetString(2, text);
    // Changing the caller's buffer after Add, Insert and SetString must not reach the stored
    // entries.
    text[0] = 'X';
    EXPECT_EQ(Contents(a), (Texts{"abc", "abc", "abc"}));
    EXPECT_NE(a.GetString(0), text);
    ZUN_stringArray copy(a);
    copy.SetString(0, "changed");
    EXPECT_STREQ(a.GetString(0), "abc");
    ZUN_stringArray assigned = Plain({"old", nullptr});
    assigned = Plain({nullptr, ""});
    // Self-assignment must leave the entries intact.
    assigned = assigned;
    EXPECT_EQ(Contents(assigned), (Texts{"<null>", ""}));
}

TEST(IdArray, IdentifierAndDuplicateRules) {
    // Add and Insert refuse non-identifiers (also through a plain-array
    // reference, and at the size, where Insert hands over to Add) but not
    // duplicates; SetString refuses both, the text checked before the index.
    ZUN_idArray start;
    // A text starting with byte 0x80 counts as an identifier here.
    for (const char* id : {"\x80x", "\xc3\xa9t\xc3\xa9", "A"}) ASSERT_EQ(start.Add(id), ZUN_OK) << id;
    const Texts same = {"\x80x", "\xc3\xa9t\xc3\xa9", "A"};
    const int R = ZUN_OUT_OF_RANGE;
    // SetString(2, "A") is accepted although "A" is present, because the only copy is the entry
    // being replaced. SetString(1, "A") is refused as a duplicate. Calls made through a
    // ZUN_stringArray& still apply the identifier rules.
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

    // The index is the position the text would take. A match at that same position is not a
    // duplicate, and -1 skips the duplicate check, leaving only the identifier rules.
    const struct { const char* text; int index; bool valid; } entries[] = {
        {"A", 2, true}, {"A", 0, false}, {"A", -1, true}, {"1C", -1, false}, {"", 0, false}, {nullptr, 0, false}};
    for (const auto& e : entries) EXPECT_EQ(start.IsValidEntry(e.text, e.index), e.valid) << e.index;
}

TEST(IdArray, FillAllowsEmptyEntries) {
    ZUN_idArray ids;
    ids.Add("keep");
    // Fill replaces the one entry with three empty ones and turns allow-empty on. After that, ""
    // and null are accepted, giving 3 + 3 = 6 entries.
    ids.Fill(3);
    EXPECT_TRUE(ids.AllowsEmpty());
    EXPECT_EQ(Contents(ids), (Texts{"", "", ""}));
    EXPECT_EQ(ids.Add(""), ZUN_OK);
    EXPECT_EQ(ids.Add(nullptr), ZUN_OK);
    EXPECT_EQ(ids.SetString(0, nullptr), ZUN_OK);
    EXPECT_EQ(ids.Insert(0, ""), ZUN_OK);
    EXPECT_EQ(ids.Add("bad one"), ZUN_OUT_OF_RANGE);  // identifiers are still checked
    EXPECT_TRUE(ids.IsValidEntry("", 2));
    EXPECT_EQ(ids.GetSize(), 6);

    ZUN_idArray named;
    named.Add("a");
    named.Add("b");
    // A negative count keeps the current size of 2 and blanks each entry. Fill(0) empties the
    // array.
    named.Fill(-1);
    EXPECT_EQ(Contents(named), (Texts{"", ""}));
    ZUN_idArray emptied = named;
    emptied.Fill(0);
    EXPECT_EQ(emptied.GetSize(), 0);
    ZUN_idArray copy(named), assigned;
    EXPECT_TRUE(copy.AllowsEmpty());
    // Copying and assigning carry the allow-empty mode along. Assigning a fresh array turns it off
    // again.
    assigned = named;
    EXPECT_TRUE(assigned.AllowsEmpty());
    EXPECT_EQ(assigned.Add(""), ZUN_OK);
    assigned = ZUN_idArray();
    EXPECT_FALSE(assigned.AllowsEmpty());
    EXPECT_EQ(assigned.GetSize(), 0);
}

TEST(IdArray, NumberedIdsAndRepairs) {
    // A prefix too long for the buffer is cut so that the digits still fit.
    const std::string longPrefix(3000, 'p'), longId = std::string(1021, 'p') + "42";
    // A null prefix becomes "x", and number -1 adds no digits. A leading digit is replaced by x
    // and a space or hyphen by an underscore. The 3000-character prefix is cut to 1021 characters
    // so that "42" still fits.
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
    // "s t" becomes "s_t5" at index 0. Index 3 equals the size and appends; index 9 is refused.
    EXPECT_EQ(ids.InsertNumbered("s t", 5, 0), ZUN_OK);
    EXPECT_EQ(ids.InsertNumbered("q", 1, 3), ZUN_OK);
    EXPECT_EQ(ids.InsertNumbered("q", 1, 9), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Contents(ids), (Texts{"s_t5", "State0", "State0", "q1"}));

    // Entries the identifier array would refuse, copied in through a base-class
    // assignment, become "id<index>"; empty ones stay while allow-empty is on.
    ZUN_idArray fixed, withEmpty;
    // The base-class assignment skips the checks. MakeEntriesValid then renames the repeated "a",
    // the empty text and "b c" as "id" followed by their indices 1, 2 and 3.
    static_cast<ZUN_stringArray&>(fixed) = Plain({"a", "a", "", "b c"});
    fixed.MakeEntriesValid();
    EXPECT_EQ(Contents(fixed), (Texts{"a", "id1", "id2", "id3"}));
    withEmpty.Fill(2);
    withEmpty.SetString(1, "z");
    withEmpty.AddNumbered("1st", -1);
    withEmpty.Add(nullptr);
    withEmpty.ZUN_stringArray::Add("b c");
    withEmpty.ZUN_stringArray::Add("z");
    // Allow-empty is on from Fill(2), so "" and the null entry stay. "b c" and the repeated "z"
    // become id4 and id5.
    withEmpty.MakeEntriesValid();
    EXPECT_EQ(Contents(withEmpty), (Texts{"", "z", "xst", "<null>", "id4", "id5"}));

    // MakeIdsValid repairs each text (a null one like an empty one, to "x") and turns allow-empty off.
    ZUN_idArray source, target, withNullEntry;
    source.Fill(0);
    // Fill(0) turns allow-empty on before the base-class assignment loads the raw texts.
    static_cast<ZUN_stringArray&>(source) = Plain({"ok", "1abc", "a-b", "", "a_b", "ok"});
    target.Fill(1);
    // Each text is repaired on its own: "1abc" gets an x prefix, "-" becomes "_", and "" becomes
    // "x". The resulting duplicates, "a_b" and "ok", are kept, and the target's allow-empty from
    // Fill(1) is cleared.
    MakeIdsValid(source, target);
    EXPECT_EQ(Contents(target), (Texts{"ok", "x1abc", "a_b", "x", "a_b", "ok"}));
    EXPECT_FALSE(target.AllowsEmpty());
    withNullEntry.Fill(0);
    withNullEntry.Add("n1");
    withNullEntry.Add(nullptr);
    // The target's six earlier entries are replaced, not appended to, and the null entry becomes
    // "x".
    MakeIdsValid(withNullEntry, target);
    EXPECT_EQ(Contents(target), (Texts{"n1", "x"}));
}
