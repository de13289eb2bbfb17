#include "formats/xml/xmlbifSpeaker.h"

#include <string>

#include "core/logger.h"
#include "core/status.h"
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
        const ZUN_idArray& ids = *node.GetDefinition()->GetOutcomeIds();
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
    XmlWriterFileOutput file;
    if (!file.Open(fileName)) return ZUN_FILE_WRITE_ERROR;
    XmlWriter writer;
    writer.SetOutput(&file);
    WriteDocument(writer, network);
    // The file takes the place of the old one only when all of it was written.
    return file.Commit() ? ZUN_OK : ZUN_FILE_WRITE_ERROR;
}
