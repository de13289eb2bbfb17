// The equation sampler: updates a network holding equation nodes by forward
// sampling. Fixed values (single values) are first propagated through the
// deterministic equations; when every node gets one, the equation nodes
// become constants. Otherwise the whole network is sampled in topological
// order, discrete nodes from their tables and equation nodes through their
// solved equations, drawing from the network's random generator.
#pragma once

#include "core/arrays.h"

class ZUN_network;

class ZUN_equationSampler {
public:
    explicit ZUN_equationSampler(ZUN_network& network) : network_(network) {}
    ZUN_equationSampler(const ZUN_equationSampler&) = delete;
    ZUN_equationSampler& operator=(const ZUN_equationSampler&) = delete;

    // Walks the nodes in topological order giving each node that can have
    // one a single value; false at once for virtual evidence and for a node
    // with evidence whose parent has no single value, true otherwise.
    bool ComputeSingleValues();
    // The update: 0; ZUN_OUT_OF_RANGE when the single-value pass refuses the network; ZUN_WRONG_NODE_TYPE
    // for a discrete node with fewer than two outcomes; ZUN_UNSOLVABLE_EQUATION for an equation
    // that cannot be solved; ZUN_NO_USEFUL_SAMPLES when some node got no valid sample.
    int Run(int option = 0);

    // The single value of node h, or null.
    const double* GetSingleValue(int h) const;

private:
    ZUN_network& network_;
    ZUN_intArray singleIndex_;
    ZUN_doubleArray singleValues_;
};
