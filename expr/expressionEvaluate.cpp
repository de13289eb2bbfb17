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

// The type code of an operand that the loop below evaluates itself: an
// operator without a substitute; -1 for the others, which go through
// EvaluateArgument.
int InPlaceType(const ZUN_expression& node, const ZUN_evalContext* context) {
    const int type = node.GetType();
    if (type < ZUN_EXPR_PLUS || type > ZUN_EXPR_CONDITIONAL) return -1;
    return node.GetBoundExpressionIndex() >= 0 && context != nullptr ? -1 : type;
}

// The own value of an operator node of that type. The operators below it are
// evaluated from a stack of frames, one per operator whose operands are being
// evaluated, in order: left before right; the condition, then one branch.
// Leaves, calls and substituted nodes go through EvaluateArgument.
double EvaluateFromStack(const ZUN_expression& root, int rootType, ZUN_evalContext* context) {
    struct Frame {
        const ZUN_expression* node;
        int type;
        bool second;  // the second operand, or the chosen branch, is under way
        double left;  // a two-operand node's left value
    };
    ZUN_treeStack<Frame, 32> frames;  // sums of up to 33 terms allocate nothing
    const ZUN_expression* enter = &root;
    int type = rootType;
    double value = 0.0;  // the signed value of the operand finished last
    for (;;) {
        // Enter the operator and the operators down its first operands.
        for (;;) {
            frames.push({enter, type, false, 0.0});
            const ZUN_expression* first = type == ZUN_EXPR_CONDITIONAL
                                              ? static_cast<const ZUN_operatorConditional*>(enter)->GetCondition()
                                              : static_cast<const ZUN_binaryOperator*>(enter)->GetLeft();
            type = InPlaceType(*first, context);
            if (type < 0) {
                value = EvaluateArgument(first, context);
                break;
            }
            enter = first;
        }
        // Hand the value up until an operand remains to be entered.
        for (;;) {
            Frame& frame = frames.top();
            const ZUN_expression* next = nullptr;
            double own = 0.0;
            if (frame.second) {
                own = frame.type == ZUN_EXPR_CONDITIONAL ? value : Apply(frame.type, frame.left, value);
            } else if (frame.type == ZUN_EXPR_CONDITIONAL) {
                const auto* conditional = static_cast<const ZUN_operatorConditional*>(frame.node);
                next = value == 0.0 ? conditional->GetElse() : conditional->GetThen();
            } else {
                frame.left = value;
                next = static_cast<const ZUN_binaryOperator*>(frame.node)->GetRight();
            }
            if (next == nullptr) {
                const ZUN_expression* done = frame.node;
                frames.pop();
                if (frames.empty()) return own;
                value = done->GetSign() < 0 ? -own : own;
                continue;
            }
            frame.second = true;
            type = InPlaceType(*next, context);
            if (type < 0) {
                value = EvaluateArgument(next, context);
                continue;
            }
            enter = next;
            break;
        }
    }
}

}  // namespace

double ZUN_binaryOperator::Evaluate(ZUN_evalContext* context) const {
    return EvaluateFromStack(*this, GetType(), context);
}

double ZUN_operatorConditional::Evaluate(ZUN_evalContext* context) const {
    return EvaluateFromStack(*this, ZUN_EXPR_CONDITIONAL, context);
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
