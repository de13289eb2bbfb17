// Fuzz target: the input bytes read as a file of Netica, then written to
// the XML network format and read back unchanged (networkFileTarget.h).
#include "network/speakerFactory.h"
#include "tests/fuzz/networkFileTarget.h"

VELOM_NETWORK_FILE_TARGET(".dne", ZUN_FORMAT_NETICA)
