// Fuzz target: the input bytes, cut at the first NUL, read as a text of the
// XML network format through the string read path, then written and read
// back unchanged (xmlRoundTrip.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "network/network.h"
#include "tests/fuzz/xmlRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ZUN_network network;
    network.ReadString(text.c_str());
    velom_fuzz::CheckXmlRoundTrip(network);
    return 0;
}
