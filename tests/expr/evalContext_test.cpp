// The evaluation context: slots, binding, substitutes, the cache and binders.
#include "expr/evalContext.h"

#include <gtest/gtest.h>

#include <cmath>

#include "expr/expression.h"
#include "support/expression_trees.h"

using velom_test::Parse;
using velom_test::Tree;

namespace {

// Sets a flag when deleted.
class TrackedItem : public ZUN_evalContextCacheItem {
public:
    explicit TrackedItem(bool* deleted) : deleted_(deleted) {}
    ~TrackedItem() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// Binds variables as the plain binder does and gives each text literal the
// number of its text's letters as a substitute.
class LiteralBinder : public ZUN_expressionBinder {
public:
    using ZUN_expressionBinder::ZUN_expressionBinder;
    void VisitTextLiteral(ZUN_textLiteral& literal) override {
        GetContext().AddExpression(literal, std::make_unique<ZUN_constant>(static_cast<double>(literal.GetText().size())));
    }
};

}  // namespace

TEST(EvalContext, SlotsAndBinding) {
    ZUN_evalContext context(4);
    EXPECT_EQ(context.GetGenerator(), nullptr);
    EXPECT_EQ(context.AddVariable("p"), 0);
    EXPECT_EQ(context.AddVariable("q"), 1);
    EXPECT_EQ(context.AddVariable("p"), 0);  // existing: no value appended
    EXPECT_EQ(context.GetValues().size(), 2u);
    EXPECT_EQ(context.GetValues()[1], 0.0);
    EXPECT_EQ(context.FindVariable("q"), 1);
    EXPECT_EQ(context.FindVariable("r"), -1);
    EXPECT_GE(context.GetValues().capacity(), 4u);

    Tree tree = Parse("p*q+r");
    BindExpression(*tree, context);
    // r has no slot: it stays unbound and evaluates to its own value.
    EXPECT_TRUE(std::isnan(EvaluateArgument(tree.get(), &context)));
    EXPECT_EQ(context.FindVariable("r"), -1);  // binding creates no slot
    SetVariableValue(*tree, "r", 0.5);
    for (double p : {1.0, -2.0}) {
        for (double q : {3.0, 0.25}) {
            context.GetValues() = {p, q};
            EXPECT_EQ(EvaluateArgument(tree.get(), &context), p * q + 0.5);
        }
    }
}

TEST(EvalContext, SubstitutesAndBinders) {
    ZUN_evalContext context(1);
    context.AddVariable("x");
    context.GetValues()[0] = 2.0;
    Tree substitute = Parse("x*10");
    Tree node = Parse("-\"unused\"");
    EXPECT_EQ(context.AddExpression(*node, std::move(substitute)), 0);
    EXPECT_EQ(context.GetExpressionCount(), 1);
    // The substitute is not bound yet: x is its own value (NaN).
    EXPECT_TRUE(std::isnan(context.EvaluateExpression(0)));

    // A binder subclass installed in the context binds text literals too.
    context.SetBinder(std::make_unique<LiteralBinder>(context));
    Tree formula = Parse("x+(\"abc\"=3)*100-\"hello\"");
    BindExpression(*formula, context);
    EXPECT_EQ(context.GetExpressionCount(), 3);
    EXPECT_EQ(EvaluateArgument(formula.get(), &context), 2.0 + 100.0 - 5.0);
    context.GetValues()[0] = -1.0;
    EXPECT_EQ(EvaluateArgument(formula.get(), &context), -1.0 + 100.0 - 5.0);
    // Outside the context the literals have no value.
    EXPECT_TRUE(std::isnan(EvaluateArgument(formula.get(), nullptr)));
}

TEST(EvalContext, CacheItemsAreOwnedAndShared) {
    bool firstDeleted = false, secondDeleted = false, childDeleted = false;
    const Tree key1 = Parse("Sqrt(1)"), key2 = Parse("Sqrt(2)");
    {
        ZUN_evalContext context(0);
        EXPECT_EQ(context.GetCacheItem(key1.get()), nullptr);
        ZUN_evalContextCacheItem* stored = context.SetCacheItem(key1.get(), std::make_unique<TrackedItem>(&firstDeleted));
        EXPECT_EQ(context.GetCacheItem(key1.get()), stored);
        // Setting the same key again deletes the first item.
        context.SetCacheItem(key1.get(), std::make_unique<TrackedItem>(&secondDeleted));
        EXPECT_TRUE(firstDeleted);
        EXPECT_FALSE(secondDeleted);
        {
            // A child context that uses the caller's cache sees and adds items there.
            ZUN_evalContext child(0);
            child.UseCacheOf(context);
            EXPECT_NE(child.GetCacheItem(key1.get()), nullptr);
            child.SetCacheItem(key2.get(), std::make_unique<TrackedItem>(&childDeleted));
        }
        EXPECT_FALSE(childDeleted);  // the child's destructor deletes only its own map's items
        EXPECT_NE(context.GetCacheItem(key2.get()), nullptr);
        EXPECT_EQ(context.GetCacheItem(nullptr), nullptr);
    }
    EXPECT_TRUE(secondDeleted);
    EXPECT_TRUE(childDeleted);
}
