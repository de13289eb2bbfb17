// velom.Network: a node's definition table as a flat double[] in the table's
// own order, last dimension fastest. The String forms map the node id to the
// handle and call the int forms.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "jni/definitionChecks.h"
#include "jni/glue.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_Network.h"

namespace {

// The table of the node's definition; null for the kinds without one
// (decision, equation, CAST, DeMorgan).
const ZUN_doubleMatrix* FindDefinitionTable(const ZUN_node& node) {
    const ZUN_doubleMatrix* table = nullptr;
    node.GetDefinition()->GetDefinition(table);
    return table;
}

std::string NoTableMessage(const ZUN_node& node) {
    return "Cannot get node definition '" + std::string(node.GetDefinition()->GetTypeName()) + "' of node '" +
           NodeIdText(node) + "' as an array of doubles";
}

}  // namespace

JNIEXPORT void JNICALL Java_velom_Network_setNodeDefinition__I_3D(JNIEnv* env, jobject self, jint node,
                                                                 jdoubleArray definition) {
    RunVoidEntryPoint(env, [&] {
        if (definition == nullptr) throw std::invalid_argument("Node definition array cannot be null");
        ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        const ZUN_doubleMatrix* table = FindDefinitionTable(record);
        if (table == nullptr) throw std::invalid_argument(NoTableMessage(record));
        ValidateDefinitionArraySize(env, record, *table, definition);
        // Stored as given: columns that do not sum to 1 are not corrected. With
        // automatic updating on, the definition's change scope updates beliefs.
        const std::vector<double> values = FromJavaDoubleArray(env, definition, "Node definition");
        // A refused entry is logged: the log is emptied first and carried by the exception.
        CallWithEmptiedLog(*record.GetDefinition()->GetNetwork(), "SetDefinitionValues",
                           [&] { return record.GetDefinition()->SetDefinition(values); });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeDefinition__Ljava_lang_String_2_3D(JNIEnv* env, jobject self,
                                                                                   jstring node,
                                                                                   jdoubleArray definition) {
    CallWithNodeHandle(Java_velom_Network_setNodeDefinition__I_3D, env, self, node, definition);
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeDefinition__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        const ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        const ZUN_doubleMatrix* table = FindDefinitionTable(record);
        if (table == nullptr) throw std::runtime_error(NoTableMessage(record));
        return ToJavaDoubleArray(env, table->GetItems(), table->GetSize());
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeDefinition__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                        jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getNodeDefinition__I, env, self, node);
}
