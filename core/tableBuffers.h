// The buffer a network keeps for the clique and separator tables of its join
// trees from one belief update to the next, so that repeated updates neither
// allocate nor fault in fresh pages.
//
// One join tree at a time leases the buffer (ZUN_tableBufferLease) and carves
// its tables out of it; a tree that finds the buffer leased uses buffers of
// its own. The buffer grows when a tree needs more than it holds, with its
// contents dropped.
//
// Release rule: the buffer is freed when the network's structure changes or
// the network is emptied or deleted, and at the end of every update (the
// outermost ZUN_tableBufferUpdate) whose trees together needed less than a
// quarter of what the buffer holds, at their largest: a network whose trees
// became small again does not keep a large buffer.
//
// Buffers of ZUN_HUGE_TABLE_BYTES and more are aligned to that size and
// advised for transparent huge pages (a hint: where huge pages are not
// available nothing changes). Smaller ones are aligned to a cache line.
#pragma once

#include <cstddef>
#include <memory>

// From this size on a buffer is aligned and advised for huge pages.
constexpr std::size_t ZUN_HUGE_TABLE_BYTES = std::size_t{2} << 20;
// Alignment of every table carved out of the buffer, in doubles (64 bytes).
constexpr std::size_t ZUN_TABLE_ALIGNMENT = 8;

// Frees a block of ZUN_alignedDoubles with the alignment it was taken with.
struct ZUN_alignedFree {
    std::size_t alignment;
    void operator()(double* items) const;
};

// A block of doubles aligned as described above, freed by its destructor.
class ZUN_alignedDoubles {
public:
    ZUN_alignedDoubles() = default;
    // Throws std::bad_alloc when the block cannot be had.
    explicit ZUN_alignedDoubles(std::size_t entries);
    double* Items() const { return items_.get(); }
    std::size_t GetCapacity() const { return capacity_; }

private:
    std::unique_ptr<double, ZUN_alignedFree> items_{nullptr, ZUN_alignedFree{0}};
    std::size_t capacity_ = 0;
};

class ZUN_tableBuffers {
public:
    ZUN_tableBuffers() = default;
    ZUN_tableBuffers(const ZUN_tableBuffers&) = delete;
    ZUN_tableBuffers& operator=(const ZUN_tableBuffers&) = delete;

    std::size_t GetCapacity() const { return block_.GetCapacity(); }
    const double* GetItems() const { return block_.Items(); }
    // Frees the buffer (not while leased: then at the lease's end).
    void Release();

private:
    friend class ZUN_tableBufferLease;
    friend class ZUN_tableBufferUpdate;
    void EndUpdate();

    ZUN_alignedDoubles block_;
    bool leased_ = false;
    bool releasePending_ = false;
    int updateDepth_ = 0;
    // Most entries a lease asked for since the outermost update began.
    std::size_t peak_ = 0;
};

// The buffer leased by one join tree; no lease when it is leased already.
class ZUN_tableBufferLease {
public:
    ZUN_tableBufferLease() = default;
    ~ZUN_tableBufferLease() { End(); }
    ZUN_tableBufferLease(const ZUN_tableBufferLease&) = delete;
    ZUN_tableBufferLease& operator=(const ZUN_tableBufferLease&) = delete;

    // Leases buffers (may be null) unless they are leased already or this
    // lease is held; true when held afterwards.
    bool Acquire(ZUN_tableBuffers* buffers);
    bool IsHeld() const { return buffers_ != nullptr; }
    // At least entries doubles (kept, or grown with the contents dropped);
    // throws std::bad_alloc. Only while held.
    double* Reserve(std::size_t entries);
    void End();

private:
    ZUN_tableBuffers* buffers_ = nullptr;
};

// Marks an update for the release rule; updates nest, the outermost counts.
class ZUN_tableBufferUpdate {
public:
    explicit ZUN_tableBufferUpdate(ZUN_tableBuffers& buffers) : buffers_(buffers) { ++buffers_.updateDepth_; }
    ~ZUN_tableBufferUpdate() { buffers_.EndUpdate(); }
    ZUN_tableBufferUpdate(const ZUN_tableBufferUpdate&) = delete;
    ZUN_tableBufferUpdate& operator=(const ZUN_tableBufferUpdate&) = delete;

private:
    ZUN_tableBuffers& buffers_;
};
