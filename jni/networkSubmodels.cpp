// velom.Network: the tree of submodels into which the nodes are grouped for
// display: finding and walking submodels, adding and deleting them, their
// ids, names, descriptions and rectangles, and moving nodes and submodels
// between them. No method empties the error log. The String form of a method
// maps the submodel id (and the node id) to handles and runs the int form.
#include <string>

#include "core/status.h"
#include "jni/glue.h"
#include "jni/screenGeometry.h"
#include "jni/submodelHandles.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/submodels.h"
#include "velom_Network.h"

namespace {

// What getNextSubmodel answers after the last submodel and for a bad handle.
constexpr jint kNoSubmodel = -1;

// The node is checked before the submodel; the handle is stored as given.
void MoveNode(ZUN_network& network, int submodel, int node) {
    // The record returned by the check is the one SetSubmodel is called on, so the node is looked
    // up only once.
    ZUN_node& record = ValidateNodeHandle(network, node);
    // Only the check matters here, not its result. A bad submodel handle ends the call before the
    // node record is changed.
    ValidateSubmodelHandle(network, submodel);
    // CallWithLog runs the setter and reports its status under "SetSubmodel". Unlike MoveSubmodel,
    // no refusal text is supplied here.
    CallWithLog(network, "SetSubmodel", [&] { return record.SetSubmodel(submodel); });
}

// The submodel's id quoted, for the binding's texts.
std::string QuotedSubmodel(ZUN_network& network, int submodel) {
    // A null id becomes an empty text, so a submodel without an id is quoted as ''.
    const char* id = ValidateSubmodelHandle(network, submodel).Header().GetId();
    return "'" + std::string(id == nullptr ? "" : id) + "'";
}

// The submodel to move is checked before its new parent. The main submodel,
// a submodel itself and those inside it cannot take it.
void MoveSubmodel(ZUN_network& network, int newParent, int submodel) {
    // Both handles are checked before SetSubmodelParent runs. The refusal text below can then take
    // both as valid and only has to tell the table's refusals apart.
    ValidateSubmodelHandle(network, submodel);
    ValidateSubmodelHandle(network, newParent);
    // The refusal text picks its case in order: the main submodel, then a move into itself, then
    // everything else, which is worded as the new parent lying inside. For example, moving A into
    // A gives "Submodel 'A' cannot be moved into itself".
    CallWithLog(network, "SetSubmodel", [&] { return network.SetSubmodelParent(submodel, newParent); }, [&](int) {
        // This test comes first, so moving the main submodel, even into itself, always gets the
        // main-submodel text.
        if (submodel == GetMainSubmodelHandle(network)) return std::string("The main submodel cannot be moved");
        const std::string moved = QuotedSubmodel(network, submodel);
        if (newParent == submodel) return "Submodel " + moved + " cannot be moved into itself";
        // Any refusal not matched above lands here. Moving A into its child B reads "Submodel 'A'
        // cannot be moved into 'B', which lies inside it".
        return "Submodel " + moved + " cannot be moved into " + QuotedSubmodel(network, newParent) +
               ", which lies inside it";
    });
}

// Every submodel header accessor below goes through this, so each one rejects a bad handle before
// the header is touched.
ZUN_header& HeaderOf(JNIEnv* env, jobject self, jint submodel) {
    return ValidateSubmodelHandle(GetJavaNetwork(env, self), submodel).Header();
}

}  // namespace

JNIEXPORT jint JNICALL Java_velom_Network_getSubmodel(JNIEnv* env, jobject self, jstring id) {
    // SubmodelIdToHandle resolves the id against this network. 0 is the value RunEntryPoint is
    // given to fall back on.
    return RunEntryPoint(env, jint{0}, [&] { return SubmodelIdToHandle(env, GetJavaNetwork(env, self), id); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getMainSubmodel(JNIEnv* env, jobject self) {
    // The main handle is returned without a validity check here.
    return RunEntryPoint(env, jint{0}, [&] { return GetMainSubmodelHandle(GetJavaNetwork(env, self)); });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getMainSubmodelId(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The main handle goes through the same validation as any other handle before its header's
        // id is read.
        return NewJavaString(env, ValidateSubmodelHandle(network, GetMainSubmodelHandle(network)).Header().GetId());
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getFirstSubmodel(JNIEnv* env, jobject self) {
    // This is the start of a walk that continues with getNextSubmodel until it answers -1.
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetFirstSubmodel(); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getNextSubmodel(JNIEnv* env, jobject self, jint submodel) {
    // kNoSubmodel doubles as the fallback, so a thrown error also answers -1 and ends a walk.
    return RunEntryPoint(env, kNoSubmodel, [&] {
        const int next = GetJavaNetwork(env, self).GetNextSubmodel(submodel);
        // Every negative answer from GetNextSubmodel is folded into -1, so Java sees one value
        // both for the end of the list and for a bad handle.
        return next < 0 ? kNoSubmodel : next;
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getSubmodelCount(JNIEnv* env, jobject self) {
    // This is the network's own count, passed through unchanged.
    return RunEntryPoint(env, jint{0}, [&] { return GetJavaNetwork(env, self).GetSubmodelCount(); });
}

JNIEXPORT jint JNICALL Java_velom_Network_addSubmodel__ILjava_lang_String_2(JNIEnv* env, jobject self, jint parent,
                                                                            jstring id) {
    return RunEntryPoint(env, jint{0}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The id is checked against the identifier rule before it is converted, so a malformed id
        // never reaches CreateSubmodel.
        ValidateIdentifier(env, id);
        const JavaStringToUtf8 text(env, id);
        // The parent is left to the table, which refuses a bad one with ZUN_OUT_OF_RANGE.
        const CallLog log(network);
        // On success the handle answered by CreateSubmodel is returned. On refusal, an unknown
        // parent is named by its number, for example "Invalid submodel handle: 42"; any other
        // refusal is worded as the id already being taken.
        return log.CheckAnswer("CreateSubmodel", network.CreateSubmodel(parent, text.c_str()), [&](int) {
            if (!network.Submodels().IsValidHandle(parent)) return "Invalid submodel handle: " + std::to_string(parent);
            return "Submodel identifier '" + text.str() + "' is already in use";
        });
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_addSubmodel__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                              jobject self,
                                                                                              jstring parent,
                                                                                              jstring id) {
    // The parent id is mapped to a handle. The new submodel's id goes through as a String.
    return CallWithSubmodelHandle(Java_velom_Network_addSubmodel__ILjava_lang_String_2, env, self, parent, id);
}

JNIEXPORT void JNICALL Java_velom_Network_deleteSubmodel__I(JNIEnv* env, jobject self, jint submodel) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // A bad handle is reported by the validator before DeleteSubmodel runs. That is why the
        // refusal text below names only the main submodel.
        ValidateSubmodelHandle(network, submodel);
        const CallLog log(network);
        log.Check("DeleteSubmodel", network.DeleteSubmodel(submodel),
                  [](int) { return std::string("The main submodel cannot be deleted"); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_deleteSubmodel__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                             jstring submodel) {
    // The submodel id is mapped to a handle before the int form runs.
    CallWithSubmodelHandle(Java_velom_Network_deleteSubmodel__I, env, self, submodel);
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelId(JNIEnv* env, jobject self, jint submodel, jstring id) {
    RunVoidEntryPoint(env, [&] {
        ZUN_header& header = HeaderOf(env, self, submodel);
        // The new id must pass the identifier rule before SetId sees it.
        ValidateIdentifier(env, id);
        const JavaStringToUtf8 text(env, id);
        // Only the identifier rule is enforced: another submodel may have the id.
        const CallLog log(GetJavaNetwork(env, self));
        // No refusal text is supplied. Any failing status is reported under "SetId".
        log.Check("SetId", header.SetId(text.c_str()));
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getSubmodelId(JNIEnv* env, jobject self, jint submodel) {
    // The header's id is converted to a Java string as stored.
    return RunEntryPoint(env, jstring{nullptr},
                         [&] { return NewJavaString(env, HeaderOf(env, self, submodel).GetId()); });
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelName__ILjava_lang_String_2(JNIEnv* env, jobject self,
                                                                                jint submodel, jstring name) {
    RunVoidEntryPoint(env, [&] {
        ZUN_header& header = HeaderOf(env, self, submodel);
        // Unlike ids, names are not checked against the identifier rule. Any text is converted and
        // handed to SetName.
        const JavaStringToUtf8 text(env, name);
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("SetName", header.SetName(text.c_str()));
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelName__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jstring submodel,
                                                                                                  jstring name) {
    // The submodel id is mapped, and the name goes through unchanged.
    CallWithSubmodelHandle(Java_velom_Network_setSubmodelName__ILjava_lang_String_2, env, self, submodel, name);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getSubmodelName__I(JNIEnv* env, jobject self, jint submodel) {
    // This reads the same header field that setSubmodelName writes.
    return RunEntryPoint(env, jstring{nullptr},
                         [&] { return NewJavaString(env, HeaderOf(env, self, submodel).GetName()); });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getSubmodelName__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                  jstring submodel) {
    return CallWithSubmodelHandle(Java_velom_Network_getSubmodelName__I, env, self, submodel);
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelDescription(JNIEnv* env, jobject self, jint submodel,
                                                                 jstring description) {
    RunVoidEntryPoint(env, [&] {
        ZUN_header& header = HeaderOf(env, self, submodel);
        const JavaStringToUtf8 text(env, description);
        const CallLog log(GetJavaNetwork(env, self));
        // The description is kept as the header's comment. SetComment and GetComment back both
        // description methods.
        log.Check("SetComment", header.SetComment(text.c_str()));
    });
}

// The String form of setSubmodelDescription, under the name Java programs know it by.
JNIEXPORT void JNICALL Java_velom_Network_setSubmodelDescrpition(JNIEnv* env, jobject self, jstring submodel,
                                                                 jstring description) {
    // Only the submodel id is mapped. The description goes through to the int form unchanged.
    CallWithSubmodelHandle(Java_velom_Network_setSubmodelDescription, env, self, submodel, description);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getSubmodelDescription__I(JNIEnv* env, jobject self, jint submodel) {
    // This returns the header's comment, which setSubmodelDescription writes.
    return RunEntryPoint(env, jstring{nullptr},
                         [&] { return NewJavaString(env, HeaderOf(env, self, submodel).GetComment()); });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getSubmodelDescription__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                         jstring submodel) {
    return CallWithSubmodelHandle(Java_velom_Network_getSubmodelDescription__I, env, self, submodel);
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelOfNode__II(JNIEnv* env, jobject self, jint submodel, jint node) {
    // The Java argument order is submodel then node, but MoveNode checks the node first.
    RunVoidEntryPoint(env, [&] { MoveNode(GetJavaNetwork(env, self), submodel, node); });
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelOfNode__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                                    jobject self,
                                                                                                    jstring submodel,
                                                                                                    jstring node) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The submodel id is mapped before the node id, so an unknown submodel id is reported
        // first. MoveNode then checks both again as handles.
        const int submodelHandle = SubmodelIdToHandle(env, network, submodel);
        MoveNode(network, submodelHandle, NodeIdToHandle(env, network, node));
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelOfSubmodel__II(JNIEnv* env, jobject self, jint newParent,
                                                                    jint submodel) {
    // The handles are passed in Java order, new parent first, and MoveSubmodel checks the moved
    // submodel first.
    RunVoidEntryPoint(env, [&] { MoveSubmodel(GetJavaNetwork(env, self), newParent, submodel); });
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelOfSubmodel__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring newParent, jstring submodel) {
    RunVoidEntryPoint(env, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The parent id is mapped before the moved submodel's id, so an unknown parent id is the
        // first error raised.
        const int parentHandle = SubmodelIdToHandle(env, network, newParent);
        MoveSubmodel(network, parentHandle, SubmodelIdToHandle(env, network, submodel));
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getSubmodelOfNode__I(JNIEnv* env, jobject self, jint node) {
    // This returns the submodel handle stored on the node, as stored.
    return RunEntryPoint(env, jint{0},
                         [&] { return ValidateNodeHandle(GetJavaNetwork(env, self), node).GetSubmodel(); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getSubmodelOfNode__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                 jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getSubmodelOfNode__I, env, self, node);
}

JNIEXPORT jint JNICALL Java_velom_Network_getSubmodelOfSubmodel__I(JNIEnv* env, jobject self, jint submodel) {
    return RunEntryPoint(env, jint{0}, [&] {
        ZUN_network& network = GetJavaNetwork(env, self);
        // The handle is validated first, so GetSubmodelParent is only asked about a known
        // submodel.
        ValidateSubmodelHandle(network, submodel);
        // ZUN_SUBMODEL_NO_PARENT (-8888) for the main submodel.
        return network.GetSubmodelParent(submodel);
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getSubmodelOfSubmodel__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                     jstring submodel) {
    // The submodel id is mapped to a handle before the int form runs.
    return CallWithSubmodelHandle(Java_velom_Network_getSubmodelOfSubmodel__I, env, self, submodel);
}

JNIEXPORT jobject JNICALL Java_velom_Network_getSubmodelPosition__I(JNIEnv* env, jobject self, jint submodel) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        const ZUN_submodel& record = ValidateSubmodelHandle(GetJavaNetwork(env, self), submodel);
        // The stored screen attributes are read as a rectangle and handed to Java as a new object.
        // nullptr is the fallback.
        return NewJavaRectangle(env, RectangleOf(record.ScreenAttributes()));
    });
}

JNIEXPORT jobject JNICALL Java_velom_Network_getSubmodelPosition__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                      jstring submodel) {
    return CallWithSubmodelHandle(Java_velom_Network_getSubmodelPosition__I, env, self, submodel);
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelPosition__IIIII(JNIEnv* env, jobject self, jint submodel, jint x,
                                                                     jint y, jint width, jint height) {
    RunVoidEntryPoint(env, [&] {
        ZUN_submodel& record = ValidateSubmodelHandle(GetJavaNetwork(env, self), submodel);
        // The corner, width and height become a rectangle through FromCorner, and StoreRectangle
        // writes it into the submodel's screen attributes.
        StoreRectangle(ScreenRectangle::FromCorner(x, y, width, height), record.ScreenAttributes());
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setSubmodelPosition__Ljava_lang_String_2IIII(JNIEnv* env, jobject self,
                                                                                       jstring submodel, jint x,
                                                                                       jint y, jint width,
                                                                                       jint height) {
    // Only the submodel id is mapped. The four numbers go through unchanged.
    CallWithSubmodelHandle(Java_velom_Network_setSubmodelPosition__IIIII, env, self, submodel, x, y, width, height);
}
