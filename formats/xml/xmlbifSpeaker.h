// ZUN_xmlbifSpeaker: networks of chance nodes read from and written to
// XMLBIF 0.3 files (".bif"). Every variable is read as a CPT node; only CPT
// and truth-table nodes can be written. The speaker keeps the base's
// duplicate-id and cycle checks while it reads.
#pragma once

#include "formats/text/fileFormat.h"

class ZUN_xmlbifSpeaker : public ZUN_fileFormat {
public:
    explicit ZUN_xmlbifSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {}
    ~ZUN_xmlbifSpeaker() override = default;

    // 0, or ZUN_FILE_IO_FAILED with the positioned messages in the network's log.
    int ReadFile(const char* fileName) override;
    // 0; ZUN_WRONG_NODE_TYPE (logged, no file made) for a node other than CPT or truth
    // table; ZUN_OUT_OF_RANGE (-2, logged with the nodes and why, the old file kept) for
    // a node whose name would not read back as its own (empty, or another node's);
    // ZUN_FILE_WRITE_ERROR when the file cannot be opened.
    int WriteFile(const char* fileName) override;
};
