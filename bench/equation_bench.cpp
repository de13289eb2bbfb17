// Equation networks: forward sampling of seeded linear-Gaussian networks of 50
// and 200 equation nodes (in-degree up to 3) at 10,000 samples, and the
// discretisation of a node with 3 parents of 5 intervals at 10,000 samples
// per configuration. Each is printed as a ratio to its floor, timed in the
// same run: a plain loop making the same ZUN_random draws and multiply-adds.
// The sampler's heap allocations in one update are counted at two sample
// counts (after an update at that count, which sizes the sample lists), so
// that any allocation per sample shows as a difference.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "defs/equation.h"
#include "network/network.h"
#include "network/node.h"

namespace {

std::atomic<long long> g_allocations{0};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

ZUN_equation& Eq(ZUN_network& net, int h) { return static_cast<ZUN_equation&>(*net.GetNode(h)->GetDefinition()); }

// Ek = 0.5 + sum c_j E_pj + Normal(0, 1), parents among the earlier nodes.
struct LinearGaussian {
    ZUN_network net;
    std::vector<std::vector<std::pair<int, double>>> parents;
};

void Build(LinearGaussian& model, int n, unsigned seed) {
    std::mt19937 rng(seed);
    model.net.SetRandomSeed(5);
    model.parents.assign(static_cast<size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        const std::string id = "E" + std::to_string(i);
        const int h = model.net.AddNode(ZUN_EQUATION, id.c_str());
        std::string text = id + " = 0.5";
        const int k = i == 0 ? 0 : static_cast<int>(rng() % 4);
        for (int j = 0; j < k; ++j) {
            const int p = static_cast<int>(rng() % static_cast<unsigned>(i));
            const double c = (rng() % 100) / 100.0 - 0.5;
            model.parents[static_cast<size_t>(i)].push_back({p, c});
            text += " + " + std::to_string(c) + "*E" + std::to_string(p);
        }
        Eq(model.net, h).SetEquation(text + " + Normal(0, 1)", nullptr, nullptr);
        Eq(model.net, h).SetBounds(-1e9, 1e9);
    }
}

void SamplingCase(int n) {
    LinearGaussian model;
    Build(model, n, 1);
    const int reps = 5, samples = model.net.GetNumberOfSamples();
    Clock::time_point start = Clock::now();
    for (int r = 0; r < reps; ++r) model.net.UpdateBeliefs();
    const double sampler = Seconds(start);

    ZUN_random generator(5);
    std::vector<double> value(static_cast<size_t>(n));
    double sink = 0;
    start = Clock::now();
    for (int r = 0; r < reps; ++r)
        for (int s = 0; s < samples; ++s) {
            for (int i = 0; i < n; ++i) {
                double x = 0.5;
                for (const auto& pc : model.parents[static_cast<size_t>(i)])
                    x += pc.second * value[static_cast<size_t>(pc.first)];
                value[static_cast<size_t>(i)] = x + generator.SampleNormal(0, 1);
            }
            sink += value.back();
        }
    const double floor = Seconds(start);

    long long counts[2];
    for (int k = 0; k < 2; ++k) {
        model.net.SetNumberOfSamples(samples * (k + 1));
        model.net.UpdateBeliefs();  // the sample lists grow to the new count once
        const long long before = g_allocations;
        model.net.UpdateBeliefs();
        counts[k] = g_allocations - before;
    }
    model.net.SetNumberOfSamples(samples);
    std::printf("sampling %3d nodes x %d samples: %.4f s, floor %.4f s, ratio %.2f; allocations %lld at %d samples, "
                "%lld at %d (%g)\n",
                n, samples, sampler / reps, floor / reps, sampler / floor, counts[0], samples, counts[1], 2 * samples,
                sink);
}

void DiscretisationCase() {
    ZUN_network net;
    net.SetRandomSeed(5);
    for (int i = 0; i < 3; ++i) {
        const std::string id = "P" + std::to_string(i);
        const int h = net.AddNode(ZUN_EQUATION, id.c_str());
        Eq(net, h).SetEquation(id + " = Normal(0, 1)", nullptr, nullptr);
        Eq(net, h).SetBounds(-5, 5);
        Eq(net, h).SetUniformDiscIntervals(5);
    }
    const int y = net.AddNode(ZUN_EQUATION, "Y");
    Eq(net, y).SetEquation("Y = 0.5*P0 - 0.3*P1 + 0.2*P2 + Normal(0, 1)", nullptr, nullptr);
    Eq(net, y).SetBounds(-10, 10);
    Eq(net, y).SetUniformDiscIntervals(5);
    const int samples = net.GetNumberOfDiscretizationSamples(), configurations = 125;
    Clock::time_point start = Clock::now();
    Eq(net, y).Discretize(false);
    const double discretise = Seconds(start);

    ZUN_random generator(5);
    double sink = 0;
    start = Clock::now();
    for (int c = 0; c < configurations; ++c)
        for (int s = 0; s < samples; ++s) {
            const double a = generator.NextDoubleRange(-1, 1), b = generator.NextDoubleRange(-1, 1);
            const double d = generator.NextDoubleRange(-1, 1);
            sink += 0.5 * a - 0.3 * b + 0.2 * d + generator.SampleNormal(0, 1);
        }
    const double floor = Seconds(start);
    std::printf("discretisation 3 parents x 5 intervals, %d samples per configuration: %.4f s, floor %.4f s, "
                "ratio %.2f (%g)\n",
                samples, discretise, floor, discretise / floor, sink);
}

}  // namespace

// The counting replacements hand malloc's blocks to free; GCC's check of
// matching new and delete does not know that they pair up.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main() {
    SamplingCase(50);
    SamplingCase(200);
    DiscretisationCase();
    return 0;
}
