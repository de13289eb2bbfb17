// Annealed MAP and MPE search: evidence set-up, entropy order, greedy start,
// and the annealing loop with cooling, specific-heat tracking and reheating.
#include "inference/annealedMapSolver.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "network/network.h"
#include "network/networkParams.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

// A move whose ratio reaches this is taken without a draw.
constexpr double kSureAcceptRatio = 1.00001;
// A score counts as better than the best only above this factor of it.
constexpr double kImprovementFactor = 1.00001;
// The proposal draw is kept inside the open interval (0, 1).
constexpr double kSmallestDraw = 1e-11;
constexpr double kLargestDraw = 0.99999999999;
// The specific heat is taken in units where the Boltzmann constant is 1.
constexpr double kBoltzmannConstant = 1.0;
// The search cannot tell how far it has come: its reports carry no percentage.
constexpr double kNoPercentage = -1.0;

// Updates the network with h as its only target. The status of the update is
// not used: the beliefs read afterwards are whatever it left.
void UpdateWithOnlyTarget(ZUN_network& network, int h) {
    network.ClearAllTargets();
    network.SetTarget(h, true);
    network.InvalidateAllBeliefs();
    network.UpdateBeliefs();
}

// Copies node h's belief vector into out (reusing its storage).
void ReadBeliefs(const ZUN_network& network, int h, std::vector<double>& out) {
    const ZUN_doubleMatrix* beliefs = network.GetNode(h)->GetValue()->GetMatrix();
    if (beliefs == nullptr) {
        out.clear();
        return;
    }
    out.assign(beliefs->GetItems(), beliefs->GetItems() + beliefs->GetSize());
}

// -sum p ln p over the non-zero entries.
double Entropy(const std::vector<double>& beliefs) {
    double entropy = 0.0;
    for (const double p : beliefs)
        if (p > 0.0) entropy -= p * std::log(p);
    return entropy;
}

// Index of the largest entry, the first one on ties (0 for an empty vector).
int IndexOfLargest(const std::vector<double>& beliefs) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(beliefs.size()); ++k)
        if (beliefs[static_cast<size_t>(k)] > beliefs[static_cast<size_t>(best)]) best = k;
    return best;
}

// The proposed outcome: the first k other than current at which the running
// sum of the other outcomes' beliefs reaches threshold; the last outcome other
// than current when rounding leaves the sum short everywhere.
int PickCandidate(const std::vector<double>& beliefs, int current, double threshold) {
    double running = 0.0;
    int last = -1;
    for (int k = 0; k < static_cast<int>(beliefs.size()); ++k) {
        if (k == current) continue;
        running += beliefs[static_cast<size_t>(k)];
        last = k;
        if (running >= threshold) return k;
    }
    return last;
}

}  // namespace

double ZUN_annealedMapSolver::ApplyEvidence(ZUN_network& network,
                                            const std::vector<std::pair<int, int>>& evidence) const {
    network.ClearAllEvidence();
    for (const auto& finding : evidence) {
        ZUN_node* node = network.GetNode(finding.first);
        if (node != nullptr) node->GetValue()->SetEvidence(finding.second);
    }
    double probability = 0.0;
    network.ProbEvidence(probability);
    return probability;
}

std::vector<int> ZUN_annealedMapSolver::OrderByEntropy(ZUN_network& network, const std::vector<int>& searchNodes) {
    network.ClearAllTargets();
    for (const int h : searchNodes) network.SetTarget(h, true);
    network.InvalidateAllBeliefs();
    network.UpdateBeliefs();

    std::vector<double> entropies(searchNodes.size());
    for (size_t i = 0; i < searchNodes.size(); ++i) {
        ReadBeliefs(network, searchNodes[i], beliefs_[i]);
        entropies[i] = Entropy(beliefs_[i]);
    }
    std::vector<int> order(searchNodes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&entropies](int a, int b) {
        return entropies[static_cast<size_t>(a)] < entropies[static_cast<size_t>(b)];
    });
    return order;
}

void ZUN_annealedMapSolver::GreedyStart(ZUN_network& network, const std::vector<int>& searchNodes) {
    const std::vector<int> order = OrderByEntropy(network, searchNodes);
    double score = 1.0;
    for (const int i : order) {
        const int h = searchNodes[static_cast<size_t>(i)];
        std::vector<double>& beliefs = beliefs_[static_cast<size_t>(i)];
        UpdateWithOnlyTarget(network, h);
        ReadBeliefs(network, h, beliefs);
        const int state = IndexOfLargest(beliefs);
        score *= beliefs.empty() ? 0.0 : beliefs[static_cast<size_t>(state)];
        states_[i] = state;
        network.GetNode(h)->GetValue()->SetEvidence(state);
    }
    // By the chain rule, the probability of the start given the evidence.
    bestScore_ = score;
    bestStates_ = states_;
    currentScore_ = score;
}

void ZUN_annealedMapSolver::Visit(ZUN_network& network, const std::vector<int>& searchNodes, int i,
                                  double exponent) {
    const int h = searchNodes[static_cast<size_t>(i)];
    ZUN_nodeVal& value = *network.GetNode(h)->GetValue();
    std::vector<double>& beliefs = beliefs_[static_cast<size_t>(i)];
    value.ClearEvidence();
    UpdateWithOnlyTarget(network, h);
    ReadBeliefs(network, h, beliefs);

    const int current = states_[i];
    // A node with a single outcome has no candidate and keeps its outcome.
    if (beliefs.size() >= 2 && current >= 0 && current < static_cast<int>(beliefs.size())) {
        double u = random_.NextDouble();
        if (u == 0.0) u = kSmallestDraw;
        if (u == 1.0) u = kLargestDraw;
        double others = 0.0;
        for (int k = 0; k < static_cast<int>(beliefs.size()); ++k)
            if (k != current) others += beliefs[static_cast<size_t>(k)];
        const int candidate = PickCandidate(beliefs, current, u * others);
        // Infinite when the current outcome has belief 0: any positive candidate is taken.
        const double ratio = beliefs[static_cast<size_t>(candidate)] / beliefs[static_cast<size_t>(current)];
        const bool accepted = ratio >= kSureAcceptRatio || random_.NextDouble() < std::pow(ratio, exponent);
        if (accepted) {
            states_[i] = candidate;
            currentScore_ *= ratio;
        }
    }

    if (currentScore_ > 1.0) currentScore_ = 1.0;
    if (currentScore_ > bestScore_ * kImprovementFactor) {
        bestScore_ = currentScore_;
        bestStates_ = states_;
        improved_ = true;
    }
    scoreHistory_.push_back(currentScore_);
    value.SetEvidence(states_[i]);
}

double ZUN_annealedMapSolver::SpecificHeat(double temperature) const {
    if (scoreHistory_.empty()) return 0.0;
    // Boltzmann weights exp(-E / kT) of the energies E = best - score,
    // shifted by the smallest energy so that they cannot all underflow; the
    // shift cancels in the normalisation.
    const double kT = kBoltzmannConstant * temperature;
    double lowest = bestScore_ - scoreHistory_.front();
    for (const double score : scoreHistory_) lowest = std::min(lowest, bestScore_ - score);
    double weightSum = 0.0;
    double weightedEnergy = 0.0;
    double weightedSquare = 0.0;
    for (const double score : scoreHistory_) {
        const double energy = bestScore_ - score;
        const double weight = std::exp(-(energy - lowest) / kT);
        weightSum += weight;
        weightedEnergy += weight * energy;
        weightedSquare += weight * energy * energy;
    }
    const double mean = weightedEnergy / weightSum;
    const double variance = std::max(0.0, weightedSquare / weightSum - mean * mean);
    return variance / (temperature * temperature);
}

void ZUN_annealedMapSolver::ReleaseWorkingData() {
    states_.SetSize(0);
    bestStates_.SetSize(0);
    std::vector<std::vector<double>>().swap(beliefs_);
    std::vector<double>().swap(scoreHistory_);
}

int ZUN_annealedMapSolver::Solve(ZUN_network& network, const std::vector<int>& searchNodes,
                                 const std::vector<std::pair<int, int>>& evidence, const ZUN_annealedMapTuning& tuning,
                                 std::vector<int>& bestOutcomes, double& firstScore, double& secondScore,
                                 ZUN_progress* progress) {
    random_.Seed(seed_);
    bestHeat_ = 0.0;
    bestHeatTemperature_ = tuning.Tinit;

    const int count = static_cast<int>(searchNodes.size());
    states_.SetSize(count);
    std::fill(states_.Items(), states_.Items() + count, 0);
    beliefs_.assign(searchNodes.size(), std::vector<double>());
    scoreHistory_.clear();
    scoreHistory_.reserve(searchNodes.size() * static_cast<size_t>(std::max(tuning.numCycle, 1)));

    secondScore = ApplyEvidence(network, evidence);
    GreedyStart(network, searchNodes);

    double temperature = tuning.Tinit;
    int reheatCounter = 0;
    int stopCounter = 0;
    do {
        scoreHistory_.clear();
        improved_ = false;
        const double exponent = 1.0 / temperature - 1.0;
        for (int cycle = 0; cycle < tuning.numCycle; ++cycle) {
            for (int i = 0; i < count; ++i) {
                if (progress != nullptr && !progress->Report(nullptr, kNoPercentage)) {
                    ReleaseWorkingData();
                    return ZUN_CANCELLED;
                }
                Visit(network, searchNodes, i, exponent);
            }
        }

        if (improved_) {
            reheatCounter = 0;
            stopCounter = 0;
        } else {
            ++reheatCounter;
            ++stopCounter;
        }
        const double heat = SpecificHeat(temperature);
        if (heat > bestHeat_) {
            bestHeat_ = heat;
            bestHeatTemperature_ = temperature;
        }
        temperature *= tuning.speed;
        if (reheatCounter >= tuning.iReheatSteps) {
            temperature = (1.0 - bestScore_) * tuning.kReheat + bestHeatTemperature_;
            reheatCounter = 0;
            if (temperature >= 1.0) temperature = tuning.Tinit;
        }
    } while (stopCounter <= tuning.iStopSteps);

    firstScore = bestScore_;
    bestOutcomes.assign(bestStates_.Items(), bestStates_.Items() + bestStates_.GetSize());
    return 0;
}
