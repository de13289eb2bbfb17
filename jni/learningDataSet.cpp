// velom.learning.DataSet: a data set's cells read and written with range and
// kind checks, variables and records added, the data text file read and
// written with "." decimals, matched to a network and discretised.
#include <cmath>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/textRoutines.h"
#include "jni/glueLearning.h"
#include "jni/refusalTexts.h"
#include "learning/data/dataset.h"
#include "learning/data/datasetFiles.h"
#include "velom_learning_DataSet.h"

namespace {

// DataSetOf takes no monitor; of this file's entry points only matchNetwork takes any.
ZUN_dataset& DataSetOf(JNIEnv* env, jobject self) { return GetJavaDataSet(env, self); }

// For count 5 this gives ", valid range is 0..4".
std::string Range(int count) { return ", valid range is 0.." + std::to_string(count - 1); }

// Checks run negative, then empty, then range: with 3 variables, index 5 gives "Invalid variable
// index 5, valid range is 0..2", while with none every non-negative index gets "DataSet object has
// no variables".
void ValidateDataSetVariableIndex(const ZUN_dataset& data, int variable) {
    if (variable < 0) throw std::runtime_error("Negative variable index");
    const int count = data.GetNumberOfVariables();
    if (variable >= count) {
        if (count == 0) throw std::runtime_error("DataSet object has no variables");
        throw std::runtime_error("Invalid variable index " + std::to_string(variable) + Range(count));
    }
}

// The variable is checked first, so a cell with both indexes bad reports the variable. Only
// visible records count: with 7 visible records, record 7 is refused.
void ValidateDataSetRecordIndex(const ZUN_dataset& data, int variable, int record) {
    ValidateDataSetVariableIndex(data, variable);
    if (record < 0) throw std::runtime_error("Negative record index");
    const int count = data.GetNumberOfVisibleRecords();
    if (record >= count) {
        if (count == 0) throw std::runtime_error("DataSet object has no records");
        throw std::runtime_error("Invalid record index " + std::to_string(record) + Range(count));
    }
}

// The message names the kind the variable has: asking for an int of a continuous variable 'age'
// gives "Variable 'age' is continuous".
void CheckDataSetVariableKind(const ZUN_dataset& data, int variable, bool wantDiscrete) {
    if (data.IsDiscrete(variable) == wantDiscrete) return;
    throw std::invalid_argument("Variable '" + data.GetVariableId(variable) + "' is " +
                                (wantDiscrete ? "continuous" : "discrete"));
}

// The data set of a checked cell of the wanted kind.
ZUN_dataset& CheckedCell(JNIEnv* env, jobject self, jint variable, jint record, bool wantDiscrete) {
    // Indexes are checked before the kind, so an out-of-range index never reaches IsDiscrete.
    ZUN_dataset& data = DataSetOf(env, self);
    ValidateDataSetRecordIndex(data, variable, record);
    CheckDataSetVariableKind(data, variable, wantDiscrete);
    return data;
}

// Why a new variable's id was refused: ZUN_ILLEGAL_IDENTIFIER (-30), ZUN_OUT_OF_RANGE (-2) or
// ZUN_DUPLICATED_IDENTIFIER (-32).
std::string VariableIdRefusalText(int status, const std::string& id) {
    if (status == ZUN_ILLEGAL_IDENTIFIER)
        return "Variable identifier '" + id + "' holds U+FFFE or U+FFFF, which no data or network file can carry";
    if (status == ZUN_OUT_OF_RANGE)
        return "Variable identifier '" + ShownWithEscapes(id) +
               "' holds a line break, which a data file's line of column names cannot carry";
    return "Variable identifier '" + id + "' is already in use";
}

}  // namespace

JNIEXPORT jlong JNICALL Java_velom_learning_DataSet_createNative(JNIEnv* env, jobject) {
    return CreateOwnedNative<ZUN_dataset>(env);
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_deleteNative(JNIEnv*, jclass, jlong address) {
    DeleteOwnedNative<ZUN_dataset>(address);
}

JNIEXPORT jint JNICALL Java_velom_learning_DataSet_getRecordCount(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return DataSetOf(env, self).GetNumberOfVisibleRecords(); });
}

JNIEXPORT jint JNICALL Java_velom_learning_DataSet_getVariableCount(JNIEnv* env, jobject self) {
    return RunEntryPoint(env, jint{0}, [&] { return DataSetOf(env, self).GetNumberOfVariables(); });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_addEmptyRecord(JNIEnv* env, jobject self) {
    RunVoidEntryPoint(env, [&] { DataSetOf(env, self).AddEmptyRecord(); });
}

JNIEXPORT jstring JNICALL Java_velom_learning_DataSet_getVariableId(JNIEnv* env, jobject self, jint variable) {
    return RunEntryPoint(env, jstring{nullptr}, [&] {
        const ZUN_dataset& data = DataSetOf(env, self);
        // Refused with invalid_argument and a bare message, unlike ValidateDataSetVariableIndex's
        // runtime_error.
        if (variable < 0 || variable >= data.GetNumberOfVariables())
            throw std::invalid_argument("Invalid variable index: " + std::to_string(variable));
        return NewJavaString(env, data.GetVariableId(variable).c_str());
    });
}

JNIEXPORT jint JNICALL Java_velom_learning_DataSet_findVariable(JNIEnv* env, jobject self, jstring id) {
    return RunEntryPoint(env, jint{-1}, [&] {
        const ZUN_dataset& data = DataSetOf(env, self);
        // The lookup result is returned as is; the converter refuses a null or NUL-holding id.
        return data.FindVariable(JavaStringToUtf8(env, id).str());
    });
}

JNIEXPORT jboolean JNICALL Java_velom_learning_DataSet_isDiscrete__I(JNIEnv* env, jobject self, jint variable) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        const ZUN_dataset& data = DataSetOf(env, self);
        ValidateDataSetVariableIndex(data, variable);
        return ToJavaBoolean(data.IsDiscrete(variable));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_learning_DataSet_isDiscrete__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                       jstring id) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        const ZUN_dataset& data = DataSetOf(env, self);
        const std::string text = JavaStringToUtf8(env, id).str();
        const int variable = data.FindVariable(text);
        // A missing id is refused with a runtime_error quoting the text, rather than returned as
        // false.
        if (variable < 0) throw std::runtime_error("Variable does not exist in the dataset: '" + text + "'");
        return ToJavaBoolean(data.IsDiscrete(variable));
    });
}

JNIEXPORT jboolean JNICALL Java_velom_learning_DataSet_isMissing(JNIEnv* env, jobject self, jint variable,
                                                                jint record) {
    return RunEntryPoint(env, jboolean{JNI_FALSE}, [&] {
        const ZUN_dataset& data = DataSetOf(env, self);
        ValidateDataSetRecordIndex(data, variable, record);
        // A discrete cell is missing when it equals the variable's missing int; a continuous cell
        // is tested by IsMissingFloat with the variable's missing float, not by ==.
        if (data.IsDiscrete(variable))
            return ToJavaBoolean(data.GetIntValue(variable, record) == data.GetMissingInt(variable));
        return ToJavaBoolean(data.IsMissingFloat(variable, record, data.GetMissingFloat(variable)));
    });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_setMissing(JNIEnv* env, jobject self, jint variable,
                                                             jint record) {
    RunVoidEntryPoint(env, [&] {
        ZUN_dataset& data = DataSetOf(env, self);
        ValidateDataSetRecordIndex(data, variable, record);
        // Writes the variable's own marker of its kind, so for a discrete variable isMissing on
        // the same cell then returns true.
        if (data.IsDiscrete(variable))
            data.SetIntValue(variable, record, data.GetMissingInt(variable));
        else
            data.SetFloatValue(variable, record, data.GetMissingFloat(variable));
    });
}

JNIEXPORT jint JNICALL Java_velom_learning_DataSet_getInt(JNIEnv* env, jobject self, jint variable, jint record) {
    // CheckedCell refuses a continuous variable rather than reading it as an int.
    return RunEntryPoint(env, jint{0},
                         [&] { return CheckedCell(env, self, variable, record, true).GetIntValue(variable, record); });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_setInt(JNIEnv* env, jobject self, jint variable, jint record,
                                                         jint value) {
    // The kind check keeps an int out of a continuous column; the value itself is stored without a
    // range check here.
    RunVoidEntryPoint(env, [&] { CheckedCell(env, self, variable, record, true).SetIntValue(variable, record, value); });
}

JNIEXPORT jfloat JNICALL Java_velom_learning_DataSet_getFloat(JNIEnv* env, jobject self, jint variable,
                                                             jint record) {
    // Reading a float from a discrete variable is refused by the kind check.
    return RunEntryPoint(env, jfloat{0}, [&] {
        return CheckedCell(env, self, variable, record, false).GetFloatValue(variable, record);
    });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_setFloat(JNIEnv* env, jobject self, jint variable, jint record,
                                                           jfloat value) {
    RunVoidEntryPoint(env,
                      [&] { CheckedCell(env, self, variable, record, false).SetFloatValue(variable, record, value); });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_addIntVariable(JNIEnv* env, jobject self, jstring id,
                                                                 jint missing) {
    RunVoidEntryPoint(env, [&] {
        ZUN_dataset& data = DataSetOf(env, self);
        const std::string text = JavaStringToUtf8(env, id).str();
        // ThrowOnStatus turns a refusal status from AddIntVariable into the text
        // VariableIdRefusalText builds; missing becomes the marker later used by isMissing and
        // setMissing.
        ThrowOnStatus(env, "addIntVariable", data.AddIntVariable(text, missing),
                      [&](int status) { return VariableIdRefusalText(status, text); });
    });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_addFloatVariable(JNIEnv* env, jobject self, jstring id,
                                                                   jfloat missing) {
    RunVoidEntryPoint(env, [&] {
        ZUN_dataset& data = DataSetOf(env, self);
        const std::string text = JavaStringToUtf8(env, id).str();
        // As for int variables, with a float missing marker.
        ThrowOnStatus(env, "addFloatVariable", data.AddFloatVariable(text, missing),
                      [&](int status) { return VariableIdRefusalText(status, text); });
    });
}

JNIEXPORT jobjectArray JNICALL Java_velom_learning_DataSet_getStateNames(JNIEnv* env, jobject self,
                                                                        jint variable) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        const ZUN_dataset& data = DataSetOf(env, self);
        ValidateDataSetVariableIndex(data, variable);
        // The state names come back as a std::string vector and are copied into a new Java String
        // array.
        return ToJavaStringArray(env, data.GetStateNames(variable));
    });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_setStateNames(JNIEnv* env, jobject self, jint variable,
                                                                jobjectArray names) {
    RunVoidEntryPoint(env, [&] {
        ZUN_dataset& data = DataSetOf(env, self);
        ValidateDataSetVariableIndex(data, variable);
        // A null array or element is refused; a null at index 2 gives "State name can't be null
        // (index 2)". Every name is converted before SetStateNames, so a refused element leaves
        // the names untouched.
        if (names == nullptr) throw std::invalid_argument("State names array cannot be null");
        std::vector<std::string> texts(static_cast<size_t>(env->GetArrayLength(names)));
        for (size_t i = 0; i < texts.size(); ++i) {
            const LocalRef<jstring> name(env,
                                         static_cast<jstring>(env->GetObjectArrayElement(names, static_cast<jsize>(i))));
            if (name.get() == nullptr)
                throw std::invalid_argument("State name can't be null (index " + std::to_string(i) + ")");
            texts[i] = JavaStringToUtf8(env, name.get()).str();
        }
        std::string errorText;
        const int status = data.SetStateNames(variable, texts, &errorText);
        // A nonzero status is thrown with the data set's own reason.
        if (status != 0) ThrowVelomExceptionWithText(env, "setStateNames", status, errorText);
    });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_readFile(JNIEnv* env, jobject self, jstring file,
                                                           jstring missingToken, jint missingInt,
                                                           jboolean columnNames, jfloat missingFloat) {
    RunVoidEntryPoint(env, [&] {
        ZUN_dataset& data = DataSetOf(env, self);
        ZUN_datasetReadOptions options;
        // A null token leaves the options' default token in place.
        if (missingToken != nullptr) options.missingToken = JavaStringToUtf8(env, missingToken).str();
        options.missingInt = missingInt;
        options.missingFloat = missingFloat;
        // Only JNI_TRUE counts as true; any other value of the jboolean reads as false.
        options.columnNames = columnNames == JNI_TRUE;
        std::string errorText;
        int status = 0;
        {
            // The guard covers only the ReadFile call, which the file's header describes as using
            // "." decimals, and it has ended before any exception is thrown.
            const NumericLocaleGuard guard;
            status = data.ReadFile(JavaStringToUtf8(env, file).str(), &options, &errorText);
        }
        if (status != 0) ThrowVelomExceptionWithText(env, "ReadFile", status, errorText);
    });
}

JNIEXPORT void JNICALL Java_velom_learning_DataSet_writeFile(JNIEnv* env, jobject self, jstring file,
                                                            jchar separator, jstring missingToken,
                                                            jboolean writeNames) {
    RunVoidEntryPoint(env, [&] {
        const ZUN_dataset& data = DataSetOf(env, self);
        ZUN_datasetWriteOptions options;
        if (missingToken != nullptr) options.missingToken = JavaStringToUtf8(env, missingToken).str();
        // Zero keeps the options' default separator; otherwise only the low byte of the UTF-16
        // unit is kept, so ';' (0x3B) passes unchanged.
        if (separator != 0) options.separator = static_cast<char>(separator & 0xFF);
        options.writeIds = writeNames == JNI_TRUE;
        std::string errorText;
        int status = 0;
        {
            const NumericLocaleGuard guard;
            status = data.WriteFile(JavaStringToUtf8(env, file).str(), &options, &errorText);
        }
        if (status != 0) ThrowVelomExceptionWithText(env, "WriteFile", status, errorText);
    });
}

// Not synchronized in Java: the network's monitor is taken before this data set's.
JNIEXPORT jobjectArray JNICALL Java_velom_learning_DataSet_matchNetwork(JNIEnv* env, jobject self, jobject net) {
    return RunEntryPoint(env, jobjectArray{nullptr}, [&] {
        // Network before data set is the order InstanceCounts' calls also take, so two threads
        // cannot hold the pair crosswise.
        const JavaMonitor networkLock(env, net);
        const JavaMonitor dataLock(env, self);
        const ZUN_network& network = GetJavaNetwork(env, net);
        ZUN_dataset& data = DataSetOf(env, self);
        std::vector<ZUN_dataMatch> matches;
        std::string errorText;
        const int status = data.MatchNetwork(network, matches, errorText);
        // The status is thrown before any Java object is made, so a failed match allocates nothing
        // on the Java side.
        if (status != 0) ThrowVelomExceptionWithText(env, "MatchNetwork", status, errorText);
        const LocalRef<jclass> type(env, env->FindClass("velom/learning/DataMatch"));
        if (type.get() == nullptr) throw java_exception_pending();
        // "(III)V" is a constructor taking three ints, fed column, node and slice in that order.
        const jmethodID constructor = env->GetMethodID(type.get(), "<init>", "(III)V");
        if (constructor == nullptr) throw java_exception_pending();
        const jobjectArray result = env->NewObjectArray(static_cast<jsize>(matches.size()), type.get(), nullptr);
        if (result == nullptr) throw java_exception_pending();
        for (size_t i = 0; i < matches.size(); ++i) {
            const ZUN_dataMatch& entry = matches[i];
            // Each DataMatch's local reference is dropped once stored, so a long match list does
            // not pile up local references; a null from NewObject means an exception is pending.
            const LocalRef<jobject> match(
                env, env->NewObject(type.get(), constructor, entry.column, entry.node, entry.slice));
            if (match.get() == nullptr) throw java_exception_pending();
            env->SetObjectArrayElement(result, static_cast<jsize>(i), match.get());
        }
        return result;
    });
}

JNIEXPORT jdoubleArray JNICALL Java_velom_learning_DataSet_discretize(JNIEnv* env, jobject self, jint variable,
                                                                     jint method, jint intervals, jstring prefix) {
    return RunEntryPoint(env, jdoubleArray{nullptr}, [&] {
        ZUN_dataset& data = DataSetOf(env, self);
        // A null prefix stands for an empty one; a non-null prefix is converted strictly.
        const std::string text = prefix == nullptr ? std::string() : JavaStringToUtf8(env, prefix).str();
        // An edge per interval but the last, and a state name per interval made of the prefix and two edges.
        const double bytesPerInterval = 2 * sizeof(double) + sizeof(std::string) + text.size() + 48;
        // Per interval: two doubles, one std::string object, the prefix bytes and 48. Where a
        // std::string takes 32 bytes, prefix "b" gives 16 + 32 + 1 + 48 = 97 bytes, so 1000
        // intervals ask for 97000.
        RequireMemoryFor(env, "Discretize", static_cast<double>(intervals) * bytesPerInterval,
                         "A discretization into " + std::to_string(intervals) + " intervals");
        std::vector<double> edges;
        std::string errorText;  // the reason for interval names the data set refuses
        // errorText is filled only when interval names are refused, so it takes first place in the
        // message.
        const int result = data.Discretize(variable, method, intervals, text, edges, &errorText);
        // The message is chosen in order: the data set's own text, then a bad variable index, then
        // the status. Here ZUN_ILLEGAL_IDENTIFIER and ZUN_OUT_OF_RANGE stand for a bad method and
        // constant values, not for what they mean with variable ids.
        ThrowOnStatus(env, "Discretize", result, [&](int status) {
            if (!errorText.empty()) return errorText;
            if (variable < 0 || variable >= data.GetNumberOfVariables())
                return InvalidIndexText("variable index", variable, data.GetNumberOfVariables(), "the data set");
            const std::string name = "variable '" + data.GetVariableId(variable) + "'";
            switch (status) {
                case ZUN_NO_ITEM:
                    return "The " + name + " has fewer than two values that are not missing";
                case ZUN_WRONG_NUM_STATES:
                    return "A discretization needs two intervals or more, and " + std::to_string(intervals) +
                           " are asked";
                case ZUN_ILLEGAL_IDENTIFIER:
                    return "Invalid discretization method " + std::to_string(method);
                case ZUN_OUT_OF_RANGE:
                    return "The values of " + name + " are all the same: they cannot be split into intervals";
                default:
                    return std::string();
            }
        });
        // The edges Discretize filled in are copied into a new Java double array.
        return ToJavaDoubleArray(env, edges.data(), static_cast<jsize>(edges.size()));
    });
}
