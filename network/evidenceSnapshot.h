// ZUN_evidenceSnapshot: a scoped record of a network's targets and, unless
// asked for targets only, of every node's evidence. Operations that change
// targets and evidence while they work (arc reversal, marginalisation, the
// probability of evidence, diagnosis) hold one and get the network back as
// they found it when it ends. Propagated evidence comes back as ordinary
// evidence; virtual evidence and controlled values are not kept.
#pragma once

#include "core/arrays.h"

class ZUN_network;

class ZUN_evidenceSnapshot {
public:
    ZUN_evidenceSnapshot(ZUN_network& network, bool targetsOnly);
    // Clears the targets (and the evidence) and puts the recorded ones back.
    ~ZUN_evidenceSnapshot();
    ZUN_evidenceSnapshot(const ZUN_evidenceSnapshot&) = delete;
    ZUN_evidenceSnapshot& operator=(const ZUN_evidenceSnapshot&) = delete;

private:
    void Record(int h);
    void Restore(int h) const;

    ZUN_network* network_;
    ZUN_intArray targets_;               // in node-iteration order
    ZUN_intArray outcomeEvidence_;       // by handle; -1 for none
    ZUN_doubleArray continuousEvidence_; // by handle, NaN for none; empty until needed
    unsigned char relevanceWasOn_ = 0;
    unsigned char targetsOnly_;
};
