// Temporal equations of equation plate nodes in the own XML format: the
// "equation" element inside "dynamic" as written, documents read into the
// node's equations, refusals with their texts, and networks that read back
// with the same equations and the same unrolled slices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "formats/xml/xml_test_support.h"

namespace {

using xml_test::Eq;
using xml_test::Messages;
using xml_test::Strings;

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
    for (const char* id : {"u", "x", "y"}) {
        EXPECT_EQ(Temporal(back, id), Temporal(net, id)) << id;
        EXPECT_EQ(xml_test::Parents(back, xml_test::FindByName(back, id), true),
                  xml_test::Parents(net, xml_test::FindByName(net, id), true))
            << id;
    }
    EXPECT_TRUE(back.TemporalArcExists(xml_test::FindByName(back, "x"), xml_test::FindByName(back, "y"), 1));

    // The same slices: every copy's equation text (the handles may differ).
    const auto slices = [](ZUN_network& network) {
        ZUN_network unrolled;
        std::vector<int> map;
        EXPECT_EQ(ZUN_OK, network.UnrollNetwork(unrolled, map));
        Strings texts;
        for (int h : map) texts.push_back(Eq(unrolled, h).GetEquationText());
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    const Strings expected = slices(net);
    EXPECT_EQ(expected.size(), 15u);
    EXPECT_EQ(slices(back), expected);
}

}  // namespace
