// What each writable format keeps of each node kind, and of the node's observation costs: a small
// network holding a node of the kind (with the parent and child it needs) written to the format and
// read back into a fresh network.
// The rows are what the README's table of file formats says, format by format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "defs/cast.h"
#include "defs/demorgan.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "defs/truthTable.h"
#include "formats/text/format_checks.h"

using namespace formats_test;

namespace {

enum class Kind {
    kCpt, kTruthTable, kDecision, kUtility, kMau, kEquation, kNoisyMax, kAdder2, kAdder3, kCast, kDeMorgan,
    kIntervals,         // a chance table whose outcomes have interval bounds and their ids
    kUnnamedIntervals,  // the same with the ids cleared
    kPointValues,       // a chance table whose outcomes have point values
};
const char* const kKindNames[] = {"Cpt",    "TruthTable", "Decision", "Utility",   "Mau",
                                  "Equation", "NoisyMax", "Adder2",   "Adder3",    "Cast",
                                  "DeMorgan", "Intervals", "Unnamed", "PointValues"};
const int kTypes[] = {ZUN_CPT,      ZUN_TRUTHTABLE, ZUN_LIST,        ZUN_TABLE,       ZUN_MAU,
                      ZUN_EQUATION, ZUN_NOISY_MAX,  ZUN_NOISY_ADDER, ZUN_NOISY_ADDER, ZUN_CAST,
                      ZUN_DEMORGAN, ZUN_CPT,        ZUN_CPT,         ZUN_CPT};

// What of node N's definition reads back: all of it (its type, parameters, bounds or point values,
// and the table they give), only the table it gives, or neither.
enum class Kept { kAll, kTable, kLost };
// The table of N's chance-table child C, where N has one.
enum class Child { kNoChild, kChildKept, kChildLost };
// What of N's observation costs reads back: its cost arc and costs as they were, none of them, or
// something else (which no row expects).
enum class Costs { kCostsKept, kCostsLost, kCostsChanged };

struct Row {
    const char* extension;
    Kind kind;
    int written = ZUN_OK;  // the write's status; a refused write keeps the old file
    Costs costs = Costs::kCostsLost;  // what of N's observation costs reads back
    int readType = 0;      // N's definition type read back
    int outcomes = 0;      // N's outcome count read back, 0 for none
    bool idsKept = true;   // N's outcome ids read back as they were
    Kept definition = Kept::kAll;
    Child child = Child::kNoChild;
    int readLog = 0;  // the code of the read's first message, 0 when it logs none
};

constexpr int kRefused = ZUN_OUT_OF_RANGE;
constexpr Kept kAll = Kept::kAll, kTable = Kept::kTable, kLost = Kept::kLost;
constexpr Child kNoChild = Child::kNoChild, kChildKept = Child::kChildKept, kChildLost = Child::kChildLost;
constexpr Costs kCosts = Costs::kCostsKept, kNoCosts = Costs::kCostsLost;
using K = Kind;

const Row kRows[] = {
    // extension, kind, write status, then what reads back: costs, type, outcomes, ids kept, definition, child, log
    {".xzun", K::kCpt, 0, kCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".xzun", K::kTruthTable, 0, kCosts, ZUN_TRUTHTABLE, 2, true, kAll, kChildKept},
    {".xzun", K::kDecision, 0, kCosts, ZUN_LIST, 2, true, kAll, kChildKept},
    {".xzun", K::kUtility, 0, kCosts, ZUN_TABLE, 0, true, kAll},
    {".xzun", K::kMau, 0, kCosts, ZUN_MAU, 0, true, kAll},
    {".xzun", K::kEquation, 0, kCosts, ZUN_EQUATION, 0, true, kAll},
    {".xzun", K::kNoisyMax, 0, kCosts, ZUN_NOISY_MAX, 2, true, kAll, kChildKept},
    {".xzun", K::kAdder2, 0, kCosts, ZUN_NOISY_ADDER, 2, true, kAll, kChildKept},
    {".xzun", K::kAdder3, 0, kCosts, ZUN_NOISY_ADDER, 3, true, kAll, kChildKept},
    {".xzun", K::kCast, 0, kCosts, ZUN_CAST, 2, true, kAll},
    {".xzun", K::kDeMorgan, 0, kCosts, ZUN_DEMORGAN, 2, true, kAll},
    {".xzun", K::kIntervals, 0, kCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".xzun", K::kUnnamedIntervals, 0, kCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".xzun", K::kPointValues, 0, kCosts, ZUN_CPT, 2, true, kAll, kChildKept},

    // CAST outcome ids, and DeMorgan, noisy-adder and equation definitions, are not written.
    {".zun", K::kCpt, 0, kCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".zun", K::kTruthTable, 0, kCosts, ZUN_TRUTHTABLE, 2, true, kAll, kChildKept},
    {".zun", K::kDecision, 0, kCosts, ZUN_LIST, 2, true, kAll, kChildKept},
    {".zun", K::kUtility, 0, kCosts, ZUN_TABLE, 0, true, kAll},
    {".zun", K::kMau, 0, kCosts, ZUN_MAU, 0, true, kAll},
    {".zun", K::kEquation, 0, kCosts, ZUN_CPT, 2, false, kLost, kNoChild, ZUN_WRONG_NODE_TYPE},
    {".zun", K::kNoisyMax, 0, kCosts, ZUN_NOISY_MAX, 2, true, kAll, kChildKept},
    {".zun", K::kAdder2, 0, kCosts, ZUN_NOISY_ADDER, 2, true, kLost, kChildKept},
    {".zun", K::kAdder3, 0, kCosts, ZUN_NOISY_ADDER, 2, false, kLost, kChildLost, ZUN_OUT_OF_RANGE},
    {".zun", K::kCast, 0, kCosts, ZUN_CAST, 2, false, kAll},
    {".zun", K::kDeMorgan, 0, kCosts, ZUN_DEMORGAN, 2, false, kLost},
    {".zun", K::kIntervals, 0, kCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".zun", K::kUnnamedIntervals, 0, kCosts, ZUN_CPT, 2, false, kTable, kChildKept},
    {".zun", K::kPointValues, 0, kCosts, ZUN_CPT, 2, true, kTable, kChildKept},

    // Hugin has no form for MAU, CAST, DeMorgan and equation nodes.
    {".net", K::kCpt, 0, kNoCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".net", K::kTruthTable, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".net", K::kDecision, 0, kNoCosts, ZUN_LIST, 2, true, kAll, kChildKept},
    {".net", K::kUtility, 0, kNoCosts, ZUN_TABLE, 0, true, kAll},
    {".net", K::kMau, kRefused},
    {".net", K::kEquation, kRefused},
    {".net", K::kNoisyMax, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".net", K::kAdder2, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".net", K::kAdder3, 0, kNoCosts, ZUN_CPT, 3, true, kTable, kChildKept},
    {".net", K::kCast, kRefused},
    {".net", K::kDeMorgan, kRefused},
    {".net", K::kIntervals, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".net", K::kUnnamedIntervals, 0, kNoCosts, ZUN_CPT, 2, false, kTable, kChildKept},
    {".net", K::kPointValues, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},

    // CAST, DeMorgan, noisy-adder and equation nodes are written without their definition; interval
    // bounds are kept only of outcomes without ids, which are written as levels alone.
    {".dne", K::kCpt, 0, kNoCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".dne", K::kTruthTable, 0, kNoCosts, ZUN_TRUTHTABLE, 2, true, kAll, kChildKept},
    {".dne", K::kDecision, 0, kNoCosts, ZUN_LIST, 2, true, kAll, kChildKept},
    {".dne", K::kUtility, 0, kNoCosts, ZUN_TABLE, 0, true, kAll},
    {".dne", K::kMau, kRefused},
    {".dne", K::kEquation, 0, kNoCosts, ZUN_TRUTHTABLE, 2, false, kLost},
    {".dne", K::kNoisyMax, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".dne", K::kAdder2, 0, kNoCosts, ZUN_CPT, 2, true, kLost, kChildKept},
    {".dne", K::kAdder3, 0, kNoCosts, ZUN_CPT, 2, false, kLost, kChildLost, ZUN_INVALID_VALUE},
    {".dne", K::kCast, 0, kNoCosts, ZUN_CPT, 2, false, kLost},
    {".dne", K::kDeMorgan, 0, kNoCosts, ZUN_CPT, 2, false, kLost},
    {".dne", K::kIntervals, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".dne", K::kUnnamedIntervals, 0, kNoCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".dne", K::kPointValues, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},

    // Ergo and XMLBIF take chance and truth tables alone.
    {".erg", K::kCpt, 0, kNoCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".erg", K::kTruthTable, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".erg", K::kDecision, kRefused},
    {".erg", K::kUtility, kRefused},
    {".erg", K::kMau, kRefused},
    {".erg", K::kEquation, kRefused},
    {".erg", K::kNoisyMax, kRefused},
    {".erg", K::kAdder2, kRefused},
    {".erg", K::kAdder3, kRefused},
    {".erg", K::kCast, kRefused},
    {".erg", K::kDeMorgan, kRefused},
    {".erg", K::kIntervals, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".erg", K::kUnnamedIntervals, 0, kNoCosts, ZUN_CPT, 2, false, kTable, kChildKept},
    {".erg", K::kPointValues, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},

    {".dsc", K::kCpt, 0, kNoCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".dsc", K::kTruthTable, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".dsc", K::kDecision, 0, kNoCosts, ZUN_LIST, 2, true, kAll, kChildKept},
    {".dsc", K::kUtility, 0, kNoCosts, ZUN_TABLE, 0, true, kAll},
    {".dsc", K::kMau, kRefused},
    {".dsc", K::kEquation, kRefused},
    {".dsc", K::kNoisyMax, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".dsc", K::kAdder2, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".dsc", K::kAdder3, 0, kNoCosts, ZUN_CPT, 3, true, kTable, kChildKept},
    {".dsc", K::kCast, kRefused},
    {".dsc", K::kDeMorgan, kRefused},
    {".dsc", K::kIntervals, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".dsc", K::kUnnamedIntervals, 0, kNoCosts, ZUN_CPT, 2, false, kTable, kChildKept},
    {".dsc", K::kPointValues, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},

    {".bif", K::kCpt, 0, kNoCosts, ZUN_CPT, 2, true, kAll, kChildKept},
    {".bif", K::kTruthTable, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".bif", K::kDecision, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kUtility, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kMau, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kEquation, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kNoisyMax, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kAdder2, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kAdder3, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kCast, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kDeMorgan, ZUN_WRONG_NODE_TYPE},
    {".bif", K::kIntervals, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},
    {".bif", K::kUnnamedIntervals, 0, kNoCosts, ZUN_CPT, 2, false, kTable, kChildKept},
    {".bif", K::kPointValues, 0, kNoCosts, ZUN_CPT, 2, true, kTable, kChildKept},

    {".dxp", K::kCpt, kRefused},
};

std::string RowName(const testing::TestParamInfo<Row>& info) {
    return std::string(info.param.extension + 1) + "_" + kKindNames[static_cast<int>(info.param.kind)];
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.extension << " " << kKindNames[static_cast<int>(row.kind)];
}
void PrintTo(Kept kept, std::ostream* out) { *out << (kept == kAll ? "all" : kept == kTable ? "table only" : "lost"); }
void PrintTo(Costs costs, std::ostream* out) {
    *out << (costs == kCosts ? "costs kept" : costs == kNoCosts ? "no costs" : "costs changed");
}
void PrintTo(Child child, std::ostream* out) {
    *out << (child == kNoChild ? "no child" : child == kChildKept ? "child kept" : "child lost");
}

ZUN_nodeDef& DefinitionOf(ZUN_network& network, const char* id) {
    return *network.GetNode(network.FindNode(id))->GetDefinition();
}

void Add(ZUN_network& network, int type, const char* id, const std::vector<const char*>& parents) {
    const int node = network.AddNode(type, id);
    ASSERT_GE(node, 0) << id;
    network.GetNode(node)->Header().SetName(id);  // XMLBIF knows nodes by their names
    for (const char* parent : parents) ASSERT_EQ(network.AddArc(network.FindNode(parent), node), ZUN_OK) << id;
}

// Node N of the kind, with parameters other than its defaults, and the nodes around it: a parent P
// (of N's own kind for CAST and DeMorgan nodes, which take no other parents; none for the equation
// node), for a MAU node the utility parents U1 and U2 instead, and a chance-table child C where N
// has outcomes and may have such a child.
void Build(ZUN_network& network, Kind kind) {
    const int type = kTypes[static_cast<int>(kind)];
    std::vector<const char*> parents = {"P"};
    if (type == ZUN_MAU) {
        parents = {"U1", "U2"};
        Add(network, ZUN_TABLE, "U1", {});
        Add(network, ZUN_TABLE, "U2", {});
        ASSERT_EQ(DefinitionOf(network, "U1").SetDefinition(std::vector<double>{2.5}), ZUN_OK);
        ASSERT_EQ(DefinitionOf(network, "U2").SetDefinition(std::vector<double>{-1.5}), ZUN_OK);
    } else if (type == ZUN_EQUATION) {
        parents.clear();
    } else {
        Add(network, type == ZUN_CAST || type == ZUN_DEMORGAN ? type : ZUN_CPT, "P", {});
    }
    Add(network, type, "N", parents);
    if (testing::Test::HasFatalFailure()) return;
    ZUN_nodeDef& definition = DefinitionOf(network, "N");
    if (kind == Kind::kAdder3) {
        ASSERT_EQ(definition.SetNumberOfOutcomes(3), ZUN_OK);
    }
    switch (kind) {
        case Kind::kTruthTable: {
            ZUN_intArray resulting;
            for (int state : {1, 0}) resulting.Add(state);
            ASSERT_EQ(static_cast<ZUN_truthTable&>(definition).SetResultingStates(resulting), ZUN_OK);
            break;
        }
        case Kind::kUtility: ASSERT_EQ(definition.SetDefinition(std::vector<double>{10, -5}), ZUN_OK); break;
        case Kind::kMau: ASSERT_EQ(definition.SetDefinition(std::vector<double>{0.25, 0.75}), ZUN_OK); break;
        case Kind::kEquation: {
            auto& equation = static_cast<ZUN_equation&>(definition);
            ASSERT_EQ(equation.SetEquation("N=Normal(1,2)", nullptr, nullptr), ZUN_OK);
            ASSERT_EQ(equation.SetBounds(-8, 10), ZUN_OK);
            break;
        }
        case Kind::kNoisyMax:
            ASSERT_EQ(definition.SetDefinition(std::vector<double>{0.75, 0.25, 0, 1, 0.125, 0.875}), ZUN_OK);
            break;
        case Kind::kAdder2:
        case Kind::kAdder3: {
            // A row for each outcome of P, the second (P's distinguished one) the unit row at N's
            // distinguished outcome, the last; then the leak.
            const std::vector<double> parameters =
                kind == Kind::kAdder2 ? std::vector<double>{0.25, 0.75, 0, 1, 0.625, 0.375}
                                      : std::vector<double>{0.5, 0.25, 0.25, 0, 0, 1, 0.125, 0.125, 0.75};
            ASSERT_EQ(definition.SetDefinition(parameters), ZUN_OK);
            ASSERT_EQ(static_cast<ZUN_noisyAdder&>(definition).SetWeight(0, 2.0), ZUN_OK);
            break;
        }
        case Kind::kCast: {
            auto& cast = static_cast<ZUN_cast&>(definition);
            ASSERT_EQ(cast.SetWeight(0, true, 0.5), ZUN_OK);
            ASSERT_EQ(cast.SetWeight(0, false, -0.25), ZUN_OK);
            ASSERT_EQ(cast.SetBaseline(0.125), ZUN_OK);
            break;
        }
        case Kind::kDeMorgan: {
            auto& demorgan = static_cast<ZUN_demorgan&>(definition);
            ASSERT_EQ(demorgan.SetParentWeight(0, 0.75), ZUN_OK);
            ASSERT_EQ(demorgan.SetParentType(0, ZUN_DEMORGAN_BARRIER), ZUN_OK);
            ASSERT_EQ(demorgan.SetPriorBelief(0.25), ZUN_OK);
            break;
        }
        case Kind::kIntervals:
        case Kind::kUnnamedIntervals:
            ASSERT_EQ(static_cast<ZUN_discDef&>(definition).SetIntervals(std::vector<double>{0, 1.5, 4},
                                                                          kind == Kind::kUnnamedIntervals),
                      ZUN_OK);
            break;
        case Kind::kPointValues:
            ASSERT_EQ(static_cast<ZUN_discDef&>(definition).SetPointValues(std::vector<double>{0.5, 2.5}), ZUN_OK);
            break;
        default: break;
    }
    if (type == ZUN_CPT) {
        ASSERT_EQ(definition.SetDefinition(std::vector<double>{0.25, 0.75, 0.625, 0.375}), ZUN_OK);
    }
    // N's observation costs: over the cost arc P -> N where both have outcomes, 1.5 at P's first outcome and
    // not available at its second; a single cost of 2.5 otherwise.
    ZUN_node& node = *network.GetNode(network.FindNode("N"));
    if (network.FindNode("P") >= 0 && definition.GetNumberOfOutcomes() >= 2) {
        ASSERT_EQ(network.AddArc(network.FindNode("P"), node.GetHandle(), ZUN_network::ARC_LAYER_COST), ZUN_OK);
        ASSERT_EQ(node.SetCost(std::vector<double>{1.5, ZUN_NOT_AVAILABLE_MARKER}), ZUN_OK);
    } else {
        ASSERT_EQ(node.SetCost(std::vector<double>{2.5}), ZUN_OK);
    }
    if (definition.GetNumberOfOutcomes() > 0 && type != ZUN_CAST && type != ZUN_DEMORGAN) {
        Add(network, ZUN_CPT, "C", {"N"});
        std::vector<double> table;
        for (int state = 0; state < definition.GetNumberOfOutcomes(); ++state)
            table.insert(table.end(), {0.125 * (state + 1), 1 - 0.125 * (state + 1)});
        ASSERT_EQ(DefinitionOf(network, "C").SetDefinition(table), ZUN_OK);
    }
}

// N's definition: its type, what it holds besides its table, and the table it gives.
struct Definition {
    int type;
    std::vector<double> parameters, table;
    std::string equation;
};

Definition Describe(ZUN_nodeDef& definition) {
    Definition described{definition.GetType(), {}, {}, {}};
    std::vector<double>& held = described.parameters;
    if (const ZUN_doubleMatrix* table = definition.GetTable()) held = Items(*table);
    if (const auto* discrete = dynamic_cast<const ZUN_discDef*>(&definition)) {
        std::vector<double> bounds, points;
        if (discrete->HasIntervals()) discrete->GetIntervals(bounds);
        if (discrete->HasPointValues()) discrete->GetPointValues(points);
        held.push_back(static_cast<double>(bounds.size()));
        held.insert(held.end(), bounds.begin(), bounds.end());
        held.insert(held.end(), points.begin(), points.end());
    }
    if (const auto* adder = dynamic_cast<const ZUN_noisyAdder*>(&definition)) {
        held.insert(held.end(), adder->GetWeights().begin(), adder->GetWeights().end());
        for (int state : adder->GetParentDistinguishedStates()) held.push_back(state);
        held.insert(held.end(), {static_cast<double>(adder->GetDistinguishedState()),
                                 static_cast<double>(adder->GetFunction())});
    }
    if (const auto* cast = dynamic_cast<const ZUN_cast*>(&definition)) {
        held.insert(held.end(), cast->GetPositiveWeights().begin(), cast->GetPositiveWeights().end());
        held.insert(held.end(), cast->GetNegativeWeights().begin(), cast->GetNegativeWeights().end());
        held.push_back(cast->GetBaseline());
    }
    if (const auto* demorgan = dynamic_cast<const ZUN_demorgan*>(&definition)) {
        held.insert(held.end(), demorgan->GetParentWeights().begin(), demorgan->GetParentWeights().end());
        for (int type : demorgan->GetParentTypes()) held.push_back(type);
        held.push_back(demorgan->GetPriorBelief());
    }
    if (const auto* equation = dynamic_cast<const ZUN_equation*>(&definition)) {
        described.equation = equation->GetEquationText();
        held.insert(held.end(), {equation->GetLowerBound(), equation->GetUpperBound()});
    }
    if (const ZUN_doubleMatrix* table = definition.GetDefinition()) described.table = Items(*table);
    return described;
}

// N's cost parents and costs, the not-available marker as itself: both empty when it has none.
std::pair<Strings, std::vector<double>> CostsOf(ZUN_network& network) {
    const ZUN_node& node = *network.GetNode(network.FindNode("N"));
    std::pair<Strings, std::vector<double>> costs;
    for (int parent : node.GetCostParents()) costs.first.push_back(network.GetNode(parent)->GetId());
    if (node.HasCostData()) costs.second = Items(node.GetCost());
    return costs;
}

// Within the eight decimals of the Hugin and Netica tables.
bool Near(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= 1e-7)) return false;
    return true;
}

class FormatsTable : public testing::TestWithParam<Row> {};

TEST_P(FormatsTable, EachNodeKindIsWrittenAndReadBackAsTheReadmeSays) {
    const Row& row = GetParam();
    ZUN_network network;
    Build(network, row.kind);
    if (HasFatalFailure()) return;
    const TempFile file("old", row.extension);
    ASSERT_EQ(network.WriteFile(file.Path()), row.written) << testing::PrintToString(Messages(network));
    if (row.written != ZUN_OK) {
        ASSERT_EQ(network.Logger().GetNumberOfErrors(), 1);
        EXPECT_EQ(network.Logger().GetErrorCode(0), row.written);
        EXPECT_EQ(file.Content(), "old");
        EXPECT_EQ(TemporariesOf(file.Path()), Strings{});
        return;
    }
    ZUN_network read;
    ASSERT_EQ(read.ReadFile(file.Path()), ZUN_OK) << testing::PrintToString(Messages(read));
    const Strings log = Messages(read);
    EXPECT_EQ(log.empty() ? 0 : read.Logger().GetErrorCode(0), row.readLog) << testing::PrintToString(log);

    ASSERT_EQ(read.GetNumberOfNodes(), network.GetNumberOfNodes());
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const char* id = network.GetNode(h)->GetId();
        ASSERT_GE(read.FindNode(id), 0) << id;
        Strings parents, parentsRead;
        for (int parent : network.GetNode(h)->GetParents()) parents.push_back(network.GetNode(parent)->GetId());
        for (int parent : read.GetNode(read.FindNode(id))->GetParents())
            parentsRead.push_back(read.GetNode(parent)->GetId());
        EXPECT_EQ(parentsRead, parents) << id;
    }
    ZUN_nodeDef& written = DefinitionOf(network, "N");
    ZUN_nodeDef& back = DefinitionOf(read, "N");
    EXPECT_EQ(back.GetType(), row.readType);
    EXPECT_EQ(std::max(back.GetNumberOfOutcomes(), 0), row.outcomes);
    const auto idsOf = [](const ZUN_nodeDef& definition) {
        Strings ids;
        for (int i = 0; definition.GetOutcomeIds() != nullptr && i < definition.GetOutcomeIds()->GetSize(); ++i)
            ids.push_back(definition.GetOutcomeIds()->GetString(i));
        return ids;
    };
    EXPECT_EQ(idsOf(back) == idsOf(written), row.idsKept) << testing::PrintToString(idsOf(back));
    const Definition before = Describe(written), after = Describe(back);
    const bool whole = after.type == before.type && Near(after.parameters, before.parameters) &&
                       after.equation == before.equation;
    const bool table = Near(after.table, before.table);
    EXPECT_EQ(whole && table ? kAll : table ? kTable : kLost, row.definition)
        << testing::PrintToString(before.parameters) << " " << testing::PrintToString(after.parameters) << " "
        << testing::PrintToString(after.table) << " " << after.equation;
    const Child child = network.FindNode("C") < 0                                ? kNoChild
                        : Near(TableOf(read, "C"), TableOf(network, "C")) ? kChildKept
                                                                           : kChildLost;
    EXPECT_EQ(child, row.child);
    const auto costs = CostsOf(read);
    const Costs costsRead = costs == CostsOf(network)                         ? kCosts
                            : costs.first.empty() && costs.second.empty() ? kNoCosts
                                                                          : Costs::kCostsChanged;
    EXPECT_EQ(costsRead, row.costs) << testing::PrintToString(costs.first) << " "
                                    << testing::PrintToString(costs.second);
}

INSTANTIATE_TEST_SUITE_P(WrittenFormats, FormatsTable, testing::ValuesIn(kRows), RowName);

}  // namespace
