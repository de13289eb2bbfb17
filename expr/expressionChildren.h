// Going through expression trees without deep recursion. Sums and products
// of any length are long chains of operator nodes down the left operands
// (the parser makes every level left-associative). Copying, deleting and
// evaluating follow such a chain in a loop and recurse only into the other
// operands, whose depth the parser's nesting limit bounds; walking, writing
// and folding keep the nodes still to be handled on a stack of their own.
#pragma once

#include <cstddef>
#include <vector>

#include "expr/expression.h"

class ZUN_expressionVisitor;
class ZUN_constExpressionVisitor;
class ZUN_mutatingExpressionVisitor;

// A stack whose first N entries live in the object itself, so that going
// through a small tree allocates nothing; beyond N it moves to the heap.
template <class T, std::size_t N>
class ZUN_treeStack {
public:
    ZUN_treeStack() = default;
    ZUN_treeStack(const ZUN_treeStack&) = delete;
    ZUN_treeStack& operator=(const ZUN_treeStack&) = delete;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    void push(T value) {
        if (size_ == capacity_) Grow();
        data_[size_++] = value;
    }
    T pop() { return data_[--size_]; }

private:
    void Grow() {
        std::vector<T> larger(capacity_ * 2);
        for (std::size_t i = 0; i < size_; ++i) larger[i] = data_[i];
        heap_.swap(larger);
        data_ = heap_.data();
        capacity_ *= 2;
    }

    T inline_[N];
    std::vector<T> heap_;
    T* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = N;
};

// The type code of a node that owns children, or -1 for a leaf: operators
// own two operands, or condition, then and else; calls their arguments.
inline int ParentType(const ZUN_expression& node) {
    const int type = node.GetType();
    return type >= ZUN_EXPR_FUNCTION && type <= ZUN_EXPR_CONDITIONAL ? type : -1;
}

// The owned children of a node of that parent type, in walk order.
inline int ChildCount(const ZUN_expression& node, int type) {
    if (type == ZUN_EXPR_FUNCTION) return static_cast<const ZUN_function&>(node).GetArgumentCount();
    return type == ZUN_EXPR_CONDITIONAL ? 3 : 2;
}

inline ZUN_expression** ChildSlot(ZUN_expression& node, int type, int index) {
    if (type == ZUN_EXPR_FUNCTION) return static_cast<ZUN_function&>(node).ArgumentSlot(index);
    if (type == ZUN_EXPR_CONDITIONAL) {
        auto& conditional = static_cast<ZUN_operatorConditional&>(node);
        return index == 0 ? conditional.ConditionSlot() : index == 1 ? conditional.ThenSlot() : conditional.ElseSlot();
    }
    auto& binary = static_cast<ZUN_binaryOperator&>(node);
    return index == 0 ? binary.LeftSlot() : binary.RightSlot();
}

inline ZUN_expression* ChildAt(ZUN_expression& node, int type, int index) { return *ChildSlot(node, type, index); }

inline const ZUN_expression* ChildAt(const ZUN_expression& node, int type, int index) {
    return *ChildSlot(const_cast<ZUN_expression&>(node), type, index);
}

// Whether the type code is that of an operator of two operands (ZUN_EXPR_PLUS
// .. ZUN_EXPR_NE).
inline bool IsBinaryOperatorType(int type) { return type >= ZUN_EXPR_PLUS && type <= ZUN_EXPR_NE; }

// Walk of a node with children: its visit, then each node below in walk
// order. In the mutating form a visit may replace its node through the
// pointer that holds it; the walk then skips the replaced node's children.
void WalkTree(ZUN_expression& root, ZUN_expressionVisitor& visitor);
void WalkTree(const ZUN_expression& root, ZUN_constExpressionVisitor& visitor);
void WalkTree(ZUN_expression& root, ZUN_expression** holder, ZUN_mutatingExpressionVisitor& visitor);

// IsDeterministic of a node with children: no call in the tree is random and
// every leaf is deterministic.
bool IsTreeDeterministic(const ZUN_expression& root);
