// An equation left = right held as two trees: parsed from text, written back,
// rewritten by the visitors on both sides, and solved for one variable.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "expr/expression.h"

class ZUN_evalContext;
class ZUN_extFunctionContainer;
class ZUN_extFunctionFactory;
class ZUN_equationPatcher;

// (node, index of the first character of its token) for the nodes the parser
// recorded.
using ZUN_nodePositions = std::vector<std::pair<const ZUN_expression*, int>>;

class ZUN_parsedEquation {
public:
    // name = 0: not random, constant.
    explicit ZUN_parsedEquation(const std::string& name, const ZUN_subscript* subscript = nullptr);
    ZUN_parsedEquation(const ZUN_parsedEquation& other);
    ZUN_parsedEquation& operator=(const ZUN_parsedEquation& other);
    ~ZUN_parsedEquation();

    // Replaces both sides by those of the text. 0; ZUN_OUT_OF_RANGE for a parse error (with
    // the parser's message and position); ZUN_NO_ITEM when the text is not an
    // equation ("Toplevel '=' sign missing in equation"). After a failure
    // both sides are null.
    int Parse(const std::string& text, int* errorPosition, std::string* message, ZUN_nodePositions* positions,
              const ZUN_extFunctionFactory* factory);

    // name = names[0] + names[1] + ... (0 for no names); the subscript, when
    // given, goes on the left-side variable. Constant exactly when the list
    // is empty.
    void SetSumOfVariables(const std::string& name, const std::vector<std::string>& names,
                           const ZUN_subscript* subscript);
    // right + name (the variable alone when the right side is the constant 0).
    void AddVariableToRight(const std::string& name, const ZUN_subscript* subscript);

    // left=right, as WriteExpression writes an "=" node over the sides.
    void ToString(std::string& text) const;

    void RenameVariable(const std::string& oldName, const std::string& newName);
    void SetVariableValue(const std::string& name, double value);
    bool ContainsVariable(const std::string& name) const;
    // The left side's names, then the right side's names not listed yet.
    void CollectVariables(std::vector<std::string>& names) const;
    // ZUN_NO_ITEM (nothing changed) when some name occurs on neither side; otherwise
    // every occurrence becomes a constant of its value, and 0.
    int ReplaceVariablesByConstants(const std::vector<std::pair<std::string, double>>& values);
    // right - left = 0.
    void MoveToRight();
    // Binds the left side, then the right side, to the context's slots.
    void Bind(ZUN_evalContext& context);
    void PatchFunctionReferences(const ZUN_extFunctionContainer& container);
    // Runs the patcher's Patch over both side pointers, then refreshes the flags.
    void ApplyPatcher(ZUN_equationPatcher& patcher);

    // Rewrites the equation as name = expression. 0, or ZUN_OUT_OF_RANGE when the name does
    // not occur exactly once or a step meets an operation without an inverse
    // (the sides then hold the partly rewritten equation).
    int SolveFor(const std::string& name);

    ZUN_expression* GetLeft() { return left_; }
    const ZUN_expression* GetLeft() const { return left_; }
    ZUN_expression* GetRight() { return right_; }
    const ZUN_expression* GetRight() const { return right_; }
    // Either side is not deterministic.
    bool IsRandom() const { return random_; }
    // The equation names only one variable (as in x = 5).
    bool IsConstant() const { return constant_; }

private:
    void Clear();
    void RefreshFlags();

    ZUN_expression* left_;
    ZUN_expression* right_;
    bool random_ = false;
    bool constant_ = false;
};
