// The engine library's registration of the built-in entries: each folder
// above the network gives the entries of the classes it owns.
#include "network/builtins.h"

#include "decision/decisionSolvers.h"
#include "defs/definitionKinds.h"
#include "formats/text/textFormats.h"
#include "formats/xml/xmlFormats.h"
#include "inference/dispatch.h"

void RegisterEngineBuiltins(ZUN_engineBuiltins& builtins) {
    RegisterDefinitionKinds(builtins);
    RegisterInferenceDrivers(builtins);
    RegisterDecisionSolvers(builtins);
    RegisterTextFormats(builtins);
    RegisterXmlFormats(builtins);
}
