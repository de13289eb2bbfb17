// Best policy of an influence diagram (Shachter's method), computed on a
// working copy of the network and copied back into the nodes' values. Built
// on the stack for one solve.
//
// Not in the engine yet: Solve logs that and returns -51.
#pragma once

class ZUN_network;

class ZUN_ShachterSolver {
public:
    ZUN_ShachterSolver() = default;
    ZUN_ShachterSolver(const ZUN_ShachterSolver&) = delete;
    ZUN_ShachterSolver& operator=(const ZUN_ShachterSolver&) = delete;

    // 0, or a negative status with its message logged.
    int Solve(ZUN_network& network);
};
