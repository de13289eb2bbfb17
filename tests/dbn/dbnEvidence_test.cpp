// Evidence of plate nodes per slice: every kind in every slice, refusals,
// unchecked evidence.
#include <tuple>

#include "dbn_test_util.h"
#include "defs/discDef.h"
#include "network/cases.h"

using namespace dbn_test;

namespace {

// P (plate, 3 states with interval bounds) -> Q (plate, 2 states, no
// intervals); N normal; 6 slices; P -> P order 1.
struct Fixture {
    ZUN_network net;
    int p = net.AddNode(ZUN_CPT, "P"), q = net.AddNode(ZUN_CPT, "Q"), n = net.AddNode(ZUN_CPT, "N");
    Fixture() {
        EXPECT_EQ(ZUN_OK, net.GetNode(p)->GetDefinition()->SetNumberOfOutcomes(3));
        EXPECT_EQ(ZUN_OK, dynamic_cast<ZUN_discDef*>(net.GetNode(p)->GetDefinition())
                              ->SetIntervals(std::vector<double>{0, 1, 2, 3}, false));
        for (int h : {p, q}) EXPECT_EQ(ZUN_OK, net.SetTemporalType(h, ZUN_TEMPORAL_PLATE));
        EXPECT_EQ(ZUN_OK, net.AddArc(p, q));
        EXPECT_EQ(ZUN_OK, net.AddTemporalArc(p, p, 1));
        EXPECT_EQ(ZUN_OK, net.SetSliceCount(6));
    }
    ZUN_nodeVal& Value(int h) { return *net.GetNode(h)->GetValue(); }
};

enum Kind { STATE, VALUE, VIRTUAL };

// What every getter of the value tells about one slice: the state; the
// value's status and value; the likelihoods' status and likelihoods; whether
// the slice holds a state, a value, likelihoods.
using Reading = std::tuple<int, int, double, int, std::vector<double>, bool, bool, bool>;

Reading Read(const ZUN_nodeVal& value, int slice) {
    double number = -1.0;
    std::vector<double> likelihoods;
    const int valueStatus = value.GetTemporalEvidence(slice, number);
    const int likelihoodStatus = value.GetTemporalEvidence(slice, likelihoods);
    return {value.GetTemporalEvidence(slice),    valueStatus,
            number,                              likelihoodStatus,
            likelihoods,                         value.IsTemporalEvidence(slice),
            value.IsTemporalContEvidence(slice), value.IsTemporalVirtualEvidence(slice)};
}

}  // namespace

// Slice 0 is the static value's own evidence; the later slices live in the structure.
TEST(DbnEvidence, EveryKindInEverySliceReadsBackAndSurvivesCopies) {
    const std::vector<double> soft{0.2, 0.3, 0.5};
    const int none = ZUN_OUT_OF_RANGE;
    const Reading wants[] = {{2, none, -1.0, none, {}, true, false, false},
                             {none, ZUN_OK, 1.5, none, {}, false, true, false},
                             {none, none, -1.0, ZUN_OK, soft, false, false, true}};
    for (Kind kind : {STATE, VALUE, VIRTUAL}) {
        for (int slice = 1; slice < 6; ++slice) {
            const std::string label = "kind " + std::to_string(kind) + " slice " + std::to_string(slice);
            Fixture f;
            ZUN_nodeVal& value = f.Value(f.p);
            const int status = kind == STATE   ? value.SetTemporalEvidence(slice, 2)
                               : kind == VALUE ? value.SetTemporalEvidence(slice, 1.5)
                                               : value.SetTemporalEvidence(slice, soft);
            ASSERT_EQ(ZUN_OK, status) << label;
            EXPECT_EQ(wants[kind], Read(value, slice)) << label;
            EXPECT_TRUE(value.HasTemporalEvidence()) << label;
            for (int other = 1; other < 6; ++other)
                if (other != slice) {
                    EXPECT_FALSE(f.net.GetTemporalStructure().IsTemporalEvidence(f.p, other)) << label << " " << other;
                }
            ZUN_network copy(f.net);
            EXPECT_EQ(wants[kind], Read(*copy.GetNode(f.p)->GetValue(), slice)) << label << " copied";
        }
    }
}

TEST(DbnEvidence, RefusalsChangeNothingAndUncheckedEvidenceIsLeftOutOfTheUpdate) {
    Fixture f;
    ZUN_dbnImpl& dbn = f.net.GetTemporalStructure();
    ASSERT_EQ(ZUN_OK, f.Value(f.q).SetTemporalEvidence(3, 1));
    const struct {
        const char* what;
        int code, want;
    } rows[] = {
        {"a node outside the plate", f.Value(f.n).SetTemporalEvidence(2, 0), ZUN_WRONG_NODE_TYPE},
        {"a negative slice", f.Value(f.q).SetTemporalEvidence(-1, 0), ZUN_OUT_OF_RANGE},
        {"a value on a node without intervals", f.Value(f.q).SetTemporalEvidence(3, 0.5), ZUN_WRONG_NODE_TYPE},
        {"the same at the structure", dbn.SetTemporalContEvidence(f.q, 3, 0.5), ZUN_WRONG_NODE_TYPE},
        {"a node outside the plate at the structure", dbn.SetTemporalEvidence(f.n, 2, 0), ZUN_WRONG_NODE_TYPE},
        {"a bad handle at the structure", dbn.SetTemporalVirtualEvidence(77, 2, {1, 0}), ZUN_OUT_OF_RANGE},
        {"clearing an empty slice at the value", f.Value(f.q).ClearTemporalEvidence(2), ZUN_INVALID_VALUE},
        {"clearing an empty slice at the structure", dbn.ClearTemporalEvidence(f.q, 2), ZUN_OUT_OF_RANGE},
        {"clearing a slice of a node outside the plate", f.Value(f.n).ClearTemporalEvidence(2), ZUN_WRONG_NODE_TYPE},
    };
    for (const auto& row : rows) EXPECT_EQ(row.want, row.code) << row.what;
    EXPECT_EQ(1, dbn.GetTemporalEvidence(f.q, 3)) << "the state is kept";
    EXPECT_EQ(0, f.net.Logger().GetNumberOfErrors());
    // A clear that finds something erases only that slice.
    ASSERT_EQ(ZUN_OK, f.Value(f.q).SetTemporalEvidence(4, 0));
    EXPECT_EQ(ZUN_OK, f.Value(f.q).ClearTemporalEvidence(3));
    EXPECT_FALSE(dbn.IsTemporalEvidence(f.q, 3));
    EXPECT_TRUE(dbn.IsTemporalEvidence(f.q, 4));
    f.net.ClearAllEvidence();
    EXPECT_FALSE(dbn.HasTemporalEvidence(f.q));

    // Evidence the structure stores unchecked (an outcome or likelihood count
    // the node does not have, a slice past the last) is refused by the slice
    // copy's setter when unrolled, and the update runs without it.
    const std::vector<double> qTable{0.9, 0.1, 0.5, 0.5, 0.2, 0.8};
    ASSERT_EQ(ZUN_OK, f.net.GetNode(f.q)->GetDefinition()->SetDefinition(qTable));
    ASSERT_EQ(ZUN_OK, f.Value(f.q).SetTemporalEvidence(4, 1));
    ASSERT_EQ(ZUN_OK, f.net.UpdateBeliefs());
    const std::vector<double> plain = ValuesOf(*f.Value(f.p).GetMatrix());
    ASSERT_EQ(ZUN_OK, f.Value(f.p).SetTemporalEvidence(2, 7));
    ASSERT_EQ(ZUN_OK, f.Value(f.q).SetTemporalEvidence(3, std::vector<double>{0.5, 0.25, 0.25}));
    ASSERT_EQ(ZUN_OK, dbn.SetTemporalEvidence(f.p, 9, 0));
    EXPECT_EQ(7, f.Value(f.p).GetTemporalEvidence(2)) << "stored as given";
    EXPECT_EQ(9 >= f.net.GetSliceCount(), dbn.IsTemporalEvidence(f.p, 9));
    f.net.Logger().Flush();
    ASSERT_EQ(ZUN_OK, f.net.UpdateBeliefs());
    EXPECT_EQ(plain, ValuesOf(*f.Value(f.p).GetMatrix()));

    // A node leaving the plate keeps only its slice-0 case entry and no later evidence.
    ZUN_case& c = *f.net.AddCase("c");
    ASSERT_EQ(ZUN_OK, c.AddTemporalEvidence(f.q, 0, 1));
    ASSERT_EQ(ZUN_OK, c.AddTemporalEvidence(f.q, 2, 0));
    ASSERT_EQ(ZUN_OK, f.Value(f.q).SetTemporalEvidence(2, 0));
    ASSERT_EQ(ZUN_OK, f.net.SetTemporalType(f.q, ZUN_TEMPORAL_TERMINAL));
    EXPECT_TRUE(c.IsTemporalEvidence(f.q, 0));
    EXPECT_FALSE(c.IsTemporalEvidence(f.q, 2));
    EXPECT_FALSE(dbn.HasTemporalEvidence(f.q));
    // A deleted node takes its evidence with it.
    ASSERT_EQ(ZUN_OK, f.Value(f.p).SetTemporalEvidence(4, 1));
    ASSERT_EQ(ZUN_OK, f.net.DeleteNode(f.p));
    EXPECT_FALSE(dbn.HasTemporalEvidence(f.p));
}
