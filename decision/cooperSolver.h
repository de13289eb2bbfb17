// Policy evaluation of an influence diagram (Cooper's algorithm): expected
// utilities and policy values written into the nodes' values. Built on the
// stack for one solve; it removes any temporary node it added.
//
// Not in the engine yet: Solve logs that and returns -51.
#pragma once

class ZUN_network;

class ZUN_CooperSolver {
public:
    ZUN_CooperSolver() = default;
    ZUN_CooperSolver(const ZUN_CooperSolver&) = delete;
    ZUN_CooperSolver& operator=(const ZUN_CooperSolver&) = delete;

    // 0, or a negative status with its message logged.
    int Solve(ZUN_network& network);
};
