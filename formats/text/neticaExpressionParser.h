// NeticaExpressionParser: the expression parser over Netica's equation
// syntax. Twelve Netica functions are known by their own names and argument
// counts while parsing, and each such call is turned into the call of the
// engine's library function that means the same, its arguments reordered
// (the distributions drop their first argument, the distributed variable
// itself). Every other name is the engine's own.
#pragma once

#include <memory>
#include <string>

#include "expr/parser.h"

class NeticaExpressionParser : public ZUN_expressionParser {
public:
    // The engine call that replaces a parsed call of a Netica function; the
    // call itself when its name is not one; null, with the error text set,
    // when the engine function cannot be made.
    static std::unique_ptr<ZUN_expression> TranslateFunction(std::unique_ptr<ZUN_function> call, std::string& error);

protected:
    // A Netica name gives an unresolved call node carrying that name and the
    // Netica argument count; other names go to the base parser.
    bool FindFunction(const std::string& name, std::unique_ptr<ZUN_function>& node, int& parameterCount,
                      bool& atLeast) override;
    std::unique_ptr<ZUN_expression> FinishFunction(std::unique_ptr<ZUN_function> node, std::string& message) override;
};
