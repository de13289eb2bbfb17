// The two importance samplers over the forward-sampling records:
//  - adaptive importance sampling (id 4) draws every unobserved node from an
//    importance table that starts as its conditional table and is
//    re-estimated every 100 samples from the weights gathered so far;
//  - evidence importance sampling (id 6) first walks back from every observed
//    node, drawing its unassigned parents from the normalised likelihood of
//    its state, then completes the sample forwards; the weight gathers the
//    likelihood terms the walk did not account for.
#include <vector>

#include "core/random.h"
#include "inference/drivers.h"
#include "inference/sampling.h"
#include "network/network.h"

namespace {

constexpr int kReestimationInterval = 100;
constexpr int kWalkedMark = 20;

// ---- Adaptive importance sampling ----

void CreateImportanceTables(ZUN_samplingRun& run) {
    for (ZUN_sampledComponent& component : run.Components())
        for (ZUN_sampleRecord& record : component.records) {
            record.importance = std::make_unique<ZUN_doubleMatrix>(*record.table);
            record.learned = std::make_unique<ZUN_doubleMatrix>(*record.table);
            record.learned->FillWith(0.0);
        }
}

// Each importance column becomes the mean of the normalised learned column
// and the conditional column; the learned table keeps its normalised values.
void Reestimate(ZUN_sampledComponent& component) {
    for (ZUN_sampleRecord& record : component.records) {
        record.learned->Normalize();
        record.importance->Sum(*record.learned, *record.table);
        record.importance->Normalize();
    }
}

// One sample of a component; true when it was recorded.
bool AdaptiveSample(ZUN_samplingRun& run, ZUN_sampledComponent& component) {
    ZUN_random& random = run.Generator();
    double e = 1.0, r = 1.0;
    for (ZUN_sampleRecord& record : component.records) {
        const int c = run.ColumnOf(component, record);
        const double* p = record.table->GetItems() + c;
        if (record.evidence >= 0) {
            record.state = record.evidence;
            e *= p[record.state];
            if (e == 0.0) return false;
            continue;
        }
        const double* q = record.importance->GetItems() + c;
        record.state = DrawFromColumn(q, record.outcomes, random.NextDouble());
        if (q[record.state] != 0.0) r *= p[record.state] / q[record.state];
        if (r == 0.0) return false;
    }
    const double w = e * r;
    component.totalWeight += w;
    for (ZUN_sampleRecord& record : component.records) {
        record.weights[static_cast<size_t>(record.state)] += w;
        (*record.learned)[run.ColumnOf(component, record) + record.state] += w;
    }
    return true;
}

// ---- Evidence importance sampling ----

// Working buffers of the backward walk, reused for every walked node.
struct WalkBuffers {
    std::vector<double> subTable;
    std::vector<int> unassigned;  // parent indices (in parent order) without a state
};

// Walks back from the observed record j; false when the sample's weight became 0.
bool WalkBack(ZUN_samplingRun& run, ZUN_sampledComponent& component, int j, double& weight, WalkBuffers& buffers) {
    ZUN_random& random = run.Generator();
    ZUN_intArray& coordinates = run.Coordinates();
    for (ZUN_sampleRecord* x = &component.records[static_cast<size_t>(j)];;) {
        const int parents = x->parents.GetSize();
        // A walk also ends at a node left without a state (a draw whose
        // running sum never exceeded u, which only rounding can cause): its
        // likelihood has no state to be read at.
        if (x->mark == kWalkedMark || parents == 0 || x->state < 0) return true;
        buffers.unassigned.clear();
        for (int k = 0; k < parents; ++k) {
            coordinates[k] = component.records[static_cast<size_t>(x->parents[k])].state;
            if (coordinates[k] < 0) buffers.unassigned.push_back(k);
        }
        if (!buffers.unassigned.empty()) {
            x->mark = kWalkedMark;
            coordinates[parents] = x->state;
            // The slice of x's table at its state and the assigned parents'
            // states, over the unassigned parents in parent order (the last fastest).
            int size = 1;
            for (const int k : buffers.unassigned)
                size *= component.records[static_cast<size_t>(x->parents[k])].outcomes;
            buffers.subTable.resize(static_cast<size_t>(size));
            double s = 0.0;
            for (int f = 0; f < size; ++f) {
                for (int i = static_cast<int>(buffers.unassigned.size()) - 1, rest = f; i >= 0; --i) {
                    const int k = buffers.unassigned[static_cast<size_t>(i)];
                    const int m = component.records[static_cast<size_t>(x->parents[k])].outcomes;
                    coordinates[k] = rest % m;
                    rest /= m;
                }
                const double v = (*x->table)[x->table->CoordinatesToIndex(coordinates.Items())];
                buffers.subTable[static_cast<size_t>(f)] = v;
                s += v;
            }
            if (s != 0.0)
                for (double& v : buffers.subTable) v /= s;
            weight *= s;
            if (weight == 0.0) return false;
            // The first entry at which the running sum exceeds u; when it
            // never does, no parent is assigned.
            const double u = random.NextDouble();
            double sum = 0.0;
            int f = 0;
            while (f < size && !((sum += buffers.subTable[static_cast<size_t>(f)]) > u)) ++f;
            if (f < size) {
                for (int i = static_cast<int>(buffers.unassigned.size()) - 1, rest = f; i >= 0; --i) {
                    const int k = buffers.unassigned[static_cast<size_t>(i)];
                    ZUN_sampleRecord& parent = component.records[static_cast<size_t>(x->parents[k])];
                    parent.state = rest % parent.outcomes;
                    rest /= parent.outcomes;
                }
            }
        }
        x = &component.records[static_cast<size_t>(x->parents[0])];
    }
}

void EvidenceSample(ZUN_samplingRun& run, ZUN_sampledComponent& component, WalkBuffers& buffers) {
    for (ZUN_sampleRecord& record : component.records) {
        record.state = record.evidence;
        record.mark = 0;
    }
    double weight = 1.0;
    for (int j = 0; j < static_cast<int>(component.records.size()); ++j) {
        const ZUN_sampleRecord& record = component.records[static_cast<size_t>(j)];
        if (record.evidence < 0 || record.parents.GetSize() == 0) continue;
        if (!WalkBack(run, component, j, weight, buffers)) return;
    }
    ZUN_random& random = run.Generator();
    for (ZUN_sampleRecord& record : component.records) {
        const double* p = record.table->GetItems() + run.ColumnOf(component, record);
        if (record.state < 0) {
            record.state = DrawFromColumn(p, record.outcomes, random.NextDouble());
        } else if (record.mark != kWalkedMark) {
            weight *= p[record.state];
            if (weight == 0.0) return;
        }
    }
    component.totalWeight += weight;
    for (ZUN_sampleRecord& record : component.records) record.weights[static_cast<size_t>(record.state)] += weight;
}

}  // namespace

int UpdateBeliefsAdaptiveImportance(ZUN_network& network) {
    return RunGuardedSampler(network, [&]() {
        ZUN_samplingRun run(network);
        if (!run.Setup(ZUN_samplingOrder::kParentsFirst, false)) return 0;
        CreateImportanceTables(run);
        for (int i = 0; i < run.GetNumberOfSamples(); ++i) {
            const bool reestimate = i != 0 && i % kReestimationInterval == 0;
            for (ZUN_sampledComponent& component : run.Components())
                if (AdaptiveSample(run, component) && reestimate) Reestimate(component);
        }
        return run.WriteResults(false);
    });
}

int UpdateBeliefsEvidenceImportance(ZUN_network& network) {
    return RunGuardedSampler(network, [&]() {
        ZUN_samplingRun run(network);
        if (!run.Setup(ZUN_samplingOrder::kParentsFirst, false)) return 0;
        WalkBuffers buffers;
        for (ZUN_sampledComponent& component : run.Components())
            for (int i = 0; i < run.GetNumberOfSamples(); ++i) EvidenceSample(run, component, buffers);
        return run.WriteResults(false);
    });
}
