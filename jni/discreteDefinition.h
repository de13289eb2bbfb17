// The check shared by the native methods that work on a node's outcomes as a
// discrete list (outcome ids, point values, intervals, per-outcome texts).
#pragma once

#include <jni.h>

class ZUN_discDef;

// The definition of the node of the handle when it has outcomes; else the
// handle's failure or "Node <id> has invalid definition type: <type name>".
ZUN_discDef& GetDiscreteDefinition(JNIEnv* env, jobject network, int handle);
