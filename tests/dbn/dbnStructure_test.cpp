// The temporal structure: defaults, slice count, copies and the refusals of
// the temporal-type rules; DeMorgan parents of every temporal order.
#include "dbn_test_util.h"
#include "defs/demorgan.h"

using namespace dbn_test;

// A network starts with no temporal structure: zero slices, order 0, and unrolling is refused.
// Some calls create the structure when first needed and some do not; a refusal can still create
// it.
TEST(DbnStructure, DefaultsSliceCountAndIndependentCopies) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    ZUN_network out;
    std::vector<int> map;
    EXPECT_EQ(0, net.GetSliceCount());
    EXPECT_EQ(0, net.GetMaxTemporalOrder());
    // With no structure there is nothing to unroll, so the call returns ZUN_OUT_OF_RANGE and not
    // ZUN_OK.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.UnrollNetwork(out, map)) << "no structure to unroll";
    // The node is already normal, so this call changes nothing and creates no structure.
    EXPECT_EQ(ZUN_OK, net.SetTemporalType(a, ZUN_TEMPORAL_NORMAL));
    EXPECT_EQ(nullptr, net.FindTemporalStructure()) << "the same type makes no structure";
    EXPECT_EQ(ZUN_OUT_OF_RANGE, net.GetMaxNodeTemporalOrder(a)) << "a normal node";
    ASSERT_NE(nullptr, net.FindTemporalStructure()) << "made on demand";
    // A newly created structure has 10 slices, unlike the 0 reported when there is none.
    EXPECT_EQ(10, net.GetSliceCount());
    EXPECT_EQ(-1, net.GetMaxTemporalOrder()) << "a structure without temporal arcs";

    ZUN_network second;
    // A network that has no structure yet accepts a slice count.
    EXPECT_EQ(ZUN_OK, second.SetSliceCount(5));
    EXPECT_EQ(ZUN_INVALID_VALUE, second.SetSliceCount(0));
    EXPECT_EQ(5, second.GetSliceCount()) << "the old count is kept";

    // Evidence in slices 1, 3 and 7; three slices keep only slice 1.
    const int p = AddNode(net, "P", ZUN_TEMPORAL_PLATE);
    // An order-1 self arc makes P depend on itself one slice back.
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, p, 1));
    ZUN_nodeVal& value = *net.GetNode(p)->GetValue();
    // All three slices lie inside the default 10, so the evidence is accepted.
    for (int s : {1, 3, 7}) ASSERT_EQ(ZUN_OK, value.SetTemporalEvidence(s, 1));
    // With 3 slices only slices 0 to 2 remain, so the evidence in slices 3 and 7 is dropped and
    // only slice 1 keeps its evidence.
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(3));
    ZUN_dbnImpl& dbn = net.GetTemporalStructure();
    // The expectation is true only when s is 1.
    for (int s : {1, 3, 7}) EXPECT_EQ(s == 1, dbn.IsTemporalEvidence(p, s)) << s;

    // A copy owns a structure of its own with the same content.
    const std::vector<double> table{0.25, 0.75, 0.5, 0.5};
    // These four entries form the order-1 temporal table; they are compared after copying and
    // again after the copy is changed.
    ASSERT_EQ(ZUN_OK, net.GetNode(p)->GetDefinition()->SetTemporalDefinition(1, table));
    dbn.SetPlateLayout({1, 2, 3, 4, 5, 6});
    ZUN_network copy(net);
    ZUN_dbnImpl& copied = copy.GetTemporalStructure();
    ASSERT_NE(&copied, &dbn);
    EXPECT_EQ(&copy, copied.GetNetwork());
    EXPECT_EQ(3, copy.GetSliceCount());
    EXPECT_EQ(6, copied.GetPlateLayout().rightWidth);
    EXPECT_EQ(table, ValuesOf(*copy.GetNode(p)->GetDefinition()->GetTemporalDefinitionMatrix(1)));
    // Each of the four changes to the copy (table, evidence in slice 2, slice count, arc removal)
    // is checked below against the source, which must not change.
    ASSERT_EQ(ZUN_OK, copy.GetNode(p)->GetDefinition()->SetTemporalDefinition(1, std::vector<double>{1, 0, 0, 1}));
    ASSERT_EQ(ZUN_OK, copy.GetNode(p)->GetValue()->SetTemporalEvidence(2, 0));
    ASSERT_EQ(ZUN_OK, copy.SetSliceCount(8));
    ASSERT_EQ(ZUN_OK, copy.RemoveTemporalArc(p, p, 1));
    EXPECT_EQ(table, ValuesOf(*net.GetNode(p)->GetDefinition()->GetTemporalDefinitionMatrix(1))) << "source unchanged";
    EXPECT_FALSE(dbn.IsTemporalEvidence(p, 2));
    EXPECT_EQ(3, net.GetSliceCount());
    EXPECT_TRUE(net.TemporalArcExists(p, p, 1));
    // COPY_NO_TEMPORAL copies the network without its temporal structure.
    EXPECT_EQ(nullptr, ZUN_network(net, ZUN_network::COPY_NO_TEMPORAL).FindTemporalStructure());
    EXPECT_EQ(0, net.Logger().GetNumberOfErrors()) << "nothing is logged";
}

// The refusals and acceptances of the type rules, each on a fresh copy of:
//   Pa (plate) -> Pb (plate) -> T (terminal) -> T2 (terminal)
//   N (normal) -> M (normal), X (normal) -> An (anchor) -> Pb, Pb -> Pb order 1, Pa -> Pb order 2.
TEST(DbnStructure, TemporalTypeRules) {
    // A table row gives the node by id, the type to request, the code both the check and the set
    // must return, and the reason text.
    struct Row {
        const char* what;
        const char* node;
        int type;
        int code;
        const char* why;  // the check's reason; empty for an accepted type
    };
    // The first row asks for type 7, which is outside the valid range, yet it gets the
    // temporal-arc reason. This shows the arc check runs before the range check.
    const Row rows[] = {
        {"a plate node with a temporal parent, before the range check", "Pb", 7, ZUN_OUT_OF_RANGE,
         "Node 'Pb' has temporal arcs, so it stays in the plate"},
        {"a plate node with a temporal child", "Pa", ZUN_TEMPORAL_NORMAL, ZUN_OUT_OF_RANGE,
         "Node 'Pa' has temporal arcs, so it stays in the plate"},
        {"type 4", "N", 4, ZUN_INVALID_VALUE, "Invalid temporal type 4"},
        {"type -1", "N", -1, ZUN_INVALID_VALUE, "Invalid temporal type -1"},
        {"normal under a plate node", "T", ZUN_TEMPORAL_NORMAL, ZUN_OUT_OF_RANGE,
         "Node 'T' cannot be a normal node: its parent 'Pb' is in the plate"},
        {"anchor under a plate node", "T", ZUN_TEMPORAL_ANCHOR, ZUN_OUT_OF_RANGE,
         "Node 'T' cannot be an anchor node: its parent 'Pb' is in the plate"},
        {"anchor under a terminal node", "T2", ZUN_TEMPORAL_ANCHOR, ZUN_OUT_OF_RANGE,
         "Node 'T2' cannot be an anchor node: its parent 'T' is a terminal node"},
        {"terminal above a normal node", "N", ZUN_TEMPORAL_TERMINAL, ZUN_OUT_OF_RANGE,
         "Node 'N' cannot be a terminal node: its child 'M' is a normal node"},
        {"terminal above an anchor", "X", ZUN_TEMPORAL_TERMINAL, ZUN_OUT_OF_RANGE,
         "Node 'X' cannot be a terminal node: its child 'An' is an anchor node"},
        {"terminal above a plate node", "An", ZUN_TEMPORAL_TERMINAL, ZUN_OUT_OF_RANGE,
         "Node 'An' cannot be a terminal node: its child 'Pb' is in the plate"},
        {"plate under a terminal node", "T2", ZUN_TEMPORAL_PLATE, ZUN_OUT_OF_RANGE,
         "Node 'T2' cannot be in the plate: its parent 'T' is a terminal node"},
        {"plate above a normal node", "N", ZUN_TEMPORAL_PLATE, ZUN_OUT_OF_RANGE,
         "Node 'N' cannot be in the plate: its child 'M' is a normal node"},
        {"plate above an anchor", "X", ZUN_TEMPORAL_PLATE, ZUN_OUT_OF_RANGE,
         "Node 'X' cannot be in the plate: its child 'An' is an anchor node"},
        {"normal under a terminal node", "T2", ZUN_TEMPORAL_NORMAL, ZUN_OUT_OF_RANGE,
         "Node 'T2' cannot be a normal node: its parent 'T' is a terminal node"},
        // And what the rules let through.
        {"anchor above a normal node", "N", ZUN_TEMPORAL_ANCHOR, ZUN_OK, ""},
        {"anchor under a normal node", "M", ZUN_TEMPORAL_ANCHOR, ZUN_OK, ""},
        {"terminal without children", "M", ZUN_TEMPORAL_TERMINAL, ZUN_OK, ""},
        {"normal above a plate node", "An", ZUN_TEMPORAL_NORMAL, ZUN_OK, ""},
        {"plate between a normal and a plate node", "An", ZUN_TEMPORAL_PLATE, ZUN_OK, ""},
        {"plate between a plate and a terminal node", "T", ZUN_TEMPORAL_PLATE, ZUN_OK, ""},
    };
    // The base network is built once, and each row runs on its own copy, so a type accepted in one
    // row never changes the graph seen by a later row.
    ZUN_network base;
    const int pa = AddNode(base, "Pa", ZUN_TEMPORAL_PLATE);
    const int x = AddNode(base, "X", ZUN_TEMPORAL_NORMAL);
    const int an = AddNode(base, "An", ZUN_TEMPORAL_ANCHOR, {x});
    // Pb has a plate parent (Pa) and an anchor parent (An), so Pb is the plate child named in the
    // anchor and terminal rules.
    const int pb = AddNode(base, "Pb", ZUN_TEMPORAL_PLATE, {pa, an});
    const int t = AddNode(base, "T", ZUN_TEMPORAL_TERMINAL, {pb});
    AddNode(base, "T2", ZUN_TEMPORAL_TERMINAL, {t});
    const int n = AddNode(base, "N", ZUN_TEMPORAL_NORMAL);
    AddNode(base, "M", ZUN_TEMPORAL_NORMAL, {n});
    ASSERT_EQ(ZUN_OK, base.AddTemporalArc(pb, pb, 1));
    ASSERT_EQ(ZUN_OK, base.AddTemporalArc(pa, pb, 2));
    for (const Row& row : rows) {
        ZUN_network net(base);
        const int h = net.FindNode(row.node);
        const int before = net.GetTemporalType(h);
        const int definitionNodes = net.GetTemporalStructure().DefinitionNetwork().GetNumberOfNodes();
        std::string why;
        // CheckTemporalType only judges the request. It writes the reason into why and leaves it
        // empty when the type is allowed.
        EXPECT_EQ(row.code, net.CheckTemporalType(h, row.type, &why)) << row.what;
        EXPECT_EQ(row.why, why) << row.what;
        // SetTemporalType must return the same code as the check. Only ZUN_OK changes the type.
        EXPECT_EQ(row.code, net.SetTemporalType(h, row.type)) << row.what;
        EXPECT_EQ(row.code == ZUN_OK ? row.type : before, net.GetTemporalType(h)) << row.what;
        EXPECT_EQ(0, net.Logger().GetNumberOfErrors()) << row.what;
        EXPECT_EQ((std::vector<int>{1, 2}), Orders(net, pb)) << row.what;
        if (row.code != ZUN_OK) {
            EXPECT_EQ(definitionNodes, net.GetTemporalStructure().DefinitionNetwork().GetNumberOfNodes()) << row.what;
        }
    }
    // The ordinary arc rule keeps plate nodes above plate or terminal nodes only.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, base.AddArc(pa, n));
}

// Y is a DeMorgan node. Its order-n temporal definition lists the ordinary parents first, then the
// temporal parents of every order up to n.
TEST(DbnStructure, DemorganTemporalParentsByOrder) {
    ZUN_network net;
    // DeMorgan nodes take DeMorgan parents only.
    const auto add = [&](const char* id, int type) { return AddNode(net, id, type, {}, ZUN_DEMORGAN); };
    const int c = add("C", ZUN_TEMPORAL_NORMAL), x = add("X", ZUN_TEMPORAL_PLATE), z = add("Z", ZUN_TEMPORAL_PLATE);
    const int w = add("W", ZUN_TEMPORAL_PLATE), y = add("Y", ZUN_TEMPORAL_PLATE);
    ASSERT_EQ(ZUN_OK, net.AddArc(c, y));
    // W is linked before X and Z, but it is the only order-2 parent, so it still comes last in the
    // order-2 list.
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(w, y, 2));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(x, y, 1));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(z, y, 1));
    auto& demorgan = dynamic_cast<ZUN_demorgan&>(*net.GetNode(y)->GetDefinition());
    // Order 1: (C, X, Z); order 2: (C, X, Z, W).
    ASSERT_EQ(ZUN_OK, demorgan.SetTemporalParentWeight(1, 1, 0.25));
    ASSERT_EQ(ZUN_OK, demorgan.SetTemporalParentWeight(2, 0, 0.75));
    ASSERT_EQ(ZUN_OK, demorgan.SetTemporalParentType(2, 0, ZUN_DEMORGAN_INHIBITOR));
    // The structure hands out the per-order definitions, whose ordinary parent accessors take the
    // full-list positions.
    const auto& one = dynamic_cast<const ZUN_demorgan&>(*net.GetTemporalStructure().GetTemporalDefinition(y, 1));
    const auto& two = dynamic_cast<const ZUN_demorgan&>(*net.GetTemporalStructure().GetTemporalDefinition(y, 2));
    EXPECT_EQ(0.25, one.GetParentWeight(2)) << "Z stands third";
    EXPECT_EQ(0.75, two.GetParentWeight(3)) << "W stands fourth";
    EXPECT_EQ(ZUN_DEMORGAN_INHIBITOR, two.GetParentType(3));
    EXPECT_EQ(0.25, demorgan.GetTemporalParentWeight(1, 1));
    EXPECT_EQ(ZUN_DEMORGAN_INHIBITOR, demorgan.GetTemporalParentType(2, 0));
    // Order 2 has only one parent of its own, so index 1 is out of range and the call returns -1.
    EXPECT_EQ(-1, demorgan.SetTemporalParentWeight(2, 1, 0.5)) << "order 2 has one parent of its own";
    // Order 1 has two parents of its own, X and Z, so index 2 fails.
    EXPECT_EQ(-1, demorgan.GetTemporalParentType(1, 2));
}
