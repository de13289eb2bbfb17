// Helpers of the dynamic-network tests: small builders and readers, and the
// forward-backward recursion of a hidden chain.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "defs/equation.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/dbn_model.h"

namespace dbn_test {

using velom_test::DbnDescription;
using velom_test::ToVector;
using velom_test::ValuesOf;
using Pairs = std::vector<std::pair<int, int>>;

// Adds the node, sets its temporal type, then adds an ordinary arc from each listed parent in list
// order. A failure is a non-fatal expectation tagged with the id, and the handle is returned in
// any case.
inline int AddNode(ZUN_network& net, const char* id, int type, const std::vector<int>& parents = {},
                   int definition = ZUN_CPT) {
    const int h = net.AddNode(definition, id);
    EXPECT_EQ(ZUN_OK, net.SetTemporalType(h, type)) << id;
    for (int p : parents) EXPECT_EQ(ZUN_OK, net.AddArc(p, h)) << id;
    return h;
}

// The structure's unrolled parents of a slice, and the handle of the definition it uses.
inline Pairs Unrolled(ZUN_network& net, int node, int slice, int* definition = nullptr) {
    Pairs parents;
    int handle = -1;
    EXPECT_EQ(ZUN_OK, net.GetTemporalStructure().GetUnrolledParents(node, slice, parents, handle));
    // The definition handle is written only when the caller passes a pointer.
    if (definition != nullptr) *definition = handle;
    return parents;
}

// Reads the temporal orders of the node's incoming arcs; for Pb in the type-rule test this gives
// {1, 2}.
inline std::vector<int> Orders(ZUN_network& net, int node) {
    ZUN_intArray orders;
    EXPECT_EQ(ZUN_OK, net.GetTemporalOrders(node, orders));
    return ToVector(orders);
}

inline std::vector<int> TemporalParents(ZUN_network& net, int node, int order) {
    ZUN_intArray parents;
    EXPECT_EQ(ZUN_OK, net.GetTemporalParents(node, order, parents));
    return ToVector(parents);
}

// The cast is unchecked, so h must be a node whose definition is an equation.
inline ZUN_equation& Eq(ZUN_network& net, int h) {
    return static_cast<ZUN_equation&>(*net.GetNode(h)->GetDefinition());
}

// The ids keep the node's parent order, so comparing two lists also compares the order of the
// parents.
inline std::vector<std::string> ParentIds(const ZUN_network& net, int h) {
    std::vector<std::string> ids;
    for (int p : net.GetNode(h)->GetParents()) ids.push_back(net.GetNode(p)->GetId());
    return ids;
}

// A hidden two-state chain by the scaled forward and backward recursions:
// the posterior of state 0 per slice, given the weight of each state's
// evidence per slice.
inline void ForwardBackward(const double prior[2], const double move[2][2],
                            const std::vector<std::array<double, 2>>& weight, std::vector<double>& posterior) {
    const std::size_t slices = weight.size();
    std::vector<std::array<double, 2>> alpha(slices), beta(slices);
    for (std::size_t s = 0; s < slices; ++s) {
        for (int x = 0; x < 2; ++x) {
            // Row x of move is the chance of leaving x. With prior {0.7, 0.3}, move {{0.8, 0.2},
            // {0.35, 0.65}} and no evidence, slice 1 reaches state 0 with 0.7*0.8 + 0.3*0.35 =
            // 0.665.
            const double reach = s == 0 ? prior[x] : alpha[s - 1][0] * move[0][x] + alpha[s - 1][1] * move[1][x];
            alpha[s][x] = reach * weight[s][x];
        }
        const double norm = alpha[s][0] + alpha[s][1];
        // Scaling each slice to sum 1 keeps tens of thousands of products from underflowing. Every
        // slice needs some nonzero weight reachable, or norm is zero.
        for (double& a : alpha[s]) a /= norm;
    }
    beta[slices - 1] = {1.0, 1.0};
    // s-- > 0 walks from slices - 2 down to 0 without wrapping the unsigned count, and does
    // nothing when there is only one slice.
    for (std::size_t s = slices - 1; s-- > 0;) {
        for (int x = 0; x < 2; ++x) {
            beta[s][x] = 0.0;
            for (int y = 0; y < 2; ++y) beta[s][x] += move[x][y] * weight[s + 1][y] * beta[s + 1][y];
        }
        const double norm = beta[s][0] + beta[s][1];
        // The scale of each beta slice cancels in the ratio below, so it changes no posterior.
        for (double& b : beta[s]) b /= norm;
    }
    posterior.clear();
    // Each slice's posterior of state 0 is alpha times beta, normalised over both states. One
    // slice with unit weights gives 0.7.
    for (std::size_t s = 0; s < slices; ++s)
        posterior.push_back(alpha[s][0] * beta[s][0] / (alpha[s][0] * beta[s][0] + alpha[s][1] * beta[s][1]));
}

}  // namespace dbn_test
