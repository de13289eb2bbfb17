// Arc addition shared by the exported functions that add ordinary arcs and
// cost arcs.
#pragma once

#include <jni.h>

#include <string>

class ZUN_network;

// Adds the arc parent -> child in the layer (ZUN_network::ARC_LAYER_NORMAL or
// ZUN_network::ARC_LAYER_COST) of the network of the velom.Network object.
// The network's log is emptied first, so that a failure reports only what the
// network logged during this call: "VELOM error <code> in function AddArc",
// then each logged message on its own line. Bad handles fail with
// ValidateNodeHandle's message; a refusal the engine logs nothing for carries
// the binding's text of its cause ("An arc from 'A' to 'B' would close a
// cycle"). Throws; call it inside an entry-point body.
void AddArcInLayer(JNIEnv* env, jobject network, int parent, int child, int layer);

// Deletes the arc parent -> child of the layer, refusing an arc that is not
// there with "There is no arc from '<parent>' to '<child>'" (or "no cost arc").
void DeleteArcInLayer(JNIEnv* env, jobject network, int parent, int child, int layer);

// The exported function of an arc method in its (int parent, int child) form.
using ArcEntryPoint = void (*)(JNIEnv*, jobject, jint, jint);

// Calls the int form with the handles of the parent id, then the child id;
// when either does not resolve, the Java exception is left pending instead.
void CallWithArcHandles(ArcEntryPoint intForm, JNIEnv* env, jobject self, jstring parent, jstring child);
