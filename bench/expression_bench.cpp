// The expression trees' everyday operations - parsing, evaluating, copying
// with deleting, and writing back - on a few ordinary formulas and on a flat
// sum of 300,000 terms. The argument picks the formula from kFormulas.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "expr/evalContext.h"
#include "expr/expression.h"
#include "expr/parser.h"

namespace {

// Builds "term1+term2+...+termN" by appending one "+" term per index; Sum("x", 3) gives
// "x1+x2+x3", and an empty term turns it into a flat sum of integer constants, Sum("", 3) giving
// "1+2+3".
std::string Sum(const char* term, int terms) {
    std::string text = std::string(term) + "1";
    for (int i = 2; i <= terms; ++i) text += "+" + std::string(term) + std::to_string(i);
    return text;
}

// Each benchmark picks its formula by index state.range(0), which Formulas runs over 0 to 4, so
// the 300,000-term sum is index 4 and a new entry needs that range widened.
const std::string kFormulas[] = {
    "a*b+c",
    "Normal(mu, s)*x+Exp(-y^2/2)",
    Sum("x", 30),
    "If(a > b, Max(a, c, 2*b), a-c) + (c < 0.5 ? b^2 : -c/2)",
    Sum("", 300000),
};

// Parses the chosen formula outside the timed loop and aborts the whole process on failure, so no
// benchmark ever times a null tree; the parser's message is collected but not printed.
std::unique_ptr<ZUN_expression> Parsed(const benchmark::State& state) {
    std::string message;
    std::unique_ptr<ZUN_expression> tree = ParseExpression(kFormulas[state.range(0)].c_str(), nullptr, &message);
    if (!tree) std::abort();
    return tree;
}

// Every variable of the tree gets a slot, with values 0.25, 0.5, 0.75, ...
class Context {
public:
    // The generator is attached and all 37 names (7 plain, x1 to x30) added and valued before
    // BindExpression runs, so binding happens last; every formula's variables are among these
    // names.
    explicit Context(ZUN_expression& tree) : context_(0), generator_(12345) {
        context_.SetGenerator(&generator_);
        for (const char* name : {"a", "b", "c", "mu", "s", "x", "y"}) context_.AddVariable(name);
        for (int i = 1; i <= 30; ++i) context_.AddVariable("x" + std::to_string(i));
        std::vector<double>& values = context_.GetValues();
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.25 * static_cast<double>(i + 1);
        BindExpression(tree, context_);
    }
    ZUN_evalContext* Get() { return &context_; }

private:
    ZUN_evalContext context_;
    ZUN_random generator_;
};

// Times parsing alone with no message buffer; each new tree is destroyed when the iteration ends,
// so its freeing falls inside the measured time.
void BM_Parse(benchmark::State& state) {
    const char* text = kFormulas[state.range(0)].c_str();
    for (auto _ : state) {
        std::unique_ptr<ZUN_expression> tree = ParseExpression(text, nullptr, nullptr);
        benchmark::DoNotOptimize(tree.get());
    }
}

// Parsing and binding happen once before the loop, so only EvaluateArgument is timed.
void BM_Evaluate(benchmark::State& state) {
    const std::unique_ptr<ZUN_expression> tree = Parsed(state);
    Context context(*tree);
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateArgument(tree.get(), context.Get()));
}

// Each iteration copies the tree and frees the copy as it leaves scope, so copying and deleting
// are timed together.
void BM_CloneDelete(benchmark::State& state) {
    const std::unique_ptr<ZUN_expression> tree = Parsed(state);
    for (auto _ : state) {
        std::unique_ptr<ZUN_expression> copy(tree->Clone());
        benchmark::DoNotOptimize(copy.get());
    }
}

// The same string object is handed to WriteExpression on every iteration.
void BM_Write(benchmark::State& state) {
    const std::unique_ptr<ZUN_expression> tree = Parsed(state);
    std::string text;
    for (auto _ : state) {
        WriteExpression(*tree, text);
        benchmark::DoNotOptimize(text.data());
    }
}

// Registers arguments 0, 1, 2, 3 and 4, one run per entry of kFormulas.
void Formulas(benchmark::internal::Benchmark* benchmark) { benchmark->DenseRange(0, 4); }

BENCHMARK(BM_Parse)->Apply(Formulas);
BENCHMARK(BM_Evaluate)->Apply(Formulas);
BENCHMARK(BM_CloneDelete)->Apply(Formulas);
BENCHMARK(BM_Write)->Apply(Formulas);

}  // namespace

BENCHMARK_MAIN();
