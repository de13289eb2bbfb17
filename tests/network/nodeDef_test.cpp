// The definition base: type codes and names, the arc rule, the factory, the
// type change, the dependence test, table access and temporal access.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "defs/defs_test_util.h"

using namespace defs_test;

namespace {
const int kCodes[] = {4, 8, 17, 18, 20, 50, 82, 146, 274, 520};
}  // namespace

TEST(NodeTypes, ValidCodesAndNames) {
    int valid = 0;
    for (int code = -5; code < 1100; ++code) valid += IsValidNodeType(code) ? 1 : 0;
    EXPECT_EQ(10, valid);
    for (int code : kCodes) EXPECT_TRUE(IsValidNodeType(code)) << code;  // and nothing else

    const std::pair<const char*, int> names[] = {{"CPT", 18},     {"TRUTHTABLE", 20}, {"LIST", 17},
                                                 {"TABLE", 8},    {"NOISY_MAX", 146}, {"NOISY_ADDER", 274},
                                                 {"MAU", 520},    {"CAST", 50},       {"DEMORGAN", 82}};
    for (const auto& entry : names) {
        EXPECT_EQ(entry.second, NodeTypeFromName(entry.first)) << entry.first;
        EXPECT_STREQ(entry.first, NodeTypeName(entry.second));
    }
    EXPECT_EQ(-2, NodeTypeFromName("EQUATION"));
    EXPECT_EQ(-2, NodeTypeFromName("cpt"));
    EXPECT_EQ(-2, NodeTypeFromName(""));
    EXPECT_EQ(-2, NodeTypeFromName(nullptr));
    EXPECT_STREQ("EQUATION", NodeTypeName(4));
    EXPECT_EQ(nullptr, NodeTypeName(16));

    // The codes are bit sets.
    EXPECT_EQ(ZUN_TYPE_BIT_DISCRETE | ZUN_TYPE_BIT_CHANCE, ZUN_CPT);
    EXPECT_EQ(ZUN_TYPE_BIT_DISCRETE | ZUN_TYPE_BIT_DECISION, ZUN_LIST);
    EXPECT_EQ(ZUN_TYPE_BIT_DISCRETE | ZUN_TYPE_BIT_CHANCE | ZUN_TYPE_BIT_NOISY_MAX, ZUN_NOISY_MAX);
    EXPECT_EQ(ZUN_TYPE_BIT_UTILITY | ZUN_TYPE_BIT_MAU, ZUN_MAU);
}

TEST(NodeTypes, ArcRuleOverEveryPair) {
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
            EXPECT_EQ(allowed[p][c] == 1, IsArcAllowed(kCodes[p], kCodes[c])) << kCodes[p] << " -> " << kCodes[c];
    // Unknown parent codes feed every ordinary child.
    EXPECT_TRUE(IsArcAllowed(16, 18));
    EXPECT_FALSE(IsArcAllowed(16, 50));
}

TEST(NodeDefFactory, BuildsTheBuiltClassesAndRefusesTheOthers) {
    ZUN_network net;
    std::unique_ptr<ZUN_nodeDef> cpt = ZUN_nodeDef::CreateDefinition(ZUN_CPT, &net, 3, "X");
    ASSERT_NE(nullptr, cpt);
    EXPECT_EQ(18, cpt->GetType());
    EXPECT_EQ(3, cpt->GetHandle());
    EXPECT_EQ(&net, cpt->GetNetwork());
    EXPECT_EQ(2, cpt->GetNumberOfOutcomes());
    EXPECT_EQ(1, cpt->GetTable()->GetNumberOfDimensions());  // handle 3 is not a node yet

    // The classes built so far; every other valid code is refused with a message.
    const std::set<int> built = {ZUN_CPT, ZUN_LIST, ZUN_TABLE, ZUN_NOISY_MAX, ZUN_TRUTHTABLE, ZUN_NOISY_ADDER, ZUN_CAST, ZUN_DEMORGAN};
    for (int code : kCodes) {
        EXPECT_EQ(built.count(code) == 1, IsDefinitionTypeAvailable(code)) << code;
        if (built.count(code) == 1) {
            const std::unique_ptr<ZUN_nodeDef> made = ZUN_nodeDef::CreateDefinition(code, &net, 0, "X");
            ASSERT_NE(nullptr, made) << code;
            EXPECT_EQ(code, made->GetType());
            continue;
        }
        net.Logger().Flush();
        EXPECT_EQ(nullptr, ZUN_nodeDef::CreateDefinition(code, &net, 0, "X")) << code;
        EXPECT_EQ(-51, net.Logger().GetLastErrorCode()) << code;
        EXPECT_NE(nullptr, std::strstr(net.Logger().GetLastErrorMessage(), NodeTypeName(code)));
        EXPECT_EQ(-51, net.AddNode(code, "Y")) << code;
    }
    net.Logger().Flush();
    EXPECT_EQ(nullptr, ZUN_nodeDef::CreateDefinition(16, &net, 0, "X"));
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
}

TEST(NodeDefTypeChange, RefusalsChangeNothing) {
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int a = AddCpt(net, "A");
    const int c = AddCpt(net, "C");
    ASSERT_EQ(0, net.AddArc(p, a));
    ASSERT_EQ(0, net.AddArc(a, c));
    SetTable(net, a, {0.1, 0.9, 0.6, 0.4});
    ASSERT_EQ(0, Belief(net, a).SetEvidence(1));
    ZUN_nodeDef* before = net.GetNode(a)->GetDefinition();

    EXPECT_EQ(0, net.GetNode(a)->ChangeType(ZUN_CPT));  // same type
    EXPECT_EQ(before, net.GetNode(a)->GetDefinition());
    EXPECT_EQ(-51, net.GetNode(a)->ChangeType(16));
    EXPECT_EQ(-51, net.GetNode(a)->ChangeTypeByName("EQUATION"));
    // A valid type whose class is not built: refused before any arc goes.
    EXPECT_EQ(-51, net.GetNode(a)->ChangeType(ZUN_MAU));
    EXPECT_EQ(1, net.GetNode(a)->GetParents().GetSize());
    EXPECT_EQ(1, net.GetNode(a)->GetChildren().GetSize());
    EXPECT_EQ(before, net.GetNode(a)->GetDefinition());
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.6, 0.4}), Table(net, a));
    EXPECT_EQ(1, Belief(net, a).GetEvidence());
}

TEST(NodeDefDependence, ColumnsThatDifferByMoreThanEpsilon) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 3);
    const int q = AddCpt(net, "Q");
    const int c = AddCpt(net, "C");
    ASSERT_EQ(0, net.AddArc(p, c));
    ASSERT_EQ(0, net.AddArc(q, c));
    // Columns equal over P for each Q: C depends on Q only.
    SetTable(net, c, {0.1, 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.6});
    bool depends = true;
    ASSERT_EQ(0, Cpt(net, c).DependsOnParent(0, depends, 0.0));
    EXPECT_FALSE(depends);
    // The distance between the Q columns: sum of squared differences of square roots.
    const double d2 = std::pow(std::sqrt(0.1) - std::sqrt(0.4), 2) + std::pow(std::sqrt(0.9) - std::sqrt(0.6), 2);
    ASSERT_EQ(0, Cpt(net, c).DependsOnParent(1, depends, std::sqrt(d2) * 0.999));
    EXPECT_TRUE(depends);
    ASSERT_EQ(0, Cpt(net, c).DependsOnParent(1, depends, std::sqrt(d2) * 1.001));
    EXPECT_FALSE(depends);
    EXPECT_EQ(-2, Cpt(net, c).DependsOnParent(3, depends, 0.0));
    // The last dimension is the node's own, not a parent's: a bad position.
    EXPECT_EQ(-2, Cpt(net, c).DependsOnParent(2, depends, 0.0));
    EXPECT_EQ(-2, Cpt(net, c).DependsOnParent(-1, depends, 0.0));
    EXPECT_EQ(-2, Cpt(net, p).DependsOnParent(0, depends, 0.0));  // a root has no parent position

    // Only the last P state differs, and only when Q is 1.
    SetTable(net, c, {0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.3, 0.7});
    ASSERT_EQ(0, Cpt(net, c).DependsOnParent(0, depends, 0.01));
    EXPECT_TRUE(depends);
    ASSERT_EQ(0, Cpt(net, c).DependsOnParent(0, depends, 0.2));
    EXPECT_FALSE(depends);

    bool viaNetwork = false;
    EXPECT_EQ(0, net.DependsOnParent(p, c, viaNetwork, 0.01));
    EXPECT_TRUE(viaNetwork);
}

TEST(NodeDefTables, AccessCopyAndSetDefinition) {
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int a = AddCpt(net, "A");
    const int b = AddCpt(net, "B");
    const int other = AddCpt(net, "O", 3);
    ASSERT_EQ(0, net.AddArc(p, a));
    ASSERT_EQ(0, net.AddArc(p, b));
    SetTable(net, a, {0.1, 0.9, 0.6, 0.4});
    ZUN_cpt& ca = Cpt(net, a);

    const ZUN_doubleMatrix* view = nullptr;
    ASSERT_EQ(0, ca.GetDefinition(view));
    ZUN_doubleMatrix* writable = nullptr;
    ASSERT_EQ(0, ca.GetDefinitionMatrix(writable));
    EXPECT_EQ(view, writable);
    EXPECT_EQ(ca.GetDefinition(), view);

    ASSERT_EQ(0, ca.CopyParametersTo(Cpt(net, b)));
    EXPECT_EQ((std::vector<double>{0.1, 0.9, 0.6, 0.4}), Table(net, b));
    EXPECT_EQ(-4, ca.CopyParametersTo(Cpt(net, other)));  // other shape: unchanged
    const double third = 1.0 / 3.0;
    EXPECT_EQ((std::vector<double>{third, third, third}), Table(net, other));

    EXPECT_EQ(0, ca.FindParentPosition(p));
    EXPECT_EQ(-2, ca.FindParentPosition(b));
    EXPECT_STREQ("P", ca.GetNodeId(p));
    EXPECT_EQ(&Cpt(net, p), ca.GetNodeDefinition(p));
    EXPECT_EQ(2, Cpt(net, p).GetChildren().GetSize());

    const int codes[] = {8, 18};
    EXPECT_TRUE(ca.IsOneOfTypes(codes, 2));
    EXPECT_FALSE(ca.IsOneOfTypes(codes, 1));
    EXPECT_FALSE(ca.IsOneOfTypes(codes, 0));
    EXPECT_EQ(2, ca.GetSize());
}

TEST(NodeDefTemporal, WithoutPlateNodesThereAreNoTemporalDefinitions) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_cpt& cpt = Cpt(net, a);
    ZUN_nodeDef* out = &cpt;
    EXPECT_EQ(-51, cpt.ZUN_nodeDef::GetTemporalDefinition(1, out));  // no temporal structure
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(nullptr, cpt.ZUN_nodeDef::GetTemporalDefinition(1));
    EXPECT_EQ(nullptr, cpt.GetTemporalDefinitionMatrix(1));
    EXPECT_EQ(-51, cpt.ZUN_nodeDef::SetTemporalDefinition(1, std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(nullptr, net.FindTemporalStructure());  // asking did not create it

    net.GetTemporalStructure();
    EXPECT_EQ(-2, cpt.ZUN_nodeDef::GetTemporalDefinition(1, out));  // not a plate node
    EXPECT_EQ(-2, cpt.ZUN_nodeDef::SetTemporalDefinition(1, std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(nullptr, cpt.GetTemporalDefinition(1));
    EXPECT_EQ(-51, cpt.SetTemporalDefinition(1, std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(-51, cpt.SetTemporalDefinition(1, *cpt.GetTable()));
    ZUN_doubleArray values;
    values.Add(0.5);
    values.Add(0.5);
    EXPECT_EQ(-51, cpt.SetTemporalDefinition(1, values));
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
    EXPECT_EQ(-51, bare.AddParent(0));
    EXPECT_EQ(-51, bare.RemoveParent(0));
    EXPECT_EQ(-51, bare.OnParentOutcomeAdded(0, 0));
    EXPECT_EQ(-51, bare.OnParentOutcomeRemoved(0, 0));
    EXPECT_EQ(-51, bare.OnParentOutcomesReordered(0, order));
    EXPECT_EQ(-51, bare.ReorderParents(order));
    EXPECT_EQ(0, bare.OnNodeIdChanged("a", "b", 0));
    EXPECT_EQ(0, bare.OnParentIdChanged(0, "a", "b"));
    EXPECT_EQ(-51, bare.AddOutcome("x"));
    EXPECT_EQ(-51, bare.InsertOutcome(0, "x"));
    EXPECT_EQ(-51, bare.RemoveOutcome(0));
    EXPECT_EQ(-51, bare.GetNumberOfOutcomes());
    EXPECT_EQ(-51, bare.RenameOutcome(0, "x"));
    EXPECT_EQ(nullptr, bare.GetOutcomeIds());
    EXPECT_EQ(-51, bare.SetNumberOfOutcomes(3));
    EXPECT_EQ(-51, bare.ChangeOrderOfOutcomes(order));
    EXPECT_EQ(-51, bare.MakeUniform());
    EXPECT_EQ(-51, bare.GetSize());
    EXPECT_EQ(nullptr, bare.GetDefinition());
    const ZUN_doubleMatrix* view = nullptr;
    EXPECT_EQ(-51, bare.GetDefinition(view));
    EXPECT_EQ(-51, bare.SetDefinition(std::vector<double>{1.0}));
    bool depends = false;
    EXPECT_EQ(0, bare.DependsOnParent(0, depends, 0.0));
    EXPECT_TRUE(depends);  // without a table the answer is "depends"
}
