/*
 * Allocates aligned blocks of doubles and implements the lease and release rule of a network's
 * shared table buffer. Acquire marks the buffer leased, and a Release arriving during the lease
 * only sets releasePending_, which End carries out. Update objects count nesting in updateDepth_;
 * Reserve records the largest request in peak_, and only the outermost EndUpdate compares it with
 * the capacity.
 */
#include "core/tableBuffers.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

ZUN_alignedDoubles::ZUN_alignedDoubles(std::size_t entries) {
    if (entries == 0) return;
    // Rejects counts whose byte size, rounded up to the alignment, could overflow size_t.
    if (entries > SIZE_MAX / sizeof(double) - ZUN_HUGE_TABLE_BYTES) throw std::bad_alloc();
    const std::size_t wanted = entries * sizeof(double);
    const std::size_t alignment = wanted >= ZUN_HUGE_TABLE_BYTES ? ZUN_HUGE_TABLE_BYTES : 64;
    // Rounds up to whole alignment units: 10 doubles, 80 bytes, become 128 bytes and a capacity of
    // 16.
    const std::size_t bytes = (wanted + alignment - 1) / alignment * alignment;
    void* block = ::operator new(bytes, std::align_val_t(alignment));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A hint only: its failure changes nothing.
    if (alignment == ZUN_HUGE_TABLE_BYTES) (void)madvise(block, bytes, MADV_HUGEPAGE);
#endif
    // The deleter keeps the alignment, as aligned delete must get the one used for new.
    items_ = std::unique_ptr<double, ZUN_alignedFree>(static_cast<double*>(block), ZUN_alignedFree{alignment});
    capacity_ = bytes / sizeof(double);
}

void ZUN_alignedFree::operator()(double* items) const {
    ::operator delete(items, std::align_val_t(alignment));
}

void ZUN_tableBuffers::Release() {
    if (leased_) {
        releasePending_ = true;
        return;
    }
    block_ = ZUN_alignedDoubles();
    releasePending_ = false;
}

void ZUN_tableBuffers::EndUpdate() {
    // Inner updates only count down.
    if (--updateDepth_ > 0) return;
    updateDepth_ = 0;
    // For example, capacity 1000 with peak 200, below 250, frees the buffer; peak 300 keeps it.
    if (peak_ < GetCapacity() / 4) Release();
    peak_ = 0;
}

bool ZUN_tableBufferLease::Acquire(ZUN_tableBuffers* buffers) {
    if (buffers_ != nullptr) return true;
    if (buffers == nullptr || buffers->leased_) return false;
    buffers->leased_ = true;
    buffers_ = buffers;
    return true;
}

double* ZUN_tableBufferLease::Reserve(std::size_t entries) {
    ZUN_tableBuffers& buffers = *buffers_;
    if (entries > buffers.peak_) buffers.peak_ = entries;
    if (entries > buffers.block_.GetCapacity()) {
        // Freeing first means the old and new blocks are never both held.
        buffers.block_ = ZUN_alignedDoubles();  // the old block goes before the new one comes
        buffers.block_ = ZUN_alignedDoubles(entries);
    }
    return buffers.block_.Items();
}

void ZUN_tableBufferLease::End() {
    if (buffers_ == nullptr) return;
    buffers_->leased_ = false;
    if (buffers_->releasePending_) buffers_->Release();
    buffers_ = nullptr;
}
