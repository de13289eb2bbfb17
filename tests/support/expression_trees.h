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

// What a random tree may contain.
struct RandomTreeOptions {
    bool signs = true;          // random sign -1 on any node
    bool relational = true;     // < > <= >= = <>
    bool conditional = true;
    bool power = true;          // ^
    bool functions = true;      // deterministic library calls
    bool textLiterals = true;
    bool subscripts = true;
    bool zeroAndOne = true;     // constants 0, 1 (besides other small values)
    std::vector<std::string> variables{"a", "b", "c", "x_1", "Yy"};
};

class RandomTreeMaker {
public:
    RandomTreeMaker(std::uint32_t seed, RandomTreeOptions options) : engine_(seed), options_(std::move(options)) {}

    // A tree of at most `depth` levels below the root; the caller owns it.
    ZUN_expression* Make(int depth);

    // A value for the variables, uniform in [low, high].
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    const RandomTreeOptions& Options() const { return options_; }

private:
    ZUN_expression* MakeLeaf();
    ZUN_expression* MakeCall(int depth);

    std::mt19937 engine_;
    RandomTreeOptions options_;
};

}  // namespace velom_test
