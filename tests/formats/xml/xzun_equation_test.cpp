// Equation nodes in the own XML format: the written attributes, documents read, round trips, the
// refusals of the equation's end step with their exact texts, and the temporal equations of
// equation plate nodes (the "equation" element inside "dynamic").
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>
#include <utility>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "defs/equation.h"
#include "formats/xml/xml_test_support.h"
#include "formats/xml/xmlWriterExtension.h"

namespace {

using namespace xml_test;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

int AddEquation(ZUN_network& network, const char* id, const char* text) {
    const int h = network.AddNode(ZUN_EQUATION, id);
    EXPECT_GE(h, 0);
    if (text != nullptr) {
        EXPECT_EQ(Eq(network, h).SetEquation(text, nullptr, nullptr), ZUN_OK) << text;
    }
    return h;
}

TEST(XzunEquationWriter, DefinitionAttributesOnlyWhereTheyDifferFromTheDefaults) {
    ZUN_network network;
    const int e = AddEquation(network, "e", "e = 0.5");
    ZUN_equation& eq = Eq(network, e);
    // Each row changes the node further and gives the element's lines.
    const struct {
        std::function<void()> change;
        Strings lines;
    } rows[] = {
        {[] {}, {"<equation id=\"e\">", "<definition>e=0.5</definition>", "</equation>"}},
        {[&] { ASSERT_EQ(eq.SetBounds(-1, 2), ZUN_OK); },
         {"<equation id=\"e\">", "<definition lower=\"-1\" upper=\"2\">e=0.5</definition>", "</equation>"}},
        {[&] { eq.SetDefaultValue(0.25); },
         {"<equation id=\"e\">", "<definition lower=\"-1\" upper=\"2\" default=\"0.25\">e=0.5</definition>",
          "</equation>"}},
        {[&] { ASSERT_EQ(eq.SetBounds(-1, 1), ZUN_OK); },
         {"<equation id=\"e\">", "<definition default=\"0.25\">e=0.5</definition>", "</equation>"}},
        // One finite end is enough for both nominal attributes.
        {[&] { ASSERT_EQ(eq.SetNominalRange(0, kInf), ZUN_OK); },
         {"<equation id=\"e\">",
          "<definition default=\"0.25\" lowernominal=\"0\" uppernominal=\"inf\">e=0.5</definition>", "</equation>"}},
        {[&] {
             eq.SetDefaultValue(kNaN);
             ASSERT_EQ(eq.SetNominalRange(-kInf, kInf), ZUN_OK);
             ASSERT_EQ(eq.SetDiscIntervals({{"lo", -0.5}, {"", 0.125}, {"hi", 1}}, -1, 1), ZUN_OK);
         },
         {"<equation id=\"e\">", "<definition>e=0.5</definition>", "<discretization>",
          "<interval label=\"lo\" upper=\"-0.5\" />", "<interval upper=\"0.125\" />",
          "<interval label=\"hi\" upper=\"1\" />", "</discretization>", "</equation>"}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        rows[i].change();
        // The element's lines, one after the other, without their indent.
        std::string text, lines;
        ASSERT_EQ(network.WriteString(text, kNoXmlExtension), ZUN_OK);
        text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
        for (const std::string& line : rows[i].lines) lines += line + "\n";
        EXPECT_NE(text.find(lines), std::string::npos) << text;
    }
}

// The network of the round trip: a random equation, a discrete parent, an
// equation over both with every attribute and labelled intervals, a CPT
// child that sees the discretised equation as discrete, and an equation of a
// discrete and a continuous parent with intervals without labels.
void BuildMixed(ZUN_network& network) {
    const int a = AddEquation(network, "a", "a = Normal(0.5, 2)");
    ASSERT_EQ(Eq(network, a).SetBounds(-8, 9), ZUN_OK);
    const int d = network.AddNode(ZUN_CPT, "d");
    ASSERT_EQ(network.GetNode(d)->GetDefinition()->SetNumberOfOutcomes(formats_test::Ids({"lo", "mid", "hi"})), ZUN_OK);
    const int x = AddEquation(network, "x", "x = If(d = \"hi\", a * 1.25, Max(a, 0.1) + 3)");
    ZUN_equation& eq = Eq(network, x);
    ASSERT_EQ(eq.SetBounds(-10, 20.5), ZUN_OK);
    eq.SetDefaultValue(0.1);
    ASSERT_EQ(eq.SetNominalRange(-2, 7.75), ZUN_OK);
    ASSERT_EQ(eq.SetDiscIntervals({{"low", 0.3}, {"mid", 1.0 / 3}, {"high", 20.5}}, -10, 20.5), ZUN_OK);
    const int c = network.AddNode(ZUN_CPT, "c");
    ASSERT_EQ(network.AddArc(x, c), ZUN_OK);
    const std::vector<double> table = {0.1, 0.9, 0.25, 0.75, 0.6, 0.4};
    ASSERT_EQ(network.GetNode(c)->GetDefinition()->SetDefinition(table), ZUN_OK);
    const int y = AddEquation(network, "y", "y = Uniform(a, a + 1) + (d = \"lo\")");
    ASSERT_EQ(Eq(network, y).SetBounds(0, 4), ZUN_OK);
    ASSERT_EQ(Eq(network, y).SetNominalRange(-kInf, 3), ZUN_OK);
    ASSERT_EQ(Eq(network, y).SetDiscIntervals({{"", 1}, {"", 2}, {"", 4}}, 0, 4), ZUN_OK);
}

TEST(XzunEquationRoundTrip, EverythingAnEquationHoldsIsReadBack) {
    ZUN_network original;
    BuildMixed(original);
    std::string first;
    ASSERT_EQ(original.WriteString(first, kNoXmlExtension), ZUN_OK);
    ZUN_network copy;
    ASSERT_EQ(copy.ReadString(first.c_str()), ZUN_OK) << Messages(copy).back();
    const xml_test::NetworkSnapshot expected = xml_test::Snapshot(original, true);
    xml_test::ExpectSameSnapshot(expected, xml_test::Snapshot(copy, false));
    // Written again, the document is the same.
    std::string second;
    ASSERT_EQ(copy.WriteString(second, kNoXmlExtension), ZUN_OK);
    EXPECT_EQ(second, first);
}

// A literal past the double range is refused where the equation is set, with its position, so no
// equation holds an infinity that would be written as the name "inf"; literals near both ends of
// the range are kept and read back.
TEST(XzunEquationRoundTrip, LiteralsPastTheDoubleRangeAreRefusedAndThoseWithinReadBack) {
    ZUN_network network;
    AddEquation(network, "a", "a = 2");
    const int b = AddEquation(network, "b", "b = a*1e308 + 1e-400 - 1e-310");
    const struct {
        const char* text;
        int position;
        const char* message;
    } refused[] = {
        {"b=a+1e400", 9, "Numeric literal out of range: 1e400"},
        {"b = -1.8e308*a", 12, "Numeric literal out of range: 1.8e308"},
        {"b = Max(a, 0x1p1024)", 19, "Numeric literal out of range: 0x1p1024"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.text);
        int position = -1;
        std::string message;
        network.Logger().Flush();
        EXPECT_EQ(Eq(network, b).SetEquation(row.text, &position, &message), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(position, row.position);
        EXPECT_EQ(message, row.message);
        EXPECT_EQ(Messages(network), Strings{std::string("-2 ") + row.message});
        EXPECT_EQ(Eq(network, b).GetEquationText(), "b=a*1e+308+0-1e-310");
    }
    std::string written;
    ASSERT_EQ(network.WriteString(written, kNoXmlExtension), ZUN_OK);
    ZUN_network copy;
    ASSERT_EQ(copy.ReadString(written.c_str()), ZUN_OK) << Messages(copy).back();
    const int copied = copy.FindNode("b");
    ASSERT_GE(copied, 0);
    EXPECT_EQ(Eq(copy, copied).GetEquationText(), "b=a*1e+308+0-1e-310");
}

TEST(XzunEquationReader, RefusalsOfTheEquationStepHaveTheirTexts) {
    const std::string a = "<equation id=\"a\">\n<definition>a=1</definition>\n</equation>\n";
    const struct {
        std::string nodes;
        const char* message;  // after "-103 Error at L, C: "
        int line;             // of the report
    } rows[] = {
        {a + "<equation id=\"x\">\n<definition>x = a + qq</definition>\n</equation>\n",
         "SetEquation failed: 'Unknown node identifier: 'qq''", 9},
        {a + "<equation id=\"x\">\n<definition>x = a + 1e400</definition>\n</equation>\n",
         "Expression parse error at position 13: Numeric literal out of range: 1e400", 8},
        // Bounds 0 to 4: an inner bound beyond the upper bound.
        {"<equation id=\"x\">\n<definition lower=\"0\" upper=\"4\">x=1</definition>\n<discretization>\n"
         "<interval upper=\"5\" />\n<interval upper=\"6\" />\n</discretization>\n</equation>\n",
         "SetDiscIntervals failed: ''", 10},
        // The default bounds hold the intervals' inner bounds too.
        {"<equation id=\"x\">\n<definition>x=1</definition>\n<discretization>\n"
         "<interval upper=\"1.5\" />\n<interval upper=\"2\" />\n</discretization>\n</equation>\n",
         "SetDiscIntervals failed: ''", 10},
    };
    for (const auto& row : rows) {
        const std::string document = Doc(row.nodes);
        SCOPED_TRACE(document);
        ZUN_network network;
        EXPECT_EQ(network.ReadString(document.c_str()), ZUN_FILE_IO_FAILED);
        const Strings log = Messages(network);
        ASSERT_FALSE(log.empty());
        const std::string prefix = "-103 Error at " + std::to_string(row.line) + ", ";
        EXPECT_EQ(log.back().rfind(prefix, 0), 0u) << log.back();
        const size_t colon = log.back().find(": ");
        ASSERT_NE(colon, std::string::npos) << log.back();
        EXPECT_EQ(log.back().substr(colon + 2), row.message);
    }
    // A refused equation leaves the node's own, and the intervals are not tried.
    ZUN_network network;
    EXPECT_EQ(network.ReadString(Doc("<equation id=\"x\">\n<definition lower=\"0\" upper=\"4\">y=1</definition>\n"
                                     "<discretization>\n<interval upper=\"1\" />\n<interval upper=\"4\" />\n"
                                     "</discretization>\n</equation>\n")
                                     .c_str()),
              ZUN_FILE_IO_FAILED);
    const int x = xml_test::FindByName(network, "x");
    ASSERT_GE(x, 0);
    EXPECT_EQ(Eq(network, x).GetEquationText(), "x=0");
    EXPECT_FALSE(Eq(network, x).HasDiscIntervals());
}

Strings Temporal(ZUN_network& network, const char* id) {
    Strings texts;
    EXPECT_EQ(ZUN_OK, Eq(network, xml_test::FindByName(network, id)).GetTemporalEquations(texts)) << id;
    return texts;
}

std::string Dynamic(const std::string& own, const std::string& definitions) {
    return xml_test::Doc("<equation id=\"p\" dynamic=\"plate\">\n<definition>" + own + "</definition>\n</equation>\n",
                         "<dynamic numslices=\"3\">\n<equation id=\"p\">\n" + definitions + "</equation>\n</dynamic>\n");
}

TEST(XzunTemporalEquations, DocumentsAreReadIntoTheNodesEquations) {
    // The "order" attributes are not used: the texts count 1, 2, ... in order.
    ZUN_network accepted;
    ASSERT_EQ(ZUN_OK, accepted.ReadString(Dynamic("p{0}=1", "<definition order=\"7\">p{t}=p{t-1}*2</definition>\n"
                                                            "<definition order=\"1\">p{t}=p{t-2}</definition>\n")
                                              .c_str()));
    EXPECT_EQ(Temporal(accepted, "p"), (Strings{"p{0}=1", "p{t}=p{t-1}*2", "p{t}=p{t-2}"}));
    EXPECT_EQ(accepted.GetSliceCount(), 3);

    // A refused list: the reader's message, with the failing text and position.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {Dynamic("p=1", "<definition order=\"1\">p=2</definition>\n"),
         "SetTemporalEquations failed: . Equation: [ p=1 ]. Error pos: 0. LHS subscript expression missing"},
        {Dynamic("p{0}=1", "<definition order=\"1\">p{t}=p{t+1}</definition>\n"),
         "SetTemporalEquations failed: . Equation: [ p{t}=p{t+1} ]. Error pos: 5. "
         "p{t+1}: Subscript expression cannot contain time delta greater than 0"},
    };
    for (const auto& [document, message] : rows) {
        SCOPED_TRACE(document);
        ZUN_network network;
        EXPECT_EQ(network.ReadString(document.c_str()), ZUN_FILE_IO_FAILED);
        ASSERT_FALSE(Messages(network).empty());
        EXPECT_EQ(Messages(network).back(), "-103 Error at 11, 0: " + message);
    }
}

TEST(XzunTemporalEquations, NetworksReadBackWithTheirEquationsAndSlices) {
    ZUN_network net;
    const int u = net.AddNode(ZUN_EQUATION, "u");
    const int x = net.AddNode(ZUN_EQUATION, "x");
    const int y = net.AddNode(ZUN_EQUATION, "y");
    for (int h : {u, x, y}) ASSERT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
    ASSERT_EQ(ZUN_OK, Eq(net, u).SetEquation("u=Normal(0,1)", nullptr, nullptr));
    ASSERT_EQ(ZUN_OK, Eq(net, x).SetTemporalEquation({"x{0}=u{0}+1", "x{t}=0.5*x{t-1}+u{t}", "x{t}=x{t-2}-1"}));
    // y gets its equations from temporal arcs (no order-0 temporal equation).
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(x, y, 1));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(y, y, 2));
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(5));

    std::string text;
    ASSERT_EQ(ZUN_OK, net.WriteString(text));
    // x's own equation is its order-0 equation: the element holds the others.
    EXPECT_NE(text.find("\t\t<equation id=\"x\">\n"
                        "\t\t\t<definition order=\"1\">x{t}=0.5*x{t-1}+u{t}</definition>\n"
                        "\t\t\t<definition order=\"2\">x{t}=x{t-2}-1</definition>\n\t\t</equation>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<definition order=\"1\">y{t+1}=x{t}</definition>"), std::string::npos) << text;

    ZUN_network back;
    ASSERT_EQ(ZUN_OK, back.ReadString(text.c_str())) << (Messages(back).empty() ? "" : Messages(back).back());
    xml_test::ExpectSameSnapshot(xml_test::Snapshot(net, true), xml_test::Snapshot(back, false));
}

}  // namespace
