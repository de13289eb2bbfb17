// Per-outcome information of the discrete definitions: default outcome, fault
// flags, label, description, fix text and documentation.
#include <cstring>

#include "core/status.h"
#include "defs/discDef.h"
#include "network/network.h"
#include "network/node.h"

// Returns -1 when no info block exists. Otherwise it returns the stored default, which is also -1
// after SetDefaultOutcome was given a negative index while a block existed.
int ZUN_discDef::GetDefaultOutcome() const { return info_ ? info_->defaultOutcome : -1; }

// An index at or above the outcome count is refused. A negative index with no block returns 0
// without allocating one, because GetDefaultOutcome already reports -1 in that case.
int ZUN_discDef::SetDefaultOutcome(int i) {
    if (i >= GetNumberOfOutcomes()) return ZUN_OUT_OF_RANGE;
    if (i < 0 && !info_) return 0;
    EnsureInfoBlock().defaultOutcome = i;
    return 0;
}

// Returns false for an unflagged outcome, for an invalid index and when there is no block, so a
// caller cannot tell these cases apart.
bool ZUN_discDef::IsFaultOutcome(int i) const {
    if (!info_ || !IsValidOutcome(i)) return false;
    return info_->records[static_cast<size_t>(i)].fault;
}

// Clearing the flag when there is no block does nothing, since a missing block already reads as
// "no fault". Setting it creates the block.
int ZUN_discDef::SetFaultOutcome(int i, bool fault) {
    if (!IsValidOutcome(i)) return ZUN_OUT_OF_RANGE;
    if (!fault && !info_) return 0;
    EnsureInfoBlock().records[static_cast<size_t>(i)].fault = fault;
    return 0;
}

// Shared getter for the string fields of a record, chosen by pointer to member. An empty string
// reads as null, the same as an invalid index or a missing block. The returned pointer points into
// the stored string.
const char* ZUN_discDef::GetOutcomeText(int i, std::string ZUN_outcomeInfo::*field) const {
    if (!info_ || !IsValidOutcome(i)) return nullptr;
    const std::string& text = info_->records[static_cast<size_t>(i)].*field;
    return text.empty() ? nullptr : text.c_str();
}

// Null and empty text both clear the field. Only non-empty text creates the block, through
// EnsureInfoBlock, and copies the characters into the record.
int ZUN_discDef::SetOutcomeText(int i, const char* text, std::string ZUN_outcomeInfo::*field) {
    if (!IsValidOutcome(i)) return ZUN_OUT_OF_RANGE;
    if (text == nullptr || text[0] == '\0') {
        // Clearing never creates the block.
        if (info_) (info_->records[static_cast<size_t>(i)].*field).clear();
        return 0;
    }
    EnsureInfoBlock().records[static_cast<size_t>(i)].*field = text;
    return 0;
}

const char* ZUN_discDef::GetOutcomeLabel(int i) const { return GetOutcomeText(i, &ZUN_outcomeInfo::label); }
const char* ZUN_discDef::GetOutcomeDescription(int i) const {
    return GetOutcomeText(i, &ZUN_outcomeInfo::description);
}
const char* ZUN_discDef::GetOutcomeFix(int i) const { return GetOutcomeText(i, &ZUN_outcomeInfo::fix); }

int ZUN_discDef::SetOutcomeDescription(int i, const char* text) {
    return SetOutcomeText(i, text, &ZUN_outcomeInfo::description);
}

int ZUN_discDef::SetOutcomeFix(int i, const char* text) { return SetOutcomeText(i, text, &ZUN_outcomeInfo::fix); }

// Scans every node slot for discrete definitions that have two or more outcomes and an info block.
// On this definition it skips only ownIndex, so an outcome never clashes with itself. The
// comparison is std::string against the C string: exact and case-sensitive.
bool ZUN_discDef::IsLabelUsedElsewhere(const char* label, int ownIndex) const {
    ZUN_network& network = *GetNetwork();
    for (int h = 0; h < network.GetNodeSlotCount(); ++h) {
        const ZUN_node* node = network.GetNode(h);
        if (node == nullptr) continue;
        const auto* definition = dynamic_cast<const ZUN_discDef*>(node->GetDefinition());
        if (definition == nullptr || definition->GetNumberOfOutcomes() < 2 || !definition->info_) continue;
        const bool self = definition == this;
        const int count = definition->GetNumberOfOutcomes();
        for (int i = 0; i < count; ++i) {
            if (self && i == ownIndex) continue;
            if (definition->info_->records[static_cast<size_t>(i)].label == label) return true;
        }
    }
    return false;
}

// Setting a label to its current text, or clearing an already empty label, returns 0 before the
// network-wide scan. For example, relabelling "low" as "low" does no scan at all.
int ZUN_discDef::SetOutcomeLabel(int i, const char* text) {
    const bool newEmpty = text == nullptr || text[0] == '\0';
    const char* current = GetOutcomeLabel(i);  // null when out of range, no block or empty
    if (current != nullptr && !newEmpty && std::strcmp(current, text) == 0) return 0;
    if (IsValidOutcome(i) && current == nullptr && newEmpty) return 0;
    // Labels are unique over the network, except while a file is read.
    if (!newEmpty && GetNetwork()->GetLoadingFlags() == 0 && IsLabelUsedElsewhere(text, i))
        return ZUN_DUPLICATED_IDENTIFIER;
    return SetOutcomeText(i, text, &ZUN_outcomeInfo::label);
}

// Null means either an invalid index, no block, or a documentation with no entries. A non-null
// result points into the stored record.
const ZUN_documentation* ZUN_discDef::GetOutcomeDocumentation(int i) const {
    if (!info_ || !IsValidOutcome(i)) return nullptr;
    const ZUN_documentation& documentation = info_->records[static_cast<size_t>(i)].documentation;
    return documentation.GetCount() == 0 ? nullptr : &documentation;
}

// Null or empty documentation resets the record to a default-constructed one and never creates the
// block. Any other documentation is copied in.
int ZUN_discDef::SetOutcomeDocumentation(int i, const ZUN_documentation* documentation) {
    if (!IsValidOutcome(i)) return ZUN_OUT_OF_RANGE;
    if (documentation == nullptr || documentation->GetCount() == 0) {
        if (info_) info_->records[static_cast<size_t>(i)].documentation = ZUN_documentation();
        return 0;
    }
    EnsureInfoBlock().records[static_cast<size_t>(i)].documentation = *documentation;
    return 0;
}
