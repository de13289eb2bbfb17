// The table of the 64 library functions, sorted by name in strcasecmp order,
// its case-insensitive lookup, and the argument-list validators.
#include <strings.h>

#include "expr/expression.h"
#include "expr/functionEvaluators.h"
#include "expr/functionTable.h"

namespace libraryFunctions {

namespace {

// Returns accepted unchanged. Only on rejection does it fill message, with the function's name
// followed by text, so a passing call leaves any earlier message untouched.
bool RequireCount(const ZUN_stdFunction& node, bool accepted, const char* text, std::string& message) {
    if (accepted) return true;
    message = node.GetName();
    message += text;
    return false;
}

}  // namespace

// Only the parity is checked here. The "at least 4" in the message comes from the -4 count of the
// rows that use this validator (CustomPDF, Discrete). So 4 or 6 arguments pass and 5 fails.
bool ValidateEvenCount(const ZUN_stdFunction& node, std::string& message) {
    return RequireCount(node, node.GetArgumentCount() % 2 == 0,
                        " function requires even number of parameters equal or greater than 4", message);
}

// The odd count is checked here, and the minimum of 7 comes from Metalog's -7 row count. So 7 and
// 9 pass and 8 is rejected.
bool ValidateMetalog(const ZUN_stdFunction& node, std::string& message) {
    return RequireCount(node, node.GetArgumentCount() % 2 == 1,
                        " function requires odd number of parameters equal or greater than 7", message);
}

// Same parity rule as Metalog. Steps' -3 row count supplies the lower bound, so 3 and 5 pass and 4
// is rejected.
bool ValidateSteps(const ZUN_stdFunction& node, std::string& message) {
    return RequireCount(node, node.GetArgumentCount() % 2 == 1,
                        " function requires odd number of parameters equal or greater than 3", message);
}

// The row's -3 alone would accept any count of 3 or more. This narrows it to exactly 3 or 4, so a
// five-argument TruncNormal is rejected.
bool ValidateTruncNormal(const ZUN_stdFunction& node, std::string& message) {
    const int count = node.GetArgumentCount();
    return RequireCount(node, count == 3 || count == 4, " function requires 3 or 4 parameters", message);
}

}  // namespace libraryFunctions

namespace {

using namespace libraryFunctions;

// name, parameter count (-n: at least n), evaluator, validator, random.
constexpr ZUN_functionRow kFunctionTable[] = {
    {"Abs", 1, Abs, nullptr, false},
    {"Acos", 1, Acos, nullptr, false},
    {"And", -2, And, nullptr, false},
    {"Asin", 1, Asin, nullptr, false},
    {"Atan", 1, Atan, nullptr, false},
    {"Atan2", 2, Atan2, nullptr, false},
    {"Bernoulli", 1, Bernoulli, nullptr, true},
    {"Beta", 2, Beta, nullptr, true},
    {"Binomial", 2, Binomial, nullptr, true},
    {"Choose", -3, Choose, nullptr, false},
    {"Combin", 2, Combin, nullptr, false},
    {"Cos", 1, Cos, nullptr, false},
    {"Cosh", 1, Cosh, nullptr, false},
    {"CustomPDF", -4, CustomPDF, ValidateEvenCount, true},
    {"Discrete", -4, Discrete, ValidateEvenCount, true},
    {"Erf", 1, Erf, nullptr, false},
    {"Exp", 1, Exp, nullptr, false},
    {"Exponential", 1, Exponential, nullptr, true},
    {"Fact", 1, Fact, nullptr, false},
    {"FactDouble", 1, FactDouble, nullptr, false},
    {"Gamma", 2, Gamma, nullptr, true},
    {"Gammaln", 1, Gammaln, nullptr, false},
    {"GCD", 2, GCD, nullptr, false},
    {"If", 3, If, nullptr, false},
    {"Inf", 0, Inf, nullptr, false},
    {"LCM", 2, LCM, nullptr, false},
    {"Ln", 1, Ln, nullptr, false},
    {"Log", 2, Log, nullptr, false},
    {"Log10", 1, Log10, nullptr, false},
    {"Lognormal", 2, Lognormal, nullptr, true},
    {"Max", -2, Max, nullptr, false},
    {"Metalog", -7, Metalog, ValidateMetalog, true},
    {"MetalogA", -4, MetalogA, nullptr, true},
    {"Min", -2, Min, nullptr, false},
    {"Mod", 2, Mod, nullptr, false},
    {"Multinomial", -2, Multinomial, nullptr, false},
    {"Normal", 2, Normal, nullptr, true},
    {"NormalCDF", 3, NormalCDF, nullptr, false},
    {"NormalPDF", 3, NormalPDF, nullptr, false},
    {"Or", -2, Or, nullptr, false},
    {"Pi", 0, Pi, nullptr, false},
    {"Poisson", 1, Poisson, nullptr, true},
    {"Pow10", 1, Pow10, nullptr, false},
    {"Round", 1, Round, nullptr, false},
    {"Sign", 1, Sign, nullptr, false},
    {"Sin", 1, Sin, nullptr, false},
    {"Sinh", 1, Sinh, nullptr, false},
    {"Sqr", 1, Sqr, nullptr, false},
    {"Sqrt", 1, Sqrt, nullptr, false},
    {"SqrtPi", 1, SqrtPi, nullptr, false},
    {"Steps", -3, Steps, ValidateSteps, true},
    {"Sum", -2, Sum, nullptr, false},
    {"SumSq", -2, SumSq, nullptr, false},
    {"Switch", -2, Switch, nullptr, false},
    {"Tan", 1, Tan, nullptr, false},
    {"Tanh", 1, Tanh, nullptr, false},
    {"Triangular", 3, Triangular, nullptr, true},
    {"Trim", 3, Trim, nullptr, false},
    {"Truncate", 1, Truncate, nullptr, false},
    {"TruncNormal", -3, TruncNormal, ValidateTruncNormal, true},
    {"Uniform", 2, Uniform, nullptr, true},
    {"UniformInt", 2, UniformInt, nullptr, true},
    {"Weibull", 2, Weibull, nullptr, true},
    {"Xor", -2, Xor, nullptr, false},
};

// The count is derived from the array itself. The static_assert stops compilation when a row is
// added or removed without updating the expected 64.
constexpr int kFunctionCount = static_cast<int>(sizeof(kFunctionTable) / sizeof(kFunctionTable[0]));
static_assert(kFunctionCount == 64, "the library has 64 functions");

}  // namespace

// Points into static constexpr storage that lives for the whole program. Callers bound their reads
// with GetFunctionTableSize.
const ZUN_functionRow* GetFunctionTable() { return kFunctionTable; }

int GetFunctionTableSize() { return kFunctionCount; }

// The binary search is only correct while kFunctionTable stays sorted in strcasecmp order; a row
// out of place can become unfindable. Matching ignores case, so "abs" and "ABS" both return the
// "Abs" row. A null name returns null before any comparison.
const ZUN_functionRow* FindFunctionRow(const char* name) {
    if (name == nullptr) return nullptr;
    int low = 0;
    int high = kFunctionCount - 1;
    while (low <= high) {
        // Written as low plus half the gap rather than (low + high) / 2. The first probe is low 0,
        // high 63, middle 31, "Metalog"; "sin" compares greater, so the search continues from 32.
        const int middle = low + (high - low) / 2;
        const int order = strcasecmp(name, kFunctionTable[middle].name);
        if (order == 0) return &kFunctionTable[middle];
        if (order < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    // The range has emptied (low passed high) without a match.
    return nullptr;
}
