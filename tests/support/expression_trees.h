// Helpers for tests of expression trees: parsing and writing, structural
// comparison, small tree builders, and a seeded generator of random trees.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "expr/expression.h"

class ZUN_extFunctionFactory;

namespace velom_test {

using Tree = std::unique_ptr<ZUN_expression>;

// The parser's tree of text, calls of user functions resolved by factory when
// one is given. A parse error fails the running test with the parser's message
// and position, and gives null.
Tree Parse(const std::string& text, const ZUN_extFunctionFactory* factory = nullptr);

// The writer's text of the tree.
std::string Text(const ZUN_expression& tree);

// True when the two trees have the same classes, signs, bound-expression
// indices, names, subscripts, values, texts, library rows and children.
// Otherwise false, with a description of the first difference.
bool SameTree(const ZUN_expression* a, const ZUN_expression* b, std::string* difference = nullptr);

// Builders that return owned nodes ready to be handed to a parent.
ZUN_expression* Var(const std::string& name);
ZUN_expression* Num(double value);
ZUN_expression* Neg(ZUN_expression* node);  // flips the node's sign
// A library call (the name must be in the function table).
ZUN_expression* Call(const std::string& name, std::vector<ZUN_expression*> arguments);

// Random trees over every node kind: constants (0 and 1 among them), the
// variables a, b, c, x_1 and Yy (some subscripted), text literals, the
// arithmetic, power, relational and conditional operators, deterministic
// library calls, and a sign -1 on any node.
class RandomTreeMaker {
public:
    explicit RandomTreeMaker(std::uint32_t seed) : engine_(seed) {}

    // A tree of at most `depth` levels below the root; the caller owns it.
    ZUN_expression* Make(int depth);

    // A value for the variables, uniform in [low, high].
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

private:
    ZUN_expression* MakeLeaf();
    ZUN_expression* MakeCall(int depth);

    std::mt19937 engine_;
};

}  // namespace velom_test
