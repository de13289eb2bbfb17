// The node record: defaults, submodel membership, diagnostic flags, question
// text, observation-cost data with its matrix following the cost parents'
// outcomes, node copies and renaming through the node header.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/submodels.h"
#include "support/array_conversions.h"

using velom_test::ToVector;
using velom_test::ValuesOf;

namespace {

constexpr int kRoot = 0x8000;
const int kUnset = static_cast<int>(0x80000001u);

std::vector<int> Sizes(const ZUN_doubleMatrix& m) { return ToVector(m.GetSizes()); }

// The screen attribute fields in declaration order.
std::vector<int> Fields(const ZUN_visualAttributes& a) {
    return {a.centerX, a.centerY, a.width, a.height, a.color, a.selectionColor, a.font, a.fontColor,
            a.borderThickness, a.borderColor, a.barChartShown, a.barChartWidth, a.barChartHeight};
}

// Node with `outcomes` outcomes (a new CPT has two).
int AddNodeWithOutcomes(ZUN_network& net, const char* id, int outcomes) {
    const int h = net.AddNode(ZUN_CPT, id);
    ZUN_nodeDef* def = net.GetNode(h)->GetDefinition();
    for (int k = def->GetNumberOfOutcomes(); k < outcomes; ++k) {
        const std::string name = "S" + std::to_string(k);
        EXPECT_EQ(def->AddOutcome(name.c_str()), 0);
    }
    return h;
}

}  // namespace

TEST(NodeRecord, NewNodeDefaults) {
    ZUN_network net;
    net.Submodels().NodeDefaults().borderThickness = 4;
    const int h = net.AddNode(ZUN_CPT, "Rain");
    const ZUN_node& node = *net.GetNode(h);
    EXPECT_EQ(node.GetNetwork(), &net);
    EXPECT_EQ(node.GetHandle(), h);
    EXPECT_FALSE(node.IsTarget());
    EXPECT_EQ(node.GetTemporalType(), 0);
    EXPECT_EQ(node.GetSubmodel(), kRoot);
    EXPECT_EQ(node.GetFlags(), 2);  // diagnostic type 2, neither ranked nor mandatory
    EXPECT_EQ(node.IsRanked(), 0);
    EXPECT_EQ(node.IsMandatory(), 0);
    EXPECT_EQ(node.GetQuestion(), nullptr);
    EXPECT_EQ(node.GetMarks(), 0);
    EXPECT_FALSE(node.HasCostData());
    ASSERT_NE(node.GetDefinition(), nullptr);
    EXPECT_EQ(node.GetDefinition()->GetType(), ZUN_CPT);
    EXPECT_NE(node.GetValue(), nullptr);
    EXPECT_STREQ(node.GetId(), "Rain");
    EXPECT_STREQ(node.GetName(), "Rain");
    EXPECT_EQ(node.Header().GetComment(), nullptr);
    EXPECT_EQ(node.Header().GetOwner(), &node);
    EXPECT_EQ(node.Header().Properties().GetNumberOfProperties(), 0);
    EXPECT_EQ(node.Header().Documentation().GetCount(), 0);

    // Unset screen attributes come from the submodel table's node defaults.
    const ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
    EXPECT_EQ(Fields(screen),
              (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 4, 0xbb0000, 0, kUnset, kUnset}));

    // Cost views of a node without cost data.
    EXPECT_EQ(node.GetCostParents().GetSize(), 0);
    EXPECT_EQ(node.GetCostChildren().GetSize(), 0);
    EXPECT_EQ(Sizes(node.GetCost()), std::vector<int>{1});
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{0.0});
}

TEST(NodeRecord, SubmodelQuestionAndDiagnosticFlags) {
    ZUN_network net;
    const int h = net.AddNode(ZUN_CPT, "A");
    ZUN_node& node = *net.GetNode(h);
    const int sub = net.Submodels().CreateSubmodel(kRoot, "Group");
    ASSERT_GT(sub, kRoot);

    EXPECT_EQ(node.SetSubmodel(sub), 0);
    EXPECT_EQ(node.SetSubmodelById(nullptr), -2);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);
    EXPECT_EQ(node.SetSubmodelById("Nowhere"), -30);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(net.Logger().GetLastErrorCode(), -30);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Unknown submodel");
    EXPECT_EQ(node.GetSubmodel(), sub);
    EXPECT_EQ(node.SetSubmodelById("Unnamed"), 0);
    EXPECT_EQ(node.GetSubmodel(), kRoot);
    EXPECT_EQ(node.SetSubmodelById("Group"), 0);
    EXPECT_EQ(node.GetSubmodel(), sub);

    // Type changes by name go through the type-name table.
    EXPECT_EQ(node.ChangeTypeByName(nullptr), -51);
    EXPECT_EQ(node.ChangeTypeByName("CPT"), 0);
    EXPECT_EQ(node.GetDefinition()->GetType(), ZUN_CPT);

    EXPECT_EQ(node.SetQuestion("Is it raining?"), 0);
    EXPECT_STREQ(node.GetQuestion(), "Is it raining?");
    EXPECT_EQ(node.SetQuestion(nullptr), 0);
    EXPECT_EQ(node.GetQuestion(), nullptr);

    // Diagnostic type in bits 0-1, ranked bit 2, mandatory bit 3.
    EXPECT_EQ(node.SetDiagType(1), 0);
    EXPECT_EQ(node.GetFlags(), 1);
    node.SetRanked(1);
    EXPECT_EQ(node.GetFlags(), 1 | 4);
    node.SetMandatory(1);
    EXPECT_EQ(node.GetFlags(), 1 | 4 | 8);
    EXPECT_EQ(node.SetDiagType(6), 0);  // only the low two bits are taken
    EXPECT_EQ(node.GetFlags(), 2 | 4 | 8);
    EXPECT_EQ(node.GetDiagType(), 2);
    EXPECT_EQ(node.IsRanked(), 1);
    EXPECT_EQ(node.IsMandatory(), 1);
    node.SetRanked(0);
    node.SetMandatory(0);
    EXPECT_EQ(node.GetFlags(), 2);
    node.SetRanked(1);
    node.SetRanked(1);  // clearing first keeps a repeated set at one bit
    EXPECT_EQ(node.GetFlags(), 2 | 4);
}

TEST(NodeRecord, SetCostFormsAndCountChecks) {
    ZUN_network net;
    ZUN_node& node = *net.GetNode(net.AddNode(ZUN_CPT, "A"));

    // A single 0.0 needs no cost data.
    EXPECT_EQ(node.SetCost(std::vector<double>{0.0}), 0);
    EXPECT_FALSE(node.HasCostData());
    ZUN_doubleArray zero;
    zero.Add(0.0);
    EXPECT_EQ(node.SetCost(zero), 0);
    EXPECT_FALSE(node.HasCostData());
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{0.0});

    EXPECT_EQ(node.SetCost(std::vector<double>{}), -2);
    EXPECT_EQ(node.SetCost(std::vector<double>{1.0, 2.0}), -2);
    ZUN_doubleMatrix two;
    two.SetSize(2);
    EXPECT_EQ(node.SetCost(two), -2);
    EXPECT_FALSE(node.HasCostData());

    ZUN_doubleMatrix single;
    single.SetSize(1);
    single[0] = 2.5;
    EXPECT_EQ(node.SetCost(single), 0);
    EXPECT_TRUE(node.HasCostData());
    EXPECT_EQ(Sizes(node.GetCost()), std::vector<int>{1});
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{2.5});

    // With cost data the element count must match (matrix form: the shape).
    EXPECT_EQ(node.SetCost(std::vector<double>{1.0, 2.0}), -4);
    EXPECT_EQ(node.SetCost(std::vector<double>{7.0}), 0);
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{7.0});
    EXPECT_EQ(node.SetCost(two), -4);
    ZUN_doubleArray array;
    array.Add(0.0);
    EXPECT_EQ(node.SetCost(array), 0);  // now a 0.0 is stored like any value
    EXPECT_TRUE(node.HasCostData());
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{0.0});
}

TEST(NodeRecord, CostMatrixFollowsCostParentsAndTheirOutcomes) {
    ZUN_network net;
    const int a = AddNodeWithOutcomes(net, "A", 3);
    const int b = AddNodeWithOutcomes(net, "B", 2);
    const int c = AddNodeWithOutcomes(net, "C", 2);
    ZUN_node& child = *net.GetNode(c);
    ASSERT_EQ(child.SetCost(std::vector<double>{2.5}), 0);

    // Each cost parent's dimension goes before the final size-1 dimension;
    // existing values repeat over the new states.
    ASSERT_EQ(net.AddArc(a, c, 1), 0);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{3, 1}));
    EXPECT_EQ(ValuesOf(child.GetCost()), std::vector<double>(3, 2.5));
    ASSERT_EQ(net.AddArc(b, c, 1), 0);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(ValuesOf(child.GetCost()), std::vector<double>(6, 2.5));
    EXPECT_EQ(ToVector(child.GetCostParents()), (std::vector<int>{a, b}));
    EXPECT_EQ(net.GetNode(a)->GetCostChildren()[0], c);
    EXPECT_EQ(net.GetNode(b)->GetCostChildren()[0], c);
    EXPECT_TRUE(net.GetNode(a)->HasCostData());  // made for the parent too

    // cost(a, b) = 10 a + b.
    std::vector<double> values;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) values.push_back(10.0 * i + j);
    ASSERT_EQ(child.SetCost(values), 0);

    // Outcome inserted at 1 in A: a new state of zeros at position 1 of dimension 0.
    ASSERT_EQ(net.GetNode(a)->GetDefinition()->InsertOutcome(1, "Mid"), 0);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{4, 2, 1}));
    std::vector<double> expected;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) expected.push_back(i == 1 ? 0.0 : 10.0 * (i > 1 ? i - 1 : i) + j);
    EXPECT_EQ(ValuesOf(child.GetCost()), expected);

    // B's outcomes swapped: dimension 1 permuted.
    ZUN_intArray swap;
    swap.Add(1);
    swap.Add(0);
    ASSERT_EQ(net.GetNode(b)->GetDefinition()->ChangeOrderOfOutcomes(swap), 0);
    expected.clear();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) expected.push_back(i == 1 ? 0.0 : 10.0 * (i > 1 ? i - 1 : i) + (1 - j));
    EXPECT_EQ(ValuesOf(child.GetCost()), expected);

    // A's outcome 0 removed: the state goes, later states move down.
    ASSERT_EQ(net.GetNode(a)->GetDefinition()->RemoveOutcome(0), 0);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{3, 2, 1}));
    expected = {0.0, 0.0, 11.0, 10.0, 21.0, 20.0};
    EXPECT_EQ(ValuesOf(child.GetCost()), expected);

    // Removing the cost arc from A drops dimension 0 (the slice at state 0 stays).
    ASSERT_EQ(net.RemoveArc(a, c, 1), 0);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{2, 1}));
    EXPECT_EQ(ValuesOf(child.GetCost()), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(net.GetNode(a)->GetCostChildren().GetSize(), 0);
    EXPECT_EQ(child.GetCostParents().GetSize(), 1);

    // A node that is not a cost parent: the dimension removal is refused.
    EXPECT_EQ(child.RemoveCostParent(a), -2);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{2, 1}));
}

TEST(NodeRecord, RenameThroughHeaderAndCopies) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    ZUN_node& nodeA = *net.GetNode(a);
    EXPECT_EQ(nodeA.Header().SetId("B"), -32);
    EXPECT_EQ(nodeA.Header().SetId("Unnamed"), -32);  // the root submodel's id
    EXPECT_EQ(nodeA.Header().SetId("9x"), -30);
    EXPECT_STREQ(nodeA.GetId(), "A");
    EXPECT_EQ(nodeA.Header().SetId("Alpha"), 0);
    EXPECT_STREQ(nodeA.GetId(), "Alpha");
    EXPECT_STREQ(nodeA.GetName(), "A");  // the name stays
    EXPECT_EQ(net.FindNode("Alpha"), a);
    EXPECT_EQ(net.FindNode("A"), -2);

    nodeA.SetQuestion("Q?");
    nodeA.Header().Documentation().Add("Doc", "doc.txt");
    nodeA.Header().Properties().SetProperty("P", "v");
    nodeA.Header().SetComment("comment");
    nodeA.SetDiagType(1);
    nodeA.SetRanked(1);
    nodeA.Header().ScreenAttributes().centerX = 77;
    ASSERT_EQ(net.AddArc(a, b), 0);
    ASSERT_EQ(net.AddArc(b, a, 1), 0);
    ASSERT_EQ(net.SetTarget(a, true), 0);
    nodeA.AddMarks(0x1000);

    ZUN_network full(net, 0);
    const ZUN_node& copyA = *full.GetNode(a);
    EXPECT_NE(&copyA, &nodeA);
    EXPECT_EQ(copyA.GetNetwork(), &full);
    EXPECT_EQ(copyA.Header().GetOwner(), &copyA);
    EXPECT_EQ(copyA.GetDefinition()->GetNetwork(), &full);
    EXPECT_EQ(copyA.GetValue()->GetNetwork(), &full);
    EXPECT_STREQ(copyA.GetId(), "Alpha");
    EXPECT_STREQ(copyA.GetName(), "A");
    EXPECT_STREQ(copyA.Header().GetComment(), "comment");
    EXPECT_STREQ(copyA.GetQuestion(), "Q?");
    EXPECT_EQ(copyA.Header().Documentation().GetCount(), 1);
    EXPECT_STREQ(copyA.Header().Properties().GetPropertyValue(0), "v");
    EXPECT_EQ(copyA.GetFlags(), 1 | 4);
    EXPECT_EQ(copyA.GetMarks(), nodeA.GetMarks());
    EXPECT_TRUE(copyA.HasMarks(0x1000));
    EXPECT_TRUE(copyA.IsTarget());
    EXPECT_EQ(copyA.Header().ScreenAttributes().centerX, 77);
    EXPECT_EQ(copyA.GetChildren()[0], b);
    EXPECT_EQ(copyA.GetCostParents()[0], b);
    EXPECT_EQ(Sizes(copyA.GetCost()), (std::vector<int>{2, 1}));

    // Renaming in the copy checks the copy only.
    ASSERT_EQ(net.GetNode(b)->Header().SetId("Beta"), 0);
    EXPECT_EQ(full.GetNode(a)->Header().SetId("Beta"), 0);
    EXPECT_STREQ(full.GetNode(a)->GetId(), "Beta");
    EXPECT_STREQ(net.GetNode(a)->GetId(), "Alpha");
    EXPECT_EQ(full.GetNode(b)->Header().SetId("Beta"), -32);

    // Option bit 1 drops the question and the documentation, nothing else.
    ZUN_network lean(net, 1);
    EXPECT_EQ(lean.GetNode(a)->GetQuestion(), nullptr);
    EXPECT_EQ(lean.GetNode(a)->Header().Documentation().GetCount(), 0);
    EXPECT_EQ(lean.GetNode(a)->Header().Properties().GetNumberOfProperties(), 1);
    EXPECT_STREQ(lean.GetNode(a)->Header().GetComment(), "comment");
}
