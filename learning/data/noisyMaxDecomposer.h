// The noisy-MAX decomposition around EM: a noisy-MAX node is replaced by CPT
// nodes whose tables hold its parameters (one inhibitor per parent, a leak
// pair, the node itself as a deterministic minimum of their outcomes, in the
// ladder form through a chain of two-input minimum nodes), so that EM learns
// them as ordinary tables; Recompose turns the group back into a noisy-MAX
// node with the learned parameters. User properties tell EM which rows to
// keep (ZUN_NOLEARN) and tell Recompose the roles. The node's ZUN_MAXDECOMP
// property, exactly "LADDER", selects the ladder form.
#pragma once

class ZUN_network;

class ZUN_noisyMaxDecomposer {
public:
    // Nothing for a node that is not noisy-MAX.
    static void Decompose(ZUN_network& network, int node);
    // 1 restored; 0 (nothing changed) for a ladder chain it did not build.
    // A parent comes back with the natural strength order, its distinguished
    // outcome swapped into the last place when it is not the last outcome;
    // every row keeps the outcome it stands for.
    static int Recompose(ZUN_network& network, int node);
};
