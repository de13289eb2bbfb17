// Multi-attribute utility definitions: the expression texts and their codes,
// weights and expressions kept right across parent, outcome and order edits
// (against a dense reference keyed by outcome ids), and the combination of
// the parents' expected utilities.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "defs/expectedUtility.h"
#include "defs/mau.h"
#include "defs_test_util.h"
#include "expr/expression.h"
#include "expr/parser.h"
#include "expr/visitors.h"

using namespace defs_test;

namespace {

ZUN_mau& MauOf(ZUN_network& net, int h) { return DefinitionOf<ZUN_mau>(net, h); }

std::vector<std::string> ExpressionsOf(ZUN_network& net, int h) {
    std::vector<std::string> texts;
    EXPECT_EQ(ZUN_OK, MauOf(net, h).GetExpressions(texts));
    return texts;
}

// The parser's own report for a text, as SetExpressions quotes it.
std::string ParseReport(int index, const std::string& text) {
    int position = 0;
    std::string message;
    EXPECT_EQ(nullptr, ParseExpression(text.c_str(), &position, &message));
    return "Can't parse expression at index " + std::to_string(index) + ", error at position " +
           std::to_string(position) + ": " + message;
}

}  // namespace

TEST(MauDefinition, NodesArcRuleAndTypeChange) {
    ZUN_network net;
    const int c = AddNodeOf(net, ZUN_CPT, "C");
    const int u = AddNodeOf(net, ZUN_TABLE, "U");
    const int m = AddNodeOf(net, ZUN_MAU, "M");
    const int d = AddNodeOf(net, ZUN_LIST, "D");
    EXPECT_EQ(ZUN_MAUEXPECTEDUTILITY, net.GetNode(m)->GetValue()->GetType());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.GetNode(m)->GetDefinition()->GetNumberOfOutcomes());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.GetNode(m)->GetDefinition()->GetSize());
    // Chance parents are refused by the arc rule, decisions and utilities taken.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.AddArc(c, m));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.AddArc(m, c));
    EXPECT_FALSE(IsArcAllowed(ZUN_EQUATION, ZUN_MAU));
    EXPECT_EQ(ZUN_OK, net.AddArc(u, m));
    EXPECT_EQ(ZUN_OK, net.AddArc(d, m));
    EXPECT_EQ((std::vector<int>{2, 1}), Sizes(net, m));
    // A CPT retyped to MAU keeps its decision parent and loses its chance parent.
    const int x = AddNodeOf(net, ZUN_CPT, "X");
    ASSERT_EQ(ZUN_OK, net.AddArc(c, x));
    ASSERT_EQ(ZUN_OK, net.AddArc(d, x));
    ASSERT_EQ(ZUN_OK, net.GetNode(x)->ChangeType(ZUN_MAU));
    EXPECT_EQ(ZUN_MAU, net.GetNode(x)->GetDefinition()->GetType());
    EXPECT_EQ((std::vector<std::string>{"D"}), ParentIds(net, x));
    EXPECT_EQ((std::vector<int>{2}), Sizes(net, x));
    ASSERT_EQ(ZUN_OK, net.AddArc(u, x));
    EXPECT_EQ((std::vector<double>{1.0, 1.0}), Table(net, x));
    ASSERT_EQ(ZUN_OK, net.RemoveArc(u, x));
    ASSERT_EQ(ZUN_OK, net.RemoveArc(d, x));
    ASSERT_EQ(ZUN_OK, net.AddArc(m, x));
    EXPECT_EQ((std::vector<double>{1.0}), Table(net, x));
    // A copy of the network copies weights and expressions.
    ASSERT_EQ(ZUN_OK, MauOf(net, x).SetExpressions({"M*2"}, nullptr));
    ZUN_network copy(net);
    EXPECT_EQ((std::vector<std::string>{"M*2"}), ExpressionsOf(copy, x));
}

TEST(MauDefinition, SetExpressionsTextsAndCodes) {
    ZUN_network net;
    const int d = AddNodeOf(net, ZUN_LIST, "D");
    AddNodeOf(net, ZUN_CPT, "C");
    const int u1 = AddNodeOf(net, ZUN_TABLE, "U1");
    AddNodeOf(net, ZUN_TABLE, "U2");
    const int m = AddNodeOf(net, ZUN_MAU, "M");
    const int below = AddNodeOf(net, ZUN_MAU, "Below");
    ASSERT_EQ(ZUN_OK, net.AddArc(d, m));
    ASSERT_EQ(ZUN_OK, net.AddArc(u1, m));
    ASSERT_EQ(ZUN_OK, net.AddArc(m, below));
    ZUN_mau& mau = MauOf(net, m);
    const std::vector<double> weights = {0.25, 0.75};
    ASSERT_EQ(ZUN_OK, mau.SetDefinition(weights));

    struct Row {
        std::vector<std::string> texts;
        int status;
        std::string message;
    };
    const std::string invalid1 = "Invalid expression at index 1: ";
    const std::vector<Row> refused = {
        {{"U1"}, ZUN_OUT_OF_RANGE, "Wrong vector size"},
        {{"U1", "U2", "U1"}, ZUN_OUT_OF_RANGE, "Wrong vector size"},
        {{"U1+", "U2"}, ZUN_OUT_OF_RANGE, ParseReport(0, "U1+")},
        {{"U1", "(U2"}, ZUN_OUT_OF_RANGE, ParseReport(1, "(U2")},
        {{"U1", "M+U2"}, ZUN_GENERAL_ERROR, invalid1 + "self-references not allowed"},
        {{"C", "U1"}, ZUN_GENERAL_ERROR,
         "Invalid expression at index 0: only non-descendant utility/ALU/MAU nodes are allowed"},
        {{"U1", "Below"}, ZUN_GENERAL_ERROR, invalid1 + "only non-descendant utility/ALU/MAU nodes are allowed"},
        {{"U1", "D"}, ZUN_GENERAL_ERROR, invalid1 + "only non-descendant utility/ALU/MAU nodes are allowed"},
        {{"U1", "Z+U2"}, ZUN_GENERAL_ERROR, invalid1 + "unknown identifier"},
        {{"U1", "U2+Normal(0,1)"}, ZUN_GENERAL_ERROR, invalid1 + "Random number generators not allowed"},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.message);
        std::string error;
        EXPECT_EQ(row.status, mau.SetExpressions(row.texts, &error));
        EXPECT_EQ(row.message, error);
        EXPECT_EQ(row.status, mau.SetExpressions(row.texts, nullptr));
        // Nothing changed.
        EXPECT_EQ(nullptr, mau.GetExpressionTable());
        EXPECT_EQ((std::vector<std::string>{"D", "U1"}), ParentIds(net, m));
        EXPECT_EQ(weights, ValuesOf(*mau.GetTable()));
    }

    std::vector<std::string> texts;
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, mau.GetExpressions(texts));
    // Accepted: the attribute parents become exactly the named nodes.
    ASSERT_EQ(ZUN_OK, mau.SetExpressions({"U2*2", "U2-1"}, nullptr));
    EXPECT_EQ((std::vector<std::string>{"D", "U2"}), ParentIds(net, m));
    EXPECT_EQ((std::vector<std::string>{"U2*2", "U2-1"}), ExpressionsOf(net, m));
    // A table of another shape is refused.
    ZUN_mauExpressionTable wrong;
    wrong.Resize(ToIntArray({3}));
    std::string error;
    EXPECT_EQ(ZUN_OUT_OF_RANGE, mau.SetExpressions(&wrong, &error));
    EXPECT_EQ("Wrong matrix dimensions", error);
    // An empty vector removes the expressions and keeps the parents.
    ASSERT_EQ(ZUN_OK, mau.SetExpressions(std::vector<std::string>{}, nullptr));
    EXPECT_EQ(nullptr, mau.GetExpressionTable());
    EXPECT_EQ((std::vector<std::string>{"D", "U2"}), ParentIds(net, m));
}

TEST(MauDefinition, NamedNodesBecomeParentsInByteOrder) {
    ZUN_network net;
    for (const char* id : {"b", "a_", "B", "Z9"}) AddNodeOf(net, ZUN_TABLE, id);
    const int m = AddNodeOf(net, ZUN_MAU, "M");
    ASSERT_EQ(ZUN_OK, net.AddArc(net.FindNode("Z9"), m));
    ASSERT_EQ(ZUN_OK, MauOf(net, m).SetExpressions({"b*a_+B-b"}, nullptr));
    EXPECT_EQ((std::vector<std::string>{"B", "a_", "b"}), ParentIds(net, m));
    // Set as given: adding the arcs appended no terms.
    EXPECT_EQ((std::vector<std::string>{"b*a_+B-b"}), ExpressionsOf(net, m));
    // A rename reaches the expression; removing a named parent leaves the sum
    // of the other names it used, in sorted order.
    ASSERT_EQ(ZUN_OK, net.GetNode(net.FindNode("b"))->Header().SetId("c"));
    EXPECT_EQ((std::vector<std::string>{"c*a_+B-c"}), ExpressionsOf(net, m));
    ASSERT_EQ(ZUN_OK, net.RemoveArc(net.FindNode("a_"), m));
    EXPECT_EQ((std::vector<std::string>{"B+c"}), ExpressionsOf(net, m));
    // A new attribute parent is added to every expression.
    ASSERT_EQ(ZUN_OK, net.AddArc(net.FindNode("Z9"), m));
    EXPECT_EQ((std::vector<std::string>{"B+c+Z9"}), ExpressionsOf(net, m));
}

namespace {

// Weights and linear expressions of a MAU node keyed by the decision
// parents' outcome ids (and the attribute id), so that no edit of order
// changes a key: what every edit must do to them, written independently of
// the definition's layout.
class DenseReference {
public:
    using Key = std::map<std::string, std::string>;  // decision id -> outcome id
    using Terms = std::map<std::string, double>;     // attribute id -> weight or coefficient
    using Cells = std::map<Key, Terms>;

    DenseReference(ZUN_network& net, int mau) : net_(net), mau_(mau) {}

    // Every combination of the current decision parents' outcome ids.
    std::vector<Key> Keys() const {
        std::vector<Key> keys(1);
        for (const std::string& d : decisions_) {
            std::vector<Key> longer;
            for (const Key& key : keys)
                for (const std::string& o : Outcomes(d)) {
                    longer.push_back(key);
                    longer.back()[d] = o;
                }
            keys = longer;
        }
        return keys;
    }

    void AddAttribute(const std::string& a) {
        attributes_.insert(a);
        for (const Key& key : Keys()) weights_[key][a] = 1.0;
        for (auto& [key, linear] : expressions_) linear[a] += 1.0;
    }
    // A cell naming a removed attribute becomes the sum of its other names.
    void RemoveAttribute(const std::string& a) {
        attributes_.erase(a);
        for (auto& [key, terms] : weights_) terms.erase(a);
        for (auto& [key, linear] : expressions_) {
            if (linear.count(a) == 0) continue;
            linear.erase(a);
            for (auto& [name, coefficient] : linear) coefficient = 1.0;
        }
    }
    // Before the arc is added: the outcomes are read from the network.
    void AddDecision(const std::string& d) {
        for (Cells* cells : {&weights_, &expressions_}) {
            Cells spread;
            for (const auto& [key, terms] : *cells)
                for (const std::string& o : Outcomes(d)) {
                    Key k = key;
                    k[d] = o;
                    spread[k] = terms;
                }
            *cells = spread;
        }
        decisions_.push_back(d);
    }
    // Keeps the entries of the given choice.
    void RemoveDecision(const std::string& d, const std::string& kept) {
        Keep(d, [&](const std::string& o) { return o == kept; }, true);
        decisions_.erase(std::find(decisions_.begin(), decisions_.end(), d));
        DisconnectUnnamed();
    }
    // After the outcome is in the network.
    void AddOutcome(const std::string& d, const std::string& o) {
        for (const Key& key : Keys()) {
            if (key.at(d) != o) continue;
            for (const std::string& a : attributes_) weights_[key][a] = 1.0;
            if (!expressions_.empty()) expressions_[key] = weights_[key];  // the sum of the attributes
        }
    }
    void RemoveOutcome(const std::string& d, const std::string& o) {
        Keep(d, [&](const std::string& p) { return p != o; }, false);
        DisconnectUnnamed();
    }
    // Distinct weights 0.5, 1.5, ... in the definition's flat order, recorded
    // by the keys the layout gives them.
    void SetDistinctWeights() {
        ZUN_mau& mau = MauOf(net_, mau_);
        ZUN_intArray decisions, attributes, coordinates;
        mau.GetDecisionParents(decisions);
        mau.GetAttributeParents(attributes);
        std::vector<double> values;
        for (int i = 0; i < mau.GetTable()->GetSize(); ++i) {
            values.push_back(i + 0.5);
            mau.GetTable()->IndexToCoordinates(i, coordinates);
            const std::string a = net_.GetNode(attributes[coordinates[decisions.GetSize()]])->GetId();
            weights_[KeyAt(decisions, coordinates)][a] = i + 0.5;
        }
        ASSERT_EQ(ZUN_OK, mau.SetDefinition(values));
    }
    void SetExpression(const Key& key, const Terms& linear) { expressions_[key] = linear; }
    // SetExpressions took the attribute arcs away and back: weights 1.0.
    void ResetAttributes(const std::set<std::string>& named) {
        attributes_ = named;
        weights_.clear();
        for (const Key& key : Keys())
            for (const std::string& a : named) weights_[key][a] = 1.0;
    }

    // The definition against the reference: every weight and, at distinct
    // values of the attributes, every expression.
    void Check(const std::string& step) const {
        SCOPED_TRACE(step);
        const ZUN_mau& mau = MauOf(net_, mau_);
        ZUN_intArray decisionParents, attributeParents;
        mau.GetDecisionParents(decisionParents);
        mau.GetAttributeParents(attributeParents);
        std::set<std::string> attributes;
        for (int h : attributeParents) attributes.insert(net_.GetNode(h)->GetId());
        ASSERT_EQ(attributes_, attributes);
        const ZUN_doubleMatrix& weights = *mau.GetTable();
        const std::vector<Key> keys = Keys();
        const int perKey = static_cast<int>(attributes_.size());
        ASSERT_EQ(perKey == 0 && decisions_.empty() ? 0 : static_cast<int>(keys.size()) * std::max(perKey, 1),
                  weights.GetSize());
        ZUN_intArray coordinates;
        for (int i = 0; i < weights.GetSize() && perKey > 0; ++i) {
            weights.IndexToCoordinates(i, coordinates);
            const Key key = KeyAt(decisionParents, coordinates);
            const std::string a = net_.GetNode(attributeParents[coordinates[decisionParents.GetSize()]])->GetId();
            EXPECT_EQ(weights_.at(key).at(a), weights[i]) << a;
        }
        const ZUN_mauExpressionTable* table = mau.GetExpressionTable();
        ASSERT_EQ(expressions_.empty(), table == nullptr);
        if (table == nullptr) return;
        ASSERT_EQ(static_cast<int>(keys.size()), table->GetCellCount());
        for (int i = 0; i < table->GetCellCount(); ++i) {
            ZUN_intArray c;
            for (int d = 0, rest = i; d < table->GetSizes().GetSize(); ++d) {
                c.Add(rest / table->GetStrides()[d]);
                rest %= table->GetStrides()[d];
            }
            std::unique_ptr<ZUN_expression> cell(table->GetCell(i)->Clone());
            double expected = 0.0;
            for (const auto& [name, coefficient] : expressions_.at(KeyAt(decisionParents, c)))
                expected += coefficient * ValueOf(name);
            for (const std::string& a : attributes_) SetVariableValue(*cell, a, ValueOf(a));
            EXPECT_DOUBLE_EQ(expected, EvaluateArgument(cell.get(), nullptr)) << "cell " << i;
        }
    }

private:
    std::vector<std::string> Outcomes(const std::string& d) const {
        return Ids(*net_.GetNode(net_.FindNode(d.c_str()))->GetDefinition());
    }
    Key KeyAt(const ZUN_intArray& decisions, const ZUN_intArray& coordinates) const {
        Key key;
        for (int k = 0; k < decisions.GetSize(); ++k) {
            const std::string d = net_.GetNode(decisions[k])->GetId();
            key[d] = Outcomes(d)[static_cast<size_t>(coordinates[k])];
        }
        return key;
    }
    static double ValueOf(const std::string& a) { return a == "U1" ? 3.0 : a == "U2" ? 7.0 : 13.0; }
    template <typename Kept>
    void Keep(const std::string& d, Kept kept, bool eraseDimension) {
        for (Cells* cells : {&weights_, &expressions_}) {
            Cells left;
            for (const auto& entry : *cells) {
                if (!kept(entry.first.at(d))) continue;
                Key key = entry.first;
                if (eraseDimension) key.erase(d);
                left[key] = entry.second;
            }
            *cells = left;
        }
    }
    void DisconnectUnnamed() {
        if (expressions_.empty()) return;
        const std::set<std::string> attributes = attributes_;
        for (const std::string& a : attributes) {
            bool named = false;
            for (const auto& [key, linear] : expressions_) named |= linear.count(a) > 0;
            if (!named) RemoveAttribute(a);
        }
    }

    ZUN_network& net_;
    int mau_;
    std::vector<std::string> decisions_;
    std::set<std::string> attributes_;
    Cells weights_;
    Cells expressions_;
};

}  // namespace

// One sequence of edits, on a node with weights only and on one that also
// has expressions (set after the sixth edit; the choice "b" of D1 names U2,
// the choice "a" does not, so that dropping "b" disconnects U2).
TEST(MauDefinition, WeightsAndExpressionsFollowEveryEdit) {
    for (const bool withExpressions : {false, true}) {
        SCOPED_TRACE(withExpressions ? "expressions" : "weights");
        ZUN_network net;
        const int d1 = AddNodeOf(net, ZUN_LIST, "D1");
        const int d2 = AddNodeOf(net, ZUN_LIST, "D2", 3);
        const int u1 = AddNodeOf(net, ZUN_TABLE, "U1");
        const int u2 = AddNodeOf(net, ZUN_TABLE, "U2");
        const int u3 = AddNodeOf(net, ZUN_TABLE, "U3");
        const int m = AddNodeOf(net, ZUN_MAU, "M");
        ASSERT_EQ(ZUN_OK, net.GetNode(d1)->GetDefinition()->RenameOutcomes(std::vector<std::string>{"a", "b"}));
        DenseReference reference(net, m);
        reference.Check("empty");

        ASSERT_EQ(ZUN_OK, net.AddArc(u1, m));
        reference.AddAttribute("U1");
        reference.Check("first attribute");
        reference.AddDecision("D1");
        ASSERT_EQ(ZUN_OK, net.AddArc(d1, m));
        reference.Check("first decision");
        reference.SetDistinctWeights();
        ASSERT_EQ(ZUN_OK, net.AddArc(u2, m));
        reference.AddAttribute("U2");
        reference.Check("second attribute");
        reference.AddDecision("D2");
        ASSERT_EQ(ZUN_OK, net.AddArc(d2, m));
        reference.Check("second decision");
        reference.SetDistinctWeights();
        reference.Check("weights set");

        if (withExpressions) {
            // Cells over (D1, D2): k*U1 for D1 = a, k*U1 + (k+1)*U2 for D1 = b.
            std::vector<std::string> texts;
            const ZUN_idArray& d2Ids = *net.GetNode(d2)->GetDefinition()->GetOutcomeIds();
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 3; ++b) {
                    const int k = 3 * a + b + 1;
                    DenseReference::Terms linear{{"U1", k}};
                    std::string text = std::to_string(k) + "*U1";
                    if (a == 1) {
                        linear["U2"] = k + 1;
                        text += "+" + std::to_string(k + 1) + "*U2";
                    }
                    texts.push_back(text);
                    reference.SetExpression({{"D1", a == 0 ? "a" : "b"}, {"D2", d2Ids.GetString(b)}},
                                            linear);
                }
            ASSERT_EQ(ZUN_OK, MauOf(net, m).SetExpressions(texts, nullptr));
            reference.ResetAttributes({"U1", "U2"});
            reference.Check("expressions set");
            EXPECT_EQ((std::vector<std::string>{"D1", "D2", "U1", "U2"}), ParentIds(net, m));
        }

        ASSERT_EQ(ZUN_OK, net.AddArc(u3, m));
        reference.AddAttribute("U3");
        reference.Check("third attribute");
        ASSERT_EQ(ZUN_OK, net.GetNode(d1)->GetDefinition()->InsertOutcome(1, "c"));
        reference.AddOutcome("D1", "c");
        reference.Check("new choice");
        ASSERT_EQ(ZUN_OK, net.GetNode(d2)->GetDefinition()->ChangeOrderOfOutcomes(ToIntArray({2, 0, 1})));
        reference.Check("choices reordered");
        ZUN_intArray reversed;
        for (int i = net.GetNode(m)->GetParents().GetSize() - 1; i >= 0; --i)
            reversed.Add(net.GetNode(m)->GetParents()[i]);
        ASSERT_EQ(ZUN_OK, net.ChangeOrderOfParents(m, reversed));
        reference.Check("parents reversed");
        const std::string removedChoice = net.GetNode(d2)->GetDefinition()->GetOutcomeIds()->GetString(0);
        ASSERT_EQ(ZUN_OK, net.GetNode(d2)->GetDefinition()->RemoveOutcome(0));
        reference.RemoveOutcome("D2", removedChoice);
        reference.Check("choice removed");
        ASSERT_EQ(ZUN_OK, net.RemoveArc(u1, m));
        reference.RemoveAttribute("U1");
        reference.Check("attribute removed");
        // D1's first choice "a" is kept.
        ASSERT_EQ(ZUN_OK, net.RemoveArc(d1, m));
        reference.RemoveDecision("D1", "a");
        reference.Check("decision removed");
        // Reversed, less U1 and D1; with expressions, U2 is named by no cell of "a" and goes too.
        const std::vector<std::string> expectedParents =
            withExpressions ? std::vector<std::string>{"U3", "D2"} : std::vector<std::string>{"U3", "D2", "U2"};
        EXPECT_EQ(expectedParents, ParentIds(net, m));
        ASSERT_EQ(ZUN_OK, net.RemoveArc(d2, m));
        reference.RemoveDecision("D2", net.GetNode(d2)->GetDefinition()->GetOutcomeIds()->GetString(0));
        reference.Check("no decision left");
    }
}

namespace {

// A value's matrix: the indexing nodes given, then the own dimension of 1.
void SetValue(ZUN_network& net, int h, const std::vector<int>& indexing, const std::vector<double>& entries) {
    ZUN_nodeVal& value = *net.GetNode(h)->GetValue();
    value.ClearIndexingParents();
    std::vector<int> sizes;
    for (int parent : indexing) {
        value.AddIndexingParent(parent);
        sizes.push_back(net.GetNode(parent)->GetDefinition()->GetNumberOfOutcomes());
    }
    sizes.push_back(1);
    ZUN_doubleMatrix& matrix = *value.GetMatrix();
    ASSERT_EQ(ZUN_OK, matrix.Setup(sizes.data(), static_cast<int>(sizes.size())));
    ASSERT_EQ(ZUN_OK, matrix.SetData(entries));
}

std::vector<double> Combined(ZUN_network& net, int m, int expectedStatus = ZUN_OK) {
    auto& value = dynamic_cast<ZUN_mauExpectedUtility&>(*net.GetNode(m)->GetValue());
    EXPECT_EQ(expectedStatus, value.Combine());
    return ValuesOf(*value.GetMatrix());
}

}  // namespace

// Combine by hand: M over D (2 choices), X (3 outcomes, a chance node the
// values are indexed by), U1 indexed by (D, X), U2 by X alone, with M indexed
// by (X, D) in the other order. Weights by D's choice: (1, 2) and (0.5, 0).
TEST(MauExpectedUtility, CombineWeightsExpressionsMarkerAndObservedDecision) {
    ZUN_network net;
    const int d = AddNodeOf(net, ZUN_LIST, "D");
    const int x = AddNodeOf(net, ZUN_CPT, "X", 3);
    const int u1 = AddNodeOf(net, ZUN_TABLE, "U1");
    const int u2 = AddNodeOf(net, ZUN_TABLE, "U2");
    const int m = AddNodeOf(net, ZUN_MAU, "M");
    for (int parent : {d, u1, u2}) ASSERT_EQ(ZUN_OK, net.AddArc(parent, m));
    ASSERT_EQ(ZUN_OK, MauOf(net, m).SetDefinition(std::vector<double>{1.0, 2.0, 0.5, 0.0}));
    // U1(d, x) = 10 d + x + 1; U2(x) = 100 (x + 1).
    const auto u1At = [](int dd, int xx) { return 10.0 * dd + xx + 1; };
    const auto u2At = [](int xx) { return 100.0 * (xx + 1); };
    std::vector<double> u1Entries, u2Entries;
    for (int dd = 0; dd < 2; ++dd)
        for (int xx = 0; xx < 3; ++xx) u1Entries.push_back(u1At(dd, xx));
    for (int xx = 0; xx < 3; ++xx) u2Entries.push_back(u2At(xx));
    SetValue(net, u1, {d, x}, u1Entries);
    SetValue(net, u2, {x}, u2Entries);
    SetValue(net, m, {x, d}, std::vector<double>(6, 0.0));

    const auto over = [](const std::function<double(int, int)>& f) {
        std::vector<double> out;
        for (int xx = 0; xx < 3; ++xx)
            for (int dd = 0; dd < 2; ++dd) out.push_back(f(xx, dd));
        return out;
    };
    EXPECT_EQ(over([&](int xx, int dd) {
                  return dd == 0 ? u1At(0, xx) + 2 * u2At(xx) : 0.5 * u1At(1, xx);
              }),
              Combined(net, m));
    // Expressions act on the expected utilities at each coordinate.
    ASSERT_EQ(ZUN_OK, MauOf(net, m).SetExpressions({"U1*U2", "U2-U1/2"}, nullptr));
    EXPECT_EQ(over([&](int xx, int dd) {
                  return dd == 0 ? u1At(0, xx) * u2At(xx) : u2At(xx) - u1At(1, xx) / 2;
              }),
              Combined(net, m));
    // A marker entry of a parent gives the marker at the coordinates that read it.
    u2Entries[1] = ZUN_UNDEFINED_MARKER;
    SetValue(net, u2, {x}, u2Entries);
    const std::vector<double> marked = Combined(net, m);
    for (int xx = 0; xx < 3; ++xx)
        for (int dd = 0; dd < 2; ++dd)
            EXPECT_EQ(xx == 1, marked[static_cast<size_t>(2 * xx + dd)] == ZUN_UNDEFINED_MARKER) << xx << dd;

    // An observed decision the values are not indexed by picks its row.
    ASSERT_EQ(ZUN_OK, net.GetNode(d)->GetValue()->SetEvidence(1));
    SetValue(net, u1, {x}, {4, 5, 6});
    SetValue(net, u2, {}, {8});
    SetValue(net, m, {x}, {0, 0, 0});
    EXPECT_EQ((std::vector<double>{8 - 2.0, 8 - 2.5, 8 - 3.0}), Combined(net, m));
    // Setting the expressions took the attribute arcs away and back: the
    // weights are 1.0 again until set.
    ASSERT_EQ(ZUN_OK, MauOf(net, m).SetExpressions(std::vector<std::string>{}, nullptr));
    EXPECT_EQ((std::vector<double>{12, 13, 14}), Combined(net, m));
    ASSERT_EQ(ZUN_OK, MauOf(net, m).SetDefinition(std::vector<double>{1.0, 2.0, 0.5, 0.0}));
    EXPECT_EQ((std::vector<double>{2.0, 2.5, 3.0}), Combined(net, m));
    // A parent indexed by a node the MAU value lacks is refused, the value unchanged.
    SetValue(net, u1, {x, d}, {1, 2, 3, 4, 5, 6});
    SetValue(net, m, {}, {42});
    EXPECT_EQ((std::vector<double>{42}), Combined(net, m, ZUN_OUT_OF_RANGE));
}
