/*
 * Chooses the outcome ids a format writes for a node, and answers small questions about a
 * definition's outcomes. OutcomeIdsToWrite returns the node's own array when no id is empty.
 * Otherwise it fills the caller's `repaired` array and returns a pointer into it, so that array
 * must outlive the pointer. The other helpers test definition types and empty ids, and name a
 * truth table's resulting states by the ids actually written.
 */
#include "formats/text/writtenOutcomeIds.h"

#include <string>
#include <unordered_set>

#include "core/arrays.h"
#include "core/identifiers.h"
#include "core/logger.h"
#include "core/status.h"
#include "defs/truthTable.h"
#include "formats/text/outcomeIds.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

bool IsEmpty(const char* id) { return id == nullptr || *id == '\0'; }

}  // namespace

const ZUN_idArray* OutcomeIdsToWrite(const ZUN_node& node, ZUN_logger* log, ZUN_idArray& repaired) {
    const ZUN_idArray* ids = node.GetDefinition()->GetOutcomeIds();
    if (ids == nullptr) return nullptr;
    bool anyEmpty = false;
    // The scan stops at the first empty id. When there is none, no copy is made and the node's
    // array itself is returned.
    for (int i = 0; i < ids->GetSize() && !anyEmpty; ++i) anyEmpty = IsEmpty(ids->GetString(i));
    if (!anyEmpty) return ids;
    // Each outcome without an id takes the first of "x", "x1", "x2", ... that
    // no outcome of the node has; an outcome with an id keeps it.
    std::unordered_set<std::string> taken;
    for (int i = 0; i < ids->GetSize(); ++i)
        if (!IsEmpty(ids->GetString(i))) taken.insert(ids->GetString(i));
    repaired.Flush();
    // A node without an id shows as '' in the logged note.
    const std::string nodeId = IsEmpty(node.GetId()) ? "" : node.GetId();
    int suffix = 0;
    // suffix is shared by all empty outcomes, and each new id is also inserted into taken. With
    // ids {"", "x", ""}, the first tries "x" (taken) and gets "x1"; the second gets "x2".
    for (int i = 0; i < ids->GetSize(); ++i) {
        if (!IsEmpty(ids->GetString(i))) {
            repaired.Add(ids->GetString(i));
            continue;
        }
        std::string id;
        do {
            id = suffix == 0 ? std::string("x") : "x" + std::to_string(suffix);
            ++suffix;
        } while (!taken.insert(id).second);
        repaired.Add(id.c_str());
        if (log == nullptr) continue;
        const std::string what = "State " + std::to_string(i) + " of node '" + nodeId + "' written as";
        log->LogError(ZUN_ILLEGAL_IDENTIFIER, RepairedTextNote("", what.c_str(), id.c_str()).c_str(), nullptr);
    }
    return &repaired;
}

bool IsWrittenWithOutcomeList(int definitionType) {
    return definitionType == ZUN_LIST || definitionType == ZUN_CPT || definitionType == ZUN_TRUTHTABLE ||
           definitionType == ZUN_NOISY_MAX;
}

bool HasOnlyEmptyOutcomeIds(const ZUN_nodeDef& definition) {
    const ZUN_idArray* ids = definition.GetOutcomeIds();
    // An absent or empty outcome list gives false, so a node with no outcomes does not count as
    // all-empty.
    if (ids == nullptr || ids->GetSize() == 0) return false;
    for (int i = 0; i < ids->GetSize(); ++i)
        if (!IsEmpty(ids->GetString(i))) return false;
    return true;
}

bool HasUnnamedIntervals(const ZUN_nodeDef& definition) {
    return definition.HasIntervals() && HasOnlyEmptyOutcomeIds(definition);
}

ZUN_stringArray ResultingStatesAsWritten(const ZUN_truthTable& table, const ZUN_idArray& written) {
    ZUN_intArray states;
    table.GetResultingStates(states);
    ZUN_stringArray names;
    // Each resulting state is used directly as an index into the written ids.
    for (int state : states) names.Add(written.GetString(state));
    return names;
}
