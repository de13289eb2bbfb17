// Fuzz target: the input bytes read as a file of KI, then written to
// the XML network format and read back unchanged (networkFileTarget.h).
#include "network/speakerFactory.h"
#include "tests/fuzz/networkFileTarget.h"

VELOM_NETWORK_FILE_TARGET(".dxp", ZUN_FORMAT_KI)
