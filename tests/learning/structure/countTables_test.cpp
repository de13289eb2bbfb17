// Tables of counts too large to make: Bayesian Search, TAN and PC refuse them
// before anything is allocated, with -42 and a message of their own, leaving
// the network (or pattern) and the data set as they were; a Bayesian Search
// family past the counting tree's limit is never scored, so never chosen.

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "core/status.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/bayesianSearchFamily.h"
#include "learning/structure/countsTree.h"
#include "learning/structure/pattern.h"
#include "learning/structure/pc.h"
#include "learning/structure/tan.h"
#include "network/nodeDef.h"
#include "structure_data.h"

namespace {

// Integer columns without state names: cell(v, r) for every variable and record.
ZUN_dataset IntColumns(const std::vector<std::string>& ids, int records, const std::function<int(int, int)>& cell) {
    ZUN_dataset data;
    for (const std::string& id : ids) data.AddIntVariable(id, -1);
    data.SetNumberOfRecords(records);
    for (int v = 0; v < static_cast<int>(ids.size()); ++v)
        for (int r = 0; r < records; ++r) data.SetIntValue(v, r, cell(v, r));
    return data;
}

TEST(CountTables, LearnersRefuseTablesPastTheirLimitsAndTouchNothing) {
    // 100,000 states do not fit the search's 16-bit outcome counts; 32,767 do.
    for (const int states : {100000, 32767}) {
        const ZUN_dataset data = IntColumns({"V0", "V1"}, states, [](int v, int r) { return v == 0 ? r : r % 2; });
        ZUN_network net;
        net.AddNode(18, "Kept");
        ZUN_bayesianSearch options;
        options.iterationCount = 1;
        const auto learn = [&] { return ZUN_bs::Learn(options, data, net, nullptr, nullptr, nullptr, nullptr); };
        if (states > 32767) {
            velom_test::ExpectRefusal(data, net, learn, ZUN_OUT_OF_MEMORY, true,
                                      "BS: too many states (100000; at most 32767); variable: V0", 1, "BS");
            EXPECT_EQ(net.FindNode("Kept"), 0);
        } else {
            ASSERT_EQ(learn(), 0);
            EXPECT_EQ(net.GetNode(0)->GetDefinition()->GetNumberOfOutcomes(), 32767);
        }
    }

    // TAN counts every pair with the class over all cells: 200 x 200 x 2 =
    // 80,000 cells pass a limit of one unit (65,536) and fit the default.
    const ZUN_dataset pairs =
        IntColumns({"A", "B", "C"}, 400, [](int v, int r) { return v == 0 ? r % 200 : v == 1 ? (7 * r) % 200 : r % 2; });
    for (const std::uint64_t limit : {std::uint64_t{1}, std::uint64_t{0}}) {
        ZUN_tan tan;
        tan.classVariableId = "C";
        tan.randSeed = 3;
        tan.sizeLimit = limit;
        ZUN_network net;
        const auto learn = [&] { return tan.Learn(pairs, net, nullptr, nullptr); };
        if (limit == 1)
            velom_test::ExpectRefusal(pairs, net, learn, ZUN_OUT_OF_MEMORY, true,
                                      "TAN: family table too large (80000 cells; at most 65536); variables: A, B", 0,
                                      "TAN");
        else
            EXPECT_EQ(learn(), 0);
    }

    // PC takes integer cells as state indices: a value of 2,000,000,000 asks
    // for that many states.
    const ZUN_dataset wide = IntColumns({"V0", "V1"}, 3, [](int v, int r) { return v == 0 && r == 2 ? 2000000000 : r % 2; });
    ZUN_pc pc;
    ZUN_pattern pattern;
    pattern.SetSize(1);
    std::string error;
    EXPECT_EQ(pc.Learn(wide, pattern, nullptr, &error), ZUN_OUT_OF_MEMORY);
    EXPECT_EQ(error, "PC: too many states (2000000001; at most 134217728); variable: V0");
    EXPECT_EQ(pattern.GetSize(), 1);
}

TEST(CountTables, BayesianSearchNeverScoresAFamilyPastTheTreeLimit) {
    // The family's q (r + 1) = 300 x 301 counts pass one unit; nothing is counted.
    const ZUN_dataset small = velom_test::DiscreteDataset({{0, 1}, {1, 0}, {2, 1}}, {3, 2});
    ZUN_countsTree tree(small);
    tree.sizeLimit = 1;
    const std::vector<std::int16_t> outcomeCounts{300, 300};
    std::set<int> parents{1};
    ZUN_bayesianSearchFamily family(0, 2, parents, &outcomeCounts, &tree, 50, 0.001);
    std::vector<int> counts{7};
    EXPECT_EQ(family.GetCounts(counts), ZUN_OUT_OF_MEMORY);
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(tree.GetScanCount(), 0);
    EXPECT_EQ(family.GetScore(), -std::numeric_limits<double>::infinity());

    // V1 copies V0 (300 states): the arc between them is learned under the
    // default limit and left out under one unit, which its table passes.
    const ZUN_dataset data = IntColumns({"V0", "V1", "V2"}, 900, [](int v, int r) { return v < 2 ? r % 300 : r % 2; });
    for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}}) {
        ZUN_bayesianSearch options;
        options.iterationCount = 1;
        options.sizeLimit = limit;
        ZUN_network net;
        ASSERT_EQ(ZUN_bs::Learn(options, data, net, nullptr, nullptr, nullptr, nullptr), 0) << limit;
        const velom_test::ParentMasks masks = velom_test::LearnedMasks(net);
        EXPECT_EQ((masks[0] & 2u) != 0 || (masks[1] & 1u) != 0, limit == 0) << limit;
    }
}

}  // namespace
