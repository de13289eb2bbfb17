// Evaluation of expression trees to a double.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/random.h"
#include "expr/evalContext.h"
#include "expr/expression.h"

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

double ZUN_operatorPlus::Evaluate(ZUN_evalContext* context) const {
    return LeftValue(context) + RightValue(context);
}

double ZUN_operatorMinus::Evaluate(ZUN_evalContext* context) const {
    return LeftValue(context) - RightValue(context);
}

double ZUN_operatorDivide::Evaluate(ZUN_evalContext* context) const {
    return LeftValue(context) / RightValue(context);
}

double ZUN_operatorMultiply::Evaluate(ZUN_evalContext* context) const {
    return LeftValue(context) * RightValue(context);
}

double ZUN_operatorExp::Evaluate(ZUN_evalContext* context) const {
    const double base = LeftValue(context);
    return std::pow(base, RightValue(context));
}

// The comparisons below are IEEE ones: false whenever NaN is involved, so a
// NaN operand gives 0.0, and 1.0 for "<>".
double ZUN_operatorLT::Evaluate(ZUN_evalContext* context) const {
    const double left = LeftValue(context);
    return left < RightValue(context) ? 1.0 : 0.0;
}

double ZUN_operatorGT::Evaluate(ZUN_evalContext* context) const {
    const double left = LeftValue(context);
    return left > RightValue(context) ? 1.0 : 0.0;
}

double ZUN_operatorLE::Evaluate(ZUN_evalContext* context) const {
    const double left = LeftValue(context);
    return left <= RightValue(context) ? 1.0 : 0.0;
}

double ZUN_operatorGE::Evaluate(ZUN_evalContext* context) const {
    const double left = LeftValue(context);
    return left >= RightValue(context) ? 1.0 : 0.0;
}

double ZUN_operatorEQ::Evaluate(ZUN_evalContext* context) const {
    const double left = LeftValue(context);
    return left == RightValue(context) ? 1.0 : 0.0;
}

double ZUN_operatorNE::Evaluate(ZUN_evalContext* context) const {
    const double left = LeftValue(context);
    return left != RightValue(context) ? 1.0 : 0.0;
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
