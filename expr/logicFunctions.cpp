// Evaluators of the logical, selection and list functions. The selection
// functions evaluate only the arguments they need, so a branch that is not
// taken never draws random numbers or computes anything.
#include "expr/expression.h"
#include "expr/functionEvaluators.h"

namespace libraryFunctions {

// Stops at the first zero argument and returns 0, so later arguments are never evaluated: And(1,
// 0, x) leaves x untouched. NaN counts as true.
double And(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    for (int i = 0; i < count; ++i) {
        if (!IsNonzero(Argument(call, i))) return 0.0;
    }
    return 1.0;
}

// Returns 1 at the first nonzero (or NaN) argument without evaluating the rest.
double Or(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    for (int i = 0; i < count; ++i) {
        if (IsNonzero(Argument(call, i))) return 1.0;
    }
    return 0.0;
}

// Every argument must be evaluated, since the result is the parity of the nonzero count: Xor(1, 1,
// 1) has three and gives 1.
double Xor(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    int nonzero = 0;
    for (int i = 0; i < count; ++i) {
        if (IsNonzero(Argument(call, i))) ++nonzero;
    }
    return nonzero % 2 == 1 ? 1.0 : 0.0;
}

// The condition is evaluated first, then exactly one of the two branches.
double If(const ZUN_functionCall& call) {
    return IsNonzero(Argument(call, 0)) ? Argument(call, 1) : Argument(call, 2);
}

// The truncated index picks among the arguments after it, counting from 0: Choose(1, a, b, c)
// gives b. A negative, NaN or too-large index gives 0 without evaluating any option.
double Choose(const ZUN_functionCall& call) {
    const int index = Trunc(Argument(call, 0));
    if (index >= 0 && index < ArgumentCount(call) - 1) return Argument(call, index + 1);
    return 0.0;
}

// Cases are compared with exact equality and evaluated only up to the first match. Switch(x, 1,
// 10, 2, 20, 99) has two pairs and default 99. A NaN x never matches.
double Switch(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    const double x = Argument(call, 0);
    const int pairs = (count - 1) / 2;
    for (int i = 0; i < pairs; ++i) {
        if (Argument(call, 1 + 2 * i) == x) return Argument(call, 2 + 2 * i);
    }
    // An even count leaves a last argument outside the pairs: the default.
    return count % 2 == 0 ? Argument(call, count - 1) : 0.0;
}

// A NaN first argument is kept, because every comparison with it is false; a NaN later in the list
// is skipped.
double Max(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    double best = Argument(call, 0);
    for (int i = 1; i < count; ++i) {
        const double v = Argument(call, i);
        if (v > best) best = v;
    }
    return best;
}

double Min(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    double best = Argument(call, 0);
    for (int i = 1; i < count; ++i) {
        const double v = Argument(call, i);
        if (v < best) best = v;
    }
    return best;
}

double Sum(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += Argument(call, i);
    return sum;
}

double SumSq(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = Argument(call, i);
        sum += v * v;
    }
    return sum;
}

// Clamps x into [low, high], testing low first, so when low > high an x below low still gives low.
// A NaN x fails both tests and is returned as is.
double Trim(const ZUN_functionCall& call) {
    const double x = Argument(call, 0);
    const double low = Argument(call, 1);
    const double high = Argument(call, 2);
    if (x < low) return low;
    if (high < x) return high;
    return x;
}

}  // namespace libraryFunctions
