// Comparing one network read from two files of different formats: tables by
// node and state names (parent order may differ), and posteriors from the
// variable-elimination oracle of each.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/ve_oracle.h"

namespace formats_test {

using NameMap = std::map<std::string, std::string>;

inline std::string Mapped(const NameMap& names, const std::string& id) {
    const auto found = names.find(id);
    return found == names.end() ? id : found->second;
}

// The entry of node's table for its own state given its parents' states (by parent id).
inline double TableEntry(ZUN_network& network, int node, const std::map<std::string, int>& parentStates, int state,
                         bool normalised) {
    const ZUN_node& n = *network.GetNode(node);
    const ZUN_doubleMatrix& table = *network.GetNode(node)->GetDefinition()->GetDefinition();
    const int states = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
    int row = 0;
    for (int p = 0; p < n.GetParents().GetSize(); ++p) {
        const int parent = n.GetParents()[p];
        row = row * table.GetSizeOfDimension(p) + parentStates.at(network.GetNode(parent)->GetId());
    }
    double sum = 0.0;
    for (int s = 0; s < states; ++s) sum += table[row * states + s];
    return normalised ? table[row * states + state] / sum : table[row * states + state];
}

// The largest difference between a table entry of a and the entry of b for
// the same node, parent states and state under the name map (state i with
// state i), b's rows normalised when asked. Structure that differs fails the test.
inline double MaxTableDifference(ZUN_network& a, ZUN_network& b, const NameMap& names, bool normaliseB) {
    double largest = 0.0;
    EXPECT_EQ(a.GetNumberOfNodes(), b.GetNumberOfNodes());
    for (int h = a.GetFirstNode(); h >= 0; h = a.GetNextNode(h)) {
        const ZUN_node& node = *a.GetNode(h);
        const int other = b.FindNode(Mapped(names, node.GetId()).c_str());
        if (other < 0 || b.GetNode(other)->GetParents().GetSize() != node.GetParents().GetSize()) {
            ADD_FAILURE() << node.GetId() << " differs in its parents or is missing";
            continue;
        }
        const ZUN_doubleMatrix& table = *a.GetNode(h)->GetDefinition()->GetDefinition();
        const int dimensions = table.GetNumberOfDimensions();
        const int states = table.GetSizeOfDimension(dimensions - 1);
        if (b.GetNode(other)->GetDefinition()->GetNumberOfOutcomes() != states) {
            ADD_FAILURE() << node.GetId() << " differs in its states";
            continue;
        }
        for (int row = 0; row < table.GetSize() / states; ++row) {
            std::map<std::string, int> inA, inB;
            for (int p = dimensions - 2, rest = row; p >= 0; --p) {
                const int size = table.GetSizeOfDimension(p);
                const std::string parent = a.GetNode(node.GetParents()[p])->GetId();
                inA[parent] = rest % size;
                inB[Mapped(names, parent)] = rest % size;
                rest /= size;
            }
            for (int s = 0; s < states; ++s)
                largest = std::max(largest, std::fabs(TableEntry(a, h, inA, s, false) -
                                                      TableEntry(b, other, inB, s, normaliseB)));
        }
    }
    return largest;
}

inline void ExpectSameTables(ZUN_network& a, ZUN_network& b, const NameMap& names, double tolerance,
                             bool normaliseB) {
    EXPECT_LE(MaxTableDifference(a, b, names, normaliseB), tolerance);
}

// Prior posteriors of both by the variable-elimination oracle.
inline void ExpectSamePosteriors(ZUN_network& a, ZUN_network& b, const NameMap& names, double tolerance) {
    const velom_test::OracleResult first = velom_test::VeOracleFromNetwork(a).Solve();
    const velom_test::OracleResult second = velom_test::VeOracleFromNetwork(b).Solve();
    for (const auto& [handle, posterior] : first.posteriors) {
        const std::string id = a.GetNode(handle)->GetId();
        const std::vector<double>& other = second.posteriors.at(b.FindNode(Mapped(names, id).c_str()));
        ASSERT_EQ(other.size(), posterior.size()) << id;
        for (size_t s = 0; s < posterior.size(); ++s) EXPECT_NEAR(posterior[s], other[s], tolerance) << id;
    }
}

}  // namespace formats_test
