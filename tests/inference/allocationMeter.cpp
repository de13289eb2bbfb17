// Replacement of the global operator new and delete that counts for
// allocationMeter.h. Every block carries its size in a header in front of it,
// since array deletes of trivial types do not pass the size back. The aligned
// forms are counted too (the kept table buffers of the join trees use them):
// plain blocks are aligned blocks of the default alignment.
#include "allocationMeter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VELOM_ALLOCATION_METER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELOM_ALLOCATION_METER 0
#endif
#endif
#ifndef VELOM_ALLOCATION_METER
#define VELOM_ALLOCATION_METER 1
#endif

namespace {

struct Counters {
    std::atomic<std::size_t> live{0};
    std::atomic<std::size_t> peak{0};
    std::atomic<std::size_t> largest{0};
    std::atomic<std::size_t> cap{0};
    std::atomic<std::size_t> requests{0};
};

// Constant-initialised, so it is ready before any static constructor allocates.
Counters counters;

#if VELOM_ALLOCATION_METER
void RaiseTo(std::atomic<std::size_t>& counter, std::size_t value) {
    std::size_t seen = counter.load(std::memory_order_relaxed);
    while (value > seen && !counter.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// Keeps the blocks as aligned as the default operator new does.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::align_val_t kPlain{kHeader};

// Every block starts one alignment (at least kHeader) in front of the items,
// the size of the request in the kHeader bytes just before them.
std::size_t AlignmentOf(std::align_val_t alignment) { return std::max(static_cast<std::size_t>(alignment), kHeader); }

void* Allocate(std::size_t size, std::align_val_t alignment = kPlain) {
    const std::size_t align = AlignmentOf(alignment);
    counters.requests.fetch_add(1, std::memory_order_relaxed);
    RaiseTo(counters.largest, size);
    const std::size_t cap = counters.cap.load(std::memory_order_relaxed);
    if ((cap != 0 && size > cap) || size > static_cast<std::size_t>(-1) / 2 - 2 * align) throw std::bad_alloc();
    const std::size_t bytes = (size + align + align - 1) / align * align;
    void* block = std::aligned_alloc(align, bytes);
    if (block == nullptr) throw std::bad_alloc();
    char* items = static_cast<char*>(block) + align;
    *reinterpret_cast<std::size_t*>(items - kHeader) = size;
    RaiseTo(counters.peak, counters.live.fetch_add(size, std::memory_order_relaxed) + size);
    return items;
}

void Release(void* pointer, std::align_val_t alignment = kPlain) noexcept {
    if (pointer == nullptr) return;
    char* items = static_cast<char*>(pointer);
    counters.live.fetch_sub(*reinterpret_cast<std::size_t*>(items - kHeader), std::memory_order_relaxed);
    std::free(items - AlignmentOf(alignment));
}
#endif

}  // namespace

#if VELOM_ALLOCATION_METER
// The array and nothrow forms the standard library provides call these,
// so replacing them meters every form.
void* operator new(std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, a); }
void operator delete(void* pointer, std::align_val_t a) noexcept { Release(pointer, a); }
void operator delete(void* pointer, std::size_t, std::align_val_t a) noexcept { Release(pointer, a); }
#endif

namespace allocation_meter {

bool Available() { return VELOM_ALLOCATION_METER != 0; }

Scope::Scope(std::size_t cap)
    : start_(counters.live.load(std::memory_order_relaxed)),
      startRequests_(counters.requests.load(std::memory_order_relaxed)) {
    counters.peak.store(start_, std::memory_order_relaxed);
    counters.largest.store(0, std::memory_order_relaxed);
    counters.cap.store(cap, std::memory_order_relaxed);
}

Scope::~Scope() { counters.cap.store(0, std::memory_order_relaxed); }

std::size_t Scope::PeakAboveStart() const { return counters.peak.load(std::memory_order_relaxed) - start_; }

std::size_t Scope::LargestRequest() const { return counters.largest.load(std::memory_order_relaxed); }

std::ptrdiff_t Scope::LiveAboveStart() const {
    return static_cast<std::ptrdiff_t>(counters.live.load(std::memory_order_relaxed)) -
           static_cast<std::ptrdiff_t>(start_);
}

std::size_t Scope::Requests() const { return counters.requests.load(std::memory_order_relaxed) - startRequests_; }

}  // namespace allocation_meter
