// Arrays of owned NUL-terminated texts, and the identifier array that accepts
// only valid identifiers (see core/identifiers.h) on its filling operations.
//
// Status codes: 0 success, ZUN_OUT_OF_RANGE refused (index out of range, text not allowed,
// order not a permutation). A refused call leaves the array unchanged.
//
// Once the array has grown past kScanLimit entries it keeps, beside the
// entries, an index from each text to the first entry holding it and the
// number of entries holding it, so that FindString and the identifier array's
// duplicate test take constant time however long the array grows; every
// operation that changes the entries keeps it exact from then on. Shorter
// arrays (outcome ids, property lists) are searched entry by entry, which
// spares them the index's allocations.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/arrays.h"

class ZUN_stringArray {
public:
    ZUN_stringArray() = default;
    ZUN_stringArray(const ZUN_stringArray& other);
    ZUN_stringArray& operator=(const ZUN_stringArray& other);
    // The texts and the index change owner; other is left empty.
    ZUN_stringArray(ZUN_stringArray&& other) noexcept;
    ZUN_stringArray& operator=(ZUN_stringArray&& other) noexcept;
    // Not virtual: the arrays are values, never deleted through a base pointer.
    ~ZUN_stringArray();

    int GetSize() const { return static_cast<int>(entries_.size()); }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetSize(); }
    // The entry, or null when i is out of range.
    const char* GetString(int i) const { return IsValidIndex(i) ? entries_[i] : nullptr; }

    // Replaces entry i with a copy of text (null stays null); ZUN_OUT_OF_RANGE for a bad index.
    virtual int SetString(int i, const char* text);
    // Appends a copy of text (null appends a null entry); 0.
    virtual int Add(const char* text);
    // i == size hands the call to the virtual Add; 0 <= i < size inserts a
    // copy before entry i; any other i is ZUN_OUT_OF_RANGE.
    virtual int Insert(int i, const char* text);

    // Releases entry i and closes the gap; ZUN_OUT_OF_RANGE for a bad index.
    int DeleteString(int i);
    // Deletes the first entry equal to text; ZUN_OUT_OF_RANGE when text is null or absent.
    int RemoveString(const char* text);
    // Index of the first non-null entry equal to text (exact, case-sensitive);
    // ZUN_OUT_OF_RANGE when text is null or nothing matches.
    int FindString(const char* text) const;
    // Index of the first non-null entry equal to an earlier one; -2 when no text repeats.
    int FindRepeatedString() const;
    // Releases every entry.
    void Flush();
    // Entry i becomes the old entry order[i]; ZUN_OUT_OF_RANGE (unchanged) when the order's
    // count differs from the size or it is not a permutation. Moves pointers only.
    int Reorder(const ZUN_intArray& order);

    // Arrays of at most this many entries are searched without an index.
    static constexpr int kScanLimit = 8;

private:
    // First entry holding a text, and how many entries hold it.
    struct Holders {
        int first;
        int count;
    };
    using Index = std::unordered_map<std::string_view, Holders>;

    void AppendCopy(const char* text);
    void Release();
    // Builds the index when the array has just grown past kScanLimit.
    void IndexWhenLong();
    // Index upkeep (nothing while there is no index): entry i has just been
    // stored / is about to be released.
    void IndexEntry(int i);
    void UnindexEntry(int i);
    // Makes entry i the first holder of its text; the key views its buffer.
    void MoveFirstHolder(Index::iterator it, int i);
    // Adds delta to every first-holder index at or above `from`.
    void ShiftFirstHolders(int from, int delta);
    void RebuildIndex();

    std::vector<char*> entries_;  // each null or a new[] copy owned here
    // Text -> holders, for the non-null entries; null while the array is
    // searched entry by entry. A key views the buffer of the text's first
    // holder, so it lives exactly as long as that entry.
    std::unique_ptr<Index> index_;
};

// Final: the base destructor is not virtual, so nothing may derive from it.
class ZUN_idArray final : public ZUN_stringArray {
public:
    // Size of the buffer AddNumbered and InsertNumbered build their text in.
    static constexpr int kNumberedIdCapacity = 1024;

    ZUN_idArray() = default;
    ZUN_idArray(const ZUN_idArray& other) = default;
    ZUN_idArray& operator=(const ZUN_idArray& other);
    ZUN_idArray(ZUN_idArray&& other) noexcept = default;
    ZUN_idArray& operator=(ZUN_idArray&& other) noexcept;

    // A non-empty text must be a valid identifier held by no other entry; an
    // empty or null text needs allow-empty. Then as the plain array.
    int SetString(int i, const char* text) override;
    // A non-empty text must be a valid identifier, an empty or null one needs
    // allow-empty; duplicates are not looked for. Then as the plain array.
    int Add(const char* text) override;
    // The checks of Add, then as the plain array.
    int Insert(int i, const char* text) override;

    bool AllowsEmpty() const { return allowEmpty_; }

    // Whether text could stand at index i: empty or null texts by allow-empty;
    // otherwise a valid identifier that, when i >= 0, no entry other than i holds first.
    bool IsValidEntry(const char* text, int i) const;
    // Turns allow-empty on. n < 0: every entry becomes an empty text;
    // n >= 0: the array becomes n empty entries.
    void Fill(int n);

    // Writes into `out` (kNumberedIdCapacity chars) the prefix ("x" when null
    // or empty) repaired into an identifier, followed by the number when it is
    // not negative. The entries are not consulted; uniqueness is the caller's
    // concern. A prefix too long for the buffer is cut. Returns 0.
    static int MakeNumberedId(const char* prefix, int number, char* out);
    // MakeNumberedId, then appended or inserted without the identifier or
    // duplicate checks.
    int AddNumbered(const char* prefix, int number);
    int InsertNumbered(const char* prefix, int number, int i);

    // Replaces, in index order, every entry that is not a valid identifier held
    // first at its own index (empty ones stay while allow-empty is on) by
    // "id" followed by its index.
    void MakeEntriesValid();

private:
    bool allowEmpty_ = false;
};

// Target becomes the source's texts, each made a valid identifier where it is
// not (RepairIdentifier with 'x'; a null entry becomes "x"), with allow-empty
// off. Equal names stay equal: the result need not be unique.
void MakeIdsValid(const ZUN_idArray& source, ZUN_idArray& target);
