// Headers, property lists, documentation lists and screen attributes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "network_test_util.h"

using namespace network_test;

namespace {

using Entry = std::pair<std::string, std::string>;

// Flattens a property list into (name, value) pairs in index order so a whole list can be checked
// with one vector comparison; a null value is turned into the text "<null>" because a std::string
// cannot be built from a null pointer.
std::vector<Entry> Entries(const ZUN_propertyList& list) {
    std::vector<Entry> entries;
    for (int i = 0; i < list.GetNumberOfProperties(); ++i)
        entries.emplace_back(list.GetPropertyName(i), list.GetPropertyValue(i) ? list.GetPropertyValue(i) : "<null>");
    return entries;
}

// Same flattening for documentation items as (title, path) pairs in index order; unlike the
// property version it has no guard for null texts, so it suits only items whose title and path are
// set.
std::vector<Entry> Entries(const ZUN_documentation& doc) {
    std::vector<Entry> entries;
    for (int i = 0; i < doc.GetCount(); ++i) entries.emplace_back(doc.GetTitle(i), doc.GetPath(i));
    return entries;
}

}  // namespace

// The id and the name start out as the same text, but later id changes must leave the name alone
// and copies must carry all three texts.
TEST(Header, IdRuleNameCommentAndCopies) {
    ZUN_header header("Start");
    EXPECT_STREQ(header.GetName(), "Start");
    EXPECT_EQ(header.GetComment(), nullptr);
    // Five refusals: a leading digit, the empty text, null, an inner blank and a leading
    // underscore; each returns ZUN_ILLEGAL_IDENTIFIER and leaves the previous id in place.
    for (const char* bad : {"1abc", "", static_cast<const char*>(nullptr), "a b", "_a"}) {
        EXPECT_EQ(header.SetId(bad), ZUN_ILLEGAL_IDENTIFIER) << (bad ? bad : "<null>");
        EXPECT_STREQ(header.GetId(), "Start");
    }
    // Letters, digits and an underscore after the first letter are accepted.
    EXPECT_EQ(header.SetId("node_7B"), ZUN_OK);
    EXPECT_STREQ(header.GetId(), "node_7B");
    EXPECT_EQ(header.SetId("\x80\x90\xff"), ZUN_OK);  // bytes above 0x7f (UTF-8 letters) pass unexamined
    EXPECT_STREQ(header.GetId(), "\x80\x90\xff");
    EXPECT_STREQ(header.GetName(), "Start");  // the name did not follow the id

    // The unchecked setter bypasses the identifier rule, so an id the checked setter would refuse
    // still goes in and must survive the copy unchanged.
    header.SetIdUnchecked("9 lives");
    EXPECT_EQ(header.SetName("Display name"), ZUN_OK);
    EXPECT_EQ(header.SetComment("a comment"), ZUN_OK);
    const ZUN_header copy(header);
    EXPECT_STREQ(copy.GetId(), "9 lives");
    EXPECT_STREQ(copy.GetName(), "Display name");
    EXPECT_STREQ(copy.GetComment(), "a comment");
    // Different pointers show the copy holds its own comment text rather than sharing the source's
    // buffer.
    EXPECT_NE(copy.GetComment(), header.GetComment());  // own texts

    EXPECT_EQ(header.SetComment(nullptr), ZUN_OK);
    EXPECT_EQ(header.GetComment(), nullptr);
    // A null comment stays null through a copy; it does not become an empty text.
    EXPECT_EQ(ZUN_header(header).GetComment(), nullptr);
    // Building from null leaves both the id and the name null.
    const ZUN_header fromNull(nullptr);
    EXPECT_EQ(fromNull.GetId(), nullptr);
    EXPECT_EQ(fromNull.GetName(), nullptr);
}

TEST(PropertyList, OrderUniquenessRefusalsAndIntegerValues) {
    ZUN_propertyList list;
    // The braced list is evaluated left to right, so the calls run in the order written. Tracing
    // it: a=1 and b=2 go in, and setting a again to 3 moves it behind b, so a is found at index 1.
    // Names that are empty, null, hold a blank or start with a digit are refused with
    // ZUN_OUT_OF_RANGE.
    ExpectCodes({{"find in empty", list.FindProperty("a"), ZUN_OUT_OF_RANGE},
                 {"find null", list.FindProperty(nullptr), ZUN_OUT_OF_RANGE},
                 {"set a", list.SetProperty("a", "1"), ZUN_OK},
                 {"set b", list.SetProperty("b", "2"), ZUN_OK},
                 {"set a again", list.SetProperty("a", "3"), ZUN_OK},  // moves a to the end
                 {"find a", list.FindProperty("a"), 1},
                 {"find A", list.FindProperty("A"), ZUN_OUT_OF_RANGE},  // case-sensitive
                 {"blank", list.SetProperty("has blank", "x"), ZUN_OUT_OF_RANGE},
                 {"empty", list.SetProperty("", "x"), ZUN_OUT_OF_RANGE},
                 {"null", list.SetProperty(nullptr, "x"), ZUN_OUT_OF_RANGE},
                 {"digit", list.SetProperty("2nd", "x"), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", "2"}, {"a", "3"}}));
    // With two entries, index 2 equals the count and is refused, as is -1; deleting index 1
    // removes a.
    ExpectCodes({{"value 0", list.SetValue(0, "20"), ZUN_OK},
                 {"value 2", list.SetValue(2, "x"), ZUN_OUT_OF_RANGE},
                 {"value -1", list.SetValue(-1, "x"), ZUN_OUT_OF_RANGE},
                 {"delete 5", list.DeleteProperty(5), ZUN_OUT_OF_RANGE},
                 {"delete 1", list.DeleteProperty(1), ZUN_OK}});
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", "20"}}));
    // Getters with a bad index return null instead of failing.
    EXPECT_EQ(list.GetPropertyName(1), nullptr);
    EXPECT_EQ(list.GetPropertyValue(-1), nullptr);
    EXPECT_EQ(list.SetProperty("c", nullptr), ZUN_OK);  // a null value is kept as null
    // The copy is taken before Flush, so its two entries show it does not share storage with the
    // emptied source.
    ZUN_propertyList copy(list);
    list.Flush();
    EXPECT_EQ(list.GetNumberOfProperties(), 0);
    EXPECT_EQ(Entries(copy), (std::vector<Entry>{{"b", "20"}, {"c", "<null>"}}));

    // Integer values: the whole text must be a number (strtol takes the empty text as 0).
    const std::pair<const char*, int> values[] = {{"12", 12}, {"-7", -7}, {"12a", 99}, {"", 0}, {" 5", 5},
                                                  {"5 ", 99}, {"1.5", 99}, {nullptr, 99}};
    // Each value goes under a fresh name p0, p1, … taken from the current count, so no name
    // repeats. Where the text is not wholly a number ("12a", "5 ", "1.5" or null), the caller's
    // default of 99 comes back. A leading blank is accepted, as strtol allows, so " 5" gives 5.
    ZUN_propertyList ints;
    for (const auto& [text, expected] : values) {
        const std::string name = "p" + std::to_string(ints.GetNumberOfProperties());
        ints.SetProperty(name.c_str(), text);
        EXPECT_EQ(ints.GetPropertyInt(name.c_str(), 99), expected) << (text ? text : "<null>");
    }
    // An absent, empty or null name yields the default.
    EXPECT_EQ(ints.GetPropertyInt("absent", 99), 99);
    EXPECT_EQ(ints.GetPropertyInt("", 42), 42);
    EXPECT_EQ(ints.GetPropertyInt(nullptr, 42), 42);
}

TEST(Documentation, ItemsInOrderWithBadIndices) {
    ZUN_documentation doc;
    // Trace: two "Manual" items are added, "Intro" goes in at 0, and an insert at index 3 (the
    // count) appends "Last". Index 5 is past the count and -1 is negative, so both are refused.
    ExpectCodes({{"add", doc.Add("Manual", "http://x/manual"), ZUN_OK},
                 {"add same title", doc.Add("Manual", "file:///second"), ZUN_OK},  // titles need not be unique
                 {"insert 0", doc.Insert(0, "Intro", "intro.txt"), ZUN_OK},
                 {"insert at count", doc.Insert(3, "Last", "last.txt"), ZUN_OK},  // appends
                 {"insert 5", doc.Insert(5, "Beyond", "x"), ZUN_OUT_OF_RANGE},
                 {"insert -1", doc.Insert(-1, "Before", "x"), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(Entries(doc), (std::vector<Entry>{{"Intro", "intro.txt"}, {"Manual", "http://x/manual"},
                                                {"Manual", "file:///second"}, {"Last", "last.txt"}}));
    // FindTitle returns the first match, index 1, and compares case-sensitively. With four items,
    // index 4 is refused. Deleting 1 leaves three items, so deleting 3 is out of range.
    ExpectCodes({{"find", doc.FindTitle("Manual"), 1},
                 {"find lower", doc.FindTitle("manual"), ZUN_OUT_OF_RANGE},
                 {"find null", doc.FindTitle(nullptr), ZUN_OUT_OF_RANGE},
                 {"title 3", doc.SetTitle(3, "Final"), ZUN_OK},
                 {"path 3", doc.SetPath(3, "final.txt"), ZUN_OK},
                 {"title 4", doc.SetTitle(4, "x"), ZUN_OUT_OF_RANGE},
                 {"path -1", doc.SetPath(-1, "x"), ZUN_OUT_OF_RANGE},
                 {"delete 1", doc.Delete(1), ZUN_OK},
                 {"delete 3", doc.Delete(3), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(Entries(doc),
              (std::vector<Entry>{{"Intro", "intro.txt"}, {"Manual", "file:///second"}, {"Final", "final.txt"}}));
    EXPECT_EQ(doc.GetTitle(3), nullptr);
    doc.Flush();
    EXPECT_EQ(doc.GetCount(), 0);
}

TEST(VisualAttributes, InitialValuesAndFillUnset) {
    // Shorthand so the expected field vectors stay readable.
    const int u = kUnset;
    ZUN_visualAttributes own;
    // A fresh object has 0 in the first four fields and the eleventh, and kUnset everywhere else.
    EXPECT_EQ(Fields(own), (std::vector<int>{0, 0, 0, 0, u, u, u, u, u, u, 0, u, u}));
    // Thirteen values in the same field order that Fields reports.
    ZUN_visualAttributes defaults{500, 600, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 1, 0xbb0000, 1, 120, 80};
    own.centerX = 10, own.height = 50, own.color = 0x123456, own.fontColor = 0x00ff00, own.barChartHeight = 7;
    // Trace: the first two fields keep 10 and 0 despite defaults 500 and 600. The third, still 0,
    // takes 76. The values set here (50, 0x123456, 0x00ff00, 7) stay. Every other field takes its
    // default, and the eleventh becomes 1.
    EXPECT_EQ(own.FillUnset(defaults), ZUN_OK);
    // The centre is never touched; the bar chart flag is always taken, even back to off.
    EXPECT_EQ(Fields(own), (std::vector<int>{10, 0, 76, 50, 0x123456, 0xbbbbbb, 1, 0x00ff00, 1, 0xbb0000, 1, 120, 7}));
    // Turning the default's flag off and filling again shows the flag follows the defaults in both
    // directions.
    defaults.barChartShown = 0;
    own.FillUnset(defaults);
    EXPECT_EQ(own.barChartShown, 0);
}
