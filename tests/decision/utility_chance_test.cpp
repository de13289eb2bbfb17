// The utility node of a solver's working copy made a chance node: utilities whose range is past
// the double range are refused by both influence-diagram algorithms with a message naming the
// node (best policy: the utilities summed), and a range just within it is solved.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "diagram_helpers.h"

using namespace decision_test;

namespace {

TEST(UtilityToChance, UtilitiesTooLargeToNormaliseAreNamed) {
    const struct {
        std::vector<double> utilities;
        const char* message;
    } refused[] = {
        {{1e308, -1e308}, "The utilities of node [U] are too large to normalise: the range from -1e+308 to 1e+308 overflows"},
        {{-DBL_MAX, 0.0, DBL_MAX},
         "The utilities of node [U] are too large to normalise: the range from -1.79769e+308 to 1.79769e+308 overflows"},
    };
    for (const int algorithm : {0, 1}) {
        for (const auto& row : refused) {
            SCOPED_TRACE(row.message);
            ZUN_network net;
            const int states = static_cast<int>(row.utilities.size());
            BuildNetwork({{"D", Kind::Decision, states, {}, {}}, {"U", Kind::Utility, 0, {"D"}, row.utilities}}, net);
            net.SetDefaultIDAlgorithm(algorithm);
            EXPECT_EQ(net.UpdateBeliefs(), ZUN_OUT_OF_RANGE) << algorithm;
            if (algorithm == 0) {
                EXPECT_TRUE(LogHas(net, ZUN_OUT_OF_RANGE, row.message));
                EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Error when running Cooper's algorithm");
            } else {
                // Best policy normalises the sum of all utility nodes, here U alone.
                std::string summed = row.message;
                summed.replace(summed.find("node [U]"), 8, "all utility nodes summed");
                EXPECT_TRUE(LogHas(net, ZUN_OUT_OF_RANGE, summed.c_str())) << summed;
            }
            EXPECT_FALSE(ValueOf(net, "D").IsValueValid()) << algorithm;
        }
    }
    // Two utility nodes each within the range whose sum is not: best policy names the sum (the
    // merged table starts at the new utility node's default entries, 1, and the tables are added on).
    {
        ZUN_network net;
        BuildNetwork({{"D", Kind::Decision, 2, {}, {}},
                      {"U1", Kind::Utility, 0, {"D"}, {1e308, 0.0}},
                      {"U2", Kind::Utility, 0, {"D"}, {1e308, 0.0}}},
                     net);
        net.SetDefaultIDAlgorithm(1);
        EXPECT_EQ(net.UpdateBeliefs(), ZUN_OUT_OF_RANGE);
        EXPECT_TRUE(LogHas(net, ZUN_OUT_OF_RANGE,
                           "The utilities of all utility nodes summed are too large to normalise: the range from 1 "
                           "to inf overflows"));
    }
    // A range of 1.7e308 is within the double range: the expected utility of each choice is its
    // utility (to the rounding of the mapping onto [0, 1] and back), and the best choice is the first.
    ZUN_network net;
    BuildNetwork({{"D", Kind::Decision, 2, {}, {}}, {"U", Kind::Utility, 0, {"D"}, {1e308, -7e307}}}, net);
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    const std::vector<double> values = ValuesAt(net, "D");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 1e308, 1e308 * 1e-15);
    EXPECT_NEAR(values[1], -7e307, 1e308 * 1e-15);
    net.SetDefaultIDAlgorithm(1);
    ASSERT_EQ(net.UpdateBeliefs(), ZUN_OK);
    EXPECT_EQ(ValuesAt(net, "D"), (std::vector<double>{1.0, 0.0}));
}

}  // namespace
