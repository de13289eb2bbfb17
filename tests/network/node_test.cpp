// The node record: defaults, submodel membership, diagnostic flags, question
// text, observation-cost data with its matrix following the cost parents'
// outcomes, node copies and renaming through the node header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/submodels.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

std::vector<int> Sizes(const ZUN_doubleMatrix& m) { return ToVector(m.GetSizes()); }

// cost(a, b) = 10 a + b over the states of A and B, the states of B reversed
// when asked; state gap of A (when not -1) is a new one holding zeros.
std::vector<double> CostTable(int statesA, int gap, bool swapB) {
    std::vector<double> values;
    for (int i = 0; i < statesA; ++i) {
        const int oldA = gap >= 0 && i > gap ? i - 1 : i;
        for (int j = 0; j < 2; ++j) values.push_back(i == gap ? 0.0 : 10.0 * oldA + (swapB ? 1 - j : j));
    }
    return values;
}

}  // namespace

TEST(NodeRecord, NewNodeDefaults) {
    ZUN_network net;
    net.Submodels().NodeDefaults().borderThickness = 4;
    const ZUN_node& node = *net.GetNode(AddCpt(net, "Rain"));
    EXPECT_EQ(node.GetNetwork(), &net);
    ExpectCodes({{"handle", node.GetHandle(), 0}, {"target", node.IsTarget(), 0},
                 {"temporal type", node.GetTemporalType(), 0}, {"submodel", node.GetSubmodel(), kRoot},
                 {"flags", node.GetFlags(), 2},  // diagnostic type 2, neither ranked nor mandatory
                 {"ranked", node.IsRanked(), 0}, {"mandatory", node.IsMandatory(), 0}, {"marks", node.GetMarks(), 0},
                 {"cost data", node.HasCostData(), 0}, {"type", node.GetDefinition()->GetType(), ZUN_CPT},
                 {"properties", node.Header().Properties().GetNumberOfProperties(), 0},
                 {"documents", node.Header().Documentation().GetCount(), 0},
                 {"cost parents", node.GetCostParents().GetSize(), 0},
                 {"cost children", node.GetCostChildren().GetSize(), 0}});
    EXPECT_EQ(node.GetQuestion(), nullptr);
    EXPECT_NE(node.GetValue(), nullptr);
    EXPECT_STREQ(node.GetId(), "Rain");
    EXPECT_STREQ(node.GetName(), "Rain");
    EXPECT_EQ(node.Header().GetComment(), nullptr);
    EXPECT_EQ(node.Header().GetOwner(), &node);
    // Unset screen attributes come from the submodel table's node defaults.
    EXPECT_EQ(Fields(node.Header().ScreenAttributes()),
              (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 4, 0xbb0000, 0, kUnset, kUnset}));
    // The cost of a node without cost data.
    EXPECT_EQ(Sizes(node.GetCost()), std::vector<int>{1});
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{0.0});
}

TEST(NodeRecord, SubmodelQuestionTypeNameAndDiagnosticFlags) {
    ZUN_network net;
    ZUN_node& node = *net.GetNode(AddCpt(net, "A"));
    const int sub = net.Submodels().CreateSubmodel(kRoot, "Group");
    ASSERT_GT(sub, kRoot);
    ExpectCodes({{"set", node.SetSubmodel(sub), ZUN_OK}, {"null id", node.SetSubmodelById(nullptr), ZUN_OUT_OF_RANGE},
                 {"no log", net.Logger().GetNumberOfErrors(), 0},
                 {"unknown id", node.SetSubmodelById("Nowhere"), ZUN_ILLEGAL_IDENTIFIER},
                 {"logged", net.Logger().GetNumberOfErrors(), 1},
                 {"logged code", net.Logger().GetLastErrorCode(), ZUN_ILLEGAL_IDENTIFIER},
                 {"kept", node.GetSubmodel(), sub}, {"root by id", node.SetSubmodelById("Unnamed"), ZUN_OK},
                 {"at root", node.GetSubmodel(), kRoot}, {"by id", node.SetSubmodelById("Group"), ZUN_OK},
                 {"in group", node.GetSubmodel(), sub},
                 // Type changes by name go through the type-name table.
                 {"type null", node.ChangeTypeByName(nullptr), ZUN_WRONG_NODE_TYPE},
                 {"type CPT", node.ChangeTypeByName("CPT"), ZUN_OK},
                 {"still CPT", node.GetDefinition()->GetType(), ZUN_CPT},
                 {"question", node.SetQuestion("Is it raining?"), ZUN_OK}});
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Unknown submodel");
    EXPECT_STREQ(node.GetQuestion(), "Is it raining?");
    EXPECT_EQ(node.SetQuestion(nullptr), ZUN_OK);
    EXPECT_EQ(node.GetQuestion(), nullptr);

    // Diagnostic type in bits 0-1, ranked bit 2, mandatory bit 3.
    const struct {
        const char* step;
        std::function<void()> change;
        int flags;
    } steps[] = {{"type 1", [&] { EXPECT_EQ(node.SetDiagType(1), ZUN_OK); }, 1},
                 {"ranked", [&] { node.SetRanked(1); }, 1 | 4},
                 {"mandatory", [&] { node.SetMandatory(1); }, 1 | 4 | 8},
                 {"type 6: only the low two bits", [&] { EXPECT_EQ(node.SetDiagType(6), ZUN_OK); }, 2 | 4 | 8},
                 {"both off", [&] { node.SetRanked(0), node.SetMandatory(0); }, 2},
                 {"ranked twice: one bit", [&] { node.SetRanked(1), node.SetRanked(1); }, 2 | 4}};
    for (const auto& s : steps) {
        s.change();
        EXPECT_EQ(node.GetFlags(), s.flags) << s.step;
        EXPECT_EQ(node.GetDiagType(), s.flags & 3) << s.step;
        EXPECT_EQ(node.IsRanked(), (s.flags >> 2) & 1) << s.step;
        EXPECT_EQ(node.IsMandatory(), (s.flags >> 3) & 1) << s.step;
    }
}

TEST(NodeRecord, SetCostFormsAndCountChecks) {
    ZUN_network net;
    ZUN_node& node = *net.GetNode(AddCpt(net, "A"));
    ZUN_doubleMatrix two, single;
    two.SetSize(2);
    single.SetSize(1);
    single[0] = 2.5;
    // A single 0.0 needs no cost data; other counts than one are refused.
    ExpectCodes({{"zero", node.SetCost(std::vector<double>{0.0}), ZUN_OK}, {"no data", node.HasCostData(), 0},
                 {"zero array", node.SetCost(ToDoubleArray({0.0})), ZUN_OK}, {"still none", node.HasCostData(), 0},
                 {"empty", node.SetCost(std::vector<double>{}), ZUN_OUT_OF_RANGE},
                 {"two", node.SetCost(std::vector<double>{1.0, 2.0}), ZUN_OUT_OF_RANGE},
                 {"two matrix", node.SetCost(two), ZUN_OUT_OF_RANGE}, {"none yet", node.HasCostData(), 0},
                 {"single", node.SetCost(single), ZUN_OK}, {"data", node.HasCostData(), 1}});
    EXPECT_EQ(Sizes(node.GetCost()), std::vector<int>{1});
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{2.5});
    // With cost data the element count must match (matrix form: the shape).
    ExpectCodes({{"two now", node.SetCost(std::vector<double>{1.0, 2.0}), ZUN_INVALID_VALUE},
                 {"seven", node.SetCost(std::vector<double>{7.0}), ZUN_OK},
                 {"matrix now", node.SetCost(two), ZUN_INVALID_VALUE}});
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{7.0});
    EXPECT_EQ(node.SetCost(ToDoubleArray({0.0})), ZUN_OK);  // now a 0.0 is stored like any value
    EXPECT_TRUE(node.HasCostData());
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{0.0});
}

TEST(NodeRecord, CostMatrixFollowsCostParentsAndTheirOutcomes) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3), b = AddCpt(net, "B"), c = AddCpt(net, "C");
    ZUN_node& child = *net.GetNode(c);
    ASSERT_EQ(child.SetCost(std::vector<double>{2.5}), ZUN_OK);
    // Each cost parent's dimension goes before the final size-1 dimension;
    // existing values repeat over the new states.
    ASSERT_EQ(net.AddArc(a, c, 1), ZUN_OK);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{3, 1}));
    EXPECT_EQ(ValuesOf(child.GetCost()), std::vector<double>(3, 2.5));
    ASSERT_EQ(net.AddArc(b, c, 1), ZUN_OK);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(ValuesOf(child.GetCost()), std::vector<double>(6, 2.5));
    EXPECT_EQ(ToVector(child.GetCostParents()), (std::vector<int>{a, b}));
    EXPECT_EQ(net.GetNode(a)->GetCostChildren()[0], c);
    EXPECT_EQ(net.GetNode(b)->GetCostChildren()[0], c);
    EXPECT_TRUE(net.GetNode(a)->HasCostData());  // made for the parent too

    ASSERT_EQ(child.SetCost(CostTable(3, -1, false)), ZUN_OK);
    // Outcome inserted at 1 in A: a new state of zeros at position 1 of dimension 0.
    ASSERT_EQ(Def(net, a).InsertOutcome(1, "Mid"), ZUN_OK);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{4, 2, 1}));
    EXPECT_EQ(ValuesOf(child.GetCost()), CostTable(4, 1, false));
    // B's outcomes swapped: dimension 1 permuted.
    ASSERT_EQ(Def(net, b).ChangeOrderOfOutcomes(ToIntArray({1, 0})), ZUN_OK);
    EXPECT_EQ(ValuesOf(child.GetCost()), CostTable(4, 1, true));
    // A's outcome 0 removed: the state goes, later states move down.
    ASSERT_EQ(Def(net, a).RemoveOutcome(0), ZUN_OK);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(ValuesOf(child.GetCost()), (std::vector<double>{0.0, 0.0, 11.0, 10.0, 21.0, 20.0}));
    // Removing the cost arc from A drops dimension 0 (the slice at state 0 stays).
    ASSERT_EQ(net.RemoveArc(a, c, 1), ZUN_OK);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{2, 1}));
    EXPECT_EQ(ValuesOf(child.GetCost()), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(net.GetNode(a)->GetCostChildren().GetSize(), 0);
    EXPECT_EQ(child.GetCostParents().GetSize(), 1);
    // A node that is not a cost parent: the dimension removal is refused.
    EXPECT_EQ(child.RemoveCostParent(a), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Sizes(child.GetCost()), (std::vector<int>{2, 1}));
}

TEST(NodeRecord, RenameThroughHeaderAndCopies) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B");
    ZUN_node& nodeA = *net.GetNode(a);
    ExpectCodes({{"taken", nodeA.Header().SetId("B"), ZUN_DUPLICATED_IDENTIFIER},
                 {"root submodel's id", nodeA.Header().SetId("Unnamed"), ZUN_DUPLICATED_IDENTIFIER},
                 {"illegal", nodeA.Header().SetId("9x"), ZUN_ILLEGAL_IDENTIFIER},
                 {"kept", nodeA.GetId() == std::string("A"), 1}, {"renamed", nodeA.Header().SetId("Alpha"), ZUN_OK},
                 {"found", net.FindNode("Alpha"), a}, {"old gone", net.FindNode("A"), ZUN_OUT_OF_RANGE}});
    EXPECT_STREQ(nodeA.GetId(), "Alpha");
    EXPECT_STREQ(nodeA.GetName(), "A");  // the name stays

    nodeA.SetQuestion("Q?");
    nodeA.Header().Documentation().Add("Doc", "doc.txt");
    nodeA.Header().Properties().SetProperty("P", "v");
    nodeA.Header().SetComment("comment");
    nodeA.SetDiagType(1);
    nodeA.SetRanked(1);
    nodeA.Header().ScreenAttributes().centerX = 77;
    ASSERT_TRUE(AllOk({net.AddArc(a, b), net.AddArc(b, a, 1), net.SetTarget(a, true)}));
    nodeA.AddMarks(0x1000);

    ZUN_network full(net, 0);
    const ZUN_node& copyA = *full.GetNode(a);
    EXPECT_NE(&copyA, &nodeA);
    EXPECT_EQ(copyA.GetNetwork(), &full);
    EXPECT_EQ(copyA.Header().GetOwner(), &copyA);
    EXPECT_EQ(copyA.GetDefinition()->GetNetwork(), &full);
    EXPECT_EQ(copyA.GetValue()->GetNetwork(), &full);
    EXPECT_EQ(std::string(copyA.GetId()) + copyA.GetName() + copyA.Header().GetComment() + copyA.GetQuestion(),
              "AlphaAcommentQ?");
    EXPECT_STREQ(copyA.Header().Properties().GetPropertyValue(0), "v");
    EXPECT_TRUE(copyA.HasMarks(0x1000) && copyA.IsTarget());
    ExpectCodes({{"documents", copyA.Header().Documentation().GetCount(), 1}, {"flags", copyA.GetFlags(), 1 | 4},
                 {"marks", copyA.GetMarks(), nodeA.GetMarks()},
                 {"centre x", copyA.Header().ScreenAttributes().centerX, 77}, {"child", copyA.GetChildren()[0], b},
                 {"cost parent", copyA.GetCostParents()[0], b}});
    EXPECT_EQ(Sizes(copyA.GetCost()), (std::vector<int>{2, 1}));

    // Renaming in the copy checks the copy only.
    ASSERT_EQ(net.GetNode(b)->Header().SetId("Beta"), ZUN_OK);
    EXPECT_EQ(full.GetNode(a)->Header().SetId("Beta"), ZUN_OK);
    EXPECT_STREQ(full.GetNode(a)->GetId(), "Beta");
    EXPECT_STREQ(net.GetNode(a)->GetId(), "Alpha");
    EXPECT_EQ(full.GetNode(b)->Header().SetId("Beta"), ZUN_DUPLICATED_IDENTIFIER);

    // Option bit 1 drops the question and the documentation, nothing else.
    ZUN_network lean(net, 1);
    EXPECT_EQ(lean.GetNode(a)->GetQuestion(), nullptr);
    EXPECT_EQ(lean.GetNode(a)->Header().Documentation().GetCount(), 0);
    EXPECT_EQ(lean.GetNode(a)->Header().Properties().GetNumberOfProperties(), 1);
    EXPECT_STREQ(lean.GetNode(a)->Header().GetComment(), "comment");
}
