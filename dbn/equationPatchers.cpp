/*
 * Implements the equation rewrites. Each Patch receives pointers to both sides of a parsed
 * equation and reads what it needs from the left side. It then walks one or both sides with the
 * patcher itself as visitor, and VisitVariable edits or records each variable reference. Patchers
 * that keep per-call state set it in Patch before walking.
 */
#include "dbn/equationPatchers.h"

#include <algorithm>
#include <memory>

#include "core/status.h"
#include "expr/parsedEquation.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// An unknown name gives false, as does a known node that is not a plate node.
bool IsPlateNode(const ZUN_network& network, const std::string& name) {
    const int h = network.FindNode(name.c_str());
    return h >= 0 && network.GetTemporalType(h) == ZUN_TEMPORAL_PLATE;
}

// A null side is skipped, so a one-sided equation is walked only where it has an expression.
void Walk(ZUN_expression* side, ZUN_expressionVisitor& visitor) {
    if (side != nullptr) side->Walk(visitor);
}

ZUN_variable* AsVariable(ZUN_expression* side) {
    return side != nullptr && side->GetType() == ZUN_EXPR_VARIABLE ? static_cast<ZUN_variable*>(side) : nullptr;
}

}  // namespace

// Both clones are made before the old sides are deleted, and the unique_ptrs free any clone
// already made if a later step throws.
void ZUN_patchReplaceEquation::Patch(ZUN_expression** left, ZUN_expression** right) {
    std::unique_ptr<ZUN_expression> newLeft(source_.GetLeft() != nullptr ? source_.GetLeft()->Clone() : nullptr);
    std::unique_ptr<ZUN_expression> newRight(source_.GetRight() != nullptr ? source_.GetRight()->Clone() : nullptr);
    delete *left;
    delete *right;
    *left = newLeft.release();
    *right = newRight.release();
}

void ZUN_patchRemoveVariable::VisitVariable(ZUN_variable& variable) {
    const ZUN_subscript* subscript = variable.GetSubscript();
    if (variable.GetName() == name_) {
        const int leftOffset = leftSubscript_ != nullptr ? leftSubscript_->offset : 0;
        // Example with an unsubscripted left side (offset 0) and order 1: a reference with offset
        // -1 matches, since 0 - (-1) = 1. An unsubscripted reference never matches a positive
        // order.
        const bool match = order_ < 0 ||
                           (order_ == 0 && (subscript == nullptr || subscript->offset == leftOffset)) ||
                           (order_ > 0 && subscript != nullptr && leftOffset - subscript->offset == order_);
        if (match) {
            found_ = true;
            return;
        }
    }
    // Every non-matching reference, including other names, lands in a set, so duplicates collapse.
    // Unsubscripted ones carry offset -1 and false, which keeps them apart from a subscripted
    // offset -1.
    kept_.insert(subscript != nullptr ? Reference{variable.GetName(), subscript->offset, subscript->name, true}
                                      : Reference{variable.GetName(), -1, std::string(), false});
}

// kept_ and found_ are reset each call, and only the right side is walked.
void ZUN_patchRemoveVariable::Patch(ZUN_expression** left, ZUN_expression** right) {
    kept_.clear();
    const ZUN_variable* leftVariable = AsVariable(*left);
    leftSubscript_ = leftVariable != nullptr ? leftVariable->GetSubscript() : nullptr;
    found_ = false;
    Walk(*right, *this);
    // kept_ may be filled here, but without a match the right side stays untouched.
    if (!found_) return;
    // The plain sum of the kept references, each with its own subscript.
    std::unique_ptr<ZUN_expression> sum;
    for (const auto& [name, offset, text, subscripted] : kept_) {
        const ZUN_subscript subscript{offset, text};
        auto term = std::make_unique<ZUN_variable>(name, subscripted ? &subscript : nullptr);
        if (!sum) {
            sum = std::move(term);
            continue;
        }
        // The pointers are released only after the plus node is built from them. Terms are chained
        // left-nested in set order: a, b, c gives (a + b) + c.
        auto plus = std::make_unique<ZUN_operatorPlus>(sum.get(), term.get());
        sum.release();
        term.release();
        sum = std::move(plus);
    }
    if (!sum) sum = std::make_unique<ZUN_constant>(0.0);
    delete *right;
    *right = sum.release();
}

void ZUN_patchZeroOrder::VisitVariable(ZUN_variable& variable) {
    if (IsPlateNode(network_, variable.GetName())) variable.SetSubscript(0, std::string());
}

void ZUN_patchZeroOrder::Patch(ZUN_expression** left, ZUN_expression** right) {
    // The left side gets subscript 0 whether or not it names a plate node.
    if (ZUN_variable* variable = AsVariable(*left)) variable->SetSubscript(0, std::string());
    Walk(*right, *this);
}

void ZUN_patchAfterParentMovedIntoPlate::VisitVariable(ZUN_variable& variable) {
    if (subscript_ != nullptr && variable.GetName() == name_) variable.CopySubscript(*subscript_);
}

void ZUN_patchAfterParentMovedIntoPlate::Patch(ZUN_expression** left, ZUN_expression** right) {
    const ZUN_variable* variable = AsVariable(*left);
    // Without a left subscript nothing changes.
    if (variable == nullptr || variable->GetSubscript() == nullptr) return;
    subscript_ = variable->GetSubscript();
    Walk(*right, *this);
}

void ZUN_patchZeroOrderParent::VisitVariable(ZUN_variable& variable) {
    if (variable.GetName() == name_) variable.SetSubscript(0, std::string());
}

void ZUN_patchZeroOrderParent::Patch(ZUN_expression** /*left*/, ZUN_expression** right) { Walk(*right, *this); }

void ZUN_patchSliceEquation::VisitVariable(ZUN_variable& variable) {
    const int owner = owner_.FindNode(variable.GetName().c_str());
    if (owner < 0 || owner_.GetTemporalType(owner) != ZUN_TEMPORAL_PLATE) return;
    const auto end = map_.begin() + std::min<std::size_t>(static_cast<std::size_t>(plateCount_), map_.size());
    const auto found = std::lower_bound(map_.begin(), end, owner);
    if (found == end || *found != owner) return;
    const int offset = variable.GetSubscript() != nullptr ? variable.GetSubscript()->offset : 0;
    // Example with plateCount 3, slice 2, left offset 0, and a reference of offset -1 to plate
    // position 1: (-1 - 0 + 2) * 3 + 1 = 4, the copy in slice 1.
    const long entry =
        static_cast<long>(offset - leftOffset_ + slice_) * plateCount_ + static_cast<long>(found - map_.begin());
    // Entries before slice 0 or past the map leave the reference as it was.
    if (entry < 0 || entry >= static_cast<long>(map_.size())) return;
    const ZUN_node* copy = unrolled_.GetNode(map_[static_cast<std::size_t>(entry)]);
    if (copy == nullptr || copy->GetId() == nullptr) return;
    variable.ClearSubscript();
    variable.SetName(copy->GetId());
}

void ZUN_patchSliceEquation::Patch(ZUN_expression** left, ZUN_expression** right) {
    ZUN_variable* variable = AsVariable(*left);
    leftOffset_ = variable != nullptr && variable->GetSubscript() != nullptr ? variable->GetSubscript()->offset : 0;
    // The left side has offset minus leftOffset_ equal to 0, so it maps to this slice's own copy.
    if (variable != nullptr) VisitVariable(*variable);
    Walk(*right, *this);
}

void ZUN_patchRemoveSubscript::Patch(ZUN_expression** left, ZUN_expression** right) {
    Walk(*left, *this);
    Walk(*right, *this);
}
