// Helpers of the dynamic-network tests: the engine's unrolling of a network
// compared with the hand unroller's network of the same description.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/status.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/array_conversions.h"
#include "support/dbn_model.h"

namespace dbn_test {

using velom_test::DbnDescription;
using velom_test::ValuesOf;

inline std::string PlateMark(const ZUN_node& node) {
    const int i = node.Header().Properties().FindProperty("ZUN_PLATE_NODE");
    return i < 0 ? "" : node.Header().Properties().GetPropertyValue(i);
}

inline std::vector<std::string> ParentIds(const ZUN_network& net, int h) {
    std::vector<std::string> ids;
    for (int p : net.GetNode(h)->GetParents()) ids.push_back(net.GetNode(p)->GetId());
    return ids;
}

// The engine's unrolled network against the hand-built one: ids, parent
// order, tables bit for bit, targets, evidence, plate marks and the map.
inline void ExpectSameUnrolling(ZUN_network& dbn, const DbnDescription& model, const std::string& label) {
    ZUN_network expected;
    std::vector<std::string> expectedMap;
    velom_test::HandUnroll(model, expected, expectedMap);
    ZUN_network actual;
    std::vector<int> map{7};
    ASSERT_EQ(ZUN_OK, dbn.UnrollNetwork(actual, map)) << label;

    ASSERT_EQ(expectedMap.size(), map.size()) << label;
    for (std::size_t e = 0; e < map.size(); ++e)
        EXPECT_STREQ(expectedMap[e].c_str(), actual.GetNode(map[e])->GetId()) << label << " map entry " << e;
    ASSERT_EQ(expected.GetNumberOfNodes(), actual.GetNumberOfNodes()) << label;
    const int m = velom_test::MaxOrder(model);
    const int plates = static_cast<int>(map.size()) / model.slices;
    for (int h = expected.GetFirstNode(); h >= 0; h = expected.GetNextNode(h)) {
        const char* id = expected.GetNode(h)->GetId();
        const int a = actual.FindNode(id);
        ASSERT_GE(a, 0) << label << " " << id;
        EXPECT_EQ(ParentIds(expected, h), ParentIds(actual, a)) << label << " " << id;
        EXPECT_EQ(ValuesOf(*expected.GetNode(h)->GetDefinition()->GetDefinition()),
                  ValuesOf(*actual.GetNode(a)->GetDefinition()->GetDefinition()))
            << label << " " << id;
        EXPECT_EQ(expected.IsTarget(h), actual.IsTarget(a)) << label << " " << id;
        const ZUN_nodeVal& want = *expected.GetNode(h)->GetValue();
        const ZUN_nodeVal& got = *actual.GetNode(a)->GetValue();
        EXPECT_EQ(want.GetEvidence(), got.GetEvidence()) << label << " " << id;
        std::vector<double> wantL, gotL;
        EXPECT_EQ(want.GetVirtualEvidence(wantL), got.GetVirtualEvidence(gotL)) << label << " " << id;
        EXPECT_EQ(wantL, gotL) << label << " " << id;
        // The mark of slice s >= m, when 1 <= m < S: owner handle and slice.
        std::string mark;
        for (std::size_t e = static_cast<std::size_t>(plates); e < map.size(); ++e) {
            const int s = static_cast<int>(e) / plates;
            if (map[e] == a && m >= 1 && m < model.slices && s >= m)
                mark = std::to_string(map[e % static_cast<std::size_t>(plates)]) + " " + std::to_string(s);
        }
        EXPECT_EQ(mark, PlateMark(*actual.GetNode(a))) << label << " " << id;
    }
}

inline void ExpectSameUnrolling(const DbnDescription& model, const std::string& label) {
    ZUN_network dbn;
    velom_test::BuildDbn(dbn, model);
    ExpectSameUnrolling(dbn, model, label);
}

}  // namespace dbn_test
