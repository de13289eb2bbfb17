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
constexpr int kLevelCount = 5;

// The precedence level of an operator token, or -1.
int LevelOf(int token) {
    for (int level = 0; level < kLevelCount; ++level)
        for (const int* code = kLevelTokens[level]; *code != 0; ++code)
            if (*code == token) return level;
    return -1;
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

std::string NestingMessage() {
    std::string message = "Expression nested deeper than ";
    AppendInt(message, kMaxExpressionNesting);
    message += " levels";
    return message;
}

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
    depth_ = 0;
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

// Reported at the token that opens the level; the end-of-text token then
// unwinds every open rule at once, as after a tokenizer error.
void ZUN_expressionParser::RefuseNesting() {
    Error(NestingMessage());
    token_ = kEnd;
}

ZUN_expressionParser::Nesting::Nesting(ZUN_expressionParser& parser) : parser_(parser) {
    if (++parser_.depth_ <= kMaxExpressionNesting) return;
    parser_.RefuseNesting();
    refused_ = true;
}

ZUN_expressionParser::Nesting::~Nesting() { --parser_.depth_; }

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

// The rules below recurse once per level of nesting. Each keeps on that path
// only what it needs across the recursion; the work before and after it is
// done in helpers of their own, so that a level costs little stack.

// conditional := levels [ "?" conditional ":" conditional ]
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseConditional() {
    std::unique_ptr<ZUN_expression> condition = ParseLevels();
    if (token_ != '?') return condition;
    return ParseBranches(std::move(condition));
}

// "?" conditional ":" conditional after the condition.
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseBranches(std::unique_ptr<ZUN_expression> condition) {
    const Nesting nesting(*this);
    if (nesting.Refused()) return nullptr;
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

// level n := level n+1 { token-of-level-n level n+1 } for n = 0 .. 4, level 5
// being a factor.
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseLevels() {
    std::unique_ptr<ZUN_expression> operand = ParseFactor();
    if (LevelOf(token_) < 0) return operand;
    return ParseOperators(std::move(operand));
}

// The operators and factors after the first factor, all five levels in one
// loop: an operator waits until one of its own level or a lower one follows,
// so every level is left-associative, and the tokens are read in the same
// order as level by level. The waiting operators have rising levels, so at
// most one per level waits.
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseOperators(std::unique_ptr<ZUN_expression> operand) {
    std::unique_ptr<ZUN_expression> lefts[kLevelCount];  // the left operand of each waiting operator
    int tokens[kLevelCount];                             // the waiting operators
    int levels[kLevelCount];
    int waiting = 0;
    // Joins the newest waiting operator with its left operand and `operand`.
    const auto reduce = [&]() {
        --waiting;
        std::unique_ptr<ZUN_expression> left = std::move(lefts[waiting]);
        if (!left || !operand) {
            operand.reset();
            return;
        }
        std::unique_ptr<ZUN_expression> node = MakeOperator(tokens[waiting], left.get(), operand.get());
        left.release();
        operand.release();
        operand = std::move(node);
    };
    for (int level = LevelOf(token_); level >= 0; level = LevelOf(token_)) {
        while (waiting > 0 && levels[waiting - 1] >= level) reduce();
        lefts[waiting] = std::move(operand);
        tokens[waiting] = token_;
        levels[waiting] = level;
        ++waiting;
        NextToken();
        operand = ParseFactor();
    }
    while (waiting > 0) reduce();
    return operand;
}

std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseFactor() {
    switch (token_) {
        case kNumber:
        case kTextLiteral: return ParseLiteral();
        case '(': return ParseGroup();
        case '-': return ParseSignedFactor();
        case kIdentifier: return ParseName();
        default:
            Error("Factor expected");
            return nullptr;
    }
}

// A number or a text literal.
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseLiteral() {
    std::unique_ptr<ZUN_expression> leaf;
    if (token_ == kNumber) {
        leaf = std::make_unique<ZUN_constant>(number_);
    } else {
        leaf = std::make_unique<ZUN_textLiteral>(tokenText_);
    }
    Record(leaf.get(), tokenStart_ - 1);
    NextToken();
    return leaf;
}

// "(" conditional ")"
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseGroup() {
    const Nesting nesting(*this);
    if (nesting.Refused()) return nullptr;
    NextToken();
    std::unique_ptr<ZUN_expression> inner = ParseConditional();
    if (token_ != ')') {
        Error("')' expected");
        return nullptr;
    }
    NextToken();
    return inner;
}

// "-" factor: each sign flips the factor's sign, so --x is x. The signs are
// counted in a loop, each one a level of nesting until the factor ends.
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseSignedFactor() {
    const int depth = depth_;
    int signs = 0;
    for (; token_ == '-'; ++signs) {
        if (depth_ == kMaxExpressionNesting) {
            RefuseNesting();
            depth_ = depth;
            return nullptr;
        }
        ++depth_;
        NextToken();
    }
    std::unique_ptr<ZUN_expression> factor = ParseFactor();
    depth_ = depth;
    if (factor && signs % 2 != 0) factor->FlipSign();
    return factor;
}

// An identifier: a call when "(" follows, otherwise a variable.
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseName() {
    const int position = tokenStart_ - 1;
    const std::string name = tokenText_;
    NextToken();
    if (token_ == '(') return ParseCall(name, position);
    return ParseVariable(name, position);
}

// name "(" [ conditional { "," conditional } ] ")", the current token being "(".
std::unique_ptr<ZUN_expression> ZUN_expressionParser::ParseCall(const std::string& name, int position) {
    Call found = FindCall(name);
    if (!found.call) return nullptr;
    ZUN_function* const call = found.call.get();
    const Nesting nesting(*this);
    if (nesting.Refused()) return nullptr;
    NextToken();
    while (token_ != ')') {
        if (call->GetArgumentCount() > 0) {
            if (token_ != ',') {
                Error("Comma expected in a function call");
                return nullptr;
            }
            NextToken();
        }
        std::unique_ptr<ZUN_expression> argument = ParseConditional();
        if (!argument) return nullptr;
        call->AddParameter(argument.release());
    }
    NextToken();
    return CheckCall(found, name, position);
}

// The call node of the name with its parameter count; no node after
// "Unknown function".
ZUN_expressionParser::Call ZUN_expressionParser::FindCall(const std::string& name) {
    Call found;
    if (!FindFunction(name, found.call, found.parameterCount, found.atLeast) || !found.call) {
        Error("Unknown function: " + name);
        found.call.reset();
    }
    return found;
}

// The checks of a complete call: the argument count, the library validator,
// then the hook.
std::unique_ptr<ZUN_expression> ZUN_expressionParser::CheckCall(Call& found, const std::string& name, int position) {
    std::unique_ptr<ZUN_function> call = std::move(found.call);
    const int argumentCount = call->GetArgumentCount();
    if (found.atLeast ? argumentCount < found.parameterCount : argumentCount != found.parameterCount) {
        Error(CountMessage(name, found.parameterCount, found.atLeast));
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
    if (!AcceptVariableName(name)) return nullptr;
    auto variable = std::make_unique<ZUN_variable>(name);
    if (token_ == '{' && !ParseSubscript(*variable)) return nullptr;
    Record(variable.get(), position);
    return variable;
}

bool ZUN_expressionParser::AcceptVariableName(const std::string& name) {
    std::string reason;
    if (ValidateVariable(name, reason)) return true;
    Error("Invalid variable '" + name + "': " + reason);
    return false;
}

// "{" conditional "}" after a variable.
bool ZUN_expressionParser::ParseSubscript(ZUN_variable& variable) {
    const Nesting nesting(*this);
    if (nesting.Refused()) return false;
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
    return subscript && SetSubscript(variable, *subscript);
}

// The parsed subscript as the variable's record: a name, a whole number, or
// name ± number.
bool ZUN_expressionParser::SetSubscript(ZUN_variable& variable, const ZUN_expression& subscript) {
    const ZUN_variable* name = nullptr;
    const ZUN_constant* offset = nullptr;
    int direction = 1;
    switch (subscript.GetType()) {
        case ZUN_EXPR_VARIABLE: name = static_cast<const ZUN_variable*>(&subscript); break;
        case ZUN_EXPR_CONSTANT: offset = static_cast<const ZUN_constant*>(&subscript); break;
        case ZUN_EXPR_PLUS:
        case ZUN_EXPR_MINUS: {
            const auto& sum = static_cast<const ZUN_binaryOperator&>(subscript);
            if (sum.GetLeft()->GetType() == ZUN_EXPR_VARIABLE && sum.GetRight()->GetType() == ZUN_EXPR_CONSTANT) {
                name = static_cast<const ZUN_variable*>(sum.GetLeft());
                offset = static_cast<const ZUN_constant*>(sum.GetRight());
                direction = subscript.GetType() == ZUN_EXPR_PLUS ? 1 : -1;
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
