// Join trees of clustering with noisy-MAX decomposition off and at limits 2,
// 3 and 4, on a seeded two-layer network (60 binary causes; 200 noisy-MAX
// effects, each with 8 to 20 causes) and on the star of one noisy-MAX node
// with 20 binary parents. Printed per case: clique count, largest clique,
// total clique entries, build time (split and triangulation) and
// propagation time (potentials, collect, distribute, marginals). A tree that
// does not fit the default clique limit is reported as such.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/arrays.h"
#include "defs/noisyMax.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSplitFlags = ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC | ZUN_RNET_NOISY_DECOMPOSITION;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Binary causes with random priors; binary noisy-MAX effects over random
// cause sets, random parameters (unit rows last in each block) and leak.
void BuildTwoLayer(ZUN_network& net, int causes, int effects, int minParents, int maxParents, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(0.05, 0.95);
    std::vector<int> cause;
    for (int i = 0; i < causes; ++i) {
        const int h = net.AddNode(ZUN_CPT, ("C" + std::to_string(i)).c_str());
        const double p = uniform(random);
        net.GetNode(h)->GetDefinition()->SetDefinition(std::vector<double>{p, 1 - p});
        cause.push_back(h);
    }
    for (int e = 0; e < effects; ++e) {
        const int h = net.AddNode(ZUN_NOISY_MAX, ("E" + std::to_string(e)).c_str());
        const int count = minParents + static_cast<int>(random() % static_cast<unsigned>(maxParents - minParents + 1));
        std::vector<int> chosen = cause;
        std::shuffle(chosen.begin(), chosen.end(), random);
        chosen.resize(static_cast<size_t>(count));
        ZUN_doubleArray parameters;
        for (const int c : chosen) {
            net.AddArc(c, h);
            const double q = uniform(random);
            for (const double v : {q, 1 - q, 0.0, 1.0}) parameters.Add(v);
        }
        const double leak = uniform(random) * 0.1;
        parameters.Add(leak);
        parameters.Add(1 - leak);
        static_cast<ZUN_noisyMAX*>(net.GetNode(h)->GetDefinition())->SetParameters(parameters);
    }
}

void Report(const char* label, ZUN_network& net) {
    for (const int limit : {0, 2, 3, 4}) {
        net.EnableNoisyDecomp(limit != 0);
        net.SetNoisyDecompLimit(limit == 0 ? 4 : limit);
        auto start = Clock::now();
        std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, kSplitFlags);
        const std::vector<std::unique_ptr<ZUN_jtModel>> models = bench_support::ModelsOf(list.get());
        auto trees = bench_support::BuildTrees(models);
        const double build = Seconds(start);
        if (trees.empty() && !models.empty()) {
            // The sizes the triangulation reaches without a limit (no tables are made).
            bench_support::TreeSizes sizes;
            bool built = true;
            for (const auto& model : models) {
                ZUN_joinTree tree(*model);
                built = tree.BuildCliques(ZUN_UNLIMITED_CLIQUES) && built;
                sizes.cliques += tree.GetNumberOfCliques();
                for (int k = 0; k < tree.GetNumberOfCliques(); ++k)
                    sizes.largest = std::max(sizes.largest, static_cast<double>(tree.GetClique(k)->tableSize));
                sizes.total += static_cast<double>(tree.GetTotalTableSize());
            }
            const std::string name = limit == 0 ? "off" : "limit " + std::to_string(limit);
            if (built)
                std::printf("%-10s %-9s over the default clique limit (%.3f s); without a limit: cliques %.0f, "
                            "largest %.3g, total %.3g\n",
                            label, name.c_str(), build, sizes.cliques, sizes.largest, sizes.total);
            else
                std::printf("%-10s %-9s no join tree even without a limit (a clique would pass 30 members)\n",
                            label, name.c_str());
            continue;
        }
        const bench_support::TreeSizes sizes = bench_support::Measure(trees);
        start = Clock::now();
        bench_support::Propagate(trees);
        const double propagate = Seconds(start);
        std::printf("%-10s %-9s cliques %7.0f  largest %10.0f  total %12.0f  build %.4f s  propagate %.4f s\n",
                    label, limit == 0 ? "off" : ("limit " + std::to_string(limit)).c_str(), sizes.cliques,
                    sizes.largest, sizes.total, build, propagate);
    }
}

}  // namespace

int main() {
    ZUN_network twoLayer;
    BuildTwoLayer(twoLayer, 60, 200, 8, 20, 2026);
    Report("two-layer", twoLayer);
    ZUN_network star;
    BuildTwoLayer(star, 20, 1, 20, 20, 7);
    Report("star", star);
    return 0;
}
