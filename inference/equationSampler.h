// The equation sampler: updates a network holding equation nodes by giving
// each node a single value where one exists and by sampling otherwise.
//
// Not in the engine yet: the single-value pass answers true and Run refuses
// with -51 and a logged message (bodies in driverSeams.cpp).
#pragma once

class ZUN_network;

class ZUN_equationSampler {
public:
    explicit ZUN_equationSampler(ZUN_network& network) : network_(network) {}
    ZUN_equationSampler(const ZUN_equationSampler&) = delete;
    ZUN_equationSampler& operator=(const ZUN_equationSampler&) = delete;

    // Walks the nodes in topological order giving each node that can have
    // one a single value; false at once for virtual evidence and when a value
    // needed from a parent is missing, true otherwise.
    bool ComputeSingleValues();
    // The update of the network with equation nodes; option 0 is the normal
    // update. 0 or a negative status.
    int Run(int option);

private:
    ZUN_network& network_;
};
