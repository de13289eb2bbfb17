#include "core/identifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Identifiers, RuleOverAsciiAndHighBytes) {
    EXPECT_FALSE(IsValidIdentifier(nullptr));
    // Whole texts: a bad byte anywhere, not only first or second, spoils them.
    for (const char* bad : {"", "a b", "a\xc3\xa9 "}) EXPECT_FALSE(IsValidIdentifier(bad)) << bad;
    for (const char* good : {"A_1", "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac_1", "a__"})
        EXPECT_TRUE(IsValidIdentifier(good)) << good;

    // Every byte value, checked against the rule written out here.
    for (int b = 1; b < 256; ++b) {
        const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        const bool digit = b >= '0' && b <= '9';
        const bool high = b >= 0x80;
        EXPECT_EQ(IsIdentifierChar(b, true), letter || high) << b;
        EXPECT_EQ(IsIdentifierChar(b, false), letter || high || digit || b == '_') << b;
        const char single[] = {static_cast<char>(b), '\0'};
        EXPECT_EQ(IsValidIdentifier(single), letter || high) << b;
        const char later[] = {'a', static_cast<char>(b), '\0'};
        EXPECT_EQ(IsValidIdentifier(later), letter || high || digit || b == '_') << b;
    }
    // A plain (possibly signed) char holding a high byte is still a high byte.
    const char accent = '\xc3';
    EXPECT_TRUE(IsIdentifierChar(accent, true));
}

TEST(Identifiers, Repairs) {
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
