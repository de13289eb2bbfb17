// Evaluators of the random library functions. Every argument is evaluated
// first, in order (Discrete evaluates only its weights and the chosen value),
// and then the call's generator is drawn from.
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/random.h"
#include "expr/evalContext.h"
#include "expr/expression.h"
#include "expr/functionEvaluators.h"
#include "expr/metalog.h"
#include "expr/randomVariates.h"

namespace libraryFunctions {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ZUN_random& Generator(const ZUN_functionCall& call) { return *call.generator; }

// Fits the metalog of a Metalog call's argument values (lower, upper, terms,
// x1..xm, p1..pm) into coefficients, whose count is the number of terms the
// draw then uses. Fewer than two terms leave none, and the draw gives NaN.
// More terms than points make a singular system, whose coefficients would
// all be NaN: two NaN coefficients stand for them, so that a huge term count
// neither allocates nor loops over its terms, and the draw still takes its
// uniform and gives NaN.
void FitMetalogArguments(const ArgumentValues& values, ZUN_smallArray<double, 20>& coefficients) {
    const int count = values.GetSize();
    const int k = Trunc(values[2]);
    const int m = (count - 3) / 2;
    if (k < 2) {
        coefficients.SetSize(0);
        return;
    }
    if (k > m) {
        coefficients.SetSize(2);
        coefficients[0] = kNaN;
        coefficients[1] = kNaN;
        return;
    }
    coefficients.SetSize(k);
    const double* xs = values.Items() + 3;
    const double* ps = xs + m;
    MetalogFit(m, xs, ps, k, coefficients.Items(), values[0], values[1], -1.0);
}

double DrawFitted(const ZUN_functionCall& call, const ArgumentValues& values,
                  const ZUN_smallArray<double, 20>& coefficients) {
    return MetalogSample(Generator(call), coefficients.GetSize(), coefficients.Items(), values[0], values[1]);
}

bool SameValues(const ArgumentValues& a, const ArgumentValues& b) {
    if (a.GetSize() != b.GetSize()) return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}

}  // namespace

double Bernoulli(const ZUN_functionCall& call) { return SampleBernoulli(Generator(call), Argument(call, 0)); }

double Beta(const ZUN_functionCall& call) {
    const double a = Argument(call, 0);
    const double b = Argument(call, 1);
    return SampleBeta(Generator(call), a, b);
}

double Binomial(const ZUN_functionCall& call) {
    const int n = Trunc(Argument(call, 0));
    const double p = Argument(call, 1);
    return SampleBinomial(Generator(call), n, p);
}

double CustomPDF(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    const int points = count / 2;
    ArgumentValues values;
    GatherArguments(call, 0, count, values);
    if (points < 2) return kNaN;
    return SampleCustomPdf(Generator(call), points, values.Items(), values.Items() + points);
}

double Discrete(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    const int k = count / 2;
    ArgumentValues weights;
    GatherArguments(call, k, k, weights);
    double total = 0.0;
    for (int i = 0; i < k; ++i) total += weights[i];
    const double u = total * Generator(call).NextDouble();
    // Only the chosen value is evaluated; no weights at all read as NaN.
    return Argument(call, PickIndex(weights.Items(), k, u));
}

double Exponential(const ZUN_functionCall& call) { return SampleExponential(Generator(call), Argument(call, 0)); }

double Gamma(const ZUN_functionCall& call) {
    const double shape = Argument(call, 0);
    const double scale = Argument(call, 1);
    return SampleGamma(Generator(call), shape, scale);
}

double Lognormal(const ZUN_functionCall& call) {
    const double mu = Argument(call, 0);
    const double sigma = Argument(call, 1);
    return std::exp(mu + sigma * Generator(call).SampleNormal(0.0, 1.0));
}

double Metalog(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    ArgumentValues values;
    GatherArguments(call, 0, count, values);
    if (count < 3) return kNaN;
    if (call.context == nullptr) {
        ZUN_smallArray<double, 20> coefficients;
        FitMetalogArguments(values, coefficients);
        return DrawFitted(call, values, coefficients);
    }
    // The fit is kept per call node: refitted only when an argument value changed.
    auto* item = dynamic_cast<MetalogCacheItem*>(call.context->GetCacheItem(call.function));
    if (item == nullptr) {
        item = static_cast<MetalogCacheItem*>(
            call.context->SetCacheItem(call.function, std::make_unique<MetalogCacheItem>()));
    }
    if (!SameValues(item->arguments, values)) {
        item->arguments = values;
        FitMetalogArguments(values, item->coefficients);
    }
    return DrawFitted(call, values, item->coefficients);
}

double MetalogA(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    ArgumentValues values;
    GatherArguments(call, 0, count, values);
    if (count < 2) return kNaN;
    return MetalogSample(Generator(call), count - 2, values.Items() + 2, values[0], values[1]);
}

double Normal(const ZUN_functionCall& call) {
    const double mean = Argument(call, 0);
    const double sd = Argument(call, 1);
    return Generator(call).SampleNormal(mean, sd);
}

double Poisson(const ZUN_functionCall& call) { return SamplePoisson(Generator(call), Argument(call, 0)); }

double Steps(const ZUN_functionCall& call) {
    const int count = ArgumentCount(call);
    const int intervals = (count - 1) / 2;
    ArgumentValues values;
    GatherArguments(call, 0, count, values);
    if (intervals < 1) return kNaN;
    return SampleSteps(Generator(call), intervals + 1, values.Items(), values.Items() + intervals + 1);
}

double Triangular(const ZUN_functionCall& call) {
    const double min = Argument(call, 0);
    const double mode = Argument(call, 1);
    const double max = Argument(call, 2);
    return SampleTriangular(Generator(call), min, mode, max);
}

double TruncNormal(const ZUN_functionCall& call) {
    const double mean = Argument(call, 0);
    const double sd = Argument(call, 1);
    const double low = Argument(call, 2);
    if (ArgumentCount(call) < 4) return SampleTruncNormal(Generator(call), mean, sd, low);
    const double high = Argument(call, 3);
    return SampleTruncNormal2(Generator(call), mean, sd, low, high);
}

double Uniform(const ZUN_functionCall& call) {
    const double a = Argument(call, 0);
    const double b = Argument(call, 1);
    return Generator(call).NextDoubleRange(a, b);
}

double UniformInt(const ZUN_functionCall& call) {
    const int lo = Trunc(Argument(call, 0));
    const int hi = Trunc(Argument(call, 1));
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo + 1;
    // An empty range (hi < lo) gives lo without drawing; a range wider than
    // the generator's int draws can cover gives NaN.
    if (span <= 0) return lo;
    if (span > INT_MAX) return kNaN;
    return lo + Generator(call).NextInt(static_cast<int>(span));
}

double Weibull(const ZUN_functionCall& call) {
    const double scale = Argument(call, 0);
    const double shape = Argument(call, 1);
    return SampleWeibull(Generator(call), scale, shape);
}

}  // namespace libraryFunctions
