// The frame of a speaker's file write: the refusal of networks the format
// cannot hold, and the open-write-finish sequence over the output file.
#include <cstring>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "formats/text/fileFormat.h"
#include "network/network.h"
#include "network/node.h"
#include "network/header.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

// Walks the nodes in handle order and stops at the first whose definition type is ZUN_MAU,
// returning what the logger returns for the refusal; otherwise it returns ZUN_OK. No file is
// touched.
int ZUN_fileFormat::RefuseMauNodes(const char* formatName) {
    ZUN_network& network = Network();
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (network.GetNode(h)->GetDefinition()->GetType() == ZUN_MAU)
            return network.Logger().LogFormat(ZUN_OUT_OF_RANGE, "ERROR: This Network cannot be saved in %s format",
                                              formatName);
    }
    return ZUN_OK;
}

namespace {

// The start of a long id for a message: at most 40 bytes, not cut inside a
// UTF-8 character, then "...".
std::string Abbreviated(const char* id) {
    // A null id reads as empty and comes back unchanged.
    const std::string text = id == nullptr ? "" : id;
    constexpr size_t kShown = 40;
    if (text.size() <= kShown) return text;
    // Backs the end off continuation bytes (top bits 10) so the cut falls on a lead byte: a 3-byte
    // character in bytes 39 to 41 puts end at 39, which keeps 39 bytes before the dots.
    size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

}  // namespace

// Checks in this order: the network id, the network property names, the submodel ids in submodel
// order, then each node's id, outcome ids and property names. It returns the logger's status for
// the first one found. Node ids are always checked; each other group only when written says the
// format writes it. An id of exactly kMaxTextLength bytes passes and one byte more is refused,
// since the writers would cut it.
int ZUN_fileFormat::RefuseIdsTooLongToRead(const ZUN_writtenIds& written) {
    ZUN_network& network = Network();
    constexpr size_t kLimit = kMaxTextLength;
    const auto tooLong = [](const char* id) { return id != nullptr && std::strlen(id) > kLimit; };
    const auto refuse = [&](const std::string& holder, const char* what, const char* id) {
        return network.Logger().LogFormat(ZUN_OUT_OF_RANGE,
                                          "%s has %s of %zu bytes, and the text formats keep at most %zu bytes of one, "
                                          "so the file would not read back",
                                          holder.c_str(), what, std::strlen(id), kLimit);
    };
    const auto refusedName = [&](const ZUN_propertyList& properties, const std::string& owner) -> int {
        for (int i = 0; i < properties.GetNumberOfProperties(); ++i) {
            const char* name = properties.GetPropertyName(i);
            if (tooLong(name)) return refuse("Property '" + Abbreviated(name) + "'" + owner, "a name", name);
        }
        return ZUN_OK;
    };
    const char* networkId = network.Header().GetId();
    if (written.networkId && tooLong(networkId)) return refuse("The network", "an id", networkId);
    if (written.networkPropertyNames) {
        const int refused = refusedName(network.Properties(), " of the network");
        if (refused != ZUN_OK) return refused;
    }
    if (written.submodelIds) {
        ZUN_intArray slots;
        network.Submodels().GetSubmodelsInOrder(slots);
        for (int slot : slots) {
            const ZUN_submodel* submodel = network.Submodels().GetSubmodel(ZUN_submodelTable::HandleOf(slot));
            const char* id = submodel == nullptr ? nullptr : submodel->Header().GetId();
            if (tooLong(id)) return refuse("Submodel '" + Abbreviated(id) + "'", "an id", id);
        }
    }
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        // Made only for a refusal: the loop passes over every node of every write.
        const auto nodeName = [&] { return "node '" + Abbreviated(node.GetId()) + "'"; };
        if (tooLong(node.GetId())) return refuse("Node '" + Abbreviated(node.GetId()) + "'", "an id", node.GetId());
        const ZUN_nodeDef& definition = *node.GetDefinition();
        // With no outcomeIdsOf, the outcome ids of every node type are checked; with one, only
        // those of the types it accepts.
        const bool outcomesWritten = written.outcomeIdsOf == nullptr || written.outcomeIdsOf(definition.GetType());
        const ZUN_idArray* outcomes = outcomesWritten ? definition.GetOutcomeIds() : nullptr;
        for (int k = 0; outcomes != nullptr && k < outcomes->GetSize(); ++k)
            if (tooLong(outcomes->GetString(k)))
                return refuse("State " + std::to_string(k) + " of " + nodeName(), "an id", outcomes->GetString(k));
        if (written.nodePropertyNames) {
            const ZUN_propertyList& properties = node.Header().Properties();
            // The first long name found hands the whole list to refusedName, which scans again
            // from the start and refuses that same name.
            for (int i = 0; i < properties.GetNumberOfProperties(); ++i)
                if (tooLong(properties.GetPropertyName(i))) return refusedName(properties, " of " + nodeName());
        }
    }
    return ZUN_OK;
}

// The check runs before the file is opened, so a refused network leaves the file untouched. Then
// the file is opened, the indent width set and write run. A zero status makes Finish commit the
// file and report any failed write; a nonzero one closes the file, discarding what was written.
int ZUN_fileFormat::WriteOutputFile(const char* fileName, int indentWidth, const ZUN_writtenIds& written,
                                    const std::function<int()>& write) {
    const int refused = RefuseIdsTooLongToRead(written);
    if (refused != ZUN_OK) return refused;
    const int opened = Output().Open(fileName, ZUN_textFile::kWriteMode, &Network().Logger());
    if (opened != 0) return opened;
    Output().SetIndentWidth(indentWidth);
    const int status = write();
    if (status == 0) return Output().Finish();
    Output().Close();  // a write stopped part way leaves the file as it was
    return status;
}
