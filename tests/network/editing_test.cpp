// Node and arc editing: id rules, handle reuse, both arc layers, the order of
// the arc checks, what definitions are told, bad input, and random edit
// sequences checked against an independent adjacency-matrix model.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/submodels.h"
#include "support/array_conversions.h"
#include "support/graph_model.h"

namespace {

constexpr int kRoot = 0x8000;

using velom_test::ToVector;

// What a test definition was told.
struct DefinitionLog {
    std::vector<std::string> calls;
    std::vector<std::vector<int>> parentsAtRemove;  // the node's parent list when RemoveParent ran
};

// A definition of a chosen type code with a chosen outcome count, which
// records the calls it gets and can refuse or throw on AddParent.
class TestDefinition : public ZUN_nodeDef {
public:
    enum class OnAdd { Accept, Refuse, ThrowStd, ThrowOther };

    TestDefinition(ZUN_network* network, int handle, int type, int outcomes, DefinitionLog* log)
        : ZUN_nodeDef(network, handle), type_(type), outcomes_(outcomes), log_(log) {}
    TestDefinition(const TestDefinition& other, ZUN_network* target)
        : ZUN_nodeDef(other, target), type_(other.type_), outcomes_(other.outcomes_), log_(nullptr) {}

    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override {
        return std::make_unique<TestDefinition>(*this, target);
    }
    std::unique_ptr<ZUN_nodeVal> CreateValue() const override { return nullptr; }
    std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord&) const override { return nullptr; }
    int GetType() const override { return type_; }
    const char* GetTypeName() const override { return "TEST"; }
    int AddParent(int parent) override {
        Record("AddParent " + std::to_string(parent));
        switch (onAdd) {
            case OnAdd::Refuse:
                return -4;
            case OnAdd::ThrowStd:
                throw std::runtime_error("boom");
            case OnAdd::ThrowOther:
                throw 7;
            default:
                return 0;
        }
    }
    int RemoveParent(int parent) override {
        Record("RemoveParent " + std::to_string(parent));
        if (log_) log_->parentsAtRemove.push_back(ToVector(GetParents()));
        return 0;
    }
    int OnNodeIdChanged(const char* oldId, const char* newId, int handle) override {
        Record(std::string("OnNodeIdChanged ") + oldId + " " + newId + " " + std::to_string(handle));
        return 0;
    }
    int OnParentIdChanged(int parent, const char* oldId, const char* newId) override {
        Record("OnParentIdChanged " + std::to_string(parent) + " " + oldId + " " + newId);
        return 0;
    }
    int GetNumberOfOutcomes() const override { return outcomes_; }
    int GetSize() const override { return outcomes_; }
    int GetParts(ZUN_nodeDefParts&) override { return -51; }
    const ZUN_doubleMatrix* GetTable() const override { return nullptr; }
    ZUN_doubleMatrix* GetTable() override { return nullptr; }

    OnAdd onAdd = OnAdd::Accept;

private:
    void Record(const std::string& call) {
        if (log_) log_->calls.push_back(call);
    }
    int type_;
    int outcomes_;
    DefinitionLog* log_;
};

TestDefinition& Install(ZUN_network& net, int h, int type, int outcomes, DefinitionLog* log = nullptr) {
    auto definition = std::make_unique<TestDefinition>(&net, h, type, outcomes, log);
    TestDefinition& installed = *definition;
    net.GetNode(h)->ReplaceDefinition(std::move(definition));
    return installed;
}

class SequentialProvider : public ZUN_nodeHandleProvider {
public:
    int GetHandle(ZUN_network&, int type, const char* id) override {
        askedType = type;
        askedId = id ? id : "<null>";
        return answers.at(next++);
    }
    std::vector<int> answers;
    size_t next = 0;
    int askedType = 0;
    std::string askedId;
};

}  // namespace

TEST(NodeEditing, IdsGeneratedRepairedAndRefused) {
    // Generated ids, repaired invalid ids, '@' ids and duplicates of node and
    // submodel ids also come up in the random edit sequences below, checked
    // against the model's own id rules.
    ZUN_network net;
    EXPECT_EQ(net.AddNode(ZUN_CPT, nullptr), 0);
    EXPECT_STREQ(net.GetNode(0)->GetId(), "Node0");
    for (const char* id : {"Node2", "Node3", "Node4", "Node5", "Node6", "@x y", "@x y"})
        ASSERT_GE(net.AddNode(ZUN_CPT, id), 0);
    EXPECT_EQ(net.AddNode(ZUN_CPT, "Unnamed"), -2);  // the root submodel's id
    ASSERT_GE(net.Submodels().CreateSubmodel(kRoot, "Group"), 0);
    // A generated id also avoids submodel ids.
    ASSERT_GE(net.Submodels().CreateSubmodel(kRoot, "Node8"), 0);
    EXPECT_EQ(net.AddNode(ZUN_CPT, nullptr), 8);
    EXPECT_STREQ(net.GetNode(8)->GetId(), "Node9");

    std::string id;
    net.GenerateNodeId(id, 3);
    EXPECT_EQ(id, "Node7");  // Node3..Node6 taken
    net.GenerateNodeId(id, -5);
    EXPECT_EQ(id, "Node10");  // negative start: the node count (9)
    EXPECT_EQ(net.IsIdInUse("Node9", -1), 1);
    EXPECT_EQ(net.IsIdInUse("Node9", 8), 0);
    EXPECT_EQ(net.IsIdInUse("Group", 8), 1);
    EXPECT_EQ(net.IsIdInUse(nullptr, -1), 0);

    // Loading flag bit 2 lets duplicates through.
    net.SetLoadingFlags(ZUN_network::LOADING | ZUN_network::LOADING_DUPLICATE_IDS);
    EXPECT_EQ(net.AddNode(ZUN_CPT, "Node3"), 9);
    EXPECT_EQ(net.GetNode(9)->Header().SetId("Node4"), 0);
    net.SetLoadingFlags(0);
    EXPECT_EQ(net.GetNode(9)->Header().SetId("Node5"), -32);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);  // none of these log
}

TEST(NodeEditing, TypesHandlesAndProvider) {
    ZUN_network net;
    EXPECT_EQ(net.AddNode(16, "A"), -51);
    EXPECT_EQ(net.AddNode(-1, "A"), -51);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);
    // A valid code whose definition class is not built: refused with a message.
    EXPECT_EQ(net.AddNode(ZUN_MAU, "U"), -51);
    EXPECT_EQ(net.Logger().GetLastErrorCode(), -51);
    EXPECT_EQ(net.GetNumberOfNodes(), 0);
    EXPECT_EQ(net.GetNodeSlotCount(), 0);

    // Lowest-free-handle reuse is checked in the random edit sequences.
    for (const char* id : {"A", "B", "C", "D"}) net.AddNode(ZUN_CPT, id);
    EXPECT_EQ(net.GetNodeSlotCount(), 4);

    SequentialProvider provider;
    provider.answers = {10, -7, 5};
    net.SetNodeHandleProvider(&provider);
    EXPECT_EQ(net.AddNode(ZUN_CPT, "H"), 10);
    EXPECT_EQ(provider.askedType, ZUN_CPT);
    EXPECT_EQ(provider.askedId, "H");
    EXPECT_EQ(net.GetNodeSlotCount(), 22);  // twice the larger of 11 and 4
    EXPECT_EQ(net.AddNode(ZUN_CPT, nullptr), -7);
    EXPECT_EQ(provider.askedId, "Node5");  // the settled id is what the provider sees
    EXPECT_EQ(net.AddNode(ZUN_CPT, "I"), 5);
    EXPECT_EQ(net.GetNumberOfNodes(), 6);
    EXPECT_EQ(net.GetNodeSlotCount(), 22);
    EXPECT_EQ(net.GetNode(10)->GetHandle(), 10);
    net.SetNodeHandleProvider(nullptr);
    EXPECT_EQ(net.AddNode(ZUN_CPT, "J"), 4);  // lowest free again

    // Node iteration over the gap the provider left.
    EXPECT_EQ(net.GetNextNode(5), 10);
    EXPECT_EQ(net.GetLastNode(), 10);
}

TEST(ArcEditing, CycleTestComesBeforeTheArcRuleUnlessLoading) {
    // Every refusal, the order of the checks and the arc lists after a
    // refusal are also checked step by step in the random edit sequences.
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    const int c = net.AddNode(ZUN_CPT, "C");
    ASSERT_EQ(net.AddArc(a, b), 0);
    ASSERT_EQ(net.AddArc(b, c), 0);
    EXPECT_EQ(net.AddArc(b, a), -2);  // the arc exists in the other direction
    EXPECT_EQ(net.AddArc(c, a), -11);
    // A CAST child refuses a CPT parent, but only after the cycle test.
    Install(net, a, ZUN_CAST, 2);
    EXPECT_EQ(net.CheckArc(c, a), -11);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 0);

    // Loading flag bit 1 skips the cycle test; the arc rule still holds.
    net.SetLoadingFlags(ZUN_network::LOADING | ZUN_network::LOADING_SKIP_CYCLE_TEST);
    EXPECT_EQ(net.CheckArc(c, a), -51);
    Install(net, a, ZUN_CPT, 2);
    EXPECT_EQ(net.CheckArc(c, a), 0);
    net.SetLoadingFlags(0);
    EXPECT_EQ(net.CheckArc(c, a), -11);
}

TEST(ArcEditing, DefinitionsAreToldInTheRightState) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    const int c = net.AddNode(ZUN_CPT, "C");
    DefinitionLog log;
    TestDefinition& child = Install(net, c, ZUN_CPT, 2, &log);

    ASSERT_EQ(net.AddArc(a, c), 0);
    ASSERT_EQ(net.AddArc(b, c), 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"AddParent 0", "AddParent 1"}));
    ASSERT_EQ(net.RemoveArc(a, c), 0);
    ASSERT_EQ(log.parentsAtRemove.size(), 1u);
    EXPECT_EQ(log.parentsAtRemove[0], (std::vector<int>{a, b}));  // still listed
    EXPECT_EQ(ToVector(net.GetNode(c)->GetParents()), std::vector<int>{b});
    EXPECT_EQ(ToVector(net.GetNode(a)->GetChildren()), std::vector<int>{});
    EXPECT_EQ(net.RemoveArc(a, c), -2);
    EXPECT_EQ(net.RemoveArc(c, b), -2);

    // A refusal is logged and returned; both lists are as before.
    child.onAdd = TestDefinition::OnAdd::Refuse;
    EXPECT_EQ(net.AddArc(a, c), -4);
    EXPECT_EQ(net.Logger().GetLastErrorCode(), -4);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Arc rejected by child node");
    EXPECT_EQ(ToVector(net.GetNode(c)->GetParents()), std::vector<int>{b});
    EXPECT_EQ(ToVector(net.GetNode(a)->GetChildren()), std::vector<int>{});

    child.onAdd = TestDefinition::OnAdd::ThrowStd;
    EXPECT_EQ(net.AddArc(a, c), -42);
    EXPECT_EQ(net.Logger().GetLastErrorCode(), -42);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Can't add arc, exception: boom");
    EXPECT_EQ(ToVector(net.GetNode(c)->GetParents()), std::vector<int>{b});
    EXPECT_EQ(ToVector(net.GetNode(a)->GetChildren()), std::vector<int>{});

    child.onAdd = TestDefinition::OnAdd::ThrowOther;
    EXPECT_THROW(net.AddArc(a, c), int);
    EXPECT_EQ(ToVector(net.GetNode(c)->GetParents()), std::vector<int>{b});
    EXPECT_EQ(ToVector(net.GetNode(a)->GetChildren()), std::vector<int>{});
    child.onAdd = TestDefinition::OnAdd::Accept;

    // Renames reach the children's definitions and the node's own.
    DefinitionLog renameLog;
    Install(net, b, ZUN_CPT, 2, &renameLog);
    log.calls.clear();
    ASSERT_EQ(net.GetNode(b)->Header().SetId("Bee"), 0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"OnParentIdChanged 1 B Bee"});
    EXPECT_EQ(renameLog.calls, std::vector<std::string>{"OnNodeIdChanged B Bee 1"});
    // Renaming to its own id tells nobody.
    log.calls.clear();
    renameLog.calls.clear();
    EXPECT_EQ(net.GetNode(b)->Header().SetId("Bee"), 0);
    EXPECT_EQ(net.OnNodeIdChanging(b, "Bee", "Bee"), 0);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(renameLog.calls.empty());
    EXPECT_EQ(net.OnNodeIdChanging(b, "Bee", "C"), -32);
    EXPECT_EQ(net.OnNodeIdChanging(b, "Bee", "C d"), -30);
    EXPECT_EQ(net.OnNodeIdChanging(b, "Bee", nullptr), -30);
    EXPECT_TRUE(renameLog.calls.empty());
    // A handle that names no node is refused, not followed.
    EXPECT_EQ(net.OnNodeIdChanging(17, "Old", "Fresh"), -2);
    EXPECT_EQ(net.OnNodeIdChanging(-1, "Old", "Fresh"), -2);
    EXPECT_TRUE(log.calls.empty());

    // Deleting a parent reaches the child's definition through RemoveArc.
    log.calls.clear();
    log.parentsAtRemove.clear();
    ASSERT_EQ(net.DeleteNode(b), 0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"RemoveParent 1"});
    EXPECT_EQ(log.parentsAtRemove[0], std::vector<int>{b});
    EXPECT_EQ(ToVector(net.GetNode(c)->GetParents()), std::vector<int>{});
}

TEST(ArcEditing, CostLayer) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    const int c = net.AddNode(ZUN_CPT, "C");
    const int single = net.AddNode(ZUN_CPT, "S");
    Install(net, single, ZUN_CPT, 1);

    // Bad handles, -19 and -32 also come up in the random edit sequences.
    EXPECT_EQ(net.AddArc(a, single, 1), -19);
    EXPECT_EQ(net.AddArc(single, a, 1), -19);
    ASSERT_EQ(net.AddArc(a, b, 1), 0);
    EXPECT_EQ(net.AddArc(a, b, 1), -32);
    // The cost layer knows nothing of cycles or ordinary arcs.
    ASSERT_EQ(net.AddArc(b, a, 1), 0);
    ASSERT_EQ(net.AddArc(a, b), 0);
    EXPECT_EQ(ToVector(net.GetNode(b)->GetCostParents()), std::vector<int>{a});
    EXPECT_EQ(ToVector(net.GetNode(a)->GetCostChildren()), std::vector<int>{b});
    EXPECT_EQ(ToVector(net.GetNode(b)->GetParents()), std::vector<int>{a});
    EXPECT_EQ(net.RemoveArc(c, b, 1), -2);

    // The test-group property goes with the last cost arc when it is "True"
    // in any letter case; another value stays.
    ASSERT_EQ(net.AddArc(a, c, 1), 0);
    ZUN_propertyList& props = net.GetNode(a)->Header().Properties();
    props.SetProperty("DIAG_TESTGROUPCOST", "true");
    EXPECT_TRUE(net.HasTestGroupCost(a));
    ASSERT_EQ(net.RemoveArc(a, b, 1), 0);
    EXPECT_EQ(props.FindProperty("DIAG_TESTGROUPCOST"), 0);  // a still has the cost child c
    ASSERT_EQ(net.RemoveArc(a, c, 1), 0);
    EXPECT_EQ(props.FindProperty("DIAG_TESTGROUPCOST"), -2);
    EXPECT_FALSE(net.HasTestGroupCost(a));

    ASSERT_EQ(net.AddArc(c, b, 1), 0);
    ZUN_propertyList& propsC = net.GetNode(c)->Header().Properties();
    propsC.SetProperty("DIAG_TESTGROUPCOST", "False");
    EXPECT_FALSE(net.HasTestGroupCost(c));
    ASSERT_EQ(net.RemoveArc(c, b, 1), 0);
    EXPECT_EQ(propsC.FindProperty("DIAG_TESTGROUPCOST"), 0);
    EXPECT_FALSE(net.HasTestGroupCost(99));
}

TEST(NodeEditing, DeleteNodeLeavesNoTrace) {
    ZUN_network net;
    std::vector<int> h;
    for (const char* id : {"A", "B", "C", "D", "E"}) h.push_back(net.AddNode(ZUN_CPT, id));
    ASSERT_EQ(net.AddArc(h[0], h[2]), 0);
    ASSERT_EQ(net.AddArc(h[1], h[2]), 0);
    ASSERT_EQ(net.AddArc(h[2], h[3]), 0);
    ASSERT_EQ(net.AddArc(h[2], h[4]), 0);
    ASSERT_EQ(net.AddArc(h[2], h[0], 1), 0);
    ASSERT_EQ(net.AddArc(h[4], h[2], 1), 0);
    ASSERT_EQ(net.SetTarget(h[2], true), 0);
    ASSERT_EQ(net.SetTarget(h[3], true), 0);
    ASSERT_EQ(net.GetTargetCount(), 2);
    ZUN_case* saved = net.AddCase("saved");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->AddEvidence(h[2], 1), 0);
    ASSERT_EQ(saved->AddEvidence(h[3], 0), 0);
    ASSERT_EQ(saved->AddTarget(h[2]), 0);

    ASSERT_EQ(net.DeleteNode(h[2]), 0);
    // Saved cases drop the node.
    EXPECT_EQ(saved->FindRecord(h[2]), -4);
    EXPECT_EQ(saved->FindRecord(h[3]), 0);
    EXPECT_FALSE(saved->IsTarget(h[2]));
    EXPECT_EQ(net.GetTargetCount(), 1);
    // (The arc lists after a deletion are compared with the model in the
    // random edit sequences.) Cost matrices lost the deleted cost parent's dimension.
    EXPECT_EQ(net.GetNode(h[0])->GetCost().GetNumberOfDimensions(), 1);

    // Bad handles give -2 (the arc operations meet them in the random edit test).
    for (int bad : {-1, h[2], 99}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(net.SetTarget(bad, true), -2);
        EXPECT_EQ(net.IsTarget(bad), -2);
        ZUN_intArray out;
        EXPECT_EQ(net.GetAncestors(bad, out), -2);
        EXPECT_EQ(net.GetDescendants(bad, out), -2);
        bool depends = true;
        EXPECT_EQ(net.DependsOnParent(bad, h[0], depends, 0.0), -2);
        EXPECT_EQ(net.GetNode(bad), nullptr);
    }
    EXPECT_EQ(net.FindNode(nullptr), -2);
    EXPECT_EQ(net.FindNode("C"), -2);
    EXPECT_EQ(net.RemoveAllNodes(), 0);
    EXPECT_EQ(net.GetNumberOfNodes(), 0);
    EXPECT_EQ(net.GetTargetCount(), 0);
    EXPECT_EQ(net.GetFirstNode(), -2);
}

TEST(NodeEditing, GraphQueries) {
    ZUN_network net;
    for (const char* id : {"N0", "N1", "N2", "N3"}) net.AddNode(ZUN_CPT, id);
    ASSERT_EQ(net.AddArc(2, 0), 0);
    ASSERT_EQ(net.AddArc(1, 0), 0);
    net.PartialOrdering();
    EXPECT_TRUE(net.IsOrderValid());
    EXPECT_EQ(net.IsNeighbour(0, 2), 1);
    EXPECT_EQ(net.IsNeighbour(2, 0), 1);
    EXPECT_EQ(net.IsNeighbour(1, 2), 0);
    EXPECT_EQ(net.GetTemporalType(1), 0);
    ASSERT_EQ(net.AddArc(3, 2), 0);
    EXPECT_FALSE(net.IsOrderValid());  // an arc invalidates the cached order
    ASSERT_EQ(net.AddArc(3, 1), 0);  // diamond 3 -> {2, 1} -> 0
    EXPECT_EQ(net.GetMaxParentCount(), 2);

    // DependsOnParent asks the child's definition about the parent's position.
    bool depends = false;
    EXPECT_EQ(net.DependsOnParent(3, 0, depends, 0.0), -3);
    ASSERT_EQ(net.GetNode(0)->GetDefinition()->SetDefinition(std::vector<double>{1, 0, 0, 1, 1, 0, 0, 1}), 0);
    EXPECT_EQ(net.DependsOnParent(1, 0, depends, 0.01), 0);  // table rows follow parent 1 (the second)
    EXPECT_TRUE(depends);
    EXPECT_EQ(net.DependsOnParent(2, 0, depends, 0.01), 0);
    EXPECT_FALSE(depends);

    // The temporal forwarders create the temporal structure.
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);
    EXPECT_FALSE(net.TemporalArcExists(2, 0, 1));
    EXPECT_NE(net.FindTemporalStructure(), nullptr);
}

// Random edit sequences against the adjacency-matrix model.
TEST(EditingRandom, SequencesMatchTheModel) {
    const char* const idPool[] = {nullptr, "", "1abc", "a b", "@dup", "Alpha", "Beta", "Gamma", "Group", "Node3", "x_9"};
    const int typePool[] = {ZUN_CPT, ZUN_CPT, ZUN_CPT, 16, ZUN_EQUATION, ZUN_MAU, -3};
    const int testTypes[] = {ZUN_CAST, ZUN_DEMORGAN, ZUN_TABLE, ZUN_LIST, ZUN_EQUATION, ZUN_MAU, ZUN_NOISY_MAX};

    // Statuses met over all sequences, so the test shows it reached every rule.
    std::map<std::string, int> seen;
    auto note = [&](const char* operation, int status) {
        seen[std::string(operation) + " " + std::to_string(status < 0 ? status : 0)]++;
    };

    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

        ZUN_network net;
        ASSERT_GE(net.Submodels().CreateSubmodel(kRoot, "Group"), 0);
        velom_test::GraphModel model({ZUN_CPT});
        model.SetSubmodelIds({"Unnamed", "Group"});
        std::vector<bool> testDefinition;  // nodes whose definition was replaced by a test one

        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(step);
            const int slots = model.SlotCount();
            // Handles: mostly in range, sometimes out of range or negative.
            auto handle = [&]() { return pick(10) == 0 ? pick(3) - 2 + (pick(2) ? slots + 1 : 0) : pick(slots + 1); };
            const int op = pick(100);
            if (op < 14 || model.NodeCount() < 3) {
                const int type = typePool[pick(7)];
                const char* id = idPool[pick(11)];
                const int expected = model.AddNode(type, id, 2);
                ASSERT_EQ(net.AddNode(type, id), expected) << "AddNode " << type << " " << (id ? id : "<null>");
                note("AddNode", expected);
                if (expected >= 0 && (id == nullptr || id[0] == '\0' || id[0] == '1' || id[0] == 'a'))
                    note("generated", std::strncmp(net.GetNode(expected)->GetId(), "Node", 4) == 0 ? 0 : -1);
                if (expected >= 0) {
                    if (static_cast<int>(testDefinition.size()) <= expected) testDefinition.resize(expected + 1);
                    testDefinition[static_cast<size_t>(expected)] = false;
                }
            } else if (op < 20) {
                const int h = handle();
                const int expected = model.DeleteNode(h);
                ASSERT_EQ(net.DeleteNode(h), expected) << "DeleteNode " << h;
                note("DeleteNode", expected);
            } else if (op < 50) {
                const int p = handle(), c = handle();
                const int expected = model.AddArc(p, c, 0);
                ASSERT_EQ(net.AddArc(p, c), expected) << "AddArc " << p << " " << c;
                note("AddArc", expected);
            } else if (op < 58) {
                const int p = handle(), c = handle();
                ASSERT_EQ(net.CheckArc(p, c), model.CheckArc(p, c)) << "CheckArc " << p << " " << c;
            } else if (op < 70) {
                const int p = handle(), c = handle();
                ASSERT_EQ(net.RemoveArc(p, c), model.RemoveArc(p, c, 0)) << "RemoveArc " << p << " " << c;
            } else if (op < 77) {
                const int p = handle(), c = handle();
                const int expected = model.AddArc(p, c, 1);
                ASSERT_EQ(net.AddArc(p, c, 1), expected) << "AddCostArc " << p << " " << c;
                note("AddCostArc", expected);
            } else if (op < 82) {
                const int p = handle(), c = handle();
                ASSERT_EQ(net.RemoveArc(p, c, 1), model.RemoveArc(p, c, 1)) << "RemoveCostArc " << p << " " << c;
            } else if (op < 90) {
                const std::vector<int> used = model.UsedHandles();
                const int h = used[static_cast<size_t>(pick(static_cast<int>(used.size())))];
                const char* id = idPool[1 + pick(10)];
                if (id[0] == '@') id = "Delta";
                const int expected = model.Rename(h, id);
                ASSERT_EQ(net.GetNode(h)->Header().SetId(id), expected) << "SetId " << h << " " << id;
                note("SetId", expected);
            } else if (op < 95) {
                const std::vector<int> used = model.UsedHandles();
                const int h = used[static_cast<size_t>(pick(static_cast<int>(used.size())))];
                if (testDefinition[static_cast<size_t>(h)]) continue;
                const int type = typePool[pick(7)];
                ASSERT_EQ(net.GetNode(h)->ChangeType(type), model.ChangeType(h, type)) << "ChangeType " << type;
            } else {
                // Give a node a definition of another type so that the arc rule has work to do.
                const std::vector<int> used = model.UsedHandles();
                const int h = used[static_cast<size_t>(pick(static_cast<int>(used.size())))];
                const int type = testTypes[pick(7)];
                const int outcomes = 1 + pick(3);
                Install(net, h, type, outcomes);
                model.SetType(h, type, outcomes);
                testDefinition[static_cast<size_t>(h)] = true;
            }
            ASSERT_TRUE(model.Matches(net));
        }
        EXPECT_TRUE(net.IsAcyclic());
        // The topological order lists every node once, parents first.
        const std::vector<int> order = ToVector(net.PartialOrdering());
        EXPECT_EQ(static_cast<int>(order.size()), model.NodeCount());
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t j = i + 1; j < order.size(); ++j) EXPECT_FALSE(model.Reaches(order[j], order[i]));
        // Ancestors agree with the model's transitive closure.
        for (int h : model.UsedHandles()) {
            ZUN_intArray ancestors;
            ASSERT_EQ(net.GetAncestors(h, ancestors), 0);
            std::vector<int> expected;
            for (int other : model.UsedHandles())
                if (other != h && model.Reaches(other, h)) expected.push_back(other);
            EXPECT_EQ(ToVector(ancestors), expected);
        }
        // A copy has the same structure.
        const ZUN_network copy(net, 0);
        EXPECT_TRUE(model.Matches(copy));
        EXPECT_EQ(net.GetBatchDepth(), 0);
    }
    for (const char* reached : {"AddNode 0", "AddNode -2", "AddNode -51", "generated 0", "DeleteNode 0", "DeleteNode -2",
                                "AddArc 0", "AddArc -2", "AddArc -11", "AddArc -51", "AddCostArc 0", "AddCostArc -2",
                                "AddCostArc -19", "AddCostArc -32", "SetId 0", "SetId -30", "SetId -32"})
        EXPECT_GT(seen[reached], 0) << reached;
    EXPECT_EQ(seen["generated -1"], 0);
}

// Deterministic evidence propagation runs after arc and table changes while
// the relevance option is on.
TEST(ArcEditing, DeterministicEvidencePropagation) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    ZUN_nodeVal& valueA = *net.GetNode(a)->GetValue();
    ZUN_nodeVal& valueB = *net.GetNode(b)->GetValue();
    ASSERT_EQ(valueA.SetEvidence(0), 0);

    // B is State0 for sure; once A is its parent, A's evidence forces it.
    ASSERT_EQ(net.GetNode(b)->GetDefinition()->SetDefinition(std::vector<double>{1, 0}), 0);
    EXPECT_FALSE(valueB.HasFlags(ZUN_VALUE_PROPAGATED));
    ASSERT_EQ(net.AddArc(a, b), 0);
    EXPECT_TRUE(valueB.HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_EQ(valueB.GetEvidence(), 0);
    ZUN_intArray evidence;
    net.GetEvidenceNodes(evidence);
    EXPECT_EQ(ToVector(evidence), (std::vector<int>{a, b}));

    // Without the arc nothing forces B any more.
    ASSERT_EQ(net.RemoveArc(a, b), 0);
    EXPECT_FALSE(valueB.HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_EQ(net.HasEvidence(), 1);

    // Evidence on a child forces the only parent outcome it allows.
    ASSERT_EQ(valueA.ClearEvidence(), 0);
    ASSERT_EQ(net.AddArc(a, b), 0);
    ASSERT_EQ(net.GetNode(b)->GetDefinition()->SetDefinition(std::vector<double>{1, 0, 0, 1}), 0);
    EXPECT_FALSE(valueA.HasFlags(ZUN_VALUE_PROPAGATED));
    ASSERT_EQ(valueB.SetEvidence(1), 0);
    EXPECT_TRUE(valueA.HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_EQ(valueA.GetEvidence(), 1);

    // An outcome the observed parent makes impossible is refused.
    net.EnableRelevance(false);
    ASSERT_EQ(valueB.ClearEvidence(), 0);
    ASSERT_EQ(valueA.ClearPropagatedEvidence(), 0);
    ASSERT_EQ(valueA.SetEvidence(0), 0);
    net.EnableRelevance(true);
    net.Logger().Flush();
    EXPECT_EQ(valueB.SetEvidence(1), -2);
    EXPECT_EQ(net.Logger().GetLastErrorCode(), -2);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Outcome [State1] of node [B] is impossible");

    // The refusal withdrew B's evidence, after which A forces B to State0.
    EXPECT_TRUE(valueB.HasFlags(ZUN_VALUE_PROPAGATED));
    EXPECT_EQ(valueB.GetEvidence(), 0);

    // Contradicting observations made with relevance off are reported when it runs.
    net.EnableRelevance(false);
    ASSERT_EQ(valueB.ClearPropagatedEvidence(), 0);
    ASSERT_EQ(valueB.SetEvidence(1), 0);
    net.EnableRelevance(true);
    net.Logger().Flush();
    EXPECT_EQ(net.PropagateEvidence(b), 0);
    ASSERT_GE(net.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(net.Logger().GetErrorCode(0), -26);
    EXPECT_STREQ(net.Logger().GetErrorMessage(0), "ERROR: conficting evidence between nodes [A] and [B]");
}
