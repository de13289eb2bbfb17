// Multi-attribute utility nodes in the XML network format: weights written as
// "mau" and expression tables as "maux" come back equal, and the faults of a
// "maux" element are reported with their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "defs/mau.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Dereferences the definition of the node found by id; the cast to a reference throws
// std::bad_cast if that definition is not a ZUN_mau.
ZUN_mau& MauOf(ZUN_network& net, const char* id) {
    return dynamic_cast<ZUN_mau&>(*net.GetNode(net.FindNode(id))->GetDefinition());
}

// Copies every item of the weight table into a vector, so the tables of two networks can be
// compared with == exactly, element by element, with no tolerance.
std::vector<double> WeightsOf(ZUN_network& net, const char* id) {
    const ZUN_doubleMatrix& weights = *MauOf(net, id).GetTable();
    return std::vector<double>(weights.GetItems(), weights.GetItems() + weights.GetSize());
}

// D (decision, 3 choices); U1 and U2 utilities of D; W combines them by
// weights per choice of D; X by one expression per choice of D.
void BuildDiagram(ZUN_network& net) {
    const int d = net.AddNode(ZUN_LIST, "D");
    // Three outcomes give three choices of D. U1 and U2 each hold one value per choice, and X
    // holds one expression per choice.
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetDefinition()->SetNumberOfOutcomes(3));
    for (const char* id : {"U1", "U2"}) {
        const int u = net.AddNode(ZUN_TABLE, id);
        ASSERT_EQ(ZUN_OK, net.AddArc(d, u));
    }
    // Each value here is a binary fraction, so it has an exact double and a short decimal text
    // that reads back as the same double.
    ASSERT_EQ(ZUN_OK, net.GetNode(net.FindNode("U1"))->GetDefinition()->SetDefinition({1.5, -2, 0.25}));
    ASSERT_EQ(ZUN_OK, net.GetNode(net.FindNode("U2"))->GetDefinition()->SetDefinition({3, 0, -1.125}));
    for (const char* id : {"W", "X"}) {
        const int m = net.AddNode(ZUN_MAU, id);
        ASSERT_GE(m, 0);
        for (const char* parent : {"D", "U1", "U2"}) ASSERT_EQ(ZUN_OK, net.AddArc(net.FindNode(parent), m));
    }
    // Six weights for W: two per choice of D, one for each of the utility parents U1 and U2.
    ASSERT_EQ(ZUN_OK, net.GetNode(net.FindNode("W"))->GetDefinition()->SetDefinition({0.5, 0.5, -1, 2, 0.125, 0.875}));
    std::string error;
    // On failure the test prints the text that SetExpressions left in error.
    ASSERT_EQ(ZUN_OK, MauOf(net, "X").SetExpressions({"U1*2+U2", "Max(U1,U2)", "U1-U2/4"}, &error)) << error;
}

TEST(MauXml, WeightsAndExpressionsComeBack) {
    ZUN_network net;
    BuildDiagram(net);
    std::string written;
    ASSERT_EQ(ZUN_OK, net.WriteString(written));
    EXPECT_NE(written.find("<mau id=\"W\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<maux id=\"X\">"), std::string::npos) << written;
    ZUN_network back;
    // If the read fails, the last message the reader logged is printed.
    ASSERT_EQ(ZUN_OK, back.ReadString(written.c_str())) << back.Logger().GetLastErrorMessage();
    EXPECT_EQ(WeightsOf(net, "W"), WeightsOf(back, "W"));
    std::vector<std::string> expected, read;
    ASSERT_EQ(ZUN_OK, MauOf(net, "X").GetExpressions(expected));
    ASSERT_EQ(ZUN_OK, MauOf(back, "X").GetExpressions(read));
    EXPECT_EQ(expected, read);
    // W was read back as a weights node, so asking it for expressions is refused with
    // ZUN_WRONG_NODE_TYPE rather than answered.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, MauOf(back, "W").GetExpressions(read));
    std::string again;
    ASSERT_EQ(ZUN_OK, back.WriteString(again));
    // The network read back writes the same text, byte for byte, as the one built in code.
    EXPECT_EQ(written, again);
}

TEST(MauXml, FaultyExpressionElementsAreReported) {
    ZUN_network net;
    BuildDiagram(net);
    std::string written;
    ASSERT_EQ(ZUN_OK, net.WriteString(written));
    // The first <expression> element is cut out or replaced below. Removing it leaves two
    // expressions where D's three choices need three, which the first row's message reports.
    const std::size_t first = written.find("<expression>");
    // One past the closing tag, so that substr(end) keeps everything after the removed element.
    const std::size_t end = written.find("</expression>", first) + std::string("</expression>").size();
    ASSERT_NE(first, std::string::npos);
    // Three faults: a missing expression, caught by the count check; an unclosed parenthesis,
    // caught by the parser; and a text that SetExpressions itself refuses.
    const struct { std::string document, message; } rows[] = {
        {written.substr(0, first) + written.substr(end), "Invalid number of expressions: 2, expected 3"},
        {written.substr(0, first) + "<expression>U1*(2</expression>" + written.substr(end), "Expression parse error at position"},
        {written.substr(0, first) + "<expression>Normal(U1,1)</expression>" + written.substr(end), "SetExpressions failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        ZUN_network back;
        EXPECT_NE(ZUN_OK, back.ReadString(row.document.c_str()));
        // When nothing was logged, the text is empty, so the find below fails and shows an empty
        // log instead of asking for a last message that does not exist.
        const std::string logged = back.Logger().GetNumberOfErrors() > 0 ? back.Logger().GetLastErrorMessage() : "";
        EXPECT_NE(logged.find(row.message), std::string::npos) << logged;
    }
}

}  // namespace
