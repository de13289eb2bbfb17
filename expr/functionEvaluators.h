// The evaluators and validators behind the rows of the function table, and
// the argument helpers they share. Only the table and its tests need this.
#pragma once

#include <string>

#include "core/arrays.h"
#include "expr/evalContext.h"

struct ZUN_functionCall;
class ZUN_stdFunction;

namespace libraryFunctions {

// Argument values gathered for the functions that take lists.
using ArgumentValues = ZUN_smallArray<double, 64>;

int ArgumentCount(const ZUN_functionCall& call);
// Argument i of the call, evaluated (with its sign) in the call's context;
// NaN when the call has no argument i.
double Argument(const ZUN_functionCall& call, int i);
// Evaluates arguments first .. first + count - 1, in order, into values.
void GatherArguments(const ZUN_functionCall& call, int first, int count, ArgumentValues& values);

// Conversion to a 32-bit integer toward zero. Values that have no such
// integer (NaN, or beyond the int range) give INT_MIN, as the processor's
// truncating conversion does.
int Trunc(double x);
// Not equal to 0.0; NaN counts as nonzero.
inline bool IsNonzero(double x) { return !(x == 0.0); }
// n! as a product of doubles: 0 for n < 0, 1 for n = 0 and 1.
double Factorial(int n);

// Mathematics.
double Abs(const ZUN_functionCall& call);
double Acos(const ZUN_functionCall& call);
double Asin(const ZUN_functionCall& call);
double Atan(const ZUN_functionCall& call);
double Atan2(const ZUN_functionCall& call);
double Cos(const ZUN_functionCall& call);
double Cosh(const ZUN_functionCall& call);
double Erf(const ZUN_functionCall& call);
double Exp(const ZUN_functionCall& call);
double Gammaln(const ZUN_functionCall& call);
double Inf(const ZUN_functionCall& call);
double Ln(const ZUN_functionCall& call);
double Log(const ZUN_functionCall& call);
double Log10(const ZUN_functionCall& call);
double Mod(const ZUN_functionCall& call);
double NormalCDF(const ZUN_functionCall& call);
double NormalPDF(const ZUN_functionCall& call);
double Pi(const ZUN_functionCall& call);
double Pow10(const ZUN_functionCall& call);
double Round(const ZUN_functionCall& call);
double Sign(const ZUN_functionCall& call);
double Sin(const ZUN_functionCall& call);
double Sinh(const ZUN_functionCall& call);
double Sqr(const ZUN_functionCall& call);
double Sqrt(const ZUN_functionCall& call);
double SqrtPi(const ZUN_functionCall& call);
double Tan(const ZUN_functionCall& call);
double Tanh(const ZUN_functionCall& call);
double Truncate(const ZUN_functionCall& call);

// Integers and combinatorics.
double Combin(const ZUN_functionCall& call);
double Fact(const ZUN_functionCall& call);
double FactDouble(const ZUN_functionCall& call);
double GCD(const ZUN_functionCall& call);
double LCM(const ZUN_functionCall& call);
double Multinomial(const ZUN_functionCall& call);

// Logic, selection and lists.
double And(const ZUN_functionCall& call);
double Choose(const ZUN_functionCall& call);
double If(const ZUN_functionCall& call);
double Max(const ZUN_functionCall& call);
double Min(const ZUN_functionCall& call);
double Or(const ZUN_functionCall& call);
double Sum(const ZUN_functionCall& call);
double SumSq(const ZUN_functionCall& call);
double Switch(const ZUN_functionCall& call);
double Trim(const ZUN_functionCall& call);
double Xor(const ZUN_functionCall& call);

// Random distributions.
double Bernoulli(const ZUN_functionCall& call);
double Beta(const ZUN_functionCall& call);
double Binomial(const ZUN_functionCall& call);
double CustomPDF(const ZUN_functionCall& call);
double Discrete(const ZUN_functionCall& call);
double Exponential(const ZUN_functionCall& call);
double Gamma(const ZUN_functionCall& call);
double Lognormal(const ZUN_functionCall& call);
double Metalog(const ZUN_functionCall& call);
double MetalogA(const ZUN_functionCall& call);
double Normal(const ZUN_functionCall& call);
double Poisson(const ZUN_functionCall& call);
double Steps(const ZUN_functionCall& call);
double Triangular(const ZUN_functionCall& call);
double TruncNormal(const ZUN_functionCall& call);
double Uniform(const ZUN_functionCall& call);
double UniformInt(const ZUN_functionCall& call);
double Weibull(const ZUN_functionCall& call);

// Argument-list validators.
bool ValidateEvenCount(const ZUN_stdFunction& node, std::string& message);
bool ValidateMetalog(const ZUN_stdFunction& node, std::string& message);
bool ValidateSteps(const ZUN_stdFunction& node, std::string& message);
bool ValidateTruncNormal(const ZUN_stdFunction& node, std::string& message);

}  // namespace libraryFunctions

// The fit a Metalog call keeps in its evaluation context, keyed by the call
// node: the argument values it was made from and the fitted coefficients.
// An evaluation whose argument values equal these (in number and value)
// reuses the coefficients.
class MetalogCacheItem : public ZUN_evalContextCacheItem {
public:
    libraryFunctions::ArgumentValues arguments;
    ZUN_smallArray<double, 20> coefficients;
};
