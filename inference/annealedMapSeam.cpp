// Body of the annealed MAP search while the search is not in the engine: it
// refuses every request with a logged message and -51.
#include "core/logger.h"
#include "inference/annealedMapSolver.h"
#include "network/network.h"

int ZUN_annealedMapSolver::Solve(ZUN_network& network, const std::vector<int>&,
                                 const std::vector<std::pair<int, int>>&, const ZUN_annealedMapTuning&,
                                 std::vector<int>&, double&, double&) {
    return network.Logger().LogError(-51, "Annealed MAP and MPE search is not available yet", nullptr);
}
