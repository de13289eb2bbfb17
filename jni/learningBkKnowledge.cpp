// velom.learning.BkKnowledge: background knowledge of the structure learners
// edited from Java: variables, tiers, forced and forbidden arcs, the XML file,
// and the binding to a data set.
#include <algorithm>
#include <string>
#include <vector>

#include "jni/glueLearning.h"
#include "learning/data/dataset.h"
#include "learning/structure/bkKnowledge.h"
#include "velom_learning_BkKnowledge.h"

namespace {

// Every entry point reaches the native record through this, passing "BkKnowledge" to
// GetOwnedNative.
ZUN_bkKnowledge& KnowledgeOf(JNIEnv* env, jobject self) {
    return GetOwnedNative<ZUN_bkKnowledge>(env, self, "BkKnowledge");
}

// The size of the variables vector, narrowed to int, is the bound for every index check in this
// file.
int VariableCount(const ZUN_bkKnowledge& knowledge) { return static_cast<int>(knowledge.variables.size()); }

// Valid indexes run from 0 to count - 1; with no variables every index is refused.
void ValidateBkVariableIndex(const ZUN_bkKnowledge& knowledge, int index) {
    if (index < 0 || index >= VariableCount(knowledge))
        throw std::invalid_argument("Invalid variable index: " + std::to_string(index));
}

// The id goes through the strict converter, so a null or NUL-holding id is refused before the
// lookup; a negative FindVariable result becomes the refusal.
int BkVariableIdToIndex(JNIEnv* env, const ZUN_bkKnowledge& knowledge, jstring id) {
    const std::string text = JavaStringToUtf8(env, id).str();
    const int index = knowledge.FindVariable(text);
    if (index < 0) throw std::invalid_argument("Invalid variable id: '" + text + "'");
    return index;
}

// Appends (from, to) to the list after the range and duplicate checks; while
// the record has no variables any non-negative pair is taken.
void AddBkArc(const ZUN_bkKnowledge& knowledge, std::vector<ZUN_bkArc>& arcs, int from, int to) {
    const int count = VariableCount(knowledge);
    // With 3 variables, an index of 3 is refused; with none, count is 0 and only negative indexes
    // are refused, so (5, 7) is stored.
    const auto outside = [count](int index) { return index < 0 || (count >= 1 && index >= count); };
    if (outside(from)) throw std::invalid_argument("Invalid variable index for arc start: " + std::to_string(from));
    if (outside(to)) throw std::invalid_argument("Invalid variable index for arc end: " + std::to_string(to));
    const ZUN_bkArc arc{from, to};
    // Duplicates are found with ZUN_bkArc's equality over the whole list; a refused duplicate
    // leaves the list unchanged.
    if (std::find(arcs.begin(), arcs.end(), arc) != arcs.end())
        throw std::invalid_argument("Arc between variables " + std::to_string(from) + " and " + std::to_string(to) +
                                    " already exists.");
    arcs.push_back(arc);
}

// The targets of the arcs leaving the variable, in list order.
jintArray GetBkArcChildren(JNIEnv* env, const ZUN_bkKnowledge& knowledge, const std::vector<ZUN_bkArc>& arcs,
                           int variable) {
    // Arcs are scanned in list order: with arcs (0, 2), (1, 2), (0, 1), variable 0 gives [2, 1].
    // An unknown variable is refused before the scan.
    ValidateBkVariableIndex(knowledge, variable);
    ZUN_intArray children;
    for (const ZUN_bkArc& arc : arcs)
        if (arc.from == variable) children.Add(arc.to);
    return ToJavaIntArray(env, children);
}

void SetTier(ZUN_bkKnowledge& knowledge, int index, int tier) {
    ValidateBkVariableIndex(knowledge, index);
    // Only the first entry for the index is changed; a second call for the same variable replaces
    // its tier instead of adding an entry.
    const auto entry = std::find_if(knowledge.tierEntries.begin(), knowledge.tierEntries.end(),
                                    [index](const ZUN_bkTierEntry& e) { return e.variable == index; });
    if (entry != knowledge.tierEntries.end())
        entry->tier = tier;
    else
        knowledge.tierEntries.push_back({index, tier});
}

using ArcList = std::vector<ZUN_bkArc> ZUN_bkKnowledge::*;

// list is a pointer to member naming forcedArcs or forbiddenArcs, so one helper serves both kinds
// of arc.
void AddArcByIndex(JNIEnv* env, jobject self, ArcList list, jint from, jint to) {
    RunVoidEntryPoint(env, [&] {
        ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        AddBkArc(knowledge, knowledge.*list, from, to);
    });
}

void AddArcById(JNIEnv* env, jobject self, ArcList list, jstring from, jstring to) {
    RunVoidEntryPoint(env, [&] {
        ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        // Both ids are resolved before any change, so an unknown end id leaves the list as it was.
        const int start = BkVariableIdToIndex(env, knowledge, from);
        const int end = BkVariableIdToIndex(env, knowledge, to);
        AddBkArc(knowledge, knowledge.*list, start, end);
    });
}

}  // namespace

JNIEXPORT jlong JNICALL Java_velom_learning_BkKnowledge_createNative(JNIEnv* env, jobject) {
    return CreateOwnedNative<ZUN_bkKnowledge>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_bkKnowledge>(address);
}

JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_readFile(JNIEnv* env, jobject self, jstring file) {
    RunVoidEntryPoint(env, [&] {
        ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        std::string errorText;
        // A nonzero status is turned into a Velom exception carrying the reader's own error text.
        const int status = knowledge.ReadFile(JavaStringToUtf8(env, file).str(), &errorText);
        if (status != 0) ThrowVelomExceptionWithText(env, "ReadFile", status, errorText);
    });
}

// The writer reports no text of its own: the detail names the file.
JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_writeFile(JNIEnv* env, jobject self, jstring file) {
    RunVoidEntryPoint(env, [&] {
        ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        // The converted path is kept so that it can appear in the failure text.
        const std::string path = JavaStringToUtf8(env, file).str();
        const int status = knowledge.WriteFile(path);
        if (status != 0) ThrowVelomExceptionWithText(env, "WriteFile", status, "Cannot write the file: " + path);
    });
}

// Not synchronized in Java: the data set's monitor is taken before this object's.
JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_matchData(JNIEnv* env, jobject self, jobject data) {
    RunVoidEntryPoint(env, [&] {
        // Monitors are taken data set first, then this object, and are released in reverse order
        // when the lambda's scope ends.
        const JavaMonitor dataLock(env, data);
        const JavaMonitor selfLock(env, self);
        const ZUN_dataset& dataset = GetJavaDataSet(env, data);
        ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        std::string errorText;
        // A nonzero status is thrown with the matcher's own error text.
        const int status = knowledge.MatchData(dataset, &errorText);
        if (status != 0) ThrowVelomExceptionWithText(env, "MatchData", status, errorText);
    });
}

JNIEXPORT jint JNICALL Java_velom_learning_BkKnowledge_getVariableCount(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return VariableCount(KnowledgeOf(env, self)); });
}

JNIEXPORT jstring JNICALL Java_velom_learning_BkKnowledge_getVariableId(JNIEnv* env, jobject self, jint index) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        ValidateBkVariableIndex(knowledge, index);
        // NewJavaString is the strict converter: an id that is not valid UTF-8 makes utf8to16
        // throw.
        return NewJavaString(env, knowledge.variables[static_cast<size_t>(index)].id.c_str());
    });
}

JNIEXPORT jint JNICALL Java_velom_learning_BkKnowledge_findVariable(JNIEnv* env, jobject self, jstring id) {
    // The strict converter refuses a null or NUL-holding id instead of it being looked up.
    return RunEntryPoint(env, jint{-1},
                         [&] { return KnowledgeOf(env, self).FindVariable(JavaStringToUtf8(env, id).str()); });
}

// The new variable is placed below the lowest of those with a position: 72
// wide and 36 high, 10 units under it.
JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_addVariable(JNIEnv* env, jobject self, jstring id) {
    RunVoidEntryPoint(env, [&] {
        ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        const std::string text = JavaStringToUtf8(env, id).str();
        // Duplicates are refused before the position is worked out, so the variable list stays as
        // it was.
        if (knowledge.FindVariable(text) >= 0) throw std::invalid_argument("Duplicate variable id: " + text);
        int bottom = 0;
        for (const ZUN_bkVariable& variable : knowledge.variables)
            if (variable.position.size() == 4) bottom = std::max({bottom, variable.position[2], variable.position[3]});
        ZUN_bkVariable added;
        added.id = text;
        // With no positioned variable the new one gets {10, 10, 82, 46}: from 10 to 82 across and
        // 10 to 46 down.
        added.position = {10, bottom + 10, 82, bottom + 46};
        knowledge.variables.push_back(std::move(added));
    });
}

JNIEXPORT jint JNICALL Java_velom_learning_BkKnowledge_getTier__I(JNIEnv* env, jobject self, jint index) {
    return RunEntryPoint(env, jint{0}, [&] {
        const ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        // The index is checked before GetTier sees it.
        ValidateBkVariableIndex(knowledge, index);
        return knowledge.GetTier(index);
    });
}

JNIEXPORT jint JNICALL Java_velom_learning_BkKnowledge_getTier__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                    jstring id) {
    return RunEntryPoint(env, jint{0}, [&] {
        const ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        // BkVariableIdToIndex refuses unknown ids, so GetTier only sees valid indexes, as in the
        // index overload.
        return knowledge.GetTier(BkVariableIdToIndex(env, knowledge, id));
    });
}

JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_setTier__II(JNIEnv* env, jobject self, jint index,
                                                                  jint tier) {
    // SetTier checks the index itself, then overwrites or appends the tier entry.
    RunVoidEntryPoint(env, [&] { SetTier(KnowledgeOf(env, self), index, tier); });
}

JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_setTier__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                     jstring id, jint tier) {
    RunVoidEntryPoint(env, [&] {
        ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        SetTier(knowledge, BkVariableIdToIndex(env, knowledge, id), tier);
    });
}

JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_addForcedArc__II(JNIEnv* env, jobject self, jint from,
                                                                       jint to) {
    // The forced and forbidden overloads differ only in the member pointer they pass.
    AddArcByIndex(env, self, &ZUN_bkKnowledge::forcedArcs, from, to);
}

JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_addForcedArc__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring from, jstring to) {
    AddArcById(env, self, &ZUN_bkKnowledge::forcedArcs, from, to);
}

JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_addForbiddenArc__II(JNIEnv* env, jobject self, jint from,
                                                                          jint to) {
    AddArcByIndex(env, self, &ZUN_bkKnowledge::forbiddenArcs, from, to);
}

JNIEXPORT void JNICALL Java_velom_learning_BkKnowledge_addForbiddenArc__Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring from, jstring to) {
    AddArcById(env, self, &ZUN_bkKnowledge::forbiddenArcs, from, to);
}

JNIEXPORT jintArray JNICALL Java_velom_learning_BkKnowledge_getForcedChildren(JNIEnv* env, jobject self,
                                                                             jint index) {
    // The targets of forced arcs leaving the variable; the forbidden version below differs only in
    // the list it scans.
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        const ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        return GetBkArcChildren(env, knowledge, knowledge.forcedArcs, index);
    });
}

JNIEXPORT jintArray JNICALL Java_velom_learning_BkKnowledge_getForbiddenChildren(JNIEnv* env, jobject self,
                                                                                jint index) {
    return RunEntryPoint(env, jintArray{nullptr}, [&] {
        const ZUN_bkKnowledge& knowledge = KnowledgeOf(env, self);
        return GetBkArcChildren(env, knowledge, knowledge.forbiddenArcs, index);
    });
}
