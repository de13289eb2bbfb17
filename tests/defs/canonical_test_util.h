// Helpers shared by the tests of the canonical definitions (noisy-MAX,
// noisy-adder, CAST, DeMorgan): the computed CPT as a plain vector, parameter
// matrices as rows, element-wise comparisons with a tolerance, and the small
// networks the noisy kinds are tried on.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/doubleMatrix.h"
#include "defs_test_util.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"

namespace canonical_test {

using defs_test::ExpectNear;

using Rows = std::vector<std::vector<double>>;

// A new node of the given kind; its handle.
inline int AddNodeOf(ZUN_network& net, int kind, const char* id) {
    const int h = net.AddNode(kind, id);
    EXPECT_GE(h, 0);
    return h;
}

// The node's definition as the class of its kind.
template <class Definition>
Definition& DefinitionOf(ZUN_network& net, int h) {
    return dynamic_cast<Definition&>(*net.GetNode(h)->GetDefinition());
}

// The node's computed CPT, flat in storage order.
inline std::vector<double> CptOf(ZUN_network& net, int h) {
    return velom_test::ValuesOf(*net.GetNode(h)->GetDefinition()->GetDefinition());
}

// Two-outcome columns (p, 1 - p) for the given probabilities of the first outcome.
inline std::vector<double> Columns(const std::vector<double>& trueProbabilities) {
    std::vector<double> cpt;
    for (double p : trueProbabilities) {
        cpt.push_back(p);
        cpt.push_back(1.0 - p);
    }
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

// A CPT node A (3 outcomes), a CPT node B (2 outcomes) and a CPT node Y
// (3 outcomes) with the parents A and B, in that order.
struct CptFamily {
    ZUN_network net;
    int a = defs_test::AddCpt(net, "A", 3);
    int b = defs_test::AddCpt(net, "B", 2);
    int y = defs_test::AddCpt(net, "Y", 3);
    CptFamily() {
        EXPECT_EQ(ZUN_OK, net.AddArc(a, y));
        EXPECT_EQ(ZUN_OK, net.AddArc(b, y));
    }
};

// A CPT node A (3 outcomes) and a CPT node B (2 outcomes) feed the node Y
// (3 outcomes) of the given kind, whose definition is Definition. Parameter
// rows: A's block 0..2, B's block 3..4, leak 5.
template <class Definition>
struct NoisyTwoParents {
    ZUN_network net;
    int a = defs_test::AddCpt(net, "A", 3);
    int b = defs_test::AddCpt(net, "B", 2);
    int y = -1;
    explicit NoisyTwoParents(int kind) {
        y = net.AddNode(kind, "Y");
        EXPECT_GE(y, 0);
        EXPECT_EQ(ZUN_OK, Def().SetNumberOfOutcomes(3));
        EXPECT_EQ(ZUN_OK, net.AddArc(a, y));
        EXPECT_EQ(ZUN_OK, net.AddArc(b, y));
    }
    Definition& Def() { return DefinitionOf<Definition>(net, y); }
    Rows Params() { return RowsOf(*static_cast<const Definition&>(Def()).GetTable()); }
    std::vector<double> Cpt() { return velom_test::ValuesOf(*Def().GetDefinition()); }
};

// For each set of observations, on a copy of the network, the posteriors of
// the listed nodes under the default solvers 0 and 11 match the oracle's.
inline void ExpectPosteriorsMatchOracle(const ZUN_network& model, const velom_test::JointOracle& oracle,
                                        const std::vector<std::map<int, int>>& observations,
                                        const std::vector<int>& nodes) {
    for (const std::map<int, int>& observed : observations) {
        const velom_test::OracleEvidence evidence(observed);
        ZUN_network net(model);
        ASSERT_EQ(ZUN_OK, velom_test::ApplyEvidence(net, evidence));
        ASSERT_NO_FATAL_FAILURE(defs_test::ExpectUpdatedPosteriors(net, oracle.Solve(evidence), nodes));
    }
}

}  // namespace canonical_test
