/*
 * Turns a submodel that the Java caller names, by handle or by id, into a checked record or
 * handle. It throws std::invalid_argument with the rejected value when the name does not resolve,
 * and it finds the root submodel by walking the used ones.
 */
#include "jni/submodelHandles.h"

#include <stdexcept>
#include <string>

#include "network/network.h"
#include "network/node.h"
#include "network/submodels.h"

ZUN_submodel& ValidateSubmodelHandle(ZUN_network& network, int handle) {
    ZUN_submodel* record = network.Submodels().GetSubmodel(handle);
    if (record == nullptr) throw std::invalid_argument("Invalid submodel handle: " + std::to_string(handle));
    return *record;
}

int SubmodelIdToHandle(JNIEnv* env, ZUN_network& network, jstring id) {
    const JavaStringToUtf8 text(env, id);
    const int handle = network.FindSubmodel(text.c_str());
    if (handle < 0) throw std::invalid_argument("Invalid submodel id: '" + text.str() + "'");
    return handle;
}

int GetMainSubmodelHandle(const ZUN_network& network) {
    for (int handle = network.GetFirstSubmodel(); handle >= 0; handle = network.GetNextSubmodel(handle)) {
        // The constant is returned only once the walk meets it.
        if (handle == ZUN_ROOT_SUBMODEL) return ZUN_ROOT_SUBMODEL;
    }
    throw std::runtime_error("Main submodel not found");
}
