// The body of the fuzz targets of the network file readers: the input is
// written to the process's scratch file with the format's extension, read
// with the format's speaker and, whatever the status, checked through an XML
// round trip (xmlRoundTrip.h). A crash, a sanitizer finding, a leak or a
// round-trip difference is a fault.
#pragma once

#include <cstddef>
#include <cstdint>

#include "network/network.h"
#include "tests/fuzz/scratchFile.h"
#include "tests/fuzz/xmlRoundTrip.h"

namespace velom_fuzz {

inline void ReadNetworkFile(ScratchFile& file, int format, const std::uint8_t* data, std::size_t size) {
    file.Replace(data, size);
    ZUN_network network;
    network.ReadFile(file.Path(), format);
    CheckXmlRoundTrip(network);
}

}  // namespace velom_fuzz

// One target: FORMAT read from files with the extension SUFFIX. libFuzzer
// calls the function again and again in one process, so the file is made once.
#define VELOM_NETWORK_FILE_TARGET(SUFFIX, FORMAT)                                          \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {   \
        static ScratchFile file(SUFFIX);                                                   \
        velom_fuzz::ReadNetworkFile(file, FORMAT, data, size);                             \
        return 0;                                                                          \
    }
