// Going through expression trees without recursion. Sums and products of any
// length are long chains of operator nodes, so the operations that visit a
// whole tree (copying, deleting, walking, writing, folding, evaluating) keep
// the nodes still to be handled on a stack of their own instead of the call
// stack. Calls are the exception where noted: a call's arguments are handled
// one level deeper, which the parser's nesting limit bounds.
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
    void push(T value) {
        if (size_ == capacity_) Grow();
        data_[size_++] = value;
    }
    T& top() { return data_[size_ - 1]; }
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

// A new operator of the type code (ZUN_EXPR_PLUS .. ZUN_EXPR_NE) over the
// operands, which it takes; null for any other code.
ZUN_expression* MakeBinaryOperator(int type, ZUN_expression* left, ZUN_expression* right);

// Copies of subtrees. Operators are copied node by node from a stack, calls
// and leaves by their Clone (a call copies its arguments with a copier of its
// own). Copy returns the copy of a node at once; the copies of its operator
// children are filled in by Finish.
class ZUN_treeCopier {
public:
    ZUN_expression* Copy(const ZUN_expression* source);
    void Finish();

private:
    struct Pending {
        const ZUN_expression* source;
        ZUN_expression* copy;  // source's class, sign and index, no children yet
        int type;
    };
    ZUN_treeStack<Pending, 8> pending_;
};

// Walk of a node with children: its visit, then each node below in walk
// order. In the mutating form a visit may replace its node through the
// pointer that holds it; the walk then skips the replaced node's children.
void WalkTree(ZUN_expression& root, ZUN_expressionVisitor& visitor);
void WalkTree(const ZUN_expression& root, ZUN_constExpressionVisitor& visitor);
void WalkTree(ZUN_expression& root, ZUN_expression** holder, ZUN_mutatingExpressionVisitor& visitor);

// IsDeterministic of a node with children: no call in the tree is random and
// every leaf is deterministic.
bool IsTreeDeterministic(const ZUN_expression& root);

// Deletes the nodes held in slots[0 .. count-1] (null entries are skipped)
// and the trees under them, node by node; the slots are set to null.
void DeleteSubtrees(ZUN_expression** slots, std::size_t count);

