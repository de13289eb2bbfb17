// Conversions between the screen records of nodes, submodels and text boxes
// (a rectangle kept as centre and size, colours with red in the lowest byte)
// and the java.awt values a graphical front end works with.
#pragma once

#include <jni.h>

// The rectangle given by its corner and size, kept as centre and size. Half
// sizes are quotients truncated toward zero, so that a rectangle stored and
// read back comes back unchanged, odd and negative sizes included. Sums wrap
// around as Java's int arithmetic does, so no value is out of range.
struct ScreenRectangle {
    int centerX;
    int centerY;
    int width;
    int height;

    static ScreenRectangle FromCorner(int x, int y, int width, int height) {
        return {Wrapped(x, width / 2), Wrapped(y, height / 2), width, height};
    }
    int Left() const { return Wrapped(centerX, -(width / 2)); }
    int Top() const { return Wrapped(centerY, -(height / 2)); }

private:
    static int Wrapped(int a, int b) {
        return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
    }
};

// The rectangle of a record with centre and size fields (the screen
// attributes of a node or submodel, a text box), and storing one into it.
template <typename Record>
ScreenRectangle RectangleOf(const Record& record) {
    return {record.centerX, record.centerY, record.width, record.height};
}
template <typename Record>
void StoreRectangle(const ScreenRectangle& rectangle, Record& record) {
    record.centerX = rectangle.centerX;
    record.centerY = rectangle.centerY;
    record.width = rectangle.width;
    record.height = rectangle.height;
}

// A new java.awt.Rectangle(left, top, width, height).
jobject NewJavaRectangle(JNIEnv* env, const ScreenRectangle& rectangle);
// The corner and size of a java.awt.Rectangle, as centre and size; a null
// rectangle fails with "<what> cannot be null".
ScreenRectangle ReadJavaRectangle(JNIEnv* env, jobject rectangle, const char* what);
// A new java.awt.Dimension(width, height).
jobject NewJavaDimension(JNIEnv* env, int width, int height);
// The engine colour (red in bits 0-7, blue in bits 16-23) of a java.awt.Color,
// read through its getRGB(); the alpha is dropped. A null colour fails with
// "Color cannot be null".
int ReadJavaColor(JNIEnv* env, jobject color);
// A new opaque java.awt.Color of an engine colour; bits 24-31 are dropped.
jobject NewJavaColor(JNIEnv* env, int color);
