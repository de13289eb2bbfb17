#include "formats/text/writtenOutcomeIds.h"

#include <cstring>
#include <string>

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
    for (int i = 0; i < ids->GetSize() && !anyEmpty; ++i) anyEmpty = IsEmpty(ids->GetString(i));
    if (!anyEmpty) return ids;
    MakeIdsValidAndUnique(*ids, repaired);
    const std::string nodeId = IsEmpty(node.GetId()) ? "" : node.GetId();
    for (int i = 0; log != nullptr && i < ids->GetSize(); ++i) {
        const char* id = IsEmpty(ids->GetString(i)) ? "" : ids->GetString(i);
        if (std::strcmp(id, repaired.GetString(i)) == 0) continue;
        const std::string what = "State " + std::to_string(i) + " of node '" + nodeId + "' written as";
        log->LogError(ZUN_ILLEGAL_IDENTIFIER, RepairedTextNote(id, what.c_str(), repaired.GetString(i)).c_str(),
                      nullptr);
    }
    return &repaired;
}

bool HasUnnamedIntervals(const ZUN_nodeDef& definition) {
    const ZUN_idArray* ids = definition.GetOutcomeIds();
    if (ids == nullptr || ids->GetSize() == 0 || !definition.HasIntervals()) return false;
    for (int i = 0; i < ids->GetSize(); ++i)
        if (!IsEmpty(ids->GetString(i))) return false;
    return true;
}

ZUN_stringArray ResultingStatesAsWritten(const ZUN_truthTable& table, const ZUN_idArray& written) {
    ZUN_intArray states;
    table.GetResultingStates(states);
    ZUN_stringArray names;
    for (int state : states) names.Add(written.GetString(state));
    return names;
}
