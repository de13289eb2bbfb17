// Parsed equations: two owned sides, their flags, and solving for a variable.
#include "expr/parsedEquation.h"

#include <algorithm>

#include "core/status.h"
#include "expr/evalContext.h"
#include "expr/parser.h"
#include "expr/userFunctions.h"
#include "expr/visitors.h"

namespace {

// Keeps a null side null, so a copied equation whose sides were cleared stays cleared instead of
// dereferencing null.
ZUN_expression* CloneOrNull(const ZUN_expression* tree) { return tree != nullptr ? tree->Clone() : nullptr; }

// A null side counts as 0 names. RefreshFlags adds the counts of the two sides, so a name on both
// sides is counted twice: x = x gives 2 and is not constant.
int DistinctNameCount(const ZUN_expression* side) {
    if (side == nullptr) return 0;
    std::vector<std::string> names;
    GetVariableNames(*side, names);
    return static_cast<int>(names.size());
}

// A missing side counts as deterministic, so a cleared equation is not flagged random.
bool IsDeterministicSide(const ZUN_expression* side) { return side == nullptr || side->IsDeterministic(); }

}  // namespace

// name = 0 names only one variable, so the equation starts constant and not random.
ZUN_parsedEquation::ZUN_parsedEquation(const std::string& name, const ZUN_subscript* subscript)
    : left_(new ZUN_variable(name, subscript)), right_(new ZUN_constant(0.0)), random_(false), constant_(true) {}

ZUN_parsedEquation::ZUN_parsedEquation(const ZUN_parsedEquation& other)
    : left_(CloneOrNull(other.left_)),
      right_(CloneOrNull(other.right_)),
      random_(other.random_),
      constant_(other.constant_) {}

// Copy-and-swap: the clones are made before anything changes, so a failing Clone leaves this
// object as it was. The old sides end up in `copy` and are deleted by its destructor.
ZUN_parsedEquation& ZUN_parsedEquation::operator=(const ZUN_parsedEquation& other) {
    if (this == &other) return *this;
    ZUN_parsedEquation copy(other);
    std::swap(left_, copy.left_);
    std::swap(right_, copy.right_);
    random_ = copy.random_;
    constant_ = copy.constant_;
    return *this;
}

ZUN_parsedEquation::~ZUN_parsedEquation() { Clear(); }

// The pointers are nulled so that a later Clear or the destructor cannot delete them twice. The
// flags are not touched.
void ZUN_parsedEquation::Clear() {
    delete left_;
    delete right_;
    left_ = nullptr;
    right_ = nullptr;
}

// constant_ is recomputed only for a deterministic equation. Example: x = 5 gives 1 + 0 = 1 name
// (constant); x = y gives 2 (not constant).
void ZUN_parsedEquation::RefreshFlags() {
    random_ = !(IsDeterministicSide(left_) && IsDeterministicSide(right_));
    if (random_) return;  // the constant flag keeps its value
    constant_ = DistinctNameCount(left_) + DistinctNameCount(right_) == 1;
}

int ZUN_parsedEquation::Parse(const std::string& text, int* errorPosition, std::string* message,
                              ZUN_nodePositions* positions, const ZUN_extFunctionFactory* factory) {
    // The sides and both flags are reset first, so every failure path below leaves null sides and
    // false flags.
    Clear();
    random_ = false;
    constant_ = false;
    ZUN_positionMap recorded;
    std::unique_ptr<ZUN_expression> tree =
        ParseExpression(text.c_str(), errorPosition, message, positions != nullptr ? &recorded : nullptr, factory);
    if (!tree) return ZUN_OUT_OF_RANGE;
    if (tree->GetType() != ZUN_EXPR_EQ) {
        if (message != nullptr) *message = "Toplevel '=' sign missing in equation";
        return ZUN_NO_ITEM;
    }
    // The type was checked just above. Detaching moves the sides out, so resetting the tree does
    // not delete them.
    auto& equation = static_cast<ZUN_operatorEQ&>(*tree);
    left_ = equation.DetachLeft();
    right_ = equation.DetachRight();
    tree.reset();
    RefreshFlags();
    // Positions are copied out only on success. A failed parse adds nothing to the caller's list.
    if (positions != nullptr)
        for (const auto& entry : recorded) positions->emplace_back(entry.first, entry.second);
    return 0;
}

// Both new sides are built before Clear, so a failure while building them leaves the old equation
// in place.
void ZUN_parsedEquation::SetSumOfVariables(const std::string& name, const std::vector<std::string>& names,
                                           const ZUN_subscript* subscript) {
    std::unique_ptr<ZUN_expression> left = std::make_unique<ZUN_variable>(name, subscript);
    std::unique_ptr<ZUN_expression> right(MakeSumOfVariables(names));
    Clear();
    left_ = left.release();
    right_ = right.release();
    random_ = false;
    constant_ = names.empty();
}

void ZUN_parsedEquation::AddVariableToRight(const std::string& name, const ZUN_subscript* subscript) {
    ZUN_expression* right = right_;
    right_ = nullptr;
    // The old right tree is handed to AddVariableTerm, and its result becomes the new right side.
    // The random flag is left as it was.
    right_ = right != nullptr ? AddVariableTerm(right, name, subscript) : new ZUN_variable(name, subscript);
    constant_ = false;
}

void ZUN_parsedEquation::ToString(std::string& text) const {
    text.clear();
    if (left_ == nullptr || right_ == nullptr) return;
    // Writes through a temporary "=" node that borrows the two sides.
    ZUN_operatorEQ equation(left_, right_);
    struct Borrow {
        ZUN_operatorEQ& node;
        ~Borrow() {
            node.DetachLeft();
            node.DetachRight();
        }
    } borrow{equation};
    WriteExpression(equation, text);
}

void ZUN_parsedEquation::RenameVariable(const std::string& oldName, const std::string& newName) {
    if (left_ != nullptr) ::RenameVariable(*left_, oldName, newName);
    if (right_ != nullptr) ::RenameVariable(*right_, oldName, newName);
}

void ZUN_parsedEquation::SetVariableValue(const std::string& name, double value) {
    if (left_ != nullptr) ::SetVariableValue(*left_, name, value);
    if (right_ != nullptr) ::SetVariableValue(*right_, name, value);
}

bool ZUN_parsedEquation::ContainsVariable(const std::string& name) const {
    return (left_ != nullptr && CountVariableOccurrences(*left_, name) > 0) ||
           (right_ != nullptr && CountVariableOccurrences(*right_, name) > 0);
}

void ZUN_parsedEquation::CollectVariables(std::vector<std::string>& names) const {
    names.clear();
    if (left_ != nullptr) GetVariableNames(*left_, names);
    if (right_ == nullptr) return;
    std::vector<std::string> rightNames;
    GetVariableNames(*right_, rightNames);
    for (std::string& name : rightNames)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

int ZUN_parsedEquation::ReplaceVariablesByConstants(const std::vector<std::pair<std::string, double>>& values) {
    // Every name is checked before any replacement, so a missing name leaves both sides unchanged.
    for (const auto& entry : values)
        if (!ContainsVariable(entry.first)) return ZUN_NO_ITEM;
    // The side pointer is passed by address because a replacement may swap out the root node
    // itself.
    if (left_ != nullptr) ::ReplaceVariablesByConstants(&left_, values);
    if (right_ != nullptr) ::ReplaceVariablesByConstants(&right_, values);
    RefreshFlags();
    return 0;
}

void ZUN_parsedEquation::MoveToRight() {
    // The new difference node takes ownership of both old sides. The flags are not refreshed here.
    auto* difference = new ZUN_operatorMinus(right_, left_);
    right_ = difference;
    left_ = new ZUN_constant(0.0);
}

void ZUN_parsedEquation::Bind(ZUN_evalContext& context) {
    if (left_ != nullptr) BindExpression(*left_, context);
    if (right_ != nullptr) BindExpression(*right_, context);
}

void ZUN_parsedEquation::PatchFunctionReferences(const ZUN_extFunctionContainer& container) {
    if (left_ != nullptr) ::PatchFunctionReferences(container, *left_);
    if (right_ != nullptr) ::PatchFunctionReferences(container, *right_);
    RefreshFlags();
}

void ZUN_parsedEquation::ApplyPatcher(ZUN_equationPatcher& patcher) {
    patcher.Patch(&left_, &right_);
    RefreshFlags();
}

int ZUN_parsedEquation::SolveFor(const std::string& name) {
    if (left_ == nullptr || right_ == nullptr) return ZUN_OUT_OF_RANGE;
    // left - right = 0
    left_ = new ZUN_operatorMinus(left_, right_);
    right_ = new ZUN_constant(0.0);

    // FoldConstants takes the root's address so that it can replace the whole side.
    left_->FoldConstants(&left_);
    right_->FoldConstants(&right_);
    random_ = !(left_->IsDeterministic() && right_->IsDeterministic());
    // Unlike RefreshFlags, an equation with no names left after folding also counts as constant.
    constant_ = random_ ? false : DistinctNameCount(left_) + DistinctNameCount(right_) < 2;

    // After the rewrite, every occurrence sits on the left. The loop below needs exactly one
    // occurrence.
    if (CountVariableOccurrences(*left_, name) != 1) return ZUN_OUT_OF_RANGE;
    while (!(left_->GetType() == ZUN_EXPR_VARIABLE && static_cast<const ZUN_variable*>(left_)->GetName() == name)) {
        // Each SolveStep moves one operation from the left onto the right. On an operation with no
        // inverse it returns false, and the equation stays partly rewritten.
        if (!left_->SolveStep(name, &left_, &right_)) return ZUN_OUT_OF_RANGE;
    }
    // -x = r becomes x = 0 - r.
    if (left_->GetSign() < 0) {
        left_->SetSign(1);
        right_ = new ZUN_operatorMinus(new ZUN_constant(0.0), right_);
    }
    // Folding is repeated until a pass reports no change.
    while (right_->FoldConstants(&right_)) {
    }
    return 0;
}
