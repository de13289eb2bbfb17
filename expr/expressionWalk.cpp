// Walks and the determinism test over whole trees, from a stack of pending
// nodes rather than by recursion.
#include "expr/expression.h"
#include "expr/expressionChildren.h"

namespace {

// Visits the root, then pushes children last-first so that they are visited
// in order; a leaf's own Walk is its visit.
template <class Node, class Visitor>
void WalkFromStack(Node& root, Visitor& visitor) {
    ZUN_treeStack<Node*, 16> pending;
    pending.push(&root);
    while (!pending.empty()) {
        Node* node = pending.pop();
        const int type = ParentType(*node);
        if (type < 0) {
            node->Walk(visitor);
            continue;
        }
        node->Accept(visitor);
        for (int i = ChildCount(*node, type); i-- > 0;)
            if (Node* child = ChildAt(*node, type, i)) pending.push(child);
    }
}

}  // namespace

void WalkTree(ZUN_expression& root, ZUN_expressionVisitor& visitor) { WalkFromStack(root, visitor); }

void WalkTree(const ZUN_expression& root, ZUN_constExpressionVisitor& visitor) { WalkFromStack(root, visitor); }

void WalkTree(ZUN_expression& root, ZUN_expression** holder, ZUN_mutatingExpressionVisitor& visitor) {
    // The slots of the nodes still to visit; the root's holder may be any pointer.
    ZUN_treeStack<ZUN_expression**, 16> pending;
    const auto visit = [&pending, &visitor](ZUN_expression& node, ZUN_expression** slot) {
        const int type = ParentType(node);
        if (type < 0) {
            node.Walk(visitor, slot);
            return;
        }
        node.Accept(visitor, slot);
        if (*slot != &node) return;  // replaced: the node is gone
        for (int i = ChildCount(node, type); i-- > 0;)
            if (*ChildSlot(node, type, i) != nullptr) pending.push(ChildSlot(node, type, i));
    };
    visit(root, holder);
    while (!pending.empty()) {
        ZUN_expression** slot = pending.pop();
        visit(**slot, slot);
    }
}

bool IsTreeDeterministic(const ZUN_expression& root) {
    ZUN_treeStack<const ZUN_expression*, 16> pending;
    pending.push(&root);
    while (!pending.empty()) {
        const ZUN_expression* node = pending.pop();
        const int type = ParentType(*node);
        if (type < 0) {
            if (!node->IsDeterministic()) return false;
            continue;
        }
        if (type == ZUN_EXPR_FUNCTION && static_cast<const ZUN_function*>(node)->IsRandom()) return false;
        for (int i = ChildCount(*node, type); i-- > 0;)
            if (const ZUN_expression* child = ChildAt(*node, type, i)) pending.push(child);
    }
    return true;
}
