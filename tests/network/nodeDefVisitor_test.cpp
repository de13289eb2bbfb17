// The definition visitor: one operation per class, chosen by type code, with
// the truth table forwarding to the CPT operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/equation.h"
#include "defs/mau.h"
#include "defs/utilityTable.h"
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

// Records which class operation Visit chose, by the class's type code.
class PerClass : public ZUN_nodeDefVisitor {
public:
    void VisitDefinition(ZUN_nodeDef&) override { seen.push_back(-1); }
    void VisitMau(ZUN_mau&) override { seen.push_back(ZUN_MAU); }
    void VisitEquation(ZUN_equation&) override { seen.push_back(ZUN_EQUATION); }
    void VisitUtility(ZUN_utility&) override { seen.push_back(ZUN_TABLE); }
    std::vector<int> seen;
};

// A definition whose type code is none of the ten.
class Foreign : public ZUN_utility {
public:
    using ZUN_utility::ZUN_utility;
    int GetType() const override { return 0x400; }
};

TEST(NodeDefVisitor, DispatchesByTypeCodeWithDefaultsForwarding) {
    ZUN_network network;
    const std::vector<int> types = {ZUN_CPT,      ZUN_TRUTHTABLE, ZUN_NOISY_MAX, ZUN_NOISY_ADDER, ZUN_CAST,
                                    ZUN_DEMORGAN, ZUN_LIST,       ZUN_TABLE,     ZUN_MAU,         ZUN_EQUATION};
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

    // The MAU, equation and utility operations are their own; the others forward to
    // VisitDefinition; a code outside the ten reaches nothing.
    PerClass perClass;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        perClass.Visit(*network.GetNode(h)->GetDefinition());
    Foreign foreign(&network, 0);
    perClass.Visit(foreign);
    everything.Visit(foreign);
    EXPECT_EQ(perClass.seen, (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, ZUN_TABLE, ZUN_MAU, ZUN_EQUATION}));
    EXPECT_EQ(everything.seen.size(), types.size());
}

}  // namespace
