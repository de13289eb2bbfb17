/*
 * Runs the restarts of one search. Run fills the outcome counts read by the shared score table and
 * turns the constraints into a seed matrix. It then climbs the restarts one after another or hands
 * them to RunOnThreads. DrawStart draws each restart's start from the one randomizer, and Tell
 * takes each result in restart order: it keeps the best, counts moves and checks progress and the
 * time limit. Finally the best structure's arcs are added to the network.
 */
#include "learning/structure/bayesianSearchState.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core/status.h"
#include "core/textRoutines.h"
#include "learning/data/dataset.h"
#include "learning/data/learningThreads.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// The lowest finite double, so the first finite restart score replaces it.
constexpr double kLowest = std::numeric_limits<double>::lowest();

}  // namespace

// ---- Random starting structures ----

ZUN_bayesianSearchRandomizer::ZUN_bayesianSearchRandomizer(int seed, int maxParents)
    : random_(static_cast<std::uint32_t>(seed)), maxParents_(maxParents) {}

void ZUN_bayesianSearchRandomizer::RandomStructure(double p, int n, ZUN_structureMatrix& s) {
    const bool constrained = !s.empty();
    const size_t size = static_cast<size_t>(n);
    // An empty matrix means no constraints. Otherwise forced (1) and forbidden (2) entries steer
    // the arcs and are reduced to 0 and 1 at the end.
    if (!constrained) s.assign(size * size, 0);
    const auto at = [&s, size](int row, int column) -> std::int16_t& {
        return s[static_cast<size_t>(row) * size + static_cast<size_t>(column)];
    };
    if (p > 0.0) {
        std::vector<int> list(size);
        for (int v = 0; v < n; ++v) list[static_cast<size_t>(v)] = v;
        std::vector<int> order;
        order.reserve(size);
        // A random permutation: each step draws one of the nodes left and removes it. Arcs are
        // added only from earlier to later nodes of this order.
        for (int left = n; left >= 1; --left) {
            const int j = random_.NextInt(left);
            order.push_back(list[static_cast<size_t>(j)]);
            list.erase(list.begin() + j);
        }
        std::vector<int> parents(size, 0);
        // Forced arcs that run along the order count toward their child's parent limit. When both
        // directions are forced, the later-to-earlier one is dropped.
        if (constrained) {
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j) {
                    const int x = order[static_cast<size_t>(i)];
                    const int y = order[static_cast<size_t>(j)];
                    if (at(x, y) != 1) continue;
                    if (at(y, x) == 1) at(y, x) = 0;
                    ++parents[static_cast<size_t>(y)];
                }
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                const int x = order[static_cast<size_t>(i)];
                const int y = order[static_cast<size_t>(j)];
                int& count = parents[static_cast<size_t>(y)];
                // Without constraints, a later node takes each earlier node as a parent with
                // probability p until it has maxParents parents.
                if (!constrained) {
                    if (count >= maxParents_) continue;
                    if (p > random_.NextDouble()) {
                        at(x, y) = 1;
                        ++count;
                    }
                    continue;
                }
                // Set entries (forced or forbidden) and pairs whose reverse is forced are skipped;
                // one random number is drawn for each remaining pair.
                if (count >= maxParents_ || at(x, y) != 0 || at(y, x) == 1) continue;
                const double u = random_.NextDouble();
                // An arc whose reverse is forbidden could still close a cycle
                // through forced arcs that run against the order: test it too.
                if (p > u && !IsReachable(s, n, y, x)) {
                    at(x, y) = 1;
                    ++count;
                }
            }
    }
    // Forbidden codes and any other non-arc entries become 0.
    for (std::int16_t& entry : s)
        if (entry != 1) entry = 0;
}

// ---- The search ----

ZUN_bayesianSearchState::ZUN_bayesianSearchState(ZUN_network& network, const ZUN_dataset& data,
                                                 const std::vector<ZUN_dataMatch>& /*matching*/,
                                                 const std::vector<std::uint8_t>& constraints,
                                                 const ZUN_bayesianSearchSettings& settings)
    : network_(&network),
      data_(&data),
      settings_(settings),
      nodeCount_(network.GetNumberOfNodes()),
      constraints_(constraints),
      bestScore_(kLowest),
      randomizer_(settings.randSeed, settings.maxParents),
      tree_(data),
      scores_(network.GetNumberOfNodes(), &outcomeCounts_, settings.priorSampleSize, settings.priorLinkProbability) {
    network.GetAllNodes(handles_);
    best_.assign(static_cast<size_t>(nodeCount_) * static_cast<size_t>(nodeCount_), 0);
    // A limit of 0 keeps the tree's own size limit.
    if (settings.sizeLimit != 0) tree_.sizeLimit = settings.sizeLimit;
    if (!settings_.clock) settings_.clock = TimeNow;
}

ZUN_bayesianSearchState::~ZUN_bayesianSearchState() = default;

void ZUN_bayesianSearchState::DrawStart(int k, const ZUN_structureMatrix& seed, ZUN_structureMatrix& start) {
    start = seed;
    // Only the first restart without constraints starts from the empty graph. Every other restart
    // is random, drawn over the constraint seed when there is one.
    if (k == 0 && seed.empty())
        start.assign(static_cast<size_t>(nodeCount_) * static_cast<size_t>(nodeCount_), 0);
    else
        randomizer_.RandomStructure(settings_.linkProbability, nodeCount_, start);
}

ZUN_bayesianSearchState::Next ZUN_bayesianSearchState::Tell(int k, double score, const ZUN_structureMatrix& structure,
                                                             const std::int64_t* applied, ZUN_progress* progress,
                                                             std::time_t start) {
    for (int t = 0; t < 3; ++t) applied_[t] += applied[t];
    // Strict comparison keeps the earlier restart on ties.
    if (score > bestScore_) {
        bestScore_ = score;
        best_ = structure;
        bestRestart_ = k;
    }
    // Progress runs over iterationCount + 1 steps: 20 restarts report 100 / 21, about 4.8, after
    // the first and about 95.2 after the last. A false from Report cancels.
    if (progress && !progress->Report(nullptr, (k + 1) * 100.0 / (settings_.iterationCount + 1))) return Next::CANCEL;
    // The limit is checked only when a restart is told, so a running climb is not interrupted.
    if (settings_.maxSearchTime > 0 && std::difftime(settings_.clock(), start) > settings_.maxSearchTime)
        return Next::STOP;
    return Next::GO_ON;
}

int ZUN_bayesianSearchState::Run(ZUN_progress* progress, bool greedyThickThinning) {
    // Filled before any family is built, since scores_ reads this vector through its pointer.
    outcomeCounts_.assign(static_cast<size_t>(nodeCount_), 0);
    for (int i = 0; i < nodeCount_; ++i)
        outcomeCounts_[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(network_->GetNode(handles_[i])->GetDefinition()->GetNumberOfOutcomes());
    ZUN_structureMatrix seed;
    // A temporary graph merges the constraints with the forbidden diagonal into the seed
    // RandomStructure expects.
    if (!constraints_.empty()) {
        ZUN_bayesianSearchGraph graph(nodeCount_, settings_.maxParents);
        graph.SetConstraints(constraints_);
        seed.assign(graph.GetConstraints().begin(), graph.GetConstraints().end());
    }
    const std::time_t start = settings_.maxSearchTime > 0 ? settings_.clock() : 0;
    const int threads = LearningThreadCount(settings_.iterationCount, 0);
    if (threads > 1) {
        const int status = RunOnThreads(threads, seed, progress, greedyThickThinning, start);
        if (status != ZUN_OK) return status;
    } else {
        // One climb serves every restart in turn, each Run starting from the drawn structure.
        ZUN_bayesianSearchClimb climb(nodeCount_, settings_.maxParents, constraints_, scores_, tree_);
        ZUN_structureMatrix structure;
        for (int k = 0; k < settings_.iterationCount; ++k) {
            DrawStart(k, seed, structure);
            climb.Run(structure, greedyThickThinning);
            const Next next = Tell(k, climb.GetScore(), climb.GetStructure(), climb.GetAppliedMoves(), progress, start);
            // A cancel returns before any arc is added.
            if (next == Next::CANCEL) return ZUN_CANCELLED;
            if (next == Next::STOP) break;
        }
    }
    // Only entries equal to 1 become arcs.
    for (int i = 0; i < nodeCount_; ++i)
        for (int j = 0; j < nodeCount_; ++j)
            if (best_[Cell(i, j)] == 1) network_->AddArc(handles_[i], handles_[j]);
    return ZUN_OK;
}

int ZUN_bayesianSearchState::RunOnThreads(int threads, const ZUN_structureMatrix& seed, ZUN_progress* progress,
                                          bool greedyThickThinning, std::time_t start) {
    // A finished restart waiting to be told.
    struct Result {
        double score = 0.0;
        ZUN_structureMatrix structure;
        std::int64_t applied[3] = {0, 0, 0};
        std::exception_ptr thrown;
    };
    // The limit is split evenly and never below 1: 2048 over 4 threads gives 512 per tree. The
    // full limit is restored after the threads end.
    const std::uint64_t limit = tree_.sizeLimit;
    const std::uint64_t share = std::max<std::uint64_t>(limit / static_cast<std::uint64_t>(threads), 1);
    tree_.sizeLimit = share;
    std::vector<std::unique_ptr<ZUN_countsTree>> trees;
    for (int t = 1; t < threads; ++t) {
        trees.push_back(std::make_unique<ZUN_countsTree>(*data_));
        trees.back()->sizeLimit = share;
    }
    std::mutex mutex;  // guards next, stopped and finished
    int next = 0;
    bool stopped = false;
    // Results wait here by restart index until they can be told in order. told and outcome are
    // written only by thread 0 or after the threads end.
    std::map<int, Result> finished;
    int told = 0;
    Next outcome = Next::GO_ON;
    std::exception_ptr failure;
    // On the calling thread: the finished restarts that are next in order.
    const auto tellReady = [&] {
        for (;;) {
            Result result;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                const auto found = finished.find(told);
                // Telling stops at the first restart not yet finished, or once a result decided to
                // stop or cancel.
                if (outcome != Next::GO_ON || found == finished.end()) return;
                result = std::move(found->second);
                finished.erase(found);
            }
            // An exception from a climb is rethrown in that restart's turn, on thread 0 or after
            // the threads end.
            if (result.thrown) std::rethrow_exception(result.thrown);
            outcome = Tell(told, result.score, result.structure, result.applied, progress, start);
            const std::lock_guard<std::mutex> lock(mutex);
            ++told;
            // stopped keeps every thread from taking further restarts.
            if (outcome != Next::GO_ON) stopped = true;
        }
    };
#if defined(_OPENMP)
#pragma omp parallel num_threads(threads)
#endif
    {
        const int thread = LearningThreadIndex();
        // Thread 0 counts on the state's own tree, thread t on trees[t - 1].
        ZUN_countsTree& tree = thread == 0 ? tree_ : *trees[static_cast<size_t>(thread - 1)];
        ZUN_bayesianSearchClimb climb(nodeCount_, settings_.maxParents, constraints_, scores_, tree);
        ZUN_structureMatrix structure;
        for (;;) {
            int k = 0;
            {
                // Taking the index and drawing the start under one lock consumes the random stream
                // in restart order, as the single-thread loop does.
                const std::lock_guard<std::mutex> lock(mutex);
                if (stopped || next >= settings_.iterationCount) break;
                k = next++;
                DrawStart(k, seed, structure);
            }
            Result result;
            try {
                climb.Run(structure, greedyThickThinning);
                result.score = climb.GetScore();
                result.structure = climb.GetStructure();
                std::copy(climb.GetAppliedMoves(), climb.GetAppliedMoves() + 3, result.applied);
            } catch (...) {
                // Caught inside the region, since an exception may not leave it; it travels with
                // the result.
                result.thrown = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                finished.emplace(k, std::move(result));
            }
            // Only thread 0 tells results, so Tell, the best structure and the progress callback
            // are used from one thread.
            if (thread == 0) {
                try {
                    tellReady();
                } catch (...) {
                    // A failure while telling stops all threads and is rethrown once the region
                    // ends.
                    const std::lock_guard<std::mutex> lock(mutex);
                    failure = std::current_exception();
                    stopped = true;
                    outcome = Next::STOP;
                }
            }
        }
    }
    tree_.sizeLimit = limit;
    if (failure) std::rethrow_exception(failure);
    // Results that finished after thread 0's last turn are told here, still in restart order.
    tellReady();
    // A time-limit STOP still returns OK with the best structure so far.
    return outcome == Next::CANCEL ? ZUN_CANCELLED : ZUN_OK;
}
