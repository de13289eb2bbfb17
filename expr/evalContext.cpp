// The evaluation context and the plain binder.
#include "expr/evalContext.h"

#include "expr/expression.h"

void ZUN_expressionBinder::VisitVariable(ZUN_variable& variable) {
    // FindVariable never creates a slot, so a name that was not added before binding leaves the
    // variable at slot -1.
    variable.SetSlot(context_.FindVariable(variable.GetName()));
}

// cache_ starts out pointing at this context's own map. UseCacheOf can later redirect it to a
// caller's map.
ZUN_evalContext::ZUN_evalContext(int slotCount) : cache_(&ownCache_) {
    // This only reserves capacity: values_ stays empty until AddVariable, so slots are numbered
    // from 0 in the order names are added. A count of zero or less reserves nothing.
    if (slotCount > 0) values_.reserve(static_cast<std::size_t>(slotCount));
}

ZUN_evalContext::~ZUN_evalContext() = default;

int ZUN_evalContext::FindVariable(const std::string& name) const {
    const auto found = slots_.find(name);
    return found == slots_.end() ? -1 : found->second;
}

// A repeated name returns its existing slot without adding a value. Adding a, b, a gives slots 0,
// 1, 0 and two values.
int ZUN_evalContext::AddVariable(const std::string& name) {
    const auto found = slots_.find(name);
    if (found != slots_.end()) return found->second;
    const int slot = static_cast<int>(values_.size());
    values_.push_back(0.0);
    slots_.emplace(name, slot);
    return slot;
}

int ZUN_evalContext::AddExpression(ZUN_expression& node, std::unique_ptr<ZUN_expression> substitute) {
    // Indices are the substitutes' positions in insertion order and are never reused. The
    // substitute is stored before the node learns its index.
    const int index = static_cast<int>(boundExpressions_.size());
    boundExpressions_.push_back(std::move(substitute));
    node.SetBoundExpressionIndex(index);
    return index;
}

double ZUN_evalContext::EvaluateExpression(int index) {
    // The index is not range-checked. It must be one that AddExpression returned for this context.
    return EvaluateArgument(boundExpressions_[static_cast<std::size_t>(index)].get(), this);
}

ZUN_evalContextCacheItem* ZUN_evalContext::GetCacheItem(const ZUN_expression* key) const {
    const auto found = cache_->find(key);
    return found == cache_->end() ? nullptr : found->second.get();
}

ZUN_evalContextCacheItem* ZUN_evalContext::SetCacheItem(const ZUN_expression* key,
                                                        std::unique_ptr<ZUN_evalContextCacheItem> item) {
    // operator[] inserts an empty pointer for a new key, so this one line handles both a first
    // store and a replacement.
    std::unique_ptr<ZUN_evalContextCacheItem>& stored = (*cache_)[key];
    stored = std::move(item);  // the previous item, if any, is deleted here
    return stored.get();
}

ZUN_expressionBinder& ZUN_evalContext::GetBinder() {
    // Created only on first use, so contexts that never bind never allocate a binder.
    if (!binder_) binder_ = std::make_unique<ZUN_expressionBinder>(*this);
    return *binder_;
}

void ZUN_evalContext::SetBinder(std::unique_ptr<ZUN_expressionBinder> binder) { binder_ = std::move(binder); }

void BindExpression(ZUN_expression& tree, ZUN_evalContext& context) { tree.Walk(context.GetBinder()); }
