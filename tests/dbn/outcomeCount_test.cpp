// A plate node's outcome count set in one call reaches every temporal
// definition it takes part in, even when it has no ordinary child: its own
// definitions and those it is a temporal parent of.
#include "dbn_test_util.h"

using namespace dbn_test;

namespace {

TEST(TemporalOutcomeCount, SetCountReachesTemporalDefinitionsOfChildlessPlateNodes) {
    // P: a self arc only. R -> Q of order 1 only; neither has an ordinary child.
    ZUN_network net;
    const int p = AddNode(net, "P", ZUN_TEMPORAL_PLATE), r = AddNode(net, "R", ZUN_TEMPORAL_PLATE),
              q = AddNode(net, "Q", ZUN_TEMPORAL_PLATE);
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(3));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(p, p, 1));
    ASSERT_EQ(ZUN_OK, net.AddTemporalArc(r, q, 1));
    const struct { int node, count; } edits[] = {{p, 3}, {r, 4}, {q, 3}, {p, 2}};
    for (const auto& edit : edits) {
        ASSERT_EQ(ZUN_OK, net.GetNode(edit.node)->GetDefinition()->SetNumberOfOutcomes(edit.count));
        // Row-major, own outcome last: (P at t-1) x P, and (Q) x (R at t-1) x Q.
        const int pStates = net.GetNode(p)->GetDefinition()->GetNumberOfOutcomes();
        const int rStates = net.GetNode(r)->GetDefinition()->GetNumberOfOutcomes();
        const int qStates = net.GetNode(q)->GetDefinition()->GetNumberOfOutcomes();
        ZUN_dbnImpl& dbn = net.GetTemporalStructure();
        EXPECT_EQ(pStates, dbn.GetTemporalDefinition(p, 1)->GetNumberOfOutcomes());
        EXPECT_EQ(pStates * pStates, dbn.GetTemporalDefinition(p, 1)->GetDefinition()->GetSize());
        EXPECT_EQ(qStates, dbn.GetTemporalDefinition(q, 1)->GetNumberOfOutcomes());
        EXPECT_EQ(rStates * qStates, dbn.GetTemporalDefinition(q, 1)->GetDefinition()->GetSize());
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
        for (const int h : {p, r, q}) {
            const std::vector<double> beliefs = ValuesOf(*net.GetNode(h)->GetValue()->GetMatrix());
            const int states = net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
            ASSERT_EQ(static_cast<std::size_t>(3 * states), beliefs.size()) << net.GetNode(h)->GetId();
            for (int s = 0; s < 3; ++s) {
                double sum = 0.0;
                for (int k = 0; k < states; ++k) sum += beliefs[static_cast<std::size_t>(s * states + k)];
                EXPECT_NEAR(1.0, sum, 1e-12) << net.GetNode(h)->GetId() << " slice " << s;
            }
        }
    }
}

}  // namespace
