// Records that describe things for people rather than for inference: the
// identifier/name/comment header of the network, submodels and nodes, the
// ordered user-property list, the ordered documentation list and the screen
// attributes of a drawn node or submodel.
#pragma once

#include <memory>

#include "core/stringArrays.h"

// Identifier, display name and comment. Every text is an owned copy; any of
// them may be null (the comment is null until set).
class ZUN_header {
public:
    // id and name both copies of text, comment null.
    explicit ZUN_header(const char* text);
    ZUN_header(const ZUN_header& other);
    ZUN_header& operator=(const ZUN_header&) = delete;
    virtual ~ZUN_header();

    // ZUN_ILLEGAL_IDENTIFIER unless id is a valid identifier; else replaces the id, 0.
    virtual int SetId(const char* id);
    // Replaces the id without any check.
    void SetIdUnchecked(const char* id);
    int SetName(const char* name);
    int SetComment(const char* comment);

    const char* GetId() const { return id_.get(); }
    const char* GetName() const { return name_.get(); }
    const char* GetComment() const { return comment_.get(); }

private:
    std::unique_ptr<char[]> id_;
    std::unique_ptr<char[]> name_;
    std::unique_ptr<char[]> comment_;
};

// Ordered (name, value) pairs; names are unique valid identifiers.
class ZUN_propertyList {
public:
    int GetNumberOfProperties() const { return names_.GetSize(); }
    // Index of the entry named name, ZUN_OUT_OF_RANGE when absent or name is null.
    int FindProperty(const char* name) const;
    // Removes an existing entry of that name, then appends the pair; ZUN_OUT_OF_RANGE (nothing
    // added) for a name that is not a valid identifier.
    int SetProperty(const char* name, const char* value);
    // ZUN_OUT_OF_RANGE for a bad index.
    int SetValue(int index, const char* value);
    // ZUN_OUT_OF_RANGE for a bad index.
    int DeleteProperty(int index);
    // The value read as a whole decimal int, else defaultValue (also when absent).
    int GetPropertyInt(const char* name, int defaultValue) const;
    void Flush();

    // Null for a bad index.
    const char* GetPropertyName(int index) const { return names_.GetString(index); }
    const char* GetPropertyValue(int index) const { return values_.GetString(index); }

private:
    ZUN_idArray names_;
    ZUN_stringArray values_;
};

// Ordered (title, path) pairs; titles need not be unique.
class ZUN_documentation {
public:
    int GetCount() const { return titles_.GetSize(); }
    int Add(const char* title, const char* path);
    // ZUN_OUT_OF_RANGE for a bad index (index == count appends).
    int Insert(int index, const char* title, const char* path);
    int SetTitle(int index, const char* title);
    int SetPath(int index, const char* path);
    // Index of the first equal title, ZUN_OUT_OF_RANGE when absent.
    int FindTitle(const char* title) const;
    int Delete(int index);
    void Flush();

    const char* GetTitle(int index) const { return titles_.GetString(index); }
    const char* GetPath(int index) const { return paths_.GetString(index); }

private:
    ZUN_stringArray titles_;
    ZUN_stringArray paths_;
};

// Marker of a screen attribute that has not been set.
constexpr int ZUN_UNSET_ATTRIBUTE = static_cast<int>(0x80000001u);

// Where and how a node or submodel is drawn.
struct ZUN_visualAttributes {
    int centerX = 0;
    int centerY = 0;
    int width = 0;   // 0 = unset
    int height = 0;  // 0 = unset
    int color = ZUN_UNSET_ATTRIBUTE;
    int selectionColor = ZUN_UNSET_ATTRIBUTE;
    int font = ZUN_UNSET_ATTRIBUTE;
    int fontColor = ZUN_UNSET_ATTRIBUTE;
    int borderThickness = ZUN_UNSET_ATTRIBUTE;
    int borderColor = ZUN_UNSET_ATTRIBUTE;
    unsigned char barChartShown = 0;
    int barChartWidth = ZUN_UNSET_ATTRIBUTE;
    int barChartHeight = ZUN_UNSET_ATTRIBUTE;

    // Takes every unset field (and the bar chart flag) from defaults; the
    // centre is never touched. 0.
    int FillUnset(const ZUN_visualAttributes& defaults);
};
