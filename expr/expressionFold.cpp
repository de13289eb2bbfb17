// Constant folding: each call tries the node's rules in a fixed order and
// applies the first that matches; when none does, the children are folded.
// One call is one rewrite per node, not a fixed point. The children waiting
// to be folded are kept on a stack, so long chains fold without recursion.
#include <cmath>
#include <utility>

#include "expr/expression.h"
#include "expr/expressionChildren.h"

namespace {

bool IsConstant(const ZUN_expression* node) { return node->GetType() == ZUN_EXPR_CONSTANT; }

// sign x value of a constant node.
double SignedValue(const ZUN_expression* node) { return static_cast<const ZUN_constant*>(node)->GetSignedValue(); }

bool IsConstantOf(const ZUN_expression* node, double value) {
    return IsConstant(node) && SignedValue(node) == value;
}

bool IsSumOrDifference(const ZUN_expression* node) {
    return node->GetType() == ZUN_EXPR_PLUS || node->GetType() == ZUN_EXPR_MINUS;
}

// A constant standing for r: sign -1 and value -r for a negative r.
ZUN_expression* MakeConstant(double r) {
    auto* constant = new ZUN_constant(r < 0 ? -r : r);
    if (r < 0) constant->SetSign(-1);
    return constant;
}

// What the rules of a node did: changed it, found it final, or none applied,
// so that its children are folded next.
enum class Outcome { kChanged, kUnchanged, kFoldChildren };

// Stores the replacement where the node was held and deletes the node, whose
// reused operands must have been detached.
Outcome Replace(ZUN_expression** holder, ZUN_expression* node, ZUN_expression* replacement) {
    *holder = replacement;
    delete node;
    return Outcome::kChanged;
}

void SwapOperands(ZUN_binaryOperator& node) {
    ZUN_expression* left = node.DetachLeft();
    ZUN_expression* right = node.DetachRight();
    node.SetLeft(right);
    node.SetRight(left);
}

// An unsigned inner "+" or "-" whose left operand is not a constant and
// whose right operand is: the shape whose constant can be merged with an
// outer one.
ZUN_binaryOperator* AsMergeableInner(ZUN_expression* node, int type) {
    if (node->GetType() != type || node->GetSign() < 0) return nullptr;
    auto* inner = static_cast<ZUN_binaryOperator*>(node);
    if (IsConstant(inner->GetLeft()) || !IsConstant(inner->GetRight())) return nullptr;
    return inner;
}

ZUN_binaryOperator* MakeSameKind(int type, ZUN_expression* left, ZUN_expression* right) {
    if (type == ZUN_EXPR_PLUS) return new ZUN_operatorPlus(left, right);
    return new ZUN_operatorMinus(left, right);
}

ZUN_expression* Negated(ZUN_expression* node) {
    node->FlipSign();
    return node;
}

// -(a op b) -> (-a) op b, for the operators whose sign can move onto the
// left operand; false when the node carries no sign.
bool MoveSignToLeft(ZUN_binaryOperator& node) {
    if (node.GetSign() >= 0) return false;
    node.GetLeft()->FlipSign();
    node.SetSign(1);
    return true;
}

// (a±b) op c -> (a op c)±(b op c) for a node whose left operand is a sum or
// difference; the sum node (and its sign) is reused and returned.
template <class Operator>
ZUN_expression* DistributeOverLeftSum(ZUN_binaryOperator& node) {
    auto* sum = static_cast<ZUN_binaryOperator*>(node.DetachLeft());
    ZUN_expression* c = node.DetachRight();
    ZUN_expression* a = sum->DetachLeft();
    ZUN_expression* b = sum->DetachRight();
    ZUN_expression* cCopy = c->Clone();
    sum->SetLeft(new Operator(a, c));
    sum->SetRight(new Operator(b, cCopy));
    return sum;
}

Outcome PlusRules(ZUN_binaryOperator& node, ZUN_expression** holder) {
    ZUN_expression* left = node.GetLeft();
    ZUN_expression* right = node.GetRight();
    if (node.GetSign() < 0) {
        left->FlipSign();
        right->FlipSign();
        node.SetSign(1);
        return Outcome::kChanged;
    }
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant) return Replace(holder, &node, MakeConstant(SignedValue(left) + SignedValue(right)));
    if (leftConstant && SignedValue(left) == 0.0 && !rightConstant) return Replace(holder, &node, node.DetachRight());
    if (rightConstant && SignedValue(right) == 0.0 && !leftConstant) return Replace(holder, &node, node.DetachLeft());
    if (!leftConstant && rightConstant && right->GetSign() < 0) {
        ZUN_expression* l = node.DetachLeft();
        ZUN_expression* r = node.DetachRight();
        r->SetSign(1);
        return Replace(holder, &node, new ZUN_operatorMinus(l, r));
    }
    if (leftConstant && !rightConstant) {
        SwapOperands(node);
        return Outcome::kChanged;
    }
    if (rightConstant) {
        const double c2 = SignedValue(right);
        if (ZUN_binaryOperator* inner = AsMergeableInner(left, ZUN_EXPR_PLUS)) {
            const double c1 = SignedValue(inner->GetRight());
            node.SetLeft(inner->DetachLeft());  // deletes the inner node
            node.SetRight(MakeConstant(c1 + c2));
            return Outcome::kChanged;
        }
        if (ZUN_binaryOperator* inner = AsMergeableInner(left, ZUN_EXPR_MINUS)) {
            const double c1 = SignedValue(inner->GetRight());
            node.SetLeft(inner->DetachLeft());
            node.SetRight(MakeConstant(c2 - c1));
            return Outcome::kChanged;
        }
    }
    return Outcome::kFoldChildren;
}

Outcome MinusRules(ZUN_binaryOperator& node, ZUN_expression** holder) {
    if (node.GetSign() < 0) {
        SwapOperands(node);
        node.SetSign(1);
        return Outcome::kChanged;
    }
    ZUN_expression* left = node.GetLeft();
    ZUN_expression* right = node.GetRight();
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant) return Replace(holder, &node, MakeConstant(SignedValue(left) - SignedValue(right)));
    if (leftConstant && SignedValue(left) == 0.0 && !rightConstant)
        return Replace(holder, &node, Negated(node.DetachRight()));
    if (rightConstant && SignedValue(right) == 0.0 && !leftConstant) return Replace(holder, &node, node.DetachLeft());
    if (right->GetSign() < 0 && leftConstant != rightConstant) {
        ZUN_expression* l = node.DetachLeft();
        ZUN_expression* r = node.DetachRight();
        r->SetSign(1);
        return Replace(holder, &node, new ZUN_operatorPlus(l, r));
    }
    if (rightConstant) {
        const double c2 = SignedValue(right);
        if (ZUN_binaryOperator* inner = AsMergeableInner(left, ZUN_EXPR_PLUS)) {
            const double c1 = SignedValue(inner->GetRight());
            node.DetachLeft();
            inner->SetRight(MakeConstant(c1 - c2));
            return Replace(holder, &node, inner);
        }
        if (ZUN_binaryOperator* inner = AsMergeableInner(left, ZUN_EXPR_MINUS)) {
            const double c1 = SignedValue(inner->GetRight());
            node.SetLeft(inner->DetachLeft());
            node.SetRight(MakeConstant(c1 + c2));
            return Outcome::kChanged;
        }
    }
    return Outcome::kFoldChildren;
}

Outcome MultiplyRules(ZUN_binaryOperator& node, ZUN_expression** holder) {
    if (MoveSignToLeft(node)) return Outcome::kChanged;
    ZUN_expression* left = node.GetLeft();
    ZUN_expression* right = node.GetRight();
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant) return Replace(holder, &node, MakeConstant(SignedValue(left) * SignedValue(right)));
    if (IsConstantOf(left, 0.0) || IsConstantOf(right, 0.0)) return Replace(holder, &node, MakeConstant(0.0));
    if (IsConstantOf(left, 1.0) && !rightConstant) return Replace(holder, &node, node.DetachRight());
    if (IsConstantOf(right, 1.0) && !leftConstant) return Replace(holder, &node, node.DetachLeft());
    if (IsConstantOf(left, -1.0) && !rightConstant) return Replace(holder, &node, Negated(node.DetachRight()));
    if (IsConstantOf(right, -1.0) && !leftConstant) return Replace(holder, &node, Negated(node.DetachLeft()));
    if (rightConstant && !leftConstant) {
        SwapOperands(node);
        return Outcome::kChanged;
    }
    const bool leftSum = IsSumOrDifference(left);
    const bool rightSum = IsSumOrDifference(right);
    if (!left->IsOperator() && rightSum) {
        // a*(b±c) -> (a*b)±(a*c), the sum node (and its sign) reused.
        auto* sum = static_cast<ZUN_binaryOperator*>(node.DetachRight());
        ZUN_expression* a = node.DetachLeft();
        ZUN_expression* b = sum->DetachLeft();
        ZUN_expression* c = sum->DetachRight();
        ZUN_expression* aCopy = a->Clone();
        sum->SetLeft(new ZUN_operatorMultiply(a, b));
        sum->SetRight(new ZUN_operatorMultiply(aCopy, c));
        return Replace(holder, &node, sum);
    }
    if (!right->IsOperator() && leftSum)
        return Replace(holder, &node, DistributeOverLeftSum<ZUN_operatorMultiply>(node));
    if (leftSum && rightSum) {
        // (a op1 b)*(c op2 d) -> ((a*c op2 a*d) op1 b*c) op b*d, op being "+"
        // when op1 and op2 agree; the factors' signs go onto the result.
        const int op1 = left->GetType();
        const int op2 = right->GetType();
        const int sign = left->GetSign() * right->GetSign();
        std::unique_ptr<ZUN_binaryOperator> first(static_cast<ZUN_binaryOperator*>(node.DetachLeft()));
        std::unique_ptr<ZUN_binaryOperator> second(static_cast<ZUN_binaryOperator*>(node.DetachRight()));
        ZUN_expression* a = first->GetLeft();
        ZUN_expression* b = first->GetRight();
        ZUN_expression* c = second->GetLeft();
        ZUN_expression* d = second->GetRight();
        ZUN_expression* ad = new ZUN_operatorMultiply(a->Clone(), d);
        ZUN_expression* bc = new ZUN_operatorMultiply(b, c->Clone());
        ZUN_expression* bd = new ZUN_operatorMultiply(b->Clone(), d->Clone());
        ZUN_expression* ac = new ZUN_operatorMultiply(a, c);
        first->DetachLeft();
        first->DetachRight();
        second->DetachLeft();
        second->DetachRight();
        ZUN_binaryOperator* inner = MakeSameKind(op2, ac, ad);
        ZUN_binaryOperator* middle = MakeSameKind(op1, inner, bc);
        ZUN_binaryOperator* result = MakeSameKind(op1 == op2 ? ZUN_EXPR_PLUS : ZUN_EXPR_MINUS, middle, bd);
        result->SetSign(sign);
        return Replace(holder, &node, result);
    }
    return Outcome::kFoldChildren;
}

Outcome DivideRules(ZUN_binaryOperator& node, ZUN_expression** holder) {
    if (MoveSignToLeft(node)) return Outcome::kChanged;
    ZUN_expression* left = node.GetLeft();
    ZUN_expression* right = node.GetRight();
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant) return Replace(holder, &node, MakeConstant(SignedValue(left) / SignedValue(right)));
    if (IsConstantOf(left, 0.0) && !rightConstant) return Replace(holder, &node, node.DetachLeft());
    if (IsConstantOf(right, 1.0) && !leftConstant) return Replace(holder, &node, node.DetachLeft());
    if (IsConstantOf(right, 0.0) && !leftConstant) return Outcome::kUnchanged;  // x/0 is kept as written
    if (rightConstant && !leftConstant) {
        ZUN_expression* reciprocal = new ZUN_constant(1.0 / SignedValue(right));
        return Replace(holder, &node, new ZUN_operatorMultiply(reciprocal, node.DetachLeft()));
    }
    if (!right->IsOperator() && IsSumOrDifference(left))
        return Replace(holder, &node, DistributeOverLeftSum<ZUN_operatorDivide>(node));
    if (left->GetType() == ZUN_EXPR_VARIABLE && right->GetType() == ZUN_EXPR_VARIABLE) {
        const auto* x = static_cast<const ZUN_variable*>(left);
        const auto* y = static_cast<const ZUN_variable*>(right);
        const bool sameSubscript = (x->GetSubscript() == nullptr && y->GetSubscript() == nullptr) ||
                                   (x->GetSubscript() != nullptr && y->GetSubscript() != nullptr &&
                                    *x->GetSubscript() == *y->GetSubscript());
        if (x->GetName() == y->GetName() && x->GetSign() == y->GetSign() && sameSubscript)
            return Replace(holder, &node, MakeConstant(1.0));
    }
    return Outcome::kFoldChildren;
}

Outcome ExpRules(ZUN_binaryOperator& node, ZUN_expression** holder) {
    ZUN_expression* left = node.GetLeft();
    ZUN_expression* right = node.GetRight();
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant)
        return Replace(holder, &node, MakeConstant(node.GetSign() * std::pow(SignedValue(left), SignedValue(right))));
    if (IsConstantOf(right, 0.0) && !leftConstant) return Replace(holder, &node, MakeConstant(node.GetSign() * 1.0));
    return Outcome::kFoldChildren;
}

Outcome RelationalRules(ZUN_binaryOperator& node, ZUN_expression** holder) {
    if (!IsConstant(node.GetLeft()) || !IsConstant(node.GetRight())) return Outcome::kUnchanged;
    return Replace(holder, &node, MakeConstant(node.GetSign() * node.Evaluate(nullptr)));
}

// The rules of the node's class; calls and conditionals have none of their
// own, and leaves fold as their class says.
Outcome ApplyRules(ZUN_expression& node, ZUN_expression** holder) {
    switch (node.GetType()) {
        case ZUN_EXPR_PLUS: return PlusRules(static_cast<ZUN_binaryOperator&>(node), holder);
        case ZUN_EXPR_MINUS: return MinusRules(static_cast<ZUN_binaryOperator&>(node), holder);
        case ZUN_EXPR_MULTIPLY: return MultiplyRules(static_cast<ZUN_binaryOperator&>(node), holder);
        case ZUN_EXPR_DIVIDE: return DivideRules(static_cast<ZUN_binaryOperator&>(node), holder);
        case ZUN_EXPR_EXP: return ExpRules(static_cast<ZUN_binaryOperator&>(node), holder);
        case ZUN_EXPR_LT:
        case ZUN_EXPR_GT:
        case ZUN_EXPR_LE:
        case ZUN_EXPR_GE:
        case ZUN_EXPR_EQ:
        case ZUN_EXPR_NE: return RelationalRules(static_cast<ZUN_binaryOperator&>(node), holder);
        case ZUN_EXPR_FUNCTION:
        case ZUN_EXPR_CONDITIONAL: return Outcome::kFoldChildren;
        default: return node.FoldConstants(holder) ? Outcome::kChanged : Outcome::kUnchanged;
    }
}

// One folding call on a node with children: its rules, or else each child's,
// in walk order, going down as long as no rule applies. True when anything
// changed.
bool FoldTree(ZUN_expression& root, ZUN_expression** holder) {
    ZUN_treeStack<std::pair<ZUN_expression*, ZUN_expression**>, 16> pending;  // node, the pointer holding it
    pending.push({&root, holder});
    bool changed = false;
    while (!pending.empty()) {
        const auto [node, slot] = pending.pop();
        const Outcome outcome = ApplyRules(*node, slot);
        if (outcome == Outcome::kChanged) changed = true;
        if (outcome != Outcome::kFoldChildren) continue;
        const int type = node->GetType();
        for (int i = ChildCount(*node, type); i-- > 0;)
            if (ZUN_expression** child = ChildSlot(*node, type, i); *child != nullptr) pending.push({*child, child});
    }
    return changed;
}

}  // namespace

bool ZUN_binaryOperator::FoldConstants(ZUN_expression** holder) { return FoldTree(*this, holder); }

bool ZUN_operatorConditional::FoldConstants(ZUN_expression** holder) { return FoldTree(*this, holder); }

bool ZUN_function::FoldConstants(ZUN_expression** holder) { return FoldTree(*this, holder); }
