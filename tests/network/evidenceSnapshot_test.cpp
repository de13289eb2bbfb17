// The evidence snapshot: targets and evidence before and after a scoped
// change, against hand-written expectations of what restoring keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/discDef.h"
#include "defs/discreteValues.h"
#include "network/evidenceSnapshot.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

ZUN_beliefVector& Belief(ZUN_network& net, int h) { return dynamic_cast<ZUN_beliefVector&>(Value(net, h)); }

// Each node's evidence by handle: "o<outcome>", "v<value>" or "virtual", with
// "p" appended for propagated and "c" for controlled; then "T" for a target.
std::vector<std::string> Describe(ZUN_network& net) {
    std::vector<std::string> out;
    for (int h : NodesOf(net)) {
        const ZUN_beliefVector& v = Belief(net, h);
        std::vector<double> likelihoods;
        double value = 0.0;
        std::string text;
        if (v.GetEvidence(value) == 0) text = "v" + std::to_string(value).substr(0, 3);
        else if (v.HasEvidenceOrPropagated()) text = "o" + std::to_string(v.GetEvidence());
        else if (v.GetVirtualEvidence(likelihoods) == 0) text = "virtual";
        if (v.HasFlags(ZUN_VALUE_PROPAGATED)) text += "p";
        if (v.HasFlags(ZUN_VALUE_CONTROLLED)) text += "c";
        if (net.IsTarget(h) == 1) text += "T";
        out.push_back(text);
    }
    return out;
}

// A -> B with B a copy of A (evidence on A propagates to B), C with the
// intervals [0,1) [1,2], D and E unconnected.
void Build(ZUN_network& net) {
    AddCpt(net, "B", 2, {AddCpt(net, "A")}, {1, 0, 0, 1});
    const int c = AddCpt(net, "C");
    ASSERT_EQ(dynamic_cast<ZUN_discDef&>(Def(net, c)).SetIntervals(std::vector<double>{0, 1, 2}, false), ZUN_OK);
    AddCpt(net, "D");
    AddCpt(net, "E");
}

}  // namespace

TEST(EvidenceSnapshot, RestoresEvidenceAndTargetsAfterAScopedChange) {
    ZUN_network net;
    Build(net);
    // Controlling a value drops the propagated evidence of other nodes, so it goes first.
    ASSERT_TRUE(AllOk({Belief(net, 4).ControlValue(0), Belief(net, 0).SetEvidence(1), Belief(net, 2).SetEvidence(1.5),
                       Belief(net, 3).SetVirtualEvidence(std::vector<double>{0.2, 0.8}), net.SetTarget(3, true),
                       net.SetTarget(1, true)}));
    const std::vector<std::string> before = {"o1", "o1pT", "v1.5", "virtualT", "o0c"};
    ASSERT_EQ(Describe(net), before);
    {
        ZUN_evidenceSnapshot snapshot(net, false);
        EXPECT_EQ(Describe(net), before);
        net.ClearAllEvidence();
        ASSERT_TRUE(AllOk({Belief(net, 1).SetEvidence(0), Belief(net, 3).SetEvidence(1), net.ClearAllTargets(),
                           net.SetTarget(4, true)}));
        net.EnableRelevance(false);
    }
    // Propagated evidence comes back as evidence; virtual evidence and control are lost.
    EXPECT_EQ(Describe(net), (std::vector<std::string>{"o1", "o1T", "v1.5", "T", "o0"}));
    EXPECT_EQ(Belief(net, 2).GetEvidence(), 1);
    EXPECT_EQ(net.GetTargetCount(), 2);
    EXPECT_TRUE(net.IsRelevanceEnabled());
}

TEST(EvidenceSnapshot, TargetsOnlyLeavesEvidenceAlone) {
    ZUN_network net;
    Build(net);
    ASSERT_TRUE(AllOk({Belief(net, 2).SetEvidence(0), net.SetTarget(4, true), net.SetTarget(0, true)}));
    {
        ZUN_evidenceSnapshot snapshot(net, true);
        ASSERT_TRUE(AllOk({Belief(net, 2).ClearEvidence(), Belief(net, 3).SetEvidence(1), net.SetTarget(1, true),
                           net.SetTarget(0, false)}));
    }
    EXPECT_EQ(Describe(net), (std::vector<std::string>{"T", "", "", "o1", "T"}));
}

TEST(EvidenceSnapshot, NothingRecordedGivesNothingBackAndRelevanceIsOnlyTurnedOn) {
    ZUN_network empty;
    { ZUN_evidenceSnapshot snapshot(empty, false); }
    EXPECT_EQ(empty.GetTargetCount(), 0);
    ZUN_network net;
    Build(net);
    net.EnableRelevance(false);
    {
        ZUN_evidenceSnapshot snapshot(net, false);
        // A node added meanwhile lies beyond the recorded handles.
        ASSERT_TRUE(AllOk({Belief(net, 0).SetEvidence(0), net.SetTarget(0, true)}));
        ASSERT_EQ(net.AddNode(ZUN_CPT, "Late"), 5);
        ASSERT_EQ(Belief(net, 5).SetEvidence(1), ZUN_OK);
        net.EnableRelevance(true);
    }
    EXPECT_EQ(Describe(net), std::vector<std::string>(6, ""));
    EXPECT_TRUE(net.IsRelevanceEnabled());  // off at the snapshot: left as the change left it
    net.EnableRelevance(false);
    { ZUN_evidenceSnapshot snapshot(net, true); }
    EXPECT_FALSE(net.IsRelevanceEnabled());
}
