// Expression trees: the node classes of equations, utility formulas and
// user-defined functions, with evaluation, writing as text, constant folding
// and the single step of isolating a variable.
//
// Ownership: every node owns its children through plain pointers. Operations
// that restructure a tree receive the address of the pointer that holds a
// node, store the replacement there and delete the old node. Constructors
// that take child pointers take ownership of them; Clone returns a new tree
// that the caller owns.
//
// Every node carries a sign (1 or -1): a node with sign -1 stands for the
// negation of its value wherever it is used as an operand. `Evaluate` and
// `Write` leave that sign out; `EvaluateArgument` and `WriteExpression` apply it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "expr/functionTable.h"

class ZUN_expression;
class ZUN_evalContext;
class ZUN_random;
class ZUN_expressionVisitor;
class ZUN_constExpressionVisitor;
class ZUN_mutatingExpressionVisitor;
class ZUN_functionVisitor;
class ZUN_constFunctionVisitor;
class ZUN_stdFunction;

// Type codes answered by GetType.
enum ZUN_expressionType : int {
    ZUN_EXPR_FOREIGN_LEAF = -1,  // node classes of other subsystems acting as leaves
    ZUN_EXPR_VARIABLE = 0,
    ZUN_EXPR_CONSTANT = 1,
    ZUN_EXPR_FUNCTION = 2,
    ZUN_EXPR_PLUS = 3,
    ZUN_EXPR_MINUS = 4,
    ZUN_EXPR_DIVIDE = 5,
    ZUN_EXPR_MULTIPLY = 6,
    ZUN_EXPR_EXP = 7,
    ZUN_EXPR_LT = 8,
    ZUN_EXPR_GT = 9,
    ZUN_EXPR_LE = 10,
    ZUN_EXPR_GE = 11,
    ZUN_EXPR_EQ = 12,
    ZUN_EXPR_NE = 13,
    ZUN_EXPR_CONDITIONAL = 14,
    ZUN_EXPR_TEXT_LITERAL = 15
};

// What a library function's evaluator receives.
struct ZUN_functionCall {
    const ZUN_stdFunction* function;               // the call node
    ZUN_evalContext* context;                      // may be null
    ZUN_random* generator;                         // never null
    const std::vector<ZUN_expression*>* arguments;  // the node's arguments, in call order
};

// Base of every expression node.
class ZUN_expression {
public:
    virtual ~ZUN_expression() = default;

    // Deep copy: sign, bound-expression index, fields and children.
    virtual ZUN_expression* Clone() const = 0;
    // The class's code, kept in the node: the loops over whole trees read it
    // for every node.
    int GetType() const { return type_; }
    virtual bool IsOperator() const { return false; }
    virtual bool IsDeterministic() const { return true; }

    virtual void Accept(ZUN_expressionVisitor& visitor) = 0;
    virtual void Accept(ZUN_constExpressionVisitor& visitor) const = 0;
    // `holder` is the address of the pointer that holds this node.
    virtual void Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) = 0;

    // Visits this node, then its children in order. In the mutating form a
    // visit may replace the node through `holder`; the walk then does not go
    // into the replaced node's children.
    virtual void Walk(ZUN_expressionVisitor& visitor) { Accept(visitor); }
    virtual void Walk(ZUN_constExpressionVisitor& visitor) const { Accept(visitor); }
    virtual void Walk(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
        Accept(visitor, holder);
    }

    // The node stands for the equation (node = *other), with `remaining` the
    // address of the pointer holding this node. One step of isolating the
    // variable `name`, which occurs once inside this node: *other becomes the
    // inverse operation applied to the old other side, *remaining the operand
    // that holds the variable; this node is deleted. The node's own sign is
    // ignored. False (nothing done) when the node has no inverse.
    virtual bool SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other);

    // Applies one simplification rule; a replacement is stored through
    // `holder` and this node deleted. True when anything changed.
    virtual bool FoldConstants(ZUN_expression** holder);

    // The node's own value, without its sign.
    virtual double Evaluate(ZUN_evalContext* context) const = 0;

    // Replaces `text` with the node's text, without its own sign.
    virtual void Write(std::string& text) const = 0;

    int GetSign() const { return sign_; }
    void SetSign(int sign) { sign_ = sign < 0 ? -1 : 1; }
    void FlipSign() { sign_ = -sign_; }

    // -1, or the index of the substitute held by the evaluation context.
    int GetBoundExpressionIndex() const { return boundExpressionIndex_; }
    void SetBoundExpressionIndex(int index) { boundExpressionIndex_ = index; }

protected:
    explicit ZUN_expression(int type) : type_(static_cast<std::int16_t>(type)) {}
    ZUN_expression(const ZUN_expression&) = default;
    ZUN_expression& operator=(const ZUN_expression&) = delete;

private:
    std::int16_t sign_ = 1;
    std::int16_t type_;
    std::int32_t boundExpressionIndex_ = -1;
};

// Base for node classes of other subsystems that behave as leaves (type code
// -1): no visitor kind matches them, walks do not descend into them, and they
// neither fold nor solve. Subclasses supply Clone, Evaluate and Write.
class ZUN_leafExpression : public ZUN_expression {
public:
    void Accept(ZUN_expressionVisitor&) override {}
    void Accept(ZUN_constExpressionVisitor&) const override {}
    void Accept(ZUN_mutatingExpressionVisitor&, ZUN_expression**) override {}

protected:
    ZUN_leafExpression() : ZUN_expression(ZUN_EXPR_FOREIGN_LEAF) {}
    ZUN_leafExpression(const ZUN_leafExpression&) = default;
};

// The record of a variable written with braces: x{t+1} is (1, "t"), x{3} is
// (3, "").
struct ZUN_subscript {
    std::int32_t offset = 0;
    std::string name;

    bool operator==(const ZUN_subscript& other) const {
        return offset == other.offset && name == other.name;
    }
    bool operator!=(const ZUN_subscript& other) const { return !(*this == other); }
};

class ZUN_variable : public ZUN_expression {
public:
    // Sign 1, unbound (slot -1), own value NaN, a copy of the subscript if any.
    explicit ZUN_variable(std::string name, const ZUN_subscript* subscript = nullptr);
    ZUN_variable(const ZUN_variable& other);

    ZUN_expression* Clone() const override;
    void Accept(ZUN_expressionVisitor& visitor) override;
    void Accept(ZUN_constExpressionVisitor& visitor) const override;
    void Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) override;
    // The context's value at the slot when bound, otherwise the own value.
    double Evaluate(ZUN_evalContext* context) const override;
    void Write(std::string& text) const override;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Value slot in the evaluation context; -1 = unbound.
    int GetSlot() const { return slot_; }
    void SetSlot(int slot) { slot_ = slot; }
    // Sets the slot from the map (-1 when the name is absent) and returns it.
    int Bind(const std::map<std::string, int>& slots);

    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }

    // Null when the variable has no subscript.
    const ZUN_subscript* GetSubscript() const { return subscript_.get(); }
    void SetSubscript(int offset, std::string name);
    void CopySubscript(const ZUN_subscript& subscript);
    void ClearSubscript() { subscript_.reset(); }

private:
    std::string name_;
    std::int32_t slot_ = -1;
    double value_;
    std::unique_ptr<ZUN_subscript> subscript_;
};

class ZUN_constant : public ZUN_expression {
public:
    explicit ZUN_constant(double value) : ZUN_expression(ZUN_EXPR_CONSTANT), value_(value) {}

    ZUN_expression* Clone() const override;
    void Accept(ZUN_expressionVisitor& visitor) override;
    void Accept(ZUN_constExpressionVisitor& visitor) const override;
    void Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) override;
    double Evaluate(ZUN_evalContext*) const override { return value_; }
    void Write(std::string& text) const override;

    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }
    // sign x value.
    double GetSignedValue() const { return GetSign() * value_; }

private:
    double value_;
};

// A quoted text; it has a value only where a binder gives it a substitute.
class ZUN_textLiteral : public ZUN_expression {
public:
    explicit ZUN_textLiteral(std::string text) : ZUN_expression(ZUN_EXPR_TEXT_LITERAL), text_(std::move(text)) {}

    ZUN_expression* Clone() const override;
    void Accept(ZUN_expressionVisitor& visitor) override;
    void Accept(ZUN_constExpressionVisitor& visitor) const override;
    void Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) override;
    // Quiet NaN.
    double Evaluate(ZUN_evalContext* context) const override;
    void Write(std::string& text) const override;

    // Without the quotes.
    const std::string& GetText() const { return text_; }

private:
    std::string text_;
};

class ZUN_operator : public ZUN_expression {
public:
    bool IsOperator() const override { return true; }
    void Accept(ZUN_expressionVisitor& visitor) override;
    void Accept(ZUN_constExpressionVisitor& visitor) const override;
    void Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) override;

    virtual int GetPrecedence() const = 0;
    virtual const char* GetSymbol() const = 0;

protected:
    explicit ZUN_operator(int type) : ZUN_expression(type) {}
    ZUN_operator(const ZUN_operator&) = default;
};

class ZUN_binaryOperator : public ZUN_operator {
public:
    ~ZUN_binaryOperator() override;

    bool IsDeterministic() const override;
    void Walk(ZUN_expressionVisitor& visitor) override;
    void Walk(ZUN_constExpressionVisitor& visitor) const override;
    void Walk(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) override;
    // The rules of the node's class (expressionFold.cpp), else its operands folded.
    bool FoldConstants(ZUN_expression** holder) override;
    // The class's operation on the operands' values, left first.
    double Evaluate(ZUN_evalContext* context) const override;
    // left, symbol, right; operands bracketed as their sign and precedence need.
    void Write(std::string& text) const override;

    ZUN_expression* GetLeft() { return left_; }
    const ZUN_expression* GetLeft() const { return left_; }
    ZUN_expression* GetRight() { return right_; }
    const ZUN_expression* GetRight() const { return right_; }
    // Addresses of the operand pointers, for operations that replace an operand.
    ZUN_expression** LeftSlot() { return &left_; }
    ZUN_expression** RightSlot() { return &right_; }
    // Replace an operand, deleting the old one.
    void SetLeft(ZUN_expression* left);
    void SetRight(ZUN_expression* right);
    // Hand an operand to the caller, leaving null in its place.
    ZUN_expression* DetachLeft();
    ZUN_expression* DetachRight();

protected:
    ZUN_binaryOperator(int type, ZUN_expression* left, ZUN_expression* right)
        : ZUN_operator(type), left_(left), right_(right) {}
    ZUN_binaryOperator(const ZUN_binaryOperator& other);

private:
    ZUN_expression* left_;
    ZUN_expression* right_;
};

class ZUN_operatorPlus : public ZUN_binaryOperator {
public:
    ZUN_operatorPlus(ZUN_expression* left, ZUN_expression* right) : ZUN_binaryOperator(ZUN_EXPR_PLUS, left, right) {}
    ZUN_expression* Clone() const override;
    bool SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) override;
    int GetPrecedence() const override { return 2; }
    const char* GetSymbol() const override { return "+"; }
};

class ZUN_operatorMinus : public ZUN_binaryOperator {
public:
    ZUN_operatorMinus(ZUN_expression* left, ZUN_expression* right) : ZUN_binaryOperator(ZUN_EXPR_MINUS, left, right) {}
    ZUN_expression* Clone() const override;
    bool SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) override;
    int GetPrecedence() const override { return 2; }
    const char* GetSymbol() const override { return "-"; }
};

class ZUN_operatorDivide : public ZUN_binaryOperator {
public:
    ZUN_operatorDivide(ZUN_expression* left, ZUN_expression* right)
        : ZUN_binaryOperator(ZUN_EXPR_DIVIDE, left, right) {}
    ZUN_expression* Clone() const override;
    bool SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) override;
    int GetPrecedence() const override { return 3; }
    const char* GetSymbol() const override { return "/"; }
};

class ZUN_operatorMultiply : public ZUN_binaryOperator {
public:
    ZUN_operatorMultiply(ZUN_expression* left, ZUN_expression* right)
        : ZUN_binaryOperator(ZUN_EXPR_MULTIPLY, left, right) {}
    ZUN_expression* Clone() const override;
    bool SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) override;
    int GetPrecedence() const override { return 3; }
    const char* GetSymbol() const override { return "*"; }
};

// left ^ right, evaluated with pow.
class ZUN_operatorExp : public ZUN_binaryOperator {
public:
    ZUN_operatorExp(ZUN_expression* left, ZUN_expression* right) : ZUN_binaryOperator(ZUN_EXPR_EXP, left, right) {}
    ZUN_expression* Clone() const override;
    bool SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) override;
    int GetPrecedence() const override { return 4; }
    const char* GetSymbol() const override { return "^"; }
};

// Comparisons give 1.0 or 0.0 on the signed operand values, without
// tolerance; any comparison with NaN is 0.0 except "<>", which is 1.0. Both
// operands constant fold to the constant result; they never solve.
class ZUN_relationalOperator : public ZUN_binaryOperator {
protected:
    ZUN_relationalOperator(int type, ZUN_expression* left, ZUN_expression* right)
        : ZUN_binaryOperator(type, left, right) {}
    ZUN_relationalOperator(const ZUN_relationalOperator&) = default;
};

class ZUN_operatorLT : public ZUN_relationalOperator {
public:
    ZUN_operatorLT(ZUN_expression* left, ZUN_expression* right)
        : ZUN_relationalOperator(ZUN_EXPR_LT, left, right) {}
    ZUN_expression* Clone() const override;
    int GetPrecedence() const override { return 1; }
    const char* GetSymbol() const override { return "<"; }
};

class ZUN_operatorGT : public ZUN_relationalOperator {
public:
    ZUN_operatorGT(ZUN_expression* left, ZUN_expression* right)
        : ZUN_relationalOperator(ZUN_EXPR_GT, left, right) {}
    ZUN_expression* Clone() const override;
    int GetPrecedence() const override { return 1; }
    const char* GetSymbol() const override { return ">"; }
};

class ZUN_operatorLE : public ZUN_relationalOperator {
public:
    ZUN_operatorLE(ZUN_expression* left, ZUN_expression* right)
        : ZUN_relationalOperator(ZUN_EXPR_LE, left, right) {}
    ZUN_expression* Clone() const override;
    int GetPrecedence() const override { return 1; }
    const char* GetSymbol() const override { return "<="; }
};

class ZUN_operatorGE : public ZUN_relationalOperator {
public:
    ZUN_operatorGE(ZUN_expression* left, ZUN_expression* right)
        : ZUN_relationalOperator(ZUN_EXPR_GE, left, right) {}
    ZUN_expression* Clone() const override;
    int GetPrecedence() const override { return 1; }
    const char* GetSymbol() const override { return ">="; }
};

// "=": the node of equations and of function definitions (prototype = body).
class ZUN_operatorEQ : public ZUN_relationalOperator {
public:
    ZUN_operatorEQ(ZUN_expression* left, ZUN_expression* right)
        : ZUN_relationalOperator(ZUN_EXPR_EQ, left, right) {}
    ZUN_expression* Clone() const override;
    int GetPrecedence() const override { return 0; }
    const char* GetSymbol() const override { return "="; }
};

class ZUN_operatorNE : public ZUN_relationalOperator {
public:
    ZUN_operatorNE(ZUN_expression* left, ZUN_expression* right)
        : ZUN_relationalOperator(ZUN_EXPR_NE, left, right) {}
    ZUN_expression* Clone() const override;
    int GetPrecedence() const override { return 0; }
    const char* GetSymbol() const override { return "<>"; }
};

// condition ? then : else. A condition equal to 0.0 selects the else-branch,
// anything else (NaN included) the then-branch; only that branch is evaluated.
class ZUN_operatorConditional : public ZUN_operator {
public:
    ZUN_operatorConditional(ZUN_expression* condition, ZUN_expression* thenBranch, ZUN_expression* elseBranch)
        : ZUN_operator(ZUN_EXPR_CONDITIONAL), condition_(condition), then_(thenBranch), else_(elseBranch) {}
    ZUN_operatorConditional(const ZUN_operatorConditional& other);
    ~ZUN_operatorConditional() override;

    ZUN_expression* Clone() const override;
    bool IsDeterministic() const override;
    void Walk(ZUN_expressionVisitor& visitor) override;
    void Walk(ZUN_constExpressionVisitor& visitor) const override;
    void Walk(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) override;
    bool FoldConstants(ZUN_expression** holder) override;
    double Evaluate(ZUN_evalContext* context) const override;
    void Write(std::string& text) const override;
    int GetPrecedence() const override { return -1; }
    const char* GetSymbol() const override { return " ? "; }

    ZUN_expression* GetCondition() { return condition_; }
    const ZUN_expression* GetCondition() const { return condition_; }
    ZUN_expression* GetThen() { return then_; }
    const ZUN_expression* GetThen() const { return then_; }
    ZUN_expression* GetElse() { return else_; }
    const ZUN_expression* GetElse() const { return else_; }
    // Addresses of the three pointers, for operations that replace a part.
    ZUN_expression** ConditionSlot() { return &condition_; }
    ZUN_expression** ThenSlot() { return &then_; }
    ZUN_expression** ElseSlot() { return &else_; }

private:
    ZUN_expression* condition_;
    ZUN_expression* then_;
    ZUN_expression* else_;
};

// A call: library, user-defined or unresolved, with owned arguments.
class ZUN_function : public ZUN_expression {
public:
    ~ZUN_function() override;

    // Not random and every argument deterministic.
    bool IsDeterministic() const override;
    void Accept(ZUN_expressionVisitor& visitor) override;
    void Accept(ZUN_constExpressionVisitor& visitor) const override;
    void Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) override;
    void Walk(ZUN_expressionVisitor& visitor) override;
    void Walk(ZUN_constExpressionVisitor& visitor) const override;
    void Walk(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) override;
    // Folds every argument.
    bool FoldConstants(ZUN_expression** holder) override;
    // name(arg,arg,...)
    void Write(std::string& text) const override;

    virtual const char* GetName() const = 0;
    virtual bool IsRandom() const = 0;
    // True when the argument list is acceptable; otherwise false with a message.
    virtual bool CheckParameters(std::string& message) const;
    // Calls the visitor's operation for this node's class.
    virtual void AcceptFunction(ZUN_functionVisitor& visitor) = 0;
    virtual void AcceptFunction(ZUN_constFunctionVisitor& visitor) const = 0;

    // Appends an argument, taking ownership.
    void AddParameter(ZUN_expression* argument);
    const std::vector<ZUN_expression*>& GetArguments() const { return arguments_; }
    int GetArgumentCount() const { return static_cast<int>(arguments_.size()); }
    ZUN_expression* GetArgument(int index) { return arguments_[index]; }
    const ZUN_expression* GetArgument(int index) const { return arguments_[index]; }
    // Address of an argument's pointer, for operations that replace an argument.
    ZUN_expression** ArgumentSlot(int index) { return &arguments_[index]; }

protected:
    ZUN_function() : ZUN_expression(ZUN_EXPR_FUNCTION) {}
    ZUN_function(const ZUN_function& other);

private:
    std::vector<ZUN_expression*> arguments_;
};

// A call of a library function, evaluated by its table row.
class ZUN_stdFunction : public ZUN_function {
public:
    explicit ZUN_stdFunction(const ZUN_functionRow* row) : row_(row) {}

    ZUN_expression* Clone() const override;
    // One-argument functions solve through their inverse, Log through a power.
    bool SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) override;
    double Evaluate(ZUN_evalContext* context) const override;
    const char* GetName() const override { return row_->name; }
    bool IsRandom() const override { return row_->random; }
    // The row's validator, when it has one.
    bool CheckParameters(std::string& message) const override;
    void AcceptFunction(ZUN_functionVisitor& visitor) override;
    void AcceptFunction(ZUN_constFunctionVisitor& visitor) const override;

    const ZUN_functionRow* GetRow() const { return row_; }
    // The row's count; -n means at least n.
    int GetParameterCount() const { return row_->parameterCount; }

private:
    const ZUN_functionRow* row_;
};

// A call of a user-defined function. It holds its own copy of the definition,
// an "=" node whose left side is the prototype name(p1, p2, ...) and whose right
// side is the body, with the body's variables bound to slots 0, 1, ... in
// parameter order.
class ZUN_extFunction : public ZUN_function {
public:
    // Copies the definition.
    explicit ZUN_extFunction(const ZUN_operatorEQ& definition);
    ZUN_extFunction(const ZUN_extFunction& other);

    ZUN_expression* Clone() const override;
    // Evaluates the body in a child context whose slots hold the arguments.
    double Evaluate(ZUN_evalContext* context) const override;
    const char* GetName() const override;
    // The body is not deterministic.
    bool IsRandom() const override;
    void AcceptFunction(ZUN_functionVisitor& visitor) override;
    void AcceptFunction(ZUN_constFunctionVisitor& visitor) const override;

    const ZUN_operatorEQ& GetDefinition() const { return *definition_; }
    // Replaces the held copy by a copy of `definition`.
    void SetDefinition(const ZUN_operatorEQ& definition);
    const ZUN_expression& GetBody() const { return *definition_->GetRight(); }
    // The prototype's argument count.
    int GetParameterCount() const;

private:
    std::unique_ptr<ZUN_operatorEQ> definition_;
};

// A call whose name was not resolved (also the prototype of a definition);
// it evaluates to 0.0.
class ZUN_unknownFunction : public ZUN_function {
public:
    explicit ZUN_unknownFunction(std::string name) : name_(std::move(name)) {}

    ZUN_expression* Clone() const override;
    double Evaluate(ZUN_evalContext*) const override { return 0.0; }
    const char* GetName() const override { return name_.c_str(); }
    bool IsRandom() const override { return false; }
    void AcceptFunction(ZUN_functionVisitor& visitor) override;
    void AcceptFunction(ZUN_constFunctionVisitor& visitor) const override;

private:
    std::string name_;
};

// The value of a node used as an operand: sign x (the context's substitute
// when the node has a bound-expression index and a context is given,
// otherwise Evaluate). Every operator, evaluator and caller goes through this.
double EvaluateArgument(const ZUN_expression* node, ZUN_evalContext* context);

// The text of a whole tree: Write, with "-" in front for a root of sign -1
// (and the rest bracketed when the root is an operator, as in -(a+b)).
void WriteExpression(const ZUN_expression& tree, std::string& text);

// a+b+c as left-nested "+" nodes over new variables, each given the subscript
// at its index when `subscripts` is not null; one name gives the variable
// alone, no names the constant 0. The caller owns the result.
ZUN_expression* MakeSumOfVariables(const std::vector<std::string>& names,
                                   const std::vector<ZUN_subscript>* subscripts = nullptr);

// tree + name (a new "+" over the tree and a new variable), or the variable
// alone when the tree is a constant of signed value exactly 0 (the tree is
// then deleted). Takes ownership of `tree`; the caller owns the result.
ZUN_expression* AddVariableTerm(ZUN_expression* tree, const std::string& name, const ZUN_subscript* subscript);

// A new argument-less call node of the library function of that name (letter
// case ignored), or null. When given, `parameterCount` receives the absolute
// table count and `atLeast` whether the count is a minimum.
std::unique_ptr<ZUN_stdFunction> LookupStdFunction(const std::string& name, int* parameterCount = nullptr,
                                                   bool* atLeast = nullptr);

// The process-wide generator that random functions draw from when no context
// or no context generator is given: created on first use with seed 0, which
// seeds it from the clock.
ZUN_random& FallbackRandomGenerator();
