// Headers, property lists, documentation lists and screen attributes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "network/header.h"

namespace {

std::vector<std::pair<std::string, std::string>> Entries(const ZUN_propertyList& list) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < list.GetNumberOfProperties(); ++i)
        entries.emplace_back(list.GetPropertyName(i), list.GetPropertyValue(i) ? list.GetPropertyValue(i) : "<null>");
    return entries;
}

using Entry = std::pair<std::string, std::string>;

// The screen attribute fields in declaration order.
std::vector<int> Fields(const ZUN_visualAttributes& a) {
    return {a.centerX, a.centerY, a.width, a.height, a.color, a.selectionColor, a.font, a.fontColor,
            a.borderThickness, a.borderColor, a.barChartShown, a.barChartWidth, a.barChartHeight};
}

}  // namespace

TEST(Header, IdRuleNameCommentAndCopies) {
    ZUN_header header("Start");
    EXPECT_STREQ(header.GetId(), "Start");
    EXPECT_STREQ(header.GetName(), "Start");
    EXPECT_EQ(header.GetComment(), nullptr);

    EXPECT_EQ(header.SetId("1abc"), -30);
    EXPECT_STREQ(header.GetId(), "Start");
    EXPECT_EQ(header.SetId(""), -30);
    EXPECT_EQ(header.SetId(nullptr), -30);
    EXPECT_EQ(header.SetId("a b"), -30);
    EXPECT_EQ(header.SetId("_a"), -30);
    EXPECT_STREQ(header.GetId(), "Start");
    EXPECT_EQ(header.SetId("node_7B"), 0);
    EXPECT_STREQ(header.GetId(), "node_7B");
    EXPECT_EQ(header.SetId("\x80\x90\xff"), 0);  // bytes above 0x7f (UTF-8 letters) pass unexamined
    EXPECT_STREQ(header.GetId(), "\x80\x90\xff");
    // The name did not follow the id.
    EXPECT_STREQ(header.GetName(), "Start");

    header.SetIdUnchecked("9 lives");
    EXPECT_STREQ(header.GetId(), "9 lives");
    EXPECT_EQ(header.SetName("Display name"), 0);
    EXPECT_EQ(header.SetComment("a comment"), 0);

    const ZUN_header copy(header);
    EXPECT_STREQ(copy.GetId(), "9 lives");
    EXPECT_STREQ(copy.GetName(), "Display name");
    EXPECT_STREQ(copy.GetComment(), "a comment");
    EXPECT_NE(copy.GetComment(), header.GetComment());  // own texts

    EXPECT_EQ(header.SetComment(nullptr), 0);
    EXPECT_EQ(header.GetComment(), nullptr);
    const ZUN_header nullCopy(header);
    EXPECT_EQ(nullCopy.GetComment(), nullptr);

    const ZUN_header fromNull(nullptr);
    EXPECT_EQ(fromNull.GetId(), nullptr);
    EXPECT_EQ(fromNull.GetName(), nullptr);
}

TEST(PropertyList, OrderUniquenessAndRefusals) {
    ZUN_propertyList list;
    EXPECT_EQ(list.FindProperty("a"), -2);
    EXPECT_EQ(list.FindProperty(nullptr), -2);
    EXPECT_EQ(list.SetProperty("a", "1"), 0);
    EXPECT_EQ(list.SetProperty("b", "2"), 0);
    EXPECT_EQ(list.SetProperty("a", "3"), 0);  // moves a to the end
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", "2"}, {"a", "3"}}));
    EXPECT_EQ(list.FindProperty("a"), 1);
    EXPECT_EQ(list.FindProperty("A"), -2);  // case-sensitive

    EXPECT_EQ(list.SetProperty("has blank", "x"), -2);
    EXPECT_EQ(list.SetProperty("", "x"), -2);
    EXPECT_EQ(list.SetProperty(nullptr, "x"), -2);
    EXPECT_EQ(list.SetProperty("2nd", "x"), -2);
    EXPECT_EQ(list.GetNumberOfProperties(), 2);

    EXPECT_EQ(list.SetValue(0, "20"), 0);
    EXPECT_EQ(list.SetValue(2, "x"), -2);
    EXPECT_EQ(list.SetValue(-1, "x"), -2);
    EXPECT_EQ(list.DeleteProperty(5), -2);
    EXPECT_EQ(list.DeleteProperty(1), 0);
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", "20"}}));
    EXPECT_EQ(list.GetPropertyName(1), nullptr);
    EXPECT_EQ(list.GetPropertyValue(-1), nullptr);

    // A null value is kept as null.
    EXPECT_EQ(list.SetProperty("c", nullptr), 0);
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", "20"}, {"c", "<null>"}}));

    ZUN_propertyList copy(list);
    list.Flush();
    EXPECT_EQ(list.GetNumberOfProperties(), 0);
    EXPECT_EQ(Entries(copy), (std::vector<Entry>{{"b", "20"}, {"c", "<null>"}}));
}

TEST(PropertyList, IntegerValues) {
    ZUN_propertyList list;
    list.SetProperty("twelve", "12");
    list.SetProperty("negative", "-7");
    list.SetProperty("suffixed", "12a");
    list.SetProperty("empty", "");
    list.SetProperty("spaced", " 5");
    list.SetProperty("trailing", "5 ");
    list.SetProperty("real", "1.5");
    list.SetProperty("none", nullptr);
    EXPECT_EQ(list.GetPropertyInt("twelve", 99), 12);
    EXPECT_EQ(list.GetPropertyInt("negative", 99), -7);
    EXPECT_EQ(list.GetPropertyInt("suffixed", 99), 99);
    EXPECT_EQ(list.GetPropertyInt("empty", 99), 0);  // strtol consumes the whole empty text
    EXPECT_EQ(list.GetPropertyInt("spaced", 99), 5);
    EXPECT_EQ(list.GetPropertyInt("trailing", 99), 99);
    EXPECT_EQ(list.GetPropertyInt("real", 99), 99);
    EXPECT_EQ(list.GetPropertyInt("none", 99), 99);
    EXPECT_EQ(list.GetPropertyInt("absent", 99), 99);
    EXPECT_EQ(list.GetPropertyInt("", 42), 42);
    EXPECT_EQ(list.GetPropertyInt(nullptr, 42), 42);
}

TEST(Documentation, ItemsInOrderWithBadIndices) {
    ZUN_documentation doc;
    EXPECT_EQ(doc.Add("Manual", "http://x/manual"), 0);
    EXPECT_EQ(doc.Add("Manual", "file:///second"), 0);  // titles need not be unique
    EXPECT_EQ(doc.Insert(0, "Intro", "intro.txt"), 0);
    EXPECT_EQ(doc.Insert(3, "Last", "last.txt"), 0);  // index == count appends
    EXPECT_EQ(doc.Insert(5, "Beyond", "x"), -2);
    EXPECT_EQ(doc.Insert(-1, "Before", "x"), -2);
    ASSERT_EQ(doc.GetCount(), 4);
    const char* titles[] = {"Intro", "Manual", "Manual", "Last"};
    const char* paths[] = {"intro.txt", "http://x/manual", "file:///second", "last.txt"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(doc.GetTitle(i), titles[i]);
        EXPECT_STREQ(doc.GetPath(i), paths[i]);
    }
    EXPECT_EQ(doc.FindTitle("Manual"), 1);
    EXPECT_EQ(doc.FindTitle("manual"), -2);
    EXPECT_EQ(doc.FindTitle(nullptr), -2);
    EXPECT_EQ(doc.SetTitle(3, "Final"), 0);
    EXPECT_EQ(doc.SetPath(3, "final.txt"), 0);
    EXPECT_EQ(doc.SetTitle(4, "x"), -2);
    EXPECT_EQ(doc.SetPath(-1, "x"), -2);
    EXPECT_EQ(doc.Delete(1), 0);
    EXPECT_EQ(doc.Delete(3), -2);
    ASSERT_EQ(doc.GetCount(), 3);
    EXPECT_STREQ(doc.GetTitle(1), "Manual");
    EXPECT_STREQ(doc.GetPath(1), "file:///second");
    EXPECT_STREQ(doc.GetTitle(2), "Final");
    EXPECT_STREQ(doc.GetPath(2), "final.txt");
    EXPECT_EQ(doc.GetTitle(3), nullptr);
    doc.Flush();
    EXPECT_EQ(doc.GetCount(), 0);
}

TEST(VisualAttributes, InitialValuesAndFillUnset) {
    const int u = static_cast<int>(0x80000001u);
    ZUN_visualAttributes own;
    EXPECT_EQ(Fields(own), (std::vector<int>{0, 0, 0, 0, u, u, u, u, u, u, 0, u, u}));

    ZUN_visualAttributes defaults{500, 600, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 1, 0xbb0000, 1, 120, 80};
    own.centerX = 10;
    own.height = 50;
    own.color = 0x123456;
    own.fontColor = 0x00ff00;
    own.barChartHeight = 7;
    EXPECT_EQ(own.FillUnset(defaults), 0);
    // The centre is never touched; the bar chart flag is always taken.
    EXPECT_EQ(Fields(own),
              (std::vector<int>{10, 0, 76, 50, 0x123456, 0xbbbbbb, 1, 0x00ff00, 1, 0xbb0000, 1, 120, 7}));

    // The bar chart flag follows the defaults even back to off.
    defaults.barChartShown = 0;
    own.FillUnset(defaults);
    EXPECT_EQ(own.barChartShown, 0);
}
