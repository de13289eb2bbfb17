#include "inference/stepTables.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/arrays.h"

void ZUN_potentialTable::Fill(double value) { std::fill(buffer_.get(), buffer_.get() + size_, value); }

void ZUN_potentialTable::Release() {
    buffer_.reset();
    capacity_ = 0;
    size_ = 0;
    variableCount_ = 0;
}

void ResizePotentialTable(ZUN_potentialTable& table, int count, const int* variables, const int* stateCounts) {
    if (count < 0 || count > ZUN_MAX_TABLE_VARIABLES)
        throw std::invalid_argument("ResizePotentialTable: bad variable count");
    std::int64_t size = 1;
    for (int k = 0; k < count; ++k) {
        if (stateCounts[k] < 1 || !MulNoOverflow(size, stateCounts[k])) throw std::bad_alloc();
    }
    if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(double))
        throw std::bad_alloc();
    const std::size_t entries = static_cast<std::size_t>(size);
    if (entries > table.capacity_) {
        table.buffer_.reset();
        table.capacity_ = 0;
        table.buffer_.reset(new double[entries]);
        table.capacity_ = entries;
    }
    table.size_ = entries;
    table.variableCount_ = count;
    std::copy(variables, variables + count, table.variables_);
    std::copy(stateCounts, stateCounts + count, table.stateCounts_);
}

double SumPotentialTable(const ZUN_potentialTable& table) {
    const double* items = table.GetItems();
    double sum = 0.0;
    for (std::size_t i = 0, n = table.GetSize(); i < n; ++i) sum += items[i];
    return sum;
}

void ZUN_stepTable::AppendVariable(std::int64_t states, std::int64_t stride) {
    if (runCount > 0) {
        const int last = runCount - 1;
        // Linear across both: the next variable's stride continues the run.
        if (strides[last] * counts[last] == stride) {
            counts[last] *= states;
            return;
        }
        if (counts[last] == 1) {  // a one-state run carries no walk of its own
            counts[last] = states;
            strides[last] = stride;
            return;
        }
    }
    if (runCount == ZUN_MAX_STEP_RUNS) throw std::invalid_argument("ZUN_stepTable: too many runs");
    counts[runCount] = states;
    strides[runCount] = stride;
    ++runCount;
}

void BuildSubsetStepTable(const ZUN_potentialTable& larger, ZUN_stepTable& steps, const int* largerVariables,
                          int largerCount, const int* subsetVariables, int subsetCount) {
    steps.Clear();
    const int* states = larger.GetStateCounts();
    std::int64_t subsetStride = 1;
    int s = 0;
    for (int k = 0; k < largerCount; ++k) {
        if (s < subsetCount && subsetVariables[s] == largerVariables[k]) {
            steps.AppendVariable(states[k], subsetStride);
            subsetStride *= states[k];
            ++s;
        } else {
            steps.AppendVariable(states[k], 0);
        }
    }
    if (steps.runCount == 0) steps.AppendVariable(1, 0);  // no variable: one entry onto one entry
}

namespace {

// The innermost block of a walk: run 0 (n0 entries, smaller step s0), nested
// in runs 1 and 2 while the block is short, so that the per-block bookkeeping
// of the outer runs is paid rarely.
struct BlockShape {
    std::int64_t n0, s0, n1, s1, n2, s2;
    int firstOuter;
};

constexpr std::int64_t kFuseBelow = 64;

BlockShape ShapeOf(const ZUN_stepTable& steps) {
    BlockShape shape{steps.counts[0], steps.strides[0], 1, 0, 1, 0, 1};
    if (steps.runCount > 1 && shape.n0 < kFuseBelow) {
        shape.n1 = steps.counts[1];
        shape.s1 = steps.strides[1];
        shape.firstOuter = 2;
        if (steps.runCount > 2 && shape.n0 * shape.n1 < kFuseBelow) {
            shape.n2 = steps.counts[2];
            shape.s2 = steps.strides[2];
            shape.firstOuter = 3;
        }
    }
    return shape;
}

// Calls op.Run for every stretch of run 0: larger entries i .. i + n0 - 1
// against smaller entries j, j + s0, ...; the fused runs are plain loops, the
// outer runs advance j like an odometer. Kind tells s0 at compile time (0:
// the fastest variable is not in the smaller table; 1: it is its fastest
// variable too; 2: anything else), N0 the length of run 0 when it is 2, 3 or 4.
template <int Kind, int N0, class Op>
void WalkBlocks(const ZUN_stepTable& steps, std::size_t largerSize, const BlockShape& shape, const Op& op) {
    const std::int64_t n0 = N0 > 0 ? N0 : shape.n0;
    std::int64_t coordinates[ZUN_MAX_STEP_RUNS];
    for (int r = shape.firstOuter; r < steps.runCount; ++r) coordinates[r] = 0;
    const std::size_t blockSize = static_cast<std::size_t>(n0 * shape.n1 * shape.n2);
    std::int64_t j = steps.base;
    for (std::size_t i = 0; i < largerSize; i += blockSize) {
        std::size_t stretch = i;
        std::int64_t j2 = j;
        for (std::int64_t c2 = 0; c2 < shape.n2; ++c2, j2 += shape.s2) {
            std::int64_t j1 = j2;
            for (std::int64_t c1 = 0; c1 < shape.n1; ++c1, j1 += shape.s1, stretch += static_cast<std::size_t>(n0))
                op.template Run<Kind, N0>(stretch, j1, n0, shape.s0);
        }
        for (int r = shape.firstOuter; r < steps.runCount; ++r) {
            j += steps.strides[r];
            if (++coordinates[r] < steps.counts[r]) break;
            j -= steps.strides[r] * steps.counts[r];
            coordinates[r] = 0;
        }
    }
}

template <int Kind, class Op>
void WalkKind(const ZUN_stepTable& steps, std::size_t largerSize, const BlockShape& shape, const Op& op) {
    switch (shape.n0) {
        case 2: WalkBlocks<Kind, 2>(steps, largerSize, shape, op); break;
        case 3: WalkBlocks<Kind, 3>(steps, largerSize, shape, op); break;
        case 4: WalkBlocks<Kind, 4>(steps, largerSize, shape, op); break;
        default: WalkBlocks<Kind, 0>(steps, largerSize, shape, op); break;
    }
}

template <class Op>
void Walk(const ZUN_stepTable& steps, std::size_t largerSize, const Op& op) {
    if (steps.runCount == 0 || largerSize == 0) return;
    const BlockShape shape = ShapeOf(steps);
    if (shape.s0 == 0) {
        WalkKind<0>(steps, largerSize, shape, op);
    } else if (shape.s0 == 1) {
        WalkKind<1>(steps, largerSize, shape, op);
    } else {
        WalkKind<2>(steps, largerSize, shape, op);
    }
}

// The kernels, one stretch of run 0 at a time. The larger and the smaller
// table never overlap.

// Every larger entry combined with its smaller entry by Combine::Apply.
template <class Combine>
struct SpreadOp {
    double* larger;
    const double* smaller;
    template <int Kind, int N0>
    void Run(std::size_t i, std::int64_t j, std::int64_t n0, std::int64_t s0) const {
        double* __restrict out = larger + i;
        const double* __restrict in = smaller + j;
        if (Kind == 0) {
            const double value = *in;
            for (std::int64_t t = 0; t < n0; ++t) Combine::Apply(out[t], value);
        } else if (Kind == 1) {
            for (std::int64_t t = 0; t < n0; ++t) Combine::Apply(out[t], in[t]);
        } else {
            for (std::int64_t t = 0; t < n0; ++t) Combine::Apply(out[t], in[t * s0]);
        }
    }
};

struct Assign {
    static void Apply(double& out, double in) { out = in; }
};

struct MultiplyBy {
    static void Apply(double& out, double in) { out *= in; }
};

// Every larger entry, taken through weight, added to its smaller entry.
template <class Weight>
struct SumIntoOp {
    const double* larger;
    double* smaller;
    Weight weight;
    template <int Kind, int N0>
    void Run(std::size_t i, std::int64_t j, std::int64_t n0, std::int64_t s0) const {
        const double* __restrict in = larger + i;
        double* __restrict out = smaller + j;
        if (Kind == 0) {
            double sum = 0.0;
            for (std::int64_t t = 0; t < n0; ++t) sum += weight(in[t]);
            *out += sum;
        } else if (Kind == 1) {
            for (std::int64_t t = 0; t < n0; ++t) out[t] += weight(in[t]);
        } else {
            for (std::int64_t t = 0; t < n0; ++t) out[t * s0] += weight(in[t]);
        }
    }
};

struct Unweighted {
    double operator()(double x) const { return x; }
};

struct ScaledBy {
    double factor;
    double operator()(double x) const { return x * factor; }
};

// With GCC on x86-64 ELF targets the kernels are built twice, for the
// baseline instruction set and for AVX2 (twice the vector width), and the one
// the processor runs is picked when the program loads; everything they call
// is inlined into each build. The arithmetic is the same in both: AVX2 brings
// no fused multiply-add.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define ZUN_KERNEL_CLONES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define ZUN_KERNEL_CLONES
#endif

}  // namespace

ZUN_KERNEL_CLONES
void CopyThroughSteps(double* larger, std::size_t largerSize, const double* smaller, const ZUN_stepTable& steps) {
    Walk(steps, largerSize, SpreadOp<Assign>{larger, smaller});
}

ZUN_KERNEL_CLONES
void MultiplyThroughSteps(double* larger, std::size_t largerSize, const double* smaller, const ZUN_stepTable& steps) {
    Walk(steps, largerSize, SpreadOp<MultiplyBy>{larger, smaller});
}

ZUN_KERNEL_CLONES
void AddIntoSubsetTable(const double* larger, std::size_t largerSize, double* smaller, const ZUN_stepTable& steps) {
    Walk(steps, largerSize, SumIntoOp<Unweighted>{larger, smaller, Unweighted{}});
}

void CopyThroughSteps(ZUN_potentialTable& destination, const ZUN_potentialTable& source, const ZUN_stepTable& steps) {
    CopyThroughSteps(destination.GetItems(), destination.GetSize(), source.GetItems(), steps);
}

void MultiplyThroughSteps(ZUN_potentialTable& destination, const ZUN_potentialTable& source,
                          const ZUN_stepTable& steps) {
    MultiplyThroughSteps(destination.GetItems(), destination.GetSize(), source.GetItems(), steps);
}

void AddIntoSubsetTable(const ZUN_potentialTable& source, ZUN_potentialTable& destination,
                        const ZUN_stepTable& steps) {
    AddIntoSubsetTable(source.GetItems(), source.GetSize(), destination.GetItems(), steps);
}

ZUN_KERNEL_CLONES
void AddScaledIntoSubsetTable(const ZUN_potentialTable& source, ZUN_potentialTable& destination,
                              const ZUN_stepTable& steps, double divisor) {
    Walk(steps, source.GetSize(),
         SumIntoOp<ScaledBy>{source.GetItems(), destination.GetItems(), ScaledBy{1.0 / divisor}});
}

ZUN_KERNEL_CLONES
void DivideIntoRatios(double* __restrict ratios, const double* __restrict numerators, std::size_t size) {
    // Without a branch, so that the divisions run a vector at a time.
    for (std::size_t k = 0; k < size; ++k) {
        const bool live = ratios[k] != 0.0;
        const double divisor = live ? ratios[k] : 1.0;
        const double keep = live ? 1.0 : 0.0;
        ratios[k] = numerators[k] / divisor * keep;
    }
}
