/*
 * Expression-tree test helpers. Parse runs the library parser under a gtest expectation, and Text
 * writes a tree back to a string. SameTree compares two trees node by node and reports the first
 * difference found. Var, Num, Neg and Call build nodes with new, handing children to their
 * parents. RandomTreeMaker draws leaves, operators and calls from Below to build random trees of
 * bounded depth.
 */
#include "expression_trees.h"

#include <gtest/gtest.h>

#include <sstream>
#include <typeinfo>

#include "expr/parser.h"

namespace velom_test {

namespace {

// Returns false so a mismatch can be reported and returned in one statement.
bool Differ(std::string* difference, const std::string& what) {
    if (difference != nullptr) *difference = what;
    return false;
}

std::string Describe(const ZUN_expression* node) { return node == nullptr ? "(null)" : Text(*node); }

}  // namespace

Tree Parse(const std::string& text, const ZUN_extFunctionFactory* factory) {
    int position = -1;
    std::string message;
    Tree tree = ParseExpression(text.c_str(), &position, &message, nullptr, factory);
    // A failed parse only records a test failure; the tree is returned as it came back.
    EXPECT_TRUE(tree) << text << ": " << message << " at " << position;
    return tree;
}

std::string Text(const ZUN_expression& tree) {
    std::string text;
    WriteExpression(tree, text);
    return text;
}

// Checks class, type code, sign and bound-expression index before the per-type contents. Two nulls
// are equal, and one null is a difference. Because && stops at the first false, difference holds
// the first mismatch found.
bool SameTree(const ZUN_expression* a, const ZUN_expression* b, std::string* difference) {
    if (a == nullptr || b == nullptr) {
        if (a == b) return true;
        return Differ(difference, "null against " + Describe(a == nullptr ? b : a));
    }
    const std::string where = " at " + Describe(a) + " / " + Describe(b);
    if (typeid(*a) != typeid(*b)) return Differ(difference, "classes differ" + where);
    if (a->GetType() != b->GetType()) return Differ(difference, "type codes differ" + where);
    if (a->GetSign() != b->GetSign()) return Differ(difference, "signs differ" + where);
    if (a->GetBoundExpressionIndex() != b->GetBoundExpressionIndex())
        return Differ(difference, "bound-expression indices differ" + where);
    switch (a->GetType()) {
        case ZUN_EXPR_VARIABLE: {
            const auto& x = static_cast<const ZUN_variable&>(*a);
            const auto& y = static_cast<const ZUN_variable&>(*b);
            if (x.GetName() != y.GetName()) return Differ(difference, "names differ" + where);
            const bool xs = x.GetSubscript() != nullptr;
            const bool ys = y.GetSubscript() != nullptr;
            if (xs != ys || (xs && *x.GetSubscript() != *y.GetSubscript()))
                return Differ(difference, "subscripts differ" + where);
            return true;
        }
        case ZUN_EXPR_CONSTANT: {
            const double x = static_cast<const ZUN_constant&>(*a).GetValue();
            const double y = static_cast<const ZUN_constant&>(*b).GetValue();
            // Written as !(x == y) so any NaN differs, even from itself, while 0.0 and -0.0
            // compare equal. Seventeen digits tell any two distinct doubles apart in the message.
            if (!(x == y)) {
                std::ostringstream values;
                values.precision(17);
                values << x << " vs " << y;
                return Differ(difference, "constants differ (" + values.str() + ")" + where);
            }
            return true;
        }
        case ZUN_EXPR_TEXT_LITERAL:
            if (static_cast<const ZUN_textLiteral&>(*a).GetText() != static_cast<const ZUN_textLiteral&>(*b).GetText())
                return Differ(difference, "texts differ" + where);
            return true;
        case ZUN_EXPR_CONDITIONAL: {
            const auto& x = static_cast<const ZUN_operatorConditional&>(*a);
            const auto& y = static_cast<const ZUN_operatorConditional&>(*b);
            return SameTree(x.GetCondition(), y.GetCondition(), difference) &&
                   SameTree(x.GetThen(), y.GetThen(), difference) && SameTree(x.GetElse(), y.GetElse(), difference);
        }
        case ZUN_EXPR_FUNCTION: {
            const auto& x = static_cast<const ZUN_function&>(*a);
            const auto& y = static_cast<const ZUN_function&>(*b);
            if (std::string(x.GetName()) != y.GetName()) return Differ(difference, "function names differ" + where);
            // The static_cast of y relies on the typeid check having made the classes equal.
            if (const auto* xs = dynamic_cast<const ZUN_stdFunction*>(&x)) {
                if (xs->GetRow() != static_cast<const ZUN_stdFunction&>(y).GetRow())
                    return Differ(difference, "function rows differ" + where);
            }
            if (x.GetArgumentCount() != y.GetArgumentCount())
                return Differ(difference, "argument counts differ" + where);
            for (int i = 0; i < x.GetArgumentCount(); ++i)
                if (!SameTree(x.GetArgument(i), y.GetArgument(i), difference)) return false;
            return true;
        }
        // A foreign leaf always reports a difference, even against itself.
        case ZUN_EXPR_FOREIGN_LEAF: return Differ(difference, "foreign leaves are not compared" + where);
        // Every type code not handled above is taken as a binary operator.
        default: {
            const auto& x = static_cast<const ZUN_binaryOperator&>(*a);
            const auto& y = static_cast<const ZUN_binaryOperator&>(*b);
            return SameTree(x.GetLeft(), y.GetLeft(), difference) && SameTree(x.GetRight(), y.GetRight(), difference);
        }
    }
}

ZUN_expression* Var(const std::string& name) { return new ZUN_variable(name); }

ZUN_expression* Num(double value) { return new ZUN_constant(value); }

// Flips the sign in place and returns the same node.
ZUN_expression* Neg(ZUN_expression* node) {
    node->FlipSign();
    return node;
}

ZUN_expression* Call(const std::string& name, std::vector<ZUN_expression*> arguments) {
    std::unique_ptr<ZUN_stdFunction> call = LookupStdFunction(name);
    // For an unknown name the arguments are deleted and nullptr is returned. Otherwise they are
    // added to the call in order.
    if (!call) {
        for (ZUN_expression* argument : arguments) delete argument;
        return nullptr;
    }
    for (ZUN_expression* argument : arguments) call->AddParameter(argument);
    return call.release();
}

ZUN_expression* RandomTreeMaker::MakeLeaf() {
    const int kind = Below(3);
    ZUN_expression* leaf = nullptr;
    if (kind == 0) {
        // Values that "%g" writes exactly.
        static const double kValues[] = {0.0, 1.0, 2.0, 3.0, 0.5, 0.25, 10.0, 7.0, 1.5, 2.75, 100.0, 12345.0};
        leaf = new ZUN_constant(kValues[Below(static_cast<int>(sizeof kValues / sizeof kValues[0]))]);
    } else if (kind == 1) {
        static const char* const kVariables[] = {"a", "b", "c", "x_1", "Yy"};
        auto* variable = new ZUN_variable(kVariables[Below(5)]);
        // An occasional subscript: offset Below(7) - 3, so a draw of 0 gives -3, with a name that
        // may be empty.
        if (Below(5) == 0) {
            static const char* const kNames[] = {"t", "", "k"};
            const std::string name = kNames[Below(3)];
            variable->SetSubscript(Below(7) - 3, name);
        }
        leaf = variable;
    } else {
        static const char* const kTexts[] = {"low", "High state", "", "a_b 1"};
        leaf = new ZUN_textLiteral(kTexts[Below(4)]);
    }
    return leaf;
}

ZUN_expression* RandomTreeMaker::MakeCall(int depth) {
    struct Choice {
        const char* name;
        int count;
    };
    // Each name is paired with the number of arguments that are built for it; Pi takes none.
    static const Choice kChoices[] = {{"Sin", 1}, {"Abs", 1}, {"Sqrt", 1}, {"Max", 3}, {"Min", 2},
                                      {"Pi", 0},  {"Log", 2}, {"If", 3},   {"Exp", 1}};
    const Choice& choice = kChoices[Below(static_cast<int>(sizeof kChoices / sizeof kChoices[0]))];
    std::vector<ZUN_expression*> arguments;
    for (int i = 0; i < choice.count; ++i) arguments.push_back(Make(depth - 1));
    return Call(choice.name, std::move(arguments));
}

// depth <= 0 forces a leaf, and otherwise Below(4) == 0 also stops early. Children are built at
// depth - 1, so depth bounds the nesting.
ZUN_expression* RandomTreeMaker::Make(int depth) {
    ZUN_expression* node = nullptr;
    if (depth <= 0 || Below(4) == 0) {
        node = MakeLeaf();
    } else {
        static const int kKinds[] = {ZUN_EXPR_PLUS, ZUN_EXPR_MINUS, ZUN_EXPR_MULTIPLY, ZUN_EXPR_DIVIDE,
                                     ZUN_EXPR_EXP,  ZUN_EXPR_LT,    ZUN_EXPR_GT,       ZUN_EXPR_LE,
                                     ZUN_EXPR_GE,   ZUN_EXPR_EQ,    ZUN_EXPR_NE,       ZUN_EXPR_CONDITIONAL,
                                     ZUN_EXPR_FUNCTION};
        const int kind = kKinds[Below(static_cast<int>(sizeof kKinds / sizeof kKinds[0]))];
        if (kind == ZUN_EXPR_FUNCTION) {
            node = MakeCall(depth);
        } else if (kind == ZUN_EXPR_CONDITIONAL) {
            // Children are built in named locals because C++ leaves the order of argument
            // evaluation unspecified. Fixing it keeps the sequence of draws, and so the tree for a
            // given seed, the same across compilers. The else branch is the only call left inside
            // the constructor's arguments.
            ZUN_expression* condition = Make(depth - 1);
            ZUN_expression* thenBranch = Make(depth - 1);
            node = new ZUN_operatorConditional(condition, thenBranch, Make(depth - 1));
        } else {
            ZUN_expression* left = Make(depth - 1);
            ZUN_expression* right = Make(depth - 1);
            switch (kind) {
                case ZUN_EXPR_PLUS: node = new ZUN_operatorPlus(left, right); break;
                case ZUN_EXPR_MINUS: node = new ZUN_operatorMinus(left, right); break;
                case ZUN_EXPR_MULTIPLY: node = new ZUN_operatorMultiply(left, right); break;
                case ZUN_EXPR_DIVIDE: node = new ZUN_operatorDivide(left, right); break;
                case ZUN_EXPR_EXP: node = new ZUN_operatorExp(left, right); break;
                case ZUN_EXPR_LT: node = new ZUN_operatorLT(left, right); break;
                case ZUN_EXPR_GT: node = new ZUN_operatorGT(left, right); break;
                case ZUN_EXPR_LE: node = new ZUN_operatorLE(left, right); break;
                case ZUN_EXPR_GE: node = new ZUN_operatorGE(left, right); break;
                case ZUN_EXPR_EQ: node = new ZUN_operatorEQ(left, right); break;
                default: node = new ZUN_operatorNE(left, right); break;
            }
        }
    }
    // Any node, leaf or not, may end with its sign flipped.
    if (Below(4) == 0) node->FlipSign();
    return node;
}

}  // namespace velom_test
