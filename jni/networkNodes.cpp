// velom.Network: adding, retyping, deleting, marginalising, finding, walking,
// naming and describing nodes. The String form of a method maps the id to the
// handle and calls the int form.
#include <string>

#include "core/arrays.h"
#include "core/status.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_Network.h"

namespace {

// Returned by the node-walking methods when there is no first or next node, and also when an
// exception is left pending.
constexpr jint kNoNode = -1;

}  // namespace

JNIEXPORT jint JNICALL Java_velom_Network_addNode__ILjava_lang_String_2(JNIEnv* env, jobject self, jint type,
                                                                        jstring id) {
    return RunEntryPoint(env, jint{0}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        const CallLog log(network);
        // Holds a UTF-8 copy of the id that stays alive across the AddNode call, so the pointer
        // passed to it remains valid.
        std::string given;
        if (id != nullptr) {
            // Every id breaking the identifier rule is refused here, also those
            // the network would accept unchecked or replace by one of its own.
            ValidateIdentifier(env, id);
            given = JavaStringToUtf8(env, id).str();
        }
        // A null id is passed on as nullptr, which leaves the choice of id to the network.
        return log.CheckAnswer("AddNode", network.AddNode(type, id == nullptr ? nullptr : given.c_str()),
                               [&](int status) {
                                   // ZUN_WRONG_NODE_TYPE names the rejected type. ZUN_OUT_OF_RANGE
                                   // with a given id is read as that id already being in use.
                                   // Every other status gets an empty text.
                                   if (status == ZUN_WRONG_NODE_TYPE) return InvalidNodeTypeText(type);
                                   return status == ZUN_OUT_OF_RANGE && id != nullptr ? NodeIdInUseText(network, given)
                                                                                     : std::string();
                               });
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_addNode__I(JNIEnv* env, jobject self, jint type) {
    // Passes a null id, so the identifier check is skipped and the network picks the id.
    return Java_velom_Network_addNode__ILjava_lang_String_2(env, self, type, nullptr);
}

JNIEXPORT jint JNICALL Java_velom_Network_getNodeType__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jint{0}, [&] {
        // The type is read from the node's definition, not from its value.
        return ValidateNodeHandle(GetJavaNetwork(env, self), node).GetDefinition()->GetType();
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNodeType__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeType__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeType__II(JNIEnv* env, jobject self, jint node, jint type) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ZUN_node& record = ValidateNodeHandle(network, node);
        // The type is captured by value for the refusal text; only ZUN_WRONG_NODE_TYPE gets its
        // own message.
        CallWithLog(network, "setNodeType", [&] { return record.ChangeType(type); }, [type](int status) {
            return status == ZUN_WRONG_NODE_TYPE ? InvalidNodeTypeText(type) : std::string();
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeType__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring node,
                                                                           jint type) {
    CallWithNodeHandle(Java_velom_Network_setNodeType__II, env, self, node, type);
}

JNIEXPORT void JNICALL Java_velom_Network_deleteNode__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // Validated first so that an unknown handle throws. The return value of DeleteNode is not
        // examined.
        ValidateNodeHandle(network, node);
        network.DeleteNode(node);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_deleteNode__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    CallWithNodeHandle(Java_velom_Network_deleteNode__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_marginalizeNode__I(JNIEnv* env, jobject self, jint node) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ValidateNodeHandle(network, node);
        // The log is deliberately not emptied: the exception carries whatever
        // earlier calls left in it as well.
        const int status = network.MarginalizeNode(node, nullptr);
        // Any nonzero status throws, together with the logger's current contents.
        if (status != 0) ThrowVelomExceptionWithLog(env, "MarginalizeNode", status, network.Logger());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_marginalizeNode__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    CallWithNodeHandle(Java_velom_Network_marginalizeNode__I, env, self, node);
}

JNIEXPORT jint JNICALL Java_velom_Network_getNode(JNIEnv* env, jobject self, jstring id) {
    // An unknown or invalid id is refused by NodeIdToHandle.
    return RunEntryPoint(env, jint{0}, [&] { return NodeIdToHandle(env, GetJavaNetwork(env, self), id); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNodeCount(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetNumberOfNodes(); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getFirstNode(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, kNoNode, [&] {
        const int handle = GetJavaNetwork(env, self).GetFirstNode();
        // Any negative handle from the engine is normalised to kNoNode.
        return handle < 0 ? kNoNode : handle;
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNextNode(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, kNoNode, [&] {
        // The given handle is passed on unvalidated, and a negative answer ends the walk as
        // kNoNode.
        const int handle = GetJavaNetwork(env, self).GetNextNode(node);
        return handle < 0 ? kNoNode : handle;
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeId(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        // The id is read only after the handle has passed validation.
        return NewJavaString(env, ValidateNodeHandle(GetJavaNetwork(env, self), node).GetId());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeId__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node,
                                                                          jstring id) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        ZUN_node& record = ValidateNodeHandle(network, node);
        // The new id must meet the identifier rule before it is converted or applied.
        ValidateIdentifier(env, id);
        const JavaStringToUtf8 text(env, id);
        // SetId runs inside the log helper, and a duplicate id is reported with the text naming
        // the clash.
        CallWithLog(network, "SetId", [&] { return record.Header().SetId(text.c_str()); }, [&](int status) {
            return status == ZUN_DUPLICATED_IDENTIFIER ? NodeIdInUseText(network, text.str()) : std::string();
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeId__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                            jstring node, jstring id) {
    CallWithNodeHandle(Java_velom_Network_setNodeId__ILjava_lang_String_2, env, self, node, id);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeName__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        return NewJavaString(env, ValidateNodeHandle(GetJavaNetwork(env, self), node).GetName());
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeName__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeName__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeName__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node,
                                                                            jstring name) {
    RunVoidEntryPoint(env, [&] {
        ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        // Unlike the id, the name is stored without an identifier check.
        const JavaStringToUtf8 text(env, name);
        record.Header().SetName(text.c_str());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeName__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                              jstring node,
                                                                                              jstring name) {
    CallWithNodeHandle(Java_velom_Network_setNodeName__ILjava_lang_String_2, env, self, node, name);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeDescription__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        return NewJavaString(env, ValidateNodeHandle(GetJavaNetwork(env, self), node).Header().GetComment());
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getNodeDescription__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                    jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeDescription__I, env, self, node);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeDescription__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                   jint node, jstring description) {
    RunVoidEntryPoint(env, [&] {
        ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        const JavaStringToUtf8 text(env, description);
        // The description is stored as the node's comment, with no check on its text.
        record.Header().SetComment(text.c_str());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeDescription__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jstring description) {
    CallWithNodeHandle(Java_velom_Network_setNodeDescription__ILjava_lang_String_2, env, self, node, description);
}

JNIEXPORT jintArray JNICALL Java_velom_Network_getAllNodes(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        ZUN_intArray handles;
        // Fills the array with the handles of every node in the network.
        GetJavaNetwork(env, self).GetAllNodes(handles);
        return ToJavaIntArray(env, handles);
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getAllNodeIds(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        const ZUN_network& network = GetJavaNetwork(env, self);
        ZUN_intArray handles;
        network.GetAllNodes(handles);
        // The ids are returned in the same order as the handles returned by getAllNodes.
        return NodeHandlesToJavaIds(env, network, handles);
    });
}
