// Oracles of the PC suites, independent of learning/: random DAGs with strong
// discrete or linear-Gaussian dependencies and their samples, the G2
// statistic and the chi-square tail by closed forms, partial correlations
// through the inverse of the correlation submatrix, and the structural
// Hamming distance.
#pragma once

#include <cstdint>
#include <vector>

#include "support/joint_oracle.h"

namespace velom_test {

// arcs[from][to] != 0 is the arc from -> to.
using ArcMatrix = std::vector<std::vector<char>>;

// A random DAG on n nodes: a random order, each node taking 0 .. maxParents
// parents among the nodes before it.
ArcMatrix RandomDag(int n, int maxParents, std::uint64_t seed);
// Binary nodes over the DAG (node i has key i) whose every parent moves the
// child's probability of state 1 by at least 0.25: P(1 | parents) = 0.1 +
// 0.8 * (weighted share of parents in state 1), weights in [1, 2]; a root
// takes P(1) in [0.3, 0.7].
OracleModel StrongBinaryModel(const ArcMatrix& dag, std::uint64_t seed);
// count records of x_v = sum of w_pv x_p + N(0, 1), |w| in [0.6, 1.2] with a
// random sign; records[r][v].
std::vector<std::vector<double>> LinearGaussianSample(const ArcMatrix& dag, int count, std::uint64_t seed);

// Every pair a -> c <- b with a and b not adjacent.
struct VStructure {
    int a, b, c;
};
std::vector<VStructure> VStructures(const ArcMatrix& dag);

// The upper tail of the chi-square distribution on integer df degrees of
// freedom at x, by the closed forms of the Poisson sum (even df) and of the
// complementary error function plus a finite sum (odd df).
double ChiSquareTail(double x, int df);
// The G2 statistic 2 sum n_xyz ln(n_xyz n_z / (n_xz n_yz)) of the records
// (records[r][v] a state), counted by maps over the configurations.
double GSquareStatistic(const std::vector<std::vector<int>>& records, int x, int y, const std::vector<int>& z);
// r(x, y | z) = -P_xy / sqrt(P_xx P_yy), P the inverse of the sample
// correlation matrix of {x, y} and z (two-pass means), by Gauss-Jordan
// elimination with partial pivoting.
double PartialCorrelationByInverse(const std::vector<std::vector<double>>& records, int x, int y,
                                   const std::vector<int>& z);

}  // namespace velom_test
