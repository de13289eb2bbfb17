// Submodels given by the Java caller, by handle (slot with bit 0x8000) or by
// identifier, checked before the submodel table is touched.
#pragma once

#include <jni.h>

#include "jni/glue.h"

class ZUN_network;
class ZUN_submodel;

// The record of a used submodel handle; else "Invalid submodel handle: <handle>".
ZUN_submodel& ValidateSubmodelHandle(ZUN_network& network, int handle);
// The handle of the first submodel with that id; a null id fails with
// "Unexpected null Java string.", an id no submodel has with
// "Invalid submodel id: '<id>'".
int SubmodelIdToHandle(JNIEnv* env, ZUN_network& network, jstring id);
// 32768, found by walking the used submodels; "Main submodel not found" when
// the walk ends without meeting it.
int GetMainSubmodelHandle(const ZUN_network& network);

// Calls the int form of an exported function with the handle of the submodel
// id in place of the id. When the id does not resolve, the Java exception is
// left pending and the result is Result{}.
template <typename Result, typename... Params, typename... Args>
Result CallWithSubmodelHandle(Result (*intForm)(JNIEnv*, jobject, jint, Params...), JNIEnv* env, jobject self,
                              jstring submodel, Args... args) {
    // Every used handle has bit 0x8000 set, so no resolved id gives -1.
    constexpr jint kUnresolved = -1;
    const jint handle = RunEntryPoint(
        env, kUnresolved, [&] { return SubmodelIdToHandle(env, GetJavaNetwork(env, self), submodel); });
    if (handle == kUnresolved) return Result();
    return intForm(env, self, handle, args...);
}
