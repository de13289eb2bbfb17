// The expression parser: grammar rules and error reporting. A failing rule
// gives no node and the rules above it go on with the tokens that follow, so
// only the first error's message and position are kept.
#include "expr/parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/numbers.h"
#include "expr/expression.h"
#include "expr/visitors.h"

namespace {

// Token codes of each precedence level, lowest first.
const int kLevelTokens[5][5] = {
    {'=', 1003, 0},
    {1001, '<', 1002, '>', 0},
    {'+', '-', 0},
    {'*', '/', 0},
    {'^', 0},
};
constexpr int kHighestLevel = 4;

bool IsLevelToken(int level, int token) {
    for (const int* code = kLevelTokens[level]; *code != 0; ++code)
        if (*code == token) return true;
    return false;
}

std::unique_ptr<ZUN_expression> MakeOperator(int token, ZUN_expression* left, ZUN_expression* right) {
    switch (token) {
        case '=': return std::make_unique<ZUN_operatorEQ>(left, right);
        case 1003: return std::make_unique<ZUN_operatorNE>(left, right);
        case 1001: return std::make_unique<ZUN_operatorLE>(left, right);
        case '<': return std::make_unique<ZUN_operatorLT>(left, right);
        case 1002: return std::make_unique<ZUN_operatorGE>(left, right);
        case '>': return std::make_unique<ZUN_operatorGT>(left, right);
        case '+': return std::make_unique<ZUN_operatorPlus>(left, right);
        case '-': return std::make_unique<ZUN_operatorMinus>(left, right);
        case '*': return std::make_unique<ZUN_operatorMultiply>(left, right);
        case '/': return std::make_unique<ZUN_operatorDivide>(left, right);
        default: return std::make_unique<ZUN_operatorExp>(left, right);
    }
}

// Whether a subscript constant can be an offset: a whole number in int range.
bool IsIntegerOffset(double value) {
    return std::isfinite(value) && value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0;
}

// Every leaf and call node of a tree: the nodes a position may be recorded for.
class RecordableNodes : public ZUN_constExpressionVisitor {
public:
    void VisitVariable(const ZUN_variable& node) override { nodes.push_back(&node); }
    void VisitConstant(const ZUN_constant& node) override { nodes.push_back(&node); }
    void VisitTextLiteral(const ZUN_textLiteral& node) override { nodes.push_back(&node); }
    void VisitFunction(const ZUN_function& node) override { nodes.push_back(&node); }
    std::vector<const ZUN_expression*> nodes;
};

std::string CountMessage(const std::string& name, int count, bool atLeast) {
    std::string message = "Function " + name + " requires ";
    if (atLeast) message += "at least ";
    AppendInt(message, count);
    message += " parameter";
    if (count != 1) message += 's';
    return message;
}

}  // namespace

std::unique_ptr<ZUN_expression> ZUN_expressionParser::Parse(const char* text, std::string* message,
                                                            int* errorPosition, ZUN_positionMap* positions,
                                                            const ZUN_extFunctionFactory* factory) {
    text_ = text != nullptr ? text : "";
    length_ = static_cast<int>(std::strlen(text_));
    index_ = 0;
    errorCount_ = 0;
    message_ = message;
    errorPosition_ = errorPosition;
    factory_ = factory;
    token_ = kEnd;
    number_ = 0.0;
    tokenText_.clear();
    // Positions go to a local map first so that a failed parse leaves none.
    ZUN_positionMap found;
    positions_ = positions != nullptr ? &found : nullptr;

    NextToken();
    std::unique_ptr<ZUN_expression> tree;
    if (token_ == kEnd) {
        Error("Empty expression");
    } else {
        tree = ParseConditional();
        if (token_ != kEnd) Error("Invalid expression");
    }
    positions_ = nullptr;
    if (errorCount_ > 0) return nullptr;
    if (positions != nullptr) positions->insert(found.begin(), found.end());
    return tree;
}

void ZUN_expressionParser::Error(const std::string& text) {
    ++errorCount_;
    if (errorCount_ != 1) return;
    if (message_ != nullptr) *message_ = text;
    if (errorPosition_ != nullptr) *errorPosition_ = index_ < length_ ? index_ : length_;
}

void ZUN_expressionParser::Record(const ZUN_expression* node, int position) {
    if (positions_ != nullptr) (*positions_)[node] = position;
}

bool ZUN_expressionParser::ValidateVariable(const std::string&, std::string&) { return true; }

bool ZUN_expressionParser::FindFunction(const std::string& name, std::unique_ptr<ZUN_function>& node,
                                        int& parameterCount, bool& atLeast) {
    if (std::unique_ptr<ZUN_stdFunction> library = LookupStdFunction(name, &parameterCount, &atLeast)) {
        node = std::move(library);
        return true;
    }
    if (factory_ != nullptr) return factory_->Find(name, node, parameterCount, atLeast);
    return false;
}

std::unique_ptr<ZUN_expression> ZUN_expressionParser::FinishFunction(std::unique_ptr<ZUN_function> node,
                                                                     std::string&) {
    return node;
}

// conditional := level0 [ "?" conditional ":" conditional ]
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseConditional() {
    std::unique_ptr<ZUN_expression> condition = ParseLevel(0);
    if (token_ != '?') return condition;
    NextToken();
    std::unique_ptr<ZUN_expression> thenBranch = ParseConditional();
    if (token_ != ':') {
        Error("':' expected");
        return nullptr;
    }
    NextToken();
    std::unique_ptr<ZUN_expression> elseBranch = ParseConditional();
    if (!condition || !thenBranch || !elseBranch) return nullptr;
    auto node = std::make_unique<ZUN_operatorConditional>(condition.get(), thenBranch.get(), elseBranch.get());
    condition.release();
    thenBranch.release();
    elseBranch.release();
    return node;
}

// level n := level n+1 { token-of-level-n level n+1 }; the last level has factors.
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseLevel(int level) {
    auto operand = [this, level]() { return level < kHighestLevel ? ParseLevel(level + 1) : ParseFactor(); };
    std::unique_ptr<ZUN_expression> tree = operand();
    while (IsLevelToken(level, token_)) {
        const int token = token_;
        NextToken();
        std::unique_ptr<ZUN_expression> right = operand();
        if (!tree || !right) {
            tree.reset();
            continue;
        }
        std::unique_ptr<ZUN_expression> node = MakeOperator(token, tree.get(), right.get());
        tree.release();
        right.release();
        tree = std::move(node);
    }
    return tree;
}

std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseFactor() {
    const int position = tokenStart_ - 1;
    switch (token_) {
        case kNumber: {
            auto constant = std::make_unique<ZUN_constant>(number_);
            Record(constant.get(), position);
            NextToken();
            return constant;
        }
        case kTextLiteral: {
            auto literal = std::make_unique<ZUN_textLiteral>(tokenText_);
            Record(literal.get(), position);
            NextToken();
            return literal;
        }
        case '(': {
            NextToken();
            std::unique_ptr<ZUN_expression> inner = ParseConditional();
            if (token_ != ')') {
                Error("')' expected");
                return nullptr;
            }
            NextToken();
            return inner;
        }
        case '-': {
            NextToken();
            std::unique_ptr<ZUN_expression> factor = ParseFactor();
            if (factor) factor->FlipSign();
            return factor;
        }
        case kIdentifier: {
            const std::string name = tokenText_;
            NextToken();
            if (token_ == '(') return ParseCall(name, position);
            return ParseVariable(name, position);
        }
        default:
            Error("Factor expected");
            return nullptr;
    }
}

// name "(" [ conditional { "," conditional } ] ")", the current token being "(".
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseCall(const std::string& name, int position) {
    std::unique_ptr<ZUN_function> call;
    int parameterCount = 0;
    bool atLeast = false;
    if (!FindFunction(name, call, parameterCount, atLeast) || !call) {
        Error("Unknown function: " + name);
        return nullptr;
    }
    NextToken();
    int argumentCount = 0;
    while (token_ != ')') {
        if (argumentCount > 0) {
            if (token_ != ',') {
                Error("Comma expected in a function call");
                return nullptr;
            }
            NextToken();
        }
        std::unique_ptr<ZUN_expression> argument = ParseConditional();
        if (!argument) return nullptr;
        call->AddParameter(argument.release());
        ++argumentCount;
    }
    NextToken();
    if (atLeast ? argumentCount < parameterCount : argumentCount != parameterCount) {
        Error(CountMessage(name, parameterCount, atLeast));
        return nullptr;
    }
    std::string message;
    if (!call->CheckParameters(message)) {
        Error(message);
        return nullptr;
    }
    // Entries of the call's nodes that the hook drops must not outlive them.
    RecordableNodes before;
    if (positions_ != nullptr) call->Walk(before);
    const ZUN_expression* const original = call.get();
    std::unique_ptr<ZUN_expression> node = FinishFunction(std::move(call), message);
    if (positions_ != nullptr && node.get() != original) {
        RecordableNodes after;
        if (node) node->Walk(after);
        for (const ZUN_expression* old : before.nodes)
            if (std::find(after.nodes.begin(), after.nodes.end(), old) == after.nodes.end()) positions_->erase(old);
    }
    if (!node) {
        Error(message);
        return nullptr;
    }
    Record(node.get(), position);
    return node;
}

std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseVariable(const std::string& name, int position) {
    std::string reason;
    if (!ValidateVariable(name, reason)) {
        Error("Invalid variable '" + name + "': " + reason);
        return nullptr;
    }
    auto variable = std::make_unique<ZUN_variable>(name);
    if (token_ == '{' && !ParseSubscript(*variable)) return nullptr;
    Record(variable.get(), position);
    return variable;
}

// "{" conditional "}" after a variable: a name, a whole number, or name ± number.
bool ZUN_expressionParser::ParseSubscript(ZUN_variable& variable) {
    NextToken();
    ZUN_positionMap* const positions = positions_;
    positions_ = nullptr;
    std::unique_ptr<ZUN_expression> subscript = ParseConditional();
    positions_ = positions;
    if (token_ != '}') {
        Error("'}' expected");
        return false;
    }
    NextToken();
    if (!subscript) return false;

    const ZUN_variable* name = nullptr;
    const ZUN_constant* offset = nullptr;
    int direction = 1;
    switch (subscript->GetType()) {
        case ZUN_EXPR_VARIABLE: name = static_cast<const ZUN_variable*>(subscript.get()); break;
        case ZUN_EXPR_CONSTANT: offset = static_cast<const ZUN_constant*>(subscript.get()); break;
        case ZUN_EXPR_PLUS:
        case ZUN_EXPR_MINUS: {
            const auto* sum = static_cast<const ZUN_binaryOperator*>(subscript.get());
            if (sum->GetLeft()->GetType() == ZUN_EXPR_VARIABLE && sum->GetRight()->GetType() == ZUN_EXPR_CONSTANT) {
                name = static_cast<const ZUN_variable*>(sum->GetLeft());
                offset = static_cast<const ZUN_constant*>(sum->GetRight());
                direction = subscript->GetType() == ZUN_EXPR_PLUS ? 1 : -1;
            }
            break;
        }
        default: break;
    }
    if (name == nullptr && offset == nullptr) {
        Error("Invalid subscript expression");
        return false;
    }
    if (name != nullptr && name->GetSubscript() != nullptr) {
        Error("Nested subscript expressions are not allowed");
        return false;
    }
    // The offset is formed in double so that t-(-2147483648) cannot overflow.
    const double offsetValue = offset != nullptr ? direction * offset->GetSignedValue() : 0.0;
    if (!IsIntegerOffset(offsetValue)) {
        Error("Only integer constants are allowed in a subscript expression");
        return false;
    }
    const int value = static_cast<int>(offsetValue);
    variable.SetSubscript(value, name != nullptr ? name->GetName() : std::string());
    return true;
}

std::unique_ptr<ZUN_expression> ParseExpression(const char* text, int* errorPosition, std::string* message,
                                                ZUN_positionMap* positions, const ZUN_extFunctionFactory* factory) {
    ZUN_expressionParser parser;
    return parser.Parse(text, message, errorPosition, positions, factory);
}
