// Small-buffer int and double arrays, the free routines over int data and the
// overflow-checked size multiplications that every table-size product uses.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// A value array that keeps its first N entries inside the object and moves to
// an exactly-sized (or, when appending, doubled) heap block only when it has to.
// A heap block, once obtained, is kept until the array dies or is swapped.
template <typename T, int N>
class ZUN_smallArray {
    static_assert(std::is_trivially_copyable<T>::value, "entries are moved with memcpy");

public:
    ZUN_smallArray() : data_(inlineBuffer_), capacity_(N), count_(0) {}

    // n entries, left unset; a negative n leaves the array empty.
    explicit ZUN_smallArray(int n) : ZUN_smallArray() { SetSize(n); }

    ZUN_smallArray(const ZUN_smallArray& other) : ZUN_smallArray() {
        SetSize(other.count_);
        CopyEntries(other.data_, other.count_);
    }

    // Takes the other array's heap block when it has one; the source is left empty.
    ZUN_smallArray(ZUN_smallArray&& other) noexcept : ZUN_smallArray() {
        swap(*this, other);
        other.count_ = 0;
    }

    ~ZUN_smallArray() { ReleaseHeap(); }

    ZUN_smallArray& operator=(const ZUN_smallArray& other) {
        if (this != &other) {
            SetSize(other.count_);
            CopyEntries(other.data_, other.count_);
        }
        return *this;
    }

    ZUN_smallArray& operator=(ZUN_smallArray&& other) noexcept {
        if (this != &other) {
            swap(*this, other);
            other.count_ = 0;
        }
        return *this;
    }

    // Grows to exactly n when the capacity is short; shrinking only lowers the count.
    void SetSize(int n) {
        if (n < 0) return;
        if (capacity_ < n) Reallocate(n);
        count_ = n;
    }

    // Appends, doubling the capacity when full.
    void Add(T value) {
        if (count_ == capacity_) Reallocate(2 * capacity_);
        data_[count_++] = value;
    }

    void Flush() { count_ = 0; }

    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }

    int GetSize() const { return count_; }
    int GetCapacity() const { return capacity_; }
    bool IsInline() const { return data_ == inlineBuffer_; }

    T* Items() { return data_; }
    const T* Items() const { return data_; }

    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

    // Copies n entries from items, resizing to n first.
    void Assign(const T* items, int n) {
        SetSize(n);
        CopyEntries(items, n);
    }

    // Index of the first entry equal to value, -1 when there is none.
    template <typename V>
    int IndexOf(const V& value) const {
        for (int i = 0; i < count_; ++i)
            if (data_[i] == value) return i;
        return -1;
    }

    // Removes entry i (0 <= i < count), the later entries moving down one place.
    void RemoveAt(int i) {
        const int later = count_ - i - 1;
        if (later > 0) std::memmove(data_ + i, data_ + i + 1, sizeof(T) * static_cast<size_t>(later));
        --count_;
    }

    // The int-only routines; defined for ZUN_intArray alone.
    bool IsPermutation() const;
    bool IsIdentity() const;
    void SetIdentity(int n);
    int Reorder(const ZUN_smallArray<int, 8>& order);

    // Exchanges two arrays without allocating, in all four inline/heap cases.
    friend void swap(ZUN_smallArray& a, ZUN_smallArray& b) noexcept {
        if (&a == &b) return;
        const bool aInline = a.IsInline();
        const bool bInline = b.IsInline();
        if (aInline && bInline) {
            ZUN_smallArray& longer = a.count_ >= b.count_ ? a : b;
            ZUN_smallArray& shorter = a.count_ >= b.count_ ? b : a;
            for (int i = 0; i < shorter.count_; ++i) {
                T tmp = a.inlineBuffer_[i];
                a.inlineBuffer_[i] = b.inlineBuffer_[i];
                b.inlineBuffer_[i] = tmp;
            }
            for (int i = shorter.count_; i < longer.count_; ++i) shorter.inlineBuffer_[i] = longer.inlineBuffer_[i];
            const int c = a.count_;
            a.count_ = b.count_;
            b.count_ = c;
        } else if (aInline || bInline) {
            ZUN_smallArray& small = aInline ? a : b;
            ZUN_smallArray& heap = aInline ? b : a;
            T* block = heap.data_;
            const int heapCapacity = heap.capacity_;
            const int heapCount = heap.count_;
            if (small.count_ > 0) std::memcpy(heap.inlineBuffer_, small.inlineBuffer_, sizeof(T) * small.count_);
            heap.data_ = heap.inlineBuffer_;
            heap.capacity_ = small.capacity_;
            heap.count_ = small.count_;
            small.data_ = block;
            small.capacity_ = heapCapacity;
            small.count_ = heapCount;
        } else {
            T* d = a.data_;
            a.data_ = b.data_;
            b.data_ = d;
            const int cap = a.capacity_;
            a.capacity_ = b.capacity_;
            b.capacity_ = cap;
            const int c = a.count_;
            a.count_ = b.count_;
            b.count_ = c;
        }
    }

private:
    void Reallocate(int newCapacity) {
        T* block = new T[newCapacity];
        // Callers only grow the block; the bound also tells the compiler so.
        const int kept = count_ < newCapacity ? count_ : newCapacity;
        if (kept > 0) std::memcpy(block, data_, sizeof(T) * static_cast<size_t>(kept));
        ReleaseHeap();
        data_ = block;
        capacity_ = newCapacity;
    }

    void ReleaseHeap() {
        if (data_ != inlineBuffer_) delete[] data_;
    }

    void CopyEntries(const T* items, int n) {
        if (n > 0) std::memmove(data_, items, sizeof(T) * n);
    }

    T inlineBuffer_[N];
    T* data_;
    int capacity_;
    int count_;
};

using ZUN_intArray = ZUN_smallArray<int, 8>;
using ZUN_doubleArray = ZUN_smallArray<double, 4>;

template <> bool ZUN_intArray::IsPermutation() const;
template <> bool ZUN_intArray::IsIdentity() const;
template <> void ZUN_intArray::SetIdentity(int n);
template <> int ZUN_intArray::Reorder(const ZUN_intArray& order);

// True when each of 0..n-1 occurs among the first n values; n < 1 gives true.
bool IsPermutation(const int* values, int n);

// Entry i of the array becomes its old entry order[i]; ZUN_OUT_OF_RANGE (array unchanged)
// when n differs from the array's count or order is not a permutation.
int PermuteDoubleArray(ZUN_doubleArray& array, const int* order, int n);

// Odometer step, last position fastest; ZUN_OUT_OF_RANGE when already at the last coordinates.
int NextCoordinates(ZUN_intArray& coords, const ZUN_intArray& sizes);
// The reverse step; ZUN_OUT_OF_RANGE when every coordinate is 0.
int PreviousCoordinates(ZUN_intArray& coords, const ZUN_intArray& sizes);

// a * b, throwing std::overflow_error("ZUN_smulThrowOnOverflow") on signed overflow.
int ZUN_smulThrowOnOverflow(int a, int b);
// x *= b in 64 bits, throwing std::overflow_error("ZUN_ptrDiffMulThrowOnOverflow")
// and leaving x unchanged on overflow.
void ZUN_ptrDiffMulThrowOnOverflow(std::int64_t& x, int b);
// x *= b in 64 bits when the product fits; false (x unchanged) otherwise.
bool MulNoOverflow(std::int64_t& x, std::int64_t b);
