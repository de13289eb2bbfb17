// The evidence snapshot: targets and evidence before and after a scoped
// change, against hand-written expectations of what restoring keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/cpt.h"
#include "defs/discreteValues.h"
#include "network/evidenceSnapshot.h"
#include "network/network.h"
#include "network/node.h"

namespace {

ZUN_beliefVector& Value(ZUN_network& net, int h) { return dynamic_cast<ZUN_beliefVector&>(*net.GetNode(h)->GetValue()); }

// Each node's evidence by handle: "o<outcome>", "v<value>" or "virtual", with
// "p" appended for propagated and "c" for controlled; then "T" for each target.
std::vector<std::string> Describe(ZUN_network& net) {
    std::vector<std::string> out;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_beliefVector& v = Value(net, h);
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
    for (const char* id : {"A", "B", "C", "D", "E"}) ASSERT_GE(net.AddNode(ZUN_CPT, id), 0);
    ASSERT_EQ(0, net.AddArc(0, 1));
    ASSERT_EQ(0, dynamic_cast<ZUN_cpt&>(*net.GetNode(1)->GetDefinition()).SetDefinition(std::vector<double>{1, 0, 0, 1}));
    ASSERT_EQ(0, dynamic_cast<ZUN_cpt&>(*net.GetNode(2)->GetDefinition()).SetIntervals(std::vector<double>{0, 1, 2}, false));
}

}  // namespace

TEST(EvidenceSnapshot, RestoresEvidenceAndTargetsAfterAScopedChange) {
    ZUN_network net;
    Build(net);
    // Controlling a value drops the propagated evidence of other nodes, so it goes first.
    ASSERT_EQ(0, Value(net, 4).ControlValue(0));
    ASSERT_EQ(0, Value(net, 0).SetEvidence(1));
    ASSERT_EQ(0, Value(net, 2).SetEvidence(1.5));
    ASSERT_EQ(0, Value(net, 3).SetVirtualEvidence(std::vector<double>{0.2, 0.8}));
    ASSERT_EQ(0, net.SetTarget(3, true));
    ASSERT_EQ(0, net.SetTarget(1, true));
    const std::vector<std::string> before = {"o1", "o1pT", "v1.5", "virtualT", "o0c"};
    ASSERT_EQ(before, Describe(net));
    {
        ZUN_evidenceSnapshot snapshot(net, false);
        EXPECT_EQ(before, Describe(net));
        net.ClearAllEvidence();
        ASSERT_EQ(0, Value(net, 1).SetEvidence(0));
        ASSERT_EQ(0, Value(net, 3).SetEvidence(1));
        net.ClearAllTargets();
        ASSERT_EQ(0, net.SetTarget(4, true));
        net.EnableRelevance(false);
    }
    // Propagated evidence comes back as evidence; virtual evidence and control are lost.
    EXPECT_EQ((std::vector<std::string>{"o1", "o1T", "v1.5", "T", "o0"}), Describe(net));
    EXPECT_EQ(1, Value(net, 2).GetEvidence());
    EXPECT_EQ(2, net.GetTargetCount());
    EXPECT_TRUE(net.IsRelevanceEnabled());
}

TEST(EvidenceSnapshot, TargetsOnlyLeavesEvidenceAlone) {
    ZUN_network net;
    Build(net);
    ASSERT_EQ(0, Value(net, 2).SetEvidence(0));
    ASSERT_EQ(0, net.SetTarget(4, true));
    ASSERT_EQ(0, net.SetTarget(0, true));
    {
        ZUN_evidenceSnapshot snapshot(net, true);
        ASSERT_EQ(0, Value(net, 2).ClearEvidence());
        ASSERT_EQ(0, Value(net, 3).SetEvidence(1));
        ASSERT_EQ(0, net.SetTarget(1, true));
        ASSERT_EQ(0, net.SetTarget(0, false));
    }
    EXPECT_EQ((std::vector<std::string>{"T", "", "", "o1", "T"}), Describe(net));
}

TEST(EvidenceSnapshot, NothingRecordedGivesNothingBackAndRelevanceIsOnlyTurnedOn) {
    ZUN_network empty;
    { ZUN_evidenceSnapshot snapshot(empty, false); }
    EXPECT_EQ(0, empty.GetTargetCount());

    ZUN_network net;
    Build(net);
    net.EnableRelevance(false);
    {
        ZUN_evidenceSnapshot snapshot(net, false);
        ASSERT_EQ(0, Value(net, 0).SetEvidence(0));
        ASSERT_EQ(0, net.SetTarget(0, true));
        // A node added meanwhile lies beyond the recorded handles.
        ASSERT_EQ(5, net.AddNode(ZUN_CPT, "Late"));
        ASSERT_EQ(0, Value(net, 5).SetEvidence(1));
        net.EnableRelevance(true);
    }
    EXPECT_EQ(std::vector<std::string>(6, ""), Describe(net));
    EXPECT_TRUE(net.IsRelevanceEnabled());  // off at the snapshot: left as the change left it

    net.EnableRelevance(false);
    { ZUN_evidenceSnapshot snapshot(net, true); }
    EXPECT_FALSE(net.IsRelevanceEnabled());
}
