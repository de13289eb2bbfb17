// The frame of a speaker's file write: the refusal of networks the format
// cannot hold, and the open-write-finish sequence over the output file.
#include "core/logger.h"
#include "core/status.h"
#include "formats/text/fileFormat.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

int ZUN_fileFormat::RefuseMauNodes(const char* formatName) {
    ZUN_network& network = Network();
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (network.GetNode(h)->GetDefinition()->GetType() == ZUN_MAU)
            return network.Logger().LogFormat(ZUN_OUT_OF_RANGE, "ERROR: This Network cannot be saved in %s format",
                                              formatName);
    }
    return ZUN_OK;
}

int ZUN_fileFormat::WriteOutputFile(const char* fileName, int indentWidth, const std::function<int()>& write) {
    const int opened = Output().Open(fileName, ZUN_textFile::kWriteMode, &Network().Logger());
    if (opened != 0) return opened;
    Output().SetIndentWidth(indentWidth);
    const int status = write();
    if (status == 0) return Output().Finish();
    Output().Close();  // a write stopped part way leaves the file as it was
    return status;
}
