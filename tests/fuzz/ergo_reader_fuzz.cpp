// Fuzz target: the input bytes read as a file of Ergo, then written to
// the XML network format and read back unchanged (networkFileTarget.h).
#include "network/speakerFactory.h"
#include "tests/fuzz/networkFileTarget.h"

VELOM_NETWORK_FILE_TARGET(".erg", ZUN_FORMAT_ERGO)
