// The value base: indexing nodes, copies, the outcome vector and the per-slice
// evidence operations of nodes outside the plate.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "defs/defs_test_util.h"

using namespace defs_test;

TEST(NodeValIndexing, AddingIndexingNodesGrowsTheMatrix) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    const int d = AddCpt(net, "D", 4);
    const int e = AddCpt(net, "E");
    ZUN_nodeVal& value = Belief(net, a);
    ASSERT_EQ(0, value.ClearValue());
    EXPECT_EQ(3, value.GetMatrix()->GetSize());

    EXPECT_EQ(-2, value.AddIndexingParent(-1));
    EXPECT_EQ(-2, value.AddIndexingParent(net.GetNodeSlotCount()));
    const int gone = AddCpt(net, "Gone");
    ASSERT_EQ(0, net.DeleteNode(gone));
    EXPECT_EQ(-2, value.AddIndexingParent(gone));

    // Each indexing node goes in front of the own dimension, in the order added.
    ASSERT_EQ(0, value.AddIndexingParent(d));
    ASSERT_EQ(0, value.AddIndexingParent(e));
    EXPECT_EQ((std::vector<int>{4, 2, 3}), ToVector(value.GetMatrix()->GetSizes()));
    EXPECT_EQ((std::vector<int>{d, e}), ToVector(value.GetIndexingParents()));

    // Already listed: nothing changes.
    ASSERT_EQ(0, value.AddIndexingParent(d));
    EXPECT_EQ(24, value.GetMatrix()->GetSize());
    EXPECT_EQ(2, value.GetIndexingParents().GetSize());

    // A node whose own value lists this node is not added either.
    ZUN_nodeVal& other = Belief(net, e);
    other.ClearValue();
    ASSERT_EQ(0, other.AddIndexingParent(d));
    ASSERT_EQ(0, Belief(net, d).AddIndexingParent(e));  // e already lists d
    EXPECT_EQ(0, Belief(net, d).GetIndexingParents().GetSize());

    EXPECT_TRUE(value.ClearIndexingParents());
    EXPECT_FALSE(value.ClearIndexingParents());
    EXPECT_EQ(24, value.GetMatrix()->GetSize());  // the matrix is left as it is
    value.AddIndexingParent(d);
    ASSERT_EQ(0, value.ClearValue());
    EXPECT_EQ(0, value.GetIndexingParents().GetSize());
    EXPECT_EQ(3, value.GetMatrix()->GetSize());
}

TEST(NodeValCopies, CloneKeepsFlagsIndexingAndMark) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    const int d = AddCpt(net, "D");
    ZUN_nodeVal& value = Belief(net, a);
    value.ClearValue();
    value.AddIndexingParent(d);
    value.SetFlags(ZUN_VALUE_VALID);
    value.SetValidityMark(0x123456789ull);
    ZUN_network target;
    std::unique_ptr<ZUN_nodeVal> copy = value.Clone(&target);
    EXPECT_EQ(&target, copy->GetNetwork());
    EXPECT_EQ(a, copy->GetHandle());
    EXPECT_EQ(ZUN_VALUE_VALID, copy->GetFlags());
    EXPECT_EQ(0x123456789ull, copy->GetValidityMark());
    EXPECT_EQ(1, copy->GetIndexingParents().GetSize());
    EXPECT_EQ(*value.GetMatrix(), *copy->GetMatrix());
    value.Invalidate();
    EXPECT_FALSE(value.IsValueValid());
    EXPECT_EQ(0u, value.GetValidityMark());
    EXPECT_TRUE(copy->IsValueValid());
}

TEST(NodeValCopies, ValidityMarkIsResetWheneverResultsOrEvidenceChange) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_beliefVector& value = Belief(net, a);
    const std::uint64_t mark = 0xabcdefull;
    struct Step {
        const char* what;
        std::function<int()> run;
    };
    const Step steps[] = {
        {"ClearValue", [&] { return value.ClearValue(); }},
        {"SetEvidence", [&] { return value.SetEvidence(1); }},
        {"ClearEvidence", [&] { return value.ClearEvidence(); }},
        {"SetPropagatedEvidence", [&] { return value.SetPropagatedEvidence(0); }},
        {"ClearPropagatedEvidence", [&] { return value.ClearPropagatedEvidence(); }},
        {"SetVirtualEvidence", [&] { return value.SetVirtualEvidence(std::vector<double>{0.3, 0.7}); }},
        {"ClearVirtualEvidence", [&] { return value.ClearVirtualEvidence(); }},
    };
    for (const Step& step : steps) {
        value.SetValidityMark(mark);
        ASSERT_EQ(0, step.run()) << step.what;
        EXPECT_EQ(0u, value.GetValidityMark()) << step.what;
    }
    // A refusal changes nothing, the mark included.
    value.SetValidityMark(mark);
    EXPECT_EQ(-3, value.ClearVirtualEvidence());
    EXPECT_EQ(mark, value.GetValidityMark());
}

TEST(NodeValTemporal, NodesOutsideThePlate) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_nodeVal& value = Belief(net, a);
    ASSERT_EQ(0, value.SetEvidence(1));
    // Without a temporal structure there is no temporal evidence, even in slice 0.
    EXPECT_FALSE(value.HasTemporalEvidence());
    EXPECT_TRUE(value.IsTemporalEvidence(0));
    EXPECT_EQ(1, value.GetTemporalEvidence(0));
    EXPECT_FALSE(value.IsTemporalEvidence(3));
    EXPECT_EQ(-2, value.GetTemporalEvidence(3));
    double x = 0;
    EXPECT_EQ(-2, value.GetTemporalEvidence(3, x));
    EXPECT_FALSE(value.IsTemporalContEvidence(0));
    std::vector<double> likelihoods;
    EXPECT_EQ(-2, value.GetTemporalEvidence(3, likelihoods));
    EXPECT_FALSE(value.IsTemporalVirtualEvidence(0));

    // The setters are for plate nodes only.
    EXPECT_EQ(-51, value.SetTemporalEvidence(0, 0));
    EXPECT_EQ(-51, value.SetTemporalEvidence(3, 0.5));
    EXPECT_EQ(-51, value.SetTemporalEvidence(3, std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(-51, value.ClearTemporalEvidence(0));
    EXPECT_EQ(-51, value.ClearAllTemporalEvidence());
    EXPECT_EQ(-51, value.CheckTemporalPlate());
    EXPECT_EQ(1, value.GetEvidence());  // untouched by the refusals

    // With a structure: slice 0 evidence counts, later slices hold none.
    net.GetTemporalStructure();
    EXPECT_TRUE(value.HasTemporalEvidence());
    EXPECT_FALSE(value.IsTemporalEvidence(2));
    EXPECT_EQ(-51, value.ClearTemporalEvidence(2));
    value.ClearEvidence();
    EXPECT_FALSE(value.HasTemporalEvidence());
}

TEST(NodeValTypeChange, EvidenceSurvivesAConversionToTheSameClass) {
    // The record carries the evidence from the old value to the new one.
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_beliefVector& value = Belief(net, a);
    ASSERT_EQ(0, value.SetVirtualEvidence(std::vector<double>{0.2, 0.3, 0.5}));
    ZUN_evidenceRecord record(&net, a);
    ASSERT_EQ(0, value.GetEvidenceRecord(record));
    std::unique_ptr<ZUN_nodeDef> converted = ZUN_nodeDef::ConvertDefinition(Cpt(net, a), ZUN_CPT);
    std::unique_ptr<ZUN_nodeVal> next = converted->CreateValue(record);
    std::vector<double> likelihoods;
    ASSERT_EQ(0, next->GetVirtualEvidence(likelihoods));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5}), likelihoods);
    EXPECT_EQ(ZUN_EVIDENCE_VIRTUAL, record.kind);
    EXPECT_TRUE(next->HasFlags(ZUN_VALUE_VIRTUAL));
}
