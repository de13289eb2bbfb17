// Ten-fold cross validation of the naive Bayes and TAN classifiers on
// soybean, vote and the 10,000-record alarm sample (class BP): the accuracy
// (correct predictions over tested records), the number of records tested,
// and the processor time of the cross validation as a multiple of one
// counting pass over the same data set (for every record and variable, 1
// added to that variable's count of the cell's state), measured in the same
// run. Missing tokens are read as states (the token given never occurs), and
// each fold's tables come from EM with uniform start tables and equivalent
// sample size 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "core/logger.h"
#include "learning/data/dataMatch.h"
#include "bench/learning_support.h"
#include "learning/data/dataset.h"
#include "learning/data/datasetFiles.h"
#include "learning/data/em.h"
#include "learning/structure/naiveBayes.h"
#include "learning/structure/tan.h"
#include "learning/structure/validator.h"
#include "network/network.h"

namespace {

struct Sample {
    ZUN_dataset data;
    double yardstick = 0.0;  // seconds of one counting pass
    bool ok = false;

    explicit Sample(const char* file) {
        ZUN_datasetReadOptions options;
        options.missingToken = "\x01never";
        std::string error;
        ok = data.ReadFile(std::string(VELOM_SHARED_DATA_DIR) + "/datasets/" + file, &options, &error) == 0;
        if (!ok) return;
        learning_bench::NameIntegerStates(data);
        yardstick = learning_bench::CountingPassSeconds(data);
    }
};

template <typename Learner>
void CrossValidate(benchmark::State& state, const char* file, const char* classId) {
    Sample sample(file);
    if (!sample.ok) {
        state.SkipWithError("data set not found");
        return;
    }
    double accuracy = 0.0, tested = 0.0, seconds = 0.0;
    for (auto _ : state) {
        ZUN_network net;
        Learner learner;
        learner.classVariableId = classId;
        if constexpr (std::is_same_v<Learner, ZUN_tan>) learner.randSeed = 1;  // a fixed root draw
        if (learner.Learn(sample.data, net, nullptr, nullptr) != 0) {
            state.SkipWithError(net.Logger().GetLastErrorMessage());
            return;
        }
        // The learner's repairs of ids and cells, made again on a copy that the matching pairs with the nodes.
        ZUN_dataset data(sample.data);
        ZUN_network scratch;
        data.CreateNetworkNodes(scratch);
        std::vector<ZUN_dataMatch> matching;
        std::string error;
        const int classNode = net.FindNode(data.GetVariableId(data.FindVariable(classId)).c_str());
        if (data.MatchNetwork(net, matching, error) != 0 || classNode < 0) {
            state.SkipWithError("matching failed");
            return;
        }
        ZUN_em em;
        em.SetUniformizeParameters(true);
        ZUN_validator validator(data, net, matching);
        validator.AddClassNode(classNode);
        const std::clock_t start = std::clock();
        const int status = validator.KFold(em, 10, 1, nullptr);
        seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        if (status != 0) {
            state.SkipWithError("cross validation failed");
            return;
        }
        std::vector<std::vector<int>> matrix;
        validator.GetConfusionMatrix(classNode, matrix);
        double correct = 0.0;
        tested = 0.0;
        for (size_t a = 0; a < matrix.size(); ++a)
            for (size_t p = 0; p < matrix[a].size(); ++p) {
                tested += matrix[a][p];
                if (a == p) correct += matrix[a][p];
            }
        accuracy = correct / tested;
    }
    state.counters["accuracy"] = accuracy;
    state.counters["tested"] = tested;
    state.counters["passes"] = seconds / static_cast<double>(state.iterations()) / sample.yardstick;
    state.counters["yardstick_ms"] = sample.yardstick * 1e3;
}

void NaiveBayesSoybean(benchmark::State& state) { CrossValidate<ZUN_naiveBayes>(state, "soybean.csv", "class"); }
void NaiveBayesVote(benchmark::State& state) { CrossValidate<ZUN_naiveBayes>(state, "vote.csv", "Class"); }
void NaiveBayesAlarm(benchmark::State& state) { CrossValidate<ZUN_naiveBayes>(state, "alarm_agrum_10k.csv", "BP"); }
void TanSoybean(benchmark::State& state) { CrossValidate<ZUN_tan>(state, "soybean.csv", "class"); }
void TanVote(benchmark::State& state) { CrossValidate<ZUN_tan>(state, "vote.csv", "Class"); }
void TanAlarm(benchmark::State& state) { CrossValidate<ZUN_tan>(state, "alarm_agrum_10k.csv", "BP"); }

BENCHMARK(NaiveBayesSoybean)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NaiveBayesVote)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NaiveBayesAlarm)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TanSoybean)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TanVote)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TanAlarm)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
