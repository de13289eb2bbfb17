// velom.Network: user properties (ordered name and value pairs) of the network
// and of each node, and documentation items (ordered title and path pairs) of
// each node and of each outcome of a discrete node, exchanged as arrays of
// velom.UserProperty and velom.DocItemInfo. No method empties the error log or
// reports an engine status. The String forms map the node id (and the outcome
// id) first and run the int forms.
#include <stdexcept>
#include <string>

#include "defs/discDef.h"
#include "jni/discreteDefinition.h"
#include "jni/glue.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "velom_Network.h"

namespace {

// The two String fields of one element kind, in the order they are read.
struct TextPairClass {
    const char* name;
    const char* first;
    const char* second;
    // Starts the message on a null element.
    const char* elementWhat;
};

constexpr TextPairClass kUserProperty{"velom/UserProperty", "name", "value", "Properties"};
constexpr TextPairClass kDocItemInfo{"velom/DocItemInfo", "title", "path", "Documentation"};
constexpr const char* kStringSignature = "Ljava/lang/String;";

// A new array of count elements of the pair class, element i built by its
// (String, String) constructor from first(i) and second(i).
template <typename First, typename Second>
jobjectArray ToJavaPairArray(JNIEnv* env, const TextPairClass& kind, int count, First first, Second second) {
    const LocalRef<jclass> type(env, env->FindClass(kind.name));
    if (type.get() == nullptr) throw java_exception_pending();
    const jmethodID constructor = env->GetMethodID(type.get(), "<init>", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (constructor == nullptr) throw java_exception_pending();
    const jobjectArray array = env->NewObjectArray(count, type.get(), nullptr);
    if (array == nullptr) throw java_exception_pending();
    for (int i = 0; i < count; ++i) {
        const LocalRef<jstring> a(env, NewJavaString(env, first(i)));
        const LocalRef<jstring> b(env, NewJavaString(env, second(i)));
        const LocalRef<jobject> element(env, env->NewObject(type.get(), constructor, a.get(), b.get()));
        if (element.get() == nullptr) throw java_exception_pending();
        env->SetObjectArrayElement(array, i, element.get());
    }
    return array;
}

// Calls add(first, second) with the UTF-8 texts of each element's two
// fields, in array order; the field ids come from the first element's class,
// so an array of subclass objects is read with that class's fields. A null
// element fails with "<what> array element name can't be null (index <i>)",
// a null field with "Unexpected null Java string.". A null array has no
// elements.
template <typename Add>
void ReadPairArray(JNIEnv* env, jobjectArray array, const TextPairClass& kind, Add add) {
    const jsize count = array == nullptr ? 0 : env->GetArrayLength(array);
    jfieldID firstField = nullptr;
    jfieldID secondField = nullptr;
    for (jsize i = 0; i < count; ++i) {
        const LocalRef<jobject> element(env, env->GetObjectArrayElement(array, i));
        if (element.get() == nullptr)
            throw std::invalid_argument(std::string(kind.elementWhat) + " array element name can't be null (index " +
                                        std::to_string(i) + ")");
        if (i == 0) {
            const LocalRef<jclass> type(env, env->GetObjectClass(element.get()));
            firstField = env->GetFieldID(type.get(), kind.first, kStringSignature);
            secondField = env->GetFieldID(type.get(), kind.second, kStringSignature);
            if (firstField == nullptr || secondField == nullptr) throw java_exception_pending();
        }
        const LocalRef<jstring> firstText(env, static_cast<jstring>(env->GetObjectField(element.get(), firstField)));
        const LocalRef<jstring> secondText(env,
                                           static_cast<jstring>(env->GetObjectField(element.get(), secondField)));
        const JavaStringToUtf8 first(env, firstText.get());
        const JavaStringToUtf8 second(env, secondText.get());
        add(first, second);
    }
}

jobjectArray ToJavaUserPropertyArray(JNIEnv* env, const ZUN_propertyList& properties) {
    return ToJavaPairArray(
        env, kUserProperty, properties.GetNumberOfProperties(),
        [&](int i) { return properties.GetPropertyName(i); }, [&](int i) { return properties.GetPropertyValue(i); });
}

jobjectArray ToJavaDocItemInfoArray(JNIEnv* env, const ZUN_documentation* documentation) {
    return ToJavaPairArray(
        env, kDocItemInfo, documentation == nullptr ? 0 : documentation->GetCount(),
        [&](int i) { return documentation->GetTitle(i); }, [&](int i) { return documentation->GetPath(i); });
}

// The target is replaced only when every element was read, so a refused
// array leaves the old properties; a null or empty array removes them all.
void ReadUserPropertyArray(JNIEnv* env, jobjectArray array, ZUN_propertyList& target) {
    ZUN_propertyList read;
    ReadPairArray(env, array, kUserProperty, [&](const JavaStringToUtf8& name, const JavaStringToUtf8& value) {
        if (read.FindProperty(name.c_str()) >= 0)
            throw std::invalid_argument("Duplicate property name: " + name.str());
        // SetProperty refuses a name that breaks the identifier rule with ZUN_OUT_OF_RANGE.
        const int status = read.SetProperty(name.c_str(), value.c_str());
        if (status != 0)
            throw std::runtime_error("Can't add property (" + name.str() + "," + value.str() +
                                     "), error code: " + std::to_string(status));
    });
    target = read;
}

// The target is emptied first and filled item by item: a refusal at element
// i leaves it holding the items before i. A text holding U+0000 anywhere is
// refused before the target is touched.
void ReadDocItemInfoArray(JNIEnv* env, jobjectArray array, ZUN_documentation& target) {
    const jsize count = array == nullptr ? 0 : env->GetArrayLength(array);
    for (jsize i = 0; i < count; ++i) {
        const LocalRef<jobject> element(env, env->GetObjectArrayElement(array, i));
        if (element.get() == nullptr) continue;
        const LocalRef<jclass> type(env, env->GetObjectClass(element.get()));
        for (const char* field : {kDocItemInfo.first, kDocItemInfo.second}) {
            const jfieldID id = env->GetFieldID(type.get(), field, kStringSignature);
            if (id == nullptr) throw java_exception_pending();
            const LocalRef<jstring> text(env, static_cast<jstring>(env->GetObjectField(element.get(), id)));
            RefuseNulInJavaString(env, text.get());
        }
    }
    target.Flush();
    ReadPairArray(env, array, kDocItemInfo, [&](const JavaStringToUtf8& title, const JavaStringToUtf8& path) {
        target.Add(title.c_str(), path.c_str());
    });
}

void RequireDocumentationArray(jobjectArray array) {
    if (array == nullptr) throw std::invalid_argument("Documentation array cannot be null");
}

ZUN_nodeHeader& NodeHeaderOf(JNIEnv* env, jobject self, jint node) {
    return ValidateNodeHandle(GetJavaNetwork(env, self), node).Header();
}

ZUN_discDef& CheckedOutcome(JNIEnv* env, jobject self, jint node, jint outcome) {
    ZUN_discDef& definition = GetDiscreteDefinition(env, self, node);
    ValidateOutcomeIndex(GetJavaNetwork(env, self), node, outcome);
    return definition;
}

}  // namespace

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getUserProperties(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobjectArray{nullptr},
                         [&] { return ToJavaUserPropertyArray(env, GetJavaNetwork(env, self).Properties()); });
}

JNIEXPORT void JNICALL Java_velom_Network_setUserProperties(JNIEnv* env, jobject self, jobjectArray properties) {
    RunVoidEntryPoint(env, [&] { ReadUserPropertyArray(env, properties, GetJavaNetwork(env, self).Properties()); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNodeUserProperties__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr},
                         [&] { return ToJavaUserPropertyArray(env, NodeHeaderOf(env, self, node).Properties()); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNodeUserProperties__Ljava_lang_String_2(JNIEnv* env,
                                                                                             jobject self,
                                                                                             jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeUserProperties__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeUserProperties__I_3Lvelom_UserProperty_2(JNIEnv* env, jobject self,
                                                                                          jint node,
                                                                                          jobjectArray properties) {
    RunVoidEntryPoint(env, [&] { ReadUserPropertyArray(env, properties, NodeHeaderOf(env, self, node).Properties()); });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeUserProperties__Ljava_lang_String_2_3Lvelom_UserProperty_2(
    JNIEnv* env, jobject self, jstring node, jobjectArray properties) {
    CallWithNodeHandle(Java_velom_Network_setNodeUserProperties__I_3Lvelom_UserProperty_2, env, self, node, properties);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNodeDocumentation__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr},
                         [&] { return ToJavaDocItemInfoArray(env, &NodeHeaderOf(env, self, node).Documentation()); });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNodeDocumentation__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                            jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeDocumentation__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeDocumentation__I_3Lvelom_DocItemInfo_2(JNIEnv* env, jobject self,
                                                                                        jint node,
                                                                                        jobjectArray items) {
    RunVoidEntryPoint(env, [&] {
        ZUN_nodeHeader& header = NodeHeaderOf(env, self, node);
        // Refused before the node's items are emptied.
        RequireDocumentationArray(items);
        ReadDocItemInfoArray(env, items, header.Documentation());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeDocumentation__Ljava_lang_String_2_3Lvelom_DocItemInfo_2(
    JNIEnv* env, jobject self, jstring node, jobjectArray items) {
    CallWithNodeHandle(Java_velom_Network_setNodeDocumentation__I_3Lvelom_DocItemInfo_2, env, self, node, items);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getOutcomeDocumentation__II(JNIEnv* env, jobject self, jint node,
                                                                             jint outcome) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        const ZUN_discDef& definition = CheckedOutcome(env, self, node, outcome);
        return ToJavaDocItemInfoArray(env, definition.GetOutcomeDocumentation(outcome));
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getOutcomeDocumentation__Ljava_lang_String_2I(JNIEnv* env,
                                                                                                jobject self,
                                                                                                jstring node,
                                                                                                jint outcome) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeDocumentation__II, env, self, node, outcome);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getOutcomeDocumentation__ILjava_lang_String_2(JNIEnv* env,
                                                                                                jobject self,
                                                                                                jint node,
                                                                                                jstring outcome) {
    return CallWithOutcomeIndex(Java_velom_Network_getOutcomeDocumentation__II, env, self, node, outcome);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getOutcomeDocumentation__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring outcome) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeDocumentation__ILjava_lang_String_2, env, self, node,
                              outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeDocumentation__II_3Lvelom_DocItemInfo_2(JNIEnv* env, jobject self,
                                                                                            jint node, jint outcome,
                                                                                            jobjectArray items) {
    RunVoidEntryPoint(env, [&] {
        ZUN_discDef& definition = CheckedOutcome(env, self, node, outcome);
        RequireDocumentationArray(items);
        // Read into a list of its own: the outcome's items change only when
        // the whole array was read. An empty list clears them.
        ZUN_documentation read;
        ReadDocItemInfoArray(env, items, read);
        definition.SetOutcomeDocumentation(outcome, &read);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeDocumentation__Ljava_lang_String_2I_3Lvelom_DocItemInfo_2(
    JNIEnv* env, jobject self, jstring node, jint outcome, jobjectArray items) {
    CallWithNodeHandle(Java_velom_Network_setOutcomeDocumentation__II_3Lvelom_DocItemInfo_2, env, self, node, outcome,
                       items);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeDocumentation__ILjava_lang_String_2_3Lvelom_DocItemInfo_2(
    JNIEnv* env, jobject self, jint node, jstring outcome, jobjectArray items) {
    CallWithOutcomeIndex(Java_velom_Network_setOutcomeDocumentation__II_3Lvelom_DocItemInfo_2, env, self, node,
                         outcome, items);
}

JNIEXPORT void JNICALL
Java_velom_Network_setOutcomeDocumentation__Ljava_lang_String_2Ljava_lang_String_2_3Lvelom_DocItemInfo_2(
    JNIEnv* env, jobject self, jstring node, jstring outcome, jobjectArray items) {
    CallWithNodeHandle(Java_velom_Network_setOutcomeDocumentation__ILjava_lang_String_2_3Lvelom_DocItemInfo_2, env,
                       self, node, outcome, items);
}
