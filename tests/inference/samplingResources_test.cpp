// What the samplers ask of the heap: nothing per sample (a run of 100 times
// more samples makes exactly as many requests), and a refused request gives
// -42 with every belief left not valid and nothing leaked.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "allocationMeter.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "samplingChecks.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace {

using sampling_test::Update;

// Twelve nodes with deterministic rows excluded (so every id can sample),
// hard evidence on two nodes and virtual evidence on one.
void BuildObserved(ZUN_network& net) {
    velom_test::RandomNetworkOptions options;
    options.nodeCount = 12;
    options.maxParents = 3;
    velom_test::BuildRandomNetwork(net, options, 77);
    velom_test::RandomEvidenceOptions kinds;
    kinds.observed = 2;
    kinds.soft = true;
    const auto evidence = velom_test::PickRandomEvidence(velom_test::OracleModelFromNetwork(net), kinds, 78);
    ASSERT_EQ(0, velom_test::ApplyEvidence(net, evidence));
}

constexpr int kSamplingIds[] = {1, 3, 4, 5, 6, 7, 8};

// Per id: the requests of 200 and of 20,000 samples, then with 500 samples
// a cap one byte below the largest request of a run.
TEST(SamplingResources, RequestsDoNotGrowAndARefusedOneGivesOutOfMemory) {
    if (!allocation_meter::Available()) GTEST_SKIP() << "the allocation meter is compiled out under the sanitizers";
    ZUN_network net;
    BuildObserved(net);
    for (const int id : kSamplingIds) {
        SCOPED_TRACE("id " + std::to_string(id));
        ASSERT_EQ(ZUN_OK, Update(net, id));  // any lasting cache is built before counting
        std::size_t requests[2] = {0, 0};
        for (const int run : {0, 1}) {
            ASSERT_EQ(ZUN_OK, net.SetNumberOfSamples(run == 0 ? 200 : 20000));
            net.SetRandomSeed(5);
            const allocation_meter::Scope meter(0);
            ASSERT_EQ(ZUN_OK, Update(net, id));
            requests[run] = meter.Requests();
        }
        EXPECT_GT(requests[0], 0u);
        EXPECT_EQ(requests[0], requests[1]);
        ASSERT_EQ(ZUN_OK, net.SetNumberOfSamples(500));
        std::size_t largest = 0;
        {
            const allocation_meter::Scope meter(0);
            ASSERT_EQ(ZUN_OK, Update(net, id));
            largest = meter.LargestRequest();
        }
        ASSERT_GT(largest, 1u);
        net.Logger().Flush();
        std::ptrdiff_t leaked = 0;
        int status = 0;
        {
            const allocation_meter::Scope meter(largest - 1);
            status = Update(net, id);
            leaked = meter.LiveAboveStart();
        }
        EXPECT_EQ(ZUN_OUT_OF_MEMORY, status);
        for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
            const ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
            if (value.GetEvidence() < 0) {
                EXPECT_FALSE(value.IsValueValid()) << net.GetNode(h)->GetId();
            }
        }
        // Only the log entry of the failure may remain.
        const std::size_t logged = net.Logger().GetNumberOfErrors();
        net.Logger().Flush();
        EXPECT_EQ(1u, logged);
        EXPECT_LE(leaked, 256) << "bytes left live after the refused run";
    }
}

}  // namespace
