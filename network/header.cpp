/*
 * Implements the text records, the two ordered lists and the screen attributes declared beside
 * them. Each header text is its own heap copy, replaced whole on every set. The property list and
 * the documentation each keep two string arrays side by side, one entry per index. The first
 * array's Add or Insert decides whether a pair goes in, and the second array follows only after it
 * succeeds. Deletes check the index on the first array and then remove from both, so the two stay
 * the same length.
 */
#include "network/header.h"

#include <cstdlib>

#include "core/identifiers.h"
#include "core/status.h"
#include "core/textRoutines.h"

namespace {

// The copy is held in a unique_ptr<char[]>, so replacing or destroying a header frees the old text
// with delete[].
std::unique_ptr<char[]> CopyText(const char* text) { return std::unique_ptr<char[]>(DuplicateString(text)); }

}  // namespace

// ---- ZUN_header ----

ZUN_header::ZUN_header(const char* text) : id_(CopyText(text)), name_(CopyText(text)) {}

// The comment is copied too, so a copied header shares no text with the original.
ZUN_header::ZUN_header(const ZUN_header& other)
    : id_(CopyText(other.id_.get())), name_(CopyText(other.name_.get())), comment_(CopyText(other.comment_.get())) {}

ZUN_header::~ZUN_header() = default;

// Virtual, so a derived header can add its own checks before the id changes.
int ZUN_header::SetId(const char* id) {
    if (!IsValidIdentifier(id)) return ZUN_ILLEGAL_IDENTIFIER;
    SetIdUnchecked(id);
    return 0;
}

void ZUN_header::SetIdUnchecked(const char* id) { id_ = CopyText(id); }

// Never fails; the status return matches SetId.
int ZUN_header::SetName(const char* name) {
    name_ = CopyText(name);
    return 0;
}

int ZUN_header::SetComment(const char* comment) {
    comment_ = CopyText(comment);
    return 0;
}

// ---- ZUN_propertyList ----

int ZUN_propertyList::FindProperty(const char* name) const {
    // A null name is refused here, before the id array is searched.
    if (name == nullptr) return ZUN_OUT_OF_RANGE;
    return names_.FindString(name);
}

int ZUN_propertyList::SetProperty(const char* name, const char* value) {
    // A listed name is a valid identifier, so removing it first never loses an
    // entry to a refused Add; an invalid name is never listed and is refused.
    const int existing = FindProperty(name);
    // Setting a listed name moves it to the end: with (a, b), SetProperty("a", v) leaves (b, a).
    if (existing >= 0) DeleteProperty(existing);
    const int status = names_.Add(name);
    if (status != 0) return status;
    // Only reached after the name was accepted, so values_ never gets an entry without a name.
    values_.Add(value);
    return 0;
}

int ZUN_propertyList::SetValue(int index, const char* value) { return values_.SetString(index, value); }

int ZUN_propertyList::DeleteProperty(int index) {
    if (!names_.IsValidIndex(index)) return ZUN_OUT_OF_RANGE;
    names_.DeleteString(index);
    values_.DeleteString(index);
    return 0;
}

int ZUN_propertyList::GetPropertyInt(const char* name, int defaultValue) const {
    const int index = FindProperty(name);
    if (index < 0) return defaultValue;
    const char* text = values_.GetString(index);
    if (text == nullptr) return defaultValue;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be digits: "42" gives 42, but "42x" and "4 2" give defaultValue.
    if (*end != '\0') return defaultValue;
    return static_cast<int>(value);
}

void ZUN_propertyList::Flush() {
    names_.Flush();
    values_.Flush();
}

// ---- ZUN_documentation ----

int ZUN_documentation::Add(const char* title, const char* path) {
    const int status = titles_.Add(title);
    if (status != 0) return status;
    // Added only after the title was taken, so titles_ and paths_ keep the same indexes.
    paths_.Add(path);
    return 0;
}

int ZUN_documentation::Insert(int index, const char* title, const char* path) {
    const int status = titles_.Insert(index, title);
    if (status != 0) return status;
    paths_.Insert(index, path);
    return 0;
}

int ZUN_documentation::SetTitle(int index, const char* title) { return titles_.SetString(index, title); }

int ZUN_documentation::SetPath(int index, const char* path) { return paths_.SetString(index, path); }

int ZUN_documentation::FindTitle(const char* title) const { return titles_.FindString(title); }

int ZUN_documentation::Delete(int index) {
    // Checking titles_ covers paths_ as well, since both hold one entry per index.
    if (!titles_.IsValidIndex(index)) return ZUN_OUT_OF_RANGE;
    titles_.DeleteString(index);
    paths_.DeleteString(index);
    return 0;
}

void ZUN_documentation::Flush() {
    titles_.Flush();
    paths_.Flush();
}

// ---- ZUN_visualAttributes ----

int ZUN_visualAttributes::FillUnset(const ZUN_visualAttributes& defaults) {
    // Width and height use 0 as their unset value, while the other fields use the marker.
    auto takeWhenZero = [](int& field, int fallback) {
        if (field == 0) field = fallback;
    };
    auto takeWhenUnset = [](int& field, int fallback) {
        if (field == ZUN_UNSET_ATTRIBUTE) field = fallback;
    };
    takeWhenZero(width, defaults.width);
    takeWhenZero(height, defaults.height);
    takeWhenUnset(color, defaults.color);
    takeWhenUnset(selectionColor, defaults.selectionColor);
    takeWhenUnset(font, defaults.font);
    takeWhenUnset(fontColor, defaults.fontColor);
    takeWhenUnset(borderThickness, defaults.borderThickness);
    takeWhenUnset(borderColor, defaults.borderColor);
    takeWhenUnset(barChartWidth, defaults.barChartWidth);
    takeWhenUnset(barChartHeight, defaults.barChartHeight);
    // Unlike the other fields, the flag is copied whatever this record held.
    barChartShown = defaults.barChartShown;
    return 0;
}
