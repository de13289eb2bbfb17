// Writing expression trees back as text.
//
// Operands are bracketed in two stages: first a negated operand gets its "-"
// (with the rest bracketed when it is an operator, -(b+c)); then an operator
// operand is bracketed again when its precedence is below the parent's (left
// operand, conditional branches) or not above it (right operand, condition).
#include "core/numbers.h"
#include "expr/expression.h"
#include "expr/expressionChildren.h"

namespace {

enum class BracketRule { kNone, kBelowParent, kNotAboveParent };

// Writes a tree into one string from a stack of pending items, each a text
// to append or an operand still to write, so that long chains need no
// recursion and no text is copied twice.
class TreeWriter {
public:
    explicit TreeWriter(std::string& text) : text_(text) {}

    // The node's text without its own sign.
    void WriteBody(const ZUN_expression& node) {
        PushBody(node);
        Run();
    }
    // The node as an operand: its sign, then the brackets the rule asks for.
    void WriteOperand(const ZUN_expression& node, int parentPrecedence, BracketRule rule) {
        PushOperand(node, parentPrecedence, rule);
        Run();
    }

private:
    struct Item {
        const ZUN_expression* operand;  // null for a text to append
        const char* text;
        int parentPrecedence;
        BracketRule rule;
    };

    void PushText(const char* text) { pending_.push({nullptr, text, 0, BracketRule::kNone}); }
    void PushOperand(const ZUN_expression& node, int parentPrecedence, BracketRule rule) {
        pending_.push({&node, nullptr, parentPrecedence, rule});
    }

    void Run() {
        while (!pending_.empty()) {
            const Item item = pending_.pop();
            if (item.operand == nullptr) {
                text_ += item.text;
            } else {
                Open(*item.operand, item.parentPrecedence, item.rule);
            }
        }
    }

    // A negated operand gets "-", and an operator operand also brackets, as
    // in -(b+c); then an operator operand is bracketed again when its
    // precedence is below the parent's (left operand, conditional branches)
    // or not above it (right operand, condition).
    void Open(const ZUN_expression& operand, int parentPrecedence, BracketRule rule) {
        const bool isOperator = operand.IsOperator();
        const bool negated = operand.GetSign() < 0;
        bool bracket = false;
        if (isOperator && rule != BracketRule::kNone) {
            const int precedence = static_cast<const ZUN_operator&>(operand).GetPrecedence();
            bracket = rule == BracketRule::kBelowParent ? precedence < parentPrecedence
                                                        : precedence <= parentPrecedence;
        }
        if (bracket) text_ += '(';
        if (negated) text_ += isOperator ? "-(" : "-";
        const int closing = (bracket ? 1 : 0) + (negated && isOperator ? 1 : 0);
        if (closing > 0) PushText(closing == 2 ? "))" : ")");
        PushBody(operand);
    }

    // Leaves are written at once; an operator or call pushes its parts
    // last-first.
    void PushBody(const ZUN_expression& node) {
        const int type = ParentType(node);
        if (type < 0) {
            node.Write(leaf_);
            text_ += leaf_;
        } else if (type == ZUN_EXPR_FUNCTION) {
            const auto& call = static_cast<const ZUN_function&>(node);
            text_ += call.GetName();
            text_ += '(';
            PushText(")");
            for (int i = call.GetArgumentCount(); i-- > 0;) {
                PushOperand(*call.GetArgument(i), 0, BracketRule::kNone);
                if (i > 0) PushText(",");
            }
        } else if (type == ZUN_EXPR_CONDITIONAL) {
            const auto& conditional = static_cast<const ZUN_operatorConditional&>(node);
            const int precedence = conditional.GetPrecedence();
            PushOperand(*conditional.GetElse(), precedence, BracketRule::kBelowParent);
            PushText(" : ");
            PushOperand(*conditional.GetThen(), precedence, BracketRule::kBelowParent);
            PushText(" ? ");
            PushOperand(*conditional.GetCondition(), precedence, BracketRule::kNotAboveParent);
        } else {
            const auto& binary = static_cast<const ZUN_binaryOperator&>(node);
            const int precedence = binary.GetPrecedence();
            PushOperand(*binary.GetRight(), precedence, BracketRule::kNotAboveParent);
            PushText(binary.GetSymbol());
            PushOperand(*binary.GetLeft(), precedence, BracketRule::kBelowParent);
        }
    }

    std::string& text_;
    std::string leaf_;
    ZUN_treeStack<Item, 16> pending_;
};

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
    TreeWriter(result).WriteBody(*this);
    text = std::move(result);
}

void ZUN_operatorConditional::Write(std::string& text) const {
    std::string result;
    TreeWriter(result).WriteBody(*this);
    text = std::move(result);
}

void ZUN_function::Write(std::string& text) const {
    std::string result;
    TreeWriter(result).WriteBody(*this);
    text = std::move(result);
}

void WriteExpression(const ZUN_expression& tree, std::string& text) {
    std::string result;
    TreeWriter(result).WriteOperand(tree, 0, BracketRule::kNone);
    text = std::move(result);
}
