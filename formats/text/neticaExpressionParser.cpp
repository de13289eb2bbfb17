/*
 * Recognises Netica's function names while the base expression parser reads a call, and turns each
 * such call into the engine's library function once its arguments are parsed. FindFunction looks
 * the name up by bisection in the sorted table below. It then hands the parser a placeholder call
 * that carries the Netica name and argument count, so the count is checked against Netica's
 * signature. FinishFunction passes the finished call to TranslateFunction. TranslateFunction
 * builds the engine function and copies the chosen arguments into it.
 */
#include "formats/text/neticaExpressionParser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "expr/expression.h"

namespace {

struct NeticaFunction {
    const char* neticaName;
    int count;  // negative: at least its absolute value
    const char* engineName;
    std::vector<int> order;  // the Netica argument of each engine argument; empty: in order
};

// Sorted by the Netica name, byte-wise (capitals first), for bisection.
const NeticaFunction kFunctions[] = {
    {"BernoulliDist", 2, "Bernoulli", {1, 2, 3, 4}},  {"BetaDist", 3, "Beta", {1, 2, 3, 4}},
    {"BinomialDist", 3, "Binomial", {1, 2, 3, 4}},    {"ExponentialDist", 2, "Exponential", {1, 2, 3, 4}},
    {"LognormalDist", 3, "Lognormal", {1, 2, 3, 4}},  {"NormalDist", 3, "Normal", {1, 2, 3, 4}},
    {"TriangularEnd3Dist", 4, "Triangular", {1, 2, 3, 4}}, {"UniformDist", 3, "Uniform", {1, 2, 3, 4}},
    {"WeibullDist", 3, "Weibull", {1, 2, 3, 4}},      {"binomial", 2, "Combin", {}},
    {"clip", 3, "Trim", {2, 0, 1}},                   {"plus", -2, "Sum", {}},
};

// Bisection is right only while kFunctions stays sorted by strcmp; a row out of place can make its
// own name, or a neighbour's, not be found.
const NeticaFunction* FindNeticaFunction(const char* name) {
    const auto end = std::end(kFunctions);
    const auto found = std::lower_bound(std::begin(kFunctions), end, name, [](const NeticaFunction& f, const char* n) {
        return std::strcmp(f.neticaName, n) < 0;
    });
    return found != end && std::strcmp(found->neticaName, name) == 0 ? found : nullptr;
}

}  // namespace

bool NeticaExpressionParser::FindFunction(const std::string& name, std::unique_ptr<ZUN_function>& node,
                                          int& parameterCount, bool& atLeast) {
    if (const NeticaFunction* function = FindNeticaFunction(name.c_str())) {
        node = std::make_unique<ZUN_unknownFunction>(function->neticaName);
        parameterCount = std::abs(function->count);
        atLeast = function->count < 0;
        return true;
    }
    return ZUN_expressionParser::FindFunction(name, node, parameterCount, atLeast);
}

std::unique_ptr<ZUN_expression> NeticaExpressionParser::FinishFunction(std::unique_ptr<ZUN_function> node,
                                                                       std::string& message) {
    return TranslateFunction(std::move(node), message);
}

std::unique_ptr<ZUN_expression> NeticaExpressionParser::TranslateFunction(std::unique_ptr<ZUN_function> call,
                                                                          std::string& error) {
    const NeticaFunction* function = call ? FindNeticaFunction(call->GetName()) : nullptr;
    if (function == nullptr) return call;
    std::unique_ptr<ZUN_stdFunction> engine = LookupStdFunction(function->engineName);
    if (!engine) {
        error = "Unexpected error in TranslateFunction";
        return nullptr;
    }
    // A variadic function moves every argument in order. Other functions fill the engine's
    // parameters and stop at the first order index past the call's arguments. For example,
    // BernoulliDist with two arguments and order {1, 2, 3, 4} copies argument 1, then stops at
    // index 2, so argument 0 is dropped.
    const int moved = function->count < 0 ? call->GetArgumentCount() : engine->GetParameterCount();
    for (int i = 0; i < moved; ++i) {
        const int from = function->order.empty() ? i : function->order[static_cast<size_t>(i)];
        if (from >= call->GetArgumentCount()) break;
        engine->AddParameter(call->GetArgument(from)->Clone());
    }
    return engine;
}
