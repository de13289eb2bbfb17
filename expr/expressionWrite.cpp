// Writing expression trees back as text.
//
// Operands are bracketed in two stages: first a negated operand gets its "-"
// (with the rest bracketed when it is an operator, -(b+c)); then an operator
// operand is bracketed again when its precedence is below the parent's (left
// operand, conditional branches) or not above it (right operand, condition).
#include "core/numbers.h"
#include "expr/expression.h"

namespace {

enum class BracketRule { kNone, kBelowParent, kNotAboveParent };

// Appends the operand's text, with its sign and the brackets the rule asks for.
void AppendOperand(std::string& text, const ZUN_expression& operand, int parentPrecedence, BracketRule rule) {
    std::string own;
    operand.Write(own);
    const bool isOperator = operand.IsOperator();
    std::string signedText;
    if (operand.GetSign() < 0) {
        signedText = isOperator ? "-(" + own + ")" : "-" + own;
    } else {
        signedText = std::move(own);
    }
    bool bracket = false;
    if (isOperator && rule != BracketRule::kNone) {
        const int precedence = static_cast<const ZUN_operator&>(operand).GetPrecedence();
        bracket = rule == BracketRule::kBelowParent ? precedence < parentPrecedence
                                                    : precedence <= parentPrecedence;
    }
    if (bracket) {
        text += '(';
        text += signedText;
        text += ')';
    } else {
        text += signedText;
    }
}

}  // namespace

void ZUN_constant::Write(std::string& text) const {
    text.clear();
    AppendDouble(text, value_);
}

void ZUN_textLiteral::Write(std::string& text) const {
    text.clear();
    text += '"';
    text += text_;
    text += '"';
}

void ZUN_variable::Write(std::string& text) const {
    text = name_;
    if (!subscript_) return;
    text += '{';
    text += subscript_->name;
    if (subscript_->name.empty()) {
        AppendInt(text, subscript_->offset);
    } else if (subscript_->offset > 0) {
        text += '+';
        AppendInt(text, subscript_->offset);
    } else if (subscript_->offset < 0) {
        AppendInt(text, subscript_->offset);
    }
    text += '}';
}

void ZUN_binaryOperator::Write(std::string& text) const {
    std::string result;
    AppendOperand(result, *left_, GetPrecedence(), BracketRule::kBelowParent);
    result += GetSymbol();
    AppendOperand(result, *right_, GetPrecedence(), BracketRule::kNotAboveParent);
    text = std::move(result);
}

void ZUN_operatorConditional::Write(std::string& text) const {
    std::string result;
    AppendOperand(result, *condition_, GetPrecedence(), BracketRule::kNotAboveParent);
    result += " ? ";
    AppendOperand(result, *then_, GetPrecedence(), BracketRule::kBelowParent);
    result += " : ";
    AppendOperand(result, *else_, GetPrecedence(), BracketRule::kBelowParent);
    text = std::move(result);
}

void ZUN_function::Write(std::string& text) const {
    std::string result = GetName();
    result += '(';
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        if (i > 0) result += ',';
        AppendOperand(result, *arguments_[i], 0, BracketRule::kNone);
    }
    result += ')';
    text = std::move(result);
}

void WriteExpression(const ZUN_expression& tree, std::string& text) {
    std::string result;
    AppendOperand(result, tree, 0, BracketRule::kNone);
    text = std::move(result);
}
