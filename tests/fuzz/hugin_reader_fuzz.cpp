// Fuzz target: the input bytes read as a Hugin network file through the
// engine's file read path. The Hugin speaker reads files only, so each input
// is first written to one scratch file of this process. Any status is fine;
// a crash, a sanitizer finding or a leak is a fault.
#include <cstddef>
#include <cstdint>

#include "network/network.h"
#include "network/speakerFactory.h"
#include "tests/fuzz/scratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer calls this function again and again in one process: the file
    // is made once and rewritten for each input.
    static ScratchFile file(".net");
    file.Replace(data, size);
    ZUN_network network;
    network.ReadFile(file.Path(), ZUN_FORMAT_HUGIN);
    return 0;
}
