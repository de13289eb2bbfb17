// The temporal structure: defaults, slice count, copies, the temporal-type
// rules and the temporal arcs with their per-order definitions.
#include "dbn_test_util.h"
#include "defs/demorgan.h"

using namespace dbn_test;

TEST(DbnStructure, DefaultsSliceCountAndIndependentCopies) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    ZUN_network out;
    std::vector<int> map;
    EXPECT_EQ(0, net.GetSliceCount());
    EXPECT_EQ(0, net.GetMaxTemporalOrder());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.UnrollNetwork(out, map)) << "no structure to unroll";
    EXPECT_EQ(nullptr, net.FindTemporalStructure());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.GetMaxNodeTemporalOrder(a)) << "a normal node";
    ASSERT_NE(nullptr, net.FindTemporalStructure()) << "made on demand";
    EXPECT_EQ(10, net.GetSliceCount());
    EXPECT_EQ(-1, net.GetMaxTemporalOrder()) << "a structure without temporal arcs";

    ZUN_network second;
    EXPECT_EQ(ZUN_OK, second.SetSliceCount(5));
    EXPECT_EQ(5, second.GetSliceCount());
    EXPECT_EQ(ZUN_INVALID_VALUE, second.SetSliceCount(0));
    EXPECT_EQ(5, second.GetSliceCount()) << "the old count is kept";

    // Evidence in slices 1, 3 and 7; three slices keep only slice 1.
    const int p = AddNode(net, "P", ZUN_TEMPORAL_PLATE);
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, p, 1));
    ZUN_nodeVal& value = *net.GetNode(p)->GetValue();
    for (int s : {1, 3, 7}) ASSERT_EQ(ZUN_OK, value.SetTemporalEvidence(s, 1));
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(3));
    ZUN_dbnImpl& dbn = net.GetTemporalStructure();
    for (int s : {1, 3, 7}) EXPECT_EQ(s == 1, dbn.IsTemporalEvidence(p, s)) << s;

    // A copy owns a structure of its own with the same content.
    const std::vector<double> table{0.25, 0.75, 0.5, 0.5};
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetDefinition()->SetTemporalDefinition(1, table));
    dbn.SetPlateLayout({1, 2, 3, 4, 5, 6});
    ZUN_network copy(net);
    ZUN_dbnImpl& copied = copy.GetTemporalStructure();
    ASSERT_NE(&copied, &dbn);
    EXPECT_EQ(&copy, copied.GetNetwork());
    EXPECT_EQ(3, copy.GetSliceCount());
    EXPECT_EQ(6, copied.GetPlateLayout().rightWidth);
    EXPECT_EQ(table, ValuesOf(*copy.GetNode(p)->GetDefinition()->GetTemporalDefinitionMatrix(1)));
    EXPECT_EQ(1, copied.GetTemporalEvidence(p, 1));
    ASSERT_EQ(ZUN_OK, copy.GetNode(p)->GetDefinition()->SetTemporalDefinition(1, std::vector<double>{1, 0, 0, 1}));
    ASSERT_EQ(ZUN_OK, copy.GetNode(p)->GetValue()->SetTemporalEvidence(2, 0));
    ASSERT_EQ(ZUN_OK, copy.SetSliceCount(8));
    ASSERT_EQ(ZUN_OK, copy.RemoveTemporalArc(p, p, 1));
    EXPECT_EQ(table, ValuesOf(*net.GetNode(p)->GetDefinition()->GetTemporalDefinitionMatrix(1))) << "source unchanged";
    EXPECT_FALSE(dbn.IsTemporalEvidence(p, 2));
    EXPECT_EQ(3, net.GetSliceCount());
    EXPECT_TRUE(net.TemporalArcExists(p, p, 1));
    EXPECT_EQ(nullptr, ZUN_network(net, ZUN_network::COPY_NO_TEMPORAL).FindTemporalStructure());

    // A definition is looked up by its exact order.
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, p, 3));
    for (int k : {1, 2, 3}) EXPECT_EQ(k != 2, dbn.GetTemporalDefinition(p, k) != nullptr) << k;
    EXPECT_EQ(3, net.GetMaxTemporalOrder());
    EXPECT_EQ(3, net.GetMaxNodeTemporalOrder(p));
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors()) << "nothing is logged";
}

// The type rules, each on a fresh network:
//   Pa (plate) -> Pb (plate) -> T (terminal) -> T2 (terminal)
//   N (normal) -> M (normal), X (normal) -> An (anchor) -> Pb, Pb -> Pb order 1, Pa -> Pb order 2.
TEST(DbnStructure, TemporalTypeRules) {
    struct Row {
        const char* what;
        const char* node;
        int type;
        int code;
    };
    const Row rows[] = {
        {"a plate node with a temporal parent, before the range check", "Pb", 7, ZUN_OUT_OF_RANGE},
        {"a plate node with a temporal child", "Pa", ZUN_TEMPORAL_NORMAL, ZUN_OUT_OF_RANGE},
        {"type 4", "N", 4, ZUN_INVALID_VALUE},
        {"type -1", "N", -1, ZUN_INVALID_VALUE},
        {"normal under a plate node", "T", ZUN_TEMPORAL_NORMAL, ZUN_OUT_OF_RANGE},
        {"anchor under a plate node", "T", ZUN_TEMPORAL_ANCHOR, ZUN_OUT_OF_RANGE},
        {"anchor under a terminal node", "T2", ZUN_TEMPORAL_ANCHOR, ZUN_OUT_OF_RANGE},
        {"terminal above a normal node", "N", ZUN_TEMPORAL_TERMINAL, ZUN_OUT_OF_RANGE},
        {"terminal above an anchor", "X", ZUN_TEMPORAL_TERMINAL, ZUN_OUT_OF_RANGE},
        {"terminal above a plate node", "An", ZUN_TEMPORAL_TERMINAL, ZUN_OUT_OF_RANGE},
        {"plate under a terminal node", "T2", ZUN_TEMPORAL_PLATE, ZUN_OUT_OF_RANGE},
        {"plate above a normal node", "N", ZUN_TEMPORAL_PLATE, ZUN_OUT_OF_RANGE},
        {"plate above an anchor", "X", ZUN_TEMPORAL_PLATE, ZUN_OUT_OF_RANGE},
        {"the same type", "Pb", ZUN_TEMPORAL_PLATE, ZUN_OK},
        {"a leaf becomes terminal", "M", ZUN_TEMPORAL_TERMINAL, ZUN_OK},
        {"normal under a terminal node", "T2", ZUN_TEMPORAL_NORMAL, ZUN_OUT_OF_RANGE},
        {"an anchor becomes plate", "An", ZUN_TEMPORAL_PLATE, ZUN_OK},
        {"an anchor becomes normal", "An", ZUN_TEMPORAL_NORMAL, ZUN_OK},
        {"a normal node becomes an anchor", "N", ZUN_TEMPORAL_ANCHOR, ZUN_OK},
    };
    for (const Row& row : rows) {
        ZUN_network net;
        const int pa = AddNode(net, "Pa", ZUN_TEMPORAL_PLATE);
        const int x = AddNode(net, "X", ZUN_TEMPORAL_NORMAL);
        const int an = AddNode(net, "An", ZUN_TEMPORAL_ANCHOR, {x});
        const int pb = AddNode(net, "Pb", ZUN_TEMPORAL_PLATE, {pa, an});
        const int t = AddNode(net, "T", ZUN_TEMPORAL_TERMINAL, {pb});
        AddNode(net, "T2", ZUN_TEMPORAL_TERMINAL, {t});
        const int n = AddNode(net, "N", ZUN_TEMPORAL_NORMAL);
        AddNode(net, "M", ZUN_TEMPORAL_NORMAL, {n});
        ASSERT_EQ(ZUN_OK, net.AddTemporalArc(pb, pb, 1));
        ASSERT_EQ(ZUN_OK, net.AddTemporalArc(pa, pb, 2));
        const int h = net.FindNode(row.node);
        const int before = net.GetTemporalType(h);
        const int definitionNodes = net.GetTemporalStructure().DefinitionNetwork().GetNumberOfNodes();
        EXPECT_EQ(row.code, net.SetTemporalType(h, row.type)) << row.what;
        EXPECT_EQ(row.code == 0 ? row.type : before, net.GetTemporalType(h)) << row.what;
        EXPECT_EQ(0, net.Logger().GetNumberOfErrors()) << row.what;
        EXPECT_EQ((std::vector<int>{1, 2}), Orders(net, pb)) << row.what;
        if (row.code != 0) {
            EXPECT_EQ(definitionNodes, net.GetTemporalStructure().DefinitionNetwork().GetNumberOfNodes()) << row.what;
        }
    }
    // The ordinary arc rule keeps plate nodes above plate or terminal nodes only.
    ZUN_network net;
    const int p = AddNode(net, "P", ZUN_TEMPORAL_PLATE);
    const int n = AddNode(net, "N", ZUN_TEMPORAL_NORMAL);
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.AddArc(p, n));
    ZUN_network fresh;
    const int f = fresh.AddNode(ZUN_CPT, "F");
    EXPECT_EQ(ZUN_OK, fresh.SetTemporalType(f, ZUN_TEMPORAL_NORMAL));
    EXPECT_EQ(nullptr, fresh.FindTemporalStructure()) << "the same type makes no structure";
}

TEST(DbnStructure, TemporalArcsAndTheirDefinitions) {
    ZUN_network net;
    const int c = AddNode(net, "C", ZUN_TEMPORAL_NORMAL);
    const int an = AddNode(net, "An", ZUN_TEMPORAL_ANCHOR);
    const int x = AddNode(net, "X", ZUN_TEMPORAL_PLATE);
    const int z = AddNode(net, "Z", ZUN_TEMPORAL_PLATE);
    const int y = AddNode(net, "Y", ZUN_TEMPORAL_PLATE, {c, an});
    const int n = AddNode(net, "N", ZUN_TEMPORAL_NORMAL);
    const struct {
        const char* what;
        int code;
    } refusals[] = {
        {"order 0", net.AddTemporalArc(x, y, 0)},
        {"a normal parent", net.AddTemporalArc(n, y, 1)},
        {"a normal child", net.AddTemporalArc(x, n, 1)},
        {"a bad handle", net.AddTemporalArc(99, y, 1)},
        {"remove a missing arc", net.RemoveTemporalArc(x, y, 2)},
    };
    for (const auto& r : refusals) EXPECT_EQ(ZUN_OUT_OF_RANGE, r.code) << r.what;
    EXPECT_EQ(nullptr, net.GetTemporalStructure().GetTemporalDefinition(y, 1)) << "nothing made by a refusal";

    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(x, y, 2));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.AddTemporalArc(x, y, 2)) << "the same arc twice";
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(z, y, 1));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(x, y, 1)) << "the same parent at another order";
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(y, y, 1)) << "a self arc";
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(z, y, 4));

    // The anchor belongs to slice 0 only; each group keeps its arcs' order.
    const Pairs all{{c, 0}, {z, 1}, {x, 1}, {y, 1}, {x, 2}, {z, 4}};
    ZUN_dbnImpl& dbn = net.GetTemporalStructure();
    const int uses[][3] = {{1, 1, 4}, {3, 2, 5}, {5, 4, 6}};  // slice, the order it uses, its parent count
    for (const auto& use : uses) {
        int definition = -1;
        EXPECT_EQ(Pairs(all.begin(), all.begin() + use[2]), Unrolled(net, y, use[0], &definition)) << use[0];
        EXPECT_EQ(dbn.GetTemporalDefinition(y, use[1])->GetHandle(), definition) << use[0];
    }
    EXPECT_EQ(all, Unrolled(net, y, ZUN_dbnImpl::ALL_SLICES));
    std::vector<std::pair<int, int>> untouched{{7, 7}};
    EXPECT_EQ(ZUN_OUT_OF_RANGE, dbn.GetUnrolledParents(y, 0, untouched));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, dbn.GetUnrolledParents(n, 1, untouched));

    EXPECT_EQ((std::vector<int>{1, 2, 4}), Orders(net, y));
    const std::vector<int> parents[] = {{}, {z, x, y}, {x}, {}};
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(parents[k], TemporalParents(net, y, k)) << k;
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 1}),
              (std::vector<int>{dbn.FindTemporalParentPosition(z, y, 1), dbn.FindTemporalParentPosition(x, y, 1),
                                dbn.FindTemporalParentPosition(y, y, 1), dbn.FindTemporalParentPosition(x, y, 2),
                                dbn.FindTemporalParentPosition(x, y, 4) + 2}));
    Pairs children;
    for (const auto& [parent, want] : {std::pair(x, Pairs{{y, 1}, {y, 2}}), std::pair(z, Pairs{{y, 1}, {y, 4}})}) {
        ASSERT_EQ(ZUN_OK, net.GetTemporalChildren(parent, children));
        EXPECT_EQ(want, children);
    }
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.GetTemporalChildren(c, children));
    EXPECT_EQ(4, net.GetMaxTemporalOrder());

    // Removing the only arc of order 2 drops that definition; order 4 follows.
    ASSERT_EQ(ZUN_OK, net.RemoveTemporalArc(x, y, 2));
    EXPECT_EQ((std::vector<int>{1, 4}), Orders(net, y));
    EXPECT_EQ((Pairs{{c, 0}, {z, 1}, {x, 1}, {y, 1}, {z, 4}}), Unrolled(net, y, 5));
    ASSERT_EQ(ZUN_OK, net.RemoveTemporalArc(z, y, 4));
    EXPECT_EQ(1, net.GetMaxTemporalOrder());
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors());
}

// The anchor's own table is cut at its first state in new definitions; a
// former anchor joins the definitions and a new anchor leaves them, each
// checked through the hand unroller.
TEST(DbnStructure, AnchorsJoiningAndLeavingTheDefinitions) {
    DbnDescription model;
    model.slices = 4;
    // An (anchor, 3 states) -> P (plate); P -> P order 1; N (normal) -> P.
    model.nodes = {{"An", ZUN_TEMPORAL_ANCHOR, 3, {}, {0.25, 0.5, 0.25}},
                  {"N", ZUN_TEMPORAL_NORMAL, 2, {}, {0.375, 0.625}},
                  {"P", ZUN_TEMPORAL_PLATE, 2, {0, 1}, {}}};
    for (int r = 0; r < 6; ++r) model.nodes[2].table.insert(model.nodes[2].table.end(), {r / 8.0, 1 - r / 8.0});
    model.arcs = {{2, 2, 1}};
    model.states[{2, 2}] = 1;
    ZUN_network net;
    velom_test::BuildDbn(net, model);
    ExpectSameUnrolling(net, model, HandUnrolling(model), "an anchor parent");
    const std::vector<double> anchored = ValuesOf(*net.GetNode(2)->GetDefinition()->GetTemporalDefinitionMatrix(1));
    // Rows (N, P at t-1): the own table's rows at anchor state 0.
    EXPECT_EQ((std::vector<double>{0, 1, 0, 1, 1 / 8.0, 7 / 8.0, 1 / 8.0, 7 / 8.0}), anchored);

    // The anchor becomes normal: it joins the definition at its place, first,
    // with the same numbers for each of its states.
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(0, ZUN_TEMPORAL_NORMAL));
    DbnDescription normal = model;
    normal.nodes[0].type = ZUN_TEMPORAL_NORMAL;
    normal.temporalTables[{2, 1}] = {};
    for (int a = 0; a < 3; ++a)
        normal.temporalTables[{2, 1}].insert(normal.temporalTables[{2, 1}].end(), anchored.begin(), anchored.end());
    ExpectSameUnrolling(net, normal, HandUnrolling(normal), "a former anchor");

    // Back to an anchor: it leaves the definition, which keeps its state-0 rows.
    std::vector<double> moved(normal.temporalTables[{2, 1}]);
    for (std::size_t i = 0; i < 8; ++i) moved[8 + i] = 0.5;  // anchor state 1 rows change
    ASSERT_EQ(ZUN_OK, net.GetNode(2)->GetDefinition()->SetTemporalDefinition(1, moved));
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(0, ZUN_TEMPORAL_ANCHOR));
    DbnDescription anchor = model;
    anchor.temporalTables[{2, 1}] = anchored;
    ExpectSameUnrolling(net, anchor, HandUnrolling(anchor), "a new anchor");
}

// The temporal parent k of an order is found among that order's parents only.
TEST(DbnStructure, DemorganTemporalParentsByOrder) {
    ZUN_network net;
    // DeMorgan nodes take DeMorgan parents only.
    const auto add = [&](const char* id, int type) { return AddNode(net, id, type, {}, ZUN_DEMORGAN); };
    const int c = add("C", ZUN_TEMPORAL_NORMAL), x = add("X", ZUN_TEMPORAL_PLATE), z = add("Z", ZUN_TEMPORAL_PLATE);
    const int w = add("W", ZUN_TEMPORAL_PLATE), y = add("Y", ZUN_TEMPORAL_PLATE);
    ASSERT_EQ(ZUN_OK, net.AddArc(c, y));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(w, y, 2));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(x, y, 1));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(z, y, 1));
    auto& demorgan = dynamic_cast<ZUN_demorgan&>(*net.GetNode(y)->GetDefinition());
    // Order 1: (C, X, Z); order 2: (C, X, Z, W).
    ASSERT_EQ(ZUN_OK, demorgan.SetTemporalParentWeight(1, 1, 0.25));
    ASSERT_EQ(ZUN_OK, demorgan.SetTemporalParentWeight(2, 0, 0.75));
    ASSERT_EQ(ZUN_OK, demorgan.SetTemporalParentType(2, 0, ZUN_DEMORGAN_INHIBITOR));
    const auto& one = dynamic_cast<const ZUN_demorgan&>(*net.GetTemporalStructure().GetTemporalDefinition(y, 1));
    const auto& two = dynamic_cast<const ZUN_demorgan&>(*net.GetTemporalStructure().GetTemporalDefinition(y, 2));
    EXPECT_EQ(0.25, one.GetParentWeight(2)) << "Z stands third";
    EXPECT_EQ(0.75, two.GetParentWeight(3)) << "W stands fourth";
    EXPECT_EQ(ZUN_DEMORGAN_INHIBITOR, two.GetParentType(3));
    EXPECT_EQ(0.25, demorgan.GetTemporalParentWeight(1, 1));
    EXPECT_EQ(ZUN_DEMORGAN_INHIBITOR, demorgan.GetTemporalParentType(2, 0));
    EXPECT_EQ(-1, demorgan.SetTemporalParentWeight(2, 1, 0.5)) << "order 2 has one parent of its own";
    EXPECT_EQ(-1, demorgan.GetTemporalParentType(1, 2));
}
