#include "formats/xml/xmlbifSpeaker.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "formats/text/writtenOutcomeIds.h"
#include "formats/xml/xmlWriter.h"
#include "formats/xml/xmlbifLoader.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

const char* NameOf(const char* text) { return text == nullptr ? "" : text; }

// The whole document: the network, its variables and their definitions.
void WriteDocument(XmlWriter& writer, ZUN_network& network) {
    writer.StartDocument(true);
    writer.AddAttribute("VERSION", "0.3");
    const XmlElementScope bif(writer, "BIF");
    const XmlElementScope networkElement(writer, "NETWORK");
    writer.WriteElement("NAME", NameOf(network.Header().GetName()), false);
    const char* comment = network.Header().GetComment();
    if (comment != nullptr && *comment != '\0')
        writer.WriteElement("PROPERTY", (std::string("detailed = ") + comment).c_str(), false);
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        writer.AddAttribute("TYPE", "nature");
        const XmlElementScope variable(writer, "VARIABLE");
        writer.WriteElement("NAME", NameOf(node.GetName()), false);
        ZUN_idArray repaired;
        const ZUN_idArray& ids = *OutcomeIdsToWrite(node, &network.Logger(), repaired);
        for (int i = 0; i < ids.GetSize(); ++i) writer.WriteElement("OUTCOME", ids.GetString(i), false);
        const ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
        const std::string position =
            "position = (" + std::to_string(screen.centerX) + ", " + std::to_string(screen.centerY) + ")";
        writer.WriteElement("PROPERTY", position.c_str(), false);
    }
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        const XmlElementScope definition(writer, "DEFINITION");
        writer.WriteElement("FOR", NameOf(node.GetName()), false);
        const ZUN_intArray& parents = node.GetParents();
        for (int p = 0; p < parents.GetSize(); ++p)
            writer.WriteElement("GIVEN", NameOf(network.GetNode(parents[p])->GetName()), false);
        const ZUN_doubleMatrix& table = *node.GetDefinition()->GetDefinition();
        writer.WriteNumberListElement("TABLE", table.GetItems(), table.GetSize(), nullptr, 0.0);
    }
}

// The reader needs one variable at least, knows a variable by its NAME text
// alone (FOR and GIVEN refer to it by that text) and refuses an empty one and
// one it has read before, compared exactly. So the network must have a node,
// and every node a name of its own as it reads back. 0, or ZUN_OUT_OF_RANGE
// (-2) with the reason in why: the network without nodes, or the first name
// the reader would refuse, in the reader's order.
int CheckReadsBack(const ZUN_network& network, std::string& why) {
    if (network.GetFirstNode() < 0) {
        why = "The network has no nodes, and an XMLBIF file holds one variable at least";
        return ZUN_OUT_OF_RANGE;
    }
    const std::string rule = ", and XMLBIF names nodes by their names";
    const auto quoted = [](const char* text) { return "'" + std::string(NameOf(text)) + "'"; };
    std::vector<std::pair<int, std::string>> reads;   // handle and name as read back, in handle order
    std::map<std::string, std::vector<int>> holders;  // by the name as read back
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        reads.emplace_back(h, XmlWriter::PlainTextAsRead(NameOf(network.GetNode(h)->GetName())));
        holders[reads.back().second].push_back(h);
    }
    for (const auto& [h, read] : reads) {
        const ZUN_node& node = *network.GetNode(h);
        if (read.empty()) {
            why = "Node " + quoted(node.GetId()) + " has an empty name" + rule;
            return ZUN_OUT_OF_RANGE;
        }
        const std::vector<int>& same = holders[read];
        if (same.front() == h) continue;  // the first node of its name
        // Names that differ only in what the write changes (control
        // characters) are named as they are written.
        bool alike = true;
        std::string nodes;
        for (size_t i = 0; i < same.size(); ++i) {
            const ZUN_node& holder = *network.GetNode(same[i]);
            alike = alike && std::string(NameOf(holder.GetName())) == NameOf(node.GetName());
            nodes += (i == 0 ? "" : i + 1 == same.size() ? " and " : ", ") + quoted(holder.GetId());
        }
        const char* all = same.size() == 2 ? "both" : "all";
        why = "Nodes " + nodes + (alike ? std::string(" are ") + all + " named '"
                                        : std::string(" have names that are ") + all + " written '") +
              read + "'" + rule;
        return ZUN_OUT_OF_RANGE;
    }
    return 0;
}

}  // namespace

int ZUN_xmlbifSpeaker::ReadFile(const char* fileName) {
    XmlBifLoader loader(Network());
    const bool loaded = loader.Load(fileName);
    NetworkIdOnRead().Keep(loader.NetworkId().c_str());
    return loaded ? ZUN_OK : ZUN_FILE_IO_FAILED;
}

int ZUN_xmlbifSpeaker::WriteFile(const char* fileName) {
    ZUN_network& network = Network();
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const int type = network.GetNode(h)->GetDefinition()->GetType();
        if (type != ZUN_CPT && type != ZUN_TRUTHTABLE)
            return network.Logger().LogError(ZUN_WRONG_NODE_TYPE,
                                             "Only CPT and Truthtable nodes are supported in XMLBIF files.", nullptr);
    }
    std::string why;
    const int refused = CheckReadsBack(network, why);
    if (refused != 0) return network.Logger().LogError(refused, why.c_str(), nullptr);
    XmlWriterFileOutput file;
    if (!file.Open(fileName)) return ZUN_FILE_WRITE_ERROR;
    XmlWriter writer;
    writer.SetOutput(&file);
    WriteDocument(writer, network);
    // The file takes the place of the old one only when all of it was written.
    return file.Commit() ? ZUN_OK : ZUN_FILE_WRITE_ERROR;
}
