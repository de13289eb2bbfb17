// Fuzz target: the input bytes read as a file of the XML network format, then written to
// the XML network format and read back unchanged (networkFileTarget.h).
#include "network/speakerFactory.h"
#include "tests/fuzz/networkFileTarget.h"

VELOM_NETWORK_FILE_TARGET(".xzun", ZUN_FORMAT_XZUN)
