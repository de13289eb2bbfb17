// Small helpers shared by the definition and value tests: networks of CPT
// nodes built call by call, access to their tables as plain vectors, and
// belief updating checked against the enumeration oracle.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "defs/cpt.h"
#include "defs/decision.h"
#include "defs/discreteValues.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"

namespace defs_test {

using velom_test::ToIntArray;
using velom_test::ToVector;

inline int AddCpt(ZUN_network& net, const char* id, int outcomes = 2) {
    const int h = net.AddNode(ZUN_CPT, id);
    EXPECT_GE(h, 0);
    if (outcomes != 2) {
        EXPECT_EQ(ZUN_OK, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(outcomes));
    }
    return h;
}

inline ZUN_cpt& Cpt(ZUN_network& net, int h) { return dynamic_cast<ZUN_cpt&>(*net.GetNode(h)->GetDefinition()); }

inline ZUN_decision& Decision(ZUN_network& net, int h) {
    return dynamic_cast<ZUN_decision&>(*net.GetNode(h)->GetDefinition());
}

inline ZUN_beliefVector& Belief(ZUN_network& net, int h) {
    return dynamic_cast<ZUN_beliefVector&>(*net.GetNode(h)->GetValue());
}

inline std::vector<double> Table(ZUN_network& net, int h) { return velom_test::ValuesOf(*Cpt(net, h).GetTable()); }

inline std::vector<int> Sizes(ZUN_network& net, int h) { return ToVector(Cpt(net, h).GetTable()->GetSizes()); }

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

// Under the default solvers 0 and 11 in turn, belief updating succeeds and
// the listed nodes hold the expected posteriors.
inline void ExpectUpdatedPosteriors(ZUN_network& net, const velom_test::OracleResult& expected,
                                    const std::vector<int>& nodes) {
    for (int algorithm : {0, 11}) {
        SCOPED_TRACE("algorithm " + std::to_string(algorithm));
        net.SetDefaultBNAlgorithm(algorithm);
        ASSERT_EQ(ZUN_OK, net.UpdateBeliefs()) << net.Logger().GetLastErrorMessage();
        std::map<int, std::vector<double>> actual;
        for (int h : nodes) actual[h] = velom_test::ValuesOf(*net.GetNode(h)->GetValue()->GetMatrix());
        EXPECT_TRUE(velom_test::PosteriorsNear(expected.posteriors, actual, 1e-12));
    }
}

}  // namespace defs_test
