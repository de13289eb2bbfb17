// Helpers of the definition tests: nodes, tables and parameter rows as plain
// vectors, and belief updating checked against the enumeration oracle.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "defs/cpt.h"
#include "defs/discreteValues.h"
#include "defs/equation.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace defs_test {

using velom_test::ToDoubleArray;
using velom_test::ToIntArray;
using velom_test::ToVector;
using velom_test::ValuesOf;
using Rows = std::vector<std::vector<double>>;

inline int AddNodeOf(ZUN_network& net, int kind, const char* id, int outcomes = 2) {
    const int h = net.AddNode(kind, id);
    EXPECT_GE(h, 0);
    if (outcomes != 2) {
        EXPECT_EQ(ZUN_OK, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(outcomes));
    }
    return h;
}

inline int AddCpt(ZUN_network& net, const char* id, int outcomes = 2) { return AddNodeOf(net, ZUN_CPT, id, outcomes); }

template <class Definition>
Definition& DefinitionOf(ZUN_network& net, int h) {
    return dynamic_cast<Definition&>(*net.GetNode(h)->GetDefinition());
}

inline ZUN_cpt& Cpt(ZUN_network& net, int h) { return DefinitionOf<ZUN_cpt>(net, h); }
inline ZUN_equation& Eq(ZUN_network& net, int h) { return DefinitionOf<ZUN_equation>(net, h); }

// An equation node, with this formula when given.
inline int AddEquation(ZUN_network& net, const char* id, const char* text = nullptr) {
    const int h = net.AddNode(ZUN_EQUATION, id);
    EXPECT_GE(h, 0);
    if (text != nullptr) {
        EXPECT_EQ(ZUN_OK, Eq(net, h).SetEquation(text, nullptr, nullptr)) << text;
    }
    return h;
}

inline std::vector<std::string> ParentIds(ZUN_network& net, int h) {
    std::vector<std::string> ids;
    for (int p : net.GetNode(h)->GetParents()) ids.emplace_back(net.GetNode(p)->GetId());
    return ids;
}

inline std::vector<double> Table(ZUN_network& net, int h) {
    return ValuesOf(*net.GetNode(h)->GetDefinition()->GetTable());
}
inline std::vector<int> Sizes(ZUN_network& net, int h) {
    return ToVector(net.GetNode(h)->GetDefinition()->GetTable()->GetSizes());
}

// The node's computed CPT, flat in storage order.
inline std::vector<double> CptOf(ZUN_network& net, int h) {
    return ValuesOf(*net.GetNode(h)->GetDefinition()->GetDefinition());
}

inline std::vector<std::string> Ids(const ZUN_nodeDef& definition) {
    std::vector<std::string> ids;
    const ZUN_idArray* array = definition.GetOutcomeIds();
    for (int i = 0; i < array->GetSize(); ++i) ids.push_back(array->GetString(i) ? array->GetString(i) : "<null>");
    return ids;
}

inline void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual, double tolerance) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "entry " << i;
}

inline void SetTable(ZUN_network& net, int h, const std::vector<double>& values) {
    ASSERT_EQ(ZUN_OK, Cpt(net, h).SetDefinition(values));
}

// The network's log as "code message" lines.
inline std::vector<std::string> LogOf(const ZUN_network& net) {
    std::vector<std::string> lines;
    for (int i = 0; i < net.Logger().GetNumberOfErrors(); ++i)
        lines.push_back(std::to_string(net.Logger().GetErrorCode(i)) + " " + net.Logger().GetErrorMessage(i));
    return lines;
}

// Two-outcome columns (p, 1 - p) for the given probabilities of the first outcome.
inline std::vector<double> Columns(const std::vector<double>& trueProbabilities) {
    std::vector<double> cpt;
    for (double p : trueProbabilities) cpt.insert(cpt.end(), {p, 1.0 - p});
    return cpt;
}

inline std::vector<double> Flatten(const Rows& rows) {
    std::vector<double> flat;
    for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
    return flat;
}

inline Rows RowsOf(const ZUN_doubleMatrix& matrix) {
    Rows rows;
    const int n = matrix.GetSizeOfDimension(1);
    for (int r = 0; r < matrix.GetSizeOfDimension(0); ++r)
        rows.emplace_back(matrix.GetItems() + r * n, matrix.GetItems() + (r + 1) * n);
    return rows;
}

inline ZUN_doubleMatrix MatrixOf(const Rows& rows) {
    const int sizes[2] = {static_cast<int>(rows.size()), static_cast<int>(rows[0].size())};
    ZUN_doubleMatrix matrix;
    matrix.Setup(sizes, 2);
    EXPECT_EQ(ZUN_OK, matrix.SetData(Flatten(rows)));
    return matrix;
}

// CPT nodes A (3 outcomes) and B (2 outcomes) feed the node Y (3 outcomes) of
// the given kind. For the noisy kinds the parameter rows are A's block 0..2,
// B's block 3..4 and the leak 5.
template <class Definition>
struct TwoParentFamily {
    ZUN_network net;
    int a = AddCpt(net, "A", 3);
    int b = AddCpt(net, "B", 2);
    int y = -1;
    explicit TwoParentFamily(int kind) {
        y = AddNodeOf(net, kind, "Y", 3);
        EXPECT_EQ(ZUN_OK, net.AddArc(a, y));
        EXPECT_EQ(ZUN_OK, net.AddArc(b, y));
    }
    Definition& Def() { return DefinitionOf<Definition>(net, y); }
    Rows Params() { return RowsOf(*static_cast<const Definition&>(Def()).GetTable()); }
    std::vector<double> Cpt() { return ValuesOf(*Def().GetDefinition()); }
};

// For each set of observations, on a copy of the network, under the default
// solvers 0 and 11 in turn, belief updating succeeds and the listed nodes hold
// the oracle's posteriors; so does the probability of the evidence.
inline void ExpectPosteriorsMatchOracle(const ZUN_network& model, const velom_test::JointOracle& oracle,
                                        const std::vector<std::map<int, int>>& observations,
                                        const std::vector<int>& nodes) {
    for (const std::map<int, int>& observed : observations) {
        SCOPED_TRACE(::testing::Message() << observed.size() << " findings");
        const velom_test::OracleEvidence evidence(observed);
        const velom_test::OracleResult expected = oracle.Solve(evidence);
        ZUN_network net(model);
        ASSERT_EQ(ZUN_OK, velom_test::ApplyEvidence(net, evidence));
        for (int algorithm : {0, 11}) {
            SCOPED_TRACE("algorithm " + std::to_string(algorithm));
            net.SetDefaultBNAlgorithm(algorithm);
            ASSERT_EQ(ZUN_OK, net.UpdateBeliefs()) << net.Logger().GetLastErrorMessage();
            std::map<int, std::vector<double>> actual;
            for (int h : nodes) actual[h] = ValuesOf(*net.GetNode(h)->GetValue()->GetMatrix());
            EXPECT_TRUE(velom_test::PosteriorsNear(expected.posteriors, actual, 1e-12));
        }
        double probability = -1.0;
        ASSERT_EQ(ZUN_OK, net.ProbEvidence(probability)) << net.Logger().GetLastErrorMessage();
        EXPECT_NEAR(expected.probabilityOfEvidence, probability, 1e-12);
    }
}

}  // namespace defs_test
