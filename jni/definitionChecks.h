// Checks shared by the native methods that exchange definition tables and
// noisy-MAX parameters with Java, read equation values, or address one of a
// node's parents. Each throws std::invalid_argument with a fixed message.
#pragma once

#include <jni.h>

class ZUN_doubleMatrix;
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
