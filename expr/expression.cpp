// Construction, copying, ownership and visitor dispatch of the expression nodes.
#include "expr/expression.h"

#include <cmath>
#include <limits>

#include "expr/expressionChildren.h"
#include "expr/visitors.h"

// ---------------------------------------------------------------------------
// Defaults of the base: nothing to fold, nothing to solve.

bool ZUN_expression::SolveStep(const std::string&, ZUN_expression**, ZUN_expression**) { return false; }

// Leaves the holder untouched and returns false, which is the base answer for a node with nothing
// to fold.
bool ZUN_expression::FoldConstants(ZUN_expression**) { return false; }

// ---------------------------------------------------------------------------
// Variable

ZUN_variable::ZUN_variable(std::string name, const ZUN_subscript* subscript)
    : ZUN_expression(ZUN_EXPR_VARIABLE), name_(std::move(name)), value_(std::numeric_limits<double>::quiet_NaN()) {
    // The subscript is deep-copied, so the caller keeps its own. A null subscript leaves the
    // variable without one. value_ starts as a quiet NaN, not 0.
    if (subscript != nullptr) subscript_ = std::make_unique<ZUN_subscript>(*subscript);
}

// Copies the bound slot and the value as well as the name, so a clone keeps the slot it was bound
// to without being bound again.
ZUN_variable::ZUN_variable(const ZUN_variable& other)
    : ZUN_expression(other), name_(other.name_), slot_(other.slot_), value_(other.value_) {
    if (other.subscript_) subscript_ = std::make_unique<ZUN_subscript>(*other.subscript_);
}

// Returns a raw owning pointer, which the caller must delete or hand to an owner.
ZUN_expression* ZUN_variable::Clone() const { return new ZUN_variable(*this); }

void ZUN_variable::Accept(ZUN_expressionVisitor& visitor) { visitor.VisitVariable(*this); }
void ZUN_variable::Accept(ZUN_constExpressionVisitor& visitor) const { visitor.VisitVariable(*this); }
// The mutating overload passes holder, the pointer through which this node is reached, on to the
// visitor along with the node.
void ZUN_variable::Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
    visitor.VisitVariable(*this, holder);
}

// Looks the name up in a bare slot map and stores the result, -1 when the name is absent.
int ZUN_variable::Bind(const std::map<std::string, int>& slots) {
    const auto found = slots.find(name_);
    slot_ = found == slots.end() ? -1 : found->second;
    return slot_;
}

// Replaces any earlier subscript; the old one is freed when subscript_ is reassigned.
void ZUN_variable::SetSubscript(int offset, std::string name) {
    auto subscript = std::make_unique<ZUN_subscript>();
    subscript->offset = offset;
    subscript->name = std::move(name);
    subscript_ = std::move(subscript);
}

// Deep copy: the argument stays with the caller.
void ZUN_variable::CopySubscript(const ZUN_subscript& subscript) {
    subscript_ = std::make_unique<ZUN_subscript>(subscript);
}

// ---------------------------------------------------------------------------
// Constant and text literal

ZUN_expression* ZUN_constant::Clone() const { return new ZUN_constant(*this); }

// The same dispatch as the variable: each overload calls the matching visitor method with this
// node.
void ZUN_constant::Accept(ZUN_expressionVisitor& visitor) { visitor.VisitConstant(*this); }
void ZUN_constant::Accept(ZUN_constExpressionVisitor& visitor) const { visitor.VisitConstant(*this); }
void ZUN_constant::Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
    visitor.VisitConstant(*this, holder);
}

ZUN_expression* ZUN_textLiteral::Clone() const { return new ZUN_textLiteral(*this); }

void ZUN_textLiteral::Accept(ZUN_expressionVisitor& visitor) { visitor.VisitTextLiteral(*this); }
void ZUN_textLiteral::Accept(ZUN_constExpressionVisitor& visitor) const { visitor.VisitTextLiteral(*this); }
void ZUN_textLiteral::Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
    visitor.VisitTextLiteral(*this, holder);
}

// ---------------------------------------------------------------------------
// Operators

void ZUN_operator::Accept(ZUN_expressionVisitor& visitor) { visitor.VisitOperator(*this); }
void ZUN_operator::Accept(ZUN_constExpressionVisitor& visitor) const { visitor.VisitOperator(*this); }
void ZUN_operator::Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
    visitor.VisitOperator(*this, holder);
}

namespace {

// A new operator of that type code (ZUN_EXPR_PLUS .. ZUN_EXPR_NE) without
// operands.
ZUN_binaryOperator* NewOperator(int type) {
    // Maps a type code to a new operator with no operands, for use in the chain copy. Any other
    // code yields null.
    switch (type) {
        case ZUN_EXPR_PLUS: return new ZUN_operatorPlus(nullptr, nullptr);
        case ZUN_EXPR_MINUS: return new ZUN_operatorMinus(nullptr, nullptr);
        case ZUN_EXPR_DIVIDE: return new ZUN_operatorDivide(nullptr, nullptr);
        case ZUN_EXPR_MULTIPLY: return new ZUN_operatorMultiply(nullptr, nullptr);
        case ZUN_EXPR_EXP: return new ZUN_operatorExp(nullptr, nullptr);
        case ZUN_EXPR_LT: return new ZUN_operatorLT(nullptr, nullptr);
        case ZUN_EXPR_GT: return new ZUN_operatorGT(nullptr, nullptr);
        case ZUN_EXPR_LE: return new ZUN_operatorLE(nullptr, nullptr);
        case ZUN_EXPR_GE: return new ZUN_operatorGE(nullptr, nullptr);
        case ZUN_EXPR_EQ: return new ZUN_operatorEQ(nullptr, nullptr);
        case ZUN_EXPR_NE: return new ZUN_operatorNE(nullptr, nullptr);
        default: return nullptr;
    }
}

}  // namespace

// The operators down the left operands form the chains of long sums and
// products, so the copy goes along them in loops: first the chain's
// operators and its leftmost operand, then the right operands from the top
// down (making the operators before the operands keeps the copy as quick as
// a recursive one). Right operands and the operands of other nodes copy
// themselves; the parser's nesting limit bounds their depth. Delegating to
// the operand constructor makes the destructor free what was copied if a
// copy fails.
ZUN_binaryOperator::ZUN_binaryOperator(const ZUN_binaryOperator& other)
    : ZUN_binaryOperator(other.GetType(), nullptr, nullptr) {
    // Sign and bound-expression index are copied along with the structure, so in a context a clone
    // is replaced by the same substitute as its source.
    SetSign(other.GetSign());
    SetBoundExpressionIndex(other.GetBoundExpressionIndex());
    ZUN_binaryOperator* copy = this;
    const ZUN_binaryOperator* source = &other;
    // First pass: walks the source's left spine while its left operand is a binary operator,
    // making one empty operator per link. For ((a+b)+c)+d this makes two links below the copy, for
    // (a+b)+c and for a+b.
    while (source->left_ != nullptr && IsBinaryOperatorType(source->left_->GetType())) {
        const ZUN_expression* left = source->left_;
        ZUN_binaryOperator* link = NewOperator(left->GetType());
        // Each link is attached to the chain before its fields are set. If a later step throws,
        // this object's destructor can still reach the link and free it.
        copy->left_ = link;
        link->SetSign(left->GetSign());
        link->SetBoundExpressionIndex(left->GetBoundExpressionIndex());
        copy = link;
        source = static_cast<const ZUN_binaryOperator*>(left);
    }
    // The leftmost operand that is not an operator, a in the example, is cloned recursively.
    // bottom is the last link made, or this when the left operand was not an operator.
    if (source->left_ != nullptr) copy->left_ = source->left_->Clone();
    const ZUN_binaryOperator* bottom = copy;
    copy = this;
    source = &other;
    // Second pass: goes from the top link down to bottom, cloning each right operand. In the
    // example it copies d, then c, then b, and returns after the bottom link.
    for (;;) {
        if (source->right_ != nullptr) copy->right_ = source->right_->Clone();
        if (copy == bottom) return;
        copy = static_cast<ZUN_binaryOperator*>(copy->left_);
        source = static_cast<const ZUN_binaryOperator*>(source->left_);
    }
}

// The chain down the left operands goes node by node, each emptied of its
// left operand before it is deleted.
ZUN_binaryOperator::~ZUN_binaryOperator() {
    // Deletes the right operand, then takes the left spine apart in a loop. Each link's left_ is
    // set to null before it is deleted, so its destructor frees only its right operand and a long
    // chain never recurses deeply. The last operand, which is not an operator, is deleted at the
    // end.
    delete right_;
    ZUN_expression* left = left_;
    while (left != nullptr && IsBinaryOperatorType(left->GetType())) {
        auto* link = static_cast<ZUN_binaryOperator*>(left);
        left = link->left_;
        link->left_ = nullptr;
        delete link;
    }
    delete left;
}

bool ZUN_binaryOperator::IsDeterministic() const { return IsTreeDeterministic(*this); }

void ZUN_binaryOperator::Walk(ZUN_expressionVisitor& visitor) { WalkTree(*this, visitor); }

void ZUN_binaryOperator::Walk(ZUN_constExpressionVisitor& visitor) const { WalkTree(*this, visitor); }

void ZUN_binaryOperator::Walk(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
    WalkTree(*this, holder, visitor);
}

// Takes ownership of the new operand and frees the old one. Passing the current pointer again does
// nothing, which keeps it from being deleted while it is still in use.
void ZUN_binaryOperator::SetLeft(ZUN_expression* left) {
    if (left == left_) return;
    delete left_;
    left_ = left;
}

void ZUN_binaryOperator::SetRight(ZUN_expression* right) {
    if (right == right_) return;
    delete right_;
    right_ = right;
}

// Hands the operand to the caller without freeing it and leaves null in its place, so the
// destructor no longer frees it.
ZUN_expression* ZUN_binaryOperator::DetachLeft() {
    ZUN_expression* left = left_;
    left_ = nullptr;
    return left;
}

ZUN_expression* ZUN_binaryOperator::DetachRight() {
    ZUN_expression* right = right_;
    right_ = nullptr;
    return right;
}

// Each Clone builds the same concrete operator type from *this, so the copy keeps its type code.
ZUN_expression* ZUN_operatorPlus::Clone() const { return new ZUN_operatorPlus(*this); }
ZUN_expression* ZUN_operatorMinus::Clone() const { return new ZUN_operatorMinus(*this); }
ZUN_expression* ZUN_operatorDivide::Clone() const { return new ZUN_operatorDivide(*this); }
ZUN_expression* ZUN_operatorMultiply::Clone() const { return new ZUN_operatorMultiply(*this); }
ZUN_expression* ZUN_operatorExp::Clone() const { return new ZUN_operatorExp(*this); }
ZUN_expression* ZUN_operatorLT::Clone() const { return new ZUN_operatorLT(*this); }
ZUN_expression* ZUN_operatorGT::Clone() const { return new ZUN_operatorGT(*this); }
ZUN_expression* ZUN_operatorLE::Clone() const { return new ZUN_operatorLE(*this); }
ZUN_expression* ZUN_operatorGE::Clone() const { return new ZUN_operatorGE(*this); }
ZUN_expression* ZUN_operatorEQ::Clone() const { return new ZUN_operatorEQ(*this); }
ZUN_expression* ZUN_operatorNE::Clone() const { return new ZUN_operatorNE(*this); }

// Condition, then and else are each cloned on their own and may be null. Unlike binary chains,
// these copies recurse.
ZUN_operatorConditional::ZUN_operatorConditional(const ZUN_operatorConditional& other)
    : ZUN_operator(other),
      condition_(other.condition_ != nullptr ? other.condition_->Clone() : nullptr),
      then_(other.then_ != nullptr ? other.then_->Clone() : nullptr),
      else_(other.else_ != nullptr ? other.else_->Clone() : nullptr) {}

// Owns all three branches; deleting a null branch does nothing.
ZUN_operatorConditional::~ZUN_operatorConditional() {
    delete condition_;
    delete then_;
    delete else_;
}

ZUN_expression* ZUN_operatorConditional::Clone() const { return new ZUN_operatorConditional(*this); }

bool ZUN_operatorConditional::IsDeterministic() const { return IsTreeDeterministic(*this); }

void ZUN_operatorConditional::Walk(ZUN_expressionVisitor& visitor) { WalkTree(*this, visitor); }

void ZUN_operatorConditional::Walk(ZUN_constExpressionVisitor& visitor) const { WalkTree(*this, visitor); }

void ZUN_operatorConditional::Walk(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
    WalkTree(*this, holder, visitor);
}

// ---------------------------------------------------------------------------
// Functions

ZUN_function::ZUN_function(const ZUN_function& other) : ZUN_expression(other) {
    // Arguments are cloned in order, with null entries staying null, so argument positions match
    // the source.
    arguments_.reserve(other.arguments_.size());
    for (const ZUN_expression* argument : other.arguments_)
        arguments_.push_back(argument != nullptr ? argument->Clone() : nullptr);
}

// Every pointer in arguments_ is owned by this node.
ZUN_function::~ZUN_function() {
    for (ZUN_expression* argument : arguments_) delete argument;
}

bool ZUN_function::IsDeterministic() const { return IsTreeDeterministic(*this); }

void ZUN_function::Accept(ZUN_expressionVisitor& visitor) { visitor.VisitFunction(*this); }
void ZUN_function::Accept(ZUN_constExpressionVisitor& visitor) const { visitor.VisitFunction(*this); }
void ZUN_function::Accept(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
    visitor.VisitFunction(*this, holder);
}

void ZUN_function::Walk(ZUN_expressionVisitor& visitor) { WalkTree(*this, visitor); }

void ZUN_function::Walk(ZUN_constExpressionVisitor& visitor) const { WalkTree(*this, visitor); }

void ZUN_function::Walk(ZUN_mutatingExpressionVisitor& visitor, ZUN_expression** holder) {
    WalkTree(*this, holder, visitor);
}

// The base accepts any arguments.
bool ZUN_function::CheckParameters(std::string&) const { return true; }

void ZUN_function::AddParameter(ZUN_expression* argument) {
    // The unique_ptr frees the argument if push_back throws. Ownership is released only once the
    // vector holds the pointer.
    std::unique_ptr<ZUN_expression> owned(argument);  // released once stored
    arguments_.push_back(owned.get());
    owned.release();
}

ZUN_expression* ZUN_stdFunction::Clone() const { return new ZUN_stdFunction(*this); }

bool ZUN_stdFunction::CheckParameters(std::string& message) const {
    // A row without a validator accepts every argument list. Otherwise the validator decides and
    // may fill in message.
    if (row_->validator == nullptr) return true;
    return row_->validator(*this, message);
}

void ZUN_stdFunction::AcceptFunction(ZUN_functionVisitor& visitor) { visitor.VisitStdFunction(*this); }
void ZUN_stdFunction::AcceptFunction(ZUN_constFunctionVisitor& visitor) const { visitor.VisitStdFunction(*this); }

// Keeps its own clone of the definition equation. Its left operand is read as a function node that
// supplies the name and the parameter count.
ZUN_extFunction::ZUN_extFunction(const ZUN_operatorEQ& definition)
    : definition_(static_cast<ZUN_operatorEQ*>(definition.Clone())) {}

ZUN_extFunction::ZUN_extFunction(const ZUN_extFunction& other)
    : ZUN_function(other), definition_(static_cast<ZUN_operatorEQ*>(other.definition_->Clone())) {}

ZUN_expression* ZUN_extFunction::Clone() const { return new ZUN_extFunction(*this); }

const char* ZUN_extFunction::GetName() const {
    // The definition's left operand must be a function node, because static_cast does no check.
    return static_cast<const ZUN_function*>(definition_->GetLeft())->GetName();
}

// A user-defined function counts as random when its body is not deterministic.
bool ZUN_extFunction::IsRandom() const { return !GetBody().IsDeterministic(); }

int ZUN_extFunction::GetParameterCount() const {
    return static_cast<const ZUN_function*>(definition_->GetLeft())->GetArgumentCount();
}

// Clones the new definition and frees the old one; the caller keeps its argument.
void ZUN_extFunction::SetDefinition(const ZUN_operatorEQ& definition) {
    definition_.reset(static_cast<ZUN_operatorEQ*>(definition.Clone()));
}

void ZUN_extFunction::AcceptFunction(ZUN_functionVisitor& visitor) { visitor.VisitExtFunction(*this); }
void ZUN_extFunction::AcceptFunction(ZUN_constFunctionVisitor& visitor) const { visitor.VisitExtFunction(*this); }

ZUN_expression* ZUN_unknownFunction::Clone() const { return new ZUN_unknownFunction(*this); }

void ZUN_unknownFunction::AcceptFunction(ZUN_functionVisitor& visitor) { visitor.VisitUnknownFunction(*this); }
void ZUN_unknownFunction::AcceptFunction(ZUN_constFunctionVisitor& visitor) const {
    visitor.VisitUnknownFunction(*this);
}

// ---------------------------------------------------------------------------
// Building trees

ZUN_expression* MakeSumOfVariables(const std::vector<std::string>& names,
                                   const std::vector<ZUN_subscript>* subscripts) {
    // An empty list gives the constant 0, which AddVariableTerm recognises and replaces with its
    // variable.
    if (names.empty()) return new ZUN_constant(0.0);
    auto variableAt = [&](std::size_t i) {
        return new ZUN_variable(names[i], subscripts != nullptr ? &(*subscripts)[i] : nullptr);
    };
    // Builds a left-leaning chain: for x, y, z the result is (x + y) + z, the shape that the
    // binary operator's copy constructor and destructor handle in loops.
    std::unique_ptr<ZUN_expression> sum(variableAt(0));
    for (std::size_t i = 1; i < names.size(); ++i) {
        std::unique_ptr<ZUN_expression> term(variableAt(i));
        // Both operands stay guarded by unique_ptrs until the operator exists, so a throw while
        // allocating it frees them. After that the operator holds them, and the releases only drop
        // the guards.
        auto plus = std::make_unique<ZUN_operatorPlus>(sum.get(), term.get());
        sum.release();
        term.release();
        sum = std::move(plus);
    }
    return sum.release();
}

ZUN_expression* AddVariableTerm(ZUN_expression* tree, const std::string& name, const ZUN_subscript* subscript) {
    std::unique_ptr<ZUN_expression> owned(tree);
    auto variable = std::make_unique<ZUN_variable>(name, subscript);
    // A constant whose signed value is 0 gives just the variable instead of 0 + name, and the
    // constant is freed when owned goes out of scope. Starting from MakeSumOfVariables of an empty
    // list and adding x gives x alone.
    if (owned->GetType() == ZUN_EXPR_CONSTANT && static_cast<ZUN_constant&>(*owned).GetSignedValue() == 0.0)
        return variable.release();
    // Otherwise the old tree becomes the left operand, which extends the same left-leaning chain.
    auto plus = std::make_unique<ZUN_operatorPlus>(owned.get(), variable.get());
    owned.release();
    variable.release();
    return plus.release();
}

std::unique_ptr<ZUN_stdFunction> LookupStdFunction(const std::string& name, int* parameterCount, bool* atLeast) {
    const ZUN_functionRow* row = FindFunctionRow(name.c_str());
    // An unknown name gives null and leaves the out-parameters untouched.
    if (row == nullptr) return nullptr;
    // A negative count in the row is returned as its absolute value with atLeast set: for -2 the
    // caller gets 2 and true.
    if (parameterCount != nullptr) *parameterCount = std::abs(row->parameterCount);
    if (atLeast != nullptr) *atLeast = row->parameterCount < 0;
    return std::make_unique<ZUN_stdFunction>(row);
}
