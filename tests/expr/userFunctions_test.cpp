// User-defined functions: definitions, their errors, replacing the set with
// roll-back, evaluation, and the checks against a container.
#include "expr/userFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/random.h"
#include "expr/evalContext.h"
#include "expr/visitors.h"
#include "support/expression_trees.h"

using velom_test::Parse;
using velom_test::Text;
using velom_test::Tree;

namespace {

// Builds a container from definition texts and reports the failing text's index, character
// position and message. EXPECT is used rather than ASSERT because gtest's fatal assertions only
// work in functions that return void. If the set is rejected, the container returned holds
// whatever SetDefinitions kept, which is the earlier (empty) set.
ZUN_extFunctionContainer Make(const std::vector<std::string>& texts) {
    ZUN_extFunctionContainer container;
    int index = -1, position = -1;
    std::string message;
    EXPECT_TRUE(container.SetDefinitions(texts, index, position, message)) << message << " in text " << index;
    return container;
}

}  // namespace

TEST(UserFunctions, CallsEvaluateLikeTheInlineFormulas) {
    // Names are matched ignoring case, so "SQ(a)" inside hyp resolves to sq. Each body may call
    // functions defined in earlier texts.
    const ZUN_extFunctionContainer functions =
        Make({"sq(u) = u*u", "hyp(a, b) = Sqrt(SQ(a) + sq(b))", "lin(x, m, c) = m*x + c",
              "gap(a, b) = (a > b ? a - b : b - a)", "twoStep(p, q) = lin(hyp(p, q), -1, gap(p, q))"});
    struct Case { const char* call; const char* inline_; };
    const Case cases[] = {
        {"sq(x)+1", "x*x+1"}, {"-sq(x-y)", "-((x-y)*(x-y))"}, {"hyp(x, -y)", "Sqrt(x*x+y*y)"},
        {"lin(x, y, 2) * 3", "(y*x+2)*3"}, {"gap(x, y) + gap(y, x)", "2*Abs(x-y)"},
        {"twoStep(x, y)", "-Sqrt(x*x+y*y)+Abs(x-y)"}, {"sq(sq(x))", "x^4"},
    };
    // A fixed seed keeps the twenty test points the same on every run.
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    for (const Case& c : cases) {
        Tree call = Parse(c.call, &functions);
        Tree inline_ = Parse(c.inline_, &functions);
        ASSERT_TRUE(call && inline_);
        // Slots follow the order of AddVariable, so x is GetValues()[0] and y is GetValues()[1].
        ZUN_evalContext context(2);
        context.AddVariable("x");
        context.AddVariable("y");
        // Both trees are bound to the one context, so each write to GetValues feeds the same x and
        // y to the call and to its inline form.
        BindExpression(*call, context);
        BindExpression(*inline_, context);
        for (int point = 0; point < 20; ++point) {
            context.GetValues() = {value(engine), value(engine)};
            EXPECT_NEAR(EvaluateArgument(call.get(), &context), EvaluateArgument(inline_.get(), &context), 1e-12)
                << c.call << " at x=" << context.GetValues()[0] << ", y=" << context.GetValues()[1];
        }
    }
    // Without a context the arguments are the variables' own values.
    Tree constantCall = Parse("hyp(3, 4)", &functions);
    // The arguments are constants, so no context is needed. Sqrt(3*3 + 4*4) gives exactly 5.
    EXPECT_EQ(EvaluateArgument(constantCall.get(), nullptr), 5.0);
    EXPECT_STREQ(static_cast<ZUN_function&>(*constantCall).GetName(), "hyp");
    // Text writes the name as it was defined, not as the call spelled it, and drops the spaces.
    EXPECT_EQ(Text(*Parse("HYP(1,2)", &functions)), "hyp(1,2)");
    // A conditional body is written in brackets, so that it reads back.
    std::vector<std::string> texts;
    // Passing true lists every function in definition order. Passing false leaves out the random
    // ones, as the roll-back test shows.
    functions.GetDefinitions(texts, true);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[3], "gap(a,b)=(a>b ? a-b : b-a)");
    EXPECT_EQ(texts[4], "twoStep(p,q)=lin(hyp(p,q),-1,gap(p,q))");
}

TEST(UserFunctions, RandomBodiesDrawFromTheCallersGenerator) {
    const ZUN_extFunctionContainer functions = Make({"noisy(m) = m + Uniform(0, 1)", "plain(m) = m"});
    Tree call = Parse("noisy(10)", &functions);
    // Uniform in its body makes noisy nondeterministic. plain stays deterministic, even though it
    // is called with Pi().
    EXPECT_FALSE(call->IsDeterministic());
    EXPECT_TRUE(static_cast<ZUN_function&>(*call).IsRandom());
    EXPECT_TRUE(Parse("plain(Pi())", &functions)->IsDeterministic());
    ZUN_evalContext context(0);
    // A twin generator with the same seed mirrors the stream. Each evaluation of noisy must take
    // exactly one NextDouble from the context's generator for the four results to match exactly.
    ZUN_random generator(99), twin(99);
    context.SetGenerator(&generator);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(EvaluateArgument(call.get(), &context), 10.0 + twin.NextDouble());
}

// Positions are character offsets into the text. In "f(a) = a+b", offset 9 is the stray b. In
// "f(a,a) = a", offset 4 is the second a. An unused parameter is reported at its declaration. The
// lower-case "sin" is rejected under the library's own spelling, and f cannot call itself because
// it is still unknown while its body is parsed.
TEST(UserFunctions, DefinitionErrors) {
    struct Case { const char* text; const char* message; int position; };
    const Case cases[] = {
        {"f(a) = a+b", "b: not a function parameter", 9}, {"f(a) = a+b*b", "b: not a function parameter", 9},
        {"f(a,a) = a", "a: duplicate parameter name", 4},
        {"f(a,b) = a", "b: parameter not found in function body", 4}, {"f(2) = 1", "Parameter name required", 2},
        {"f(a+1) = a", "Parameter name required", 0}, {"Sin(x) = x", "Cannot redefine function Sin", 8},
        {"sin(x) = x", "Cannot redefine function Sin", 8}, {"x = Sin(x)", "Cannot redefine function Sin", 10},
        {"known(y) = y", "Cannot redefine function known", 10}, {"f(x) = f(x)+1", "Unknown function: f", 9},
        {"g(x) = h(x)+1", "Unknown function: h", 9}, {"f(x)", "Missing toplevel =", 0},
        {"f(x) < x", "Missing toplevel =", 0}, {"1 = x", "Function name required on the LHS", 0},
        {"f(x) = ", "Factor expected", 7}, {"f(x) = Normal(x)", "Function Normal requires 2 parameters", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a fresh container holding only known, so no earlier failure can leak into
        // the next case.
        ZUN_extFunctionContainer container = Make({"known(k) = 2*k"});
        int position = -1;
        std::string message;
        EXPECT_FALSE(container.AddDefinition(c.text, position, message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(position, c.position);
        // A count still at 1 shows that a rejected definition adds nothing.
        EXPECT_EQ(container.GetCount(), 1);
    }
    // A later definition may call an earlier one, ignoring letter case.
    ZUN_extFunctionContainer container = Make({"f(a, b) = a*b+1"});
    int position = -1;
    std::string message;
    EXPECT_TRUE(container.AddDefinition("g(x) = F(x, x)+1", position, message)) << message;
    // IndexOf ignores case and returns the position in definition order. It returns -1 for a name
    // that is not held.
    EXPECT_EQ(container.IndexOf("G"), 1);
    EXPECT_EQ(container.IndexOf("nothing"), -1);
    // f, at index 0, was declared with two parameters.
    EXPECT_EQ(container.GetParameterCount(0), 2);
}

TEST(UserFunctions, SetDefinitionsRollsBack) {
    ZUN_extFunctionContainer container =
        Make({"f(a, b) = a*b+1", "r(x) = x + Normal(0, 1)", "c(x) = If(x > 0, x, -(x+1))"});
    std::vector<std::string> before;
    container.GetDefinitions(before, true);
    EXPECT_EQ(before, (std::vector<std::string>{"f(a,b)=a*b+1", "r(x)=x+Normal(0,1)", "c(x)=If(x>0,x,-(x+1))"}));
    std::vector<std::string> deterministic;
    container.GetDefinitions(deterministic, false);
    // r is left out because Normal in its body makes it random.
    EXPECT_EQ(deterministic, (std::vector<std::string>{"f(a,b)=a*b+1", "c(x)=If(x>0,x,-(x+1))"}));

    // A failing text in the middle: the previous set is back, unchanged.
    int index = -1, position = -1;
    std::string message;
    // The second text uses z, which is not a parameter. Index 1 names that text, and offset 11 in
    // "q(y) = y + z" is the z.
    EXPECT_FALSE(container.SetDefinitions({"p(x) = x", "q(y) = y + z", "s(t) = t"}, index, position, message));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(message, "z: not a function parameter");
    EXPECT_EQ(position, 11);
    std::vector<std::string> after;
    container.GetDefinitions(after, true);
    EXPECT_EQ(after, before);
    // The restored functions still work, bound to their slots.
    Tree call = Parse("f(2, 3)", &container);
    // f(2, 3) = 2*3 + 1 = 7, which shows the restored f is usable.
    EXPECT_EQ(EvaluateArgument(call.get(), nullptr), 7.0);
    // Texts of the failed set cannot refer to each other any more.
    EXPECT_EQ(container.IndexOf("p"), -1);

    // The definitions written back parse to the same set.
    ZUN_extFunctionContainer reread = Make(before);
    std::vector<std::string> again;
    reread.GetDefinitions(again, true);
    EXPECT_EQ(again, before);

    // A successful replacement drops the old set.
    EXPECT_TRUE(container.SetDefinitions({"p(x) = x/2"}, index, position, message));
    EXPECT_EQ(container.GetCount(), 1);
    EXPECT_EQ(container.IndexOf("f"), -1);

    // Copies are deep.
    ZUN_extFunctionContainer copy(container);
    // Emptying the original leaves the copy's p intact: p(5) = 5/2 = 2.5.
    container.SetDefinitions({}, index, position, message);
    EXPECT_EQ(container.GetCount(), 0);
    EXPECT_EQ(EvaluateArgument(Parse("p(5)", &copy).get(), nullptr), 2.5);
}

TEST(UserFunctions, CompatibilityPatchingAndDependencies) {
    const ZUN_extFunctionContainer old = Make({"f(a, b, c) = a+b+c", "g(a) = a"});
    // The tree holds two calls to f and one to g, all resolved against old.
    Tree tree = Parse("f(1, 2, 3) + g(4) + f(1, 1, 1)", &old);
    int index = 99;
    std::string message;
    // Passing false forbids random functions. On success the index is left as it was (99).
    EXPECT_TRUE(CheckFunctionCompatibility(old, *tree, false, index, message));
    EXPECT_EQ(index, 99);

    const ZUN_extFunctionContainer fewer = Make({"g(a) = a*2", "f(a, b) = a*b"});
    // In fewer, f sits at index 1 and takes two parameters. The index and the count in the message
    // both come from the new container.
    EXPECT_FALSE(CheckFunctionCompatibility(fewer, *tree, true, index, message));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(message, "f: expected parameter count is 2");

    const ZUN_extFunctionContainer missing = Make({"h(a) = a"});
    EXPECT_FALSE(CheckFunctionCompatibility(missing, *tree, true, index, message));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(message, "f: function not found");  // the later g is not reported

    const ZUN_extFunctionContainer random = Make({"f(a, b, c) = a+b+c", "G(a) = Normal(a, 1)"});
    // G matches g ignoring case. Since G draws from Normal, it fails when randomness is not
    // allowed and passes when it is.
    EXPECT_FALSE(CheckFunctionCompatibility(random, *tree, false, index, message));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(message, "g: random number generators not allowed");
    EXPECT_TRUE(CheckFunctionCompatibility(random, *tree, true, index, message));

    // Patching relinks the calls to the new definitions.
    const ZUN_extFunctionContainer renewed = Make({"F(x, y, z) = x*y*z", "g(a) = -a"});
    // Before patching: (1+2+3) + 4 + (1+1+1) = 13.
    EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), 6.0 + 4.0 + 3.0);
    PatchFunctionReferences(renewed, *tree);
    // After patching: 1*2*3 - 4 + 1*1*1 = 3.
    EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), 6.0 - 4.0 + 1.0);
    PatchFunctionReferences(missing, *tree);  // no such names: unchanged
    EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), 6.0 - 4.0 + 1.0);
    // Relinked to a definition with more parameters than the call has
    // arguments, the missing parameter has no value: NaN, not a stray read.
    const ZUN_extFunctionContainer wider = Make({"g(a, b) = a + b"});
    Tree narrow = Parse("g(4)", &old);
    // The call g(4) supplies one argument, but the new g declares two.
    PatchFunctionReferences(wider, *narrow);
    EXPECT_TRUE(std::isnan(EvaluateArgument(narrow.get(), nullptr)));

    // Dependencies: h calls g, g calls f; k is unrelated.
    const ZUN_extFunctionContainer chain = Make({"f(a) = a+1", "g(a) = f(a)*2", "h(a) = g(a)-f(a)", "k(a) = a"});
    Tree user = Parse("h(1) + 5", &chain);
    std::vector<bool> direct(4, false), closure(4, false);
    // With false, only the functions the tree calls itself are marked (h, at index 2). With true,
    // calls inside bodies are followed too: h reaches g and f, and nothing reaches k.
    CollectFunctionDependencies(chain, *user, direct, false);
    CollectFunctionDependencies(chain, *user, closure, true);
    EXPECT_EQ(direct, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(closure, (std::vector<bool>{true, true, true, false}));
}

TEST(UserFunctions, RedefinitionChecksAndMerging) {
    const ZUN_extFunctionContainer source =
        Make({"f(a, b) = a+b", "g(a) = f(a, 1)", "r(a) = a*Uniform(0, 1)", "solo(a) = a"});
    // Each target against the source, for the functions marked as needed.
    struct Case {
        std::vector<std::string> target;
        // One flag per source function, in source order, marking which ones the target must
        // accept.
        std::vector<bool> needed;
        bool compatible;
        int index;
        const char* message;
    };
    // With an empty target every needed function is free to add. On success the index ends at 4,
    // one past the last of the four source functions.
    const Case cases[] = {
        {{}, {true, true, true, true}, true, 4, ""},
        {{"F(x) = x"}, {true, false, false, false}, false, 0,
         "Function f is already defined and has 1 parameter(s) - expected 2."},
        // Through a call: g itself agrees, the f it calls does not.
        {{"F(x) = x"}, {false, true, false, false}, false, 0,
         "Function f is already defined and has 1 parameter(s) - expected 2."},
        {{"r(z) = z"}, {false, false, true, false}, false, 2,
         "Function r is already defined as deterministic - expected nondeterministic function."},
        {{"solo(z) = Normal(z, 1)"}, {false, false, false, true}, false, 3,
         "Function solo is already defined as nondeterministic - expected deterministic function."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.index);
        const ZUN_extFunctionContainer target = Make(row.target);
        int index = -1;
        std::string message;
        // The check takes the needed functions together with the functions they call. That is why
        // the third row fails on f even though only g is marked.
        EXPECT_EQ(ZUN_extFunctionContainer::CheckRedefinitions(target, source, row.needed, index, message),
                  row.compatible);
        EXPECT_EQ(index, row.index);
        // The message is compared only when the check fails.
        EXPECT_EQ(row.compatible ? "" : message, row.message);
    }

    // Merging copies the needed closure, in source order, skipping held names.
    ZUN_extFunctionContainer target = Make({"SOLO(q) = q*100"});
    // The marked functions are g and solo. g brings in f, which is copied ahead of g in source
    // order. solo is skipped because the target already holds SOLO, so the target's own definition
    // stays.
    ZUN_extFunctionContainer::MergeFunctions(target, source, {false, true, false, true});
    std::vector<std::string> merged;
    target.GetDefinitions(merged, true);
    EXPECT_EQ(merged, (std::vector<std::string>{"SOLO(q)=q*100", "f(a,b)=a+b", "g(a)=f(a,1)"}));
    // The merged g(4) calls f(4, 1) = 4 + 1 = 5.
    EXPECT_EQ(EvaluateArgument(Parse("g(4)", &target).get(), nullptr), 5.0);
}
