// Evaluators of the mathematical and integer library functions.
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "expr/expression.h"
#include "expr/functionEvaluators.h"

namespace libraryFunctions {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double First(const ZUN_functionCall& call) { return Argument(call, 0); }

// Euclid's algorithm on non-negative values; GCD(a, 0) = a.
std::int64_t EuclidGcd(std::int64_t a, std::int64_t b) {
    while (b != 0) {
        const std::int64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// The absolute value of an argument, truncated to an int, widened so that
// the remainders below cannot overflow.
std::int64_t TruncAbs(double x) { return Trunc(std::fabs(x)); }

}  // namespace

int ArgumentCount(const ZUN_functionCall& call) { return static_cast<int>(call.arguments->size()); }

double Argument(const ZUN_functionCall& call, int i) {
    // A call built without the arguments its row needs reads NaN for the missing ones.
    if (i < 0 || i >= ArgumentCount(call)) return std::numeric_limits<double>::quiet_NaN();
    return EvaluateArgument((*call.arguments)[i], call.context);
}

void GatherArguments(const ZUN_functionCall& call, int first, int count, ArgumentValues& values) {
    values.SetSize(count < 0 ? 0 : count);
    for (int i = 0; i < count; ++i) values[i] = Argument(call, first + i);
}

int Trunc(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int>(x);
    return INT_MIN;
}

double Factorial(int n) {
    if (n < 0) return 0.0;
    double product = 1.0;
    // Once the product overflows it stays infinite; stop there.
    for (int i = 2; i <= n && product != kInfinity; ++i) product *= i;
    return product;
}

double Abs(const ZUN_functionCall& call) { return std::fabs(First(call)); }
double Acos(const ZUN_functionCall& call) { return std::acos(First(call)); }
double Asin(const ZUN_functionCall& call) { return std::asin(First(call)); }
double Atan(const ZUN_functionCall& call) { return std::atan(First(call)); }

double Atan2(const ZUN_functionCall& call) {
    const double y = Argument(call, 0);
    const double x = Argument(call, 1);
    return std::atan2(y, x);
}

double Cos(const ZUN_functionCall& call) { return std::cos(First(call)); }
double Cosh(const ZUN_functionCall& call) { return std::cosh(First(call)); }
double Erf(const ZUN_functionCall& call) { return std::erf(First(call)); }
double Exp(const ZUN_functionCall& call) { return std::exp(First(call)); }

double Gammaln(const ZUN_functionCall& call) {
    // Lanczos series with six terms.
    static constexpr double kCoefficients[6] = {76.18009172947146,     -86.50532032941678,
                                                24.01409824083091,     -1.231739572450155,
                                                0.001208650973866179, -0.000005395239384953};
    const double x = First(call);
    const double t = x + 5.5;
    double series = 1.000000000190015;
    for (int j = 0; j < 6; ++j) series += kCoefficients[j] / (x + (j + 1));
    return std::log(2.5066282746310007 * series / x) + (x + 0.5) * std::log(t) - t;
}

double Inf(const ZUN_functionCall&) { return kInfinity; }
double Ln(const ZUN_functionCall& call) { return std::log(First(call)); }

double Log(const ZUN_functionCall& call) {
    const double x = Argument(call, 0);
    const double base = Argument(call, 1);
    return std::log(x) / std::log(base);
}

double Log10(const ZUN_functionCall& call) { return std::log10(First(call)); }

double Mod(const ZUN_functionCall& call) {
    const double x = Argument(call, 0);
    const double y = Argument(call, 1);
    return std::fmod(x, y);
}

double NormalCDF(const ZUN_functionCall& call) {
    const double x = Argument(call, 0);
    const double mean = Argument(call, 1);
    const double sd = Argument(call, 2);
    return 0.5 + 0.5 * std::erf((x - mean) / (sd * 1.4142135623730951));
}

double NormalPDF(const ZUN_functionCall& call) {
    const double x = Argument(call, 0);
    const double mean = Argument(call, 1);
    const double sd = Argument(call, 2);
    const double z = (x - mean) / sd;
    return std::exp(-z * z / 2.0) * 0.3989422804014327 / sd;
}

double Pi(const ZUN_functionCall&) { return kPi; }
double Pow10(const ZUN_functionCall& call) { return std::pow(10.0, First(call)); }
double Round(const ZUN_functionCall& call) { return std::floor(First(call) + 0.5); }

double Sign(const ZUN_functionCall& call) {
    const double x = First(call);
    if (x > 0.0) return 1.0;
    if (x < 0.0) return -1.0;
    return 0.0;
}

double Sin(const ZUN_functionCall& call) { return std::sin(First(call)); }
double Sinh(const ZUN_functionCall& call) { return std::sinh(First(call)); }

double Sqr(const ZUN_functionCall& call) {
    const double x = First(call);
    return x * x;
}

double Sqrt(const ZUN_functionCall& call) { return std::sqrt(First(call)); }
double SqrtPi(const ZUN_functionCall& call) { return std::sqrt(First(call) * kPi); }
double Tan(const ZUN_functionCall& call) { return std::tan(First(call)); }
double Tanh(const ZUN_functionCall& call) { return std::tanh(First(call)); }

double Truncate(const ZUN_functionCall& call) {
    const double x = First(call);
    return x > 0.0 ? std::floor(x) : std::ceil(x);
}

double Combin(const ZUN_functionCall& call) {
    const int n = Trunc(std::fabs(Argument(call, 0)));
    const int k = Trunc(std::fabs(Argument(call, 1)));
    // Choosing more items than there are has no way to be done.
    if (k > n) return 0.0;
    // An argument without an int (NaN, or beyond the int range) truncates to
    // INT_MIN, so n - k can leave the int range: take it in 64 bits and let
    // a difference beyond INT_MAX have its (infinite) factorial.
    const std::int64_t rest = static_cast<std::int64_t>(n) - k;
    return Factorial(n) / (Factorial(k) * Factorial(rest > INT_MAX ? INT_MAX : static_cast<int>(rest)));
}

double Fact(const ZUN_functionCall& call) { return Factorial(Trunc(First(call))); }

double FactDouble(const ZUN_functionCall& call) {
    const int n = Trunc(First(call));
    if (n < 0) return 0.0;
    double product = 1.0;
    for (int i = n; i >= 2 && product != kInfinity; i -= 2) product *= i;
    return product;
}

double GCD(const ZUN_functionCall& call) {
    const std::int64_t a = TruncAbs(Argument(call, 0));
    const std::int64_t b = TruncAbs(Argument(call, 1));
    return static_cast<double>(EuclidGcd(a, b));
}

double LCM(const ZUN_functionCall& call) {
    const std::int64_t a = TruncAbs(Argument(call, 0));
    const std::int64_t b = TruncAbs(Argument(call, 1));
    const std::int64_t divisor = EuclidGcd(a, b);
    // Only LCM(0, 0) has a zero divisor; its value is taken to be 0.
    if (divisor == 0) return 0.0;
    return static_cast<double>(a * b / divisor);
}

double Multinomial(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    ArgumentValues values;
    GatherArguments(call, 0, count, values);
    std::int64_t total = 0;
    double denominator = 1.0;
    for (int i = 0; i < count; ++i) {
        const int c = Trunc(values[i]);
        total += c;
        denominator *= Factorial(c);
    }
    // A total beyond the int range has an infinite factorial all the same.
    const int n = total > INT_MAX ? INT_MAX : total < INT_MIN ? INT_MIN : static_cast<int>(total);
    return Factorial(n) / denominator;
}

}  // namespace libraryFunctions
