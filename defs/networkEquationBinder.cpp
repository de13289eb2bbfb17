// The network's equation binder and the state-index substitute it installs.
#include "defs/networkEquationBinder.h"

#include <cctype>
#include <memory>
#include <string>

#include "defs/discDef.h"
#include "expr/expression.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// Case-insensitive match that also needs both names to end together: "switch" matches Switch, but
// "Switches" does not.
bool IsNamed(const ZUN_function& function, const char* name) {
    const char* own = function.GetName();
    std::size_t i = 0;
    for (; own[i] != '\0' && name[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(own[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return own[i] == name[i];
}

// A discrete node's state index for the value in its slot: its interval when
// the definition has intervals, else the point value's index.
class DiscretizeNodeExpr : public ZUN_leafExpression {
public:
    // Keeps a pointer to the definition, which must outlive this expression and its clones.
    DiscretizeNodeExpr(const ZUN_discDef& definition, int slot) : definition_(&definition), slot_(slot) {}

    ZUN_expression* Clone() const override { return new DiscretizeNodeExpr(*this); }
    // Reads the variable's value from its context slot, or 0.0 without a context, and returns the
    // interval index or the point-value index.
    double Evaluate(ZUN_evalContext* context) const override {
        const double value = context != nullptr ? context->GetValues()[static_cast<std::size_t>(slot_)] : 0.0;
        return static_cast<double>(definition_->HasIntervals() ? definition_->FindInterval(value)
                                                                : definition_->FindPointValue(value));
    }
    void Write(std::string& text) const override { text.clear(); }

private:
    const ZUN_discDef* definition_;
    int slot_;
};

// Null for a node with fewer than two outcomes. Callers treat null as not discrete, so
// SubstituteStateIndex must only be given nodes that passed this test.
const ZUN_discDef* DiscreteDefinition(const ZUN_network& network, int node) {
    const ZUN_nodeDef* definition = network.GetNode(node)->GetDefinition();
    if (definition->GetNumberOfOutcomes() < 2) return nullptr;
    return static_cast<const ZUN_discDef*>(definition);
}

}  // namespace

ZUN_networkEquationBinder::ZUN_networkEquationBinder(ZUN_evalContext& context, const ZUN_network& network,
                                                     bool collectLiterals)
    : ZUN_expressionBinder(context), network_(network), collect_(collectLiterals) {}

// Literals are gathered only when collecting, for GetInvalidTextLiterals.
void ZUN_networkEquationBinder::VisitTextLiteral(ZUN_textLiteral& literal) {
    if (collect_) literals_.push_back(&literal);
}

// Adds a context slot named after the variable and binds the variable to the state-index
// expression, so later comparisons see an index rather than the raw value.
void ZUN_networkEquationBinder::SubstituteStateIndex(ZUN_variable& variable, int node) {
    const ZUN_discDef* definition = DiscreteDefinition(network_, node);
    const int slot = GetContext().AddVariable(variable.GetName());
    GetContext().AddExpression(variable, std::make_unique<DiscretizeNodeExpr>(*definition, slot));
}

// False when the name is no node, the node is not discrete, or the text is none of its outcomes.
// With point values, the literal becomes the outcome's point value. Otherwise it becomes the
// outcome index, so outcome 2 gives 2.0. With intervals, the variable is also replaced by its
// interval index, so both sides are indices. This happens only for the first literal and only when
// the variable is not yet bound.
bool ZUN_networkEquationBinder::BindLiteral(ZUN_variable& variable, ZUN_textLiteral& literal, bool first) {
    const int node = network_.FindNode(variable.GetName().c_str());
    if (node < 0) return false;
    const ZUN_discDef* definition = DiscreteDefinition(network_, node);
    if (definition == nullptr) return false;
    const int outcome = definition->FindOutcome(literal.GetText().c_str());
    if (outcome < 0) return false;
    if (collect_) resolved_.insert(&literal);
    if (definition->HasPointValues()) {
        GetContext().AddExpression(literal, std::make_unique<ZUN_constant>(definition->GetPointValue(outcome)));
        return true;
    }
    GetContext().AddExpression(literal, std::make_unique<ZUN_constant>(static_cast<double>(outcome)));
    if (definition->HasIntervals() && first && variable.GetBoundExpressionIndex() < 0)
        SubstituteStateIndex(variable, node);
    return true;
}

// Only the comparison operators from ZUN_EXPR_LT to ZUN_EXPR_NE are considered, with the literal
// on either side of a variable.
void ZUN_networkEquationBinder::VisitOperator(ZUN_operator& op) {
    if (op.GetType() < ZUN_EXPR_LT || op.GetType() > ZUN_EXPR_NE) return;
    auto& binary = static_cast<ZUN_binaryOperator&>(op);
    ZUN_expression* left = binary.GetLeft();
    ZUN_expression* right = binary.GetRight();
    if (left == nullptr || right == nullptr) return;
    if (left->GetType() == ZUN_EXPR_VARIABLE && right->GetType() == ZUN_EXPR_TEXT_LITERAL)
        BindLiteral(static_cast<ZUN_variable&>(*left), static_cast<ZUN_textLiteral&>(*right), true);
    else if (right->GetType() == ZUN_EXPR_VARIABLE && left->GetType() == ZUN_EXPR_TEXT_LITERAL)
        BindLiteral(static_cast<ZUN_variable&>(*right), static_cast<ZUN_textLiteral&>(*left), true);
}

// Switch: the arguments at odd positions are the cases. first stays true until the first
// text-literal case, so at most that one may substitute the selector. Choose substitutes the
// selector's state index when the node has intervals or point values and the selector is not yet
// bound.
void ZUN_networkEquationBinder::VisitFunction(ZUN_function& function) {
    if (function.GetArgumentCount() < 1 || function.GetArgument(0)->GetType() != ZUN_EXPR_VARIABLE) return;
    auto& selector = static_cast<ZUN_variable&>(*function.GetArgument(0));
    if (IsNamed(function, "Switch")) {
        bool first = true;
        for (int i = 1; i < function.GetArgumentCount(); i += 2) {
            ZUN_expression* argument = function.GetArgument(i);
            if (argument->GetType() != ZUN_EXPR_TEXT_LITERAL) continue;
            BindLiteral(selector, static_cast<ZUN_textLiteral&>(*argument), first);
            first = false;
        }
    } else if (IsNamed(function, "Choose")) {
        const int node = network_.FindNode(selector.GetName().c_str());
        if (node < 0) return;
        const ZUN_discDef* definition = DiscreteDefinition(network_, node);
        if (definition == nullptr || !(definition->HasIntervals() || definition->HasPointValues())) return;
        if (selector.GetBoundExpressionIndex() < 0) SubstituteStateIndex(selector, node);
    }
}

// The collected literals that no bind resolved, in the order they were met. The list is empty
// unless collecting.
void ZUN_networkEquationBinder::GetInvalidTextLiterals(std::vector<const ZUN_textLiteral*>& out) const {
    out.clear();
    for (const ZUN_textLiteral* literal : literals_)
        if (resolved_.count(literal) == 0) out.push_back(literal);
}
