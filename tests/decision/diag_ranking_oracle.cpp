#include "diag_ranking_oracle.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <map>
#include <string>

#include "network/node.h"
#include "network/nodeDef.h"
#include "support/array_conversions.h"

namespace decision_test {

namespace {

constexpr double kNotAvailable = 4 * DBL_MIN;

bool IsGroupRoot(ZUN_network& model, int h) {
    const ZUN_propertyList& properties = model.GetNode(h)->Header().Properties();
    const int index = properties.FindProperty("DIAG_TESTGROUPCOST");
    return index >= 0 && std::string(properties.GetPropertyValue(index)) == "True" &&
           model.GetNode(h)->GetCostChildren().GetSize() > 0;
}

// Every node reachable from h along the given lists.
template <typename Next>
std::vector<int> Reachable(int h, Next next) {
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

// The set-up costs charged to c by the test groups none of whose tests is performed.
double GroupSurcharge(ZUN_network& model, int c, const std::map<int, int>& evidence) {
    double surcharge = 0.0;
    for (int r = model.GetFirstNode(); r >= 0; r = model.GetNextNode(r)) {
        if (!IsGroupRoot(model, r) || model.GetNode(r)->GetCostChildren().IndexOf(c) < 0) continue;
        bool performed = false;
        for (int d : Reachable(r, [&](int h) { return velom_test::ToVector(model.GetNode(h)->GetCostChildren()); }))
            performed |= model.GetNode(d)->GetDiagType() == ZUN_DIAG_OBSERVATION && evidence.count(d) > 0;
        if (performed) continue;
        bool available = true;
        surcharge += ModelCost(model, r, evidence, 0.0, available);
    }
    return surcharge;
}

}  // namespace

double Entropy(double x) { return x > 0.0 ? -x * std::log2(x) : 0.0; }

double ModelCost(ZUN_network& model, int c, const std::map<int, int>& evidence, double extra, bool& available) {
    const ZUN_node& node = *model.GetNode(c);
    const ZUN_doubleMatrix& costs = node.GetCost();
    const ZUN_intArray& parents = node.GetCostParents();
    double best = -DBL_MAX;
    available = false;
    ZUN_intArray coordinates;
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
    return available ? best : 0.0;
}

ExpectedRanking ExpectedSingleFaultRanking(ZUN_network& model, const RankingRequest& request) {
    const velom_test::JointOracle oracle = velom_test::JointOracleFromNetwork(model);
    const velom_test::OracleEvidence evidence = velom_test::EvidenceFromNetwork(model);
    velom_test::OracleEvidence trial = evidence;
    for (int r = model.GetFirstNode(); r >= 0; r = model.GetNextNode(r))
        if (IsGroupRoot(model, r)) trial.states[r] = 1;
    const int f = request.pursued[0].first;
    std::vector<int> outcomes;
    for (const auto& fault : request.pursued) outcomes.push_back(fault.second);
    const auto entropy = [&](const std::vector<double>& p) {
        double h = 0.0, sum = 0.0;
        for (int i : outcomes) {
            h += Entropy(p[static_cast<std::size_t>(i)]);
            sum += p[static_cast<std::size_t>(i)];
        }
        return h + Entropy(1.0 - sum);
    };
    const std::vector<double> prior = oracle.Marginal(f, evidence);
    const double h0 = entropy(prior);
    const std::vector<int> below =
        Reachable(f, [&](int h) { return velom_test::ToVector(model.GetNode(h)->GetChildren()); });

    ExpectedRanking expected;
    for (int c : request.candidates) {
        bool available = true;
        ModelCost(model, c, evidence.states, 0.0, available);
        const bool separated = request.dSep && std::find(below.begin(), below.end(), c) == below.end();
        if (!available || separated) {
            ZUN_diagObservationRecord record(available ? -2 : -1);
            record.gain = record.cost = record.strength = available ? 0.0 : kNotAvailable;
            expected.records.push_back(record);
            continue;
        }
        const std::vector<double> q = oracle.Marginal(c, evidence);
        const int k = static_cast<int>(q.size()), m = static_cast<int>(outcomes.size());
        const int b = static_cast<int>(expected.data.size());
        expected.data.insert(expected.data.end(), q.begin(), q.end());
        std::vector<double> values;
        double e = 0.0, best = 0.0;
        for (int j = 0; j < k; ++j) {
            velom_test::OracleEvidence given = trial;
            given.states[c] = j;
            const std::vector<double> posterior = oracle.Marginal(f, given);
            double value = 0.0;
            if (request.code == 2048) {
                for (int i : outcomes) {
                    value = posterior[static_cast<std::size_t>(i)] - prior[static_cast<std::size_t>(i)];
                    if (std::fabs(value) > std::fabs(best)) best = value;
                }
            } else {
                value = std::fabs(entropy(posterior) - h0);
                e += entropy(posterior) * q[static_cast<std::size_t>(j)];
            }
            values.push_back(value);
            for (int i : outcomes) expected.data.push_back(posterior[static_cast<std::size_t>(i)]);
        }
        expected.data.insert(expected.data.end(), values.begin(), values.end());
        double s = request.code == 512 ? (h0 != 0.0 ? std::fabs(h0 - e) / h0 : 0.0)
                   : request.code == 1024 ? std::fabs(e - h0)
                                          : best;
        if (request.code != 2048 && s < 0.0 && s >= -1e-6) s = 0.0;
        double cost = ModelCost(model, c, trial.states, GroupSurcharge(model, c, evidence.states), available);
        cost = std::max(cost, 0.0);
        ZUN_diagObservationRecord record(c);
        record.gain = request.code == 2048 ? -1.0 : s;
        record.cost = cost;
        record.strength = cost > 0.0 ? s - request.alpha * cost : s;
        record.outcomeProbIndex = b;
        record.faultProbIndex = b + k;
        record.outcomeGainIndex = b + k + k * m;
        expected.records.push_back(record);
    }
    return expected;
}

}  // namespace decision_test
