// Small helpers shared by the definition and value tests: networks of CPT
// nodes built call by call, and access to their tables as plain vectors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "defs/cpt.h"
#include "defs/discreteValues.h"
#include "network/network.h"
#include "network/node.h"
#include "support/array_conversions.h"

namespace defs_test {

using velom_test::ToIntArray;
using velom_test::ToVector;

inline int AddCpt(ZUN_network& net, const char* id, int outcomes = 2) {
    const int h = net.AddNode(ZUN_CPT, id);
    EXPECT_GE(h, 0);
    if (outcomes != 2) {
        EXPECT_EQ(0, net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(outcomes));
    }
    return h;
}

inline ZUN_cpt& Cpt(ZUN_network& net, int h) { return dynamic_cast<ZUN_cpt&>(*net.GetNode(h)->GetDefinition()); }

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

inline void SetTable(ZUN_network& net, int h, const std::vector<double>& values) {
    ASSERT_EQ(0, Cpt(net, h).SetDefinition(values));
}

}  // namespace defs_test
