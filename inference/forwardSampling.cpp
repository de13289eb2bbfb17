// The two forward samplers: logic sampling (id 1), which draws every node and
// rejects a sample at the first node that contradicts its evidence, and
// likelihood weighting (ids 3 and 5), which draws only the unobserved nodes
// and weighs each sample by the likelihood of the evidence. Samples of the
// components are interleaved on the network's one random stream: sample by
// sample, component by component in list order.
#include "core/random.h"
#include "inference/drivers.h"
#include "inference/sampling.h"
#include "network/network.h"

namespace {

// One sample of a component; counts it when no node contradicted its evidence.
void LogicSample(ZUN_samplingRun& run, ZUN_sampledComponent& component) {
    ZUN_random& random = run.Generator();
    for (ZUN_sampleRecord& record : component.records) {
        const int column = run.ColumnOf(component, record);
        record.state = DrawFromColumn(record.table->GetItems() + column, record.outcomes, random.NextDouble());
        if (record.evidence >= 0 && record.state != record.evidence) return;
    }
    ++component.accepted;
    for (ZUN_sampleRecord& record : component.records) ++record.counts[static_cast<size_t>(record.state)];
}

// One weighted sample of a component; a sample of weight 0 ends at once.
void WeightedSample(ZUN_samplingRun& run, ZUN_sampledComponent& component) {
    ZUN_random& random = run.Generator();
    double weight = 1.0;
    for (ZUN_sampleRecord& record : component.records) {
        const double* column = record.table->GetItems() + run.ColumnOf(component, record);
        if (record.evidence >= 0) {
            record.state = record.evidence;
            weight *= column[record.state];
            if (weight == 0.0) return;
        } else {
            record.state = DrawFromColumn(column, record.outcomes, random.NextDouble());
        }
    }
    component.totalWeight += weight;
    for (ZUN_sampleRecord& record : component.records) record.weights[static_cast<size_t>(record.state)] += weight;
}

template <class Sample>
int RunForwardSampler(ZUN_network& network, ZUN_samplingOrder order, bool counts, Sample sample) {
    return RunGuardedSampler(network, [&]() {
        ZUN_samplingRun run(network);
        if (!run.Setup(order, counts)) return 0;
        for (int i = 0; i < run.GetNumberOfSamples(); ++i)
            for (ZUN_sampledComponent& component : run.Components()) sample(run, component);
        return run.WriteResults(counts);
    });
}

}  // namespace

int UpdateBeliefsLogicSampling(ZUN_network& network) {
    return RunForwardSampler(network, ZUN_samplingOrder::kEvidenceFirst, true, LogicSample);
}

int UpdateBeliefsLikelihoodWeighting(ZUN_network& network) {
    return RunForwardSampler(network, ZUN_samplingOrder::kParentsFirst, false, WeightedSample);
}
