// Tables of counts too large to make: Bayesian Search, TAN and PC refuse them
// with -42 and their own message before anything is made, the network and
// the pattern left as they were; a Bayesian Search family past the counting
// tree's limit is never counted.

#include <cmath>
#include <functional>
#include <set>

#include "core/status.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/bayesianSearchFamily.h"
#include "learning/structure/countsTree.h"
#include "learning/structure/pattern.h"
#include "learning/structure/pc.h"
#include "learning/structure/tan.h"
#include "structure_data.h"

namespace {

// Integer columns without state names holding cell(v, r).
ZUN_dataset IntColumns(int variables, int records, const std::function<int(int, int)>& cell) {
    ZUN_dataset data;
    for (int v = 0; v < variables; ++v) data.AddIntVariable("V" + std::to_string(v), -1);
    data.SetNumberOfRecords(records);
    for (int v = 0; v < variables; ++v)
        for (int r = 0; r < records; ++r) data.SetIntValue(v, r, cell(v, r));
    return data;
}

TEST(CountTables, LearnersRefuseTablesPastTheirLimitsAndTouchNothing) {
    // 100,000 states do not fit the search's 16-bit outcome counts.
    const ZUN_dataset many = IntColumns(2, 100000, [](int v, int r) { return v == 0 ? r : r % 2; });
    ZUN_network net;
    net.AddNode(18, "Kept");
    const ZUN_bayesianSearch options;
    const auto search = [&] { return ZUN_bs::Learn(options, many, net, nullptr, nullptr, nullptr, nullptr); };
    velom_test::ExpectRefusal(net, search, ZUN_OUT_OF_MEMORY, true,
                              "BS: too many states (100000; at most 32767); variable: V0", 1, "BS");

    // TAN counts each pair with the class (V2) over all 200 x 200 x 2 cells,
    // past a limit of one unit (65,536).
    const ZUN_dataset pairs = IntColumns(3, 400, [](int v, int r) { return v == 2 ? r % 2 : (v * 6 + 1) * r % 200; });
    ZUN_tan tan;
    tan.classVariableId = "V2";
    tan.sizeLimit = 1;
    ZUN_network empty;
    velom_test::ExpectRefusal(empty, [&] { return tan.Learn(pairs, empty, nullptr, nullptr); }, ZUN_OUT_OF_MEMORY,
                              true, "TAN: family table too large (80000 cells; at most 65536); variables: V0, V1", 0,
                              "TAN");

    // PC takes integer cells as state indices: 2,000,000,000 asks for that many states.
    const ZUN_dataset wide = IntColumns(2, 3, [](int v, int r) { return v == 0 && r == 2 ? 2000000000 : r % 2; });
    ZUN_pattern pattern;
    std::string error;
    EXPECT_EQ(ZUN_pc().Learn(wide, pattern, nullptr, &error), ZUN_OUT_OF_MEMORY);
    EXPECT_EQ(error, "PC: too many states (2000000001; at most 134217728); variable: V0");
    EXPECT_EQ(pattern.GetSize(), 0);

    // A family of 300 x 301 counts passes one unit: nothing is counted, and
    // its score rules it out of every move.
    ZUN_countsTree tree(pairs);
    tree.sizeLimit = 1;
    const std::vector<std::int16_t> outcomeCounts{300, 300};
    std::set<int> parents{1};
    ZUN_bayesianSearchFamily family(0, 2, parents, &outcomeCounts, &tree, 50, 0.001);
    std::vector<int> counts{7};
    EXPECT_EQ(family.GetCounts(counts), ZUN_OUT_OF_MEMORY);
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(tree.GetScanCount(), 0);
    EXPECT_EQ(family.GetScore(), -INFINITY);
}

}  // namespace
