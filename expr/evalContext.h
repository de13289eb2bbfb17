// What one series of evaluations of a tree needs: a value slot per variable
// name, the slot values, substitute expressions standing in for chosen nodes,
// a cache of costly per-function data, the random generator, and the binder
// that ties a tree's variables to the slots.
//
// Typical use: make the context, AddVariable each name in a fixed order,
// optionally install a binder subclass and substitutes, BindExpression the
// tree once, then for each evaluation write GetValues() and call
// EvaluateArgument on the root.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "expr/visitors.h"

class ZUN_expression;
class ZUN_evalContext;
class ZUN_random;

// Data a library function keeps between evaluations in one context (such as a
// fitted metalog), keyed by its call node.
class ZUN_evalContextCacheItem {
public:
    virtual ~ZUN_evalContextCacheItem() = default;

protected:
    ZUN_evalContextCacheItem() = default;
};

// Ties variables to the context's slots. Subclasses (the network's equation
// binder) also give text literals and calls substitutes.
class ZUN_expressionBinder : public ZUN_expressionVisitor {
public:
    explicit ZUN_expressionBinder(ZUN_evalContext& context) : context_(context) {}

    // The variable's slot becomes the context's slot for its name, or -1 when
    // the name has none (no slot is created).
    void VisitVariable(ZUN_variable& variable) override;

protected:
    ZUN_evalContext& GetContext() const { return context_; }

private:
    ZUN_evalContext& context_;
};

class ZUN_evalContext {
public:
    // No generator, no slots (room reserved for `slotCount` values), own
    // cache in use, the plain binder.
    explicit ZUN_evalContext(int slotCount);
    ~ZUN_evalContext();
    ZUN_evalContext(const ZUN_evalContext&) = delete;
    ZUN_evalContext& operator=(const ZUN_evalContext&) = delete;

    // Not owned; null until the owner sets one.
    ZUN_random* GetGenerator() const { return generator_; }
    void SetGenerator(ZUN_random* generator) { generator_ = generator; }

    // Slot of the name, or -1.
    int FindVariable(const std::string& name) const;
    // The existing slot, or a new one (numbered by the value count) with value 0.
    int AddVariable(const std::string& name);
    const std::map<std::string, int>& GetSlots() const { return slots_; }

    // The slot values, read and written directly by the owner. Slot indices
    // are not checked against their count.
    std::vector<double>& GetValues() { return values_; }
    const std::vector<double>& GetValues() const { return values_; }

    // Takes ownership of `substitute` and gives `node` its index: from then on
    // EvaluateArgument of `node` in this context is node sign x the
    // substitute's value. Returns the index.
    int AddExpression(ZUN_expression& node, std::unique_ptr<ZUN_expression> substitute);
    // EvaluateArgument of the substitute at `index` in this context.
    double EvaluateExpression(int index);

    // The item stored for the key in the cache in use, or null.
    ZUN_evalContextCacheItem* GetCacheItem(const ZUN_expression* key) const;
    // Replaces (deleting) the item stored for the key; returns the stored item.
    ZUN_evalContextCacheItem* SetCacheItem(const ZUN_expression* key, std::unique_ptr<ZUN_evalContextCacheItem> item);
    // Makes this context use the cache of `caller` (as a user-defined call's
    // child context does); items this context stores then go to that cache.
    void UseCacheOf(ZUN_evalContext& caller) { cache_ = caller.cache_; }

    // The binder in use: the plain one unless SetBinder installed another.
    ZUN_expressionBinder& GetBinder();
    // Replaces (deleting) the binder.
    void SetBinder(std::unique_ptr<ZUN_expressionBinder> binder);

private:
    using CacheMap = std::map<const ZUN_expression*, std::unique_ptr<ZUN_evalContextCacheItem>>;

    ZUN_random* generator_ = nullptr;
    std::map<std::string, int> slots_;
    std::vector<double> values_;
    std::vector<std::unique_ptr<ZUN_expression>> boundExpressions_;
    CacheMap ownCache_;
    CacheMap* cache_;
    // Made on first use: the contexts of user-defined calls never bind.
    std::unique_ptr<ZUN_expressionBinder> binder_;
};

// Walks the tree with the context's binder.
void BindExpression(ZUN_expression& tree, ZUN_evalContext& context);
