/*
 * Keeps texts as raw new[] buffers in a vector owned by the array. Each copy is first held by a
 * unique_ptr and released only after it has been stored, so a failing push_back or insert frees
 * it. From more than kScanLimit entries on, a hash map keyed by views of the first holder's buffer
 * gives the first holder and the count for each text. Every change must therefore unindex an entry
 * before freeing its buffer, index it after storing it, and shift first holders when entries move.
 * The identifier array checks texts in its virtual setters and then hands the call to the base;
 * the numbered ids and MakeEntriesValid call the base directly and skip those checks.
 */
#include "core/stringArrays.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/identifiers.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/textRoutines.h"

namespace {

// The copy is held by a unique_ptr<char[]>, which frees it with delete[] as Release does.
std::unique_ptr<char[]> CopyOf(const char* text) { return std::unique_ptr<char[]>(DuplicateString(text)); }

bool IsEmptyText(const char* text) { return text == nullptr || *text == '\0'; }

// Both null, or both texts and equal.
bool SameText(const char* a, const char* b) {
    // strcmp never sees a null pointer: with a null, the texts count as equal only when both are
    // null.
    return a == nullptr || b == nullptr ? a == b : std::strcmp(a, b) == 0;
}

}  // namespace

// ---- ZUN_stringArray ----

// The index, when one is needed, is built once all the entries are in.
ZUN_stringArray::ZUN_stringArray(const ZUN_stringArray& other) : ZUN_stringArray() {
    entries_.reserve(other.entries_.size());
    for (const char* entry : other.entries_) {
        std::unique_ptr<char[]> copy = CopyOf(entry);
        // The copy is stored before release(), so a throwing push_back still frees it.
        entries_.push_back(copy.get());
        copy.release();
    }
    // The copy builds its own index, because the keys of other's index view other's buffers.
    IndexWhenLong();
}

// Short arrays are assigned in place, keeping every entry that already holds
// the source's text, so that assigning an equal or nearly equal list (new
// outcome ids over the default ones) allocates little.
ZUN_stringArray& ZUN_stringArray::operator=(const ZUN_stringArray& other) {
    if (this == &other) return *this;
    // Either side is long: copy and swap, and the old entries and index go with the copy's
    // destructor.
    if (GetSize() > kScanLimit || other.GetSize() > kScanLimit) {
        ZUN_stringArray copy(other);
        // The keys view heap buffers, which stay where they are in the swap.
        entries_.swap(copy.entries_);
        index_.swap(copy.index_);
        return *this;
    }
    // The in-place path frees buffers that index keys view, and the result has at most kScanLimit
    // entries, so a scan is enough.
    index_.reset();
    while (GetSize() > other.GetSize()) {
        delete[] entries_.back();
        entries_.pop_back();
    }
    for (int i = 0; i < other.GetSize(); ++i) {
        const char* text = other.entries_[i];
        // For example, ["a","b"] assigned ["a","c","d"] keeps "a", replaces "b" with "c" and
        // appends "d".
        if (i == GetSize()) {
            std::unique_ptr<char[]> copy = CopyOf(text);
            entries_.push_back(copy.get());
            copy.release();
        } else if (!SameText(entries_[i], text)) {
            // The new copy is made before the old text is deleted, so a failed copy leaves the
            // entry as it was.
            char* copy = DuplicateString(text);
            delete[] entries_[i];
            entries_[i] = copy;
        }
    }
    return *this;
}

ZUN_stringArray::ZUN_stringArray(ZUN_stringArray&& other) noexcept
    : entries_(std::move(other.entries_)), index_(std::move(other.index_)) {
    // A moved-from vector is only in a valid but unspecified state; clearing it keeps other's
    // destructor from deleting the moved texts.
    other.entries_.clear();
}

ZUN_stringArray& ZUN_stringArray::operator=(ZUN_stringArray&& other) noexcept {
    if (this != &other) {
        // This array's texts are freed first; after the swap other holds an empty vector and no
        // index.
        Release();
        entries_.swap(other.entries_);
        index_.swap(other.index_);
    }
    return *this;
}

ZUN_stringArray::~ZUN_stringArray() { Release(); }

void ZUN_stringArray::AppendCopy(const char* text) {
    std::unique_ptr<char[]> copy = CopyOf(text);
    entries_.push_back(copy.get());
    copy.release();
    // The entry is indexed while the index is kept; at the ninth entry IndexWhenLong then builds
    // the whole index, this entry included.
    IndexEntry(GetSize() - 1);
    IndexWhenLong();
}

void ZUN_stringArray::Release() {
    // The index goes before the texts, because its keys view those buffers.
    index_.reset();
    for (char* entry : entries_) delete[] entry;
    entries_.clear();
}

void ZUN_stringArray::IndexWhenLong() {
    if (!index_ && GetSize() > kScanLimit) RebuildIndex();
}

void ZUN_stringArray::IndexEntry(int i) {
    const char* text = entries_[i];
    if (!index_ || text == nullptr) return;
    // A new text gets first holder i and count 1; a text already there only gains a holder.
    const auto [it, added] = index_->try_emplace(std::string_view(text), Holders{i, 1});
    if (added) return;
    ++it->second.count;
    // An entry inserted before the current first holder takes over, and the key must then view its
    // buffer.
    if (i < it->second.first) MoveFirstHolder(it, i);
}

void ZUN_stringArray::UnindexEntry(int i) {
    const char* text = entries_[i];
    if (!index_ || text == nullptr) return;
    const auto it = index_->find(std::string_view(text));
    // The key is erased while the buffer it views still exists.
    if (--it->second.count == 0) {
        index_->erase(it);
        return;
    }
    // When i is not the first holder, the key views another buffer that stays alive.
    if (it->second.first != i) return;
    // The next holder lies after i: only a text held more than once gets here.
    int next = i + 1;
    while (entries_[next] == nullptr || std::strcmp(entries_[next], text) != 0) ++next;
    MoveFirstHolder(it, next);
}

void ZUN_stringArray::MoveFirstHolder(Index::iterator it, int i) {
    // Only an extracted node lets its key be changed; the text is the same, so it hashes to the
    // same place.
    auto node = index_->extract(it);
    node.key() = std::string_view(entries_[i]);
    node.mapped().first = i;
    index_->insert(std::move(node));
}

void ZUN_stringArray::ShiftFirstHolders(int from, int delta) {
    if (!index_) return;
    for (auto& entry : *index_) {
        // For example, inserting at 3 with first holders 2 and 5 makes them 2 and 6.
        if (entry.second.first >= from) entry.second.first += delta;
    }
}

void ZUN_stringArray::RebuildIndex() {
    index_ = std::make_unique<Index>();
    index_->reserve(entries_.size());
    // Indexing in ascending order makes each text's first holder its lowest index.
    for (int i = 0; i < GetSize(); ++i) IndexEntry(i);
}

int ZUN_stringArray::SetString(int i, const char* text) {
    if (!IsValidIndex(i)) return ZUN_OUT_OF_RANGE;
    // The copy is taken before anything changes, so a failed allocation leaves the entry and the
    // index intact.
    char* copy = DuplicateString(text);
    UnindexEntry(i);
    delete[] entries_[i];
    entries_[i] = copy;
    IndexEntry(i);
    return 0;
}

int ZUN_stringArray::Add(const char* text) {
    AppendCopy(text);
    return 0;
}

int ZUN_stringArray::Insert(int i, const char* text) {
    // On an identifier array, Add runs its own checks here, after Insert's checks.
    if (i == GetSize()) return Add(text);
    if (!IsValidIndex(i)) return ZUN_OUT_OF_RANGE;
    std::unique_ptr<char[]> copy = CopyOf(text);
    entries_.insert(entries_.begin() + i, copy.get());
    copy.release();
    // Holders at i and above move to i + 1 before the new entry is indexed, so it may claim first
    // holder correctly.
    ShiftFirstHolders(i, 1);
    IndexEntry(i);
    IndexWhenLong();
    return 0;
}

int ZUN_stringArray::DeleteString(int i) {
    if (!IsValidIndex(i)) return ZUN_OUT_OF_RANGE;
    UnindexEntry(i);
    delete[] entries_[i];
    entries_.erase(entries_.begin() + i);
    // After the erase, entries past i sit one lower, and so must their first-holder indices.
    ShiftFirstHolders(i + 1, -1);
    return 0;
}

int ZUN_stringArray::RemoveString(const char* text) {
    const int i = FindString(text);
    if (i < 0) return ZUN_OUT_OF_RANGE;
    return DeleteString(i);
}

int ZUN_stringArray::FindString(const char* text) const {
    if (text == nullptr) return ZUN_OUT_OF_RANGE;
    if (!index_) {
        for (int i = 0; i < GetSize(); ++i)
            if (entries_[i] != nullptr && std::strcmp(entries_[i], text) == 0) return i;
        return ZUN_OUT_OF_RANGE;
    }
    const auto it = index_->find(std::string_view(text));
    return it == index_->end() ? ZUN_OUT_OF_RANGE : it->second.first;
}

int ZUN_stringArray::FindRepeatedString() const {
    for (int i = 0; i < GetSize(); ++i) {
        // Repeated when an earlier entry holds the text first.
        if (entries_[i] != nullptr && FindString(entries_[i]) != i) return i;
    }
    return ZUN_OUT_OF_RANGE;
}

void ZUN_stringArray::Flush() { Release(); }

int ZUN_stringArray::Reorder(const ZUN_intArray& order) {
    if (order.GetSize() != GetSize() || !order.IsPermutation()) return ZUN_OUT_OF_RANGE;
    std::vector<char*> reordered(entries_.size());
    // Only pointers move; as order is a permutation, each buffer lands in exactly one slot.
    for (int i = 0; i < GetSize(); ++i) reordered[i] = entries_[order[i]];
    entries_.swap(reordered);
    // The first holders follow the new order, so the index is built anew.
    if (index_) RebuildIndex();
    return 0;
}

// ---- ZUN_idArray ----

ZUN_idArray& ZUN_idArray::operator=(const ZUN_idArray& other) {
    if (this != &other) {
        ZUN_stringArray::operator=(other);
        allowEmpty_ = other.allowEmpty_;
    }
    return *this;
}

ZUN_idArray& ZUN_idArray::operator=(ZUN_idArray&& other) noexcept {
    if (this != &other) {
        ZUN_stringArray::operator=(std::move(other));
        // The base move touched only base members, so other's flag is still readable.
        allowEmpty_ = other.allowEmpty_;
    }
    return *this;
}

int ZUN_idArray::SetString(int i, const char* text) {
    // Passing i keeps the entry's own text from counting as a duplicate.
    if (!IsValidEntry(text, i)) return ZUN_OUT_OF_RANGE;
    return ZUN_stringArray::SetString(i, text);
}

int ZUN_idArray::Add(const char* text) {
    // -1 skips the duplicate search.
    if (!IsValidEntry(text, -1)) return ZUN_OUT_OF_RANGE;
    return ZUN_stringArray::Add(text);
}

int ZUN_idArray::Insert(int i, const char* text) {
    if (!IsValidEntry(text, -1)) return ZUN_OUT_OF_RANGE;
    return ZUN_stringArray::Insert(i, text);
}

bool ZUN_idArray::IsValidEntry(const char* text, int i) const {
    if (IsEmptyText(text)) return allowEmpty_;
    if (!IsValidIdentifier(text)) return false;
    if (i < 0) return true;
    const int holder = FindString(text);
    // holder == i covers setting an entry to the text it already holds.
    return holder < 0 || holder == i;
}

void ZUN_idArray::Fill(int n) {
    // Allow-empty goes on first, so the empty texts below pass the checks.
    allowEmpty_ = true;
    if (n < 0) {
        for (int i = 0; i < GetSize(); ++i) SetString(i, "");
        return;
    }
    Flush();
    for (int i = 0; i < n; ++i) Add("");
}

int ZUN_idArray::MakeNumberedId(const char* prefix, int number, char* out) {
    if (IsEmptyText(prefix)) prefix = "x";
    char digits[ZUN_INT_TEXT_CAPACITY] = "";
    if (number >= 0) FormatInt(number, digits);
    const std::size_t digitCount = std::strlen(digits);
    // Room for the prefix: the buffer less the NUL and the digits, for example 1021 for the number
    // 42.
    const std::size_t room = kNumberedIdCapacity - 1 - digitCount;
    const std::size_t prefixLength = std::min(std::strlen(prefix), room);
    std::memcpy(out, prefix, prefixLength);
    out[prefixLength] = '\0';
    MakeValidIdentifierInPlace(out);
    // digitCount + 1 copies the NUL too; for a negative number only the NUL is written.
    std::memcpy(out + prefixLength, digits, digitCount + 1);
    return 0;
}

int ZUN_idArray::AddNumbered(const char* prefix, int number) {
    char id[kNumberedIdCapacity];
    MakeNumberedId(prefix, number, id);
    // The base Add skips the identifier checks.
    return ZUN_stringArray::Add(id);
}

int ZUN_idArray::InsertNumbered(const char* prefix, int number, int i) {
    char id[kNumberedIdCapacity];
    MakeNumberedId(prefix, number, id);
    return ZUN_stringArray::Insert(i, id);
}

void ZUN_idArray::MakeEntriesValid() {
    for (int i = 0; i < GetSize(); ++i) {
        // In index order, a repeat of an earlier text fails, since the earlier entry holds it
        // first; entry 3 then becomes "id3".
        if (IsValidEntry(GetString(i), i)) continue;
        char id[kNumberedIdCapacity];
        MakeNumberedId("id", i, id);
        ZUN_stringArray::SetString(i, id);
    }
}

void MakeIdsValid(const ZUN_idArray& source, ZUN_idArray& target) {
    // valid has allow-empty off, so empty and null texts fail Add and go to the repair.
    ZUN_idArray valid;
    for (int i = 0; i < source.GetSize(); ++i) {
        const char* text = source.GetString(i);
        // Add does not look for duplicates, so repeated valid names are kept.
        if (valid.Add(text) == 0) continue;
        std::string repaired = text != nullptr ? text : "";
        RepairIdentifier(repaired, 'x');
        // A text that is still refused after repair becomes "x2".
        if (valid.Add(repaired.c_str()) != 0) valid.AddNumbered("x", 2);
    }
    // The copy assignment also carries allow-empty off into target.
    target = valid;
}
