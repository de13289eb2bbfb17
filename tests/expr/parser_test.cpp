// The expression parser: accepted forms, error messages and positions, the
// position map, the hooks, round trips with the writer, and the locale.
#include "expr/parser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#include "expr/expression.h"
#include "support/expression_trees.h"

using velom_test::Call;
using velom_test::Neg;
using velom_test::Num;
using velom_test::Parse;
using velom_test::SameTree;
using velom_test::Text;
using velom_test::Tree;
using velom_test::Var;

TEST(ExpressionParser, TextsReadAndWriteBackCanonically) {
    // Each text parses, is written back as `written` (null: the text itself),
    // and the written text parses to the same tree: precedence, associativity,
    // signs, brackets, subscripts, numbers, literals and calls.
    struct Case { const char* text; const char* written; };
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
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const std::string written = row.written != nullptr ? row.written : row.text;
        Tree parsed = Parse(row.text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(Text(*parsed), written);
        std::string difference;
        EXPECT_TRUE(SameTree(Parse(written).get(), parsed.get(), &difference)) << difference;
    }
}

TEST(ExpressionParser, ErrorMessagesAndPositions) {
    struct Case { const char* text; const char* message; int position; };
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
        {"x{1.5}", "Only integer constants are allowed in a subscript expression", 6},
        {"x{t-0.5}+1", "Only integer constants are allowed in a subscript expression", 9},
        {"x{t--2147483648}", "Only integer constants are allowed in a subscript expression", 16},
        {"x{t+2147483648}", "Only integer constants are allowed in a subscript expression", 15},
        {"x{2147483648}", "Only integer constants are allowed in a subscript expression", 13},
        {"x{-2147483649}", "Only integer constants are allowed in a subscript expression", 14},
        {"x{t-2147483649}", "Only integer constants are allowed in a subscript expression", 15},
        {"x{y{1}}", "Nested subscript expressions are not allowed", 7},
        {"x{y{1}+1}", "Nested subscript expressions are not allowed", 9}, {"x{t", "'}' expected", 3},
        {"x{t)", "'}' expected", 4},
        // Numbers of which strtod reads only a prefix: what follows is a new token
        // (1 then the name e, 1 e - x, 0 then the name xg, 0x1 then p, 5. then a lone ".", 1.5 then .5).
        {"1e", "Invalid expression", 2}, {"1e+", "Invalid expression", 2}, {"1e-x", "Invalid expression", 2},
        {"0x", "Invalid expression", 2}, {"0xg", "Invalid expression", 3}, {"0x1p", "Invalid expression", 4},
        {"5..", "Invalid numeric literal", 3}, {"1.5.5", "Invalid expression", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int position = -1;
        std::string message;
        ZUN_positionMap positions;
        EXPECT_FALSE(ParseExpression(c.text, &position, &message, &positions));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(position, c.position);
        EXPECT_TRUE(positions.empty());
    }
    // Null outputs are allowed.
    EXPECT_FALSE(ParseExpression("a b", nullptr, nullptr));
    EXPECT_FALSE(ParseExpression(nullptr, nullptr, nullptr));
}

TEST(ExpressionParser, PositionMapRecordsLeafAndCallTokens) {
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
}

namespace {

// Rejects variables with more than three letters and replaces calls of Abs by
// their argument; refuses Sin.
class RestrictingParser : public ZUN_expressionParser {
protected:
    bool ValidateVariable(const std::string& name, std::string& message) override {
        if (name.size() <= 3) return true;
        message = "too long";
        return false;
    }
    std::unique_ptr<ZUN_expression> FinishFunction(std::unique_ptr<ZUN_function> node, std::string& message) override {
        if (std::string(node->GetName()) == "Sin") {
            message = "Sin is not allowed here";
            return nullptr;
        }
        if (std::string(node->GetName()) == "Abs") return std::unique_ptr<ZUN_expression>(node->GetArgument(0)->Clone());
        return node;
    }
};

// Resolves the name "twice" as an unknown-function node of one parameter.
class TestFactory : public ZUN_extFunctionFactory {
public:
    bool Find(const std::string& name, std::unique_ptr<ZUN_function>& node, int& parameterCount,
              bool& atLeast) const override {
        if (name != "twice") return false;
        node = std::make_unique<ZUN_unknownFunction>("twice");
        parameterCount = 1, atLeast = false;
        return true;
    }
};

}  // namespace

TEST(ExpressionParser, HooksAndFactory) {
    RestrictingParser parser;
    std::string message;
    int position = -1;
    for (const char* text : {"abc+long+1", "1+Sin(ab)"}) {
        EXPECT_FALSE(parser.Parse(text, &message, &position, nullptr, nullptr));
        EXPECT_EQ(message, text[0] == 'a' ? "Invalid variable 'long': too long" : "Sin is not allowed here");
        EXPECT_EQ(position, 9);
    }

    ZUN_positionMap positions;
    Tree replaced = parser.Parse("2*Abs(ab)", &message, &position, &positions, nullptr);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Text(*replaced), "2*ab");
    // The replacement is recorded at the call's position; the dropped call
    // and its argument leave no entries.
    EXPECT_EQ(positions.at(static_cast<ZUN_binaryOperator&>(*replaced).GetRight()), 2);
    EXPECT_EQ(positions.size(), 2u);

    // The same parser object parses again with no state left over.
    EXPECT_TRUE(parser.Parse("ab", &message, &position, nullptr, nullptr));

    // A factory resolves names the library lacks; library names come first.
    TestFactory factory;
    EXPECT_EQ(Text(*Parse("twice(3)+sqrt(4)", &factory)), "twice(3)+Sqrt(4)");
    EXPECT_FALSE(ParseExpression("twice(3,4)", &position, &message, nullptr, &factory));
    EXPECT_EQ(message, "Function twice requires 1 parameter");
    EXPECT_FALSE(ParseExpression("twice(3)", &position, &message, nullptr, nullptr));
    EXPECT_EQ(message, "Unknown function: twice");
}

TEST(ExpressionParser, RandomTreesSurviveWriteAndParse) {
    velom_test::RandomTreeMaker maker(987654u);
    int checked = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        Tree tree(maker.Make(1 + trial % 5));
        ASSERT_TRUE(tree);
        const std::string text = Text(*tree);
        Tree parsed = Parse(text);
        ASSERT_TRUE(parsed);
        std::string difference;
        EXPECT_TRUE(SameTree(tree.get(), parsed.get(), &difference)) << text << ": " << difference;
        EXPECT_EQ(Text(*parsed), text);
        ++checked;
    }
    EXPECT_EQ(checked, 1500);
}

TEST(ExpressionParser, NumberTokensAreWhatStrtodReads) {
    // Texts that strtod reads whole, with the value worked out by hand; the
    // texts it reads in part are among the error rows.
    const std::string zeros(400, '0');
    const double denormalMin = std::numeric_limits<double>::denorm_min();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case { std::string text; double value; };
    const Case whole[] = {
        {".5", 0.5}, {"5.", 5.0}, {"0.125e1", 1.25}, {"0x1p3", 8.0}, {"0x.8", 0.5}, {"0X1P-2", 0.25},
        {"0x1.8p1", 3.0}, {"0x1p-1074", denormalMin}, {"1e400", infinity}, {"1e-400", 0.0},
        // Out of range without an exponent sign that says which way.
        {"0." + zeros + "1", 0.0}, {"0." + zeros + "1e5", 0.0}, {"1" + zeros + "e-10", infinity},
        {"0x1" + zeros + "p-10", infinity}, {"0x0." + zeros + "1", 0.0},
    };
    for (const Case& c : whole) {
        SCOPED_TRACE(c.text);
        Tree tree = Parse(c.text);
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->GetType(), ZUN_EXPR_CONSTANT);
        EXPECT_EQ(static_cast<ZUN_constant&>(*tree).GetValue(), c.value);
        char* end = nullptr;  // the C library agrees
        EXPECT_EQ(std::strtod(c.text.c_str(), &end), c.value);
        EXPECT_EQ(*end, '\0');
    }

    // Numbers of both forms next to operators.
    EXPECT_EQ(EvaluateArgument(Parse("0x10*.5e1").get(), nullptr), 16.0 * 5.0);
}

TEST(ExpressionParser, NumbersIgnoreTheProcessLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // The locale really uses a decimal comma.
    const bool commaLocale = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    Tree parsed = ParseExpression("1.5*x+2.25", nullptr, nullptr);
    Tree comma = ParseExpression("1,5", nullptr, nullptr);
    const std::string written = parsed ? Text(*parsed) : "", number = Text(*Tree(Num(0.125)));
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_TRUE(commaLocale);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(written, "1.5*x+2.25");
    EXPECT_EQ(number, "0.125");
    EXPECT_FALSE(comma);  // "," is never a decimal separator
    const Tree expected(new ZUN_operatorPlus(new ZUN_operatorMultiply(Num(1.5), Var("x")), Num(2.25)));
    EXPECT_TRUE(SameTree(parsed.get(), expected.get()));
}
