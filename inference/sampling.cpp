/*
 * Cuts the network into relevant components, turns each one into sampling records, and writes the
 * estimated beliefs back once sampling is done. Setup must run first: it fills the component list,
 * the records, the coordinate buffer and the generator that ColumnOf and the samplers use.
 * WriteResults then turns the accumulated counts or weights into beliefs and frees the records and
 * the list. One-node components are copied straight to their node in Setup and never get records.
 */
#include "inference/sampling.h"

#include <algorithm>

#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

const char* const ZUN_NO_USEFUL_SAMPLES_TEXT = "No useful samples have been generated for some of nodes.";

namespace {

// Flags of the split for every sampler: absorb roots, count propagated
// evidence and force evidence through deterministic tables; noisy-MAX
// nodes keep their full tables.
constexpr int kSamplingSplitFlags = ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC;
// Starting length of the coordinate buffer; Setup doubles it until the longest family fits, e.g. a
// node with 150 parents needs 151 slots, so 100 grows to 200.
constexpr int kInitialCoordinateRoom = 100;

ZUN_sampledComponent BuildRecords(const ZUN_rnet& component, bool counts) {
    ZUN_sampledComponent sampled;
    const int n = component.GetNumberOfNodes();
    sampled.records.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const ZUN_rnetNode& from = *component[i];
        ZUN_sampleRecord& record = sampled.records[static_cast<size_t>(i)];
        record.node = from.GetNode();
        record.table = from.GetTable();
        record.outcomes = from.GetNumberOfOutcomes();
        record.evidence = from.GetEvidence();
        record.parents.SetSize(from.GetNumberOfParents());
        // Parents become positions in the component's current order, so the component must be
        // sorted before this call; ColumnOf finds each parent's state through these positions.
        for (int p = 0; p < from.GetNumberOfParents(); ++p) record.parents[p] = component.IndexOf(from.GetParent(p));
        // Only the vector the run uses is sized, with one zero per outcome; the other stays empty.
        if (counts)
            record.counts.assign(static_cast<size_t>(record.outcomes), 0);
        else
            record.weights.assign(static_cast<size_t>(record.outcomes), 0.0);
    }
    return sampled;
}

}  // namespace

bool ZUN_samplingRun::Setup(ZUN_samplingOrder order, bool counts) {
    list_ = SplitIntoRelevantComponents(network_, kSamplingSplitFlags);
    // Returns before any record is built or any value is written.
    if (!list_) return false;
    // A component of one node holds that node's posterior already.
    for (int i = 0; i < list_->GetCount(); ++i) {
        ZUN_rnet& component = *list_->GetComponent(i);
        if (component.GetNumberOfNodes() != 1) continue;
        component[0]->CopyBeliefsToNode();
        list_->ReleaseComponent(i);
    }
    // The released one-node components are dropped here, so the loop below builds records only for
    // components with two or more nodes.
    list_->RemoveReleased();
    int longestFamily = kInitialCoordinateRoom;
    components_.reserve(static_cast<size_t>(list_->GetCount()));
    for (int i = 0; i < list_->GetCount(); ++i) {
        ZUN_rnet& component = *list_->GetComponent(i);
        if (order == ZUN_samplingOrder::kEvidenceFirst)
            component.SortEvidenceFirst();
        else
            component.SortTopologically();
        components_.push_back(BuildRecords(component, counts));
        for (const ZUN_sampleRecord& record : components_.back().records)
            while (longestFamily < record.parents.GetSize() + 1) longestFamily *= 2;
    }
    coordinates_.SetSize(longestFamily);
    network_.ReseedGenerator();
    generator_ = &network_.GetRandomGenerator();
    return true;
}

int ZUN_samplingRun::GetNumberOfSamples() const { return network_.GetNumberOfSamples(); }

int ZUN_samplingRun::ColumnOf(const ZUN_sampledComponent& component, const ZUN_sampleRecord& record) {
    const int parents = record.parents.GetSize();
    int* coordinates = coordinates_.Items();
    for (int p = 0; p < parents; ++p)
        coordinates[p] = component.records[static_cast<size_t>(record.parents[p])].state;
    // The node's own coordinate is set to 0, so the index lands on the first entry of the column.
    coordinates[parents] = 0;
    return record.table->CoordinatesToIndex(coordinates);
}

int ZUN_samplingRun::WriteResults(bool counts) {
    int result = 0;
    for (ZUN_sampledComponent& component : components_) {
        // A NaN total counts as a success, as any total that is not 0.
        const bool success = counts ? component.accepted != 0 : component.totalWeight != 0.0;
        if (!success) {
            // Only nodes with neither evidence nor propagated evidence lose their valid flag;
            // records without a node are skipped.
            for (const ZUN_sampleRecord& record : component.records)
                if (record.node != nullptr && !record.node->GetValue()->HasEvidenceOrPropagated())
                    record.node->GetValue()->ClearFlags(ZUN_VALUE_VALID);
            result = network_.Logger().LogError(ZUN_NO_USEFUL_SAMPLES, ZUN_NO_USEFUL_SAMPLES_TEXT, nullptr);
            continue;
        }
        for (const ZUN_sampleRecord& record : component.records) {
            if (record.node == nullptr) continue;
            ZUN_nodeVal& value = *record.node->GetValue();
            ZUN_doubleMatrix& beliefs = *value.GetMatrix();
            beliefs.SetSize(record.outcomes);
            for (int k = 0; k < record.outcomes; ++k)
                beliefs[k] = counts ? static_cast<double>(record.counts[static_cast<size_t>(k)]) / component.accepted
                                    : record.weights[static_cast<size_t>(k)] / component.totalWeight;
            value.SetFlags(ZUN_VALUE_VALID);
        }
        // A later success overwrites an earlier failure: components that fail and then succeed
        // give 0, while success then failure gives the error.
        result = 0;
    }
    components_.clear();
    // The records borrow tables owned by the list's components, so the records are cleared before
    // the list is freed.
    list_.reset();
    return result;
}

int FailSamplingOutOfMemory(ZUN_network& network) {
    network.InvalidateAllBeliefs();
    return network.Logger().LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
}
