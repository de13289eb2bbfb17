// How many threads a learning operation that works records (or restarts) on
// several threads may use, and whether a network's belief updates give the
// same results on private copies as on one network in sequence.
//
// Thread count: OMP_NUM_THREADS (all cores by default), no more than there
// are pieces of work, and 1 inside a parallel region. Where each thread
// beyond the first works on its own full copy of the network, the copies
// are capped by memory: a copy is reckoned at four times the bytes of the
// network's tables plus 1 MiB (its tables, the join trees of its updates and
// their kept buffer), and the copies together may take at most a quarter of
// the physical memory. Results never depend on the count.
#pragma once

#include <algorithm>
#include <cstddef>

class ZUN_network;

// Records per chunk of the threads' work: fixed, so that how the records
// are cut never depends on the thread count (EM's chunks are larger: each
// record's counts are kept until told, and fewer, larger chunks cost less
// to tell); and chunks per thread in one round, after which the calling
// thread tells what the round found.
constexpr int kLearningRecordsPerChunk = 16;
constexpr int kEmRecordsPerChunk = 64;
constexpr int kLearningChunksPerThread = 32;

// The threads for pieces of work (for records: their chunks); perCopyBytes
// is 0 when the threads share the data and need no copy of the network.
int LearningThreadCount(int pieces, std::size_t perCopyBytes);

// The bytes a thread's working copy of the network is reckoned at.
std::size_t WorkingCopyBytes(ZUN_network& network);

// True when updating a copy gives the bits an update of the network in its
// place would: an exact algorithm (no random stream carried from record to
// record) and no update listener to be told of each update.
bool UpdatesRepeatOnCopies(const ZUN_network& network);

// The calling thread's index among the threads of the current parallel
// region (0 outside one).
int LearningThreadIndex();

// Works records 0 .. records - 1 on threads in rounds of threads x
// kLearningChunksPerThread chunks of perChunk records: work(thread, slot,
// first, end) works the records first .. end - 1 into the round's slot (any
// thread, any order), then tell(slot) tells the slots in record order on the
// calling thread. The first nonzero tell ends the work and is returned; 0
// otherwise.
template <class Work, class Tell>
int WorkRecordsInRounds(int records, int perChunk, int threads, const Work& work, const Tell& tell) {
    const int chunks = (records + perChunk - 1) / perChunk;
    const int round = threads * kLearningChunksPerThread;
    for (int start = 0; start < chunks; start += round) {
        const int end = std::min(chunks, start + round);
#if defined(_OPENMP)
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
#endif
        for (int c = start; c < end; ++c) {
            const int first = c * perChunk;
            work(LearningThreadIndex(), c - start, first, std::min(records, first + perChunk));
        }
        for (int c = start; c < end; ++c) {
            const int status = tell(c - start);
            if (status != 0) return status;
        }
    }
    return 0;
}
