// The thread count of learning on several threads: OMP_NUM_THREADS, no more
// threads than pieces of work, one inside a parallel region, and copies of
// the network capped at a quarter of the physical memory; and which networks
// update the same on copies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <vector>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include "core/doubleMatrix.h"
#include "learning/data/learningThreads.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

#if defined(_OPENMP)
TEST(LearningThreads, CountFollowsTheSettingThePiecesAndTheMemory) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(4);
    const std::size_t memory =
        static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE));
    EXPECT_EQ(LearningThreadCount(100, 0), 4);
    EXPECT_EQ(LearningThreadCount(3, 0), 3);
    EXPECT_EQ(LearningThreadCount(0, 0), 1);
    // Copies of a quarter of the memory each: room for one beside the calling
    // thread's network; of a third: none.
    EXPECT_EQ(LearningThreadCount(100, memory / 4), 2);
    EXPECT_EQ(LearningThreadCount(100, memory / 3), 1);
    EXPECT_EQ(LearningThreadCount(100, memory / 4 / 3), 4);
    std::vector<int> inside(2, 0);
#pragma omp parallel num_threads(2)
    inside[static_cast<size_t>(omp_get_thread_num())] = LearningThreadCount(100, 0);
    EXPECT_EQ(inside, std::vector<int>(2, 1));
    omp_set_num_threads(before);
}
#endif

TEST(LearningThreads, CopiesAreReckonedFromTheTablesAndRepeatOnlyExactUpdates) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_CPT, "A");
    const int b = net.AddNode(ZUN_CPT, "B");
    ASSERT_EQ(net.AddArc(a, b), 0);
    ASSERT_EQ(net.GetNode(b)->GetDefinition()->SetNumberOfOutcomes(5), 0);
    // A: 2 entries, B: 2 x 5; four times their 8 bytes, and 1 MiB.
    EXPECT_EQ(WorkingCopyBytes(net), 4u * 8u * 12u + (1u << 20));
    // The sampling algorithms 1 and 3 to 9 draw a random stream from update to update.
    const bool exact[] = {true, false, true, false, false, false, false, false, false, false, true, true, true};
    for (int algorithm = 0; algorithm <= 12; ++algorithm) {
        net.SetDefaultBNAlgorithm(algorithm);
        EXPECT_EQ(UpdatesRepeatOnCopies(net), exact[algorithm]) << algorithm;
    }
    net.SetDefaultBNAlgorithm(0);
    struct Listener : ZUN_updateListener {
        void OnUpdate(ZUN_network&, int) override {}
    } listener;
    net.SetUpdateListener(&listener);
    EXPECT_FALSE(UpdatesRepeatOnCopies(net));
}

}  // namespace
