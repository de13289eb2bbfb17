// The definition visitor: one operation per class, chosen by type code, with
// the truth table forwarding to the CPT operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeDefVisitor.h"

namespace {

class CptOnly : public ZUN_nodeDefVisitor {
public:
    void VisitCpt(ZUN_cpt&) override { ++cpts; }
    int cpts = 0;
};

class Everything : public ZUN_nodeDefVisitor {
public:
    void VisitDefinition(ZUN_nodeDef& definition) override { seen.push_back(definition.GetType()); }
    std::vector<int> seen;
};

TEST(NodeDefVisitor, DispatchesByTypeCodeWithDefaultsForwarding) {
    ZUN_network network;
    const std::vector<int> types = {ZUN_CPT, ZUN_TRUTHTABLE, ZUN_NOISY_MAX, ZUN_NOISY_ADDER,
                                    ZUN_CAST, ZUN_DEMORGAN, ZUN_LIST, ZUN_TABLE, ZUN_EQUATION};
    CptOnly cptOnly;
    Everything everything;
    for (size_t i = 0; i < types.size(); ++i) {
        const int h = network.AddNode(types[i], ("n" + std::to_string(i)).c_str());
        ASSERT_GE(h, 0) << types[i];
        cptOnly.Visit(*network.GetNode(h)->GetDefinition());
        everything.Visit(*network.GetNode(h)->GetDefinition());
    }
    EXPECT_EQ(cptOnly.cpts, 2);  // the CPT and the truth table
    EXPECT_EQ(everything.seen, types);
}

}  // namespace
