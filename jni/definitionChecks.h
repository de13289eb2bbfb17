// Checks shared by the native methods that exchange definition tables and
// noisy-MAX parameters with Java, work on equation, DeMorgan or MAU
// definitions, or address one of a node's parents. Each throws
// std::invalid_argument with a fixed message.
#pragma once

#include <jni.h>

#include "jni/glue.h"

class ZUN_demorgan;
class ZUN_doubleMatrix;
class ZUN_mau;
class ZUN_network;
class ZUN_node;
class ZUN_nodeDef;
class ZUN_noisyMAX;

// Returns when the Java array holds one element per entry of the node's table;
// else "Invalid definition array size for node '<id>': expected <count> and
// got <length>", followed on noisy-MAX nodes by a reminder that their
// parameters are passed, constrained columns included.
void ValidateDefinitionArraySize(JNIEnv* env, const ZUN_node& node, const ZUN_doubleMatrix& table,
                                 jdoubleArray values);

// The definition of the node of the handle when it is an equation; else the
// handle's failure or "Node '<id>' must be of type Equation".
ZUN_nodeDef& GetEquationDefinition(JNIEnv* env, jobject network, int handle);

// The definition of the node of the handle when it is a DeMorgan one; else
// the handle's failure or "Node '<id>' must be of type DeMorgan".
ZUN_demorgan& GetDeMorganDefinition(JNIEnv* env, jobject network, int handle);

// The definition of the node of the handle when it is a multi-attribute
// utility; else the handle's failure or "Node '<id>' must be of type MAU".
ZUN_mau& GetMauDefinition(JNIEnv* env, jobject network, int handle);

// The definition of the node of the handle when it is a noisy-MAX; else the
// handle's failure or "Node '<id>' must be of type NoisyMax".
ZUN_noisyMAX& GetNoisyMaxDefinition(JNIEnv* env, jobject network, int handle);

// Returns when parentIndex is a position in the node's parent list; else the
// handle's failure or "Invalid parent index <index> for node <id>".
void ValidateParentIndex(ZUN_network& network, int handle, int parentIndex);

// The first position of the node with the parent id in the parent list of the
// node of the handle. Fails with the handle's failure, "Unexpected null Java
// string.", "Invalid node identifier: '<id>'", or "Node '<node id>' is not a
// child of node '<parent id>'".
int ParentIdToIndex(JNIEnv* env, jobject network, int handle, jstring parent);

// Calls the (node, parent index) form of an exported function with the
// position of the parent id in the node's parent list. When the parent does
// not resolve, the Java exception is left pending and Result{} returned.
template <typename Result, typename... Params, typename... Args>
Result CallWithParentIndex(Result (*indexForm)(JNIEnv*, jobject, jint, jint, Params...), JNIEnv* env,
                           jobject self, jint node, jstring parent, Args... args) {
    constexpr jint kUnresolved = -1;
    const jint index = RunEntryPoint(env, kUnresolved, [&] { return ParentIdToIndex(env, self, node, parent); });
    if (index == kUnresolved) return Result();
    return indexForm(env, self, node, index, args...);
}
