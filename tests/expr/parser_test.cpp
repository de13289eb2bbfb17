// The expression parser (accepted forms, errors and positions, hooks, round
// trips), parsed equations and solving, and user-defined functions.
#include "expr/parser.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include "expr/evalContext.h"
#include "expr/expression.h"
#include "expr/parsedEquation.h"
#include "expr/userFunctions.h"
#include "expr/visitors.h"
#include "support/expression_trees.h"

using velom_test::Call;
using velom_test::Num;
using velom_test::Parse;
using velom_test::SameTree;
using velom_test::Text;
using velom_test::Tree;

namespace {

// Rejects variables longer than three letters, replaces calls of Abs by their argument, refuses Sin.
class RestrictingParser : public ZUN_expressionParser {
protected:
    // Accepts names of up to three characters. A longer name fails with the message "too long",
    // which the parser wraps as "Invalid variable 'long': too long"; the test below expects
    // position 9 for that text.
    bool ValidateVariable(const std::string& name, std::string& message) override {
        if (name.size() <= 3) return true;
        message = "too long";
        return false;
    }
    // The parser calls this hook with each finished call node. Returning null refuses the whole
    // parse with the given message. Returning any other expression puts that expression into the
    // tree in place of the call.
    std::unique_ptr<ZUN_expression> FinishFunction(std::unique_ptr<ZUN_function> node, std::string& message) override {
        if (std::string(node->GetName()) == "Sin") {
            message = "Sin is not allowed here";
            return nullptr;
        }
        // The argument is cloned rather than taken because `node` is destroyed when the hook
        // returns. The position map then records the clone at the call's position, as the test
        // below checks.
        if (std::string(node->GetName()) == "Abs") return std::unique_ptr<ZUN_expression>(node->GetArgument(0)->Clone());
        return node;
    }
};

// Resolves the name "twice" as an unknown-function node of one parameter.
class TestFactory : public ZUN_extFunctionFactory {
public:
    // Returning false for any name but "twice" lets the parser report "Unknown function".
    // parameterCount 1 with atLeast false allows exactly one argument, so "twice(3,4)" is refused
    // with "requires 1 parameter". The test below shows that library names are tried before this
    // factory: "sqrt" still becomes Sqrt.
    bool Find(const std::string& name, std::unique_ptr<ZUN_function>& node, int& parameterCount,
              bool& atLeast) const override {
        if (name != "twice") return false;
        node = std::make_unique<ZUN_unknownFunction>("twice");
        parameterCount = 1, atLeast = false;
        return true;
    }
};

// ToString writes into the string it is given, so each call starts from an empty one.
std::string EquationText(const ZUN_parsedEquation& equation) {
    std::string text;
    equation.ToString(text);
    return text;
}

// A failed parse only records a gtest failure. The equation is still returned in whatever state
// Parse left it, so later checks in the same test run on it.
ZUN_parsedEquation Parsed(const std::string& text) {
    ZUN_parsedEquation equation("unused");
    int position = -1;
    std::string message;
    EXPECT_EQ(equation.Parse(text, &position, &message, nullptr, nullptr), 0) << text << ": " << message;
    return equation;
}

// Swaps the two sides and renames every variable "old" to "new".
class SwappingPatcher : public ZUN_equationPatcher {
public:
    // Reached through Walk on the new left side, so only names in that side are renamed.
    void VisitVariable(ZUN_variable& variable) override {
        if (variable.GetName() == "old") variable.SetName("new");
    }
    // The patcher receives the addresses of both side pointers, so it can swap them and put in new
    // trees. After the swap, *right holds the old left side ("y"). That side is deleted before the
    // Normal call replaces it, which gives "new+1=Normal(0,1)".
    void Patch(ZUN_expression** left, ZUN_expression** right) override {
        std::swap(*left, *right);
        (*left)->Walk(*this);
        // Replace the right side by a random call: the flags must follow.
        delete *right;
        *right = Call("Normal", {Num(0), Num(1)});
    }
};

// Runs `body` in a thread with a stack of `bytes`: a recursion that outgrows
// it kills the test program.
void RunOnStack(std::size_t bytes, const std::function<void()>& body) {
    // This is a void function, so a failed ASSERT here returns at once and the body never runs.
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // The stack size is set before the thread is created. The deep-nesting test relies on this to
    // show that parsing 100 levels fits into 512 KiB.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    // A captureless lambda converts to the plain function pointer that pthread_create takes. It
    // casts the argument back to the std::function and calls it.
    void* (*const run)(void*) = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // `body` is passed by address. That is sound only because pthread_join below waits for the
    // thread before RunOnStack returns. The const_cast exists only to fit pthread's void*
    // parameter; the function object is called, not changed.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    EXPECT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// SetDefinitions reports the index of the text that failed. The message printed on failure
// includes that index, so a bad fixture is easy to trace.
ZUN_extFunctionContainer Make(const std::vector<std::string>& texts) {
    ZUN_extFunctionContainer container;
    int index = -1, position = -1;
    std::string message;
    EXPECT_TRUE(container.SetDefinitions(texts, index, position, message)) << message << " in text " << index;
    return container;
}

}  // namespace

// A row whose `written` is null must already be in canonical form. The others show the
// normalizations: an even number of negations drops away, library names take their canonical case,
// brackets around a subscript vanish, subscript offsets fold their signs, and literals are
// reprinted. For example, 4.9406564584124654e-324 is written with six significant digits as
// 4.94066e-324.
TEST(ExpressionParser, TextsAndRandomTreesReadAndWriteBackCanonically) {
    // Each text parses, is written back as `written` (null: the text itself), and that parses to the same
    // tree: precedence, associativity, signs, brackets, subscripts, numbers, literals and calls.
    struct Case { const char* text; const char* written; };
    // The subscript rows span the whole int range. t-2147483648 is accepted and so is
    // t+-2147483648, which is written as t-2147483648. The companion error test refuses
    // t--2147483648, because that offset would be +2147483648.
    const Case cases[] = {
        {"a+b*c", nullptr}, {"(a+b)*c", nullptr}, {"a-(b-c)", nullptr}, {"a-b-c", nullptr}, {"a/b*c", nullptr},
        {"a^b^c", nullptr}, {"a^(b^c)", nullptr}, {"(-(a+b))*c", nullptr}, {"-(a+b)*c", "(-(a+b))*c"},
        {"a*(-(b+c))", nullptr}, {"-(a*b)+c", nullptr}, {"a--b", nullptr}, {"2*-x", nullptr}, {"--x", "x"},
        {"-a", nullptr}, {"-2^2", nullptr}, {"-(2^2)", nullptr}, {"-Sin(x)^2", nullptr}, {"a=b", nullptr},
        {"a<>b", nullptr}, {"a<=b", nullptr}, {"a>=b", nullptr}, {"a<b", nullptr}, {"a>b", nullptr},
        {"a<b=c>d", nullptr}, {"a+1<2*b", nullptr}, {"a+1<=b", nullptr}, {"a=(b=c)", nullptr}, {"a<b<>c", nullptr},
        {"(a>b)+c", nullptr}, {"a ? b : c", nullptr}, {"a ? b : c ? d : e", nullptr},
        {"a ? b ? c : d : e", nullptr}, {"(a ? b : c) ? d : e", nullptr}, {"a ? b ? c : d : e ? f : g", nullptr},
        {"a>=0 ? b : -c", nullptr}, {"(a ? b : c)+1", nullptr}, {" \t\n1e-3 ", "0.001"}, {"1E+2", "100"},
        {"\"High state\"", nullptr}, {"\"\"", nullptr}, {"-\"x\"", nullptr}, {"x{t}", nullptr}, {"x{(t)}", "x{t}"},
        {"x{t+2}", nullptr}, {"x{t-1}", nullptr}, {"x{t+-1}", "x{t-1}"}, {"x{t--3}", "x{t+3}"}, {"x{3}", nullptr},
        {"x{0}", nullptr}, {"x{-1}", nullptr}, {"x{t-2147483648}", nullptr},
        {"x{t+-2147483648}", "x{t-2147483648}"}, {"x{t+2147483647}", nullptr}, {"x{2147483647}", nullptr},
        {"x{-2147483648}", nullptr}, {"sqrt(x)", "Sqrt(x)"}, {"MAX(1,x,-y)", "Max(1,x,-y)"},
        {"pi()", "Pi()"}, {"If(a>0,b,-c)", nullptr}, {"Max(-a,-(a+b),a ? 1 : 2,a=b)", nullptr},
        {"\xC3\xA9t\xC3\xA9_2+1", nullptr},
        // Literals near both ends of the double range; one that underflows reads as the zero strtod gives.
        {"1e308", "1e+308"}, {"-1.5e308", "-1.5e+308"}, {"4.9406564584124654e-324", "4.94066e-324"},
        {"1e-400", "0"},
    };
    // SameTree fills this with a description of the first mismatch it finds. It is reused across
    // rows and trials.
    std::string difference;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const std::string written = row.written != nullptr ? row.written : row.text;
        Tree parsed = Parse(row.text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(Text(*parsed), written);
        // Parsing the canonical text must give back the tree itself, so writing loses no
        // structure, precedence or sign.
        EXPECT_TRUE(SameTree(Parse(written).get(), parsed.get(), &difference)) << difference;
    }
    // The largest double itself, as a literal and as a hexadecimal literal, is still a number.
    for (const char* text : {"1.7976931348623157e308", "0x1.fffffffffffffp1023"}) {
        // strtod reads the hexadecimal form too. Both literals must evaluate to exactly the
        // largest finite double, not overflow.
        Tree parsed = Parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->Evaluate(nullptr), std::numeric_limits<double>::max()) << text;
    }
    // Random trees over every node kind: the written text parses to the same tree and writes back the same.
    velom_test::RandomTreeMaker maker(987654u);
    // The depth cycles through 1 to 5. Each random tree must survive a write-then-parse round
    // trip, and its printed text must print again unchanged, so the canonical form is a fixed
    // point.
    for (int trial = 0; trial < 1500; ++trial) {
        Tree tree(maker.Make(1 + trial % 5));
        ASSERT_TRUE(tree);
        const std::string text = Text(*tree);
        Tree parsed = Parse(text);
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(SameTree(tree.get(), parsed.get(), &difference)) << text << ": " << difference;
        EXPECT_EQ(Text(*parsed), text);
    }
}

TEST(ExpressionParser, ErrorMessagesAndPositions) {
    struct Case { const char* text; const char* message; int position; };
    const char* const kInteger = "Only integer constants are allowed in a subscript expression";
    // Most positions point just past the token where the parse failed: "a b" reports 3, the end of
    // b, and "+a" reports 1. Out-of-range literals are reported without their sign: "-1.8e308*x"
    // names only 1.8e308, because the minus is a separate unary operator.
    const Case cases[] = {
        {"", "Empty expression", 0}, {"   ", "Empty expression", 3}, {"a b", "Invalid expression", 3},
        {"a)", "Invalid expression", 2}, {"2x", "Invalid expression", 2}, {"+a", "Factor expected", 1},
        {"a+", "Factor expected", 2}, {"a< =b", "Factor expected", 4}, {"Max(,x)", "Factor expected", 5},
        {"Max(x,)", "Factor expected", 7}, {"a ? b : ", "Factor expected", 8}, {"a ? b", "':' expected", 5},
        {"(a+b", "')' expected", 4}, {"(a b", "')' expected", 4}, {"a # b", "Invalid token", 3},
        {"#", "Invalid token", 1}, {".", "Invalid numeric literal", 1}, {"a+.e5", "Invalid numeric literal", 3},
        {"\"abc", "Invalid text literal, missing closing quote", 4}, {"1+noSuch(2)", "Unknown function: noSuch", 9},
        {"Normal(1 2)", "Comma expected in a function call", 10}, {"Sin(x", "Comma expected in a function call", 5},
        {"Normal(1)", "Function Normal requires 2 parameters", 9},
        {"Sqrt(1,2)", "Function Sqrt requires 1 parameter", 9}, {"Pi(1)", "Function Pi requires 0 parameters", 5},
        {"Max(1)+2", "Function Max requires at least 2 parameters", 7},
        {"Discrete(1,2,3)", "Function Discrete requires at least 4 parameters", 15},
        {"Discrete(1,2,3,4,5)", "Discrete function requires even number of parameters equal or greater than 4", 19},
        {"TruncNormal(0,1,2,3,4)", "TruncNormal function requires 3 or 4 parameters", 22},
        {"x{t*2}", "Invalid subscript expression", 6}, {"x{1+t}", "Invalid subscript expression", 6},
        {"x{t+u}", "Invalid subscript expression", 6}, {"x{\"t\"}", "Invalid subscript expression", 6},
        {"x{1.5}", kInteger, 6}, {"x{t-0.5}+1", kInteger, 9}, {"x{t--2147483648}", kInteger, 16},
        {"x{t+2147483648}", kInteger, 15}, {"x{2147483648}", kInteger, 13}, {"x{-2147483649}", kInteger, 14},
        {"x{t-2147483649}", kInteger, 15},
        {"x{y{1}}", "Nested subscript expressions are not allowed", 7},
        {"x{y{1}+1}", "Nested subscript expressions are not allowed", 9}, {"x{t", "'}' expected", 3},
        {"x{t)", "'}' expected", 4},
        // Numbers of which strtod reads only a prefix: what follows is a new token
        // (1 then the name e, 1 e - x, 0 then the name xg, 0x1 then p, 5. then a lone ".", 1.5 then .5).
        {"1e", "Invalid expression", 2}, {"1e+", "Invalid expression", 2}, {"1e-x", "Invalid expression", 2},
        {"0x", "Invalid expression", 2}, {"0xg", "Invalid expression", 3}, {"0x1p", "Invalid expression", 4},
        {"5..", "Invalid numeric literal", 3}, {"1.5.5", "Invalid expression", 5},
        // Literals past the double range, reported once read whole.
        {"1e400", "Numeric literal out of range: 1e400", 5}, {"a+1e400", "Numeric literal out of range: 1e400", 7},
        {"-1.8e308*x", "Numeric literal out of range: 1.8e308", 8},
        {"0x1p1024", "Numeric literal out of range: 0x1p1024", 8},
        {"Max(1, 99e99999)", "Numeric literal out of range: 99e99999", 15},
        {"x{1e400}", "Numeric literal out of range: 1e400", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int position = -1;
        std::string message;
        ZUN_positionMap positions;
        // A refused parse must leave the position map empty. Entries for nodes parsed before the
        // error must not survive.
        EXPECT_FALSE(ParseExpression(c.text, &position, &message, &positions));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(position, c.position);
        EXPECT_TRUE(positions.empty());
    }
    // Null outputs are allowed.
    EXPECT_FALSE(ParseExpression("a b", nullptr, nullptr));
    // A null text is refused as well, with no message or position to fill.
    EXPECT_FALSE(ParseExpression(nullptr, nullptr, nullptr));
}

TEST(ExpressionParser, PositionMapHooksAndFactory) {
    // In this text foo starts at 0, Max at 6, 2.5 at 10, "lo" at 15, x at 23 and y at 33. The
    // bracket before y is at 32, so the map records the leaf's own offset, not the bracket's.
    const char* text = "foo + Max(2.5, \"lo\") * x{t-1} - (y)";
    ZUN_positionMap positions;
    Tree tree = ParseExpression(text, nullptr, nullptr, &positions);
    ASSERT_TRUE(tree);
    // Walk the tree by hand: ((foo + (Max(2.5,"lo") * x{t-1})) - y)
    auto& minus = static_cast<ZUN_binaryOperator&>(*tree);
    auto& plus = static_cast<ZUN_binaryOperator&>(*minus.GetLeft());
    auto& times = static_cast<ZUN_binaryOperator&>(*plus.GetRight());
    auto& call = static_cast<ZUN_function&>(*times.GetLeft());
    const std::vector<std::pair<const ZUN_expression*, int>> expected{
        {plus.GetLeft(), 0},     {&call, 6},           {call.GetArgument(0), 10},
        {call.GetArgument(1), 15}, {times.GetRight(), 23}, {minus.GetRight(), 33},
    };
    EXPECT_EQ(positions.size(), expected.size());  // operators and the subscript's nodes are not recorded
    for (const auto& entry : expected) {
        const auto found = positions.find(entry.first);
        ASSERT_NE(found, positions.end()) << entry.second;
        EXPECT_EQ(found->second, entry.second);
    }
    RestrictingParser parser;
    std::string message;
    int position = -1;
    for (const char* text : {"abc+long+1", "1+Sin(ab)"}) {
        // The parser object's Parse takes the message before the position, unlike the free
        // ParseExpression. Both texts are expected to fail at position 9.
        EXPECT_FALSE(parser.Parse(text, &message, &position, nullptr, nullptr));
        EXPECT_EQ(message, text[0] == 'a' ? "Invalid variable 'long': too long" : "Sin is not allowed here");
        EXPECT_EQ(position, 9);
    }
    ZUN_positionMap hookPositions;
    // In "2*Abs(ab)" the call starts at offset 2. The map holds just two entries: the constant 2
    // at 0 and the replacement at 2, not at ab's own offset of 6.
    Tree replaced = parser.Parse("2*Abs(ab)", &message, &position, &hookPositions, nullptr);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Text(*replaced), "2*ab");
    // The replacement is recorded at the call's position; the dropped call
    // and its argument leave no entries.
    EXPECT_EQ(hookPositions.at(static_cast<ZUN_binaryOperator&>(*replaced).GetRight()), 2);
    EXPECT_EQ(hookPositions.size(), 2u);
    // The same parser object parses again with no state left over.
    EXPECT_TRUE(parser.Parse("ab", &message, &position, nullptr, nullptr));
    // A factory resolves names the library lacks; library names come first.
    TestFactory factory;
    EXPECT_EQ(Text(*Parse("twice(3)+sqrt(4)", &factory)), "twice(3)+Sqrt(4)");
    // The factory's parameter count is enforced with the library's wording. Without the factory
    // the name is unknown.
    EXPECT_FALSE(ParseExpression("twice(3,4)", &position, &message, nullptr, &factory));
    EXPECT_EQ(message, "Function twice requires 1 parameter");
    EXPECT_FALSE(ParseExpression("twice(3)", &position, &message, nullptr, nullptr));
    EXPECT_EQ(message, "Unknown function: twice");
}

TEST(ExpressionParser, NestingLimitAndLongChainsInA512KiBThread) {
    RunOnStack(512 * 1024, [] {
        // The message and positions below are computed for a limit of 100. This check fails first
        // if the constant changes.
        const int limit = kMaxExpressionNesting;
        ASSERT_EQ(limit, 100);
        // At the limit, around a sum of 5,000 ones: parsed, written back and evaluated.
        const std::string ones = "1" + Repeat("+1", 4999);
        // The expected value of the Sqrt row: Sqrt applied 100 times to 5000, computed the same
        // way.
        double roots = 5000.0;  // the square root taken 100 times
        for (int i = 0; i < limit; ++i) roots = std::sqrt(roots);
        struct Row { std::string text, written; double value; };
        // The minus row has 99 signs plus one bracket, which makes 100 levels. An odd count of
        // signs leaves one negation, written as "-(...)". The "7-" row has 100 unary minuses, an
        // even count that cancels, so it reads as 7-2 = 5.
        const Row atLimit[] = {
            {Repeat("(", limit) + ones + Repeat(")", limit), ones, 5000.0},
            {Repeat("Sqrt(", limit) + ones + Repeat(")", limit), "", roots},
            {Repeat("-", limit - 1) + "(" + ones + ")", "-(" + ones + ")", -5000.0},
            {"7-" + Repeat("-", limit) + "2", "7-2", 5.0},
            // Right operands that are chains of every level, 5 per bracket.
            {Repeat("1=1=1<1<1+1+1*1*1^1^(", limit) + "1=1" + Repeat(")", limit), "", 1.0},
        };
        for (const Row& row : atLimit) {
            SCOPED_TRACE(row.text.substr(0, 12));
            std::string message;
            Tree tree = ParseExpression(row.text.c_str(), nullptr, &message);
            ASSERT_TRUE(tree) << message;
            const std::string written = Text(*tree);
            EXPECT_TRUE(written == (row.written.empty() ? row.text : row.written)) << written.substr(0, 40);
            EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), row.value);
        }
        // One level more is refused just past the bracket, sign or "?" that passes the limit.
        struct Refused { std::string text; int position; };
        // Each position lies just past the character that opens the 101st level. For example, "a+"
        // followed by 50 "-(" pairs is 100 levels, so the 101st is the "-" before b at offset 102,
        // and the error is at 103. The conditional row shows that each else-branch "a?b:" nests
        // one level, giving 4*100+2 = 402.
        const Refused refused[] = {
            {Repeat("(", limit + 1) + "x" + Repeat(")", limit + 1), limit + 1},
            {Repeat("Sqrt(", limit + 1) + "x" + Repeat(")", limit + 1), 5 * (limit + 1)},
            {Repeat("-", limit + 1) + "x", limit + 1},
            {"a+" + Repeat("-(", limit / 2) + "-b" + Repeat(")", limit / 2), 2 + limit + 1},
            {Repeat("a?b:", limit + 1) + "c", 4 * limit + 2},
            {Repeat("x{", limit + 1) + "t" + Repeat("}", limit + 1), 2 * (limit + 1)},
        };
        for (const Refused& row : refused) {
            SCOPED_TRACE(row.text.substr(0, 12));
            int position = -1;
            std::string message;
            ZUN_positionMap positions;
            EXPECT_FALSE(ParseExpression(row.text.c_str(), &position, &message, &positions));
            EXPECT_EQ(message, "Expression nested deeper than 100 levels");
            EXPECT_EQ(position, row.position);
            EXPECT_TRUE(positions.empty());
        }
        ZUN_parsedEquation equation("y");
        int position = -1;
        std::string message;
        // The error position counts from the start of the whole equation, so the offset of "y = "
        // (4) is added to the 101.
        EXPECT_EQ(equation.Parse("y = " + refused[0].text, &position, &message, nullptr, nullptr), -2);
        EXPECT_EQ(position, 4 + limit + 1);
        ZUN_extFunctionContainer functions;
        // Definitions apply the same limit; the position includes the 9 characters of "f(x) = x*".
        EXPECT_FALSE(functions.AddDefinition("f(x) = x*" + refused[1].text, position, message));
        EXPECT_EQ(message, "Expression nested deeper than 100 levels");
        EXPECT_EQ(position, 9 + 5 * (limit + 1));

        // A flat sum of 300,000 terms: parsed, written, copied, folded, evaluated and deleted.
        const int n = 300000;
        // The exact sum is 45,000,150,000, which a double holds exactly. That allows the EXPECT_EQ
        // checks on it.
        const double closedForm = n * (n + 1.0) / 2;
        std::string sum = "1";
        for (int i = 2; i <= n; ++i) sum += "+" + std::to_string(i);
        Tree tree = ParseExpression(sum.c_str(), nullptr, &message);
        ASSERT_TRUE(tree) << message;
        EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), closedForm);
        EXPECT_TRUE(Text(*tree) == sum);  // compared whole: a failure would print two megabytes
        Tree copy(tree->Clone());
        EXPECT_TRUE(copy->IsDeterministic());
        int folds = 0;
        // FoldConstants may replace the root through the pointer it is given and returns whether
        // anything changed. The Tree therefore releases ownership before each call and takes back
        // whatever the root is afterwards, so a replaced root is neither leaked nor freed twice.
        for (ZUN_expression* root = copy.release(); ; ++folds) {
            const bool changed = root->FoldConstants(&root);
            copy.reset(root);
            if (!changed) break;
            root = copy.release();
        }
        EXPECT_EQ(folds, n - 1);  // merges into the root, then 1+2, then the last sum
        ASSERT_EQ(copy->GetType(), ZUN_EXPR_CONSTANT);
        EXPECT_EQ(EvaluateArgument(copy.get(), nullptr), closedForm);
        tree.reset();
        // Through an equation: flags, visitors, a copy, one folding pass that changes nothing.
        const std::string xs = "x" + Repeat("+x", 299999);
        ASSERT_EQ(equation.Parse("y=" + xs, &position, &message, nullptr, nullptr), 0) << message;
        EXPECT_FALSE(equation.IsConstant());
        EXPECT_TRUE(equation.ContainsVariable("x"));
        ZUN_parsedEquation twin(equation);
        ZUN_expression* right = twin.GetRight();
        // A sum of variables has nothing to fold: the call must report no change and leave the
        // root pointer where it was.
        EXPECT_FALSE(right->FoldConstants(&right));
        EXPECT_EQ(right, twin.GetRight());
        // Every x becomes 0.5, so the right side evaluates to 300,000 × 0.5 = 150,000.
        EXPECT_EQ(twin.ReplaceVariablesByConstants({{"x", 0.5}}), 0);
        EXPECT_EQ(EvaluateArgument(twin.GetRight(), nullptr), n / 2.0);
        std::string text;
        equation.ToString(text);
        EXPECT_TRUE(text == "y=" + xs);
    });
}

TEST(ParsedEquation, ParseFlagsErrorsAndSideOperations) {
    ZUN_parsedEquation initial("x");
    EXPECT_EQ(EquationText(initial), "x=0");
    EXPECT_TRUE(initial.IsConstant());
    EXPECT_FALSE(initial.IsRandom());
    // Constant: fewer than two distinct names, counted per side. A conditional
    // binds looser than "=": not an equation.
    struct Case { const char* text; int result; bool constant, random; const char* written; };
    const Case cases[] = {
        {"y = a*2 + Sqrt(b)", 0, false, false, "y=a*2+Sqrt(b)"}, {"x = 5", 0, true, false, "x=5"},
        {"x = x*2", 0, false, false, "x=x*2"},      {"3 = x*x", 0, true, false, "3=x*x"},
        {"x = Normal(0, 1)", 0, false, true, "x=Normal(0,1)"},
        {"y", -3, false, false, ""}, {"y = x ? 1 : 2", -3, false, false, ""}, {"x = (a", -2, false, false, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        // A fresh equation for each row. After a refusal both sides are null and SolveFor returns
        // -2.
        ZUN_parsedEquation equation("x");
        EXPECT_EQ(equation.Parse(row.text, nullptr, nullptr, nullptr, nullptr), row.result);
        EXPECT_EQ(EquationText(equation), row.written);
        if (row.result != 0) {
            EXPECT_EQ(equation.GetLeft(), nullptr);
            EXPECT_EQ(equation.GetRight(), nullptr);
            EXPECT_EQ(equation.SolveFor("x"), -2);
            continue;
        }
        EXPECT_EQ(equation.IsConstant(), row.constant);
        EXPECT_EQ(equation.IsRandom(), row.random);
    }
    ZUN_parsedEquation equation("x");
    int position = -1;
    std::string message;
    // The left side's y is recorded at offset 0. All offsets count from the start of the
    // equation's text, not of each side.
    ZUN_nodePositions positions;
    EXPECT_EQ(equation.Parse("y = a*2 + Sqrt(b)", &position, &message, &positions, nullptr), 0);
    std::map<int, int> typeAt;  // y, a, 2, Sqrt, b
    for (const auto& entry : positions) typeAt[entry.second] = entry.first->GetType();
    EXPECT_EQ(typeAt, (std::map<int, int>{{0, ZUN_EXPR_VARIABLE}, {4, ZUN_EXPR_VARIABLE}, {6, ZUN_EXPR_CONSTANT},
                                          {10, ZUN_EXPR_FUNCTION}, {15, ZUN_EXPR_VARIABLE}}));
    EXPECT_EQ(positions.size(), 5u);
    EXPECT_EQ(equation.Parse("y", &position, &message, nullptr, nullptr), -3);
    EXPECT_EQ(message, "Toplevel '=' sign missing in equation");
    EXPECT_EQ(equation.Parse("x = (a", &position, &message, nullptr, nullptr), -2);
    EXPECT_EQ(message, "')' expected");
    EXPECT_EQ(position, 6);
    // A factory resolves user-defined calls.
    const ZUN_extFunctionContainer functions = Make({"half(v) = v/2"});
    EXPECT_EQ(equation.Parse("z = half(w)", &position, &message, nullptr, &functions), 0);
    SetVariableValue(*equation.GetRight(), "w", 9.0);
    EXPECT_EQ(EvaluateArgument(equation.GetRight(), nullptr), 4.5);
    ZUN_parsedEquation sum("s");
    ZUN_subscript t1{-1, "t"};
    // The edits run in order on one equation, and each row's text depends on the rows before it.
    // SetSumOfVariables puts the subscript on the left-side name. AddVariableToRight puts it on
    // the added name. "s=c{t-1}" is not constant because it holds two distinct names, s and c.
    const struct { std::function<void()> edit; const char* text; bool constant; } edits[] = {
        {[&] { sum.SetSumOfVariables("s", {"a", "b"}, &t1); }, "s{t-1}=a+b", false},
        {[&] { sum.SetSumOfVariables("s", {}, nullptr); }, "s=0", true},
        {[&] { sum.AddVariableToRight("c", &t1); }, "s=c{t-1}", false},
        {[&] { sum.AddVariableToRight("d", nullptr); }, "s=c{t-1}+d", false},
        {[&] { sum.RenameVariable("c", "cc"); }, "s=cc{t-1}+d", false},
    };
    for (const auto& row : edits) {
        row.edit();
        EXPECT_EQ(EquationText(sum), row.text);
        EXPECT_EQ(sum.IsConstant(), row.constant) << row.text;
    }
    EXPECT_TRUE(sum.ContainsVariable("cc"));
    EXPECT_TRUE(sum.ContainsVariable("s"));
    EXPECT_FALSE(sum.ContainsVariable("c"));
    // The subscript's index name t is not counted as a variable of the equation.
    EXPECT_FALSE(sum.ContainsVariable("t"));
    ZUN_parsedEquation mixed = Parsed("b + a*q = a - c + b");
    // The junk entry shows that CollectVariables removes what the vector held before. The names
    // then follow the order of their first occurrence across left and right, each one once.
    std::vector<std::string> names{"junk"};
    mixed.CollectVariables(names);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "q", "c"}));
    // Replacing by constants: a name occurring nowhere changes nothing.
    EXPECT_EQ(mixed.ReplaceVariablesByConstants({{"a", 1.0}, {"zz", 2.0}}), -3);
    EXPECT_EQ(EquationText(mixed), "b+a*q=a-c+b");
    ZUN_parsedEquation single = Parsed("x = -y");
    // Here both names occur, the result is 0, and the sign of -y moves onto the constant, giving
    // -3.
    EXPECT_EQ(single.ReplaceVariablesByConstants({{"x", 4.0}, {"y", 3.0}}), 0);
    EXPECT_EQ(EquationText(single), "4=-3");
    EXPECT_FALSE(single.IsConstant());  // no names left
    ZUN_parsedEquation moved = Parsed("y = 2*x");
    moved.MoveToRight();
    // MoveToRight leaves 0 on the left and the right side minus the old left side on the right.
    EXPECT_EQ(EquationText(moved), "0=2*x-y");
    ZUN_parsedEquation bound = Parsed("y = a*b");
    ZUN_evalContext context(3);
    // Slots follow the order of AddVariable: a is 0, b is 1, y is 2. The values vector below is
    // laid out in that order.
    for (const char* name : {"a", "b", "y"}) context.AddVariable(name);
    bound.Bind(context);
    context.GetValues() = {3.0, 4.0, 0.0};
    EXPECT_EQ(EvaluateArgument(bound.GetRight(), &context), 12.0);
    EXPECT_EQ(static_cast<ZUN_variable*>(bound.GetLeft())->GetSlot(), 2);
    // Copies are deep; assignment too.
    ZUN_parsedEquation copy(bound);
    bound.RenameVariable("a", "q");
    EXPECT_EQ(EquationText(copy), "y=a*b");
    copy = bound;
    EXPECT_EQ(EquationText(copy), "y=q*b");
    // Assigning through a reference to the same object exercises self-assignment: the text must
    // survive it intact.
    const ZUN_parsedEquation& same = copy;  // self-assignment through a reference
    copy = same;
    EXPECT_EQ(EquationText(copy), "y=q*b");
    // A patcher rewrites the sides; the flags follow.
    ZUN_parsedEquation patched = Parsed("y = old + 1");
    SwappingPatcher patcher;
    // ApplyPatcher recomputes the flags after the patcher has rewritten the sides. That makes the
    // new right side's Normal call count as random.
    patched.ApplyPatcher(patcher);
    EXPECT_EQ(EquationText(patched), "new+1=Normal(0,1)");
    EXPECT_TRUE(patched.IsRandom());
    // Relinking user-defined calls refreshes the random flag.
    const ZUN_extFunctionContainer before = Make({"f(v) = v"}), after = Make({"f(v) = v + Uniform(0, 1)"});
    ZUN_parsedEquation user("u");
    ASSERT_EQ(user.Parse("u = f(2)", nullptr, nullptr, nullptr, &before), 0);
    EXPECT_FALSE(user.IsRandom());
    // PatchFunctionReferences relinks the call f(2) to the definition of the same name in `after`,
    // whose body draws Uniform. The random flag is updated with it.
    user.PatchFunctionReferences(after);
    EXPECT_TRUE(user.IsRandom());
}

TEST(ParsedEquation, NestedInvertibleEquationsSolveExactly) {
    // path(x) = y + a (or the sides swapped) with y chosen so that x = 0.8
    // solves it, at a = 1.25, b = -0.75, c = 2: every step kind on either side,
    // signs on the path, nested steps. The solution substituted back must hold.
    const char* const paths[] = {
        "-x*a+b", "a-(x+b)/c", "c/(x-a)", "(x*c)^1.5", "2^(b-x)", "Log(x*3,2)", "Log(5,x+1)", "Sin(x-a)", "Cos(x)",
        "Tan(-x)", "Atan(x*c)", "Asin(x-0.5)", "Exp(a*x)+b", "Ln(x+a)*c", "Sqr(x+1)", "Sqrt(-x+a)", "Pow10(x/c)",
        "Log10(x*4)-a", "b*(c-x)", "Sqrt(Exp(x)*a)-b", "Ln(Sqr(x+a)+c)", "1/(Log10(x*c+a)+b)", "Atan(c^(x/b))*a",
    };
    // The values of a, b and c at which each path is built and checked.
    const std::vector<std::pair<std::string, double>> point = {{"a", 1.25}, {"b", -0.75}, {"c", 2.0}};
    const auto evaluate = [&point](ZUN_expression* side, double x, double y) {
        for (const auto& entry : point) SetVariableValue(*side, entry.first, entry.second);
        SetVariableValue(*side, "x", x);
        SetVariableValue(*side, "y", y);
        return EvaluateArgument(side, nullptr);
    };
    int swapped = 0;
    for (const char* path : paths) {
        const Tree tree = Parse(path);
        // The path has no y, so y=0 here has no effect. Example: "-x*a+b" at x=0.8 is -1.0 - 0.75
        // = -1.75, so y0 = -1.75 - 1.25 = -3, and the equation holds at x=0.8.
        const double y0 = evaluate(tree.get(), 0.8, 0) - 1.25;
        // The counter is incremented before the test, so odd rows, starting with the first, put
        // the path on the right. Every path is thus solved from one side, and the paths alternate
        // sides.
        const std::string text = ++swapped % 2 == 0 ? std::string(path) + " = y + a" : "y + a = " + std::string(path);
        SCOPED_TRACE(text);
        ZUN_parsedEquation equation = Parsed(text);
        ASSERT_EQ(equation.SolveFor("x"), 0);
        ASSERT_EQ(equation.GetLeft()->GetType(), ZUN_EXPR_VARIABLE);
        EXPECT_EQ(equation.GetLeft()->GetSign(), 1);
        // After solving, the right side should not contain x, so the 0 given for x does not
        // matter. Only y0 and the point feed the result.
        const double x1 = evaluate(equation.GetRight(), 0, y0);
        ASSERT_TRUE(std::isfinite(x1)) << EquationText(equation);
        ZUN_parsedEquation original = Parsed(text);
        // The check is that the original equation holds at x1 within 1e-9. It is not that x1
        // equals 0.8.
        const double l = evaluate(original.GetLeft(), x1, y0), r = evaluate(original.GetRight(), x1, y0);
        EXPECT_LT(std::fabs(l - r), 1e-9) << EquationText(equation) << "  x1=" << x1;
    }
    // No inverse on the path, or more than one occurrence of the name.
    for (const char* text : {"x*x = y", "y = Abs(x)", "y = (x < 2) + 1", "y = (x ? 1 : 2)", "y = Max(x, 1)"})
        EXPECT_EQ(Parsed(text).SolveFor("x"), -2) << text;
}

TEST(UserFunctions, CallsEvaluateLikeTheInlineFormulas) {
    // SQ and sq name the same function, because calls ignore letter case. Each definition may call
    // only the ones before it, so twoStep can use lin, hyp and gap.
    const ZUN_extFunctionContainer functions =
        Make({"sq(u) = u*u", "hyp(a, b) = Sqrt(SQ(a) + sq(b))", "lin(x, m, c) = m*x + c",
              "gap(a, b) = (a > b ? a - b : b - a)", "twoStep(p, q) = lin(hyp(p, q), -1, gap(p, q))"});
    struct Case { const char* call; const char* inline_; };
    const Case cases[] = {
        {"sq(x)+1", "x*x+1"}, {"-sq(x-y)", "-((x-y)*(x-y))"}, {"hyp(x, -y)", "Sqrt(x*x+y*y)"},
        {"lin(x, y, 2) * 3", "(y*x+2)*3"}, {"gap(x, y) + gap(y, x)", "2*Abs(x-y)"},
        {"twoStep(x, y)", "-Sqrt(x*x+y*y)+Abs(x-y)"}, {"sq(sq(x))", "x^4"},
    };
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    for (const Case& c : cases) {
        Tree call = Parse(c.call, &functions);
        Tree inline_ = Parse(c.inline_, &functions);
        ASSERT_TRUE(call && inline_);
        // Both trees are bound to the same two-slot context, x in slot 0 and y in slot 1. Each
        // random point is then seen by both of them alike.
        ZUN_evalContext context(2);
        for (const char* name : {"x", "y"}) context.AddVariable(name);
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
    // sqrt(3² + 4²) = 5.
    EXPECT_EQ(EvaluateArgument(constantCall.get(), nullptr), 5.0);
    EXPECT_STREQ(static_cast<ZUN_function&>(*constantCall).GetName(), "hyp");
    // A call is written with the definition's spelling of the name, not the spelling in the text.
    EXPECT_EQ(Text(*Parse("HYP(1,2)", &functions)), "hyp(1,2)");
    // A conditional body is written in brackets, so that it reads back.
    std::vector<std::string> texts;
    functions.GetDefinitions(texts, true);
    ASSERT_EQ(texts.size(), 5u);
    // The stored form has no spaces except around "?" and ":", and the conditional body is
    // bracketed.
    EXPECT_EQ(texts[3], "gap(a,b)=(a>b ? a-b : b-a)");
    EXPECT_EQ(texts[4], "twoStep(p,q)=lin(hyp(p,q),-1,gap(p,q))");
}

TEST(UserFunctions, CompatibilityPatchingAndDependencies) {
    const ZUN_extFunctionContainer old = Make({"f(a, b, c) = a+b+c", "g(a) = a"});
    Tree tree = Parse("f(1, 2, 3) + g(4) + f(1, 1, 1)", &old);
    int index = 99;
    std::string message;
    // With true, the check leaves index untouched: it stays 99.
    EXPECT_TRUE(CheckFunctionCompatibility(old, *tree, false, index, message));
    EXPECT_EQ(index, 99);
    const ZUN_extFunctionContainer fewer = Make({"g(a) = a*2", "f(a, b) = a*b"});
    // index is the position of the mismatching function in the new container: f is second in
    // `fewer`.
    EXPECT_FALSE(CheckFunctionCompatibility(fewer, *tree, true, index, message));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(message, "f: expected parameter count is 2");
    const ZUN_extFunctionContainer missing = Make({"h(a) = a"});
    EXPECT_FALSE(CheckFunctionCompatibility(missing, *tree, true, index, message));
    // A name that is absent gives index -1, and only the first call that fails is reported.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(message, "f: function not found");  // the later g is not reported
    const ZUN_extFunctionContainer random = Make({"f(a, b, c) = a+b+c", "G(a) = Normal(a, 1)"});
    // G matches the call g regardless of case. The flag decides whether a random body is refused:
    // false refuses it, true accepts it.
    EXPECT_FALSE(CheckFunctionCompatibility(random, *tree, false, index, message));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(message, "g: random number generators not allowed");
    EXPECT_TRUE(CheckFunctionCompatibility(random, *tree, true, index, message));
    // Patching relinks the calls to the new definitions.
    const ZUN_extFunctionContainer renewed = Make({"F(x, y, z) = x*y*z", "g(a) = -a"});
    // f(1,2,3)=6, g(4)=4 and f(1,1,1)=3. After relinking, F gives the products 6 and 1 and g gives
    // -4, which is 3.
    EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), 6.0 + 4.0 + 3.0);
    PatchFunctionReferences(renewed, *tree);
    EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), 6.0 - 4.0 + 1.0);
    PatchFunctionReferences(missing, *tree);  // no such names: unchanged
    EXPECT_EQ(EvaluateArgument(tree.get(), nullptr), 6.0 - 4.0 + 1.0);
    // Relinked to a definition with more parameters than the call has
    // arguments, the missing parameter has no value: NaN, not a stray read.
    const ZUN_extFunctionContainer wider = Make({"g(a, b) = a + b"});
    Tree narrow = Parse("g(4)", &old);
    PatchFunctionReferences(wider, *narrow);
    EXPECT_TRUE(std::isnan(EvaluateArgument(narrow.get(), nullptr)));
    // Dependencies: h calls g, g calls f; k is unrelated.
    const ZUN_extFunctionContainer chain = Make({"f(a) = a+1", "g(a) = f(a)*2", "h(a) = g(a)-f(a)", "k(a) = a"});
    Tree user = Parse("h(1) + 5", &chain);
    std::vector<bool> direct(4, false), closure(4, false);
    CollectFunctionDependencies(chain, *user, direct, false);
    CollectFunctionDependencies(chain, *user, closure, true);
    EXPECT_EQ(direct, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(closure, (std::vector<bool>{true, true, true, false}));
}

TEST(UserFunctions, DefinitionErrors) {
    struct Case { const char* text; const char* message; int position; };
    // "f(x) = f(x)+1" is refused as an unknown function: a definition cannot call itself, because
    // the name is not yet in the container when its body is parsed.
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
    int position = -1;
    std::string message;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZUN_extFunctionContainer container = Make({"known(k) = 2*k"});
        // Both outputs are reset for each row, so a value left from the previous row cannot make a
        // check pass.
        position = -1;
        message.clear();
        EXPECT_FALSE(container.AddDefinition(c.text, position, message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(position, c.position);
        // A refused definition is never added: the container still holds only "known".
        EXPECT_EQ(container.GetCount(), 1);
    }
    // A later definition may call an earlier one, ignoring letter case.
    ZUN_extFunctionContainer container = Make({"f(a, b) = a*b+1"});
    // F resolves to f regardless of case, and IndexOf ignores case as well: "G" finds g at 1.
    EXPECT_TRUE(container.AddDefinition("g(x) = F(x, x)+1", position, message)) << message;
    EXPECT_EQ(container.IndexOf("G"), 1);
    EXPECT_EQ(container.IndexOf("nothing"), -1);
    EXPECT_EQ(container.GetParameterCount(0), 2);
}

TEST(UserFunctions, RedefinitionChecksAndMerging) {
    const ZUN_extFunctionContainer source =
        Make({"f(a, b) = a+b", "g(a) = f(a, 1)", "r(a) = a*Uniform(0, 1)", "solo(a) = a"});
    // Each target against the source, for the functions marked as needed.
    struct Case {
        std::vector<std::string> target;
        std::vector<bool> needed;
        bool compatible;
        int index;
        const char* message;
    };
    // For an empty target the index comes back as 4, the number of source functions. In the second
    // and third rows index 0 is f's position in the source. Marking only g still checks f, because
    // g calls it.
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
        EXPECT_EQ(ZUN_extFunctionContainer::CheckRedefinitions(target, source, row.needed, index, message),
                  row.compatible);
        EXPECT_EQ(index, row.index);
        // The message is compared only for incompatible rows. For a compatible one, whatever was
        // written to it is ignored.
        EXPECT_EQ(row.compatible ? "" : message, row.message);
    }
    // Merging copies the needed closure, in source order, skipping held names.
    ZUN_extFunctionContainer target = Make({"SOLO(q) = q*100"});
    // g and solo are marked as needed. g brings in f through its call. solo is skipped, because
    // the target already holds SOLO under another letter case. The copies are appended in source
    // order, f before g.
    ZUN_extFunctionContainer::MergeFunctions(target, source, {false, true, false, true});
    std::vector<std::string> merged;
    target.GetDefinitions(merged, true);
    EXPECT_EQ(merged, (std::vector<std::string>{"SOLO(q)=q*100", "f(a,b)=a+b", "g(a)=f(a,1)"}));
    // g(4) = f(4, 1) = 5 evaluates through the merged definitions, which shows that the copied g's
    // call to f resolves inside the target.
    EXPECT_EQ(EvaluateArgument(Parse("g(4)", &target).get(), nullptr), 5.0);
}
