// Constant folding: each call tries the node's rules in a fixed order and
// applies the first that matches; when none does, the children are folded.
// One call is one rewrite per node, not a fixed point.
#include <cmath>

#include "expr/expression.h"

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

// Stores the replacement where the node was held and deletes the node, whose
// reused operands must have been detached.
bool Replace(ZUN_expression** holder, ZUN_expression* node, ZUN_expression* replacement) {
    *holder = replacement;
    delete node;
    return true;
}

bool FoldOperands(ZUN_binaryOperator& node) {
    const bool left = node.GetLeft()->FoldConstants(node.LeftSlot());
    const bool right = node.GetRight()->FoldConstants(node.RightSlot());
    return left || right;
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

}  // namespace

bool ZUN_operatorPlus::FoldConstants(ZUN_expression** holder) {
    ZUN_expression* left = GetLeft();
    ZUN_expression* right = GetRight();
    if (GetSign() < 0) {
        left->FlipSign();
        right->FlipSign();
        SetSign(1);
        return true;
    }
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant) return Replace(holder, this, MakeConstant(SignedValue(left) + SignedValue(right)));
    if (leftConstant && SignedValue(left) == 0.0 && !rightConstant) return Replace(holder, this, DetachRight());
    if (rightConstant && SignedValue(right) == 0.0 && !leftConstant) return Replace(holder, this, DetachLeft());
    if (!leftConstant && rightConstant && right->GetSign() < 0) {
        ZUN_expression* l = DetachLeft();
        ZUN_expression* r = DetachRight();
        r->SetSign(1);
        return Replace(holder, this, new ZUN_operatorMinus(l, r));
    }
    if (leftConstant && !rightConstant) {
        SwapOperands(*this);
        return true;
    }
    if (rightConstant) {
        const double c2 = SignedValue(right);
        if (ZUN_binaryOperator* inner = AsMergeableInner(left, ZUN_EXPR_PLUS)) {
            const double c1 = SignedValue(inner->GetRight());
            SetLeft(inner->DetachLeft());  // deletes the inner node
            SetRight(MakeConstant(c1 + c2));
            return true;
        }
        if (ZUN_binaryOperator* inner = AsMergeableInner(left, ZUN_EXPR_MINUS)) {
            const double c1 = SignedValue(inner->GetRight());
            SetLeft(inner->DetachLeft());
            SetRight(MakeConstant(c2 - c1));
            return true;
        }
    }
    return FoldOperands(*this);
}

bool ZUN_operatorMinus::FoldConstants(ZUN_expression** holder) {
    if (GetSign() < 0) {
        SwapOperands(*this);
        SetSign(1);
        return true;
    }
    ZUN_expression* left = GetLeft();
    ZUN_expression* right = GetRight();
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant) return Replace(holder, this, MakeConstant(SignedValue(left) - SignedValue(right)));
    if (leftConstant && SignedValue(left) == 0.0 && !rightConstant)
        return Replace(holder, this, Negated(DetachRight()));
    if (rightConstant && SignedValue(right) == 0.0 && !leftConstant) return Replace(holder, this, DetachLeft());
    if (right->GetSign() < 0 && leftConstant != rightConstant) {
        ZUN_expression* l = DetachLeft();
        ZUN_expression* r = DetachRight();
        r->SetSign(1);
        return Replace(holder, this, new ZUN_operatorPlus(l, r));
    }
    if (rightConstant) {
        const double c2 = SignedValue(right);
        if (ZUN_binaryOperator* inner = AsMergeableInner(left, ZUN_EXPR_PLUS)) {
            const double c1 = SignedValue(inner->GetRight());
            DetachLeft();
            inner->SetRight(MakeConstant(c1 - c2));
            return Replace(holder, this, inner);
        }
        if (ZUN_binaryOperator* inner = AsMergeableInner(left, ZUN_EXPR_MINUS)) {
            const double c1 = SignedValue(inner->GetRight());
            SetLeft(inner->DetachLeft());
            SetRight(MakeConstant(c1 + c2));
            return true;
        }
    }
    return FoldOperands(*this);
}

bool ZUN_operatorMultiply::FoldConstants(ZUN_expression** holder) {
    if (MoveSignToLeft(*this)) return true;
    ZUN_expression* left = GetLeft();
    ZUN_expression* right = GetRight();
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant) return Replace(holder, this, MakeConstant(SignedValue(left) * SignedValue(right)));
    if (IsConstantOf(left, 0.0) || IsConstantOf(right, 0.0)) return Replace(holder, this, MakeConstant(0.0));
    if (IsConstantOf(left, 1.0) && !rightConstant) return Replace(holder, this, DetachRight());
    if (IsConstantOf(right, 1.0) && !leftConstant) return Replace(holder, this, DetachLeft());
    if (IsConstantOf(left, -1.0) && !rightConstant) return Replace(holder, this, Negated(DetachRight()));
    if (IsConstantOf(right, -1.0) && !leftConstant) return Replace(holder, this, Negated(DetachLeft()));
    if (rightConstant && !leftConstant) {
        SwapOperands(*this);
        return true;
    }
    const bool leftSum = IsSumOrDifference(left);
    const bool rightSum = IsSumOrDifference(right);
    if (!left->IsOperator() && rightSum) {
        // a*(b±c) -> (a*b)±(a*c), the sum node (and its sign) reused.
        auto* sum = static_cast<ZUN_binaryOperator*>(DetachRight());
        ZUN_expression* a = DetachLeft();
        ZUN_expression* b = sum->DetachLeft();
        ZUN_expression* c = sum->DetachRight();
        ZUN_expression* aCopy = a->Clone();
        sum->SetLeft(new ZUN_operatorMultiply(a, b));
        sum->SetRight(new ZUN_operatorMultiply(aCopy, c));
        return Replace(holder, this, sum);
    }
    if (!right->IsOperator() && leftSum)
        return Replace(holder, this, DistributeOverLeftSum<ZUN_operatorMultiply>(*this));
    if (leftSum && rightSum) {
        // (a op1 b)*(c op2 d) -> ((a*c op2 a*d) op1 b*c) op b*d, op being "+"
        // when op1 and op2 agree; the factors' signs go onto the result.
        const int op1 = left->GetType();
        const int op2 = right->GetType();
        const int sign = left->GetSign() * right->GetSign();
        std::unique_ptr<ZUN_binaryOperator> first(static_cast<ZUN_binaryOperator*>(DetachLeft()));
        std::unique_ptr<ZUN_binaryOperator> second(static_cast<ZUN_binaryOperator*>(DetachRight()));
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
        return Replace(holder, this, result);
    }
    return FoldOperands(*this);
}

bool ZUN_operatorDivide::FoldConstants(ZUN_expression** holder) {
    if (MoveSignToLeft(*this)) return true;
    ZUN_expression* left = GetLeft();
    ZUN_expression* right = GetRight();
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant) return Replace(holder, this, MakeConstant(SignedValue(left) / SignedValue(right)));
    if (IsConstantOf(left, 0.0) && !rightConstant) return Replace(holder, this, DetachLeft());
    if (IsConstantOf(right, 1.0) && !leftConstant) return Replace(holder, this, DetachLeft());
    if (IsConstantOf(right, 0.0) && !leftConstant) return false;  // x/0 is kept as written
    if (rightConstant && !leftConstant) {
        ZUN_expression* reciprocal = new ZUN_constant(1.0 / SignedValue(right));
        return Replace(holder, this, new ZUN_operatorMultiply(reciprocal, DetachLeft()));
    }
    if (!right->IsOperator() && IsSumOrDifference(left))
        return Replace(holder, this, DistributeOverLeftSum<ZUN_operatorDivide>(*this));
    if (left->GetType() == ZUN_EXPR_VARIABLE && right->GetType() == ZUN_EXPR_VARIABLE) {
        const auto* x = static_cast<const ZUN_variable*>(left);
        const auto* y = static_cast<const ZUN_variable*>(right);
        const bool sameSubscript = (x->GetSubscript() == nullptr && y->GetSubscript() == nullptr) ||
                                   (x->GetSubscript() != nullptr && y->GetSubscript() != nullptr &&
                                    *x->GetSubscript() == *y->GetSubscript());
        if (x->GetName() == y->GetName() && x->GetSign() == y->GetSign() && sameSubscript)
            return Replace(holder, this, MakeConstant(1.0));
    }
    return FoldOperands(*this);
}

bool ZUN_operatorExp::FoldConstants(ZUN_expression** holder) {
    ZUN_expression* left = GetLeft();
    ZUN_expression* right = GetRight();
    const bool leftConstant = IsConstant(left);
    const bool rightConstant = IsConstant(right);
    if (leftConstant && rightConstant)
        return Replace(holder, this, MakeConstant(GetSign() * std::pow(SignedValue(left), SignedValue(right))));
    if (IsConstantOf(right, 0.0) && !leftConstant) return Replace(holder, this, MakeConstant(GetSign() * 1.0));
    return FoldOperands(*this);
}

bool ZUN_relationalOperator::FoldConstants(ZUN_expression** holder) {
    if (!IsConstant(GetLeft()) || !IsConstant(GetRight())) return false;
    return Replace(holder, this, MakeConstant(GetSign() * Evaluate(nullptr)));
}
