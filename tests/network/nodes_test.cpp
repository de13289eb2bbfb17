// Nodes, their definitions and values, headers and property lists, and the
// submodel tree (checked against a reference tree on random edits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "defs/cpt.h"
#include "defs/discreteValues.h"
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
    ExpectCodes({{"submodel", node.GetSubmodel(), kRoot}, {"flags", node.GetFlags(), 2},  // diagnostic type 2
                 {"cost data", node.HasCostData(), 0}, {"type", node.GetDefinition()->GetType(), ZUN_CPT}});
    EXPECT_EQ(node.GetQuestion(), nullptr);
    EXPECT_STREQ(node.GetName(), "Rain");
    EXPECT_EQ(node.Header().GetOwner(), &node);
    // Unset screen attributes come from the submodel table's node defaults.
    EXPECT_EQ(node.Header().ScreenAttributes().borderThickness, 4);
    // The cost of a node without cost data.
    EXPECT_EQ(Sizes(node.GetCost()), std::vector<int>{1});
    EXPECT_EQ(ValuesOf(node.GetCost()), std::vector<double>{0.0});
}

TEST(NodeRecord, SubmodelQuestionTypeNameAndDiagnosticFlags) {
    ZUN_network net;
    ZUN_node& node = *net.GetNode(AddCpt(net, "A"));
    const int sub = net.Submodels().CreateSubmodel(kRoot, "Group");
    ExpectCodes({{"set", node.SetSubmodel(sub), ZUN_OK}, {"null id", node.SetSubmodelById(nullptr), ZUN_OUT_OF_RANGE},
                 {"no log", net.Logger().GetNumberOfErrors(), 0},
                 {"unknown id", node.SetSubmodelById("Nowhere"), ZUN_ILLEGAL_IDENTIFIER},
                 {"logged code", net.Logger().GetLastErrorCode(), ZUN_ILLEGAL_IDENTIFIER},
                 {"kept", node.GetSubmodel(), sub}, {"root by id", node.SetSubmodelById("Unnamed"), ZUN_OK},
                 {"at root", node.GetSubmodel(), kRoot}, {"type null", node.ChangeTypeByName(nullptr), ZUN_WRONG_NODE_TYPE},
                 {"type CPT", node.ChangeTypeByName("CPT"), ZUN_OK}, {"question", node.SetQuestion("Rain?"), ZUN_OK}});
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Unknown submodel");
    EXPECT_STREQ(node.GetQuestion(), "Rain?");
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
    // The id rules of renaming are compared with the graph model in the random edit sequences.
    ExpectCodes({{"renamed", nodeA.Header().SetId("Alpha"), ZUN_OK}, {"found", net.FindNode("Alpha"), a},
                 {"old gone", net.FindNode("A"), ZUN_OUT_OF_RANGE}});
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

namespace {
const int kCodes[] = {4, 8, 17, 18, 20, 50, 82, 146, 274, 520};
ZUN_cpt& Cpt(ZUN_network& net, int h) { return dynamic_cast<ZUN_cpt&>(Def(net, h)); }
}  // namespace

TEST(NodeTypes, ValidCodesNamesAndTheArcRule) {
    int valid = 0;
    for (int code = -5; code < 1100; ++code) valid += IsValidNodeType(code) ? 1 : 0;
    EXPECT_EQ(valid, 10);
    for (int code : kCodes) EXPECT_TRUE(IsValidNodeType(code)) << code;  // and nothing else
    const std::pair<const char*, int> names[] = {{"CPT", 18},       {"TRUTHTABLE", 20},  {"LIST", 17},
                                                 {"TABLE", 8},      {"NOISY_MAX", 146},  {"NOISY_ADDER", 274},
                                                 {"MAU", 520},      {"CAST", 50},        {"DEMORGAN", 82},
                                                 {"EQUATION", -2},  {"cpt", -2},         {"", -2}};
    for (const auto& [name, code] : names) {
        EXPECT_EQ(NodeTypeFromName(name), code) << name;
        if (code > 0) {
            EXPECT_STREQ(NodeTypeName(code), name);
        }
    }
    EXPECT_EQ(NodeTypeFromName(nullptr), -2);
    EXPECT_STREQ(NodeTypeName(4), "EQUATION");
    EXPECT_EQ(NodeTypeName(16), nullptr);

    // Rows: parent, columns: child, in the order of kCodes; written from the rule:
    // CAST/DEMORGAN children take only their own type, MAU children take
    // TABLE/LIST/MAU, otherwise EQUATION feeds all but TABLE and LIST, TABLE,
    // CAST, DEMORGAN and MAU feed nothing, LIST feeds all but EQUATION.
    //                          4  8 17 18 20 50 82 146 274 520
    const int allowed[10][10] = {{1, 0, 0, 1, 1, 0, 0, 1, 1, 0},   // 4 EQUATION
                                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},   // 8 TABLE
                                 {0, 1, 1, 1, 1, 0, 0, 1, 1, 1},   // 17 LIST
                                 {1, 1, 1, 1, 1, 0, 0, 1, 1, 0},   // 18 CPT
                                 {1, 1, 1, 1, 1, 0, 0, 1, 1, 0},   // 20 TRUTHTABLE
                                 {0, 0, 0, 0, 0, 1, 0, 0, 0, 0},   // 50 CAST
                                 {0, 0, 0, 0, 0, 0, 1, 0, 0, 0},   // 82 DEMORGAN
                                 {1, 1, 1, 1, 1, 0, 0, 1, 1, 0},   // 146 NOISY_MAX
                                 {1, 1, 1, 1, 1, 0, 0, 1, 1, 0},   // 274 NOISY_ADDER
                                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};  // 520 MAU
    for (int p = 0; p < 10; ++p)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(IsArcAllowed(kCodes[p], kCodes[c]), allowed[p][c] == 1) << kCodes[p] << " -> " << kCodes[c];
    // Unknown parent codes feed every ordinary child.
    EXPECT_TRUE(IsArcAllowed(16, 18));
    EXPECT_FALSE(IsArcAllowed(16, 50));
}

TEST(NodeDefFactory, BuildsTheBuiltClassesAndRefusesTheOthers) {
    ZUN_network net;
    std::unique_ptr<ZUN_nodeDef> cpt = ZUN_nodeDef::CreateDefinition(ZUN_CPT, &net, 3, "X");
    ASSERT_NE(cpt, nullptr);
    EXPECT_EQ(cpt->GetNetwork(), &net);
    ExpectCodes({{"type", cpt->GetType(), 18}, {"handle", cpt->GetHandle(), 3}, {"outcomes", cpt->GetNumberOfOutcomes(), 2},
                 {"dimensions", cpt->GetTable()->GetNumberOfDimensions(), 1}});  // handle 3 is not a node yet
    // The classes built so far; every other valid code is refused with a message.
    const std::set<int> built = {ZUN_CPT,        ZUN_LIST,        ZUN_TABLE, ZUN_NOISY_MAX,
                                 ZUN_TRUTHTABLE, ZUN_NOISY_ADDER, ZUN_CAST,  ZUN_DEMORGAN};
    for (int code : kCodes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(IsDefinitionTypeAvailable(code), built.count(code) == 1);
        net.Logger().Flush();
        const std::unique_ptr<ZUN_nodeDef> made = ZUN_nodeDef::CreateDefinition(code, &net, 0, "X");
        if (built.count(code) == 1) {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetType(), code);
            continue;
        }
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_WRONG_NODE_TYPE);
        EXPECT_NE(std::strstr(net.Logger().GetLastErrorMessage(), NodeTypeName(code)), nullptr);
        EXPECT_EQ(net.AddNode(code, "Y"), ZUN_WRONG_NODE_TYPE);
    }
    net.Logger().Flush();
    EXPECT_EQ(ZUN_nodeDef::CreateDefinition(16, &net, 0, "X"), nullptr);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);
}

TEST(NodeDefTypeChange, RefusalsChangeNothing) {
    ZUN_network net;
    const int p = AddCpt(net, "P"), a = AddCpt(net, "A", 2, {p}, {0.1, 0.9, 0.6, 0.4});
    AddCpt(net, "C", 2, {a});
    ASSERT_EQ(Value(net, a).SetEvidence(1), ZUN_OK);
    ZUN_nodeDef* before = net.GetNode(a)->GetDefinition();
    ZUN_node& node = *net.GetNode(a);
    ExpectCodes({{"same type", node.ChangeType(ZUN_CPT), ZUN_OK}, {"unknown", node.ChangeType(16), ZUN_WRONG_NODE_TYPE},
                 {"not a name", node.ChangeTypeByName("EQUATION"), ZUN_WRONG_NODE_TYPE},
                 // A valid type whose class is not built: refused before any arc goes.
                 {"not built", node.ChangeType(ZUN_MAU), ZUN_WRONG_NODE_TYPE},
                 {"parents", node.GetParents().GetSize(), 1}, {"children", node.GetChildren().GetSize(), 1},
                 {"evidence", Value(net, a).GetEvidence(), 1}});
    EXPECT_EQ(node.GetDefinition(), before);
    EXPECT_EQ(Table(net, a), (std::vector<double>{0.1, 0.9, 0.6, 0.4}));
}

TEST(NodeDefDependence, ColumnsThatDifferByMoreThanEpsilon) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 3), q = AddCpt(net, "Q");
    // Columns equal over P for each Q: C depends on Q only.
    const int c = AddCpt(net, "C", 2, {p, q}, {0.1, 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.6});
    // The distance between the Q columns: sum of squared differences of square roots.
    const double d = std::sqrt(std::pow(std::sqrt(0.1) - std::sqrt(0.4), 2) + std::pow(std::sqrt(0.9) - std::sqrt(0.6), 2));
    const auto depends = [&](int definitionOf, int position, double epsilon, int status = ZUN_OK) {
        bool result = false;
        EXPECT_EQ(Cpt(net, definitionOf).DependsOnParent(position, result, epsilon), status);
        return result;
    };
    EXPECT_FALSE(depends(c, 0, 0.0));
    EXPECT_TRUE(depends(c, 1, d * 0.999));
    EXPECT_FALSE(depends(c, 1, d * 1.001));
    // The last dimension is the node's own, not a parent's; a root has no parent position.
    for (const auto& [node, position] : {std::pair{c, 3}, {c, 2}, {c, -1}, {p, 0}})
        depends(node, position, 0.0, ZUN_OUT_OF_RANGE);
    // Only the last P state differs, and only when Q is 1.
    ASSERT_EQ(Cpt(net, c).SetDefinition(std::vector<double>{0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.3, 0.7}),
              ZUN_OK);
    EXPECT_TRUE(depends(c, 0, 0.01));
    EXPECT_FALSE(depends(c, 0, 0.2));
    bool viaNetwork = false;
    EXPECT_EQ(net.DependsOnParent(p, c, viaNetwork, 0.01), ZUN_OK);
    EXPECT_TRUE(viaNetwork);
}

TEST(NodeDefTables, AccessCopyAndSetDefinition) {
    ZUN_network net;
    const int p = AddCpt(net, "P"), a = AddCpt(net, "A", 2, {p}, {0.1, 0.9, 0.6, 0.4}), b = AddCpt(net, "B", 2, {p});
    const int other = AddCpt(net, "O", 3);
    ZUN_cpt& ca = Cpt(net, a);
    const ZUN_doubleMatrix* view = nullptr;
    ZUN_doubleMatrix* writable = nullptr;
    ASSERT_EQ(ca.GetDefinition(view), ZUN_OK);
    ASSERT_EQ(ca.GetDefinitionMatrix(writable), ZUN_OK);
    EXPECT_EQ(view, writable);
    EXPECT_EQ(ca.GetDefinition(), view);
    ASSERT_EQ(ca.CopyParametersTo(Cpt(net, b)), ZUN_OK);
    EXPECT_EQ(Table(net, b), (std::vector<double>{0.1, 0.9, 0.6, 0.4}));
    EXPECT_EQ(ca.CopyParametersTo(Cpt(net, other)), ZUN_INVALID_VALUE);  // other shape: unchanged
    EXPECT_EQ(Table(net, other), std::vector<double>(3, 1.0 / 3.0));
    const int codes[] = {8, 18};
    ExpectCodes({{"parent position", ca.FindParentPosition(p), 0},
                 {"not a parent", ca.FindParentPosition(b), ZUN_OUT_OF_RANGE},
                 {"children of P", Cpt(net, p).GetChildren().GetSize(), 2}, {"one of 2", ca.IsOneOfTypes(codes, 2), 1},
                 {"one of 1", ca.IsOneOfTypes(codes, 1), 0}, {"one of 0", ca.IsOneOfTypes(codes, 0), 0},
                 {"size", ca.GetSize(), 2}});
    EXPECT_STREQ(ca.GetNodeId(p), "P");
    EXPECT_EQ(ca.GetNodeDefinition(p), &Cpt(net, p));
}

TEST(NodeDefTemporal, WithoutPlateNodesThereAreNoTemporalDefinitions) {
    ZUN_network net;
    ZUN_cpt& cpt = Cpt(net, AddCpt(net, "A"));
    const std::vector<double> half{0.5, 0.5};
    ZUN_nodeDef* out = &cpt;
    EXPECT_EQ(cpt.ZUN_nodeDef::GetTemporalDefinition(1, out), ZUN_WRONG_NODE_TYPE);  // no temporal structure
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(cpt.ZUN_nodeDef::GetTemporalDefinition(1), nullptr);
    EXPECT_EQ(cpt.GetTemporalDefinitionMatrix(1), nullptr);
    EXPECT_EQ(cpt.ZUN_nodeDef::SetTemporalDefinition(1, half), ZUN_WRONG_NODE_TYPE);
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);  // asking did not create it
    net.GetTemporalStructure();
    ExpectCodes({{"base get", cpt.ZUN_nodeDef::GetTemporalDefinition(1, out), ZUN_OUT_OF_RANGE},  // not a plate node
                 {"base set", cpt.ZUN_nodeDef::SetTemporalDefinition(1, half), ZUN_OUT_OF_RANGE},
                 {"set vector", cpt.SetTemporalDefinition(1, half), ZUN_WRONG_NODE_TYPE},
                 {"set matrix", cpt.SetTemporalDefinition(1, *cpt.GetTable()), ZUN_WRONG_NODE_TYPE},
                 {"set array", cpt.SetTemporalDefinition(1, ToDoubleArray(half)), ZUN_WRONG_NODE_TYPE}});
    EXPECT_EQ(cpt.GetTemporalDefinition(1), nullptr);
}

TEST(NodeDefBase, OptionalOperationsOfTheBase) {
    // A definition class with no outcomes and no table shows the base behaviour.
    class Bare : public ZUN_nodeDef {
    public:
        using ZUN_nodeDef::ZUN_nodeDef;
        std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override {
            return std::make_unique<Bare>(*this, target);
        }
        std::unique_ptr<ZUN_nodeVal> CreateValue() const override { return nullptr; }
        std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord&) const override { return nullptr; }
        int GetType() const override { return 99; }
        const char* GetTypeName() const override { return "BARE"; }
        int GetParts(ZUN_nodeDefParts&) override { return 0; }
        const ZUN_doubleMatrix* GetTable() const override { return nullptr; }
        ZUN_doubleMatrix* GetTable() override { return nullptr; }
    };
    ZUN_network net;
    Bare bare(&net, 0);
    ZUN_intArray order;
    const ZUN_doubleMatrix* view = nullptr;
    bool depends = false;
    const int n = ZUN_WRONG_NODE_TYPE;
    ExpectCodes({{"AddParent", bare.AddParent(0), n}, {"RemoveParent", bare.RemoveParent(0), n},
                 {"OnParentOutcomeAdded", bare.OnParentOutcomeAdded(0, 0), n},
                 {"OnParentOutcomeRemoved", bare.OnParentOutcomeRemoved(0, 0), n},
                 {"OnParentOutcomesReordered", bare.OnParentOutcomesReordered(0, order), n},
                 {"ReorderParents", bare.ReorderParents(order), n}, {"OnNodeIdChanged", bare.OnNodeIdChanged("a", "b", 0), 0},
                 {"OnParentIdChanged", bare.OnParentIdChanged(0, "a", "b"), 0}, {"AddOutcome", bare.AddOutcome("x"), n},
                 {"InsertOutcome", bare.InsertOutcome(0, "x"), n}, {"RemoveOutcome", bare.RemoveOutcome(0), n},
                 {"GetNumberOfOutcomes", bare.GetNumberOfOutcomes(), n}, {"RenameOutcome", bare.RenameOutcome(0, "x"), n},
                 {"SetNumberOfOutcomes", bare.SetNumberOfOutcomes(3), n},
                 {"ChangeOrderOfOutcomes", bare.ChangeOrderOfOutcomes(order), n}, {"MakeUniform", bare.MakeUniform(), n},
                 {"GetSize", bare.GetSize(), n}, {"GetDefinition", bare.GetDefinition(view), n},
                 {"SetDefinition", bare.SetDefinition(std::vector<double>{1.0}), n},
                 {"DependsOnParent", bare.DependsOnParent(0, depends, 0.0), 0}});
    EXPECT_EQ(bare.GetOutcomeIds(), nullptr);
    EXPECT_EQ(bare.GetDefinition(), nullptr);
    EXPECT_TRUE(depends);  // without a table the answer is "depends"
}

namespace {
ZUN_beliefVector& Belief(ZUN_network& net, int h) { return dynamic_cast<ZUN_beliefVector&>(Value(net, h)); }
}  // namespace

TEST(NodeValIndexing, AddingIndexingNodesGrowsTheMatrix) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3), d = AddCpt(net, "D", 4), e = AddCpt(net, "E"), gone = AddCpt(net, "Gone");
    ASSERT_EQ(net.DeleteNode(gone), ZUN_OK);
    ZUN_nodeVal& value = Value(net, a);
    ASSERT_EQ(value.ClearValue(), ZUN_OK);
    EXPECT_EQ(value.GetMatrix()->GetSize(), 3);
    ExpectCodes({{"negative", value.AddIndexingParent(-1), ZUN_OUT_OF_RANGE},
                 {"beyond", value.AddIndexingParent(net.GetNodeSlotCount()), ZUN_OUT_OF_RANGE},
                 {"deleted", value.AddIndexingParent(gone), ZUN_OUT_OF_RANGE},
                 {"d", value.AddIndexingParent(d), ZUN_OK}, {"e", value.AddIndexingParent(e), ZUN_OK}});
    // Each indexing node goes in front of the own dimension, in the order added.
    EXPECT_EQ(ToVector(value.GetMatrix()->GetSizes()), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(ToVector(value.GetIndexingParents()), (std::vector<int>{d, e}));
    ASSERT_EQ(value.AddIndexingParent(d), ZUN_OK);  // already listed: nothing changes
    EXPECT_EQ(value.GetMatrix()->GetSize(), 24);
    EXPECT_EQ(value.GetIndexingParents().GetSize(), 2);

    // A node whose own value lists this node is not added either.
    Value(net, e).ClearValue();
    ASSERT_EQ(Value(net, e).AddIndexingParent(d), ZUN_OK);
    ASSERT_EQ(Value(net, d).AddIndexingParent(e), ZUN_OK);
    EXPECT_EQ(Value(net, d).GetIndexingParents().GetSize(), 0);

    EXPECT_TRUE(value.ClearIndexingParents());
    EXPECT_FALSE(value.ClearIndexingParents());
    EXPECT_EQ(value.GetMatrix()->GetSize(), 24);  // the matrix is left as it is
    value.AddIndexingParent(d);
    ASSERT_EQ(value.ClearValue(), ZUN_OK);
    EXPECT_EQ(value.GetIndexingParents().GetSize(), 0);
    EXPECT_EQ(value.GetMatrix()->GetSize(), 3);
}

TEST(NodeValCopies, CloneKeepsFlagsIndexingAndMarkWhichChangesReset) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), d = AddCpt(net, "D");
    ZUN_beliefVector& value = Belief(net, a);
    value.ClearValue();
    value.AddIndexingParent(d);
    value.SetFlags(ZUN_VALUE_VALID);
    value.SetValidityMark(0x123456789ull);
    ZUN_network target;
    const std::unique_ptr<ZUN_nodeVal> copy = value.Clone(&target);
    EXPECT_EQ(copy->GetNetwork(), &target);
    EXPECT_EQ(copy->GetHandle(), a);
    EXPECT_EQ(copy->GetFlags(), ZUN_VALUE_VALID);
    EXPECT_EQ(copy->GetValidityMark(), 0x123456789ull);
    EXPECT_EQ(copy->GetIndexingParents().GetSize(), 1);
    EXPECT_EQ(*copy->GetMatrix(), *value.GetMatrix());
    value.Invalidate();
    EXPECT_FALSE(value.IsValueValid());
    EXPECT_EQ(value.GetValidityMark(), 0u);
    EXPECT_TRUE(copy->IsValueValid());

    // The mark is reset whenever results or evidence change; a refusal changes nothing.
    const std::uint64_t mark = 0xabcdefull;
    const std::pair<const char*, std::function<int()>> steps[] = {
        {"ClearValue", [&] { return value.ClearValue(); }},
        {"SetEvidence", [&] { return value.SetEvidence(1); }},
        {"ClearEvidence", [&] { return value.ClearEvidence(); }},
        {"SetPropagatedEvidence", [&] { return value.SetPropagatedEvidence(0); }},
        {"ClearPropagatedEvidence", [&] { return value.ClearPropagatedEvidence(); }},
        {"SetVirtualEvidence", [&] { return value.SetVirtualEvidence(std::vector<double>{0.3, 0.7}); }},
        {"ClearVirtualEvidence", [&] { return value.ClearVirtualEvidence(); }},
        {"ClearVirtualEvidence refused", [&] { return value.ClearVirtualEvidence(); }}};
    for (const auto& [what, run] : steps) {
        value.SetValidityMark(mark);
        const bool refused = std::string(what).find("refused") != std::string::npos;
        EXPECT_EQ(run(), refused ? ZUN_NO_ITEM : ZUN_OK) << what;
        EXPECT_EQ(value.GetValidityMark(), refused ? mark : 0u) << what;
    }
}

TEST(NodeValTemporal, NodesOutsideThePlate) {
    ZUN_network net;
    ZUN_nodeVal& value = Value(net, AddCpt(net, "A"));
    ASSERT_EQ(value.SetEvidence(1), ZUN_OK);
    double x = 0;
    std::vector<double> likelihoods;
    // Without a temporal structure there is no temporal evidence, even in slice 0;
    // the setters are for plate nodes only and leave the evidence alone.
    ExpectCodes({{"has", value.HasTemporalEvidence(), 0}, {"slice 0", value.IsTemporalEvidence(0), 1},
                 {"read 0", value.GetTemporalEvidence(0), 1}, {"slice 3", value.IsTemporalEvidence(3), 0},
                 {"read 3", value.GetTemporalEvidence(3), ZUN_OUT_OF_RANGE},
                 {"value 3", value.GetTemporalEvidence(3, x), ZUN_OUT_OF_RANGE},
                 {"continuous 0", value.IsTemporalContEvidence(0), 0},
                 {"likelihoods 3", value.GetTemporalEvidence(3, likelihoods), ZUN_OUT_OF_RANGE},
                 {"virtual 0", value.IsTemporalVirtualEvidence(0), 0},
                 {"set outcome", value.SetTemporalEvidence(0, 0), ZUN_WRONG_NODE_TYPE},
                 {"set value", value.SetTemporalEvidence(3, 0.5), ZUN_WRONG_NODE_TYPE},
                 {"set likelihoods", value.SetTemporalEvidence(3, std::vector<double>{0.5, 0.5}), ZUN_WRONG_NODE_TYPE},
                 {"clear slice", value.ClearTemporalEvidence(0), ZUN_WRONG_NODE_TYPE},
                 {"clear all", value.ClearAllTemporalEvidence(), ZUN_WRONG_NODE_TYPE},
                 {"plate check", value.CheckTemporalPlate(), ZUN_WRONG_NODE_TYPE},
                 {"untouched", value.GetEvidence(), 1}});
    // With a structure: slice 0 evidence counts, later slices hold none.
    net.GetTemporalStructure();
    EXPECT_TRUE(value.HasTemporalEvidence());
    EXPECT_FALSE(value.IsTemporalEvidence(2));
    EXPECT_EQ(value.ClearTemporalEvidence(2), ZUN_WRONG_NODE_TYPE);
    value.ClearEvidence();
    EXPECT_FALSE(value.HasTemporalEvidence());
}

TEST(NodeValTypeChange, EvidenceSurvivesAConversionToTheSameClass) {
    // The record carries the evidence from the old value to the new one.
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ASSERT_EQ(Belief(net, a).SetVirtualEvidence(std::vector<double>{0.2, 0.3, 0.5}), ZUN_OK);
    ZUN_evidenceRecord record(&net, a);
    ASSERT_EQ(Value(net, a).GetEvidenceRecord(record), ZUN_OK);
    EXPECT_EQ(record.kind, ZUN_EVIDENCE_VIRTUAL);
    const std::unique_ptr<ZUN_nodeDef> converted = ZUN_nodeDef::ConvertDefinition(Def(net, a), ZUN_CPT);
    const std::unique_ptr<ZUN_nodeVal> next = converted->CreateValue(record);
    std::vector<double> likelihoods;
    ASSERT_EQ(next->GetVirtualEvidence(likelihoods), ZUN_OK);
    EXPECT_EQ(likelihoods, (std::vector<double>{0.2, 0.3, 0.5}));
    EXPECT_TRUE(next->HasFlags(ZUN_VALUE_VIRTUAL));
}

namespace {

using Entry = std::pair<std::string, std::string>;

std::vector<Entry> Entries(const ZUN_propertyList& list) {
    std::vector<Entry> entries;
    for (int i = 0; i < list.GetNumberOfProperties(); ++i)
        entries.emplace_back(list.GetPropertyName(i), list.GetPropertyValue(i) ? list.GetPropertyValue(i) : "<null>");
    return entries;
}

std::vector<Entry> Entries(const ZUN_documentation& doc) {
    std::vector<Entry> entries;
    for (int i = 0; i < doc.GetCount(); ++i) entries.emplace_back(doc.GetTitle(i), doc.GetPath(i));
    return entries;
}

}  // namespace

TEST(Header, IdRuleNameCommentAndCopies) {
    ZUN_header header("Start");
    EXPECT_STREQ(header.GetName(), "Start");
    for (const char* bad : {"1abc", "", static_cast<const char*>(nullptr), "a b", "_a"}) {
        EXPECT_EQ(header.SetId(bad), ZUN_ILLEGAL_IDENTIFIER) << (bad ? bad : "<null>");
        EXPECT_STREQ(header.GetId(), "Start");
    }
    EXPECT_EQ(header.SetId("\x80\x90\xff"), ZUN_OK);  // bytes above 0x7f (UTF-8 letters) pass unexamined
    EXPECT_STREQ(header.GetId(), "\x80\x90\xff");
    EXPECT_STREQ(header.GetName(), "Start");  // the name did not follow the id
    header.SetIdUnchecked("9 lives");
    EXPECT_EQ(header.SetName("Display name"), ZUN_OK);
    EXPECT_EQ(header.SetComment("a comment"), ZUN_OK);
    const ZUN_header copy(header);
    EXPECT_STREQ(copy.GetId(), "9 lives");
    EXPECT_STREQ(copy.GetName(), "Display name");
    EXPECT_STREQ(copy.GetComment(), "a comment");
    EXPECT_EQ(header.SetComment(nullptr), ZUN_OK);
    EXPECT_EQ(ZUN_header(header).GetComment(), nullptr);
    EXPECT_EQ(ZUN_header(nullptr).GetId(), nullptr);
}

TEST(PropertyList, OrderUniquenessRefusalsAndIntegerValues) {
    ZUN_propertyList list;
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
    ExpectCodes({{"value 0", list.SetValue(0, "20"), ZUN_OK},
                 {"value 2", list.SetValue(2, "x"), ZUN_OUT_OF_RANGE},
                 {"value -1", list.SetValue(-1, "x"), ZUN_OUT_OF_RANGE},
                 {"delete 5", list.DeleteProperty(5), ZUN_OUT_OF_RANGE},
                 {"delete 1", list.DeleteProperty(1), ZUN_OK}});
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", "20"}}));
    EXPECT_EQ(list.GetPropertyName(1), nullptr);
    EXPECT_EQ(list.GetPropertyValue(-1), nullptr);
    EXPECT_EQ(list.SetProperty("c", nullptr), ZUN_OK);  // a null value is kept as null
    ZUN_propertyList copy(list);
    list.Flush();
    EXPECT_EQ(list.GetNumberOfProperties(), 0);
    EXPECT_EQ(Entries(copy), (std::vector<Entry>{{"b", "20"}, {"c", "<null>"}}));

    // Integer values: the whole text must be a number (strtol takes the empty text as 0).
    const std::pair<const char*, int> values[] = {{"12", 12}, {"-7", -7}, {"12a", 99}, {"", 0}, {" 5", 5},
                                                  {"5 ", 99}, {"1.5", 99}, {nullptr, 99}};
    ZUN_propertyList ints;
    for (const auto& [text, expected] : values) {
        const std::string name = "p" + std::to_string(ints.GetNumberOfProperties());
        ints.SetProperty(name.c_str(), text);
        EXPECT_EQ(ints.GetPropertyInt(name.c_str(), 99), expected) << (text ? text : "<null>");
    }
    EXPECT_EQ(ints.GetPropertyInt("absent", 99), 99);
    EXPECT_EQ(ints.GetPropertyInt("", 42), 42);
    EXPECT_EQ(ints.GetPropertyInt(nullptr, 42), 42);
}

TEST(Documentation, ItemsInOrderWithBadIndices) {
    ZUN_documentation doc;
    ExpectCodes({{"add", doc.Add("Manual", "http://x/manual"), ZUN_OK},
                 {"add same title", doc.Add("Manual", "file:///second"), ZUN_OK},  // titles need not be unique
                 {"insert 0", doc.Insert(0, "Intro", "intro.txt"), ZUN_OK},
                 {"insert at count", doc.Insert(3, "Last", "last.txt"), ZUN_OK},  // appends
                 {"insert 5", doc.Insert(5, "Beyond", "x"), ZUN_OUT_OF_RANGE},
                 {"insert -1", doc.Insert(-1, "Before", "x"), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(Entries(doc), (std::vector<Entry>{{"Intro", "intro.txt"}, {"Manual", "http://x/manual"},
                                                {"Manual", "file:///second"}, {"Last", "last.txt"}}));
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
    const int u = kUnset;
    ZUN_visualAttributes own;
    EXPECT_EQ(Fields(own), (std::vector<int>{0, 0, 0, 0, u, u, u, u, u, u, 0, u, u}));
    ZUN_visualAttributes defaults{500, 600, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 1, 0xbb0000, 1, 120, 80};
    own.centerX = 10, own.height = 50, own.color = 0x123456, own.fontColor = 0x00ff00, own.barChartHeight = 7;
    EXPECT_EQ(own.FillUnset(defaults), ZUN_OK);
    // The centre is never touched; the bar chart flag is always taken, even back to off.
    EXPECT_EQ(Fields(own), (std::vector<int>{10, 0, 76, 50, 0x123456, 0xbbbbbb, 1, 0x00ff00, 1, 0xbb0000, 1, 120, 7}));
    defaults.barChartShown = 0;
    own.FillUnset(defaults);
    EXPECT_EQ(own.barChartShown, 0);
}

namespace {

std::string IdOf(const ZUN_submodelTable& table, int handle) {
    const ZUN_submodel* record = table.GetSubmodel(handle);
    return record != nullptr && record->Header().GetId() != nullptr ? record->Header().GetId() : "<none>";
}

std::vector<int> Included(const ZUN_network& net, int submodel, int expectedCount) {
    ZUN_intArray out;
    EXPECT_EQ(net.Submodels().GetIncludedNodes(submodel, out), expectedCount);
    return ToVector(out);
}

}  // namespace

TEST(SubmodelTable, DefaultsOfANetworkAndOfAFreshTable) {
    ZUN_network net;
    const ZUN_submodelTable& table = net.Submodels();
    ExpectCodes({{"count", table.GetSubmodelCount(), 1}, {"slots", table.GetSlotCount(), 1},
                 {"first", table.GetFirstSubmodel(), kRoot}, {"next", table.GetNextSubmodel(kRoot), ZUN_OUT_OF_RANGE},
                 {"root parent", table.GetParent(kRoot), -8888},
                 {"background", table.GetSubmodel(kRoot)->GetBackgroundColor(), 0xffffff},
                 {"node's submodel", net.GetNode(AddCpt(net, "A"))->GetSubmodel(), kRoot}});
    // The root is named like the network: its header is the network's header.
    EXPECT_EQ(IdOf(table, kRoot), "Unnamed");
    EXPECT_STREQ(table.GetSubmodel(kRoot)->Header().GetName(), "Unnamed");
    EXPECT_EQ(&net.Header(), &table.GetSubmodel(kRoot)->Header());

    ZUN_submodelTable fresh(nullptr);
    EXPECT_EQ(IdOf(fresh, kRoot), "Sub0");
    const int u = kUnset;
    EXPECT_EQ(Fields(fresh.GetSubmodel(kRoot)->ScreenAttributes()),
              (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 3, 0xbb0000, 0, u, u}));
    EXPECT_EQ(Fields(fresh.NodeDefaults()), (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 1, 0xbb0000, 0, u, u}));
    // A new submodel is drawn with the submodel defaults (a copy of the root's);
    // changed defaults reach only submodels made afterwards.
    const ZUN_submodel* created = fresh.GetSubmodel(fresh.CreateSubmodel(kRoot, "Group"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Fields(created->ScreenAttributes()), Fields(fresh.GetSubmodel(kRoot)->ScreenAttributes()));
    EXPECT_STREQ(created->Header().GetName(), "Group");
    EXPECT_TRUE(created->ScreenComments().empty());
    fresh.SubmodelDefaults().color = 0x123456;
    EXPECT_EQ(fresh.GetSubmodel(fresh.CreateSubmodel(kRoot, nullptr))->ScreenAttributes().color, 0x123456);
    EXPECT_EQ(created->ScreenAttributes().color, 0xf7f6e5);
}

TEST(SubmodelTable, SlotFormsQueriesAndBadInput) {
    // The handle bit is cleared on input and set on output; the slot forms work without it.
    ZUN_submodelTable table(nullptr);
    const int s = table.CreateSubmodel(0, "Child");  // the root given as a bare slot
    EXPECT_EQ(table.GetSubmodel(1), table.GetSubmodel(0x8001));
    ZUN_intArray out = ToIntArray({77});
    ExpectCodes({{"created", s, 0x8001}, {"parent", table.GetParent(1), kRoot}, {"parent slot", table.GetParentSlot(s), 0},
                 {"find slot", table.FindSubmodelSlot("Child"), 1}, {"find", table.FindSubmodel("Child"), 0x8001},
                 {"first slot", table.GetFirstSubmodelSlot(), 0}, {"next slot", table.GetNextSubmodelSlot(0), 1},
                 {"next", table.GetNextSubmodel(kRoot), 0x8001},
                 {"create slot", table.CreateSubmodelSlot(1, "Grandchild"), 2},
                 {"its parent", table.GetParentSlot(2), 1}, {"root's parent", table.GetParentSlot(0), -8888},
                 // Bad, free and out-of-range handles and duplicate ids also come up in the random edits.
                 {"root's id", table.CreateSubmodel(kRoot, "Sub0"), ZUN_OUT_OF_RANGE},
                 {"count", table.GetSubmodelCount(), 3}, {"slots", table.GetSlotCount(), 9},
                 {"find null", table.FindSubmodel(nullptr), ZUN_OUT_OF_RANGE},
                 {"case-sensitive", table.FindSubmodel("child"), ZUN_OUT_OF_RANGE},
                 {"exists null", table.IdExists(nullptr), 0}, {"parent -5", table.GetParent(-5), ZUN_OUT_OF_RANGE},
                 {"next of free", table.GetNextSubmodel(0x8003), ZUN_OUT_OF_RANGE},
                 {"next at end", table.GetNextSubmodel(0x8002), ZUN_OUT_OF_RANGE},
                 {"included of free", table.GetIncludedSubmodels(0x8005, out), ZUN_OUT_OF_RANGE},
                 {"nodes of -1", table.GetIncludedNodes(-1, out), ZUN_OUT_OF_RANGE},
                 {"root as bare slot", table.DeleteSubmodel(0), ZUN_OUT_OF_RANGE}});
    EXPECT_EQ(table.GetSubmodel(-2), nullptr);
    EXPECT_EQ(table.GetSubmodel(0x8000 + 100), nullptr);
    EXPECT_EQ(ToVector(out), std::vector<int>{77});
    EXPECT_EQ(table.GetSubmodelCount(), 3);
}

TEST(SubmodelTable, DeletingMovesChildSubmodelsAndNodesToTheParent) {
    ZUN_network net;
    ZUN_submodelTable& table = net.Submodels();
    const int outer = table.CreateSubmodel(kRoot, "Outer"), inner = table.CreateSubmodel(outer, "Inner");
    const int deep = table.CreateSubmodel(inner, "Deep"), sibling = table.CreateSubmodel(inner, "Sibling");
    const int n0 = AddCpt(net, "N0"), n1 = AddCpt(net, "N1"), n2 = AddCpt(net, "N2"), n3 = AddCpt(net, "N3");
    ASSERT_TRUE(AllOk({net.GetNode(n0)->SetSubmodel(inner), net.GetNode(n1)->SetSubmodel(outer),
                       net.GetNode(n2)->SetSubmodel(inner & ~0x8000),  // a bare slot index: the same submodel
                       net.GetNode(n3)->SetSubmodel(deep)}));
    EXPECT_EQ(Included(net, inner, 2), (std::vector<int>{n0, n2}));

    ASSERT_EQ(table.DeleteSubmodel(inner), ZUN_OK);
    EXPECT_EQ(table.GetParent(deep), outer);
    EXPECT_EQ(table.GetParent(sibling), outer);
    EXPECT_EQ(table.SlotOf(net.GetNode(n0)->GetSubmodel()), table.SlotOf(outer));
    EXPECT_EQ(table.SlotOf(net.GetNode(n2)->GetSubmodel()), table.SlotOf(outer));
    EXPECT_EQ(net.GetNode(n3)->GetSubmodel(), deep) << "nodes further down stay where they are";
    ZUN_intArray children;
    EXPECT_EQ(table.GetIncludedSubmodels(outer, children), 2);
    EXPECT_EQ(ToVector(children), (std::vector<int>{deep, sibling}));
    EXPECT_EQ(Included(net, outer, 3), (std::vector<int>{n0, n1, n2}));

    // The network's forwarders reach the same table.
    ZUN_intArray rootNodes;
    ExpectCodes({{"count", net.GetSubmodelCount(), 4}, {"find", net.FindSubmodel("Deep"), deep},
                 {"parent", net.GetSubmodelParent(deep), outer},
                 {"under its child", net.SetSubmodelParent(outer, deep), ZUN_OUT_OF_RANGE},
                 {"root", net.DeleteSubmodel(kRoot), ZUN_OUT_OF_RANGE}, {"delete", net.DeleteSubmodel(outer), ZUN_OK},
                 {"node up", net.GetNode(n1)->GetSubmodel(), kRoot}, {"moved up", net.GetSubmodelParent(deep), kRoot},
                 {"root nodes", net.GetIncludedNodes(kRoot, rootNodes), 3},
                 {"freed slot reused", net.CreateSubmodel(kRoot, nullptr), outer}});

    // Nodes refuse free and bad submodels.
    ZUN_node& node = *net.GetNode(n1);
    const int box = net.CreateSubmodel(kRoot, "Box");
    ExpectCodes({{"free slot", node.SetSubmodel(0x8000 + 9), ZUN_OUT_OF_RANGE},
                 {"negative", node.SetSubmodel(-1), ZUN_OUT_OF_RANGE}, {"kept", node.GetSubmodel(), kRoot},
                 {"by id", node.SetSubmodelById("Box"), ZUN_OK}, {"in box", node.GetSubmodel(), box},
                 {"delete box", net.DeleteSubmodel(box), ZUN_OK}, {"back at root", node.GetSubmodel(), kRoot},
                 {"deleted is free", node.SetSubmodel(box), ZUN_OUT_OF_RANGE}});
}

TEST(SubmodelTable, CopyIsDeepAndKeepsFreeSlotsFree) {
    ZUN_submodelTable table(nullptr);
    const int a = table.CreateSubmodel(kRoot, "A"), b = table.CreateSubmodel(a, "B"), c = table.CreateSubmodel(kRoot, "C");
    ASSERT_EQ(table.DeleteSubmodel(b), ZUN_OK);
    ZUN_submodel& record = *table.GetSubmodel(c);
    record.Header().SetComment("note");
    record.Window() = ZUN_screenRect{10, 20, 300, 400};
    record.SetBackgroundColor(0x00ff00);
    record.ScreenComments().push_back(ZUN_screenComment{"hello", 1, 2, 3, 4});
    table.NodeDefaults().color = 0x010203;

    ZUN_submodelTable copy(table, nullptr);
    const ZUN_submodel& copied = *copy.GetSubmodel(c);
    EXPECT_NE(&copied, &record);
    EXPECT_STREQ(copied.Header().GetComment(), "note");
    ASSERT_EQ(copied.ScreenComments().size(), 1u);
    EXPECT_EQ(copied.ScreenComments()[0].text, "hello");
    ExpectCodes({{"slots", copy.GetSlotCount(), table.GetSlotCount()}, {"count", copy.GetSubmodelCount(), 3},
                 {"free stays free", copy.IsValidHandle(b), 0}, {"parent of a", copy.GetParent(a), kRoot},
                 {"parent of c", copy.GetParent(c), kRoot}, {"window y", copied.Window().centerY, 20},
                 {"window height", copied.Window().height, 400}, {"background", copied.GetBackgroundColor(), 0x00ff00},
                 {"comment height", copied.ScreenComments()[0].height, 4},
                 {"node defaults", copy.NodeDefaults().color, 0x010203},
                 {"reuses the free slot", copy.CreateSubmodel(kRoot, nullptr), b}});
    record.Header().SetId("Renamed");  // changing the source leaves the copy alone
    EXPECT_EQ(IdOf(copy, c), "C");

    // A copied network carries its submodels and memberships along.
    ZUN_network net;
    const int s = net.CreateSubmodel(kRoot, "Box"), n = AddCpt(net, "N");
    ASSERT_EQ(net.GetNode(n)->SetSubmodel(s), ZUN_OK);
    ZUN_network netCopy(net);
    EXPECT_EQ(netCopy.FindSubmodel("Box"), s);
    EXPECT_EQ(Included(netCopy, s, 1), std::vector<int>{n});
    ASSERT_EQ(netCopy.DeleteSubmodel(s), ZUN_OK);
    EXPECT_EQ(netCopy.GetNode(n)->GetSubmodel(), kRoot);
    EXPECT_EQ(net.GetNode(n)->GetSubmodel(), s) << "deleting in the copy leaves the source";
}

TEST(SubmodelTable, LevelOrderOfAHandBuiltTree) {
    // Slots: 1 under 0, 2 under 1, 3 under 0, 4 under 2, 5 under 3, 6 under 1.
    ZUN_submodelTable table(nullptr);
    for (const auto& [parent, id] : {std::pair{0, "S1"}, {1, "S2"}, {0, "S3"}, {2, "S4"}, {3, "S5"}, {1, "S6"}})
        ASSERT_GE(table.CreateSubmodelSlot(parent, id), 0);
    ZUN_intArray order = ToIntArray({99});
    table.GetSubmodelsInOrder(order);
    // Level 0: 0; level 1: 1, 3; level 2: children of 1 (2, 6) then of 3 (5); level 3: 4.
    EXPECT_EQ(ToVector(order), (std::vector<int>{0, 1, 3, 2, 6, 5, 4}));
    ASSERT_EQ(table.SetSubmodel(1, 5), ZUN_OK);  // moving 1 under 5: the order follows the new depths
    table.GetSubmodelsInOrder(order);
    EXPECT_EQ(ToVector(order), (std::vector<int>{0, 3, 5, 1, 2, 6, 4}));
}

// A reference tree kept with plain maps, against which random edits of the
// table are compared.
namespace {

struct ReferenceTree {
    std::map<int, int> parent;  // slot -> parent slot (-8888 for the root)
    std::map<int, std::string> id{{0, "Sub0"}};
    int slotCount = 1;
    // How often each rule came up, so the random test can show it reached them.
    int grown = 0, reused = 0, skippedIds = 0, reparented = 0, refusedUnderDescendant = 0, moved = 0;

    ReferenceTree() { parent[0] = -8888; }
    bool Used(int slot) const { return parent.count(slot) != 0; }
    bool IdTaken(const std::string& text) const {
        for (const auto& entry : id)
            if (entry.second == text) return true;
        return false;
    }
    int Create(int parentSlot, const char* text) {
        if (!Used(parentSlot) || (text != nullptr && IdTaken(text))) return -2;
        int slot = 0;
        while (Used(slot)) ++slot;
        if (slot >= slotCount) slotCount += 8, ++grown;
        if (Used(slot + 1)) ++reused;
        std::string name = text != nullptr ? text : "";
        for (int k = slot; text == nullptr; ++k) {
            name = "Sub" + std::to_string(k);
            if (!IdTaken(name)) break;
        }
        if (text == nullptr && name != "Sub" + std::to_string(slot)) ++skippedIds;
        parent[slot] = parentSlot;
        id[slot] = name;
        return slot | 0x8000;
    }
    bool IsAncestor(int ancestor, int slot) const {
        while (slot != 0)
            if ((slot = parent.at(slot)) == ancestor) return true;
        return false;
    }
    int Delete(int slot) {
        if (slot == 0 || !Used(slot)) return -2;
        for (auto& entry : parent)
            if (entry.second == slot) entry.second = parent[slot], ++reparented;
        parent.erase(slot);
        id.erase(slot);
        return 0;
    }
    int Move(int slot, int newParent) {
        if (!Used(slot) || !Used(newParent) || slot == 0 || slot == newParent) return -2;
        if (IsAncestor(slot, newParent)) return ++refusedUnderDescendant, -2;
        parent[slot] = newParent;
        ++moved;
        return 0;
    }
    int Depth(int slot) const {
        int depth = 0;
        for (; slot != 0; ++depth) slot = parent.at(slot);
        return depth;
    }
};

}  // namespace

TEST(SubmodelTable, RandomEditsAgreeWithReferenceTree) {
    std::mt19937 rng(20240611u);
    ZUN_submodelTable table(nullptr);
    ReferenceTree ref;
    const char* ids[] = {nullptr, "Alpha", "Beta", "Gamma", "Sub3", "Sub7", nullptr, nullptr};
    const auto withBit = [](int slot) { return slot < 0 ? slot : slot | 0x8000; };
    // Level order: every used slot once, depths never decrease, a parent
    // before its children, and within one level the children of an earlier
    // parent first, one parent's children in slot order.
    const auto checkLevelOrder = [&] {
        ZUN_intArray order;
        table.GetSubmodelsInOrder(order);
        ASSERT_EQ(order.GetSize(), static_cast<int>(ref.parent.size()));
        std::map<int, int> position;
        for (int i = 0; i < order.GetSize(); ++i) position[order[i]] = i;
        ASSERT_EQ(position.size(), ref.parent.size());
        for (int i = 1; i < order.GetSize(); ++i) {
            const int prev = order[i - 1], cur = order[i];
            ASSERT_LE(ref.Depth(prev), ref.Depth(cur));
            ASSERT_LT(position[ref.parent[cur]], i);
            if (ref.Depth(prev) == ref.Depth(cur)) {
                const int pp = position[ref.parent[prev]], pc = position[ref.parent[cur]];
                ASSERT_LE(pp, pc);
                if (pp == pc) {
                    ASSERT_LT(prev, cur);
                }
            }
        }
    };
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        // Half creations, a fifth deletions, the rest moves; slots -1 .. slotCount + 1,
        // so free and out-of-range handles come up too.
        const int op = static_cast<int>(rng() % 10);
        const unsigned range = static_cast<unsigned>(ref.slotCount + 3);
        const int a = static_cast<int>(rng() % range) - 1;
        const int b = static_cast<int>(rng() % range) - 1;
        if (op < 5) {
            const char* text = ids[rng() % 8];
            const int h = a < 0 ? a : (rng() % 2 ? a | 0x8000 : a);
            ASSERT_EQ(table.CreateSubmodel(h, text), ref.Create(a, text));
        } else if (op < 7) {
            ASSERT_EQ(table.DeleteSubmodel(withBit(a)), ref.Delete(a));
        } else {
            ASSERT_EQ(table.SetSubmodel(withBit(a), withBit(b)), ref.Move(a, b));
        }
        ASSERT_EQ(table.GetSubmodelCount(), static_cast<int>(ref.parent.size()));
        ASSERT_EQ(table.GetSlotCount(), ref.slotCount);
        std::vector<int> walked, expected;
        for (int h = table.GetFirstSubmodel(); h >= 0; h = table.GetNextSubmodel(h)) walked.push_back(h & ~0x8000);
        for (const auto& entry : ref.parent) expected.push_back(entry.first);
        ASSERT_EQ(walked, expected);
        for (const auto& [slot, up] : ref.parent) {
            ASSERT_EQ(table.GetParent(slot | 0x8000), withBit(up));
            ASSERT_EQ(IdOf(table, slot), ref.id[slot]);
        }
        for (int slot = 0; slot < ref.slotCount; ++slot)
            if (!ref.Used(slot)) {
                ASSERT_EQ(table.GetSubmodel(slot | 0x8000), nullptr);
                ASSERT_EQ(table.GetParent(slot | 0x8000), ZUN_OUT_OF_RANGE);
            }
        checkLevelOrder();
    }
    // The walk met the rules that matter: growth past the first block of
    // slots, reuse of a freed slot below a used one, generated ids skipping
    // taken ones, children moved up by a deletion, moves refused because the
    // new parent lies below, and moves done.
    EXPECT_GT(ref.grown, 1);
    EXPECT_GT(ref.reused, 10);
    EXPECT_GT(ref.skippedIds, 1);
    EXPECT_GT(ref.reparented, 10);
    EXPECT_GT(ref.refusedUnderDescendant, 3);
    EXPECT_GT(ref.moved, 10);

}
