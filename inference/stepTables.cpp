#include "inference/stepTables.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/arrays.h"

void ZUN_potentialTable::Fill(double value) { std::fill(items_, items_ + size_, value); }

void ZUN_potentialTable::Release() {
    owned_.reset();
    items_ = nullptr;
    capacity_ = 0;
    size_ = 0;
    variableCount_ = 0;
}

void ZUN_potentialTable::Borrow(double* items, std::size_t capacity) {
    owned_.reset();
    items_ = items;
    capacity_ = capacity;
}

std::size_t PotentialTableEntries(int count, const int* stateCounts) {
    if (count < 0 || count > ZUN_MAX_TABLE_VARIABLES)
        throw std::invalid_argument("ResizePotentialTable: bad variable count");
    std::int64_t size = 1;
    for (int k = 0; k < count; ++k) {
        if (stateCounts[k] < 1 || !MulNoOverflow(size, stateCounts[k])) throw std::bad_alloc();
    }
    if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(double))
        throw std::bad_alloc();
    return static_cast<std::size_t>(size);
}

void ResizePotentialTable(ZUN_potentialTable& table, int count, const int* variables, const int* stateCounts) {
    const std::size_t entries = PotentialTableEntries(count, stateCounts);
    if (entries > table.capacity_) {
        table.owned_.reset();
        table.items_ = nullptr;
        table.capacity_ = 0;
        table.owned_.reset(new double[entries]);
        table.items_ = table.owned_.get();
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

// Calls op.Run for every stretch of run 0 in the blocks firstBlock ..
// lastBlock - 1: larger entries i .. i + n0 - 1 against smaller entries j,
// j + s0, ...; the fused runs are plain loops, the outer runs advance j like
// an odometer. Kind tells s0 at compile time (0: the fastest variable is not
// in the smaller table; 1: it is its fastest variable too; 2: anything else),
// N0 the length of run 0 when it is 2, 3 or 4.
template <int Kind, int N0, class Op>
void WalkBlocks(const ZUN_stepTable& steps, std::size_t firstBlock, std::size_t lastBlock, const BlockShape& shape,
                const Op& op) {
    const std::int64_t n0 = N0 > 0 ? N0 : shape.n0;
    const std::size_t blockSize = static_cast<std::size_t>(n0 * shape.n1 * shape.n2);
    std::int64_t coordinates[ZUN_MAX_STEP_RUNS];
    std::int64_t j = steps.base;
    std::size_t rest = firstBlock;
    for (int r = shape.firstOuter; r < steps.runCount; ++r) {
        const std::size_t count = static_cast<std::size_t>(steps.counts[r]);
        coordinates[r] = static_cast<std::int64_t>(rest % count);
        rest /= count;
        j += coordinates[r] * steps.strides[r];
    }
    for (std::size_t block = firstBlock; block < lastBlock; ++block) {
        std::size_t stretch = block * blockSize;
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

// Larger entries begin .. end - 1 stretch by stretch of run 0, the first and
// the last stretch possibly cut: the edges of a range that does not fall on
// whole blocks.
template <int Kind, class Op>
void WalkStretches(const ZUN_stepTable& steps, std::size_t begin, std::size_t end, const Op& op) {
    if (begin >= end) return;
    std::int64_t coordinates[ZUN_MAX_STEP_RUNS];
    std::int64_t j = steps.base;
    std::size_t rest = begin;
    for (int r = 0; r < steps.runCount; ++r) {
        const std::size_t count = static_cast<std::size_t>(steps.counts[r]);
        coordinates[r] = static_cast<std::int64_t>(rest % count);
        rest /= count;
        j += coordinates[r] * steps.strides[r];
    }
    const std::int64_t n0 = steps.counts[0];
    const std::int64_t s0 = steps.strides[0];
    std::size_t i = begin;
    while (i < end) {
        const std::int64_t length =
            std::min<std::int64_t>(n0 - coordinates[0], static_cast<std::int64_t>(end - i));
        op.template Run<Kind, 0>(i, j, length, s0);
        i += static_cast<std::size_t>(length);
        coordinates[0] += length;
        j += length * s0;
        if (coordinates[0] < n0) continue;
        j -= n0 * s0;
        coordinates[0] = 0;
        for (int r = 1; r < steps.runCount; ++r) {
            j += steps.strides[r];
            if (++coordinates[r] < steps.counts[r]) break;
            j -= steps.strides[r] * steps.counts[r];
            coordinates[r] = 0;
        }
    }
}

template <int Kind, class Op>
void WalkKind(const ZUN_stepTable& steps, std::size_t begin, std::size_t end, const BlockShape& shape,
              const Op& op) {
    const std::size_t blockSize = static_cast<std::size_t>(shape.n0 * shape.n1 * shape.n2);
    const std::size_t firstBlock = (begin + blockSize - 1) / blockSize;
    const std::size_t lastBlock = end / blockSize;
    if (firstBlock >= lastBlock) {
        WalkStretches<Kind>(steps, begin, end, op);
        return;
    }
    WalkStretches<Kind>(steps, begin, firstBlock * blockSize, op);
    switch (shape.n0) {
        case 2: WalkBlocks<Kind, 2>(steps, firstBlock, lastBlock, shape, op); break;
        case 3: WalkBlocks<Kind, 3>(steps, firstBlock, lastBlock, shape, op); break;
        case 4: WalkBlocks<Kind, 4>(steps, firstBlock, lastBlock, shape, op); break;
        default: WalkBlocks<Kind, 0>(steps, firstBlock, lastBlock, shape, op); break;
    }
    WalkStretches<Kind>(steps, lastBlock * blockSize, end, op);
}

// The larger entries begin .. end - 1 (of a table the steps walk whole).
template <class Op>
void Walk(const ZUN_stepTable& steps, std::size_t begin, std::size_t end, const Op& op) {
    if (steps.runCount == 0 || begin >= end) return;
    const BlockShape shape = ShapeOf(steps);
    if (shape.s0 == 0) {
        WalkKind<0>(steps, begin, end, shape, op);
    } else if (shape.s0 == 1) {
        WalkKind<1>(steps, begin, end, shape, op);
    } else {
        WalkKind<2>(steps, begin, end, shape, op);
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

// ---- Fixed chunks for all cores ----
//
// A table operation over at least kParallelEntries larger entries is split
// into pieces whose bounds depend on the tables alone, never on the number
// of threads, and the pieces are handed to the threads as they come free
// (OpenMP; the count follows OMP_NUM_THREADS, all cores by default). Every smaller entry still
// receives its contributions in the order of a single walk, so the results
// are bit for bit those of one thread:
//  - copying and multiplying write each larger entry once: the larger table
//    is cut into chunks of kChunkEntries;
//  - summing into a subset gives each piece a range of coordinates of the
//    slowest run that the subset table has: the pieces write disjoint subset
//    entries, and each piece walks its larger entries in memory order.
// Below kParallelEntries (ZUN_kParallelTableEntries) an operation runs on the
// calling thread: measured on the bnlearn networks, waking the threads for
// smaller tables cost more than it saved (with evidence, 2^16 made updates
// up to three times slower than one thread).
constexpr std::size_t kChunkEntries = std::size_t{1} << 15;
constexpr std::size_t kParallelEntries = ZUN_kParallelTableEntries;
// Shortest stretch of larger entries a summing piece walks at a time.
constexpr std::size_t kShortestSumStretch = 256;

template <class Body>
void ForEachChunk(std::size_t size, const Body& body) {
    if (size < kParallelEntries) {
        body(std::size_t{0}, size);
        return;
    }
    const std::int64_t chunks = static_cast<std::int64_t>((size + kChunkEntries - 1) / kChunkEntries);
#if defined(_OPENMP)
#pragma omp parallel for schedule(dynamic)
#endif
    for (std::int64_t c = 0; c < chunks; ++c) {
        const std::size_t begin = static_cast<std::size_t>(c) * kChunkEntries;
        body(begin, std::min(size, begin + kChunkEntries));
    }
}

// How a sum into a subset is cut: pieces of `width` coordinates of run
// `run`, each piece walking `outer` stretches (one per coordinate of the
// slower runs) of width * inner larger entries.
struct SumPieces {
    std::size_t inner = 0;  // larger entries per coordinate of the run
    std::int64_t count = 0;  // coordinates of the run
    std::size_t outer = 0;  // stretches per piece
    std::int64_t width = 0;
    std::int64_t pieces = 0;  // 0: one walk, not cut
};

SumPieces CutSum(const ZUN_stepTable& steps, std::size_t largerSize) {
    SumPieces cut;
    if (largerSize < kParallelEntries || steps.runCount == 0) return cut;
    int run = steps.runCount - 1;
    while (run >= 0 && (steps.strides[run] == 0 || steps.counts[run] < 2)) --run;
    if (run < 0) return cut;
    std::size_t inner = 1;
    for (int r = 0; r < run; ++r) inner *= static_cast<std::size_t>(steps.counts[r]);
    const std::int64_t count = steps.counts[run];
    const std::size_t outer = largerSize / (inner * static_cast<std::size_t>(count));
    const std::size_t perCoordinate = inner * outer;
    std::int64_t width = static_cast<std::int64_t>((kChunkEntries + perCoordinate - 1) / perCoordinate);
    const std::int64_t shortest = static_cast<std::int64_t>((kShortestSumStretch + inner - 1) / inner);
    width = std::max<std::int64_t>({width, shortest, 1});
    const std::int64_t pieces = (count + width - 1) / width;
    if (pieces < 2) return cut;
    cut.inner = inner;
    cut.count = count;
    cut.outer = outer;
    cut.width = width;
    cut.pieces = pieces;
    return cut;
}

// range(begin, end) sums larger entries begin .. end - 1 into the subset.
template <class Range>
void SumInPieces(const ZUN_stepTable& steps, std::size_t largerSize, const Range& range) {
    const SumPieces cut = CutSum(steps, largerSize);
    if (cut.pieces == 0) {
        range(std::size_t{0}, largerSize);
        return;
    }
    const std::size_t slab = cut.inner * static_cast<std::size_t>(cut.count);
#if defined(_OPENMP)
#pragma omp parallel for schedule(dynamic)
#endif
    for (std::int64_t piece = 0; piece < cut.pieces; ++piece) {
        const std::int64_t first = piece * cut.width;
        const std::int64_t last = std::min(cut.count, first + cut.width);
        for (std::size_t o = 0; o < cut.outer; ++o)
            range(o * slab + static_cast<std::size_t>(first) * cut.inner,
                  o * slab + static_cast<std::size_t>(last) * cut.inner);
    }
}

// The range kernels: the walk of one piece.
ZUN_KERNEL_CLONES
void CopyRange(double* larger, const double* smaller, const ZUN_stepTable& steps, std::size_t begin,
               std::size_t end) {
    Walk(steps, begin, end, SpreadOp<Assign>{larger, smaller});
}

ZUN_KERNEL_CLONES
void MultiplyRange(double* larger, const double* smaller, const ZUN_stepTable& steps, std::size_t begin,
                   std::size_t end) {
    Walk(steps, begin, end, SpreadOp<MultiplyBy>{larger, smaller});
}

ZUN_KERNEL_CLONES
void SumRange(const double* larger, double* smaller, const ZUN_stepTable& steps, std::size_t begin,
              std::size_t end) {
    Walk(steps, begin, end, SumIntoOp<Unweighted>{larger, smaller, Unweighted{}});
}

ZUN_KERNEL_CLONES
void ScaledSumRange(const double* larger, double* smaller, const ZUN_stepTable& steps, double factor,
                    std::size_t begin, std::size_t end) {
    Walk(steps, begin, end, SumIntoOp<ScaledBy>{larger, smaller, ScaledBy{factor}});
}

}  // namespace

void CopyThroughSteps(double* larger, std::size_t largerSize, const double* smaller, const ZUN_stepTable& steps) {
    ForEachChunk(largerSize,
                 [&](std::size_t begin, std::size_t end) { CopyRange(larger, smaller, steps, begin, end); });
}

void MultiplyThroughSteps(double* larger, std::size_t largerSize, const double* smaller, const ZUN_stepTable& steps) {
    ForEachChunk(largerSize,
                 [&](std::size_t begin, std::size_t end) { MultiplyRange(larger, smaller, steps, begin, end); });
}

void MultiplyFamiliesThroughSteps(double* larger, std::size_t largerSize, const double* const* smaller,
                                  const ZUN_stepTable* const* steps, int count) {
    if (count <= 0) return;
    // Chunk by chunk, so that the larger table is read and written once
    // while every factor is applied to the chunk in cache.
    ForEachChunk(largerSize, [&](std::size_t begin, std::size_t end) {
        CopyRange(larger, smaller[0], *steps[0], begin, end);
        for (int f = 1; f < count; ++f) MultiplyRange(larger, smaller[f], *steps[f], begin, end);
    });
}

void AddIntoSubsetTable(const double* larger, std::size_t largerSize, double* smaller, const ZUN_stepTable& steps) {
    SumInPieces(steps, largerSize,
                [&](std::size_t begin, std::size_t end) { SumRange(larger, smaller, steps, begin, end); });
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

void AddScaledIntoSubsetTable(const ZUN_potentialTable& source, ZUN_potentialTable& destination,
                              const ZUN_stepTable& steps, double divisor) {
    const double factor = 1.0 / divisor;
    const double* larger = source.GetItems();
    double* smaller = destination.GetItems();
    SumInPieces(steps, source.GetSize(), [&](std::size_t begin, std::size_t end) {
        ScaledSumRange(larger, smaller, steps, factor, begin, end);
    });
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
