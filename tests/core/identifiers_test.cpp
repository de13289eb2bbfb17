#include "core/identifiers.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(Identifiers, SameLengthRepairs) {
    char text[] = "9a-b";
    EXPECT_TRUE(MakeValidIdentifierInPlace(text));
    EXPECT_STREQ(text, "xa_b");
    char high[] = "\xc3\xa9-\xc3\xa9 1";
    EXPECT_TRUE(MakeValidIdentifierInPlace(high));
    EXPECT_STREQ(high, "\xc3\xa9_\xc3\xa9_1");
    char empty[] = "";
    EXPECT_FALSE(MakeValidIdentifierInPlace(empty));
    EXPECT_FALSE(MakeValidIdentifierInPlace(nullptr));

    std::string s = "9a-b";
    EXPECT_TRUE(MakeValidIdentifier(s));
    EXPECT_EQ(s, "xa_b");
    std::string valid = "ok_1";
    EXPECT_TRUE(MakeValidIdentifier(valid));
    EXPECT_EQ(valid, "ok_1");
    std::string nothing;
    EXPECT_FALSE(MakeValidIdentifier(nothing));
    EXPECT_EQ(nothing, "");
}

TEST(Identifiers, RepairIdentifierPutsLeadInFront) {
    struct Case {
        const char* in;
        char lead;
        const char* out;
    };
    const Case cases[] = {
        {"_a", 'x', "x_a"}, {"", 'q', "q"}, {"ok", 'x', "ok"}, {"-", 'n', "n_"}, {"9a-b", 'x', "x9a_b"},
        {"\xc3\xa9-1", 'x', "\xc3\xa9_1"}, {"a b c", 'x', "a_b_c"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        RepairIdentifier(text, c.lead);
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
    }
}

TEST(Identifiers, MakeIdentifierFromStringNumbersAndFlattensHighBytes) {
    struct Case {
        const char* in;
        int number;
        bool changed;
        const char* out;
    };
    const Case cases[] = {
        {"low 1", 3, true, "o__3__low_1"},
        {"2.5", -1, true, "2_5"},
        {"2.5", 0, true, "o__0__2_5"},
        {"\xc3\xa9-1", -1, true, "___1"},  // unlike the other repairs, high bytes become '_'
        {"", 2, true, "o__2__"},
        {"", -1, true, ""},
        {"_a", -1, true, "_a"},
        {"valid", 7, false, "valid"},
        {"\xc3\xa9t\xc3\xa9", 1, false, "\xc3\xa9t\xc3\xa9"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(MakeIdentifierFromString(text, c.number), c.changed) << '"' << c.in << '"';
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
    }
    std::string stillInvalid = "2.5";
    MakeIdentifierFromString(stillInvalid, -1);
    EXPECT_FALSE(IsValidIdentifier(stillInvalid.c_str()));
}
