// Throughput of the probability-table hot loops on tables of 2^20 entries,
// beside a plain loop that sums as many doubles (the baseline). Every
// benchmark reports table entries per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/doubleMatrix.h"

namespace {

constexpr int kEntries = 1 << 20;

ZUN_intArray Sizes(std::initializer_list<int> sizes) {
    ZUN_intArray a;
    for (int s : sizes) a.Add(s);
    return a;
}

ZUN_intArray BinarySizes(int dimensions) {
    ZUN_intArray a;
    for (int i = 0; i < dimensions; ++i) a.Add(2);
    return a;
}

ZUN_doubleMatrix Filled(const ZUN_intArray& sizes) {
    ZUN_doubleMatrix m(sizes);
    for (int i = 0; i < m.GetSize(); ++i) m[i] = 0.5 + (i % 97) * 0.01;
    return m;
}

ZUN_doubleArray Weights(int n) {
    ZUN_doubleArray w;
    for (int i = 0; i < n; ++i) w.Add(0.25 + i * 0.125);
    return w;
}

void BM_BaselineSum(benchmark::State& state) {
    const std::vector<double> values(kEntries, 0.75);
    for (auto _ : state) {
        double sum = 0.0;
        for (double v : values) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_BaselineSum);

// Sums out one of five dimensions of 16 states: 0 is the outermost, 4 the
// contiguous last one.
void BM_SumOutDimension(benchmark::State& state) {
    const ZUN_doubleMatrix m = Filled(Sizes({16, 16, 16, 16, 16}));
    const int dimension = static_cast<int>(state.range(0));
    const ZUN_doubleArray weights = Weights(16);
    ZUN_doubleMatrix out;
    for (auto _ : state) {
        m.SumOutDimensionTo(dimension, weights, out);
        benchmark::DoNotOptimize(out.GetItems());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SumOutDimension)->Arg(0)->Arg(2)->Arg(4);

// 20 binary dimensions; fixes the state of dimension range(0) (half the table kept)
// or, with -1, of dimensions 3, 10 and 19 (an eighth kept).
void BM_SelectStates(benchmark::State& state) {
    const ZUN_doubleMatrix m = Filled(BinarySizes(20));
    ZUN_intArray states;
    for (int i = 0; i < 20; ++i) states.Add(-1);
    if (state.range(0) >= 0) {
        states[static_cast<int>(state.range(0))] = 1;
    } else {
        states[3] = 1;
        states[10] = 0;
        states[19] = 1;
    }
    ZUN_doubleMatrix out;
    for (auto _ : state) {
        m.SelectStates(states, out);
        benchmark::DoNotOptimize(out.GetItems());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SelectStates)->Arg(0)->Arg(10)->Arg(19)->Arg(-1);

void BM_MultiplyByStateWeights(benchmark::State& state) {
    ZUN_doubleMatrix m = Filled(Sizes({1 << 16, 16}));
    ZUN_doubleArray weights = Weights(16);
    for (double& w : weights) w = 1.0;  // keeps the values bounded over iterations
    for (auto _ : state) {
        m.MultiplyByStateWeights(weights);
        benchmark::DoNotOptimize(m.GetItems());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_MultiplyByStateWeights);

void BM_ElementWiseSum(benchmark::State& state) {
    const ZUN_doubleMatrix a = Filled(Sizes({1 << 10, 1 << 10}));
    const ZUN_doubleMatrix b = Filled(Sizes({1 << 10, 1 << 10}));
    ZUN_doubleMatrix out(Sizes({1 << 10, 1 << 10}));
    for (auto _ : state) {
        out.Sum(a, b);
        benchmark::DoNotOptimize(out.GetItems());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ElementWiseSum);

// Sum over the middle dimension of the product with a factor lying along the
// middle and last dimensions.
void BM_SumOutProduct(benchmark::State& state) {
    const ZUN_doubleMatrix m = Filled(Sizes({64, 128, 128}));
    const ZUN_doubleMatrix factor = Filled(Sizes({128, 128}));
    const ZUN_intArray map = Sizes({1, 2});
    for (auto _ : state) {
        state.PauseTiming();  // the operation works in place: time it on a fresh copy
        ZUN_doubleMatrix work = m;
        state.ResumeTiming();
        work.SumOutProduct(1, factor, map);
        benchmark::DoNotOptimize(work.GetItems());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SumOutProduct);

// A cursor walk over 20 binary dimensions, reading the element at each step;
// range(0) = 1 locks dimension 10 (half the table visited).
void BM_CursorWalk(benchmark::State& state) {
    const ZUN_doubleMatrix m = Filled(BinarySizes(20));
    const bool locked = state.range(0) != 0;
    for (auto _ : state) {
        ZUN_matrixCursor cursor(m);
        if (locked) cursor.LockDimension(10, 1);
        cursor.SetCoordinatesIndex(m);
        double sum = 0.0;
        do {
            sum += m[cursor.GetIndex()];
        } while (cursor.Next(m) == 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (locked ? kEntries / 2 : kEntries));
}
BENCHMARK(BM_CursorWalk)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
