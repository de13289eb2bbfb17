// Node and arc editing, iteration, targets and the graph queries, checked by
// hand and against independent models of the graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "network/solverTable.h"
#include "network/cases.h"
#include "network/submodels.h"
#include "network_test_util.h"
#include "support/graph_model.h"
#include "support/random_networks.h"

using namespace network_test;
using namespace velom_test;

namespace {

// A definition of a chosen type code and outcome count, for the arc rule.
class TestDefinition : public ZUN_nodeDef {
public:
    // Fixes the type code and outcome count for this node; GetType reports the type, and both
    // GetNumberOfOutcomes and GetSize report the count, so the arc rule and cost-arc rule see
    // exactly these two values.
    TestDefinition(ZUN_network* network, int handle, int type, int outcomes)
        : ZUN_nodeDef(network, handle), type_(type), outcomes_(outcomes) {}
    // Copies the base part, the type code and the outcome count, with the copy bound to the target
    // network; Clone uses it.
    TestDefinition(const TestDefinition& other, ZUN_network* target)
        : ZUN_nodeDef(other, target), type_(other.type_), outcomes_(other.outcomes_) {}

    // Gives the target network a TestDefinition with the same type and outcome count, so a copy of
    // the network still carries the test type.
    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override {
        return std::make_unique<TestDefinition>(*this, target);
    }
    // Both CreateValue overloads return no value object; this definition only gives the arc checks
    // a type and an outcome count to work on.
    std::unique_ptr<ZUN_nodeVal> CreateValue() const override { return nullptr; }
    std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord&) const override { return nullptr; }
    int GetType() const override { return type_; }
    const char* GetTypeName() const override { return "TEST"; }
    // The result is chosen by onAdd: Accept returns ZUN_OK, Refuse returns ZUN_INVALID_VALUE,
    // ThrowStd throws a std::runtime_error with "boom", and ThrowOther throws the int 7. The first
    // arc test expects the int 7 to escape AddArc.
    int AddParent(int) override {
        if (onAdd == OnAdd::ThrowStd) throw std::runtime_error("boom");
        if (onAdd == OnAdd::ThrowOther) throw 7;
        return onAdd == OnAdd::Refuse ? ZUN_INVALID_VALUE : ZUN_OK;
    }
    int RemoveParent(int) override { return ZUN_OK; }
    // Records the rename as "old new handle". Renaming C at handle 2 to C2 gives "C C2 2", which
    // the first arc test checks.
    int OnNodeIdChanged(const char* oldId, const char* newId, int handle) override {
        renamed = std::string(oldId) + " " + newId + " " + std::to_string(handle);
        return ZUN_OK;
    }
    int GetNumberOfOutcomes() const override { return outcomes_; }
    int GetSize() const override { return outcomes_; }
    // This definition has neither parts nor a table, so GetParts refuses with ZUN_WRONG_NODE_TYPE
    // and both GetTable overloads return null.
    int GetParts(ZUN_nodeDefParts&) override { return ZUN_WRONG_NODE_TYPE; }
    const ZUN_doubleMatrix* GetTable() const override { return nullptr; }
    ZUN_doubleMatrix* GetTable() override { return nullptr; }

    // Public so that a test can change how AddParent answers between two AddArc calls on the
    // definition it installed.
    enum class OnAdd { Accept, Refuse, ThrowStd, ThrowOther } onAdd = OnAdd::Accept;
    std::string renamed;  // "old new handle" of the last rename it was told of

private:
    int type_, outcomes_;
};

// The reference is taken before the move because the node takes ownership. It stays valid only
// while the node keeps this definition.
TestDefinition& Install(ZUN_network& net, int h, int type, int outcomes) {
    auto definition = std::make_unique<TestDefinition>(&net, h, type, outcomes);
    TestDefinition& installed = *definition;
    net.GetNode(h)->ReplaceDefinition(std::move(definition));
    return installed;
}

// Union-find over the skeleton: no loop exactly when arcs = nodes - components.
bool SinglyConnected(const std::vector<std::vector<int>>& parents, const std::vector<int>& nodes) {
    // One entry per handle slot, so parents must cover every slot, holes included. Each slot
    // starts as its own root.
    std::vector<int> root(parents.size());
    std::iota(root.begin(), root.end(), 0);
    // Finds the root with path halving: each step points x at its grandparent before moving on.
    auto find = [&](int x) {
        while (root[x] != x) x = root[x] = root[root[x]];
        return x;
    };
    // Every parent entry counts as one arc, and each arc joins the parent's and the child's sets.
    // A forest has arcs = nodes - components. For three nodes with 0->1 and 0->2 that is 2 = 3 -
    // 1; adding 1->2 gives 3 arcs against 2, a loop. Direction is ignored, so a directed diamond
    // also counts as a loop.
    int arcs = 0, components = 0;
    for (int c : nodes)
        for (int p : parents[c]) ++arcs, root[find(p)] = find(c);
    // Only the listed nodes are counted as roots, so holes in the handle range add no components.
    for (int h : nodes) components += find(h) == h;
    return arcs == static_cast<int>(nodes.size()) - components;
}

}  // namespace

TEST(ArcEditing, RefusalsAndExceptionsLeaveBothListsAsBeforeAndTheTestGroupCost) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), c = AddCpt(net, "C");
    TestDefinition& child = Install(net, c, ZUN_CPT, 2);
    ASSERT_EQ(net.AddArc(b, c), ZUN_OK);
    // A refusal and a standard exception are logged and returned; other exceptions pass.
    const struct {
        TestDefinition::OnAdd onAdd;
        int status;
        const char* message;
    } refusals[] = {{TestDefinition::OnAdd::Refuse, ZUN_INVALID_VALUE, "Arc rejected by child node"},
                    {TestDefinition::OnAdd::ThrowStd, ZUN_OUT_OF_MEMORY, "Can't add arc, exception: boom"},
                    {TestDefinition::OnAdd::ThrowOther, 0, nullptr}};
    // After every refusal or exception, both lists must be as before: C keeps B as its only
    // parent, and A gets no child.
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.status);
        child.onAdd = row.onAdd;
        if (row.message == nullptr) {
            EXPECT_THROW(net.AddArc(a, c), int);
        } else {
            EXPECT_EQ(net.AddArc(a, c), row.status);
            EXPECT_EQ(net.Logger().GetLastErrorCode(), row.status);
            EXPECT_STREQ(net.Logger().GetLastErrorMessage(), row.message);
        }
        EXPECT_EQ(Parents(net, c), std::vector<int>{b});
        EXPECT_EQ(Children(net, a), std::vector<int>{});
    }

    // The cost-layer rules are compared with the model in the random edit sequences.
    ExpectCodes({{"rename", net.GetNode(c)->Header().SetId("C2"), ZUN_OK}, {"told", child.renamed == "C C2 2", 1}});

    // The test-group property goes with the last cost arc when it is "True"
    // in any letter case; another value stays.
    ASSERT_TRUE(AllOk({net.AddArc(a, b, 1), net.AddArc(a, c, 1)}));
    // The property sits on A's header, and HasTestGroupCost reads it there.
    ZUN_propertyList& props = net.GetNode(a)->Header().Properties();
    // The value is lower-case "true", and it still counts, as HasTestGroupCost shows.
    props.SetProperty("DIAG_TESTGROUPCOST", "true");
    EXPECT_TRUE(net.HasTestGroupCost(a));
    // After the cost arc A->B is removed, the property is still found at index 0, because A still
    // has the cost child C.
    ASSERT_EQ(net.RemoveArc(a, b, 1), ZUN_OK);
    EXPECT_EQ(props.FindProperty("DIAG_TESTGROUPCOST"), 0);  // a still has the cost child c
    // Removing A's last cost arc also removes the property, so FindProperty reports
    // ZUN_OUT_OF_RANGE.
    ASSERT_EQ(net.RemoveArc(a, c, 1), ZUN_OK);
    EXPECT_EQ(props.FindProperty("DIAG_TESTGROUPCOST"), ZUN_OUT_OF_RANGE);
    EXPECT_FALSE(net.HasTestGroupCost(a));
    ASSERT_EQ(net.AddArc(c, b, 1), ZUN_OK);
    ZUN_propertyList& propsC = net.GetNode(c)->Header().Properties();
    // A value other than "true" in some letter case is not a test-group cost. After C's last cost
    // arc is removed, that value stays.
    propsC.SetProperty("DIAG_TESTGROUPCOST", "False");
    EXPECT_FALSE(net.HasTestGroupCost(c));
    ASSERT_EQ(net.RemoveArc(c, b, 1), ZUN_OK);
    EXPECT_EQ(propsC.FindProperty("DIAG_TESTGROUPCOST"), 0);
    // A handle with no node answers false rather than an error code.
    EXPECT_FALSE(net.HasTestGroupCost(99));
}

// The arc checks give the status AddArc refuses with and, asked for, the
// reason; they log nothing.
TEST(ArcEditing, ChecksSayWhyTheyRefuse) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), c = AddCpt(net, "C"), d = AddCpt(net, "D"),
              u = AddCpt(net, "U");
    // D gets type ZUN_DEMORGAN, so the plain arc from the CPT A to it is refused by type.
    Install(net, d, ZUN_DEMORGAN, 2);
    // U has a single outcome, so any cost arc touching it is refused with ZUN_WRONG_NUM_STATES.
    Install(net, u, ZUN_TABLE, 1);
    ASSERT_TRUE(AllOk({net.AddArc(a, b), net.AddArc(b, c), net.AddArc(a, b, 1)}));
    // The error count is taken before the checks, to show at the end that none of them logged.
    const int logged = net.Logger().GetNumberOfErrors();
    const struct {
        int parent, child, layer, status;
        const char* why;
    } rows[] = {
        {a, a, 0, ZUN_OUT_OF_RANGE, "A node cannot be its own parent: 'A'"},
        {a, b, 0, ZUN_OUT_OF_RANGE, "The arc from 'A' to 'B' is there already"},
        {b, a, 0, ZUN_OUT_OF_RANGE, "The arc from 'B' to 'A' would close a cycle: there is an arc from 'A' to 'B'"},
        {c, a, 0, ZUN_CYCLE, "The arc from 'C' to 'A' would close a cycle"},
        {a, d, 0, ZUN_WRONG_NODE_TYPE,
         "A node of type CPT cannot be a parent of a node of type DEMORGAN: the arc from 'A' to 'D' is not allowed"},
        {a, c, 0, ZUN_OK, ""},
        {b, b, 1, ZUN_OUT_OF_RANGE, "A node cannot be its own parent: 'B'"},
        {a, b, 1, ZUN_DUPLICATED_IDENTIFIER, "The cost arc from 'A' to 'B' is there already"},
        {a, u, 1, ZUN_WRONG_NUM_STATES,
         "The cost arc from 'A' to 'U' needs two outcomes or more at both ends, and node 'U' has fewer"},
        {b, a, 1, ZUN_OK, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        std::string why;
        // The row's layer picks the check: 1 picks CheckCostArc, anything else CheckArc. The
        // direct two-node cycle B->A gives ZUN_OUT_OF_RANGE, while the longer cycle C->A gives
        // ZUN_CYCLE. In the cost layer, B->A is accepted even though the cost arc A->B exists.
        EXPECT_EQ(row.layer == 1 ? net.CheckCostArc(row.parent, row.child, &why)
                                 : net.CheckArc(row.parent, row.child, &why),
                  row.status);
        EXPECT_EQ(why, row.why);
    }
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), logged);
}

TEST(NodeEditing, IdsGeneratedRepairedAndRefused) {
    // Repaired invalid ids, '@' ids and duplicates of node and submodel ids
    // also come up in the random edit sequences below.
    ZUN_network net;
    // A null id gets a generated id, here "Node0" at handle 0.
    EXPECT_EQ(net.AddNode(ZUN_CPT, nullptr), 0);
    EXPECT_STREQ(net.GetNode(0)->GetId(), "Node0");
    // These seven nodes take handles 1 to 7, so the next added node gets handle 8.
    for (const char* id : {"Node2", "Node3", "Node4", "Node5", "Node6", "@x y", "@x y"}) AddCpt(net, id);
    // "Unnamed" is refused because the root submodel already uses it.
    EXPECT_EQ(net.AddNode(ZUN_CPT, "Unnamed"), ZUN_OUT_OF_RANGE);  // the root submodel's id
    ASSERT_GE(net.Submodels().CreateSubmodel(kRoot, "Group"), 0);
    // A submodel called "Node8" makes the generated id for handle 8 move on to "Node9".
    ASSERT_GE(net.Submodels().CreateSubmodel(kRoot, "Node8"), 0);
    EXPECT_EQ(net.AddNode(ZUN_CPT, nullptr), 8);
    EXPECT_STREQ(net.GetNode(8)->GetId(), "Node9");  // a generated id also avoids submodel ids
    std::string from3, fromNegative;
    net.GenerateNodeId(from3, 3);
    net.GenerateNodeId(fromNegative, -5);
    EXPECT_EQ(from3 + " " + fromNegative, "Node7 Node10");  // Node3..Node6 taken; negative start: the node count (9)
    // The second argument is a handle whose own id is not counted. Submodel ids count as in use,
    // and a null id is never in use.
    ExpectCodes({{"in use", net.IsIdInUse("Node9", -1), 1}, {"its own", net.IsIdInUse("Node9", 8), 0},
                 {"submodel", net.IsIdInUse("Group", 8), 1}, {"null", net.IsIdInUse(nullptr, -1), 0}});
    // Loading flag bit 2 lets duplicates through.
    net.SetLoadingFlags(ZUN_network::LOADING | ZUN_network::LOADING_DUPLICATE_IDS);
    // While duplicates are allowed, AddNode gives the duplicate "Node3" handle 9, and renaming it
    // to the taken "Node4" succeeds.
    ExpectCodes({{"duplicate node", net.AddNode(ZUN_CPT, "Node3"), 9},
                 {"duplicate rename", net.GetNode(9)->Header().SetId("Node4"), ZUN_OK}});
    net.SetLoadingFlags(0);
    // With the loading flags cleared, renaming to a taken id is refused again.
    EXPECT_EQ(net.GetNode(9)->Header().SetId("Node5"), ZUN_DUPLICATED_IDENTIFIER);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);  // none of these log
}

TEST(NodeEditing, DeleteNodeLeavesNoTraceAndBadHandles) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B"), c = AddCpt(net, "C", 2, {a, b});
    const int d = AddCpt(net, "D", 2, {c}), e = AddCpt(net, "E", 2, {c});
    // C is made a cost parent of A and a cost child of E, and both C and D become targets, so
    // deleting C has cost and target links to undo.
    ASSERT_TRUE(AllOk({net.AddArc(c, a, 1), net.AddArc(e, c, 1), net.SetTarget(c, true),
                       net.SetTarget(d, true)}));
    ZUN_case* saved = net.AddCase("saved");
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(AllOk({saved->AddEvidence(c, 1), saved->AddEvidence(d, 0), saved->AddTarget(c)}));

    ASSERT_EQ(net.DeleteNode(c), ZUN_OK);
    // Saved cases drop the node; cost matrices lose the deleted cost parent's
    // dimension (the arc lists are compared with the model in the random sequences).
    EXPECT_EQ(saved->FindRecord(c), ZUN_INVALID_VALUE);
    // With C's record gone, D's record is now at index 0 in the saved case.
    EXPECT_EQ(saved->FindRecord(d), 0);
    EXPECT_FALSE(saved->IsTarget(c));
    // Only D is left as a target.
    EXPECT_EQ(net.GetTargetCount(), 1);
    EXPECT_EQ(net.GetNode(a)->GetCost().GetNumberOfDimensions(), 1);

    // Three kinds of bad handle are tried: negative, deleted (C), and past the last slot.
    for (int bad : {-1, c, 99}) {
        SCOPED_TRACE(bad);
        ZUN_intArray out;
        bool depends = true;
        ExpectCodes({{"SetTarget", net.SetTarget(bad, true), ZUN_OUT_OF_RANGE},
                     {"IsTarget", net.IsTarget(bad), ZUN_OUT_OF_RANGE},
                     {"GetAncestors", net.GetAncestors(bad, out), ZUN_OUT_OF_RANGE},
                     {"GetDescendants", net.GetDescendants(bad, out), ZUN_OUT_OF_RANGE},
                     {"DependsOnParent", net.DependsOnParent(bad, a, depends, 0.0), ZUN_OUT_OF_RANGE}});
        EXPECT_EQ(net.GetNode(bad), nullptr);
    }
    EXPECT_EQ(net.FindNode(nullptr), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(net.FindNode("C"), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(net.RemoveAllNodes(), ZUN_OK);
    EXPECT_EQ(net.GetNumberOfNodes() + net.GetTargetCount(), 0);
    // With no nodes left, there is no first node.
    EXPECT_EQ(net.GetFirstNode(), ZUN_OUT_OF_RANGE);
}

TEST(NodeEditing, GraphQueries) {
    ZUN_network net;
    for (const char* id : {"N0", "N1", "N2", "N3"}) AddCpt(net, id);
    // Node 0's parents are 2 and then 1, in that order, which the table below relies on.
    ASSERT_TRUE(AllOk({net.AddArc(2, 0), net.AddArc(1, 0)}));
    net.PartialOrdering();
    EXPECT_TRUE(net.IsOrderValid());
    // IsNeighbour answers for either direction of an arc, and it answers 0 for two nodes that only
    // share a child.
    ExpectCodes({{"0 ~ 2", net.IsNeighbour(0, 2), 1}, {"2 ~ 0", net.IsNeighbour(2, 0), 1},
                 {"1 ~ 2", net.IsNeighbour(1, 2), 0}, {"temporal type", net.GetTemporalType(1), 0}});
    ASSERT_EQ(net.AddArc(3, 2), ZUN_OK);
    EXPECT_FALSE(net.IsOrderValid());  // an arc invalidates the cached order
    ASSERT_EQ(net.AddArc(3, 1), ZUN_OK);  // diamond 3 -> {2, 1} -> 0
    // Node 0 has two parents, the most of any node.
    EXPECT_EQ(net.GetMaxParentCount(), 2);

    // DependsOnParent asks the child's definition about the parent's position.
    bool depends = false;
    // Node 3 is not a parent of node 0, so there is no position to ask about.
    EXPECT_EQ(net.DependsOnParent(3, 0, depends, 0.0), ZUN_NO_ITEM);
    // Two parents with two outcomes each give four columns of two: (1,0), (0,1), (1,0), (0,1).
    // Changing parent 1 flips the column, while changing parent 2 repeats it, so only parent 1
    // matters, as the next checks show.
    ASSERT_EQ(Def(net, 0).SetDefinition(std::vector<double>{1, 0, 0, 1, 1, 0, 0, 1}), ZUN_OK);
    EXPECT_EQ(net.DependsOnParent(1, 0, depends, 0.01), ZUN_OK);  // table rows follow parent 1 (the second)
    EXPECT_TRUE(depends);
    EXPECT_EQ(net.DependsOnParent(2, 0, depends, 0.01), ZUN_OK);
    EXPECT_FALSE(depends);
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);  // a child outside the plate needs no temporal structure
}

TEST(EditingRandom, SequencesMatchTheModel) {
    // The pool holds a null id, an empty id, a leading digit, a space, an '@' id, the submodel id
    // "Group" and "Node3", so the repair, refusal and duplicate rules all get work.
    const char* const idPool[] = {nullptr, "", "1abc", "a b", "@dup", "Alpha", "Beta", "Gamma", "Group", "Node3", "x_9"};
    // ZUN_CPT appears three times to weight the draw toward it. The other codes include values
    // that AddNode must refuse.
    const int typePool[] = {ZUN_CPT, ZUN_CPT, ZUN_CPT, 16, ZUN_EQUATION, 0x400, -3};
    const int testTypes[] = {ZUN_CAST, ZUN_DEMORGAN, ZUN_TABLE, ZUN_LIST, ZUN_EQUATION, ZUN_MAU, ZUN_NOISY_MAX};

    // Statuses met over all sequences, so the test shows it reached every rule.
    std::map<std::string, int> seen;
    // Any status that is not negative, such as a new handle, is recorded as 0. So "AddNode 0"
    // counts successes, and each error code is counted under its own value.
    auto note = [&](const char* operation, int status) {
        seen[std::string(operation) + " " + std::to_string(status < 0 ? status : 0)]++;
    };
    // Twelve seeds of 600 steps each. The network and the model get the same operations and must
    // agree after every step.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        ZUN_network net;
        ASSERT_GE(net.Submodels().CreateSubmodel(kRoot, "Group"), 0);
        velom_test::GraphModel model({ZUN_CPT});
        // The model is told the submodel ids, including the root's "Unnamed", so that it refuses
        // them as node ids just as the network does.
        model.SetSubmodelIds({"Unnamed", "Group"});
        // Marks nodes whose definition has been replaced by a TestDefinition. ChangeType is
        // skipped on those nodes.
        std::vector<bool> testDefinition;  // nodes whose definition was replaced by a test one

        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(step);
            const int slots = model.SlotCount();
            // Handles: mostly in range, sometimes out of range or negative.
            auto handle = [&]() { return pick(10) == 0 ? pick(3) - 2 + (pick(2) ? slots + 1 : 0) : pick(slots + 1); };
            // Only reached with at least three nodes present, because fewer than three forces the
            // AddNode branch, so the list is never empty.
            auto usedHandle = [&]() {
                const std::vector<int> used = model.UsedHandles();
                return used[static_cast<size_t>(pick(static_cast<int>(used.size())))];
            };
            // The op ranges are: below 14 add a node, below 20 delete one, below 82 work on arcs,
            // below 90 rename, below 95 change type, and the rest install a test definition.
            const int op = pick(100);
            if (op < 14 || model.NodeCount() < 3) {
                const int type = typePool[pick(7)];
                const char* id = idPool[pick(11)];
                // The model has no equation nodes (their own tests cover them).
                if (type == ZUN_EQUATION) continue;
                // The model predicts either the new handle or the error status, and the network
                // must return the same.
                const int expected = model.AddNode(type, id, 2);
                ASSERT_EQ(net.AddNode(type, id), expected) << "AddNode " << type << " " << (id ? id : "<null>");
                note("AddNode", expected);
                if (expected >= 0 && (id == nullptr || id[0] == '\0' || id[0] == '1' || id[0] == 'a'))
                    note("generated", std::strncmp(net.GetNode(expected)->GetId(), "Node", 4) == 0 ? 0 : -1);
                // Grows the flag vector to cover the new handle and clears the flag there, so a
                // flag left by an earlier node at that handle does not carry over.
                if (expected >= 0) {
                    testDefinition.resize(std::max(testDefinition.size(), static_cast<size_t>(expected) + 1));
                    testDefinition[static_cast<size_t>(expected)] = false;
                }
            } else if (op < 20) {
                const int p = handle();
                const int expected = model.DeleteNode(p);
                ASSERT_EQ(net.DeleteNode(p), expected) << "DeleteNode " << p;
                note("DeleteNode", expected);
            } else if (op < 82) {
                const int p = handle(), c = handle();
                // Below 50 adds an arc, below 58 only checks one, below 70 removes one, below 77
                // adds a cost arc, and the rest remove a cost arc.
                if (op < 50) {
                    const int expected = model.AddArc(p, c, 0);
                    ASSERT_EQ(net.AddArc(p, c), expected) << "AddArc " << p << " " << c;
                    note("AddArc", expected);
                } else if (op < 58) {
                    ASSERT_EQ(net.CheckArc(p, c), model.CheckArc(p, c)) << "CheckArc " << p << " " << c;
                } else if (op < 70) {
                    ASSERT_EQ(net.RemoveArc(p, c), model.RemoveArc(p, c, 0)) << "RemoveArc " << p << " " << c;
                } else if (op < 77) {
                    const int expected = model.AddArc(p, c, 1);
                    ASSERT_EQ(net.AddArc(p, c, 1), expected) << "AddCostArc " << p << " " << c;
                    note("AddCostArc", expected);
                } else {
                    ASSERT_EQ(net.RemoveArc(p, c, 1), model.RemoveArc(p, c, 1))
                        << "RemoveCostArc " << p << " " << c;
                }
            } else if (op < 90) {
                const int h = usedHandle();
                // Skips the null entry. '@' ids are replaced by "Delta", so renames never use '@'
                // ids.
                const char* id = idPool[1 + pick(10)];
                if (id[0] == '@') id = "Delta";
                const int expected = model.Rename(h, id);
                ASSERT_EQ(net.GetNode(h)->Header().SetId(id), expected) << "SetId " << h << " " << id;
                note("SetId", expected);
            } else if (op < 95) {
                const int h = usedHandle();
                // Nodes holding a test definition are left out of type changes.
                if (testDefinition[static_cast<size_t>(h)]) continue;
                const int type = typePool[pick(7)];
                // The model knows no type changes between built classes; those
                // with equations are checked by the definition tests.
                if (type == ZUN_EQUATION) continue;
                ASSERT_EQ(net.GetNode(h)->ChangeType(type), model.ChangeType(h, type)) << "ChangeType " << type;
            } else {
                // Give a node a definition of another type so that the arc rule has work to do.
                const int h = usedHandle();
                const int type = testTypes[pick(7)];
                const int outcomes = 1 + pick(3);
                // The network and the model get the same type and outcome count, so their arc
                // rules stay in step.
                Install(net, h, type, outcomes);
                model.SetType(h, type, outcomes);
                testDefinition[static_cast<size_t>(h)] = true;
            }
            // Structure is compared after every step, so the first step that disagrees is the one
            // reported.
            ASSERT_TRUE(model.Matches(net));
        }
        EXPECT_TRUE(net.IsAcyclic());
        // The copy is built with a second argument of 0 and must match the model as the original
        // does.
        EXPECT_TRUE(model.Matches(ZUN_network(net, 0)));  // a copy has the same structure
        // A depth of 0 shows that no batch was left open by any of the operations.
        EXPECT_EQ(net.GetBatchDepth(), 0);
    }
    // Every listed status must be met in at least one sequence, so each rule was actually
    // exercised.
    for (const char* reached : {"AddNode 0", "AddNode -2", "AddNode -51", "generated 0", "DeleteNode 0", "DeleteNode -2",
                                "AddArc 0", "AddArc -2", "AddArc -11", "AddArc -51", "AddCostArc 0", "AddCostArc -2",
                                "AddCostArc -19", "AddCostArc -32", "SetId 0", "SetId -30", "SetId -32"})
        EXPECT_GT(seen[reached], 0) << reached;
    EXPECT_EQ(seen["generated -1"], 0);
}

TEST(NodeIteration, HolesTargetsAndLookup) {
    ZUN_network net;
    EXPECT_EQ(net.GetFirstNode(), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(net.GetLastNode(), ZUN_OUT_OF_RANGE);
    for (const char* id : {"A", "B", "C"}) AddCpt(net, id);
    // Deleting handle 1 leaves a hole between 0 and 2, which iteration must skip.
    ASSERT_EQ(net.DeleteNode(1), ZUN_OK);
    ZUN_intArray all = ToIntArray({7});  // appended to, not emptied
    EXPECT_EQ(net.GetAllNodes(all), ZUN_OK);
    EXPECT_EQ(ToVector(all), (std::vector<int>{7, 0, 2}));
    // GetNextNode skips the hole and returns ZUN_OUT_OF_RANGE past the end or for a negative
    // handle. SetTarget refuses to set a target twice and refuses to clear a node that is not a
    // target.
    ExpectCodes({{"first", net.GetFirstNode(), 0}, {"after 0", net.GetNextNode(0), 2}, {"after hole", net.GetNextNode(1), 2},
                 {"after last", net.GetNextNode(2), ZUN_OUT_OF_RANGE}, {"after -1", net.GetNextNode(-1), ZUN_OUT_OF_RANGE},
                 {"after INT_MAX", net.GetNextNode(std::numeric_limits<int>::max()), ZUN_OUT_OF_RANGE},
                 {"after 3", net.GetNextNode(3), ZUN_OUT_OF_RANGE},
                 {"last", net.GetLastNode(), 2}, {"find C", net.FindNode("C"), 2},
                 {"case-sensitive", net.FindNode("c"), ZUN_OUT_OF_RANGE}, {"deleted", net.FindNode("B"), ZUN_OUT_OF_RANGE},
                 {"target", net.SetTarget(2, true), ZUN_OK}, {"twice", net.SetTarget(2, true), ZUN_INVALID_VALUE},
                 {"count", net.GetTargetCount(), 1}, {"is target", net.IsTarget(2), 1}, {"is not", net.IsTarget(0), 0},
                 {"hole", net.IsTarget(1), ZUN_OUT_OF_RANGE}, {"set on hole", net.SetTarget(1, true), ZUN_OUT_OF_RANGE},
                 {"clear a non-target", net.SetTarget(0, false), ZUN_INVALID_VALUE}, {"second", net.SetTarget(0, true), ZUN_OK},
                 {"count 2", net.GetTargetCount(), 2}, {"clear all", net.ClearAllTargets(), ZUN_OK},
                 {"none", net.GetTargetCount() + net.IsTarget(0) + net.IsTarget(2), 0}});
}

TEST(NodeIteration, ClearAllEvidenceUpdatesOnceWithRelevanceBack) {
    ZUN_network net;
    // B copies A through an identity table, so evidence on A is propagated to B.
    const int a = AddCpt(net, "A"), b = AddCpt(net, "B", 2, {a}, {1, 0, 0, 1});
    ASSERT_EQ(Value(net, a).SetEvidence(1), ZUN_OK);
    ASSERT_TRUE(Value(net, b).HasFlags(ZUN_VALUE_PROPAGATED));
    for (int h : {a, b}) Value(net, h).SetFlags(ZUN_VALUE_VALID);
    RecordingListener listener;
    net.SetUpdateListener(&listener);
    // Solver 0 is replaced by one that returns 0 at once, so the automatic update only shows up
    // through the listener.
    net.Solvers().SetBayesianSolver(0, [](ZUN_network&) { return 0; });
    net.SetOptions(net.GetOptions() | ZUN_network::OPTION_AUTO_UPDATE);
    EXPECT_EQ(net.ClearAllEvidence(), ZUN_OK);
    // Clearing all evidence triggers exactly one update, and relevance is on when that update
    // runs.
    EXPECT_EQ(listener.Calls(), 1);
    EXPECT_TRUE(listener.relevanceOn);
    EXPECT_EQ(net.GetOptions(), 3 | ZUN_network::OPTION_AUTO_UPDATE);  // the relevance bit is back
    EXPECT_EQ(net.HasEvidence(), 0);
    // Both values are invalidated, including B, whose state had only come from propagation.
    for (int h : {a, b}) EXPECT_FALSE(Value(net, h).IsValueValid()) << h;
}

TEST(TopologicalOrder, ParentListOrderAndRandomDags) {
    OracleRandom random(77);
    int seenLoops = 0, seenTrees = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        ZUN_network net;
        RandomNetworkOptions options;
        // One to fourteen nodes, one to three parents each, and two states per node.
        options.nodeCount = random.Between(1, 14);
        options.maxParents = random.Between(1, 3);
        options.maxStates = 2;
        BuildRandomNetwork(net, options, 1000 + round);
        // Holes in the handle range, then a few more arcs where allowed.
        for (int k = random.Index(3); k > 0; --k) net.DeleteNode(random.Index(options.nodeCount));
        // Arcs that the network refuses leave the graph as it was, so their status is ignored too.
        for (int k = random.Index(4); k > 0; --k)
            net.AddArc(random.Index(options.nodeCount), random.Index(options.nodeCount));
        const std::vector<std::vector<int>> parents = ParentLists(net);
        const std::vector<int> nodes = NodesOf(net);
        const int slots = net.GetNodeSlotCount();
        // The order must equal the depth-first order computed from the parent lists, and computing
        // it marks the cached order as valid.
        EXPECT_EQ(ToVector(net.PartialOrdering()), DepthFirstOrder(parents, nodes));
        EXPECT_TRUE(net.IsOrderValid());
        // reach[i][j] is true when there is a directed path from i to j. Scanning n upward makes
        // both lists ascending, in the order the network returns them.
        const auto reach = Reachability(parents);
        ZUN_intArray out;
        for (int h = 0; h < slots; ++h) {
            // Handles of deleted nodes must be refused by both queries.
            if (std::count(nodes.begin(), nodes.end(), h) == 0) {
                EXPECT_EQ(net.GetAncestors(h, out), ZUN_OUT_OF_RANGE);
                EXPECT_EQ(net.GetDescendants(h, out), ZUN_OUT_OF_RANGE);
                continue;
            }
            std::vector<int> ancestors, descendants;
            for (int n = 0; n < slots; ++n) {
                if (reach[n][h]) ancestors.push_back(n);
                if (reach[h][n]) descendants.push_back(n);
            }
            ASSERT_EQ(net.GetAncestors(h, out), ZUN_OK);
            EXPECT_EQ(ToVector(out), ancestors) << "node " << h;
            ASSERT_EQ(net.GetDescendants(h, out), ZUN_OK);
            EXPECT_EQ(ToVector(out), descendants) << "node " << h;
        }
        // The union-find result, where any undirected loop counts, must match IsSinglyConnected.
        const bool singly = SinglyConnected(parents, nodes);
        EXPECT_EQ(net.IsSinglyConnected(), singly ? 1 : 0);
        (singly ? seenTrees : seenLoops) += 1;
    }
    // More than five rounds of each kind show that both answers were actually exercised.
    EXPECT_GT(seenLoops, 5);
    EXPECT_GT(seenTrees, 5);
}
