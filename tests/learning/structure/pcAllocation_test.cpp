// PC's edge tests allocate nothing once the counts and the partial
// correlations they need are cached: the operator new of this test program
// counts its calls while a test asks it to.

#include <cstdlib>
#include <new>

#include "learning/structure/countsTree.h"
#include "learning/structure/partialCorrelationCache.h"
#include "learning/structure/pc.h"
#include "learning/structure/pcTests.h"
#include "pc_data.h"
#include "structure_data.h"

namespace {

bool counting = false;
long allocations = 0;

}  // namespace

// Every plain form is replaced, so that whatever this program allocates
// through one of them is freed through a matching one.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
    if (void* p = operator new(size, std::nothrow)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Allocations made by the level-2 test of the pair (0, 1), asked twice: the
// first fills the caches, the second is counted.
long SecondTestAllocations(ZUN_pcTester& tester, int n) {
    ZUN_pattern pattern;
    pattern.SetSize(n);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) pattern.SetEdge(a, b, a == b ? 0 : 1);
    const std::vector<char> excluded(static_cast<size_t>(n), 0);
    ZUN_pc::Marks marks(static_cast<size_t>(n), std::vector<bool>(static_cast<size_t>(n), false));
    std::vector<int> separatingSet;
    separatingSet.reserve(static_cast<size_t>(n));
    double strength = 0.0;
    ZUN_pc::TestEdge(0.05, pattern, tester, 2, excluded, 0, 1, separatingSet, strength, marks);
    allocations = 0;
    counting = true;
    ZUN_pc::TestEdge(0.05, pattern, tester, 2, excluded, 0, 1, separatingSet, strength, marks);
    counting = false;
    return allocations;
}

TEST(PcAllocation, CachedEdgeTestsAllocateNothing) {
    const velom_test::SampledNetwork sampled = velom_test::SampleRandomNetwork(17, 6, 3000);
    ZUN_countsTree tree(sampled.data);
    ZUN_pcTester discrete(&tree, nullptr);
    EXPECT_EQ(SecondTestAllocations(discrete, 6), 0);

    const ZUN_dataset continuous =
        velom_test::ContinuousDataset(velom_test::LinearGaussianSample(velom_test::RandomDag(6, 2, 18), 500, 19));
    ZUN_partialCorrelationCache cache(continuous);
    ZUN_pcTester gaussian(nullptr, &cache);
    EXPECT_EQ(SecondTestAllocations(gaussian, 6), 0);
    // The counter itself counts: a fresh cache allocates as it fills.
    ZUN_partialCorrelationCache fresh(continuous);
    ZUN_pcTester filling(nullptr, &fresh);
    allocations = 0;
    counting = true;
    std::vector<int> z = {2, 3};
    double strength = 0.0;
    int df = 0;
    filling.Test(0, 1, z, strength, df);
    counting = false;
    EXPECT_GT(allocations, 0);
}

}  // namespace
