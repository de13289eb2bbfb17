// EM's expectation step on one relevance-reduced component: the clustering
// join tree of the component is built and propagated, then each node's
// family posterior is read from one clique and added, normalised, into the
// node's table of expected counts (laid out like its CPT: parents in parent
// order, its own outcomes last). Observed members (evidence or propagated
// evidence, or evidence the component holds) only fix the cell.
//
// Done flags, one per network handle, are owned by the caller: a clear flag
// marks a family still to be counted for the current record; every family
// counted here gets its flag set, and none is cleared.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class ZUN_doubleMatrix;
class ZUN_joinTree;
class ZUN_jtModel;
class ZUN_network;

// The count table of a node's family: sets[set][index].
struct ZUN_emCountPair {
    int set = -1;
    int index = 0;
};
using ZUN_emCountSets = std::vector<std::vector<ZUN_doubleMatrix*>>;

// Where a count pass puts its additions: straight into the count cells, or,
// with a log, into the log as (cell, value) pairs, to be added later in the
// same order (a record counted on another thread then adds exactly what it
// would have added here).
using ZUN_emCountLog = std::vector<std::pair<double*, double>>;
struct ZUN_emCountSink {
    ZUN_emCountLog* log = nullptr;
    void Add(double& cell, double value) const {
        if (log != nullptr)
            log->emplace_back(&cell, value);
        else
            cell += value;
    }
};

// The tree, built over the model by the caller, is built into cliques within
// limit (0: the builder's default), propagated and counted; false (nothing
// counted) when the cliques cannot be built. The cliques are released in
// every case. pairs has one entry per handle below done.size().
bool JoinTreeExpectedCounts(ZUN_jtModel& model, ZUN_joinTree& tree, std::uint64_t limit, ZUN_network& network,
                            const std::vector<ZUN_emCountPair>& pairs, const ZUN_emCountSets& sets,
                            std::vector<bool>& done, const ZUN_emCountSink& sink = {});
// The same with one count table per handle (null: not counted).
bool JoinTreeExpectedCounts(ZUN_jtModel& model, ZUN_joinTree& tree, std::uint64_t limit,
                            const std::vector<ZUN_doubleMatrix*>& tables, ZUN_network& network,
                            std::vector<bool>& done);
