// Visitors over expression trees, driven by the nodes' Accept and Walk, and
// the free operations of the expression language that run them.
//
// Every visit is a no-op by default; a visitor overrides only the node kinds
// it cares about. Nodes of type code -1 (leaves of other subsystems) match no
// visit.
#pragma once

#include <string>
#include <utility>
#include <vector>

class ZUN_expression;
class ZUN_variable;
class ZUN_constant;
class ZUN_textLiteral;
class ZUN_function;
class ZUN_operator;
class ZUN_stdFunction;
class ZUN_extFunction;
class ZUN_unknownFunction;
class ZUN_extFunctionContainer;

// Visits nodes that it may change in place.
class ZUN_expressionVisitor {
public:
    virtual ~ZUN_expressionVisitor() = default;
    virtual void VisitVariable(ZUN_variable&) {}
    virtual void VisitConstant(ZUN_constant&) {}
    virtual void VisitTextLiteral(ZUN_textLiteral&) {}
    virtual void VisitFunction(ZUN_function&) {}
    virtual void VisitOperator(ZUN_operator&) {}
};

// Visits nodes read-only.
class ZUN_constExpressionVisitor {
public:
    virtual ~ZUN_constExpressionVisitor() = default;
    virtual void VisitVariable(const ZUN_variable&) {}
    virtual void VisitConstant(const ZUN_constant&) {}
    virtual void VisitTextLiteral(const ZUN_textLiteral&) {}
    virtual void VisitFunction(const ZUN_function&) {}
    virtual void VisitOperator(const ZUN_operator&) {}
};

// Each visit also receives the address of the pointer that holds the node, so
// that it may replace the node: make the replacement, store it there, then
// delete the node (which must not be used afterwards). The walk does not go
// into a replaced node's children; it tells a replacement by its address, so
// the replacement must be made while the old node still exists.
class ZUN_mutatingExpressionVisitor {
public:
    virtual ~ZUN_mutatingExpressionVisitor() = default;
    virtual void VisitVariable(ZUN_variable&, ZUN_expression**) {}
    virtual void VisitConstant(ZUN_constant&, ZUN_expression**) {}
    virtual void VisitTextLiteral(ZUN_textLiteral&, ZUN_expression**) {}
    virtual void VisitFunction(ZUN_function&, ZUN_expression**) {}
    virtual void VisitOperator(ZUN_operator&, ZUN_expression**) {}
};

// Splits function visits by the call's class.
class ZUN_functionVisitor : public ZUN_expressionVisitor {
public:
    // Dispatches through the node's AcceptFunction.
    void VisitFunction(ZUN_function& node) override;
    virtual void VisitStdFunction(ZUN_stdFunction&) {}
    virtual void VisitExtFunction(ZUN_extFunction&) {}
    virtual void VisitUnknownFunction(ZUN_unknownFunction&) {}
};

class ZUN_constFunctionVisitor : public ZUN_constExpressionVisitor {
public:
    void VisitFunction(const ZUN_function& node) override;
    virtual void VisitStdFunction(const ZUN_stdFunction&) {}
    virtual void VisitExtFunction(const ZUN_extFunction&) {}
    virtual void VisitUnknownFunction(const ZUN_unknownFunction&) {}
};

// Rewrites whole equations: after the visitor's operations, Patch receives
// the addresses of the left and right side pointers of an equation and may
// replace either side (storing the new side there and deleting the old one).
class ZUN_equationPatcher : public ZUN_expressionVisitor {
public:
    virtual void Patch(ZUN_expression** left, ZUN_expression** right) = 0;
};

// Gives every variable named `oldName` (exact comparison) the name `newName`.
void RenameVariable(ZUN_expression& tree, const std::string& oldName, const std::string& newName);

// Gives every variable named `name` the value as its own value and unbinds it.
void SetVariableValue(ZUN_expression& tree, const std::string& name, double value);

// The number of variables named `name` (subscripted ones included).
int CountVariableOccurrences(const ZUN_expression& tree, const std::string& name);

// Clears `names`, then lists the distinct variable names in first-seen order.
void GetVariableNames(const ZUN_expression& tree, std::vector<std::string>& names);

// The first variable named `name` in walk order, or null.
ZUN_variable* FindVariableNode(ZUN_expression& tree, const std::string& name);

// Replaces every variable whose name is in the list (first match) by a
// constant of the paired value carrying the variable's sign. `holder` is the
// address of the pointer holding the root, so a root variable is replaced too.
void ReplaceVariablesByConstants(ZUN_expression** holder,
                                 const std::vector<std::pair<std::string, double>>& values);

// Checks every user-defined call of the tree against the container's current
// definitions: the name must be defined, the argument count must match, and
// without `randomAllowed` the body must be deterministic. True when all pass;
// otherwise false with the first failure's definition index (-1 for an
// unknown name) and message.
bool CheckFunctionCompatibility(const ZUN_extFunctionContainer& container, const ZUN_expression& tree,
                                bool randomAllowed, int& errorIndex, std::string& message);

// Gives every user-defined call a fresh copy of the container's definition of
// the same name (letter case ignored); calls the container lacks are left.
void PatchFunctionReferences(const ZUN_extFunctionContainer& container, ZUN_expression& tree);

// Sets the bit (index into the container's functions) of every user-defined
// function the tree calls; with `recurse`, also of the functions those call,
// transitively. `bits` is sized by the caller to the container's count.
void CollectFunctionDependencies(const ZUN_extFunctionContainer& container, const ZUN_expression& tree,
                                 std::vector<bool>& bits, bool recurse);
