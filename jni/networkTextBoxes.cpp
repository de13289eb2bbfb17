// velom.Network: the free text boxes of a submodel, each a text with a
// rectangle, kept in insertion order. The String form of a method maps the
// submodel id to the handle and runs the int form.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "jni/glue.h"
#include "jni/screenGeometry.h"
#include "jni/submodelHandles.h"
#include "network/network.h"
#include "network/submodels.h"
#include "velom_Network.h"

namespace {

std::vector<ZUN_screenComment>& TextBoxesOf(JNIEnv* env, jobject self, jint submodel) {
    // Every text-box operation starts here, so a bad submodel handle is refused before the index
    // or the box is looked at. The reference points into the submodel's own vector, so changes
    // made through it change the network.
    return ValidateSubmodelHandle(GetJavaNetwork(env, self), submodel).ScreenComments();
}

ZUN_screenComment& GetTextBoxRecord(JNIEnv* env, jobject self, jint submodel, jint index) {
    std::vector<ZUN_screenComment>& boxes = TextBoxesOf(env, self, submodel);
    // The negative case is checked before the size_t cast below, so -1 gets its own message
    // instead of being cast.
    if (index < 0) throw std::invalid_argument("Negative textbox index");
    // The valid range is 0 to size - 1. For example, with 3 boxes an index of 3 throws "Invalid
    // textbox index: 3".
    if (static_cast<std::size_t>(index) >= boxes.size())
        throw std::invalid_argument("Invalid textbox index: " + std::to_string(index));
    return boxes[static_cast<std::size_t>(index)];
}

// The text and rectangle of a velom.TextBox; nothing is stored until both
// have been read, so a refused box leaves the record as it was.
void ReadJavaTextBox(JNIEnv* env, jobject box, ZUN_screenComment& record) {
    // A null box is refused before any JNI lookup, with a message naming the type.
    if (box == nullptr) throw std::invalid_argument("TextBox cannot be null");
    // The class is looked up on every call; LocalRef holds the local reference for the duration of
    // the call.
    const LocalRef<jclass> type(env, env->FindClass("velom/TextBox"));
    // When FindClass fails it leaves its Java exception pending, and this throw lets that
    // exception stand.
    if (type.get() == nullptr) throw java_exception_pending();
    const jfieldID textField = env->GetFieldID(type.get(), "text", "Ljava/lang/String;");
    const jfieldID positionField = env->GetFieldID(type.get(), "position", "Ljava/awt/Rectangle;");
    if (textField == nullptr || positionField == nullptr) throw java_exception_pending();
    const LocalRef<jstring> text(env, static_cast<jstring>(env->GetObjectField(box, textField)));
    // The text is converted before the rectangle is read. Both are held in locals, and the record
    // is untouched until the end.
    const JavaStringToUtf8 utf8(env, text.get());
    const LocalRef<jobject> position(env, env->GetObjectField(box, positionField));
    // The label names the field in the message if the rectangle is refused, for example when it is
    // null.
    const ScreenRectangle rectangle = ReadJavaRectangle(env, position.get(), "TextBox position");
    // Both stores come only after every read and check above has passed.
    record.text = utf8.str();
    StoreRectangle(rectangle, record);
}

}  // namespace

JNIEXPORT jint JNICALL Java_velom_Network_getTextBoxCount__I(JNIEnv* env, jobject self, jint submodel) {
    // The count is the size of the submodel's vector, cast to jint.
    return RunEntryPoint(env, jint{0},
                         [&] { return static_cast<jint>(TextBoxesOf(env, self, submodel).size()); });
}

JNIEXPORT jint JNICALL Java_velom_Network_getTextBoxCount__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                              jstring submodel) {
    return CallWithSubmodelHandle(Java_velom_Network_getTextBoxCount__I, env, self, submodel);
}

JNIEXPORT jobject JNICALL Java_velom_Network_getTextBox__II(JNIEnv* env, jobject self, jint submodel, jint index) {
    return RunEntryPoint(env, jobject{nullptr}, [&] {
        // The index is checked before any Java class or object is created, so a bad index
        // allocates nothing.
        const ZUN_screenComment& record = GetTextBoxRecord(env, self, submodel, index);
        const LocalRef<jclass> type(env, env->FindClass("velom/TextBox"));
        if (type.get() == nullptr) throw java_exception_pending();
        const jmethodID constructor =
            env->GetMethodID(type.get(), "<init>", "(Ljava/lang/String;Ljava/awt/Rectangle;)V");
        if (constructor == nullptr) throw java_exception_pending();
        // The text and the rectangle are held by LocalRef and are released on exit. The new box
        // itself is returned to Java as a local reference.
        const LocalRef<jstring> text(env, NewJavaString(env, record.text.c_str()));
        const LocalRef<jobject> position(env, NewJavaRectangle(env, RectangleOf(record)));
        const jobject box = env->NewObject(type.get(), constructor, text.get(), position.get());
        if (box == nullptr) throw java_exception_pending();
        return box;
    });
}

JNIEXPORT jobject JNICALL Java_velom_Network_getTextBox__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                             jstring submodel, jint index) {
    return CallWithSubmodelHandle(Java_velom_Network_getTextBox__II, env, self, submodel, index);
}

JNIEXPORT void JNICALL Java_velom_Network_setTextBox__IILvelom_TextBox_2(JNIEnv* env, jobject self, jint submodel,
                                                                         jint index, jobject box) {
    // GetTextBoxRecord runs as an argument, before ReadJavaTextBox, so a bad submodel or index is
    // refused before a null box would be.
    RunVoidEntryPoint(env, [&] { ReadJavaTextBox(env, box, GetTextBoxRecord(env, self, submodel, index)); });
}

JNIEXPORT void JNICALL Java_velom_Network_setTextBox__Ljava_lang_String_2ILvelom_TextBox_2(JNIEnv* env, jobject self,
                                                                                           jstring submodel,
                                                                                           jint index,
                                                                                           jobject box) {
    CallWithSubmodelHandle(Java_velom_Network_setTextBox__IILvelom_TextBox_2, env, self, submodel, index, box);
}

JNIEXPORT void JNICALL Java_velom_Network_addTextBox__ILvelom_TextBox_2(JNIEnv* env, jobject self, jint submodel,
                                                                        jobject box) {
    RunVoidEntryPoint(env, [&] {
        // The submodel is checked before the box is read. The box is read into a fresh record and
        // appended only when fully read, so its index is the previous count.
        std::vector<ZUN_screenComment>& boxes = TextBoxesOf(env, self, submodel);
        ZUN_screenComment record;
        ReadJavaTextBox(env, box, record);
        // The record is moved into the vector; a refused box never reaches this line.
        boxes.push_back(std::move(record));
    });
}

JNIEXPORT void JNICALL Java_velom_Network_addTextBox__Ljava_lang_String_2Lvelom_TextBox_2(JNIEnv* env, jobject self,
                                                                                          jstring submodel,
                                                                                          jobject box) {
    CallWithSubmodelHandle(Java_velom_Network_addTextBox__ILvelom_TextBox_2, env, self, submodel, box);
}

JNIEXPORT void JNICALL Java_velom_Network_deleteTextBox__II(JNIEnv* env, jobject self, jint submodel, jint index) {
    RunVoidEntryPoint(env, [&] {
        // This is called only for its checks and its result is ignored; it refuses a bad submodel
        // or index before anything is erased.
        GetTextBoxRecord(env, self, submodel, index);
        std::vector<ZUN_screenComment>& boxes = TextBoxesOf(env, self, submodel);
        // The index is known to be in range, so begin() + index is a valid position. Later boxes
        // shift down one; for example, after deleting index 1 of 3, old box 2 is at index 1.
        boxes.erase(boxes.begin() + index);
    });
}

JNIEXPORT void JNICALL Java_velom_Network_deleteTextBox__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                             jstring submodel, jint index) {
    CallWithSubmodelHandle(Java_velom_Network_deleteTextBox__II, env, self, submodel, index);
}
