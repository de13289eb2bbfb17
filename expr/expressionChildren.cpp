// The owned children of expression nodes, and copying and deleting trees
// without recursion.
#include "expr/expressionChildren.h"

#include "expr/expression.h"

// Returns a new two-operand node of the given type over the operands, or null for any other type
// code; Copy relies on that null to tell leaves and calls from operators.
ZUN_expression* MakeBinaryOperator(int type, ZUN_expression* left, ZUN_expression* right) {
    switch (type) {
        case ZUN_EXPR_PLUS: return new ZUN_operatorPlus(left, right);
        case ZUN_EXPR_MINUS: return new ZUN_operatorMinus(left, right);
        case ZUN_EXPR_DIVIDE: return new ZUN_operatorDivide(left, right);
        case ZUN_EXPR_MULTIPLY: return new ZUN_operatorMultiply(left, right);
        case ZUN_EXPR_EXP: return new ZUN_operatorExp(left, right);
        case ZUN_EXPR_LT: return new ZUN_operatorLT(left, right);
        case ZUN_EXPR_GT: return new ZUN_operatorGT(left, right);
        case ZUN_EXPR_LE: return new ZUN_operatorLE(left, right);
        case ZUN_EXPR_GE: return new ZUN_operatorGE(left, right);
        case ZUN_EXPR_EQ: return new ZUN_operatorEQ(left, right);
        case ZUN_EXPR_NE: return new ZUN_operatorNE(left, right);
        default: return nullptr;
    }
}

// Operators are copied with empty operand slots and queued; Finish fills those slots later.
// Callers must call Finish before using the copy, or its operands stay null.
ZUN_expression* ZUN_treeCopier::Copy(const ZUN_expression* source) {
    if (source == nullptr) return nullptr;
    const int type = source->GetType();
    ZUN_expression* copy = nullptr;
    if (type == ZUN_EXPR_CONDITIONAL) {
        copy = new ZUN_operatorConditional(nullptr, nullptr, nullptr);
    } else {
        copy = MakeBinaryOperator(type, nullptr, nullptr);
        // Leaves and calls are copied whole by Clone.
        if (copy == nullptr) return source->Clone();  // leaves and calls
    }
    // Sign and bound index are set here because Finish copies only the operand slots.
    copy->SetSign(source->GetSign());
    copy->SetBoundExpressionIndex(source->GetBoundExpressionIndex());
    pending_.push({source, copy, type});
    return copy;
}

// Each Copy of an operand may queue more entries, so the loop runs until the whole tree is copied.
// Stack depth grows, not call depth.
void ZUN_treeCopier::Finish() {
    while (!pending_.empty()) {
        const Pending next = pending_.pop();
        if (next.type == ZUN_EXPR_CONDITIONAL) {
            // The cast is valid because the type was stored when the entry was queued.
            const auto& source = static_cast<const ZUN_operatorConditional&>(*next.source);
            auto& copy = static_cast<ZUN_operatorConditional&>(*next.copy);
            *copy.ConditionSlot() = Copy(source.GetCondition());
            *copy.ThenSlot() = Copy(source.GetThen());
            *copy.ElseSlot() = Copy(source.GetElse());
        } else {
            const auto& source = static_cast<const ZUN_binaryOperator&>(*next.source);
            auto& copy = static_cast<ZUN_binaryOperator&>(*next.copy);
            *copy.LeftSlot() = Copy(source.GetLeft());
            *copy.RightSlot() = Copy(source.GetRight());
        }
    }
}

// Deletes each tree held in the slots and leaves every slot null.
void DeleteSubtrees(ZUN_expression** slots, std::size_t count) {
    ZUN_treeStack<ZUN_expression*, 8> pending;
    // Leaves go at once; nodes with children wait until theirs are taken.
    const auto take = [&pending](ZUN_expression** slot) {
        ZUN_expression* node = *slot;
        *slot = nullptr;
        if (node == nullptr) return;
        // Calls, operators and conditionals wait on the stack; everything else is deleted at once.
        if (ParentType(*node) >= 0) {
            pending.push(node);
        } else {
            delete node;
        }
    };
    for (std::size_t i = 0; i < count; ++i) take(&slots[i]);
    while (!pending.empty()) {
        ZUN_expression* node = pending.pop();
        const int type = node->GetType();
        const int children = ChildCount(*node, type);
        for (int i = 0; i < children; ++i) take(ChildSlot(*node, type, i));
        delete node;  // it holds no children any more
    }
}
