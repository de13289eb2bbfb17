// What the forward samplers share (logic sampling, likelihood weighting and
// the two importance samplers of ids 4 and 6): the network cut into its
// relevant components, one sampling record per component node in the
// sampler's order, the family coordinate buffer, the draw from a table
// column and the writing of the estimated beliefs.
//
// A run owns the component list for its whole length: the records borrow the
// components' tables (owned slices after evidence absorption included).
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "inference/relevance.h"

class ZUN_network;
class ZUN_node;
class ZUN_random;

// The message of a component (or, for the per-component sampler, an engine)
// that produced no usable sample.
extern const char* const ZUN_NO_USEFUL_SAMPLES_TEXT;

// One node of a component as a sampler sees it.
struct ZUN_sampleRecord {
    int mark = 0;
    // Outcome in the current sample; -1 while unassigned (id 6).
    int state = -1;
    // Id 1: accepted samples per outcome.
    std::vector<int> counts;
    // Ids 3 to 6: summed sample weight per outcome.
    std::vector<double> weights;
    // Id 4: the importance table and the weights learned per family configuration.
    std::unique_ptr<ZUN_doubleMatrix> importance;
    std::unique_ptr<ZUN_doubleMatrix> learned;
    // Null for a record that stands for no network node (virtual evidence).
    ZUN_node* node = nullptr;
    int outcomes = 0;
    // Parents first, own outcomes last; borrowed from the component.
    const ZUN_doubleMatrix* table = nullptr;
    // Observed outcome, -1 when none.
    int evidence = -1;
    // Positions of the parents in the component's sampling order.
    ZUN_intArray parents;
};

struct ZUN_sampledComponent {
    std::vector<ZUN_sampleRecord> records;
    int accepted = 0;          // id 1
    double totalWeight = 0.0;  // ids 3 to 6
};

enum class ZUN_samplingOrder { kEvidenceFirst, kParentsFirst };

class ZUN_samplingRun {
public:
    explicit ZUN_samplingRun(ZUN_network& network) : network_(network) {}
    ZUN_samplingRun(const ZUN_samplingRun&) = delete;
    ZUN_samplingRun& operator=(const ZUN_samplingRun&) = delete;

    // Splits the network (flags 3), writes the exact beliefs of one-node
    // components, builds the records of the others in the given order with
    // zeroed counts or weights, re-seeds and fetches the generator. False
    // when the split gave no list (nothing to do, no value touched).
    // Exceptions of the split and of allocation pass on.
    bool Setup(ZUN_samplingOrder order, bool counts);

    std::vector<ZUN_sampledComponent>& Components() { return components_; }
    ZUN_random& Generator() { return *generator_; }
    int GetNumberOfSamples() const;

    // Flat index of the column of the record's table (or of a table of the
    // same shape) under the current states of its parents.
    int ColumnOf(const ZUN_sampledComponent& component, const ZUN_sampleRecord& record);
    // The coordinate buffer, at least as long as the longest family.
    ZUN_intArray& Coordinates() { return coordinates_; }

    // Beliefs of every component from its counts (id 1) or weights, the
    // failing components logged; the status of the last component (0 or ZUN_NO_USEFUL_SAMPLES).
    int WriteResults(bool counts);

private:
    ZUN_network& network_;
    std::unique_ptr<ZUN_rnetList> list_;
    std::vector<ZUN_sampledComponent> components_;
    ZUN_intArray coordinates_;
    ZUN_random* generator_ = nullptr;
};

// The outcome drawn from a column of a table: the first outcome at which
// the running sum of the column becomes strictly greater than u, else the
// last outcome.
inline int DrawFromColumn(const double* column, int outcomes, double u) {
    double sum = 0.0;
    for (int k = 0; k < outcomes; ++k) {
        sum += column[k];
        if (sum > u) return k;
    }
    return outcomes - 1;
}

// Marks the values without evidence not valid and logs ZUN_OUT_OF_MEMORY; ZUN_OUT_OF_MEMORY.
int FailSamplingOutOfMemory(ZUN_network& network);

// Runs a sampling driver body: an allocation failure leaves every value
// without evidence not valid and gives ZUN_OUT_OF_MEMORY with its message.
template <class Body>
int RunGuardedSampler(ZUN_network& network, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return FailSamplingOutOfMemory(network);
    }
}
