// The matching check every learner runs first: entries outside the data set
// or the network, and a node matched twice in one slice, are refused before
// any cell is read.

#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "dataset_text.h"
#include "learning/data/em.h"
#include "learning/data/instanceCounts.h"
#include "learning/data/matchingCheck.h"

namespace {

using namespace dataset_test;

// A (handle 0) and the plate node B (handle 1) in a network of 3 slices, a
// deleted node at handle 2; columns A and B_1 of two records, or those and
// two more.
struct MatchingFixture {
    ZUN_network net;
    ZUN_dataset data;
    explicit MatchingFixture(bool fourColumns)
        : data(fourColumns ? Columns({{"A", {0, 1}}, {"B_1", {1, 0}}, {"C", {0, 0}}, {"D", {1, 1}}})
                           : Columns({{"A", {0, 1}}, {"B_1", {1, 0}}})) {
        AddNode(net, "A", 2);
        const int b = AddNode(net, "B", 2, {0});
        AddNode(net, "Gone", 2);
        EXPECT_EQ(net.DeleteNode(2), 0);
        EXPECT_EQ(net.SetTemporalType(b, ZUN_TEMPORAL_PLATE), 0);
        EXPECT_EQ(net.SetSliceCount(3), 0);
    }
};

TEST(MatchingCheck, EntriesOutsideTheDataOrTheNetworkOrRepeatedAreRefusedByEmAndInstanceCounts) {
    const std::string columns = " is not a column of the data set, which has 2 columns";
    const std::string slices = " of node 'B' is out of range: the network has 3 slices and the data set 2 columns";
    const struct {
        std::vector<ZUN_dataMatch> rest;  // entries 1, 2, ...; entry 0 is (A, slice 0, column 0)
        bool fourColumns;
        int status;
        std::string message;
    } rows[] = {
        {{{1, 1, 1}}, false, 0, ""},
        {{{1, 2, 1}}, false, 0, ""},  // the last slice
        {{{1, 3, 1}}, true, 0, ""},  // beyond the network, but within the data set's four columns
        {{{1, 0, 2}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: column 2" + columns},
        {{{1, 0, -1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: column -1" + columns},
        {{{1, 0, 999}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: column 999" + columns},
        {{{2, 0, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: node 2 is not a node of the network"},
        {{{999, 0, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: node 999 is not a node of the network"},
        {{{-1, 0, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: node -1 is not a node of the network"},
        {{{1, 3, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: slice 3" + slices},
        {{{1, 999, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: slice 999" + slices},
        {{{1, -1, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: slice -1" + slices},
        {{{0, 1, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: slice 1 given for node 'A', which is not a plate node"},
        // A plate node has an entry of its own in each slice, its plain id being slice 0.
        {{{1, 1, 1}, {1, 2, 2}}, true, 0, ""},
        {{{1, 0, 1}, {1, 1, 2}, {1, 2, 3}}, true, 0, ""},
        // But one node, in one slice, is matched once, whatever the columns.
        {{{0, 0, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: node 'A' is already matched by entry 0"},
        {{{0, 0, 0}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: node 'A' is already matched by entry 0"},
        {{{1, 1, 1}, {1, 2, 2}, {1, 1, 3}}, true, ZUN_OUT_OF_RANGE,
         "Matching entry 3: slice 1 of node 'B' is already matched by entry 1"},
        {{{1, 0, 1}, {1, 0, 2}}, true, ZUN_OUT_OF_RANGE, "Matching entry 2: node 'B' is already matched by entry 1"},
        // The first bad entry is named, a repeat or not.
        {{{0, 0, 1}, {1, 0, 999}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: node 'A' is already matched by entry 0"},
        {{{1, 0, 999}, {0, 0, 1}}, false, ZUN_OUT_OF_RANGE, "Matching entry 1: column 999" + columns},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message.empty() ? "accepted row of " + std::to_string(row.rest.size() + 1) + " entries"
                                         : row.message);
        std::vector<ZUN_dataMatch> matching = {{0, 0, 0}};
        matching.insert(matching.end(), row.rest.begin(), row.rest.end());
        MatchingFixture f(row.fourColumns);
        std::string message = "untouched";
        EXPECT_EQ(CheckDataMatching(f.data, f.net, matching, message), row.status);
        EXPECT_EQ(message, row.status == 0 ? "untouched" : row.message);
        if (row.status == 0) continue;
        // EM in both forms logs the same text with its prefix, and leaves the tables alone.
        const std::vector<double> before[] = {TableOf(f.net, 0), TableOf(f.net, 1)};
        for (const bool rate : {false, true}) {
            double score = 5.0;
            ZUN_em em;
            EXPECT_EQ(rate ? em.LearnWithRate(f.data, f.net, matching, &score, nullptr)
                           : em.Learn(f.data, f.net, matching, &score, nullptr),
                      ZUN_OUT_OF_RANGE);
            EXPECT_EQ(f.net.Logger().GetLastErrorMessage(), "EM: " + row.message);
            EXPECT_EQ(score, 5.0);
        }
        EXPECT_EQ(f.net.Logger().GetNumberOfErrors(), 2);
        EXPECT_EQ(TableOf(f.net, 0), before[0]);
        EXPECT_EQ(TableOf(f.net, 1), before[1]);
        ZUN_instanceCounts counts;
        EXPECT_EQ(counts.Calculate(f.net, f.data, matching), ZUN_OUT_OF_RANGE);
    }
}

}  // namespace
