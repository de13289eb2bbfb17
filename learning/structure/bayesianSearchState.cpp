#include "learning/structure/bayesianSearchState.h"

#include <limits>
#include <utility>

#include "core/status.h"
#include "core/textRoutines.h"
#include "learning/data/dataset.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

constexpr double kLowest = std::numeric_limits<double>::lowest();

}  // namespace

// ---- Random starting structures ----

ZUN_bayesianSearchRandomizer::ZUN_bayesianSearchRandomizer(int seed, int maxParents)
    : random_(static_cast<std::uint32_t>(seed)), maxParents_(maxParents) {}

void ZUN_bayesianSearchRandomizer::RandomStructure(double p, int n, ZUN_structureMatrix& s) {
    const bool constrained = !s.empty();
    const size_t size = static_cast<size_t>(n);
    if (!constrained) s.assign(size * size, 0);
    const auto at = [&s, size](int row, int column) -> std::int16_t& {
        return s[static_cast<size_t>(row) * size + static_cast<size_t>(column)];
    };
    if (p > 0.0) {
        std::vector<int> list(size);
        for (int v = 0; v < n; ++v) list[static_cast<size_t>(v)] = v;
        std::vector<int> order;
        order.reserve(size);
        for (int left = n; left >= 1; --left) {
            const int j = random_.NextInt(left);
            order.push_back(list[static_cast<size_t>(j)]);
            list.erase(list.begin() + j);
        }
        std::vector<int> parents(size, 0);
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
                if (!constrained) {
                    if (count >= maxParents_) continue;
                    if (p > random_.NextDouble()) {
                        at(x, y) = 1;
                        ++count;
                    }
                    continue;
                }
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
    for (std::int16_t& entry : s)
        if (entry != 1) entry = 0;
}

// ---- The search ----

ZUN_bayesianSearchState::ZUN_bayesianSearchState(ZUN_network& network, const ZUN_dataset& data,
                                                 const std::vector<ZUN_dataMatch>& /*matching*/,
                                                 const std::vector<std::uint8_t>& constraints,
                                                 const ZUN_bayesianSearchSettings& settings)
    : network_(&network),
      settings_(settings),
      nodeCount_(network.GetNumberOfNodes()),
      constraints_(constraints),
      bestScore_(kLowest),
      graph_(network.GetNumberOfNodes(), settings.maxParents),
      randomizer_(settings.randSeed, settings.maxParents),
      tree_(data) {
    network.GetAllNodes(handles_);
    best_.assign(static_cast<size_t>(nodeCount_) * static_cast<size_t>(nodeCount_), 0);
    if (settings.sizeLimit != 0) tree_.sizeLimit = settings.sizeLimit;
    if (!settings_.clock) settings_.clock = TimeNow;
}

ZUN_bayesianSearchState::~ZUN_bayesianSearchState() = default;

std::unique_ptr<ZUN_bayesianSearchFamily> ZUN_bayesianSearchState::NewFamily(int node, std::set<int> parents) {
    // A family's score depends on its node and parents alone: score each once per run.
    key_.assign(1, node);
    key_.insert(key_.end(), parents.begin(), parents.end());
    auto family = std::make_unique<ZUN_bayesianSearchFamily>(node, nodeCount_, parents, &outcomeCounts_, &tree_,
                                                             settings_.priorSampleSize, settings_.priorLinkProbability);
    const auto found = scores_.find(key_);
    if (found != scores_.end())
        family->SetScore(found->second);
    else
        scores_.emplace(key_, family->GetScore());
    return family;
}

int ZUN_bayesianSearchState::Run(ZUN_progress* progress, bool greedyThickThinning) {
    outcomeCounts_.assign(static_cast<size_t>(nodeCount_), 0);
    for (int i = 0; i < nodeCount_; ++i)
        outcomeCounts_[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(network_->GetNode(handles_[i])->GetDefinition()->GetNumberOfOutcomes());
    ZUN_structureMatrix seed;
    if (!constraints_.empty()) {
        graph_.SetConstraints(constraints_);
        seed.assign(graph_.GetConstraints().begin(), graph_.GetConstraints().end());
    }
    const std::time_t start = settings_.maxSearchTime > 0 ? settings_.clock() : 0;
    for (int k = 0; k < settings_.iterationCount; ++k) {
        ZUN_structureMatrix structure = seed;
        if (k == 0 && seed.empty())
            structure.assign(static_cast<size_t>(nodeCount_) * static_cast<size_t>(nodeCount_), 0);
        else
            randomizer_.RandomStructure(settings_.linkProbability, nodeCount_, structure);
        SetStructure(structure);
        if (!greedyThickThinning) {
            HillClimb({});
        } else {
            HillClimb({ZUN_bayesianSearchGraph::REVERSE, ZUN_bayesianSearchGraph::DELETE});
            ResetMoveCache();
            HillClimb({ZUN_bayesianSearchGraph::ADD, ZUN_bayesianSearchGraph::REVERSE});
        }
        if (currentScore_ > bestScore_) {
            bestScore_ = currentScore_;
            best_ = current_;
            bestRestart_ = k;
        }
        if (progress && !progress->Report(nullptr, (k + 1) * 100.0 / (settings_.iterationCount + 1)))
            return ZUN_CANCELLED;
        if (settings_.maxSearchTime > 0 && std::difftime(settings_.clock(), start) > settings_.maxSearchTime) break;
    }
    for (int i = 0; i < nodeCount_; ++i)
        for (int j = 0; j < nodeCount_; ++j)
            if (best_[Cell(i, j)] == 1) network_->AddArc(handles_[i], handles_[j]);
    return ZUN_OK;
}

void ZUN_bayesianSearchState::ResetMoveCache() {
    cache_.clear();
    cache_.resize(static_cast<size_t>(nodeCount_));
    for (MoveCache& entry : cache_) entry.gain = kLowest;
    legalPairs_.assign(static_cast<size_t>(nodeCount_) * static_cast<size_t>(nodeCount_), false);
}

void ZUN_bayesianSearchState::SetStructure(const ZUN_structureMatrix& start) {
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

bool ZUN_bayesianSearchState::EvaluateMove(int a, int b) {
    const int type = 2 * (current_[Cell(a, b)] > 0 ? 1 : 0) + (current_[Cell(b, a)] > 0 ? 1 : 0);
    if (!graph_.IsMoveLegal(a, b, type)) return false;
    std::unique_ptr<ZUN_bayesianSearchFamily> forB;
    std::unique_ptr<ZUN_bayesianSearchFamily> forA;
    std::set<int> parents = families_[static_cast<size_t>(b)]->GetParents();
    switch (type) {
        case ZUN_bayesianSearchGraph::ADD:
            parents.insert(a);
            break;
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
    double gain = forB->GetScore() - families_[static_cast<size_t>(b)]->GetScore();
    if (forA) gain += forA->GetScore() - families_[static_cast<size_t>(a)]->GetScore();
    MoveCache& entry = cache_[static_cast<size_t>(b)];
    if (gain > entry.gain) {
        entry.gain = gain;
        entry.other = a;
        entry.type = type;
        entry.candidate = std::move(forB);
        entry.otherCandidate = std::move(forA);
    }
    return true;
}

void ZUN_bayesianSearchState::HillClimb(const std::set<int>& excluded) {
    if (families_.empty()) return;
    currentScore_ = 0.0;
    for (const auto& family : families_) currentScore_ += family->GetScore();
    const bool unconstrained = constraints_.empty();
    for (;;) {
        double stepGain = kLowest;
        int chosen = -1;
        for (int b = 0; b < nodeCount_; ++b) {
            MoveCache& entry = cache_[static_cast<size_t>(b)];
            if (entry.valid && entry.other != -1 && legalPairs_[Cell(entry.other, b)] &&
                graph_.IsMoveLegal(entry.other, b, entry.type)) {
                for (int a = 0; a < nodeCount_; ++a) {
                    if (a == b || legalPairs_[Cell(a, b)]) continue;
                    const bool legal = EvaluateMove(a, b);
                    legalPairs_[Cell(a, b)] = legal;
                    if (legal) entry.valid = true;
                }
            } else {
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
                    entry.valid = unconstrained;
            }
            if (entry.gain > stepGain && excluded.count(entry.type) == 0) {
                stepGain = entry.gain;
                chosen = b;
            }
        }
        if (!(stepGain > 0.0)) return;
        const double gain = stepGain;
        ApplyMove(chosen);
        currentScore_ += gain;
    }
}

void ZUN_bayesianSearchState::ApplyMove(int b) {
    MoveCache& entry = cache_[static_cast<size_t>(b)];
    const int a = entry.other;
    const int type = entry.type;
    ++applied_[type];
    families_[static_cast<size_t>(b)] = std::move(entry.candidate);
    entry.valid = false;
    std::int16_t& ab = current_[Cell(a, b)];
    ab = static_cast<std::int16_t>(ab ? 0 : 1);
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
    graph_.SetStructure(current_);
}
