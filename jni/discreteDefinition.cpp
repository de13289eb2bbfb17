// The discrete-definition check of the native methods.
#include "jni/discreteDefinition.h"

#include <stdexcept>
#include <string>

#include "defs/discDef.h"
#include "jni/glue.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

constexpr int kMinimumOutcomeCount = 2;

}  // namespace

// The handle is resolved through the Java network's native object, so a closed network or a bad
// handle fails before the definition is looked at.
ZUN_discDef& GetDiscreteDefinition(JNIEnv* env, jobject network, int handle) {
    ZUN_node& node = ValidateNodeHandle(GetJavaNetwork(env, network), handle);
    ZUN_nodeDef& definition = *node.GetDefinition();
    // Equation, utility and multi-attribute utility definitions answer ZUN_WRONG_NODE_TYPE.
    if (definition.GetNumberOfOutcomes() >= kMinimumOutcomeCount) {
        // A definition with fewer than two outcomes is refused without trying the cast. One with
        // enough outcomes that is not a ZUN_discDef falls through to the same exception.
        if (auto* discrete = dynamic_cast<ZUN_discDef*>(&definition)) return *discrete;
    }
    throw std::invalid_argument("Node " + NodeIdText(node) + " has invalid definition type: " +
                                definition.GetTypeName());
}
