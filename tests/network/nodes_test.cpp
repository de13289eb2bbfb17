// Nodes, their definitions and values, headers and property lists, and the
// submodel tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "defs/cpt.h"
#include "network/submodels.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

// Turns a matrix's dimension sizes into a plain vector so a whole shape can be compared in one
// expectation, such as {3, 2, 1}.
std::vector<int> Sizes(const ZUN_doubleMatrix& m) { return ToVector(m.GetSizes()); }
// The reference dynamic_cast throws std::bad_cast if the node's definition is not a CPT, so a
// wrong node type fails the test at once instead of returning a null pointer.
ZUN_cpt& Cpt(ZUN_network& net, int h) { return dynamic_cast<ZUN_cpt&>(Def(net, h)); }

// cost(a, b) = 10 a + b over the states of A and B, the states of B reversed
// when asked; state gap of A (when not -1) is a new one holding zeros.
std::vector<double> CostTable(int statesA, int gap, bool swapB) {
    // Values run with A outermost and B's two states inside it; the size-1 cost dimension adds
    // nothing to the count. For example, CostTable(4, 1, false) gives {0, 1, 0, 0, 10, 11, 20,
    // 21}, and with swapB it gives {1, 0, 0, 0, 11, 10, 21, 20}.
    std::vector<double> values;
    for (int i = 0; i < statesA; ++i) {
        // States after the gap shift back by one, so each one keeps the cost of the state it was
        // before the insertion: new state 2 maps to old state 1 and costs 10 or 11.
        const int oldA = gap >= 0 && i > gap ? i - 1 : i;
        // B always has exactly two states here. With swapB, j = 0 reads B's old state 1, which
        // mirrors the reordering {1, 0}.
        for (int j = 0; j < 2; ++j) values.push_back(i == gap ? 0.0 : 10.0 * oldA + (swapB ? 1 - j : j));
    }
    return values;
}

using Entry = std::pair<std::string, std::string>;

// Null values become "<null>" because a std::string cannot be built from a null pointer, and this
// keeps null values comparable with the other entries.
std::vector<Entry> Entries(const ZUN_propertyList& list) {
    std::vector<Entry> entries;
    for (int i = 0; i < list.GetNumberOfProperties(); ++i)
        entries.emplace_back(list.GetPropertyName(i), list.GetPropertyValue(i) ? list.GetPropertyValue(i) : "<null>");
    return entries;
}

// Pairs each documentation item's title with its path, in index order, so both the order and the
// contents can be checked at once.
std::vector<Entry> Entries(const ZUN_documentation& doc) {
    std::vector<Entry> entries;
    for (int i = 0; i < doc.GetCount(); ++i) entries.emplace_back(doc.GetTitle(i), doc.GetPath(i));
    return entries;
}

std::string IdOf(const ZUN_submodelTable& table, int handle) {
    const ZUN_submodel* record = table.GetSubmodel(handle);
    return record != nullptr && record->Header().GetId() != nullptr ? record->Header().GetId() : "<none>";
}

// Checks the count that GetIncludedNodes returns, then gives back the node handles it wrote. A
// wrong count shows up as a failure here rather than as a length mismatch later.
std::vector<int> Included(const ZUN_network& net, int submodel, int expectedCount) {
    ZUN_intArray out;
    EXPECT_EQ(net.Submodels().GetIncludedNodes(submodel, out), expectedCount);
    return ToVector(out);
}

}  // namespace

// The steps below share a single node, so each expectation depends on every call made before it.
TEST(NodeRecord, SubmodelQuestionTypeNameAndDiagnosticFlags) {
    ZUN_network net;
    ZUN_node& node = *net.GetNode(AddCpt(net, "A"));
    const int sub = net.Submodels().CreateSubmodel(kRoot, "Group");
    // The calls in the braced list run left to right. A null id is refused without logging
    // anything, while an unknown id is logged and leaves the node in sub. "Unnamed" is the root's
    // id, which moves the node back to the root.
    ExpectCodes({{"set", node.SetSubmodel(sub), ZUN_OK}, {"null id", node.SetSubmodelById(nullptr), ZUN_OUT_OF_RANGE},
                 {"no log", net.Logger().GetNumberOfErrors(), 0},
                 {"unknown id", node.SetSubmodelById("Nowhere"), ZUN_ILLEGAL_IDENTIFIER},
                 {"logged code", net.Logger().GetLastErrorCode(), ZUN_ILLEGAL_IDENTIFIER},
                 {"kept", node.GetSubmodel(), sub}, {"root by id", node.SetSubmodelById("Unnamed"), ZUN_OK},
                 {"at root", node.GetSubmodel(), kRoot}, {"type null", node.ChangeTypeByName(nullptr), ZUN_WRONG_NODE_TYPE},
                 {"type CPT", node.ChangeTypeByName("CPT"), ZUN_OK}, {"question", node.SetQuestion("Rain?"), ZUN_OK}});
    // All the calls in the list have already run, so this also shows that refusing a null type
    // name did not replace the logged message.
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Unknown submodel");
    EXPECT_STREQ(node.GetQuestion(), "Rain?");
    // Setting a null question clears it, and the getter then returns null rather than an empty
    // string.
    EXPECT_EQ(node.SetQuestion(nullptr), ZUN_OK);
    EXPECT_EQ(node.GetQuestion(), nullptr);

    // Diagnostic type in bits 0-1, ranked bit 2, mandatory bit 3.
    const struct {
        const char* step;
        std::function<void()> change;
        int flags;
    } steps[] = {{"new node: auxiliary", [] {}, 2},
                 {"type 1", [&] { EXPECT_EQ(node.SetDiagType(1), ZUN_OK); }, 1},
                 {"ranked", [&] { node.SetRanked(1); }, 1 | 4},
                 {"mandatory", [&] { node.SetMandatory(1); }, 1 | 4 | 8},
                 {"type 6: only the low two bits", [&] { EXPECT_EQ(node.SetDiagType(6), ZUN_OK); }, 2 | 4 | 8},
                 {"both off", [&] { node.SetRanked(0), node.SetMandatory(0); }, 2},
                 {"ranked twice: one bit", [&] { node.SetRanked(1), node.SetRanked(1); }, 2 | 4}};
    // Every step checks the raw flags and each decoded getter. For example, SetDiagType(6) stores
    // 6 & 3 = 2, so with ranked and mandatory still on, the flags are 2 | 4 | 8 = 14.
    for (const auto& s : steps) {
        s.change();
        EXPECT_EQ(node.GetFlags(), s.flags) << s.step;
        EXPECT_EQ(node.GetDiagType(), s.flags & 3) << s.step;
        // (14 >> 2) & 1 is 1 for the ranked bit; the mandatory bit is (14 >> 3) & 1, also 1.
        EXPECT_EQ(node.IsRanked(), (s.flags >> 2) & 1) << s.step;
        EXPECT_EQ(node.IsMandatory(), (s.flags >> 3) & 1) << s.step;
    }
}

// The steps run in order on the same network, so each expected matrix comes from the one before
// it.
TEST(NodeRecord, CostMatrixFollowsCostParentsAndTheirOutcomes) {
    ZUN_network net;
    // A has three states. B needs two states, since CostTable always builds two B columns.
    const int a = AddCpt(net, "A", 3), b = AddCpt(net, "B"), c = AddCpt(net, "C");
    ZUN_node& child = *net.GetNode(c);
    // Before any cost arc exists, the cost is a single value, which the cost arcs then spread
    // across their parents' dimensions.
    ASSERT_EQ(child.SetCost(std::vector<double>{2.5}), ZUN_OK);
    // Each cost parent's dimension goes before the final size-1 dimension and
    // existing values repeat over the new states; outcome edits of a cost parent
    // edit its dimension; removing a cost arc keeps the slice at state 0.
    const struct {
        const char* what;
        std::function<int()> change;
        std::vector<int> sizes;
        std::vector<double> values;
        int status = ZUN_OK;
    } steps[] = {
        {"cost arc from A", [&] { return net.AddArc(a, c, 1); }, {3, 1}, std::vector<double>(3, 2.5)},
        {"cost arc from B", [&] { return net.AddArc(b, c, 1); }, {3, 2, 1}, std::vector<double>(6, 2.5)},
        {"costs set", [&] { return child.SetCost(CostTable(3, -1, false)); }, {3, 2, 1}, CostTable(3, -1, false)},
        {"outcome inserted at 1 in A: a state of zeros", [&] { return Def(net, a).InsertOutcome(1, "Mid"); },
         {4, 2, 1}, CostTable(4, 1, false)},
        {"B's outcomes swapped", [&] { return Def(net, b).ChangeOrderOfOutcomes(ToIntArray({1, 0})); }, {4, 2, 1},
         CostTable(4, 1, true)},
        {"A's outcome 0 removed", [&] { return Def(net, a).RemoveOutcome(0); }, {3, 2, 1}, {0, 0, 11, 10, 21, 20}},
        {"cost arc from A removed", [&] { return net.RemoveArc(a, c, 1); }, {2, 1}, {0.0, 0.0}},
        {"A is no cost parent: refused", [&] { return child.RemoveCostParent(a); }, {2, 1}, {0.0, 0.0},
         ZUN_OUT_OF_RANGE},
    };
    // The outcome edits trace through CostTable. Removing A's state 0 from {1, 0, 0, 0, 11, 10,
    // 21, 20} leaves {0, 0, 11, 10, 21, 20}. Dropping A's arc then keeps the slice for A's new
    // state 0, the inserted zeros, which gives {0, 0}.
    for (const auto& s : steps) {
        ASSERT_EQ(s.change(), s.status) << s.what;
        EXPECT_EQ(Sizes(child.GetCost()), s.sizes) << s.what;
        EXPECT_EQ(ValuesOf(child.GetCost()), s.values) << s.what;
        // Three dimensions mean both A and B are still cost parents, so only those steps check the
        // parent list.
        if (s.sizes.size() == 3) {
            EXPECT_EQ(ToVector(child.GetCostParents()), (std::vector<int>{a, b})) << s.what;
            EXPECT_TRUE(net.GetNode(a)->HasCostData()) << s.what;  // made for the parent too
        }
    }
}

// Without plate nodes there are no temporal definitions, and no temporal evidence past slice 0.
TEST(NodeTemporal, NodesOutsideThePlate) {
    // Evidence is set on A before any temporal call, so later checks can see whether the refused
    // setters touched it.
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_cpt& cpt = Cpt(net, a);
    ZUN_nodeVal& value = Value(net, a);
    ASSERT_EQ(value.SetEvidence(1), ZUN_OK);
    const std::vector<double> half{0.5, 0.5};
    // out starts non-null, so the test can see the refused lookup write nullptr into it.
    ZUN_nodeDef* out = &cpt;
    double x = 0;
    std::vector<double> likelihoods;
    // The qualified call runs ZUN_nodeDef's own version and bypasses any CPT override; CPT's
    // overloads are checked separately below.
    EXPECT_EQ(cpt.ZUN_nodeDef::GetTemporalDefinition(1, out), ZUN_WRONG_NODE_TYPE);  // no temporal structure
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(cpt.ZUN_nodeDef::GetTemporalDefinition(1), nullptr);
    EXPECT_EQ(cpt.GetTemporalDefinitionMatrix(1), nullptr);
    EXPECT_EQ(cpt.ZUN_nodeDef::SetTemporalDefinition(1, half), ZUN_WRONG_NODE_TYPE);
    EXPECT_EQ(net.FindTemporalStructure(), nullptr);  // asking did not create it
    // Without a temporal structure there is no temporal evidence, even in slice 0;
    // the setters are for plate nodes only and leave the evidence alone.
    ExpectCodes({{"has", value.HasTemporalEvidence(), 0}, {"slice 0", value.IsTemporalEvidence(0), 1},
                 {"read 0", value.GetTemporalEvidence(0), 1}, {"slice 3", value.IsTemporalEvidence(3), 0},
                 {"read 3", value.GetTemporalEvidence(3), ZUN_OUT_OF_RANGE},
                 {"value 3", value.GetTemporalEvidence(3, x), ZUN_OUT_OF_RANGE},
                 {"continuous 0", value.IsTemporalContEvidence(0), 0},
                 {"likelihoods 3", value.GetTemporalEvidence(3, likelihoods), ZUN_OUT_OF_RANGE},
                 {"virtual 0", value.IsTemporalVirtualEvidence(0), 0},
                 {"set outcome", value.SetTemporalEvidence(0, 0), ZUN_WRONG_NODE_TYPE},
                 {"set value", value.SetTemporalEvidence(3, 0.5), ZUN_WRONG_NODE_TYPE},
                 {"set likelihoods", value.SetTemporalEvidence(3, half), ZUN_WRONG_NODE_TYPE},
                 {"clear slice", value.ClearTemporalEvidence(0), ZUN_WRONG_NODE_TYPE},
                 {"clear all", value.ClearAllTemporalEvidence(), ZUN_WRONG_NODE_TYPE},
                 {"plate check", value.CheckTemporalPlate(), ZUN_WRONG_NODE_TYPE},
                 {"untouched", value.GetEvidence(), 1}});
    // With a structure: slice 0 evidence counts, later slices hold none.
    net.GetTemporalStructure();
    // After GetTemporalStructure creates the structure, the base methods refuse with
    // ZUN_OUT_OF_RANGE because A is not in the plate. The CPT's own setters still give
    // ZUN_WRONG_NODE_TYPE for every argument form.
    ExpectCodes({{"base get", cpt.ZUN_nodeDef::GetTemporalDefinition(1, out), ZUN_OUT_OF_RANGE},  // not a plate node
                 {"base set", cpt.ZUN_nodeDef::SetTemporalDefinition(1, half), ZUN_OUT_OF_RANGE},
                 {"set vector", cpt.SetTemporalDefinition(1, half), ZUN_WRONG_NODE_TYPE},
                 {"set matrix", cpt.SetTemporalDefinition(1, *cpt.GetTable()), ZUN_WRONG_NODE_TYPE},
                 {"set array", cpt.SetTemporalDefinition(1, ToDoubleArray(half)), ZUN_WRONG_NODE_TYPE}});
    EXPECT_EQ(cpt.GetTemporalDefinition(1), nullptr);
    // The same evidence that gave no temporal evidence before the structure existed now counts as
    // slice 0 evidence.
    EXPECT_TRUE(value.HasTemporalEvidence());
    EXPECT_FALSE(value.IsTemporalEvidence(2));
    EXPECT_EQ(value.ClearTemporalEvidence(2), ZUN_WRONG_NODE_TYPE);
    // Clearing the ordinary evidence also removes the slice 0 temporal evidence, since that is the
    // only place it was held.
    value.ClearEvidence();
    EXPECT_FALSE(value.HasTemporalEvidence());
}

TEST(NodeDefDependence, ColumnsThatDifferByMoreThanEpsilon) {
    ZUN_network net;
    // P has three states and Q has two. The table below holds 3 × 2 × 2 = 12 values, with C's own
    // states last.
    const int p = AddCpt(net, "P", 3), q = AddCpt(net, "Q");
    // Columns equal over P for each Q: C depends on Q only.
    const int c = AddCpt(net, "C", 2, {p, q}, {0.1, 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.6, 0.1, 0.9, 0.4, 0.6});
    // The distance between the Q columns: sum of squared differences of square roots.
    const double d = std::sqrt(std::pow(std::sqrt(0.1) - std::sqrt(0.4), 2) + std::pow(std::sqrt(0.9) - std::sqrt(0.6), 2));
    // Runs DependsOnParent on the definition of one node and returns the reported flag. The
    // optional status lets the same helper check refusals, where result stays false.
    const auto depends = [&](int definitionOf, int position, double epsilon, int status = ZUN_OK) {
        bool result = false;
        EXPECT_EQ(Cpt(net, definitionOf).DependsOnParent(position, result, epsilon), status);
        return result;
    };
    // The columns for every P state are identical, so P does not count even with zero tolerance.
    EXPECT_FALSE(depends(c, 0, 0.0));
    // Epsilons just below and just above d show that Q counts only when its column distance
    // exceeds epsilon. An exact tie at d is not checked.
    EXPECT_TRUE(depends(c, 1, d * 0.999));
    EXPECT_FALSE(depends(c, 1, d * 1.001));
    // The last dimension is the node's own, not a parent's; a root has no parent position.
    for (const auto& [node, position] : {std::pair{c, 3}, {c, 2}, {c, -1}, {p, 0}})
        depends(node, position, 0.0, ZUN_OUT_OF_RANGE);
    // Only the last P state differs, and only when Q is 1.
    ASSERT_EQ(Cpt(net, c).SetDefinition(std::vector<double>{0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.3, 0.7}),
              ZUN_OK);
    // In the Q = 1 columns, {0.2, 0.8} and {0.3, 0.7} lie about √(0.0101 + 0.0033) ≈ 0.116 apart,
    // which is between 0.01 and 0.2.
    EXPECT_TRUE(depends(c, 0, 0.01));
    EXPECT_FALSE(depends(c, 0, 0.2));
}

// The clone targets a different network, so the test can check which fields carry over and that
// the two values stay independent.
TEST(NodeValCopies, CloneKeepsFlagsIndexingAndMarkWhichChangesReset) {
    ZUN_network net;
    const int a = AddCpt(net, "A"), d = AddCpt(net, "D");
    ZUN_beliefVector& value = Belief(net, a);
    // The value is cleared before the flags and mark are set, so it is those explicit settings,
    // not the network's defaults, that the clone must copy.
    value.ClearValue();
    value.AddIndexingParent(d);
    value.SetFlags(ZUN_VALUE_VALID);
    value.SetValidityMark(0x123456789ull);
    ZUN_network target;
    // The copy belongs to the target network but keeps A's handle from the source.
    const std::unique_ptr<ZUN_nodeVal> copy = value.Clone(&target);
    EXPECT_EQ(copy->GetNetwork(), &target);
    EXPECT_EQ(copy->GetHandle(), a);
    EXPECT_EQ(copy->GetFlags(), ZUN_VALUE_VALID);
    EXPECT_EQ(copy->GetValidityMark(), 0x123456789ull);
    EXPECT_EQ(copy->GetIndexingParents().GetSize(), 1);
    EXPECT_EQ(*copy->GetMatrix(), *value.GetMatrix());
    // Invalidating the original clears both its valid flag and its mark, and leaves the copy
    // valid. The copy therefore does not share this state.
    value.Invalidate();
    EXPECT_FALSE(value.IsValueValid());
    EXPECT_EQ(value.GetValidityMark(), 0u);
    EXPECT_TRUE(copy->IsValueValid());

    // The mark is reset whenever results or evidence change; a refusal changes nothing.
    const std::uint64_t mark = 0xabcdefull;
    // The steps run in order, so the last step calls ClearVirtualEvidence again after virtual
    // evidence is already gone.
    const std::pair<const char*, std::function<int()>> steps[] = {
        {"ClearValue", [&] { return value.ClearValue(); }},
        {"SetEvidence", [&] { return value.SetEvidence(1); }},
        {"ClearEvidence", [&] { return value.ClearEvidence(); }},
        {"SetPropagatedEvidence", [&] { return value.SetPropagatedEvidence(0); }},
        {"ClearPropagatedEvidence", [&] { return value.ClearPropagatedEvidence(); }},
        {"SetVirtualEvidence", [&] { return value.SetVirtualEvidence(std::vector<double>{0.3, 0.7}); }},
        {"ClearVirtualEvidence", [&] { return value.ClearVirtualEvidence(); }},
        {"ClearVirtualEvidence refused", [&] { return value.ClearVirtualEvidence(); }}};
    // The mark is set again before every step, so a mark of zero afterwards can only come from
    // that step.
    for (const auto& [what, run] : steps) {
        value.SetValidityMark(mark);
        // A step counts as a refusal when its label says so. A refusal must return ZUN_NO_ITEM and
        // leave the mark unchanged.
        const bool refused = std::string(what).find("refused") != std::string::npos;
        EXPECT_EQ(run(), refused ? ZUN_NO_ITEM : ZUN_OK) << what;
        EXPECT_EQ(value.GetValidityMark(), refused ? mark : 0u) << what;
    }
}

// The list keeps insertion order. Setting an existing name again replaces its value and moves it
// to the end.
TEST(PropertyList, OrderUniquenessRefusalsAndIntegerValues) {
    ZUN_propertyList list;
    ExpectCodes({{"find in empty", list.FindProperty("a"), ZUN_OUT_OF_RANGE},
                 {"find null", list.FindProperty(nullptr), ZUN_OUT_OF_RANGE},
                 {"set a", list.SetProperty("a", "1"), ZUN_OK},
                 {"set b", list.SetProperty("b", "2"), ZUN_OK},
                 {"set a again", list.SetProperty("a", "3"), ZUN_OK},  // moves a to the end
                 {"find a", list.FindProperty("a"), 1},
                 {"find A", list.FindProperty("A"), ZUN_OUT_OF_RANGE},  // case-sensitive
                 {"blank", list.SetProperty("has blank", "x"), ZUN_OUT_OF_RANGE},
                 {"empty", list.SetProperty("", "x"), ZUN_OUT_OF_RANGE},
                 {"null", list.SetProperty(nullptr, "x"), ZUN_OUT_OF_RANGE},
                 {"digit", list.SetProperty("2nd", "x"), ZUN_OUT_OF_RANGE}});
    // "a" was set before "b" but now comes after it, because it was set again with "3".
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", "2"}, {"a", "3"}}));
    // Index 2 equals the count of two and is refused along with -1, so SetValue only reaches
    // existing entries.
    ExpectCodes({{"value 0", list.SetValue(0, "20"), ZUN_OK},
                 {"value 2", list.SetValue(2, "x"), ZUN_OUT_OF_RANGE},
                 {"value -1", list.SetValue(-1, "x"), ZUN_OUT_OF_RANGE},
                 {"delete 5", list.DeleteProperty(5), ZUN_OUT_OF_RANGE},
                 {"delete 1", list.DeleteProperty(1), ZUN_OK}});
    EXPECT_EQ(Entries(list), (std::vector<Entry>{{"b", "20"}}));
    // An index past the end or below zero gives null for both the name and the value.
    EXPECT_EQ(list.GetPropertyName(1), nullptr);
    EXPECT_EQ(list.GetPropertyValue(-1), nullptr);
    EXPECT_EQ(list.SetProperty("c", nullptr), ZUN_OK);  // a null value is kept as null
    // The copy is built before Flush and keeps both entries, so flushing the original does not
    // reach it.
    ZUN_propertyList copy(list);
    list.Flush();
    EXPECT_EQ(list.GetNumberOfProperties(), 0);
    EXPECT_EQ(Entries(copy), (std::vector<Entry>{{"b", "20"}, {"c", "<null>"}}));

    // Integer values: the whole text must be a number (strtol takes the empty text as 0).
    const std::pair<const char*, int> values[] = {{"12", 12}, {"-7", -7}, {"12a", 99}, {"", 0}, {" 5", 5},
                                                  {"5 ", 99}, {"1.5", 99}, {nullptr, 99}};
    // Each text gets a fresh name, p0, p1 and so on, built from the growing count, so no entry
    // replaces another.
    ZUN_propertyList ints;
    // A leading blank is accepted, as strtol skips it, but trailing text, a decimal point or a
    // null value falls back to the default 99.
    for (const auto& [text, expected] : values) {
        const std::string name = "p" + std::to_string(ints.GetNumberOfProperties());
        ints.SetProperty(name.c_str(), text);
        EXPECT_EQ(ints.GetPropertyInt(name.c_str(), 99), expected) << (text ? text : "<null>");
    }
    // A missing, empty or null name also gives the default, without any error code.
    EXPECT_EQ(ints.GetPropertyInt("absent", 99), 99);
    EXPECT_EQ(ints.GetPropertyInt("", 42), 42);
    EXPECT_EQ(ints.GetPropertyInt(nullptr, 42), 42);
}

// Items keep their insertion order. The index passed to Insert may range from 0 up to the current
// count.
TEST(Documentation, ItemsInOrderWithBadIndices) {
    ZUN_documentation doc;
    ExpectCodes({{"add", doc.Add("Manual", "http://x/manual"), ZUN_OK},
                 {"add same title", doc.Add("Manual", "file:///second"), ZUN_OK},  // titles need not be unique
                 {"insert 0", doc.Insert(0, "Intro", "intro.txt"), ZUN_OK},
                 {"insert at count", doc.Insert(3, "Last", "last.txt"), ZUN_OK},  // appends
                 {"insert 5", doc.Insert(5, "Beyond", "x"), ZUN_OUT_OF_RANGE},
                 {"insert -1", doc.Insert(-1, "Before", "x"), ZUN_OUT_OF_RANGE}});
    // After the adds and inserts there are four items, so the earlier Insert(5, ...) was one past
    // the allowed end.
    EXPECT_EQ(Entries(doc), (std::vector<Entry>{{"Intro", "intro.txt"}, {"Manual", "http://x/manual"},
                                                {"Manual", "file:///second"}, {"Last", "last.txt"}}));
    // FindTitle returns the first match, index 1, of the two "Manual" items. A lookup with
    // different case is not a match.
    ExpectCodes({{"find", doc.FindTitle("Manual"), 1},
                 {"find lower", doc.FindTitle("manual"), ZUN_OUT_OF_RANGE},
                 {"find null", doc.FindTitle(nullptr), ZUN_OUT_OF_RANGE},
                 {"title 3", doc.SetTitle(3, "Final"), ZUN_OK},
                 {"path 3", doc.SetPath(3, "final.txt"), ZUN_OK},
                 {"title 4", doc.SetTitle(4, "x"), ZUN_OUT_OF_RANGE},
                 {"path -1", doc.SetPath(-1, "x"), ZUN_OUT_OF_RANGE},
                 {"delete 1", doc.Delete(1), ZUN_OK},
                 {"delete 3", doc.Delete(3), ZUN_OUT_OF_RANGE}});
    // Deleting index 1 shifts the second "Manual" down to index 1. With three items left, index 3
    // is out of range.
    EXPECT_EQ(Entries(doc),
              (std::vector<Entry>{{"Intro", "intro.txt"}, {"Manual", "file:///second"}, {"Final", "final.txt"}}));
    // Reading past the end returns null rather than a code.
    EXPECT_EQ(doc.GetTitle(3), nullptr);
    doc.Flush();
    EXPECT_EQ(doc.GetCount(), 0);
}

// kUnset marks fields that FillUnset may fill. A fresh object starts with zeros in the centre, in
// the two fields after it and in the eleventh field.
TEST(VisualAttributes, InitialValuesAndFillUnset) {
    const int u = kUnset;
    ZUN_visualAttributes own;
    EXPECT_EQ(Fields(own), (std::vector<int>{0, 0, 0, 0, u, u, u, u, u, u, 0, u, u}));
    ZUN_visualAttributes defaults{500, 600, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 1, 0xbb0000, 1, 120, 80};
    own.centerX = 10, own.height = 50, own.color = 0x123456, own.fontColor = 0x00ff00, own.barChartHeight = 7;
    // The third field, still 0, takes the default 76. The values that were set explicitly, such as
    // 50, the colours and 7, are kept.
    EXPECT_EQ(own.FillUnset(defaults), ZUN_OK);
    // The centre is never touched; the bar chart flag is always taken, even back to off.
    EXPECT_EQ(Fields(own), (std::vector<int>{10, 0, 76, 50, 0x123456, 0xbbbbbb, 1, 0x00ff00, 1, 0xbb0000, 1, 120, 7}));
    // Running it again with the flag off in the defaults turns the flag off, even though it was
    // set by the earlier fill.
    defaults.barChartShown = 0;
    own.FillUnset(defaults);
    EXPECT_EQ(own.barChartShown, 0);
}

// A network's table starts with only the root, and new nodes are placed in it.
TEST(SubmodelTable, DefaultsOfANetworkAndOfAFreshTable) {
    ZUN_network net;
    const ZUN_submodelTable& table = net.Submodels();
    ExpectCodes({{"count", table.GetSubmodelCount(), 1}, {"slots", table.GetSlotCount(), 1},
                 {"first", table.GetFirstSubmodel(), kRoot}, {"next", table.GetNextSubmodel(kRoot), ZUN_OUT_OF_RANGE},
                 {"root parent", table.GetParent(kRoot), -8888},
                 {"background", table.GetSubmodel(kRoot)->GetBackgroundColor(), 0xffffff},
                 {"node's submodel", net.GetNode(AddCpt(net, "A"))->GetSubmodel(), kRoot}});
    // The root is named like the network: its header is the network's header.
    EXPECT_EQ(IdOf(table, kRoot), "Unnamed");
    EXPECT_STREQ(table.GetSubmodel(kRoot)->Header().GetName(), "Unnamed");
    // The addresses match, so renaming the network also renames the root.
    EXPECT_EQ(&net.Header(), &table.GetSubmodel(kRoot)->Header());

    // A table with no network owns its root header and gives the root its own id.
    ZUN_submodelTable fresh(nullptr);
    EXPECT_EQ(IdOf(fresh, kRoot), "Sub0");
    const int u = kUnset;
    EXPECT_EQ(Fields(fresh.GetSubmodel(kRoot)->ScreenAttributes()),
              (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 3, 0xbb0000, 0, u, u}));
    // The node defaults differ from the root's screen attributes only in the ninth field.
    EXPECT_EQ(Fields(fresh.NodeDefaults()), (std::vector<int>{0, 0, 76, 36, 0xf7f6e5, 0xbbbbbb, 1, 0, 1, 0xbb0000, 0, u, u}));
    // A new submodel is drawn with the submodel defaults (a copy of the root's);
    // changed defaults reach only submodels made afterwards.
    const ZUN_submodel* created = fresh.GetSubmodel(fresh.CreateSubmodel(kRoot, "Group"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Fields(created->ScreenAttributes()), Fields(fresh.GetSubmodel(kRoot)->ScreenAttributes()));
    EXPECT_STREQ(created->Header().GetName(), "Group");
    EXPECT_TRUE(created->ScreenComments().empty());
    // Editing the submodel defaults affects only the submodel created on the next line. The one
    // created earlier keeps its colour.
    fresh.SubmodelDefaults().color = 0x123456;
    EXPECT_EQ(fresh.GetSubmodel(fresh.CreateSubmodel(kRoot, nullptr))->ScreenAttributes().color, 0x123456);
    EXPECT_EQ(created->ScreenAttributes().color, 0xf7f6e5);
}

// Submodel handles are slot indices with bit 0x8000 added. Slot-form calls return bare indices,
// and handle-form calls accept either form.
TEST(SubmodelTable, SlotFormsQueriesAndBadInput) {
    // The handle bit is cleared on input and set on output; the slot forms work without it.
    ZUN_submodelTable table(nullptr);
    // Slot 0 given without the bit is accepted as the root. The child gets slot 1, returned as
    // handle 0x8001.
    const int s = table.CreateSubmodel(0, "Child");  // the root given as a bare slot
    EXPECT_EQ(table.GetSubmodel(1), table.GetSubmodel(0x8001));
    ZUN_intArray out = ToIntArray({77});
    // The list runs left to right, so by "count" there are three submodels. The slot count of 9
    // exceeds them, which shows that slots are allocated ahead of use. An id that is already
    // taken, here the root's, is refused.
    ExpectCodes({{"created", s, 0x8001}, {"parent", table.GetParent(1), kRoot}, {"parent slot", table.GetParentSlot(s), 0},
                 {"find slot", table.FindSubmodelSlot("Child"), 1}, {"find", table.FindSubmodel("Child"), 0x8001},
                 {"first slot", table.GetFirstSubmodelSlot(), 0}, {"next slot", table.GetNextSubmodelSlot(0), 1},
                 {"next", table.GetNextSubmodel(kRoot), 0x8001},
                 {"create slot", table.CreateSubmodelSlot(1, "Grandchild"), 2},
                 {"its parent", table.GetParentSlot(2), 1}, {"root's parent", table.GetParentSlot(0), -8888},
                 // Bad, free and out-of-range handles and duplicate ids also come up in the random edits.
                 {"root's id", table.CreateSubmodel(kRoot, "Sub0"), ZUN_OUT_OF_RANGE},
                 {"count", table.GetSubmodelCount(), 3}, {"slots", table.GetSlotCount(), 9},
                 {"find null", table.FindSubmodel(nullptr), ZUN_OUT_OF_RANGE},
                 {"case-sensitive", table.FindSubmodel("child"), ZUN_OUT_OF_RANGE},
                 {"exists null", table.IdExists(nullptr), 0}, {"parent -5", table.GetParent(-5), ZUN_OUT_OF_RANGE},
                 {"next of free", table.GetNextSubmodel(0x8003), ZUN_OUT_OF_RANGE},
                 {"next at end", table.GetNextSubmodel(0x8002), ZUN_OUT_OF_RANGE},
                 {"included of free", table.GetIncludedSubmodels(0x8005, out), ZUN_OUT_OF_RANGE},
                 {"nodes of -1", table.GetIncludedNodes(-1, out), ZUN_OUT_OF_RANGE},
                 {"root as bare slot", table.DeleteSubmodel(0), ZUN_OUT_OF_RANGE}});
    // A negative handle or one past the slots gives null instead of a code.
    EXPECT_EQ(table.GetSubmodel(-2), nullptr);
    EXPECT_EQ(table.GetSubmodel(0x8000 + 100), nullptr);
    // None of the refused queries wrote to out, so it still holds the seeded 77.
    EXPECT_EQ(ToVector(out), std::vector<int>{77});
    EXPECT_EQ(table.GetSubmodelCount(), 3);
}

// The tree is root, Outer, Inner, then Deep and Sibling under Inner, with nodes placed at several
// levels.
TEST(SubmodelTable, DeletingMovesChildSubmodelsAndNodesToTheParent) {
    ZUN_network net;
    ZUN_submodelTable& table = net.Submodels();
    const int outer = table.CreateSubmodel(kRoot, "Outer"), inner = table.CreateSubmodel(outer, "Inner");
    const int deep = table.CreateSubmodel(inner, "Deep"), sibling = table.CreateSubmodel(inner, "Sibling");
    const int n0 = AddCpt(net, "N0"), n1 = AddCpt(net, "N1"), n2 = AddCpt(net, "N2"), n3 = AddCpt(net, "N3");
    // AllOk lets the four placements be checked together before the deletion that depends on them.
    ASSERT_TRUE(AllOk({net.GetNode(n0)->SetSubmodel(inner), net.GetNode(n1)->SetSubmodel(outer),
                       net.GetNode(n2)->SetSubmodel(inner & ~0x8000),  // a bare slot index: the same submodel
                       net.GetNode(n3)->SetSubmodel(deep)}));
    // n2 was placed using the bare slot index, but it is listed with n0 as a member of inner.
    EXPECT_EQ(Included(net, inner, 2), (std::vector<int>{n0, n2}));

    // Deleting inner moves its child submodels and its own nodes one level up to outer.
    ASSERT_EQ(table.DeleteSubmodel(inner), ZUN_OK);
    ExpectCodes({{"deep", table.GetParent(deep), outer}, {"sibling", table.GetParent(sibling), outer},
                 {"n0", table.SlotOf(net.GetNode(n0)->GetSubmodel()), table.SlotOf(outer)},
                 {"n2", table.SlotOf(net.GetNode(n2)->GetSubmodel()), table.SlotOf(outer)}});
    // n3 stays in deep, because only nodes directly in the deleted submodel move.
    EXPECT_EQ(net.GetNode(n3)->GetSubmodel(), deep) << "nodes further down stay where they are";
    ZUN_intArray children;
    EXPECT_EQ(table.GetIncludedSubmodels(outer, children), 2);
    EXPECT_EQ(ToVector(children), (std::vector<int>{deep, sibling}));
    // Outer's nodes are listed in handle order, n0, n1, n2, not in the order they arrived.
    EXPECT_EQ(Included(net, outer, 3), (std::vector<int>{n0, n1, n2}));

    // The network's forwarders reach the same table.
    ZUN_intArray rootNodes;
    // After inner is gone there are four submodels. Putting outer under its own descendant deep is
    // refused. Deleting outer then lifts n1 and deep to the root, and the next new submodel reuses
    // outer's freed handle.
    ExpectCodes({{"count", net.GetSubmodelCount(), 4}, {"find", net.FindSubmodel("Deep"), deep},
                 {"parent", net.GetSubmodelParent(deep), outer},
                 {"under its child", net.SetSubmodelParent(outer, deep), ZUN_OUT_OF_RANGE},
                 {"root", net.DeleteSubmodel(kRoot), ZUN_OUT_OF_RANGE}, {"delete", net.DeleteSubmodel(outer), ZUN_OK},
                 {"node up", net.GetNode(n1)->GetSubmodel(), kRoot}, {"moved up", net.GetSubmodelParent(deep), kRoot},
                 {"root nodes", net.GetIncludedNodes(kRoot, rootNodes), 3},
                 {"freed slot reused", net.CreateSubmodel(kRoot, nullptr), outer}});

    // Nodes refuse free and bad submodels.
    ZUN_node& node = *net.GetNode(n1);
    // box is a real submodel, so the steps after it can show a node moving in and then being moved
    // out by a deletion.
    const int box = net.CreateSubmodel(kRoot, "Box");
    // The node stays at the root after each refusal. Deleting box puts its node back at the root,
    // and box's handle then counts as free.
    ExpectCodes({{"free slot", node.SetSubmodel(0x8000 + 9), ZUN_OUT_OF_RANGE},
                 {"negative", node.SetSubmodel(-1), ZUN_OUT_OF_RANGE}, {"kept", node.GetSubmodel(), kRoot},
                 {"by id", node.SetSubmodelById("Box"), ZUN_OK}, {"in box", node.GetSubmodel(), box},
                 {"delete box", net.DeleteSubmodel(box), ZUN_OK}, {"back at root", node.GetSubmodel(), kRoot},
                 {"deleted is free", node.SetSubmodel(box), ZUN_OUT_OF_RANGE}});
}

// GetSubmodelsInOrder lists slots by depth, and within each depth by parent in the order the
// parents were listed.
TEST(SubmodelTable, LevelOrderOfAHandBuiltTree) {
    // Slots: 1 under 0, 2 under 1, 3 under 0, 4 under 2, 5 under 3, 6 under 1.
    ZUN_submodelTable table(nullptr);
    for (const auto& [parent, id] : {std::pair{0, "S1"}, {1, "S2"}, {0, "S3"}, {2, "S4"}, {3, "S5"}, {1, "S6"}})
        ASSERT_GE(table.CreateSubmodelSlot(parent, id), 0);
    // order is seeded with 99, so the exact match below shows the call replaces its contents
    // instead of appending.
    ZUN_intArray order = ToIntArray({99});
    table.GetSubmodelsInOrder(order);
    // Level 0: 0; level 1: 1, 3; level 2: children of 1 (2, 6) then of 3 (5); level 3: 4.
    EXPECT_EQ(ToVector(order), (std::vector<int>{0, 1, 3, 2, 6, 5, 4}));
    // After slot 1 moves under slot 5, the depths are: 3 at depth 1, 5 at 2, 1 at 3, 2 and 6 at 4,
    // and 4 at 5. This gives the order {0, 3, 5, 1, 2, 6, 4}.
    ASSERT_EQ(table.SetSubmodel(1, 5), ZUN_OK);  // moving 1 under 5: the order follows the new depths
    table.GetSubmodelsInOrder(order);
    EXPECT_EQ(ToVector(order), (std::vector<int>{0, 3, 5, 1, 2, 6, 4}));
}
