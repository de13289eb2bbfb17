// The definition base: type codes and names, the arc rule, the factory, the
// type change, the dependence test, table access and temporal access.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "defs/cpt.h"
#include "network_test_util.h"

using namespace network_test;

namespace {
// The ten valid type codes in ascending order. The rows and columns of the arc table below follow
// this order, and the factory loop walks the same list.
const int kCodes[] = {4, 8, 17, 18, 20, 50, 82, 146, 274, 520};
// The reference form of dynamic_cast throws std::bad_cast when the node holds another definition
// class, so a wrong class fails the test instead of yielding a null reference.
ZUN_cpt& Cpt(ZUN_network& net, int h) { return dynamic_cast<ZUN_cpt&>(Def(net, h)); }
}  // namespace

TEST(NodeTypes, ValidCodesNamesAndTheArcRule) {
    int valid = 0;
    // The scan covers negatives, zero and codes well past the largest valid one. A count of
    // exactly 10, together with the next line, shows that no other code in the range is accepted.
    for (int code = -5; code < 1100; ++code) valid += IsValidNodeType(code) ? 1 : 0;
    EXPECT_EQ(valid, 10);
    for (int code : kCodes) EXPECT_TRUE(IsValidNodeType(code)) << code;  // and nothing else
    // Each pair is a name and the code NodeTypeFromName must return, with -2 marking a refused
    // name. "EQUATION" is refused by name even though code 4 is valid and NodeTypeName(4) gives
    // "EQUATION". The lookup is case-sensitive, as "cpt" shows.
    const std::pair<const char*, int> names[] = {{"CPT", 18},       {"TRUTHTABLE", 20},  {"LIST", 17},
                                                 {"TABLE", 8},      {"NOISY_MAX", 146},  {"NOISY_ADDER", 274},
                                                 {"MAU", 520},      {"CAST", 50},        {"DEMORGAN", 82},
                                                 {"EQUATION", -2},  {"cpt", -2},         {"", -2}};
    for (const auto& [name, code] : names) {
        EXPECT_EQ(NodeTypeFromName(name), code) << name;
        // Only names with a real code are checked in the other direction, since -2 has no name to
        // round-trip.
        if (code > 0) {
            EXPECT_STREQ(NodeTypeName(code), name);
        }
    }
    // A null name gets the same -2 as an unknown one.
    EXPECT_EQ(NodeTypeFromName(nullptr), -2);
    EXPECT_STREQ(NodeTypeName(4), "EQUATION");
    // 16 is not one of the ten, so NodeTypeName returns null, not an empty string.
    EXPECT_EQ(NodeTypeName(16), nullptr);
    // The codes are bit sets.
    EXPECT_EQ(ZUN_CPT, ZUN_TYPE_BIT_DISCRETE | ZUN_TYPE_BIT_CHANCE);
    EXPECT_EQ(ZUN_LIST, ZUN_TYPE_BIT_DISCRETE | ZUN_TYPE_BIT_DECISION);
    // Noisy-max carries the CPT's two bits plus its own, so masking it with the CPT bits alone
    // still matches.
    EXPECT_EQ(ZUN_NOISY_MAX, ZUN_TYPE_BIT_DISCRETE | ZUN_TYPE_BIT_CHANCE | ZUN_TYPE_BIT_NOISY_MAX);
    EXPECT_EQ(ZUN_MAU, ZUN_TYPE_BIT_UTILITY | ZUN_TYPE_BIT_MAU);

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
    // All 100 ordered pairs are checked, parent first. The message names a failing pair as "parent
    // -> child".
    for (int p = 0; p < 10; ++p)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(IsArcAllowed(kCodes[p], kCodes[c]), allowed[p][c] == 1) << kCodes[p] << " -> " << kCodes[c];
    // Unknown parent codes feed every ordinary child.
    EXPECT_TRUE(IsArcAllowed(16, 18));
    // Even a parent of unknown type is refused by a CAST child, which takes only its own type.
    EXPECT_FALSE(IsArcAllowed(16, 50));
}

TEST(NodeDefFactory, BuildsTheBuiltClassesAndRefusesTheOthers) {
    ZUN_network net;
    // A new CPT starts with two outcomes and a one-dimensional table because it has no parents.
    // The handle and id are stored as given.
    std::unique_ptr<ZUN_nodeDef> cpt = ZUN_nodeDef::CreateDefinition(ZUN_CPT, &net, 3, "X");
    ASSERT_NE(cpt, nullptr);
    EXPECT_EQ(cpt->GetNetwork(), &net);
    ExpectCodes({{"type", cpt->GetType(), 18}, {"handle", cpt->GetHandle(), 3}, {"outcomes", cpt->GetNumberOfOutcomes(), 2},
                 {"dimensions", cpt->GetTable()->GetNumberOfDimensions(), 1}});  // handle 3 is not a node yet
    // The classes built so far; every other valid code is refused with a message.
    const std::set<int> built = {ZUN_CPT,        ZUN_LIST,        ZUN_TABLE, ZUN_NOISY_MAX,
                                 ZUN_TRUTHTABLE, ZUN_NOISY_ADDER, ZUN_CAST,  ZUN_DEMORGAN};
    // For each valid code, availability and the factory must agree. Built classes come back with
    // the asked type. Every other valid code gives null, logs ZUN_WRONG_NODE_TYPE with a message
    // containing the type's name, and makes AddNode fail with the same code.
    for (int code : kCodes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(IsDefinitionTypeAvailable(code), built.count(code) == 1);
        // Flushing first makes the last error code and message belong to this attempt, not to the
        // previous code's.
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
    // A code outside the ten also gives null but, unlike a valid unbuilt code, logs nothing. The
    // flush above makes the zero count about this call alone.
    EXPECT_EQ(ZUN_nodeDef::CreateDefinition(16, &net, 0, "X"), nullptr);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);
}

TEST(NodeDefTypeChange, RefusalsChangeNothing) {
    ZUN_network net;
    // P is a two-state root, so A's table has one two-value column per state of P. C takes A as
    // parent with its default table, giving A a child to keep.
    const int p = AddCpt(net, "P"), a = AddCpt(net, "A", 2, {p}, {0.1, 0.9, 0.6, 0.4});
    AddCpt(net, "C", 2, {a});
    // Evidence on A lets the test show that refused type changes leave the node's evidence in
    // place.
    ASSERT_EQ(Value(net, a).SetEvidence(1), ZUN_OK);
    // The pointer is kept to prove afterwards that no call replaced the definition object.
    ZUN_nodeDef* before = net.GetNode(a)->GetDefinition();
    ZUN_node& node = *net.GetNode(a);
    // The rows run in order. Asking for the current type succeeds with nothing to do, and the
    // unknown code and the name outside the name table are refused. The arcs and the evidence are
    // then read back.
    ExpectCodes({{"same type", node.ChangeType(ZUN_CPT), ZUN_OK}, {"unknown", node.ChangeType(16), ZUN_WRONG_NODE_TYPE},
                 {"not a name", node.ChangeTypeByName("EQUATION"), ZUN_WRONG_NODE_TYPE},
                 // A valid type whose class is not built: refused before any arc goes.
                 {"not built", node.ChangeType(ZUN_MAU), ZUN_WRONG_NODE_TYPE},
                 {"parents", node.GetParents().GetSize(), 1}, {"children", node.GetChildren().GetSize(), 1},
                 {"evidence", Value(net, a).GetEvidence(), 1}});
    EXPECT_EQ(node.GetDefinition(), before);
    // The values are compared as well, so a definition kept but reset would also be caught.
    EXPECT_EQ(Table(net, a), (std::vector<double>{0.1, 0.9, 0.6, 0.4}));
}

TEST(NodeDefDependence, ColumnsThatDifferByMoreThanEpsilon) {
    ZUN_network net;
    // P has three states and Q two, so C's table holds 3 x 2 x 2 = 12 values. P varies slowest,
    // then Q, then C's own state, which is why the four-value block repeats once per P state.
    const int p = AddCpt(net, "P", 3), q = AddCpt(net, "Q");
    // Columns equal over P for each Q: C depends on Q only.
    const int c = AddCpt(net, "C", 2, {p, q}, {0.1, 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.6});
    // The distance between the Q columns: sum of squared differences of square roots.
    const double d = std::sqrt(std::pow(std::sqrt(0.1) - std::sqrt(0.4), 2) + std::pow(std::sqrt(0.9) - std::sqrt(0.6), 2));
    // result starts false, so a call that leaves it unwritten reads as no dependence. The expected
    // status is checked on every call.
    const auto depends = [&](int definitionOf, int position, double epsilon, int status = ZUN_OK) {
        bool result = false;
        EXPECT_EQ(Cpt(net, definitionOf).DependsOnParent(position, result, epsilon), status);
        return result;
    };
    // Along P the columns are identical, so even an epsilon of zero finds no difference.
    EXPECT_FALSE(depends(c, 0, 0.0));
    // With these columns d is about 0.361. Thresholds 0.1% below and above it flip the answer, so
    // dependence means a distance beyond epsilon.
    EXPECT_TRUE(depends(c, 1, d * 0.999));
    EXPECT_FALSE(depends(c, 1, d * 1.001));
    // The last dimension is the node's own, not a parent's; a root has no parent position.
    for (const auto& [node, position] : {std::pair{c, 3}, {c, 2}, {c, -1}, {p, 0}})
        depends(node, position, 0.0, ZUN_OUT_OF_RANGE);
    // Only the last P state differs, and only when Q is 1.
    ASSERT_EQ(Cpt(net, c).SetDefinition(std::vector<double>{0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.3, 0.7}),
              ZUN_OK);
    // The differing columns {0.2, 0.8} and {0.3, 0.7} lie about 0.116 apart by the same distance.
    // So 0.01 finds dependence on P and 0.2 does not.
    EXPECT_TRUE(depends(c, 0, 0.01));
    EXPECT_FALSE(depends(c, 0, 0.2));
    bool viaNetwork = false;
    // The network form takes the parent and child handles instead of a position and agrees with
    // the definition's answer for position 0.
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
    // Both getters expose the same matrix, and the no-argument form returns that same pointer.
    ASSERT_EQ(ca.GetDefinition(view), ZUN_OK);
    ASSERT_EQ(ca.GetDefinitionMatrix(writable), ZUN_OK);
    EXPECT_EQ(view, writable);
    EXPECT_EQ(ca.GetDefinition(), view);
    // B has A's parent and outcome count, so the shapes match and B receives A's four values.
    ASSERT_EQ(ca.CopyParametersTo(Cpt(net, b)), ZUN_OK);
    EXPECT_EQ(Table(net, b), (std::vector<double>{0.1, 0.9, 0.6, 0.4}));
    EXPECT_EQ(ca.CopyParametersTo(Cpt(net, other)), ZUN_INVALID_VALUE);  // other shape: unchanged
    // O is a three-state root whose untouched table is uniform at 1/3 per state.
    EXPECT_EQ(Table(net, other), std::vector<double>(3, 1.0 / 3.0));
    // Codes 8 and 18 are TABLE and CPT. IsOneOfTypes looks only at the first n entries, so with n
    // = 1 only TABLE is tried and A, a CPT, does not match; n = 0 matches nothing.
    const int codes[] = {8, 18};
    ExpectCodes({{"parent position", ca.FindParentPosition(p), 0},
                 {"not a parent", ca.FindParentPosition(b), ZUN_OUT_OF_RANGE},
                 {"children of P", Cpt(net, p).GetChildren().GetSize(), 2}, {"one of 2", ca.IsOneOfTypes(codes, 2), 1},
                 {"one of 1", ca.IsOneOfTypes(codes, 1), 0}, {"one of 0", ca.IsOneOfTypes(codes, 0), 0},
                 {"size", ca.GetSize(), 2}});
    // A definition can look up other nodes of its network by handle, here P's id and P's
    // definition object.
    EXPECT_STREQ(ca.GetNodeId(p), "P");
    EXPECT_EQ(ca.GetNodeDefinition(p), &Cpt(net, p));
}

TEST(NodeDefTemporal, WithoutPlateNodesThereAreNoTemporalDefinitions) {
    ZUN_network net;
    ZUN_cpt& cpt = Cpt(net, AddCpt(net, "A"));
    const std::vector<double> half{0.5, 0.5};
    // out starts non-null, so the next check shows that the failed call writes null into it.
    ZUN_nodeDef* out = &cpt;
    // The qualified calls run the ZUN_nodeDef versions rather than the CPT's overrides.
    EXPECT_EQ(cpt.ZUN_nodeDef::GetTemporalDefinition(1, out), ZUN_WRONG_NODE_TYPE);  // no temporal structure
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(cpt.ZUN_nodeDef::GetTemporalDefinition(1), nullptr);
    EXPECT_EQ(cpt.GetTemporalDefinitionMatrix(1), nullptr);
    EXPECT_EQ(cpt.ZUN_nodeDef::SetTemporalDefinition(1, half), ZUN_WRONG_NODE_TYPE);
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);  // asking did not create it
    // GetTemporalStructure creates the structure on demand. After this the base calls answer
    // ZUN_OUT_OF_RANGE because A is not a plate node, while the CPT's setters still answer
    // ZUN_WRONG_NODE_TYPE in all three argument forms.
    net.GetTemporalStructure();
    ExpectCodes({{"base get", cpt.ZUN_nodeDef::GetTemporalDefinition(1, out), ZUN_OUT_OF_RANGE},  // not a plate node
                 {"base set", cpt.ZUN_nodeDef::SetTemporalDefinition(1, half), ZUN_OUT_OF_RANGE},
                 {"set vector", cpt.SetTemporalDefinition(1, half), ZUN_WRONG_NODE_TYPE},
                 {"set matrix", cpt.SetTemporalDefinition(1, *cpt.GetTable()), ZUN_WRONG_NODE_TYPE},
                 {"set array", cpt.SetTemporalDefinition(1, ToDoubleArray(half)), ZUN_WRONG_NODE_TYPE}});
    // The CPT's own getter still gives null once the structure exists.
    EXPECT_EQ(cpt.GetTemporalDefinition(1), nullptr);
}

TEST(NodeDefBase, OptionalOperationsOfTheBase) {
    // A definition class with no outcomes and no table shows the base behaviour.
    class Bare : public ZUN_nodeDef {
    public:
        using ZUN_nodeDef::ZUN_nodeDef;
        // The copy is built through the inherited constructor that takes the source definition and
        // the target network.
        std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override {
            return std::make_unique<Bare>(*this, target);
        }
        std::unique_ptr<ZUN_nodeVal> CreateValue() const override { return nullptr; }
        std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord&) const override { return nullptr; }
        // 99 is not among the ten codes. The class exists only to reach the base class's defaults.
        int GetType() const override { return 99; }
        const char* GetTypeName() const override { return "BARE"; }
        int GetParts(ZUN_nodeDefParts&) override { return 0; }
        const ZUN_doubleMatrix* GetTable() const override { return nullptr; }
        ZUN_doubleMatrix* GetTable() override { return nullptr; }
    };
    ZUN_network net;
    // The definition is built directly with handle 0, not through a network node.
    Bare bare(&net, 0);
    ZUN_intArray order;
    const ZUN_doubleMatrix* view = nullptr;
    bool depends = false;
    // n shortens the expected status: every outcome, parent and table operation the base does not
    // provide answers ZUN_WRONG_NODE_TYPE.
    const int n = ZUN_WRONG_NODE_TYPE;
    // Only the two rename notifications and DependsOnParent return 0 instead of refusing.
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
    // With no outcomes, the list of outcome ids is null.
    EXPECT_EQ(bare.GetOutcomeIds(), nullptr);
    EXPECT_EQ(bare.GetDefinition(), nullptr);
    EXPECT_TRUE(depends);  // without a table the answer is "depends"
}
