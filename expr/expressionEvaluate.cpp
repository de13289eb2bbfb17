// Evaluation of expression trees to a double.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/random.h"
#include "expr/evalContext.h"
#include "expr/expression.h"
#include "expr/expressionChildren.h"

ZUN_random& FallbackRandomGenerator() {
    static ZUN_random generator(0);
    return generator;
}

double EvaluateArgument(const ZUN_expression* node, ZUN_evalContext* context) {
    const int index = node->GetBoundExpressionIndex();
    const double value = (index >= 0 && context != nullptr) ? context->EvaluateExpression(index)
                                                             : node->Evaluate(context);
    return node->GetSign() < 0 ? -value : value;
}

double ZUN_variable::Evaluate(ZUN_evalContext* context) const {
    if (slot_ >= 0 && context != nullptr) return context->GetValues()[static_cast<std::size_t>(slot_)];
    return value_;
}

double ZUN_textLiteral::Evaluate(ZUN_evalContext*) const { return std::numeric_limits<double>::quiet_NaN(); }

namespace {

// The operation of a two-operand node on its operands' signed values. The
// comparisons are IEEE ones: false whenever NaN is involved, so a NaN operand
// gives 0.0, and 1.0 for "<>".
double Apply(int type, double left, double right) {
    switch (type) {
        case ZUN_EXPR_PLUS: return left + right;
        case ZUN_EXPR_MINUS: return left - right;
        case ZUN_EXPR_DIVIDE: return left / right;
        case ZUN_EXPR_MULTIPLY: return left * right;
        case ZUN_EXPR_EXP: return std::pow(left, right);
        case ZUN_EXPR_LT: return left < right ? 1.0 : 0.0;
        case ZUN_EXPR_GT: return left > right ? 1.0 : 0.0;
        case ZUN_EXPR_LE: return left <= right ? 1.0 : 0.0;
        case ZUN_EXPR_GE: return left >= right ? 1.0 : 0.0;
        case ZUN_EXPR_EQ: return left == right ? 1.0 : 0.0;
        default: return left != right ? 1.0 : 0.0;
    }
}

// Whether the operand is an operator of two operands that the functions
// below evaluate themselves: one without a substitute in the context.
bool InChain(const ZUN_expression& operand, const ZUN_evalContext* context) {
    return IsBinaryOperatorType(operand.GetType()) && (context == nullptr || operand.GetBoundExpressionIndex() < 0);
}

// The operators waiting for their right operands, shared by the chains of
// one evaluation; sums of up to 34 terms allocate nothing.
using Chain = ZUN_treeStack<const ZUN_binaryOperator*, 32>;

double ChainValue(const ZUN_binaryOperator& top, ZUN_evalContext* context, Chain& chain);

// The signed value of an operand.
double OperandValue(const ZUN_expression& operand, ZUN_evalContext* context, Chain& chain) {
    if (!InChain(operand, context)) return EvaluateArgument(&operand, context);
    const double value = ChainValue(static_cast<const ZUN_binaryOperator&>(operand), context, chain);
    return operand.GetSign() < 0 ? -value : value;
}

// The own value of an operator. The operators down its left operands, where
// the chains of long sums and products go, are gathered in a loop and
// applied from the bottom up, each after its right operand; only right
// operands recurse, and their depth is bounded by the parser's nesting limit.
double ChainValue(const ZUN_binaryOperator& top, ZUN_evalContext* context, Chain& chain) {
    const std::size_t below = chain.size();
    const ZUN_binaryOperator* node = &top;
    while (InChain(*node->GetLeft(), context)) {
        chain.push(node);
        node = static_cast<const ZUN_binaryOperator*>(node->GetLeft());
    }
    const double bottomLeft = EvaluateArgument(node->GetLeft(), context);
    double value = Apply(node->GetType(), bottomLeft, OperandValue(*node->GetRight(), context, chain));
    while (chain.size() > below) {
        if (node->GetSign() < 0) value = -value;
        node = chain.pop();
        value = Apply(node->GetType(), value, OperandValue(*node->GetRight(), context, chain));
    }
    return value;
}

}  // namespace

// An operator whose operands are no operators is evaluated at once.
double ZUN_binaryOperator::Evaluate(ZUN_evalContext* context) const {
    if (!InChain(*left_, context) && !InChain(*right_, context)) {
        const double left = EvaluateArgument(left_, context);
        return Apply(GetType(), left, EvaluateArgument(right_, context));
    }
    Chain chain;
    return ChainValue(*this, context, chain);
}

double ZUN_operatorConditional::Evaluate(ZUN_evalContext* context) const {
    if (EvaluateArgument(condition_, context) == 0.0) return EvaluateArgument(else_, context);
    return EvaluateArgument(then_, context);
}

double ZUN_stdFunction::Evaluate(ZUN_evalContext* context) const {
    ZUN_random* generator = context != nullptr ? context->GetGenerator() : nullptr;
    if (generator == nullptr) generator = &FallbackRandomGenerator();
    const ZUN_functionCall call{this, context, generator, &GetArguments()};
    return row_->evaluator(call);
}

double ZUN_extFunction::Evaluate(ZUN_evalContext* context) const {
    ZUN_evalContext child(0);
    ZUN_random* generator = context != nullptr ? context->GetGenerator() : nullptr;
    child.SetGenerator(generator != nullptr ? generator : &FallbackRandomGenerator());
    if (context != nullptr) child.UseCacheOf(*context);
    std::vector<double>& values = child.GetValues();
    const std::size_t parameters = static_cast<std::size_t>(GetParameterCount());
    values.reserve(std::max(parameters, GetArguments().size()));
    for (const ZUN_expression* argument : GetArguments()) values.push_back(EvaluateArgument(argument, context));
    // A call relinked to a definition with more parameters than it has
    // arguments: the missing parameters have no value, but every slot the
    // body is bound to exists.
    if (values.size() < parameters) values.resize(parameters, std::numeric_limits<double>::quiet_NaN());
    return EvaluateArgument(&GetBody(), &child);
}
