// velom.Network: the temporal definitions of plate nodes — the parameter
// table a node has for each order of its incoming temporal arcs (order 0 is
// its own table), and for noisy-MAX nodes the strength order of the outcomes
// of each temporal parent. The String forms map the node id and call the int
// forms.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/status.h"
#include "defs/noisyMax.h"
#include "jni/definitionChecks.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "velom_Network.h"

namespace {

// The table of doubles of the node's definition for the order (its own for
// order 0); refused for nodes outside the plate and for orders or classes
// that have none.
const ZUN_doubleMatrix& GetTemporalDefinitionDoubles(const ZUN_node& node, int order) {
    // The plate test runs before the definition is touched, so nodes outside the plate are refused
    // with invalid_argument rather than the runtime_error below.
    if (node.GetTemporalType() != ZUN_TEMPORAL_PLATE)
        throw std::invalid_argument("Only plate nodes have temporal definitions");
    // The node's definition is dereferenced without a null test.
    const ZUN_nodeDef& definition = *node.GetDefinition();
    const ZUN_doubleMatrix* table = nullptr;
    // Order 0 reads the node's own table through GetDefinition's output argument. Any other order
    // asks for that order's temporal matrix.
    if (order != 0) {
        table = definition.GetTemporalDefinitionMatrix(order);
    } else {
        definition.GetDefinition(table);
    }
    // A missing table becomes a runtime_error naming the definition type, the node and the order.
    // For example, an order with no incoming temporal arcs ends in "... for order 2".
    if (table == nullptr)
        throw std::runtime_error("Cannot get the temporal definition of type '" +
                                 std::string(definition.GetTypeName()) + "' of node '" + NodeIdText(node) +
                                 "' as an array of doubles for order " + std::to_string(order));
    return *table;
}

// A noisy-MAX node's temporal parameters are stored as a whole matrix of the
// shape the temporal definition has.
void SetTemporalNoisyWeights(const ZUN_node& node, ZUN_noisyMAX& definition, int order,
                             const std::vector<double>& values) {
    // The log is tied to the definition's own network rather than one passed in.
    const CallLog log(*definition.GetNetwork());
    const auto noTemporalDefinition = [&](int) { return NoTemporalDefinitionText(node, order); };
    const ZUN_doubleMatrix* current = definition.GetTemporalCiWeights(order);
    // Fail reports a node with no weights for this order under ZUN_INVALID_VALUE, with the same
    // text used for a failed store.
    if (current == nullptr) log.Fail("GetTemporalCiWeights", ZUN_INVALID_VALUE, noTemporalDefinition);
    // Copying the current weights gives the new matrix the right shape. The values then overwrite
    // its items from the first one onward.
    ZUN_doubleMatrix weights(*current);
    std::copy(values.begin(), values.end(), weights.GetItems());
    // Only ZUN_OUT_OF_RANGE is explained as a missing temporal definition; other statuses get an
    // empty text.
    log.Check("SetTemporalCiWeights", definition.SetTemporalCiWeights(order, weights), [&](int status) {
        return status == ZUN_OUT_OF_RANGE ? noTemporalDefinition(status) : std::string();
    });
}

// Why the strength rows were refused for the order: no temporal definition,
// a row count other than the temporal parents', or a row that does not order
// its parent's outcomes.
std::string RefusedTemporalStrengthsText(ZUN_network& network, const ZUN_node& node,
                                         const ZUN_noisyMAX& definition, int order,
                                         const std::vector<ZUN_intArray>& rows) {
    // A missing definition is reported before any row is examined.
    if (definition.GetTemporalDefinition(order) == nullptr) return NoTemporalDefinitionText(node, order);
    std::vector<ZUN_intArray> current;
    // The current rows give both the expected row count, one per temporal parent of the order, and
    // the expected length of each row.
    definition.GetTemporalParentOutcomeStrengths(order, current);
    const std::string parents = (current.size() == 1 ? " temporal parent of order " : " temporal parents of order ") +
                                std::to_string(order);
    // A count mismatch is reported before any row's contents are checked.
    if (rows.size() != current.size())
        return "Node " + QuotedId(node) + " has " + std::to_string(current.size()) + parents + ", and " +
               GivenCountText(rows.size(), "strength row", "strength rows");
    ZUN_intArray temporalParents;
    // The engine's status is ignored here. The parents list is used only to name the parent of a
    // faulty row.
    network.GetTemporalParents(node.GetHandle(), order, temporalParents);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row passes when it has the current row's length and is a permutation.
        if (rows[i].GetSize() == current[i].GetSize() && rows[i].IsPermutation()) continue;
        // -1 stands in when the parent list is shorter than the rows, so the lookup never reads
        // past its end.
        const int parent = static_cast<int>(i) < temporalParents.GetSize() ? temporalParents[static_cast<int>(i)] : -1;
        return StrengthOrderText("Strength row " + std::to_string(i) + " of node " + QuotedId(node) + " for order " +
                                     std::to_string(order),
                                 current[i].GetSize(), "its temporal parent " + QuotedNode(network, parent));
    }
    // An empty string means no fault was found among the checks above.
    return std::string();
}

}  // namespace

// ---- Tables ----

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeTemporalDefinition__II(JNIEnv* env, jobject self,
                                                                               jint node, jint order) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        const ZUN_doubleMatrix& table =
            GetTemporalDefinitionDoubles(ValidateNodeHandle(GetJavaNetwork(env, self), node), order);
        // The table's items are copied out in stored order, GetSize of them.
        return ToJavaDoubleArray(env, table.GetItems(), table.GetSize());
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_Network_getNodeTemporalDefinition__Ljava_lang_String_2I(JNIEnv* env,
                                                                                                 jobject self,
                                                                                                 jstring node,
                                                                                                 jint order) {
    return CallWithNodeHandle(Java_velom_Network_getNodeTemporalDefinition__II, env, self, node, order);
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeTemporalDefinition__II_3D(JNIEnv* env, jobject self, jint node,
                                                                          jint order, jdoubleArray values) {
    RunVoidEntryPoint(env, [&] {
        // A null array is refused before the node is even looked up.
        if (values == nullptr) throw std::invalid_argument("Temporal definition array cannot be null");
        ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        // Order 0 is checked against the node's own table; no temporal
        // definition of order 0 exists, so the store below refuses it.
        ValidateDefinitionArraySize(env, record, GetTemporalDefinitionDoubles(record, order), values);
        // The Java array is copied into a vector, so the stores below never touch Java memory.
        const std::vector<double> table = FromJavaDoubleArray(env, values, "Temporal definition");
        ZUN_nodeDef& definition = *record.GetDefinition();
        // Noisy-MAX nodes store their temporal parameters as weights. All other types go through
        // SetTemporalDefinition.
        if (definition.GetType() == ZUN_NOISY_MAX) {
            SetTemporalNoisyWeights(record, static_cast<ZUN_noisyMAX&>(definition), order, table);
        } else {
            const CallLog log(GetJavaNetwork(env, self));
            log.Check("SetTemporalDefinition", definition.SetTemporalDefinition(order, table), [&](int) {
                // A refusal gets a text only when no temporal definition exists for the order.
                // Otherwise the text is empty.
                return definition.GetTemporalDefinition(order) == nullptr ? NoTemporalDefinitionText(record, order)
                                                                          : std::string();
            });
        }
        // This runs only after a successful store, since a refusal throws first. The node's value,
        // if it has one, is marked invalid because its table has changed.
        if (record.GetValue() != nullptr) record.GetValue()->Invalidate();
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNodeTemporalDefinition__Ljava_lang_String_2I_3D(
    JNIEnv* env, jobject self, jstring node, jint order, jdoubleArray values) {
    CallWithNodeHandle(Java_velom_Network_setNodeTemporalDefinition__II_3D, env, self, node, order, values);
}

// ---- Noisy-MAX strength orders of temporal parents ----

// An order without a temporal definition gives no rows: the engine's refusal
// leaves the list empty.
JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNoisyTemporalParentStrengths__II(JNIEnv* env, jobject self,
                                                                                     jint node, jint order) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        // The node is resolved and its type checked as noisy-MAX before the rows are read.
        const ZUN_noisyMAX& definition = GetNoisyMaxDefinition(env, self, node);
        std::vector<ZUN_intArray> strengths;
        definition.GetTemporalParentOutcomeStrengths(order, strengths);
        // "[I" is int[], so the result is an int[][] with one row per temporal parent.
        const LocalRef<jclass> rowType(env, env->FindClass("[I"));
        if (rowType.get() == nullptr) throw java_exception_pending();
        const jsize count = static_cast<jsize>(strengths.size());
        const jobjectArray rows = env->NewObjectArray(count, rowType.get(), nullptr);
        if (rows == nullptr) throw java_exception_pending();
        for (jsize i = 0; i < count; ++i) {
            // Each row is converted and stored in turn; its local reference lasts only one loop
            // pass.
            const LocalRef<jintArray> row(env, ToJavaIntArray(env, strengths[static_cast<std::size_t>(i)]));
            env->SetObjectArrayElement(rows, i, row.get());
        }
        return rows;
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getNoisyTemporalParentStrengths__Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring node, jint order) {
    return CallWithNodeHandle(Java_velom_Network_getNoisyTemporalParentStrengths__II, env, self, node, order);
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyTemporalParentStrengths__II_3_3I(JNIEnv* env, jobject self,
                                                                                  jint node, jint order,
                                                                                  jobjectArray strengths) {
    RunVoidEntryPoint(env, [&] {
        // The node is resolved first, so an unknown or non-noisy-MAX node is reported even when
        // the array is also null.
        ZUN_noisyMAX& definition = GetNoisyMaxDefinition(env, self, node);
        if (strengths == nullptr) throw std::invalid_argument("Parent strengths array cannot be null");
        const jsize count = env->GetArrayLength(strengths);
        // The rows are filled by index and keep the Java order, which must match the order of the
        // temporal parents.
        std::vector<ZUN_intArray> rows(static_cast<std::size_t>(count));
        for (jsize i = 0; i < count; ++i) {
            const LocalRef<jintArray> row(env, static_cast<jintArray>(env->GetObjectArrayElement(strengths, i)));
            // A null row is refused with its index, before anything is sent to the engine.
            if (row.get() == nullptr)
                throw std::invalid_argument("Parent strengths row is null at index " + std::to_string(i));
            rows[static_cast<std::size_t>(i)] = FromJavaIntArray(env, row.get(), "Parent strengths row");
        }
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("SetTemporalParentOutcomeStrengths", definition.SetTemporalParentOutcomeStrengths(order, rows),
                  [&](int) {
                      // The network is fetched again here because this lambda runs only after the
                      // engine has refused the rows.
                      ZUN_network& network = GetJavaNetwork(env, self);
                      return RefusedTemporalStrengthsText(network, *network.GetNode(node), definition, order, rows);
                  });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setNoisyTemporalParentStrengths__Ljava_lang_String_2I_3_3I(
    JNIEnv* env, jobject self, jstring node, jint order, jobjectArray strengths) {
    CallWithNodeHandle(Java_velom_Network_setNoisyTemporalParentStrengths__II_3_3I, env, self, node, order,
                       strengths);
}
