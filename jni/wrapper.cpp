// velom.Wrapper: the start-up call that every other native method relies on.
#include "jni/glue.h"
#include "velom_Wrapper.h"

JNIEXPORT jstring JNICALL Java_velom_Wrapper_staticInitNative(JNIEnv* env, jclass wrapperClass) {
    return RunEntryPoint(env, jstring{nullptr}, [&]() -> jstring {
        const jfieldID field = env->GetFieldID(wrapperClass, "ptrNative", "J");
        if (field == nullptr) throw java_exception_pending();
        SetNativePointerField(field);
        return NewJavaString(env, kLibraryVersion);
    });
}
