// ZUN_stringSpeaker: a format speaker that also reads and writes whole
// networks as text in memory (the XML network format).
#pragma once

#include <string>

#include "formats/text/fileFormat.h"

class ZUN_stringSpeaker : public ZUN_fileFormat {
public:
    using ZUN_fileFormat::ZUN_fileFormat;
    // Reads a network from the text into the speaker's network.
    virtual int ReadString(const char* text) = 0;
    // Writes the speaker's network as text, appending to out.
    virtual int WriteString(std::string& out) = 0;
};
