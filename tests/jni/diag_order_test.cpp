// The order of a diagnosis update's faults and observations as Java gets them.
#include "jni/diagOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Builds one observation per ranking value, with its node set to its position in the input and the
// other fields fixed, then sorts them beside an empty fault list. Reading back the nodes gives the
// sorted order as input positions.
std::vector<int> ObservationOrder(const std::vector<double>& rankingValues) {
    std::vector<DiagObservationEntry> observations;
    for (std::size_t i = 0; i < rankingValues.size(); ++i)
        observations.push_back({static_cast<int>(i), 0.0, 0.0, rankingValues[i], -1, -1, -1});
    std::vector<DiagFaultEntry> faults;
    // Only the observations are ordered here; the fault list stays empty.
    SortDiagEntries(faults, observations);
    std::vector<int> order;
    for (const DiagObservationEntry& entry : observations) order.push_back(entry.node);
    return order;
}

// Sorts the faults beside an empty observation list and returns their index fields in sorted
// order, so each row lists input indices.
std::vector<int> FaultOrder(std::vector<DiagFaultEntry> faults) {
    std::vector<DiagObservationEntry> observations;
    SortDiagEntries(faults, observations);
    std::vector<int> order;
    for (const DiagFaultEntry& entry : faults) order.push_back(entry.index);
    return order;
}

}  // namespace

// The sort sorts values into classes by these exact doubles, so the markers must match bit for
// bit.
TEST(DiagOrder, MarkersAreTheExactDoubles) {
    EXPECT_EQ(std::ldexp(1.0, -1020), ZUN_NOT_AVAILABLE_MARKER);
    EXPECT_EQ(5 * std::ldexp(1.0, -1022), kUndefinedProbabilityMarker);
}

// Example from the first row: |-0.7| > |0.5| > |0.1|, so positions come out as 1, 0, 2.
TEST(DiagOrder, ObservationsByClassThenLargerAbsoluteValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<double> values;
        std::vector<int> order;
    } rows[] = {
        {"larger absolute value first", {0.5, -0.7, 0.1}, {1, 0, 2}},
        {"equal absolute values keep their order", {-0.3, 0.3, -0.3}, {0, 1, 2}},
        {"NaN after all others", {nan, 0.2, ZUN_NOT_AVAILABLE_MARKER, -1.0}, {3, 1, 2, 0}},
        {"not available after ordinary numbers and the undefined marker",
         {ZUN_NOT_AVAILABLE_MARKER, kUndefinedProbabilityMarker, 0.0}, {2, 1, 0}},
        {"one class other than ordinary numbers keeps its order", {nan, ZUN_NOT_AVAILABLE_MARKER, nan}, {1, 0, 2}},
    };
    // Each row's description is streamed into the failure message so a failing row names itself.
    for (const auto& row : rows) EXPECT_EQ(row.order, ObservationOrder(row.values)) << row.what;
}

// The rows check the sort keys in turn: higher probability, then pursued, then the fault-index
// order of the input.
TEST(DiagOrder, FaultsByProbabilityThenPursuedThenIndex) {
    const struct {
        const char* what;
        std::vector<DiagFaultEntry> faults;
        std::vector<int> order;
    } rows[] = {
        {"higher probability first", {{0, 0, 1, 0.2, false}, {1, 1, 1, 0.7, false}}, {1, 0}},
        {"the undefined marker counts below zero",
         {{0, 0, 1, kUndefinedProbabilityMarker, true}, {1, 1, 1, 0.0, false}}, {1, 0}},
        {"equal probabilities: pursued first", {{0, 0, 1, 0.4, false}, {1, 0, 2, 0.4, true}}, {1, 0}},
        {"one node, equal probability and flag: outcome order",
         {{0, 3, 1, 0.4, false}, {1, 3, 2, 0.4, false}, {2, 3, 4, 0.4, false}}, {0, 1, 2}},
        {"ties across nodes keep the fault-index order",
         {{0, 1, 1, 0.25, true}, {1, 2, 1, 0.25, true}, {2, 4, 0, 0.25, true}}, {0, 1, 2}},
    };
    for (const auto& row : rows) EXPECT_EQ(row.order, FaultOrder(row.faults)) << row.what;
}
