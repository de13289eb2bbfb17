/*
 * Hill climbing over single arc changes for Bayesian Search. ZUN_bayesianSearchScores is shared
 * between climbs and memoises family scores under a mutex. Each climb keeps one family per node
 * and, per child, a cache of its best evaluated move. legalPairs_ marks the (parent, child) pairs
 * already evaluated against the current structure. ApplyMove clears the marks and caches around
 * the families it changes, so HillClimb re-evaluates mainly those. Run climbs with every move
 * type, or twice for Greedy Thick Thinning: first with only additions, then with only deletions.
 */
#include "learning/structure/bayesianSearchClimb.h"

#include <limits>
#include <utility>

namespace {

constexpr double kLowest = std::numeric_limits<double>::lowest();

}  // namespace

// ---- The shared family scores ----

ZUN_bayesianSearchScores::ZUN_bayesianSearchScores(int nodeCount, const std::vector<std::int16_t>* outcomeCounts,
                                                   int priorSampleSize, double priorLinkProbability)
    : nodeCount_(nodeCount),
      outcomeCounts_(outcomeCounts),
      priorSampleSize_(priorSampleSize),
      priorLinkProbability_(priorLinkProbability) {}

std::unique_ptr<ZUN_bayesianSearchFamily> ZUN_bayesianSearchScores::NewFamily(ZUN_countsTree& tree, int node,
                                                                              std::set<int> parents) {
    // The key is the node followed by its parents in ascending set order, so one family always
    // maps to one key.
    std::vector<int> key(1, node);
    key.insert(key.end(), parents.begin(), parents.end());
    auto family = std::make_unique<ZUN_bayesianSearchFamily>(node, nodeCount_, parents, outcomeCounts_, &tree,
                                                             priorSampleSize_, priorLinkProbability_);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = scores_.find(key);
        if (found != scores_.end()) {
            family->SetScore(found->second);
            return family;
        }
    }
    // Counted outside the lock on the caller's own tree; two climbs meeting
    // a new family at once both find the same score.
    const double score = family->GetScore();
    const std::lock_guard<std::mutex> lock(mutex_);
    // If another climb stored the key first, emplace keeps the existing entry.
    scores_.emplace(std::move(key), score);
    return family;
}

// ---- One climb ----

ZUN_bayesianSearchClimb::ZUN_bayesianSearchClimb(int nodeCount, int maxParents,
                                                 const std::vector<std::uint8_t>& constraints,
                                                 ZUN_bayesianSearchScores& scores, ZUN_countsTree& tree)
    : nodeCount_(nodeCount), unconstrained_(constraints.empty()), scores_(scores), tree_(tree),
      graph_(nodeCount, maxParents) {
    if (!constraints.empty()) graph_.SetConstraints(constraints);
}

void ZUN_bayesianSearchClimb::Run(const ZUN_structureMatrix& start, bool greedyThickThinning) {
    // The move counters restart with each run.
    for (std::int64_t& count : applied_) count = 0;
    SetStructure(start);
    if (!greedyThickThinning) {
        HillClimb({});
    } else {
        HillClimb({ZUN_bayesianSearchGraph::REVERSE, ZUN_bayesianSearchGraph::DELETE});
        // The second phase starts from fresh caches and marks, so every pair is evaluated again
        // against the thickened structure.
        ResetMoveCache();
        HillClimb({ZUN_bayesianSearchGraph::ADD, ZUN_bayesianSearchGraph::REVERSE});
    }
}

void ZUN_bayesianSearchClimb::ResetMoveCache() {
    cache_.clear();
    cache_.resize(static_cast<size_t>(nodeCount_));
    // The lowest gain lets any evaluated move replace the entry.
    for (MoveCache& entry : cache_) entry.gain = kLowest;
    legalPairs_.assign(static_cast<size_t>(nodeCount_) * static_cast<size_t>(nodeCount_), false);
}

void ZUN_bayesianSearchClimb::SetStructure(const ZUN_structureMatrix& start) {
    families_.clear();
    current_ = start;
    ResetMoveCache();
    graph_.SetStructure(current_);
    for (int b = 0; b < nodeCount_; ++b) {
        std::set<int> parents;
        for (int i = 0; i < nodeCount_; ++i)
            if (start[Cell(i, b)] != 0) parents.insert(i);
        families_.push_back(NewFamily(b, std::move(parents)));
    }
}

bool ZUN_bayesianSearchClimb::EvaluateMove(int a, int b) {
    // type is 2 when a to b exists plus 1 when b to a exists; the switch reads it as the move
    // kind, and any other value is rejected.
    const int type = 2 * (current_[Cell(a, b)] > 0 ? 1 : 0) + (current_[Cell(b, a)] > 0 ? 1 : 0);
    if (!graph_.IsMoveLegal(a, b, type)) return false;
    std::unique_ptr<ZUN_bayesianSearchFamily> forB;
    std::unique_ptr<ZUN_bayesianSearchFamily> forA;
    std::set<int> parents = families_[static_cast<size_t>(b)]->GetParents();
    switch (type) {
        case ZUN_bayesianSearchGraph::ADD:
            parents.insert(a);
            break;
        // Reversing b to a: a joins b's parents and b leaves a's, so both families are rescored.
        case ZUN_bayesianSearchGraph::REVERSE: {
            parents.insert(a);
            std::set<int> ofA = families_[static_cast<size_t>(a)]->GetParents();
            ofA.erase(b);
            forA = NewFamily(a, std::move(ofA));
            break;
        }
        case ZUN_bayesianSearchGraph::DELETE:
            parents.erase(a);
            break;
        default:
            return false;
    }
    forB = NewFamily(b, std::move(parents));
    // Only the changed families differ, so the gain is the change in the total score.
    double gain = forB->GetScore() - families_[static_cast<size_t>(b)]->GetScore();
    if (forA) gain += forA->GetScore() - families_[static_cast<size_t>(a)]->GetScore();
    MoveCache& entry = cache_[static_cast<size_t>(b)];
    // Only a strictly larger gain replaces the entry, so among equal gains the first evaluated a
    // is kept.
    if (gain > entry.gain) {
        entry.gain = gain;
        entry.other = a;
        entry.type = type;
        entry.candidate = std::move(forB);
        entry.otherCandidate = std::move(forA);
    }
    return true;
}

void ZUN_bayesianSearchClimb::HillClimb(const std::set<int>& excluded) {
    if (families_.empty()) return;
    currentScore_ = 0.0;
    for (const auto& family : families_) currentScore_ += family->GetScore();
    for (;;) {
        double stepGain = kLowest;
        int chosen = -1;
        for (int b = 0; b < nodeCount_; ++b) {
            MoveCache& entry = cache_[static_cast<size_t>(b)];
            // The cached best move is kept only while it is valid, its pair is still marked and
            // the graph still allows it; then only the unmarked pairs are evaluated, each compared
            // against the kept gain.
            if (entry.valid && entry.other != -1 && legalPairs_[Cell(entry.other, b)] &&
                graph_.IsMoveLegal(entry.other, b, entry.type)) {
                for (int a = 0; a < nodeCount_; ++a) {
                    if (a == b || legalPairs_[Cell(a, b)]) continue;
                    const bool legal = EvaluateMove(a, b);
                    legalPairs_[Cell(a, b)] = legal;
                    if (legal) entry.valid = true;
                }
            } else {
                // Otherwise the whole column is evaluated again from scratch.
                entry.gain = kLowest;
                bool any = false;
                for (int a = 0; a < nodeCount_; ++a) {
                    if (a == b) continue;
                    const bool legal = EvaluateMove(a, b);
                    legalPairs_[Cell(a, b)] = legal;
                    any = any || legal;
                }
                if (any)
                    entry.valid = true;
                else if (!entry.valid)
                    entry.valid = unconstrained_;
            }
            // Moves of an excluded type stay in the cache but are never chosen.
            if (entry.gain > stepGain && excluded.count(entry.type) == 0) {
                stepGain = entry.gain;
                chosen = b;
            }
        }
        // The climb stops when no move strictly improves the score, which includes the case where
        // no move was found at all.
        if (!(stepGain > 0.0)) return;
        const double gain = stepGain;
        ApplyMove(chosen);
        currentScore_ += gain;
    }
}

void ZUN_bayesianSearchClimb::ApplyMove(int b) {
    MoveCache& entry = cache_[static_cast<size_t>(b)];
    const int a = entry.other;
    const int type = entry.type;
    ++applied_[type];
    families_[static_cast<size_t>(b)] = std::move(entry.candidate);
    entry.valid = false;
    std::int16_t& ab = current_[Cell(a, b)];
    // Toggles the arc a to b; a reversal also toggles b to a below.
    ab = static_cast<std::int16_t>(ab ? 0 : 1);
    // Forgets the marks for arcs from b to each of its parents and to a, whose legality can change
    // with the new arc, so those pairs are evaluated again.
    for (const int p : families_[static_cast<size_t>(b)]->GetParents()) legalPairs_[Cell(b, p)] = false;
    legalPairs_[Cell(b, a)] = false;
    if (type == ZUN_bayesianSearchGraph::REVERSE) {
        families_[static_cast<size_t>(a)] = std::move(entry.otherCandidate);
        cache_[static_cast<size_t>(a)].valid = false;
        std::int16_t& ba = current_[Cell(b, a)];
        ba = static_cast<std::int16_t>(ba ? 0 : 1);
        for (const int p : families_[static_cast<size_t>(a)]->GetParents()) legalPairs_[Cell(a, p)] = false;
        legalPairs_[Cell(a, b)] = false;
    }
    entry.otherCandidate.reset();
    // The graph gets the structure only after all toggles, so its legality checks see the finished
    // move.
    graph_.SetStructure(current_);
}
