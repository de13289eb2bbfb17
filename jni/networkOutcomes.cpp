// velom.Network: the outcomes of a node: their count and ids, and adding,
// inserting, deleting, renaming and replacing them. The String forms map the
// node id to the handle (and the outcome id to the index) and call the int forms.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "core/identifiers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "defs/discDef.h"
#include "jni/discreteDefinition.h"
#include "jni/glue.h"
#include "jni/refusalTexts.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "velom_Network.h"

namespace {

// Dereferences the node's definition and refuses a missing outcome-id array with a runtime_error,
// so callers always receive a reference.
const ZUN_idArray& OutcomeIdsOf(const ZUN_node& node) {
    const ZUN_idArray* ids = node.GetDefinition()->GetOutcomeIds();
    if (ids == nullptr) throw std::runtime_error("NULL array returned from GetOutcomeIds");
    return *ids;
}

// The outcome ids offered by the caller that are valid identifiers, in array
// order: an invalid or empty id is left out, so the list comes out shorter and
// the definition refuses it for its length. A null element fails.
std::vector<std::string> AcceptedOutcomeIds(JNIEnv* env, jobjectArray ids) {
    // setOutcomes refuses a null array before calling here, so the length is read directly.
    const jsize count = env->GetArrayLength(ids);
    ZUN_idArray accepted;
    for (jsize i = 0; i < count; ++i) {
        // Each element is fetched and converted to UTF-8 one at a time; the wrapper holds the
        // element only for its own iteration.
        const LocalRef<jstring> element(env, static_cast<jstring>(env->GetObjectArrayElement(ids, i)));
        const JavaStringToUtf8 text(env, element.get());
        // The filtering happens when adding to the id array. With ids {"a", "", "b"}, only "a" and
        // "b" are kept, giving a two-entry list against three entries of previous.
        accepted.Add(text.c_str());
    }
    // The kept ids are copied into a vector of strings, the form
    // ChangeOrderOfOutcomesWithAddAndRemove is called with. Reserving first avoids regrowth.
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(accepted.GetSize()));
    for (int i = 0; i < accepted.GetSize(); ++i) texts.emplace_back(accepted.GetString(i));
    return texts;
}

// Why the node's definition refused an edit of its outcomes with the status,
// having logged nothing: its outcome list cannot be edited at all, or the
// edit's own reason for ZUN_OUT_OF_RANGE.
template <typename OutOfRange>
std::string OutcomeEditRefusal(const ZUN_node& node, int status, OutOfRange&& outOfRange) {
    // The definition is read at refusal time, so the outcome count seen here is the one left after
    // the failed edit.
    const ZUN_nodeDef& definition = *node.GetDefinition();
    // A wrong-type refusal is split by the outcome count: a definition with zero or fewer outcomes
    // gets "has no outcomes", and any other gets "are fixed".
    if (status == ZUN_WRONG_NODE_TYPE) {
        const std::string kind = std::string(" of type ") + NodeTypeName(definition.GetType());
        if (definition.GetNumberOfOutcomes() <= 0) return "Node " + QuotedId(node) + kind + " has no outcomes";
        return "The outcomes of node " + QuotedId(node) + kind + " are fixed";
    }
    // The edit-specific builder is called only for ZUN_OUT_OF_RANGE; every other status yields an
    // empty string.
    return status == ZUN_OUT_OF_RANGE ? std::forward<OutOfRange>(outOfRange)() : std::string();
}

// An id refused for an outcome of the node: not an identifier, or held by another outcome.
std::string RefusedOutcomeIdText(const ZUN_node& node, const std::string& id) {
    // Validity is tested first. An id that passes is taken to be held by another outcome, the only
    // other refusal this text tells apart.
    if (!IsValidIdentifier(id.c_str())) return InvalidIdentifierText(id);
    return "Outcome identifier '" + id + "' is already in use in node " + QuotedId(node);
}

// Why a new outcome list was refused: an id that is no identifier, one given
// twice, or fewer than two outcomes.
std::string RefusedOutcomeListText(const std::vector<std::string>& ids) {
    // The checks run in a fixed order: the first invalid id wins over a duplicate, and both win
    // over the count.
    for (const std::string& id : ids)
        if (!IsValidIdentifier(id.c_str())) return InvalidIdentifierText(id);
    // Each id is compared with the ones before it, so the later copy triggers the text. For {"a",
    // "b", "a"}, the match is at i = 2, j = 0, and the text names 'a'.
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (ids[i] == ids[j]) return "Outcome identifier '" + ids[i] + "' is given twice";
    // Reached only when every id is valid and distinct. {"a"} or an empty list gives the
    // two-outcome text; two or more distinct valid ids give an empty result.
    if (ids.size() < 2) return "A node needs two outcomes or more, and " + GivenCountText(ids.size());
    return std::string();
}

}  // namespace

JNIEXPORT jint JNICALL Java_velom_Network_getOutcomeCount__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jint{0}, [&] {
        // The handle is validated, then the count is read from the node's definition.
        return ValidateNodeHandle(GetJavaNetwork(env, self), node).GetDefinition()->GetNumberOfOutcomes();
    });
}

JNIEXPORT jint JNICALL Java_velom_Network_getOutcomeCount__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeCount__I, env, self, node);
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeId__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        // ValidateOutcomeIndex checks both the handle and the outcome index, and returns the node
        // record.
        const ZUN_node& record = ValidateOutcomeIndex(GetJavaNetwork(env, self), node, outcome);
        const char* id = OutcomeIdsOf(record).GetString(outcome);
        // An outcome whose stored id is null comes back as an empty Java string, not as null.
        return NewJavaString(env, id == nullptr ? "" : id);
    });
}

JNIEXPORT jstring JNICALL Java_velom_Network_getOutcomeId__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                               jstring node, jint outcome) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeId__II, env, self, node, outcome);
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getOutcomeIds__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        // All ids are converted, in their stored order, into a new Java String array.
        return ToJavaStringArray(env, OutcomeIdsOf(ValidateNodeHandle(GetJavaNetwork(env, self), node)));
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_Network_getOutcomeIds__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                    jstring node) {
    return CallWithNodeHandle(Java_velom_Network_getOutcomeIds__I, env, self, node);
}

JNIEXPORT jboolean JNICALL Java_velom_Network_hasOutcomeIds__I(JNIEnv* env, jobject self, jint node) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        return ToJavaBoolean(GetDiscreteDefinition(env, self, node).HasOutcomeIds());
    });
}

JNIEXPORT jboolean JNICALL Java_velom_Network_hasOutcomeIds__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                jstring node) {
    return CallWithNodeHandle(Java_velom_Network_hasOutcomeIds__I, env, self, node);
}

// ---- Editing ----

JNIEXPORT void JNICALL Java_velom_Network_addOutcome__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node,
                                                                           jstring id) {
    RunVoidEntryPoint(env, [&] {
        // The identifier is checked before the node, so a bad one is reported first.
        ValidateIdentifier(env, id);
        ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        // Converted only after both checks, so the text passed to AddOutcome is an id already
        // found valid.
        const JavaStringToUtf8 text(env, id);
        const CallLog log(GetJavaNetwork(env, self));
        // The status goes to log.Check. The builder runs only on refusal and reports an
        // out-of-range status as an invalid or taken id.
        log.Check("AddOutcome", record.GetDefinition()->AddOutcome(text.c_str()), [&](int status) {
            return OutcomeEditRefusal(record, status, [&] { return RefusedOutcomeIdText(record, text.str()); });
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_addOutcome__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                             jstring node, jstring id) {
    CallWithNodeHandle(Java_velom_Network_addOutcome__ILjava_lang_String_2, env, self, node, id);
}

JNIEXPORT void JNICALL Java_velom_Network_insertOutcome__IILjava_lang_String_2(JNIEnv* env, jobject self, jint node,
                                                                               jint position, jstring id) {
    RunVoidEntryPoint(env, [&] {
        ValidateIdentifier(env, id);
        ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        const JavaStringToUtf8 text(env, id);
        // The definition checks the position against its outcome count.
        const CallLog log(GetJavaNetwork(env, self));
        // A refusal is explained with the position checked before the id, so a bad position and a
        // bad id together report the position.
        log.Check("InsertOutcome", record.GetDefinition()->InsertOutcome(position, text.c_str()), [&](int status) {
            return OutcomeEditRefusal(record, status, [&] {
                // Read after the failed insert, so this is the unchanged outcome count.
                const int count = record.GetDefinition()->GetNumberOfOutcomes();
                // Positions run from 0 to the count inclusive, the last one appending. With 3
                // outcomes, 0..3 are valid, and position 5 is reported with "valid positions are
                // 0..3".
                if (position < 0 || position > count)
                    return "Invalid outcome position " + std::to_string(position) + " for node " + QuotedId(record) +
                           ", valid positions are 0.." + std::to_string(count);
                return RefusedOutcomeIdText(record, text.str());
            });
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_insertOutcome__Ljava_lang_String_2ILjava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jint position, jstring id) {
    CallWithNodeHandle(Java_velom_Network_insertOutcome__IILjava_lang_String_2, env, self, node, position, id);
}

JNIEXPORT void JNICALL Java_velom_Network_deleteOutcome__II(JNIEnv* env, jobject self, jint node, jint outcome) {
    RunVoidEntryPoint(env, [&] {
        // The outcome index is already in range here, so the only out-of-range cause left for the
        // definition is the minimum count.
        ZUN_node& record = ValidateOutcomeIndex(GetJavaNetwork(env, self), node, outcome);
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("RemoveOutcome", record.GetDefinition()->RemoveOutcome(outcome), [&](int status) {
            return OutcomeEditRefusal(record, status, [&] {
                // With exactly two outcomes, any delete is refused, since removing one would leave
                // a single outcome.
                return "Node " + QuotedId(record) + " has two outcomes, the fewest a node can have";
            });
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_deleteOutcome__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring node,
                                                                             jint outcome) {
    CallWithNodeHandle(Java_velom_Network_deleteOutcome__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_deleteOutcome__ILjava_lang_String_2(JNIEnv* env, jobject self, jint node,
                                                                             jstring outcome) {
    // CallWithOutcomeIndex turns the outcome id into its index before forwarding.
    CallWithOutcomeIndex(Java_velom_Network_deleteOutcome__II, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_deleteOutcome__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env,
                                                                                               jobject self,
                                                                                               jstring node,
                                                                                               jstring outcome) {
    // The node id is resolved here; the (int, String) form then resolves the outcome id.
    CallWithNodeHandle(Java_velom_Network_deleteOutcome__ILjava_lang_String_2, env, self, node, outcome);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomes__I_3Ljava_lang_String_2_3I(JNIEnv* env, jobject self, jint node,
                                                                                 jobjectArray ids,
                                                                                 jintArray previous) {
    RunVoidEntryPoint(env, [&] {
        // The handle is validated before the ids array is tested for null, so a bad handle is
        // reported first.
        ZUN_node& record = ValidateNodeHandle(GetJavaNetwork(env, self), node);
        if (ids == nullptr) throw std::invalid_argument("Outcome ids array cannot be null");
        // previous is converted, and refused if null, only after the ids array has passed its null
        // check.
        ZUN_intArray oldIndex = FromJavaIntArray(env, previous, "Previous outcomes");
        const jsize count = env->GetArrayLength(ids);
        // previous may be longer than ids but not shorter. With 3 ids, {0, 1} is refused, while
        // {0, 1, 2, 5} is trimmed to its first three entries.
        if (oldIndex.GetSize() < count)
            throw std::invalid_argument("Previous outcomes array has " + std::to_string(oldIndex.GetSize()) +
                                        " entries, fewer than the " + std::to_string(count) + " outcome ids");
        // One entry of previous for each id given; surplus entries are not read.
        oldIndex.SetSize(count);
        // The filtered list may be shorter than oldIndex after the trim; that mismatch is left for
        // the definition to refuse.
        const std::vector<std::string> accepted = AcceptedOutcomeIds(env, ids);
        const CallLog log(GetJavaNetwork(env, self));
        log.Check("ChangeOrderOfOutcomesWithAddAndRemove",
                  record.GetDefinition()->ChangeOrderOfOutcomesWithAddAndRemove(accepted, oldIndex), [&](int status) {
                      return OutcomeEditRefusal(record, status, [&] {
                          // The text is built from the ids exactly as given, read again from Java,
                          // so an id dropped by the filter is still named as invalid.
                          std::vector<std::string> given;
                          FromJavaStringArray(env, ids, given);
                          return RefusedOutcomeListText(given);
                      });
                  });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomes__Ljava_lang_String_2_3Ljava_lang_String_2_3I(
    JNIEnv* env, jobject self, jstring node, jobjectArray ids, jintArray previous) {
    CallWithNodeHandle(Java_velom_Network_setOutcomes__I_3Ljava_lang_String_2_3I, env, self, node, ids, previous);
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeId__IILjava_lang_String_2(JNIEnv* env, jobject self, jint node,
                                                                              jint outcome, jstring id) {
    RunVoidEntryPoint(env, [&] {
        // The handle and outcome index are checked before the new id is converted.
        ZUN_node& record = ValidateOutcomeIndex(GetJavaNetwork(env, self), node, outcome);
        // The definition judges the id: invalid and taken ids come back as ZUN_OUT_OF_RANGE.
        const JavaStringToUtf8 text(env, id);
        const CallLog log(GetJavaNetwork(env, self));
        // The definition judges the new id, and its out-of-range refusals are worded as an invalid
        // or already-taken id.
        log.Check("RenameOutcome", record.GetDefinition()->RenameOutcome(outcome, text.c_str()), [&](int status) {
            return OutcomeEditRefusal(record, status, [&] { return RefusedOutcomeIdText(record, text.str()); });
        });
    });
}

JNIEXPORT void JNICALL Java_velom_Network_setOutcomeId__Ljava_lang_String_2ILjava_lang_String_2(
    JNIEnv* env, jobject self, jstring node, jint outcome, jstring id) {
    // Maps the node id to its handle and forwards to the (int, int, String) form.
    CallWithNodeHandle(Java_velom_Network_setOutcomeId__IILjava_lang_String_2, env, self, node, outcome, id);
}
