// The brute-force oracle itself, on networks small enough to work by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

#include "support/joint_oracle.h"

using velom_test::JointOracle;
using velom_test::OracleEvidence;

namespace {

// B is added before its parent A on purpose: keys, not insertion order, tie them.
JointOracle TwoNodes() {
    JointOracle oracle;
    oracle.AddNode(7, 2, {3}, {0.9, 0.1, 0.2, 0.8});
    oracle.AddNode(3, 2, {}, {0.3, 0.7});
    return oracle;
}

}  // namespace

TEST(JointOracle, HandWorkedChain) {
    const JointOracle oracle = TwoNodes();
    EXPECT_DOUBLE_EQ(0.3 * 0.1, oracle.JointProbability({{3, 0}, {7, 1}}));
    EXPECT_NEAR(1.0, oracle.ProbabilityOfEvidence(), 1e-15);
    const std::vector<double> b = oracle.Marginal(7);
    EXPECT_NEAR(0.41, b[0], 1e-15);
    EXPECT_NEAR(0.59, b[1], 1e-15);
    const std::vector<double> aGivenB0 = oracle.Marginal(3, OracleEvidence{{{7, 0}}, {}});
    EXPECT_NEAR(0.27 / 0.41, aGivenB0[0], 1e-15);
    EXPECT_NEAR(0.41, oracle.ProbabilityOfEvidence(OracleEvidence{{{7, 0}}, {}}), 1e-15);
    // Likelihood evidence on B: P(e) = 0.41 + 0.5 * 0.59, P(A=0 | e) = 0.3 * (0.9 + 0.05) / P(e).
    const OracleEvidence soft{{}, {{7, {1.0, 0.5}}}};
    EXPECT_NEAR(0.705, oracle.ProbabilityOfEvidence(soft), 1e-15);
    EXPECT_NEAR(0.285 / 0.705, oracle.Marginal(3, soft)[0], 1e-15);
    // Everything observed: the joint itself.
    EXPECT_NEAR(0.56, oracle.ProbabilityOfEvidence(OracleEvidence{{{3, 1}, {7, 1}}, {}}), 1e-15);
}

TEST(JointOracle, RefusesMalformedNetworks) {
    JointOracle bad = TwoNodes();
    EXPECT_THROW(bad.AddNode(3, 2, {}, {0.5, 0.5}), std::invalid_argument);
    EXPECT_THROW(bad.AddNode(9, 0, {}, {}), std::invalid_argument);
    bad.AddNode(9, 2, {7}, {0.5, 0.5});  // one column short
    EXPECT_THROW(bad.Check(), std::invalid_argument);

    JointOracle cycle;
    cycle.AddNode(1, 2, {2}, {0.5, 0.5, 0.5, 0.5});
    cycle.AddNode(2, 2, {1}, {0.5, 0.5, 0.5, 0.5});
    EXPECT_THROW(cycle.Marginal(1), std::invalid_argument);

    const JointOracle oracle = TwoNodes();
    EXPECT_THROW(oracle.Marginal(5), std::invalid_argument);
    EXPECT_THROW(oracle.Marginal(3, OracleEvidence{{{7, 2}}, {}}), std::invalid_argument);
    // Evidence the oracles refuse: a wrong likelihood length, a negative or
    // non-finite likelihood, a node both observed and controlled, a
    // controlled state out of range.
    EXPECT_THROW(oracle.Marginal(3, OracleEvidence{{}, {{7, {1.0}}}}), std::invalid_argument);
    EXPECT_THROW(oracle.Marginal(3, OracleEvidence{{}, {{7, {1.0, -0.5}}}}), std::invalid_argument);
    EXPECT_THROW(oracle.Marginal(3, OracleEvidence{{}, {{7, {1.0, NAN}}}}), std::invalid_argument);
    EXPECT_THROW(oracle.Marginal(3, OracleEvidence{{{7, 0}}, {}, {{7, 0}}}), std::invalid_argument);
    EXPECT_THROW(oracle.Marginal(3, OracleEvidence{{}, {}, {{7, 2}}}), std::invalid_argument);
    // Too many assignments to enumerate: refused at once.
    JointOracle wide;
    for (int key = 0; key < 25; ++key) wide.AddNode(key, 2, {}, {0.5, 0.5});
    EXPECT_THROW(wide.ProbabilityOfEvidence(), std::length_error);
    std::map<int, int> tenObserved;
    for (int key = 0; key < 10; ++key) tenObserved[key] = key % 2;
    EXPECT_NEAR(1.0 / 1024.0, wide.ProbabilityOfEvidence(OracleEvidence{tenObserved}), 1e-15);

    JointOracle impossible;
    impossible.AddNode(1, 2, {}, {1.0, 0.0});
    EXPECT_THROW(impossible.Marginal(1, OracleEvidence{{{1, 1}}, {}}), std::domain_error);
}
