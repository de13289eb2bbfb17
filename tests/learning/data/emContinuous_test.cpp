// EM on equation networks: least-squares linear-Gaussian fits on data whose
// fits are worked by hand, set on the nodes by Learn or taken through a
// record index; the text of a fit; a missing cell refused.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "defs/equation.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/data/emContinuous.h"
#include "network/network.h"
#include "network/node.h"

namespace {

std::string EquationText(ZUN_network& network, const char* id) {
    return static_cast<ZUN_equation&>(*network.GetNode(network.FindNode(id))->GetDefinition()).GetEquationText();
}

// Equation nodes with the arcs given as (parent, child) ids; every node a
// column of the data set, matched in the order of the ids.
struct EquationNetwork {
    ZUN_network network;
    ZUN_dataset data;
    std::vector<ZUN_dataMatch> matching;
    EquationNetwork(const std::vector<const char*>& ids, const std::vector<std::pair<const char*, const char*>>& arcs,
                    const std::vector<std::vector<float>>& columns) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const int node = network.AddNode(ZUN_EQUATION, ids[i]);
            EXPECT_EQ(data.AddFloatVariable(ids[i], std::nanf("")), ZUN_OK);
            matching.push_back({node, 0, static_cast<int>(i)});
        }
        data.SetNumberOfRecords(static_cast<int>(columns[0].size()));
        for (size_t i = 0; i < ids.size(); ++i) data.FloatColumn(matching[i].column) = columns[i];
        for (const auto& [from, to] : arcs)
            EXPECT_EQ(network.AddArc(network.FindNode(from), network.FindNode(to)), ZUN_OK) << from << to;
    }
};

// C = 1.5 A - 0.75 B + 2 + e with A = (0, 0, 4, 4), B = (0, 2, 0, 2) and
// e = (1, -1, -1, 1), which is orthogonal to the constant, A and B: the fit
// gives those weights, and the residual sd is sqrt(4 / 3) = 1.1547 (the
// residual sum of squares over n - 1). E = 0.5 A + 1 + e in the same way.
// The roots A and B get their means and sds; D, fixed, keeps its equation. A
// fifth record, off every line, is hidden by the record index.
TEST(EmContinuous, LearnSetsTheFittedEquations) {
    EquationNetwork e({"A", "B", "C", "D", "E"}, {{"A", "C"}, {"B", "C"}, {"A", "E"}},
                      {{0, 0, 4, 4, 9}, {0, 2, 0, 2, 9}, {3, -0.5f, 7, 7.5f, -9}, {1, 2, 3, 4, 9}, {2, 0, 2, 4, 9}});
    e.data.SetRecordIndex({0, 1, 2, 3});
    const std::string before = EquationText(e.network, "D");
    double score = 1.0;
    ASSERT_EQ(ZUN_em().Learn(e.data, e.network, e.matching, {e.network.FindNode("D")}, &score, nullptr), ZUN_OK)
        << e.network.Logger().GetLastErrorMessage();
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(EquationText(e.network, "C"), "C=1.5*A-0.75*B+Normal(2,1.1547)");
    EXPECT_EQ(e.network.GetNode(e.network.FindNode("C"))->GetParents().GetSize(), 2);
    EXPECT_EQ(EquationText(e.network, "E"), "E=0.5*A+Normal(1,1.1547)");
    EXPECT_EQ(EquationText(e.network, "A"), "A=Normal(2,2.3094)");
    EXPECT_EQ(EquationText(e.network, "B"), "B=Normal(1,1.1547)");
    EXPECT_EQ(EquationText(e.network, "D"), before);
}

// A negative first weight keeps its sign, a positive later one takes a "+";
// numbers print with %g. Through Learn: a missing cell anywhere is refused,
// and a network without nodes refuses every matching entry.
TEST(EmContinuous, FitTextAndRefusal) {
    EXPECT_EQ(LinearGaussianText("Y", {"A", "B"}, {-1, {-0.5, 2}, 1e-7}), "Y=-0.5*A+2*B+Normal(-1,1e-07)");
    EquationNetwork e({"X", "Y"}, {}, {{0, 1, 2}, {2, 5, 8}});
    ZUN_network empty;
    double score = 1.0;
    EXPECT_EQ(ZUN_em().Learn(e.data, empty, e.matching, &score, nullptr), ZUN_OUT_OF_RANGE);
    EXPECT_STREQ(empty.Logger().GetLastErrorMessage(), "EM: Matching entry 0: node 0 is not a node of the network");
    EXPECT_EQ(score, 1.0);
    EXPECT_EQ(ZUN_em().Learn(e.data, e.network, e.matching, &score, nullptr), 0);
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(EquationText(e.network, "Y"), "Y=Normal(5,3)");
    e.data.AddFloatVariable("unmatched", std::nanf(""));
    score = 1.0;
    EXPECT_EQ(ZUN_em().Learn(e.data, e.network, {e.matching[0]}, &score, nullptr), ZUN_INVALID_VALUE);
    EXPECT_STREQ(e.network.Logger().GetLastErrorMessage(), "EM: missing values not allowed for continuous case\n");
    EXPECT_EQ(score, 1.0);
}

}  // namespace
