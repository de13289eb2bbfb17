/*
 * Builds, from the model alone, the ranking a diagnostic network should produce for its
 * unperformed observations, and checks a real ranking against it. Rank is shared by both entry
 * points: it drops candidates whose cost is not available or that lie outside every pursued
 * fault's descendants, and passes the rest to a scoring lambda. The lambda gets posteriors from
 * the joint oracle, appends each candidate's outcome data to expected.data, and reads the cost
 * from the cost tables. Records hold offsets into that one flat array, so the data must be
 * appended in candidate order, exactly as records are pushed. ExpectRanking then compares every
 * record field and every datum.
 */
#include "diag_ranking_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "decision/diagNetwork.h"
#include "network/node.h"
#include "support/array_conversions.h"
#include "support/joint_oracle.h"
#include "support/matrix_reference.h"

namespace decision_test {

namespace {

using velom_test::OracleEvidence;
using Probabilities = std::vector<double>;

// A cost cell counts as not available only when it equals this value exactly. Excluded records for
// a missing cost carry it in gain, cost and strength.
constexpr double kNotAvailable = 4 * DBL_MIN;

// -x log2 x, 0 for x <= 0.
double Entropy(double x) { return x > 0.0 ? -x * std::log2(x) : 0.0; }

// The property must exist and read exactly "True", and the node must have at least one cost child;
// otherwise the node is not treated as a group root.
bool IsGroupRoot(ZUN_network& model, int h) {
    const ZUN_propertyList& properties = model.GetNode(h)->Header().Properties();
    const int index = properties.FindProperty("DIAG_TESTGROUPCOST");
    return index >= 0 && std::string(properties.GetPropertyValue(index)) == "True" &&
           model.GetNode(h)->GetCostChildren().GetSize() > 0;
}

// Every node reachable from h along the given lists.
template <typename Next>
std::vector<int> Reachable(int h, Next next) {
    // Depth-first walk with an explicit stack. A node enters seen and the stack only once, so
    // cycles end. h itself is reported only if some path leads back to it.
    std::vector<int> seen, stack{h};
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        for (int n : next(at))
            if (std::find(seen.begin(), seen.end(), n) == seen.end()) {
                seen.push_back(n);
                stack.push_back(n);
            }
    }
    return seen;
}

// The cost of c in the model at the given evidence (a free cost parent: the
// largest available cell); available false when every consistent cell is
// "not available". extra is added to every available cell first.
double ModelCost(ZUN_network& model, int c, const std::map<int, int>& evidence, double extra, bool& available) {
    const ZUN_doubleMatrix& costs = model.GetNode(c)->GetCost();
    const ZUN_intArray& parents = model.GetNode(c)->GetCostParents();
    // Starting at -DBL_MAX lets an all-negative set of cells still yield its largest value.
    double best = -DBL_MAX;
    available = false;
    ZUN_intArray coordinates;
    // Cells are scanned in flat order; IndexToCoordinates gives the state of each cost parent. A
    // parent with no evidence matches every state, which is why a free parent takes the maximum.
    // Example: evidence A=1 and B free, cells (1,0)=2 and (1,1)=5, extra 0.5 gives 5.5.
    for (int index = 0; index < costs.GetSize(); ++index) {
        costs.IndexToCoordinates(index, coordinates);
        bool agrees = true;
        for (int i = 0; i < parents.GetSize(); ++i) {
            const auto known = evidence.find(parents[i]);
            agrees &= known == evidence.end() || known->second == coordinates[i];
        }
        if (!agrees || costs[index] == kNotAvailable) continue;
        available = true;
        best = std::max(best, costs[index] + extra);
    }
    // Returns 0 when no cell qualifies, so callers must check available rather than the value.
    return available ? best : 0.0;
}

// The set-up costs charged to c by the test groups none of whose tests is performed.
double GroupSurcharge(ZUN_network& model, int c, const std::map<int, int>& evidence) {
    double surcharge = 0.0;
    for (int r = model.GetFirstNode(); r >= 0; r = model.GetNextNode(r)) {
        // Only groups that list c directly among their cost children charge it.
        if (!IsGroupRoot(model, r) || model.GetNode(r)->GetCostChildren().IndexOf(c) < 0) continue;
        bool performed = false;
        // The group's set-up cost is waived once any observation reachable through cost-child
        // lists has evidence. Otherwise the root's own cost under the evidence is added, and an
        // unavailable root adds 0.
        for (int d : Reachable(r, [&](int h) { return velom_test::ToVector(model.GetNode(h)->GetCostChildren()); }))
            performed |= model.GetNode(d)->GetDiagType() == ZUN_DIAG_OBSERVATION && evidence.count(d) > 0;
        if (performed) continue;
        bool available = true;
        surcharge += ModelCost(model, r, evidence, 0.0, available);
    }
    return surcharge;
}

// A candidate's result data: its outcome probabilities q, the pursued faults'
// posteriors given each outcome, the measure's value at each outcome.
void AppendData(ExpectedRanking& expected, ZUN_diagObservationRecord& record, const Probabilities& q,
                const std::vector<Probabilities>& posteriors, const std::vector<double>& values) {
    // Layout from offset b: k outcome probabilities, then one row of pursued posteriors per
    // outcome, then the per-outcome values. Example: b=10, k=3, two pursued outcomes gives q at
    // 10–12, posteriors at 13–18 and values at 19–21. posteriors needs at least one row.
    const int k = static_cast<int>(q.size()), b = static_cast<int>(expected.data.size());
    expected.data.insert(expected.data.end(), q.begin(), q.end());
    for (const Probabilities& posterior : posteriors)
        expected.data.insert(expected.data.end(), posterior.begin(), posterior.end());
    expected.data.insert(expected.data.end(), values.begin(), values.end());
    record.outcomeProbIndex = b;
    record.faultProbIndex = b + k;
    record.outcomeGainIndex = b + k + k * static_cast<int>(posteriors[0].size());
}

// What both rankings share: a candidate whose cost is not available (-1) or
// that is d-separated from every pursued fault node (-2) is excluded; the
// others get the record score fills, whose returned score before costs and
// cost are then weighed by alpha.
ExpectedRanking Rank(ZUN_network& model, const RankingRequest& request,
                     const std::function<double(int, ZUN_diagObservationRecord&, ExpectedRanking&, double&)>& score) {
    const OracleEvidence evidence = velom_test::EvidenceFromNetwork(model);
    // Holds the union of the pursued fault nodes' descendants. With dSep on, a candidate outside
    // it is treated as d-separated.
    std::vector<int> below;
    for (const auto& fault : request.pursued)
        for (int h : Descendants(model, fault.first)) below.push_back(h);
    ExpectedRanking expected;
    for (int c : request.candidates) {
        bool available = true;
        // Availability is judged on the network's evidence alone, without any group surcharge.
        ModelCost(model, c, evidence.states, 0.0, available);
        const bool separated = request.dSep && std::find(below.begin(), below.end(), c) == below.end();
        if (!available || separated) {
            // When a candidate is both unavailable and separated, it is recorded as -1.
            ZUN_diagObservationRecord record(available ? -2 : -1);
            record.gain = record.cost = record.strength = available ? 0.0 : kNotAvailable;
            expected.records.push_back(record);
            continue;
        }
        ZUN_diagObservationRecord record(c);
        double cost = 0.0;
        const double s = score(c, record, expected, cost);
        // A negative cost is clamped to 0, and a zero cost leaves the score unweighted. Example:
        // score 0.3, alpha 1, cost 0.5 gives strength -0.2.
        record.cost = cost = std::max(cost, 0.0);
        record.strength = cost > 0.0 ? s - request.alpha * cost : s;
        expected.records.push_back(record);
    }
    return expected;
}

// Entropy of the fault-configuration events the code selects, given the
// probability of every configuration of the fault nodes.
double ConfigurationEntropy(const std::vector<std::pair<int, std::vector<int>>>& nodes,
                            const std::vector<int>& states, int code,
                            const std::function<double(const std::vector<int>&)>& probability) {
    const int m = static_cast<int>(nodes.size());
    double h = 0.0, sum = 0.0;
    // Enumerates every joint configuration of the fault nodes from their state counts. count is
    // how many nodes sit in one of their pursued outcomes.
    matrix_reference::ForEachCoords(states, [&](const std::vector<int>& configuration) {
        int count = 0;
        for (int i = 0; i < m; ++i) {
            const auto& pursued = nodes[static_cast<std::size_t>(i)].second;
            count += std::find(pursued.begin(), pursued.end(), configuration[static_cast<std::size_t>(i)]) != pursued.end();
        }
        // Code 8 (and the default): any pursued fault; 16: exactly one; 32: all.
        if ((code & 16) != 0 ? count == 1 : (code & 32) != 0 ? count == m : count >= 1) {
            const double p = probability(configuration);
            sum += p;
            if (p < 1.0) h += Entropy(p);
        }
    });
    // All unselected configurations are lumped into one event of mass 1 - sum. Example:
    // independent faults 0.1 and 0.2 under "any" give selected 0.02, 0.08 and 0.18, with the rest
    // 0.72.
    return h + (1.0 - sum < 1.0 ? Entropy(1.0 - sum) : 0.0);
}

}  // namespace

// h is included only if a path of children returns to it.
std::vector<int> Descendants(ZUN_network& model, int h) {
    return Reachable(h, [&](int at) { return velom_test::ToVector(model.GetNode(at)->GetChildren()); });
}

ExpectedRanking ExpectedSingleFaultRanking(ZUN_network& model, const RankingRequest& request) {
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(model);
    const OracleEvidence evidence = velom_test::EvidenceFromNetwork(model);
    OracleEvidence trial = evidence;
    // Group roots are set to state 1 in trial. Trial drives the posteriors and the cost lookup,
    // while outcome probabilities use the plain evidence.
    for (int r = model.GetFirstNode(); r >= 0; r = model.GetNextNode(r))
        if (IsGroupRoot(model, r)) trial.states[r] = 1;
    // Only the first pursued node is queried; every pursued outcome is read from its marginal.
    const int f = request.pursued[0].first;
    std::vector<int> outcomes;
    for (const auto& fault : request.pursued) outcomes.push_back(fault.second);
    // The entropy of the pursued outcomes of f plus the remaining mass as a single event.
    const auto entropy = [&](const Probabilities& p) {
        double h = 0.0, sum = 0.0;
        for (int i : outcomes) {
            h += Entropy(p[static_cast<std::size_t>(i)]);
            sum += p[static_cast<std::size_t>(i)];
        }
        return h + Entropy(1.0 - sum);
    };
    const Probabilities prior = oracle.Marginal(f, evidence);
    const double h0 = entropy(prior);
    return Rank(model, request, [&](int c, ZUN_diagObservationRecord& record, ExpectedRanking& expected, double& cost) {
        const Probabilities q = oracle.Marginal(c, evidence);
        std::vector<Probabilities> posteriors;
        std::vector<double> values;
        double e = 0.0, best = 0.0;
        for (int j = 0; j < static_cast<int>(q.size()); ++j) {
            OracleEvidence given = trial;
            given.states[c] = j;
            const Probabilities posterior = oracle.Marginal(f, given);
            double value = 0.0;
            // Code 2048 keeps the signed change of largest magnitude over all outcomes and pursued
            // outcomes. The value recorded for an outcome is the last pursued outcome's change.
            if (request.code == 2048) {
                for (int i : outcomes) {
                    value = posterior[static_cast<std::size_t>(i)] - prior[static_cast<std::size_t>(i)];
                    if (std::fabs(value) > std::fabs(best)) best = value;
                }
            } else {
                // For other codes, e accumulates the expected posterior entropy, weighted by each
                // outcome's probability, so an impossible outcome adds nothing.
                value = std::fabs(entropy(posterior) - h0);
                e += entropy(posterior) * q[static_cast<std::size_t>(j)];
            }
            values.push_back(value);
            posteriors.emplace_back();
            for (int i : outcomes) posteriors.back().push_back(posterior[static_cast<std::size_t>(i)]);
        }
        AppendData(expected, record, q, posteriors, values);
        // Code 512 is the relative entropy reduction, 0 when the prior entropy is 0; 1024 is the
        // absolute reduction; 2048 is best. Example: prior 0.5/0.5 and both posteriors 0.8/0.2
        // give 1 - H(0.8, 0.2), about 0.278.
        double s = request.code == 512    ? (h0 != 0.0 ? std::fabs(h0 - e) / h0 : 0.0)
                   : request.code == 1024 ? std::fabs(e - h0)
                                          : best;
        if (request.code != 2048 && s < 0.0 && s >= -1e-6) s = 0.0;
        bool available = true;
        // The surcharge uses the real evidence but is added to every available cell read under the
        // trial states, before taking the maximum.
        cost = ModelCost(model, c, trial.states, GroupSurcharge(model, c, evidence.states), available);
        record.gain = request.code == 2048 ? -1.0 : s;
        return s;
    });
}

ExpectedRanking ExpectedMultiFaultRanking(ZUN_network& model, const RankingRequest& request) {
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(model);
    const OracleEvidence evidence = velom_test::EvidenceFromNetwork(model);
    const int code = request.code;
    // Duplicate pursued pairs count separately in n.
    const double n = static_cast<double>(request.pursued.size());
    const auto faultProbabilities = [&](const OracleEvidence& given) {
        Probabilities p;
        for (const auto& [node, outcome] : request.pursued)
            p.push_back(oracle.Marginal(node, given)[static_cast<std::size_t>(outcome)]);
        return p;
    };
    // 257 is the signed largest change. 258 is the distance between the unit-normalised vectors,
    // halved inside the root so it stays within 0 to 1 for non-negative vectors. 259 is one minus
    // the cosine, 260 the mean absolute change, and any other code the average of 260 and 258.
    const auto distance = [&](const Probabilities& p, const Probabilities& q) {
        double best = 0.0, pp = 0.0, qq = 0.0, pq = 0.0, absolute = 0.0, euclid = 0.0;
        for (std::size_t u = 0; u < p.size(); ++u) {
            if (std::fabs(q[u] - p[u]) > std::fabs(best)) best = q[u] - p[u];
            pp += p[u] * p[u];
            qq += q[u] * q[u];
            pq += p[u] * q[u];
            absolute += std::fabs(p[u] - q[u]) / n;
        }
        for (std::size_t u = 0; u < p.size(); ++u) euclid += std::pow(p[u] / std::sqrt(pp) - q[u] / std::sqrt(qq), 2);
        euclid = std::sqrt(euclid / 2);
        switch (code) {
            case 257: return best;
            case 258: return euclid;
            case 259: return 1.0 - pq / std::sqrt(pp * qq);
            case 260: return absolute;
            default: return (absolute + euclid) / 2;
        }
    };
    // Code 65 maps each probability to 4(x-0.5)^2, so the measure runs from -1 (all 0.5) to 0 (all
    // certain). Otherwise, with t = 1 - 1/n, both 0 and 1 score t^2 after scaling, so certain
    // faults give 0 and x = t gives -1.
    const auto certainty = [&](const Probabilities& p) {
        double sum = 0.0;
        const double t = 1.0 - 1.0 / n;
        for (double x : p)
            sum += code == 65 ? std::pow(x - 0.5, 2) : x > t ? std::pow((x - t) * (n - 1), 2) : std::pow(x - t, 2);
        return code == 65 ? 4 * sum / n - 1 : sum / (n * t * t) - 1;
    };
    // Fault nodes in order of first appearance with their pursued outcomes.
    std::vector<std::pair<int, std::vector<int>>> nodes;
    // One entry per distinct node, with its state count, for ForEachCoords. A duplicate pair only
    // repeats an outcome in that node's list.
    std::vector<int> states;
    for (const auto& [pursuedNode, outcome] : request.pursued) {
        const int node = pursuedNode;  // a structured binding cannot be captured before C++20
        auto at = std::find_if(nodes.begin(), nodes.end(), [&](const auto& entry) { return entry.first == node; });
        if (at == nodes.end()) {
            nodes.push_back({node, {}});
            states.push_back(oracle.GetStateCount(node));
            at = nodes.end() - 1;
        }
        at->second.push_back(outcome);
    }
    // Bit 2 approximates each configuration's probability as the product of the nodes' marginals.
    // Otherwise the exact joint is P(evidence and configuration) / P(evidence), with the
    // denominator computed once.
    const auto jointEntropy = [&](const OracleEvidence& given) {
        std::vector<Probabilities> marginals;
        for (const auto& node : nodes) marginals.push_back(oracle.Marginal(node.first, given));
        const double pe = oracle.ProbabilityOfEvidence(given);
        return ConfigurationEntropy(nodes, states, code, [&](const std::vector<int>& configuration) {
            if ((code & 2) != 0) {
                double product = 1.0;
                for (std::size_t i = 0; i < nodes.size(); ++i)
                    product *= marginals[i][static_cast<std::size_t>(configuration[i])];
                return product;
            }
            OracleEvidence with = given;
            for (std::size_t i = 0; i < nodes.size(); ++i) with.states[nodes[i].first] = configuration[i];
            return oracle.ProbabilityOfEvidence(with) / pe;
        });
    };
    const Probabilities prior = faultProbabilities(evidence);
    // Codes with bit 256 compare distributions directly and need no prior measure. Bit 1 (65, 129)
    // uses certainty, and the rest use configuration entropy.
    const double before = (code & 256) != 0 ? 0.0 : (code & 1) != 0 ? certainty(prior) : jointEntropy(evidence);
    return Rank(model, request, [&](int c, ZUN_diagObservationRecord& record, ExpectedRanking& expected, double& cost) {
        const Probabilities q = oracle.Marginal(c, evidence);
        record.gain = -1.0;
        double s = 0.0;
        std::vector<Probabilities> posteriors;
        std::vector<double> values;
        for (int j = 0; j < static_cast<int>(q.size()); ++j) {
            OracleEvidence given = evidence;
            given.states[c] = j;
            // Under 256, s is the signed per-outcome distance of largest magnitude; otherwise it
            // is the measure's expectation over the candidate's outcomes.
            if ((code & 256) != 0) {
                posteriors.push_back(faultProbabilities(given));
                values.push_back(distance(prior, posteriors.back()));
                if (std::fabs(values.back()) > std::fabs(s)) s = values.back();
            } else {
                s += q[static_cast<std::size_t>(j)] *
                     ((code & 1) != 0 ? certainty(faultProbabilities(given)) : jointEntropy(given));
            }
        }
        if ((code & 256) != 0) {
            AppendData(expected, record, q, posteriors, values);
            bool available = true;
            cost = ModelCost(model, c, evidence.states, 0.0, available);
            return s;
        }
        // Non-256 codes read cost cell 0 directly, with no evidence or surcharge, append no data
        // and leave gain at -1.
        cost = model.GetNode(c)->GetCost()[0];
        return std::fabs(before - s);
    });
}

// Size mismatches stop the check before any indexing. The four indices are compared as one vector
// so a failure shows them all, and each message names the record or datum position.
void ExpectRanking(const ExpectedRanking& expected, const ZUN_diagNetwork& diagnosis) {
    const auto& records = diagnosis.GetResults();
    ASSERT_EQ(expected.records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ZUN_diagObservationRecord &want = expected.records[i], &got = records[i];
        EXPECT_EQ((std::vector<int>{want.node, want.outcomeProbIndex, want.faultProbIndex, want.outcomeGainIndex}),
                  (std::vector<int>{got.node, got.outcomeProbIndex, got.faultProbIndex, got.outcomeGainIndex}))
            << i;
        EXPECT_NEAR(want.gain, got.gain, 1e-10) << i;
        EXPECT_NEAR(want.cost, got.cost, 1e-10) << i;
        EXPECT_NEAR(want.strength, got.strength, 1e-10) << i;
    }
    ASSERT_EQ(expected.data.size(), diagnosis.GetResultData().size());
    for (std::size_t i = 0; i < expected.data.size(); ++i)
        EXPECT_NEAR(expected.data[i], diagnosis.GetResultData()[i], 1e-10) << i;
}

}  // namespace decision_test
