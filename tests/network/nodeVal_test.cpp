// The value base: indexing nodes, copies, the validity mark, the per-slice
// evidence operations of nodes outside the plate and evidence carried over a
// definition conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "defs/discreteValues.h"
#include "network_test_util.h"

using namespace network_test;

namespace {
// The reference cast throws if the node's value is not a belief vector.
ZUN_beliefVector& Belief(ZUN_network& net, int h) { return dynamic_cast<ZUN_beliefVector&>(Value(net, h)); }
}  // namespace

TEST(NodeValIndexing, AddingIndexingNodesGrowsTheMatrix) {
    ZUN_network net;
    // Gone is created and then deleted, so its handle is a freed slot that must be refused like
    // one out of range.
    const int a = AddCpt(net, "A", 3), d = AddCpt(net, "D", 4), e = AddCpt(net, "E"), gone = AddCpt(net, "Gone");
    ASSERT_EQ(net.DeleteNode(gone), ZUN_OK);
    ZUN_nodeVal& value = Value(net, a);
    // ClearValue resets the matrix to A's own dimension of three states.
    ASSERT_EQ(value.ClearValue(), ZUN_OK);
    EXPECT_EQ(value.GetMatrix()->GetSize(), 3);
    // -1, the slot count (one past the last slot) and the freed slot are refused. D and E are then
    // accepted in that order.
    ExpectCodes({{"negative", value.AddIndexingParent(-1), ZUN_OUT_OF_RANGE},
                 {"beyond", value.AddIndexingParent(net.GetNodeSlotCount()), ZUN_OUT_OF_RANGE},
                 {"deleted", value.AddIndexingParent(gone), ZUN_OUT_OF_RANGE},
                 {"d", value.AddIndexingParent(d), ZUN_OK}, {"e", value.AddIndexingParent(e), ZUN_OK}});
    // Each indexing node goes in front of the own dimension, in the order added.
    EXPECT_EQ(ToVector(value.GetMatrix()->GetSizes()), (std::vector<int>{4, 2, 3}));
    // The list keeps the order of addition.
    EXPECT_EQ(ToVector(value.GetIndexingParents()), (std::vector<int>{d, e}));
    ASSERT_EQ(value.AddIndexingParent(d), ZUN_OK);  // already listed: nothing changes
    // The size stays 4 x 2 x 3 = 24.
    EXPECT_EQ(value.GetMatrix()->GetSize(), 24);
    EXPECT_EQ(value.GetIndexingParents().GetSize(), 2);

    // A node whose own value lists this node is not added either.
    Value(net, e).ClearValue();
    ASSERT_EQ(Value(net, e).AddIndexingParent(d), ZUN_OK);
    // E's value already lists D, so D does not take E and no mutual pair forms. The call still
    // returns ZUN_OK.
    ASSERT_EQ(Value(net, d).AddIndexingParent(e), ZUN_OK);
    EXPECT_EQ(Value(net, d).GetIndexingParents().GetSize(), 0);

    // The return reports whether there was anything to clear: true the first time, false the
    // second.
    EXPECT_TRUE(value.ClearIndexingParents());
    EXPECT_FALSE(value.ClearIndexingParents());
    EXPECT_EQ(value.GetMatrix()->GetSize(), 24);  // the matrix is left as it is
    value.AddIndexingParent(d);
    // Only ClearValue both empties the list and shrinks the matrix back to A's three cells.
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
    // Flags, mark and one indexing node are all set so the clone can be checked to carry each of
    // them.
    value.SetFlags(ZUN_VALUE_VALID);
    value.SetValidityMark(0x123456789ull);
    ZUN_network target;
    // The clone is bound to the target network but keeps handle a, although the target has no
    // nodes.
    const std::unique_ptr<ZUN_nodeVal> copy = value.Clone(&target);
    EXPECT_EQ(copy->GetNetwork(), &target);
    EXPECT_EQ(copy->GetHandle(), a);
    EXPECT_EQ(copy->GetFlags(), ZUN_VALUE_VALID);
    EXPECT_EQ(copy->GetValidityMark(), 0x123456789ull);
    EXPECT_EQ(copy->GetIndexingParents().GetSize(), 1);
    EXPECT_EQ(*copy->GetMatrix(), *value.GetMatrix());
    // Invalidating the source clears its valid flag and zeroes its mark. The clone is a separate
    // object and stays valid.
    value.Invalidate();
    EXPECT_FALSE(value.IsValueValid());
    EXPECT_EQ(value.GetValidityMark(), 0u);
    EXPECT_TRUE(copy->IsValueValid());

    // The mark is reset whenever results or evidence change; a refusal changes nothing.
    const std::uint64_t mark = 0xabcdefull;
    // The steps run in this order, each after the mark is set again. The last repeats
    // ClearVirtualEvidence with no virtual evidence left and gets ZUN_NO_ITEM.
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
        // A step is a refusal when its label contains "refused". Then the mark must survive;
        // otherwise it must be zero.
        const bool refused = std::string(what).find("refused") != std::string::npos;
        EXPECT_EQ(run(), refused ? ZUN_NO_ITEM : ZUN_OK) << what;
        EXPECT_EQ(value.GetValidityMark(), refused ? mark : 0u) << what;
    }
}

TEST(NodeValTemporal, NodesOutsideThePlate) {
    ZUN_network net;
    ZUN_nodeVal& value = Value(net, AddCpt(net, "A"));
    // Hard evidence on state 1 gives the slice-0 reads below something to return.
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
    // Once the structure exists, A's ordinary evidence counts as temporal evidence of slice 0.
    EXPECT_TRUE(value.HasTemporalEvidence());
    EXPECT_FALSE(value.IsTemporalEvidence(2));
    // Clearing a slice is still refused because A is not a plate node.
    EXPECT_EQ(value.ClearTemporalEvidence(2), ZUN_WRONG_NODE_TYPE);
    // Clearing the ordinary evidence removes the only temporal evidence A had.
    value.ClearEvidence();
    EXPECT_FALSE(value.HasTemporalEvidence());
}

TEST(NodeValTypeChange, EvidenceSurvivesAConversionToTheSameClass) {
    // The record carries the evidence from the old value to the new one.
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    // One likelihood per state of A.
    ASSERT_EQ(Belief(net, a).SetVirtualEvidence(std::vector<double>{0.2, 0.3, 0.5}), ZUN_OK);
    // The record is bound to the network and A's handle, and GetEvidenceRecord fills in the kind
    // and the likelihoods.
    ZUN_evidenceRecord record(&net, a);
    ASSERT_EQ(Value(net, a).GetEvidenceRecord(record), ZUN_OK);
    EXPECT_EQ(record.kind, ZUN_EVIDENCE_VIRTUAL);
    // Converting a CPT to CPT gives a new definition. CreateValue builds a fresh value from the
    // record, apart from A's own value.
    const std::unique_ptr<ZUN_nodeDef> converted = ZUN_nodeDef::ConvertDefinition(Def(net, a), ZUN_CPT);
    const std::unique_ptr<ZUN_nodeVal> next = converted->CreateValue(record);
    std::vector<double> likelihoods;
    ASSERT_EQ(next->GetVirtualEvidence(likelihoods), ZUN_OK);
    EXPECT_EQ(likelihoods, (std::vector<double>{0.2, 0.3, 0.5}));
    // The new value carries the virtual-evidence flag as well as the numbers.
    EXPECT_TRUE(next->HasFlags(ZUN_VALUE_VIRTUAL));
}
