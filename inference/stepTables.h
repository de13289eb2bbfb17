// Potential tables of the join tree and the step tables that map the entries
// of a larger table onto a smaller one, with the marginalisation and
// multiplication kernels that walk both tables linearly through them.
//
// Layout of a potential table: dense doubles over an ordered list of
// variables (component node indices), the FIRST variable varying fastest
// (the opposite of ZUN_doubleMatrix, whose last dimension is fastest).
//
// A step table describes a walk over every entry of the larger table, in
// memory order, as runs over consecutive variables: run r spans counts[r]
// positions, and each step along run r moves the index in the smaller table
// by strides[r] (0 for variables the smaller table does not have). Run 0 is
// the fastest. The walk starts at `base` in the smaller table. A step table
// with no run passes nothing; an empty subset is a single run with stride 0
// mapping everything onto one entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Most variables a potential table (and so a clique) can have.
constexpr int ZUN_MAX_TABLE_VARIABLES = 30;
// Most runs of a step table.
constexpr int ZUN_MAX_STEP_RUNS = ZUN_MAX_TABLE_VARIABLES + 1;
// Table operations over at least this many entries of the larger table are
// split into fixed pieces and shared among the threads.
constexpr std::size_t ZUN_kParallelTableEntries = std::size_t{1} << 20;

class ZUN_potentialTable {
public:
    ZUN_potentialTable() = default;
    ZUN_potentialTable(const ZUN_potentialTable&) = delete;
    ZUN_potentialTable& operator=(const ZUN_potentialTable&) = delete;
    ZUN_potentialTable(ZUN_potentialTable&&) noexcept = default;
    ZUN_potentialTable& operator=(ZUN_potentialTable&&) noexcept = default;

    const int* GetStateCounts() const { return stateCounts_; }
    // Number of entries (1 for a table without variables once resized, 0
    // before the first resize and after Release).
    std::size_t GetSize() const { return size_; }
    double* GetItems() { return items_; }
    const double* GetItems() const { return items_; }

    void Fill(double value);
    // Frees the buffer (or lets go of a borrowed one); the table has no
    // entries and no variables afterwards.
    void Release();
    // The table borrows capacity doubles at items (owned by someone else,
    // who keeps them until Release); resizes within them allocate nothing.
    void Borrow(double* items, std::size_t capacity);

private:
    friend void ResizePotentialTable(ZUN_potentialTable& table, int count, const int* variables,
                                     const int* stateCounts);

    std::unique_ptr<double[]> owned_;
    double* items_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    int variableCount_ = 0;
    int variables_[ZUN_MAX_TABLE_VARIABLES] = {};
    int stateCounts_[ZUN_MAX_TABLE_VARIABLES] = {};
};

struct ZUN_stepTable {
    int runCount = 0;
    std::int64_t base = 0;
    std::int64_t counts[ZUN_MAX_STEP_RUNS] = {};
    std::int64_t strides[ZUN_MAX_STEP_RUNS] = {};

    bool IsEmpty() const { return runCount == 0; }
    void Clear() {
        runCount = 0;
        base = 0;
    }
    // Appends one variable of the larger table with `states` states whose
    // step moves the smaller index by `stride`; merged into the previous run
    // when the walk stays linear across both. At most ZUN_MAX_STEP_RUNS runs.
    void AppendVariable(std::int64_t states, std::int64_t stride);
};

// Sets the variables and state counts (count <= ZUN_MAX_TABLE_VARIABLES) and
// sizes the buffer for their product; the contents are not kept. Throws
// std::bad_alloc when the entry count overflows or cannot be allocated, and
// std::invalid_argument for more than ZUN_MAX_TABLE_VARIABLES variables.
void ResizePotentialTable(ZUN_potentialTable& table, int count, const int* variables, const int* stateCounts);

// Entries of a table over count variables with these state counts; throws
// std::bad_alloc when the product overflows or could not be addressed, and
// std::invalid_argument for more than ZUN_MAX_TABLE_VARIABLES variables.
std::size_t PotentialTableEntries(int count, const int* stateCounts);

// Sum of all entries; 0.0 for a table without entries.
double SumPotentialTable(const ZUN_potentialTable& table);

// Step table from `larger` (whose variables are largerVariables, ascending)
// onto the table over subsetVariables (ascending, each one of largerVariables).
// The subset table's state counts are those of the larger table.
void BuildSubsetStepTable(const ZUN_potentialTable& larger, ZUN_stepTable& steps, const int* largerVariables,
                          int largerCount, const int* subsetVariables, int subsetCount);

// The kernels. Operations over at least 2^16 larger entries are shared among
// the threads in pieces fixed by the tables alone; the results are bit for
// bit those of a single thread. Subset step tables (BuildSubsetStepTable)
// are required by the summing kernels.
// `dest`/`source` of the Through forms is the larger table, the
// other the smaller one; steps map larger entries onto smaller ones.
// destination entry = the source entry it maps to.
void CopyThroughSteps(ZUN_potentialTable& destination, const ZUN_potentialTable& source, const ZUN_stepTable& steps);
// destination entry *= the source entry it maps to.
void MultiplyThroughSteps(ZUN_potentialTable& destination, const ZUN_potentialTable& source,
                          const ZUN_stepTable& steps);
// Each source entry is added to the destination entry it maps to.
void AddIntoSubsetTable(const ZUN_potentialTable& source, ZUN_potentialTable& destination,
                        const ZUN_stepTable& steps);
// The same with every source entry multiplied by 1 / divisor.
void AddScaledIntoSubsetTable(const ZUN_potentialTable& source, ZUN_potentialTable& destination,
                              const ZUN_stepTable& steps, double divisor);

// Raw forms over plain buffers (the larger buffer has largerSize entries),
// used where the smaller side is not a potential table, such as a node's
// conditional table read at the evidence.
void CopyThroughSteps(double* larger, std::size_t largerSize, const double* smaller, const ZUN_stepTable& steps);
void MultiplyThroughSteps(double* larger, std::size_t largerSize, const double* smaller, const ZUN_stepTable& steps);
void AddIntoSubsetTable(const double* larger, std::size_t largerSize, double* smaller, const ZUN_stepTable& steps);
// The product of count factors in one pass over the larger table: entry =
// smaller[0] through steps[0], times smaller[1] through steps[1], and so on
// (the same products, in the same order, as a copy and count - 1
// multiplications). Nothing when count is 0.
void MultiplyFamiliesThroughSteps(double* larger, std::size_t largerSize, const double* const* smaller,
                                  const ZUN_stepTable* const* steps, int count);

// ratios[k] = numerators[k] / ratios[k], and 0 where ratios[k] is 0 (the
// numerators are finite). The two buffers do not overlap.
void DivideIntoRatios(double* ratios, const double* numerators, std::size_t size);
