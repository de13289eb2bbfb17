// Nodes whose outcomes have empty ids (interval bounds set with the ids cleared, as the Netica
// reader makes them from "levels" without "states") written in every network format and read back:
// outcome counts, arcs and tables come back; the ids read back are the empty ones where the format
// can carry them, else the ids the writers repair them into, each repair noted on the write.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "defs/discDef.h"
#include "defs/truthTable.h"
#include "formats/text/format_checks.h"
#include "network/cases.h"

using namespace formats_test;

namespace {

const Strings kEmpty3 = {"", "", ""}, kEmpty2 = {"", ""};
const Strings kRepaired3 = {"x", "x1", "x2"}, kRepaired2 = {"x", "x1"};
const Strings kSomeEmpty = {"", "c1", ""}, kSomeRepaired = {"x", "c1", "x1"};
const Strings kIdsOfB = {"b0", "b1"};

// The small network: A, three interval outcomes with their ids cleared; B, a CPT child of A with
// ids of its own; T, a truth-table child of A with two interval outcomes, ids cleared; C, a root
// CPT whose first and last ids are empty, with point values in place of bounds.
struct SmallNode {
    const char* id;
    Strings parents;
    std::vector<double> table;
    std::vector<double> bounds;  // none for B and C
};
const SmallNode kNodes[] = {
    {"A", {}, {0.2, 0.3, 0.5}, {0.0, 1.0, 2.123456789012345, 5e-12 + 3.0}},
    {"B", {"A"}, {0.1, 0.9, 0.25, 0.75, 0.6, 0.4}, {}},
    {"T", {"A"}, {0.0, 1.0, 1.0, 0.0, 0.0, 1.0}, {10.0, 20.0, 30.0}},  // resulting states 1, 0, 1
    {"C", {}, {0.7, 0.2, 0.1}, {}},
};

const Strings kNotesOfC = {"-30 '' : State 0 of node 'C' written as 'x'",
                           "-30 '' : State 2 of node 'C' written as 'x1'"};
const Strings kRepairNotes = {
    "-30 '' : State 0 of node 'A' written as 'x'", "-30 '' : State 1 of node 'A' written as 'x1'",
    "-30 '' : State 2 of node 'A' written as 'x2'", "-30 '' : State 0 of node 'T' written as 'x'",
    "-30 '' : State 1 of node 'T' written as 'x1'", kNotesOfC[0], kNotesOfC[1]};

struct FormatRow {
    const char* extension;
    std::map<std::string, Strings> ids;  // the nodes written and the ids each reads back with
    Strings notes;                       // the log of writing the small network
    bool notesEmptyIds;                  // the write notes the ids it gives outcomes that all had none
    bool keepsBounds;                    // the interval bounds read back
};

const std::map<std::string, Strings> kRepairedIds = {
    {"A", kRepaired3}, {"B", kIdsOfB}, {"T", kRepaired2}, {"C", kSomeRepaired}};

const FormatRow kRows[] = {
    {".zun", kRepairedIds, kRepairNotes, true, false},
    // Outcomes without ids are written by their bounds; C has none and is written as the others write it.
    {".dne", {{"A", kEmpty3}, {"B", kIdsOfB}, {"T", kEmpty2}, {"C", kSomeRepaired}}, kNotesOfC, false, true},
    {".dsc", kRepairedIds, kRepairNotes, true, false},
    {".erg", kRepairedIds, kRepairNotes, true, false},
    {".bif", kRepairedIds, kRepairNotes, true, false},
    {".net", kRepairedIds, kRepairNotes, true, false},
    // Outcomes without ids are written by their bounds, but for a truth table, whose resulting states
    // name its outcomes, and for C, without bounds: those are written as the text formats write them.
    {".xzun",
     {{"A", kEmpty3}, {"B", kIdsOfB}, {"T", kRepaired2}, {"C", kSomeRepaired}},
     {kRepairNotes[3], kRepairNotes[4], kNotesOfC[0], kNotesOfC[1]},
     false,
     true},
};

std::string RowName(const testing::TestParamInfo<FormatRow>& info) { return info.param.extension + 1; }
void PrintTo(const FormatRow& row, std::ostream* out) { *out << row.extension; }

ZUN_discDef& Discrete(ZUN_network& network, const char* id) {
    return static_cast<ZUN_discDef&>(*network.GetNode(network.FindNode(id))->GetDefinition());
}

std::vector<double> BoundsOf(ZUN_network& network, const char* id) {
    std::vector<double> bounds;
    Discrete(network, id).GetIntervals(bounds);
    return bounds;
}

Strings ParentsOf(const ZUN_network& network, const char* id) {
    Strings parents;
    for (int parent : network.GetNode(network.FindNode(id))->GetParents())
        parents.push_back(network.GetNode(parent)->GetId());
    return parents;
}

// The nodes of the small network that the row writes.
void BuildSmallNetwork(ZUN_network& network, const FormatRow& row) {
    for (const SmallNode& node : kNodes) {
        if (row.ids.count(node.id) == 0) continue;
        const int handle = network.AddNode(*node.id == 'T' ? ZUN_TRUTHTABLE : ZUN_CPT, node.id);
        ASSERT_GE(handle, 0);
        network.GetNode(handle)->Header().SetName(node.id);  // XMLBIF knows nodes by their names
        for (const std::string& parent : node.parents)
            ASSERT_EQ(network.AddArc(network.FindNode(parent.c_str()), handle), ZUN_OK);
        ZUN_discDef& definition = Discrete(network, node.id);
        if (!node.bounds.empty()) {
            ASSERT_EQ(definition.SetIntervals(node.bounds, true), ZUN_OK);
        }
        if (*node.id == 'B') {
            ASSERT_EQ(definition.SetNumberOfOutcomes(Ids({"b0", "b1"})), ZUN_OK);
        }
        if (*node.id == 'C') {
            ASSERT_EQ(definition.SetIntervals(std::vector<double>{0.0, 1.0, 2.0, 3.0}, true), ZUN_OK);
            ASSERT_EQ(definition.RenameOutcome(1, "c1"), ZUN_OK);
            ASSERT_EQ(definition.SetPointValues(std::vector<double>{0.5, 1.5, 2.5}), ZUN_OK);
            ASSERT_FALSE(definition.HasIntervals());
        }
        if (*node.id == 'T') {
            ZUN_intArray resulting;
            for (int state : {1, 0, 1}) resulting.Add(state);
            ASSERT_EQ(static_cast<ZUN_truthTable&>(definition).SetResultingStates(resulting), ZUN_OK);
        } else {
            ASSERT_EQ(definition.SetDefinition(node.table), ZUN_OK);
        }
        ASSERT_EQ(TableOf(network, node.id), node.table);
    }
    ASSERT_EQ(StatesOf(network, "A"), kEmpty3);
    if (row.ids.count("C") > 0) {
        ASSERT_EQ(StatesOf(network, "C"), kSomeEmpty);
    }
}

class EmptyOutcomeIds : public testing::TestWithParam<FormatRow> {};

TEST_P(EmptyOutcomeIds, SmallNetworkReadsBackWithItsCountsArcsAndTables) {
    const FormatRow& row = GetParam();
    ZUN_network network;
    BuildSmallNetwork(network, row);
    if (HasFatalFailure()) return;
    const TempFile file("", row.extension);
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK) << testing::PrintToString(Messages(network));
    EXPECT_EQ(Messages(network), row.notes);
    // The network keeps its own ids and bounds.
    EXPECT_EQ(StatesOf(network, "A"), kEmpty3);
    EXPECT_EQ(BoundsOf(network, "A"), kNodes[0].bounds);

    ZUN_network back;
    ASSERT_EQ(back.ReadFile(file.Path()), ZUN_OK) << file.Content();
    EXPECT_EQ(Messages(back), Strings()) << file.Content();
    ASSERT_EQ(back.GetNumberOfNodes(), static_cast<int>(row.ids.size())) << file.Content();
    for (const SmallNode& node : kNodes) {
        const auto ids = row.ids.find(node.id);
        if (ids == row.ids.end()) continue;
        SCOPED_TRACE(node.id);
        ASSERT_GE(back.FindNode(node.id), 0) << file.Content();
        EXPECT_EQ(StatesOf(back, node.id), ids->second);
        EXPECT_EQ(ParentsOf(back, node.id), node.parents);
        ExpectNear(TableOf(back, node.id), node.table, 1e-9);
        if (row.keepsBounds && !node.bounds.empty()) {
            EXPECT_EQ(BoundsOf(back, node.id), node.bounds);
        }
    }
}

// A table of the node's shape whose rows differ from one another and from uniform, normalised.
std::vector<double> MadeUpTable(const ZUN_doubleMatrix& shape, int seed) {
    const int states = shape.GetSizeOfDimension(shape.GetNumberOfDimensions() - 1);
    std::vector<double> table(static_cast<size_t>(shape.GetSize()));
    for (int row = 0; row < shape.GetSize() / states; ++row) {
        double* const entries = table.data() + row * states;
        double sum = 0.0;
        for (int s = 0; s < states; ++s) sum += entries[s] = 1 + (seed + 3 * row + 5 * s) % 7;
        for (int s = 0; s < states; ++s) entries[s] /= sum;
    }
    return table;
}

TEST_P(EmptyOutcomeIds, BreastCancerReadsBackWithItsNodesCountsAndTables) {
    VELOM_REQUIRE_SHARED_DATA();
    const FormatRow& row = GetParam();
    ZUN_network network;
    ASSERT_EQ(network.ReadFile(velom_test::SharedDataPath("networks/netica/BreastCancer.dne").c_str()), ZUN_OK);
    ASSERT_EQ(Messages(network), Strings());
    ASSERT_EQ(network.GetNumberOfNodes(), 10);
    Nodes expected;
    Strings notes;
    std::map<std::string, std::vector<double>> bounds;
    int seed = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h), ++seed) {
        ZUN_node& node = *network.GetNode(h);
        const std::string id = node.GetId();
        // Ergo and XMLBIF take chance tables and truth tables only.
        const int type = node.GetDefinition()->GetType();
        ASSERT_TRUE(type == ZUN_CPT || type == ZUN_TRUTHTABLE) << id << " " << type;
        ASSERT_EQ(node.GetDefinition()->SetDefinition(MadeUpTable(*node.GetDefinition()->GetDefinition(), seed)),
                  ZUN_OK);
        NodeSnapshot& shot = expected[id];
        shot.states = StatesOf(network, id.c_str());
        shot.parents = ParentsOf(network, id.c_str());
        shot.table = TableOf(network, id.c_str());
        if (shot.states != kEmpty3) continue;
        // Every node but Malignancy: three intervals from its levels, no ids.
        bounds[id] = BoundsOf(network, id.c_str());
        shot.states = row.ids.at("A");
        for (size_t i = 0; i < 3 && row.notesEmptyIds; ++i)
            notes.push_back("-30 '' : State " + std::to_string(i) + " of node '" + id + "' written as '" +
                            kRepaired3[i] + "'");
    }
    ASSERT_EQ(bounds.size(), 9u);

    const TempFile file("", row.extension);
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK) << testing::PrintToString(Messages(network));
    Strings written = Messages(network);
    std::sort(written.begin(), written.end());
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(written, notes);

    ZUN_network back;
    ASSERT_EQ(back.ReadFile(file.Path()), ZUN_OK) << file.Content();
    EXPECT_EQ(Messages(back), Strings());
    ASSERT_EQ(back.GetNumberOfNodes(), static_cast<int>(expected.size()));
    for (const auto& [id, shot] : expected) {
        SCOPED_TRACE(id);
        ASSERT_GE(back.FindNode(id.c_str()), 0);
        EXPECT_EQ(StatesOf(back, id.c_str()), shot.states);
        EXPECT_EQ(ParentsOf(back, id.c_str()), shot.parents);
        // Within what "%.8f" keeps of each entry and of its row's sum.
        ExpectNear(TableOf(back, id.c_str()), shot.table, 2e-8);
        if (row.keepsBounds && bounds.count(id) > 0) {
            EXPECT_EQ(BoundsOf(back, id.c_str()), bounds[id]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, EmptyOutcomeIds, testing::ValuesIn(kRows), RowName);

// In the XML format, the texts the front end keeps for a state and the evidence of a case name the
// outcome as its state was written: by index where the ids are empty, and by the repaired id where
// an empty id was repaired into one another outcome had ("", "x" written as "x", "x1").
TEST(EmptyOutcomeIds, XmlStateTextsAndCaseEvidenceKeepTheirOutcomes) {
    ZUN_network network;
    const int a = network.AddNode(ZUN_CPT, "A"), c = network.AddNode(ZUN_CPT, "C");
    ASSERT_EQ(Discrete(network, "A").SetIntervals(kNodes[0].bounds, true), ZUN_OK);
    ASSERT_EQ(Discrete(network, "C").SetIntervals(std::vector<double>{0.0, 1.0, 2.0}, true), ZUN_OK);
    ASSERT_EQ(Discrete(network, "C").RenameOutcome(1, "x"), ZUN_OK);
    ASSERT_EQ(Discrete(network, "A").SetOutcomeDescription(2, "third of A"), ZUN_OK);
    ASSERT_EQ(Discrete(network, "C").SetOutcomeFix(1, "second of C"), ZUN_OK);
    ZUN_case* evidence = network.Cases().AddCase("seen");
    ASSERT_NE(evidence, nullptr);
    ASSERT_EQ(evidence->AddEvidence(a, 2), ZUN_OK);
    ASSERT_EQ(evidence->AddEvidence(c, 1), ZUN_OK);
    const TempFile file("", ".xzun");
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);

    ZUN_network back;
    ASSERT_EQ(back.ReadFile(file.Path()), ZUN_OK) << file.Content();
    EXPECT_EQ(Messages(back), Strings());
    EXPECT_EQ(StatesOf(back, "A"), kEmpty3);
    EXPECT_EQ(StatesOf(back, "C"), (Strings{"x1", "x"}));  // the named outcome keeps its id
    EXPECT_STREQ(Discrete(back, "A").GetOutcomeDescription(2), "third of A");
    EXPECT_STREQ(Discrete(back, "C").GetOutcomeFix(1), "second of C");
    const ZUN_case* read = back.Cases().FindCaseByName("seen");
    ASSERT_NE(read, nullptr);
    std::map<std::string, int> outcomes;
    for (int r = 0; r < read->GetEvidenceCount(); ++r) {
        int node = -1, outcome = -1;
        ASSERT_EQ(read->GetEvidence(r, node, outcome), ZUN_OK);
        outcomes[back.GetNode(node)->GetId()] = outcome;
    }
    EXPECT_EQ(outcomes, (std::map<std::string, int>{{"A", 2}, {"C", 1}}));
}

}  // namespace
