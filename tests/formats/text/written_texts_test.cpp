// What the text writers write reads back as it was, or is refused before the
// file is touched: Netica's user properties, and ids longer than a reader
// keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/text/format_checks.h"
#include "network/header.h"
#include "network/submodels.h"

using namespace formats_test;

namespace {

// The node "A" of a one-node network written to .dne, read back: its property
// named name.
struct NeticaProperty {
    const char* why;
    std::string name;
    std::string value;
};

const NeticaProperty kNeticaProperties[] = {
    {"57 characters once moved the closing quote down", "p", std::string(57, 'v')},
    {"a longer value once held the indentation", "p", std::string(200, 'v')},
    {"a quote once left the string open", "p", "say \"hi\""},
    {"a last backslash once escaped the closing quote", "p", "C:\\dir\\"},
    {"a backslash and n once read as a line feed", "p", "a\\nb"},
    {"a line feed once read as blanks", "p", "one\ntwo"},
    {"a carriage return was dropped", "p", "one\r\ntwo\r"},
    {"a tab", "p", "a\tb"},
    {"57 letters of name once gave the value trailing blanks", std::string(57, 'n'), "value"},
    {"65 letters of name once lost the property", std::string(65, 'n'), "value"},
    {"300 letters of name and value", std::string(300, 'n'), std::string(300, 'v') + "\\\""},
};

void ExpectPropertyReadsBack(const NeticaProperty& row) {
    ZUN_network original;
    const int a = original.AddNode(ZUN_CPT, "A");
    original.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(original.GetNode(a)->Header().Properties().SetProperty(row.name.c_str(), row.value.c_str()), ZUN_OK);
    const TempFile file("", ".dne");
    ASSERT_EQ(original.WriteFile(file.Path()), ZUN_OK);
    const std::string line = row.name + " = \"";
    const size_t at = file.Content().find(line);
    ASSERT_NE(at, std::string::npos) << file.Content();
    EXPECT_EQ(file.Content().find('\n', at), file.Content().find("\";\n", at) + 2) << file.Content();

    ZUN_network back;
    ASSERT_EQ(back.ReadFile(file.Path()), ZUN_OK);
    EXPECT_EQ(Messages(back), Strings()) << file.Content();
    ASSERT_EQ(back.GetNumberOfNodes(), 2) << file.Content();
    const ZUN_propertyList& properties = back.GetNode(back.FindNode("A"))->Header().Properties();
    ASSERT_EQ(properties.GetNumberOfProperties(), 1) << file.Content();
    EXPECT_EQ(properties.GetPropertyName(0), row.name);
    EXPECT_EQ(properties.GetPropertyValue(0), row.value) << file.Content();
}

}  // namespace

// Each user property is written on one line, its value escaped as titles and
// comments are, so every byte of its name and value reads back.
TEST(NeticaWriter, UserPropertiesReadBackByteForByte) {
    for (const NeticaProperty& row : kNeticaProperties) {
        SCOPED_TRACE(row.why);
        ExpectPropertyReadsBack(row);
    }
}

namespace {

constexpr size_t kLongest = 10210;  // the most of a text the text formats keep
const std::string kTooLong = std::string(kLongest + 1, 'q');
const std::string kShown = std::string(40, 'q') + "...";

// Where a network holds an id of the given text.
struct IdSlot {
    const char* name;
    std::function<void(ZUN_network&, const std::string&)> set;
    std::string refusal;  // for kTooLong
};

// A network of two chance nodes A -> B, with a submodel S and a property P on
// the network and B.
void BuildSlotNetwork(ZUN_network& network) {
    ASSERT_EQ(network.Header().SetId("Net"), ZUN_OK);
    const int a = network.AddNode(ZUN_CPT, "A"), b = network.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(network.AddArc(a, b), ZUN_OK);
    ASSERT_GE(network.Submodels().CreateSubmodel(ZUN_SUBMODEL_HANDLE_BIT, "S"), 0);
    ASSERT_EQ(network.Properties().SetProperty("P", "v"), ZUN_OK);
    ASSERT_EQ(network.GetNode(b)->Header().Properties().SetProperty("P", "v"), ZUN_OK);
}

const std::string kTail = " of " + std::to_string(kLongest + 1) + " bytes, and the text formats keep at most " +
                          std::to_string(kLongest) + " bytes of one, so the file would not read back";

const IdSlot kNodeId = {
    "node id", [](ZUN_network& n, const std::string& id) { n.GetNode(n.FindNode("A"))->Header().SetId(id.c_str()); },
    "-2 Node '" + kShown + "' has an id" + kTail};
const IdSlot kStateId = {"state id",
                         [](ZUN_network& n, const std::string& id) {
                             n.GetNode(n.FindNode("A"))->GetDefinition()->RenameOutcome(1, id.c_str());
                         },
                         "-2 State 1 of node 'A' has an id" + kTail};
const IdSlot kNodeProperty = {"node property name",
                              [](ZUN_network& n, const std::string& id) {
                                  n.GetNode(n.FindNode("B"))->Header().Properties().SetProperty(id.c_str(), "v");
                              },
                              "-2 Property '" + kShown + "' of node 'B' has a name" + kTail};
const IdSlot kNetworkId = {"network id", [](ZUN_network& n, const std::string& id) { n.Header().SetId(id.c_str()); },
                           "-2 The network has an id" + kTail};
const IdSlot kNetworkProperty = {
    "network property name", [](ZUN_network& n, const std::string& id) { n.Properties().SetProperty(id.c_str(), "v"); },
    "-2 Property '" + kShown + "' of the network has a name" + kTail};
const IdSlot kSubmodelId = {"submodel id",
                            [](ZUN_network& n, const std::string& id) {
                                n.Submodels().GetSubmodel(n.Submodels().FindSubmodel("S"))->Header().SetId(id.c_str());
                            },
                            "-2 Submodel '" + kShown + "' has an id" + kTail};

// The id slots each text format writes.
const struct IdFormat {
    const char* extension;
    std::vector<IdSlot> slots;
} kIdFormats[] = {
    {".zun", {kNodeId, kStateId, kNodeProperty, kNetworkId, kNetworkProperty, kSubmodelId}},
    {".dne", {kNodeId, kStateId, kNodeProperty, kNetworkId}},
    {".net", {kNodeId, kStateId, kNodeProperty}},
    {".dsc", {kNodeId, kStateId}},
    {".erg", {kNodeId, kStateId}},
};

void ExpectLongestIdReadsBack(const char* extension, const IdSlot& slot) {
    ZUN_network longest;
    BuildSlotNetwork(longest);
    const std::string id = std::string(kLongest - 2, 'q') + "\xc3\xa9";  // a last character of two bytes
    ASSERT_EQ(id.size(), kLongest);
    slot.set(longest, id);
    const TempFile file("", extension);
    ASSERT_EQ(longest.WriteFile(file.Path()), ZUN_OK) << longest.Logger().GetLastErrorMessage();
    ZUN_network back;
    ASSERT_EQ(back.ReadFile(file.Path()), ZUN_OK);
    EXPECT_EQ(Messages(back), Strings());
    EXPECT_NE(file.Content().find(id), std::string::npos);
    if (slot.name == kNodeId.name) {
        EXPECT_GE(back.FindNode(id.c_str()), 0);
    } else if (slot.name == kStateId.name) {
        EXPECT_EQ(StatesOf(back, "A")[1], id);
    }
}

}  // namespace

// An id of the longest length a reader keeps is written and reads back whole;
// one byte more is refused before the file is opened, naming its holder and its
// length, and the old file is kept.
TEST(TextWriters, IdsLongerThanAReaderKeepsAreRefused) {
    for (const IdFormat& format : kIdFormats) {
        for (const IdSlot& slot : format.slots) {
            SCOPED_TRACE(std::string(format.extension) + " " + slot.name);
            ExpectLongestIdReadsBack(format.extension, slot);
            ZUN_network tooLong;
            BuildSlotNetwork(tooLong);
            slot.set(tooLong, kTooLong);
            ExpectWriteRefused(tooLong, format.extension, {slot.refusal});
        }
    }
}
