// Setting the expressions of a multi-attribute utility node: texts parsed
// with the network's user-defined functions, every identifier checked against
// the nodes a utility formula may name, then the attribute parents made equal
// to the named nodes.
#include <set>

#include "core/status.h"
#include "defs/mau.h"
#include "expr/expression.h"
#include "expr/parser.h"
#include "expr/userFunctions.h"
#include "expr/visitors.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Judges each variable of a utility formula: allowed are the attribute
// (utility or MAU) nodes that are neither the node itself nor one of its
// descendants. Keeps the first error and every variable name.
class MauVarVisitor : public ZUN_constExpressionVisitor {
public:
    // allowed is held by reference and must outlive the visitor.
    MauVarVisitor(ZUN_network& network, int self, const ZUN_intArray& allowed)
        : network_(network), self_(self), allowed_(allowed) {}

    // Every name is recorded, even after an error, but only the first error is kept.
    // SetExpressions turns the recorded names into arcs.
    void VisitVariable(const ZUN_variable& variable) override {
        const std::string& name = variable.GetName();
        names_.insert(name);
        if (!error_.empty()) return;
        // Checked in this order: an allowed node passes; otherwise the node itself, any other
        // existing node, and an unknown name each get their own message.
        const int h = network_.FindNode(name.c_str());
        if (h >= 0 && allowed_.IndexOf(h) >= 0) return;
        if (h == self_) {
            error_ = "self-references not allowed";
        } else if (h >= 0) {
            error_ = "only non-descendant utility/ALU/MAU nodes are allowed";
        } else {
            error_ = "unknown identifier";
        }
    }

    const std::string& Error() const { return error_; }
    const std::set<std::string>& Names() const { return names_; }

private:
    ZUN_network& network_;
    int self_;
    const ZUN_intArray& allowed_;
    std::string error_;
    std::set<std::string> names_;
};

// The text is written only when the caller gave an error string; the status is returned either
// way.
int Fail(std::string* error, const std::string& text, int status) {
    if (error != nullptr) *error = text;
    return status;
}

}  // namespace

// An empty vector removes the expressions. Otherwise the texts must match the cell count of the
// shape built from the current decision parents. They are parsed with the network's external
// functions, and the first failing text stops the call with its index and parse position. The
// filled table then goes through the checks of the table overload.
int ZUN_mau::SetExpressions(const std::vector<std::string>& texts, std::string* error) {
    if (texts.empty()) return SetExpressions(static_cast<const ZUN_mauExpressionTable*>(nullptr), error);
    ZUN_mauExpressionTable table;
    SizeExpressionTable(table);
    if (static_cast<int>(texts.size()) != table.GetCellCount()) return Fail(error, "Wrong vector size", ZUN_OUT_OF_RANGE);
    const ZUN_extFunctionContainer* functions = GetNetwork()->ExtFunctions();
    for (int i = 0; i < table.GetCellCount(); ++i) {
        int position = 0;
        std::string message;
        std::unique_ptr<ZUN_expression> tree =
            ParseExpression(texts[static_cast<size_t>(i)].c_str(), &position, &message, nullptr, functions);
        if (!tree) {
            return Fail(error,
                        "Can't parse expression at index " + std::to_string(i) + ", error at position " +
                            std::to_string(position) + ": " + message,
                        ZUN_OUT_OF_RANGE);
        }
        table.SetCell(i, tree.release());
    }
    return SetExpressions(&table, error);
}

int ZUN_mau::SetExpressions(const ZUN_mauExpressionTable* table, std::string* error) {
    ZUN_network& network = *GetNetwork();
    if (table == nullptr) {
        expressions_.reset();
        return 0;
    }
    ZUN_mauExpressionTable expected;
    // The expected shape is the existing table's when there is one, else the shape built from the
    // decision parents.
    if (expressions_) {
        expected = *expressions_;
    } else {
        SizeExpressionTable(expected);
    }
    if (!table->SameShape(expected)) return Fail(error, "Wrong matrix dimensions", ZUN_OUT_OF_RANGE);

    ZUN_intArray descendants;
    network.GetDescendants(GetHandle(), descendants);
    ZUN_intArray allowed;
    // Allowed nodes are those other than the node itself and its descendants whose type, with
    // ZUN_TYPE_BIT_MAU set, equals ZUN_MAU. Leaving out descendants matters because an arc from a
    // descendant would close a cycle.
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (h == GetHandle() || descendants.IndexOf(h) >= 0) continue;
        if ((network.GetNode(h)->GetDefinition()->GetType() | ZUN_TYPE_BIT_MAU) == ZUN_MAU) allowed.Add(h);
    }
    MauVarVisitor visitor(network, GetHandle(), allowed);
    // Every cell is checked before anything is changed, so a rejected table leaves the node and
    // its arcs untouched. The one visitor collects the names of all the cells.
    for (int i = 0; i < table->GetCellCount(); ++i) {
        const ZUN_expression* cell = table->GetCell(i);
        std::string reason;
        if (cell == nullptr) {
            reason = "empty expression";
        } else if (!cell->IsDeterministic()) {
            reason = "Random number generators not allowed";
        } else {
            cell->Walk(visitor);
            reason = visitor.Error();
        }
        if (!reason.empty())
            return Fail(error, "Invalid expression at index " + std::to_string(i) + ": " + reason, ZUN_GENERAL_ERROR);
    }

    // The old table goes first, so that the arc edits below leave the
    // expressions alone; the copy is installed afterwards.
    ZUN_changeGuard guard(network, true);
    auto copy = std::make_unique<ZUN_mauExpressionTable>(*table);
    expressions_.reset();
    // The parents are copied because RemoveArc changes the parent list while the loop runs.
    const ZUN_intArray parents = GetParents();
    for (int parent : parents)
        if (!IsDecisionParent(parent)) network.RemoveArc(parent, GetHandle());
    // The set holds each name once, and every name has already been found among the allowed nodes,
    // so each named node gets exactly one arc.
    for (const std::string& name : visitor.Names()) network.AddArc(network.FindNode(name.c_str()), GetHandle());
    expressions_ = std::move(copy);
    return 0;
}

// An empty cell yields an empty text, which keeps the texts in cell order.
int ZUN_mau::GetExpressions(std::vector<std::string>& texts) const {
    if (!expressions_) return ZUN_WRONG_NODE_TYPE;
    texts.clear();
    for (int i = 0; i < expressions_->GetCellCount(); ++i) {
        std::string text;
        if (const ZUN_expression* cell = expressions_->GetCell(i)) WriteExpression(*cell, text);
        texts.push_back(text);
    }
    return 0;
}
