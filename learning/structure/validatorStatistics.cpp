// What is read from the validator's results: confusion matrices, accuracy,
// the ROC curve, the calibration curves and the result data set. All of it
// is read-only on the results.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "core/stringArrays.h"
#include "learning/data/dataset.h"
#include "learning/structure/validator.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// The name, or the name + "_" + the first of 1, 2, ... that the data set does not hold.
std::string FreeColumnName(const ZUN_dataset& data, const std::string& name) {
    // Returns the name unchanged when no column has it. Otherwise it tries "_1", "_2", ... in
    // turn: if "class" and "class_1" are taken, the result is "class_2".
    if (data.FindVariable(name) < 0) return name;
    for (int k = 1;; ++k) {
        const std::string candidate = name + "_" + std::to_string(k);
        if (data.FindVariable(candidate) < 0) return candidate;
    }
}

}  // namespace

// Maps a class node handle to its position in the results. A handle that is not a class node gives
// ZUN_OUT_OF_RANGE, and a class node with no results from the last run gives ZUN_INVALID_VALUE.
// Callers pass any negative result on as their status.
int ZUN_validator::ResultPosition(int classNode) const {
    const int c = FindClassNode(classNode);
    if (c < 0) return ZUN_OUT_OF_RANGE;
    if (c >= static_cast<int>(confusion_.size())) return ZUN_INVALID_VALUE;
    return c;
}

// The outcome recorded in the data set for class c, or -1 when the node has no column.
int ZUN_validator::ClassValue(int c, int record) const {
    const int column = ColumnOf(classNodes_[static_cast<size_t>(c)]);
    return column < 0 ? -1 : data_->GetIntValue(column, record);
}

int ZUN_validator::GetConfusionMatrix(int classNode, std::vector<std::vector<int>>& out) const {
    const int c = ResultPosition(classNode);
    if (c < 0) return c;
    // The matrix is copied whole, and out is left untouched on failure.
    out = confusion_[static_cast<size_t>(c)];
    return ZUN_OK;
}

int ZUN_validator::GetAccuracy(int classNode, int outcome, double& out) const {
    const int c = ResultPosition(classNode);
    if (c < 0) return c;
    if (outcome < 0 || outcome >= OutcomeCount(c)) return ZUN_OUT_OF_RANGE;
    // The row of the outcome is read: its diagonal cell divided by the row's sum. A row {8, 2} for
    // outcome 0 gives 0.8, and a row that sums to zero gives 0/0, which is NaN.
    const std::vector<int>& row = confusion_[static_cast<size_t>(c)][static_cast<size_t>(outcome)];
    double sum = 0.0;
    for (const int count : row) sum += count;
    out = row[static_cast<size_t>(outcome)] / sum;
    return ZUN_OK;
}

// Unlike ResultPosition, a non-class node gives ZUN_ILLEGAL_IDENTIFIER here. Records whose
// probability is not finite get key -1 and sort first. Ties are broken by record number, so the
// order does not depend on std::sort, which is not stable. first is the position of the first key
// of at least 0: probabilities {0.7, NaN, 0.2} give order {1, 2, 0} and first 1.
int ZUN_validator::SortByProbability(int classNode, int outcome, std::vector<int>& order, int& first) const {
    const int c = FindClassNode(classNode);
    if (c < 0) return ZUN_ILLEGAL_IDENTIFIER;
    if (ColumnOf(classNode) < 0) return ZUN_OUT_OF_RANGE;
    // A class node added after the last run has no probabilities to sort.
    if (c >= static_cast<int>(confusion_.size()) || recordCount_ < 1) return ZUN_NO_ITEM;
    if (outcome < 0 || outcome >= OutcomeCount(c)) return ZUN_OUT_OF_RANGE;
    std::vector<double> keys(static_cast<size_t>(recordCount_));
    for (int r = 0; r < recordCount_; ++r) {
        const double p = Probability(r, c, outcome);
        keys[static_cast<size_t>(r)] = std::isfinite(p) ? p : -1.0;
    }
    order.resize(static_cast<size_t>(recordCount_));
    for (int r = 0; r < recordCount_; ++r) order[static_cast<size_t>(r)] = r;
    std::sort(order.begin(), order.end(), [&keys](int a, int b) {
        const double ka = keys[static_cast<size_t>(a)], kb = keys[static_cast<size_t>(b)];
        return ka < kb || (ka == kb && a < b);
    });
    first = 0;
    while (first < recordCount_ && keys[static_cast<size_t>(order[static_cast<size_t>(first)])] < 0.0) ++first;
    return first < recordCount_ ? ZUN_OK : ZUN_NO_ITEM;
}

// Each point is (false positive rate, true positive rate) when records with probability at least
// its threshold count as the outcome. Positives {0.8} and negatives {0.3} give (1, 1) at 0.3, (0,
// 1) at 0.8, then the closing (0, 0) at 1, for an area of 1.
int ZUN_validator::GetROC(int classNode, int outcome, std::vector<ZUN_curvePoint>& points,
                          std::vector<double>& thresholds, double& area) const {
    std::vector<int> order;
    int first = 0;
    const int sorted = SortByProbability(classNode, outcome, order, first);
    if (sorted != ZUN_OK) return sorted;
    const int c = FindClassNode(classNode);
    points.clear();
    thresholds.clear();
    // Both lists ascending, as the order is.
    std::vector<double> positive, negative;
    // Records without a recorded class are left out. Records whose probability is not finite go in
    // as -1, and the first pass of the loop below skips them because t starts at -1.
    for (const int r : order) {
        const int actual = ClassValue(c, r);
        if (actual < 0) continue;
        const double p = Probability(r, c, outcome);
        (actual == outcome ? positive : negative).push_back(std::isfinite(p) ? p : -1.0);
    }
    const double perPositive = 1.0 / static_cast<double>(positive.size());
    const double perNegative = 1.0 / static_cast<double>(negative.size());
    size_t pi = 0, ni = 0;
    // Each pass drops the values at or below the previous threshold, takes the smallest remaining
    // value as the new threshold, and counts what is left above it. The loop ends once both lists
    // are used up.
    for (double t = -1.0;;) {
        while (pi < positive.size() && positive[pi] <= t) ++pi;
        while (ni < negative.size() && negative[ni] <= t) ++ni;
        if (pi == positive.size() && ni == negative.size()) break;
        t = std::numeric_limits<double>::infinity();
        if (pi < positive.size()) t = positive[pi];
        if (ni < negative.size()) t = std::min(t, negative[ni]);
        points.push_back({static_cast<double>(negative.size() - ni) * perNegative,
                          static_cast<double>(positive.size() - pi) * perPositive});
        thresholds.push_back(t);
    }
    // When some negatives were passed over before the first threshold, the curve would not start
    // at x = 1, so (1, 1) is added with threshold 0.
    if (!points.empty() && !(points.front().x == 1.0)) {
        points.insert(points.begin(), ZUN_curvePoint{1.0, 1.0});
        thresholds.insert(thresholds.begin(), 0.0);
    }
    points.push_back({0.0, 0.0});
    thresholds.push_back(1.0);
    area = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        const ZUN_curvePoint& a = points[i - 1];
        const ZUN_curvePoint& b = points[i];
        // Trapezoid rule: |dx| times the mean of the two heights, written as the lower height plus
        // half the difference.
        area += std::fabs(b.x - a.x) * (std::min(a.y, b.y) + 0.5 * std::fabs(b.y - a.y));
    }
    return ZUN_OK;
}

int ZUN_validator::GetCalibrationCurveB(int classNode, int outcome, int bins, std::vector<ZUN_curvePoint>& points,
                                        double& statistic) const {
    std::vector<int> order;
    int first = 0;
    const int sorted = SortByProbability(classNode, outcome, order, first);
    if (sorted != ZUN_OK) return sorted;
    const int c = FindClassNode(classNode);
    // Only the records from first on have probabilities, so only these fill the bins. With 10 such
    // records and 3 bins, the bins hold sorted positions 0-2, 3-5 and 6-9.
    const std::int64_t tested = recordCount_ - first;
    points.clear();
    statistic = 0.0;
    // Fewer than one bin gives no points, a statistic of 0 and ZUN_OK.
    if (bins < 1) return ZUN_OK;
    points.reserve(2 * static_cast<size_t>(std::min<std::int64_t>(bins, tested)));
    for (std::int64_t b = 0; b < bins; ++b) {
        const std::int64_t lo = tested * b / bins, hi = tested * (b + 1) / bins;
        // More bins than tested records: the empty ones are left out.
        if (hi == lo) continue;
        double observed = 0.0, expected = 0.0;
        for (std::int64_t k = lo; k < hi; ++k) {
            const int r = order[static_cast<size_t>(first + k)];
            expected += Probability(r, c, outcome);
            if (ClassValue(c, r) == outcome) observed += 1.0;
        }
        const double size = static_cast<double>(hi - lo);
        const double frequency = observed / size;
        // Each bin adds two points at its observed frequency, at its lowest and its highest
        // probability, so the curve is drawn as steps.
        points.push_back({Probability(order[static_cast<size_t>(first + lo)], c, outcome), frequency});
        points.push_back({Probability(order[static_cast<size_t>(first + hi - 1)], c, outcome), frequency});
        // Sums (E - O)^2 / (E (1 - E/n)) over the bins, which has the form of the Hosmer–Lemeshow
        // statistic.
        statistic += (expected - observed) * (expected - observed) / ((1.0 - expected / size) * expected);
    }
    return ZUN_OK;
}

int ZUN_validator::GetCalibrationCurveMA(int classNode, int outcome, int window,
                                         std::vector<ZUN_curvePoint>& points) const {
    std::vector<int> order;
    int first = 0;
    const int sorted = SortByProbability(classNode, outcome, order, first);
    if (sorted != ZUN_OK) return sorted;
    const int c = FindClassNode(classNode);
    // Groups of equal probability, with running sums of records and hits.
    std::vector<double> probability;
    // records and hits start with 0 and hold running totals, so entry g+1 minus entry g is the
    // count of group g.
    std::vector<double> records{0.0}, hits{0.0};
    for (int k = first; k < recordCount_; ++k) {
        const int r = order[static_cast<size_t>(k)];
        const double p = Probability(r, c, outcome);
        if (probability.empty() || p != probability.back()) {
            probability.push_back(p);
            records.push_back(records.back());
            hits.push_back(hits.back());
        }
        records.back() += 1.0;
        if (ClassValue(c, r) == outcome) hits.back() += 1.0;
    }
    const std::int64_t groups = static_cast<std::int64_t>(probability.size());
    points.clear();
    for (std::int64_t g = 0; g < groups; ++g) {
        // The window counts groups, not records, and is clipped at both ends. Probabilities {0.2,
        // 0.2, 0.5, 0.9} with hits {0, 1, 1, 0} and window 1 give the points (0.2, 2/3), (0.5,
        // 2/4) and (0.9, 1/2).
        const std::int64_t lo = std::max<std::int64_t>(g - window, 0);
        const std::int64_t hi = std::min<std::int64_t>(g + window, groups - 1);
        double r = 0.0, h = 0.0;
        if (lo <= hi) {
            r = records[static_cast<size_t>(hi + 1)] - records[static_cast<size_t>(lo)];
            h = hits[static_cast<size_t>(hi + 1)] - hits[static_cast<size_t>(lo)];
        }
        points.push_back({probability[static_cast<size_t>(g)], h / r});
    }
    return ZUN_OK;
}

int ZUN_validator::GetProbabilities(int classNode, int record, std::vector<double>& out) const {
    const int c = ResultPosition(classNode);
    if (c < 0) return c;
    if (record < 0 || record >= recordCount_) return ZUN_OUT_OF_RANGE;
    // One probability per outcome of the class node, in outcome order.
    out.resize(static_cast<size_t>(OutcomeCount(c)));
    for (int o = 0; o < OutcomeCount(c); ++o) out[static_cast<size_t>(o)] = Probability(record, c, o);
    return ZUN_OK;
}

int ZUN_validator::GetPredictedOutcome(int classNode, int record) const {
    const int c = ResultPosition(classNode);
    if (c < 0) return c;
    if (record < 0 || record >= recordCount_) return ZUN_OUT_OF_RANGE;
    // probabilities_ holds one row of outcomeTotal_ values per record, and each class's block
    // starts at offsets_[c]. With classes of 2 and 3 outcomes (offsets 0 and 2), record 3 of the
    // second class starts at 3*5+2 = 17.
    return ArgMax(&probabilities_[static_cast<size_t>(record) * static_cast<size_t>(outcomeTotal_) +
                                  static_cast<size_t>(offsets_[static_cast<size_t>(c)])],
                  OutcomeCount(c));
}

// Picks the class node whose predicted outcome has the highest probability. best starts at -0.5,
// so any probability of at least 0 can win, and the strict comparison gives ties to the earlier
// class. The result is -1 for a bad record or when no class gives a prediction.
int ZUN_validator::GetPredictedClassIndex(int record) const {
    if (record < 0 || record >= recordCount_) return -1;
    double best = -0.5;
    int index = -1;
    for (int c = 0; c < static_cast<int>(confusion_.size()); ++c) {
        const int predicted = GetPredictedOutcome(classNodes_[static_cast<size_t>(c)], record);
        if (predicted < 0) continue;
        const double p = Probability(record, c, predicted);
        if (p > best) {
            best = p;
            index = c;
        }
    }
    return index;
}

int ZUN_validator::GetPredictedClassNode(int record) const {
    const int c = GetPredictedClassIndex(record);
    // Turns the position into the class node's handle, or ZUN_OUT_OF_RANGE when no class was
    // predicted.
    return c < 0 ? ZUN_OUT_OF_RANGE : classNodes_[static_cast<size_t>(c)];
}

int ZUN_validator::GetRecordFold(int record) const {
    if (record < 0 || record >= static_cast<int>(recordFolds_.size())) return ZUN_OUT_OF_RANGE;
    // The fold that tested the record, as the cross validation stored it.
    return recordFolds_[static_cast<size_t>(record)];
}

void ZUN_validator::GetResultDataSet(ZUN_dataset& out) const {
    // Starts from a full copy of the data set. The "class" column is added only when there are at
    // least two class nodes to choose from, and it holds the index of the predicted class, with
    // the nodes' ids as state names.
    out = *data_;
    const int results = static_cast<int>(confusion_.size());
    int classColumn = -1;
    if (results >= 2) {
        const std::string name = FreeColumnName(out, "class");
        out.AddIntVariable(name, -1);
        classColumn = out.FindVariable(name);
        std::vector<std::string> names;
        for (int c = 0; c < results; ++c) names.push_back(network_->GetNode(classNodes_[static_cast<size_t>(c)])->GetId());
        out.AssignStateNames(classColumn, std::move(names));
    }
    // columns[c]: the class node's outcome columns, then its "predicted" column.
    std::vector<std::vector<int>> columns(static_cast<size_t>(results));
    for (int c = 0; c < results; ++c) {
        const ZUN_node* node = network_->GetNode(classNodes_[static_cast<size_t>(c)]);
        const ZUN_idArray* outcomes = node->GetDefinition()->GetOutcomeIds();
        std::vector<std::string> names;
        for (int o = 0; o < OutcomeCount(c); ++o) {
            // A missing outcome id becomes an empty string, giving a column named after the node
            // id followed by "_". FreeColumnName keeps every new column from clashing with
            // existing ones.
            const char* outcome = outcomes && outcomes->GetString(o) ? outcomes->GetString(o) : "";
            names.push_back(outcome);
            const std::string name = FreeColumnName(out, std::string(node->GetId()) + "_" + outcome);
            out.AddFloatVariable(name, std::numeric_limits<float>::quiet_NaN());
            columns[static_cast<size_t>(c)].push_back(out.FindVariable(name));
        }
        const std::string name = FreeColumnName(out, std::string(node->GetId()) + "_predicted");
        out.AddIntVariable(name, -1);
        const int predicted = out.FindVariable(name);
        out.AssignStateNames(predicted, std::move(names));
        columns[static_cast<size_t>(c)].push_back(predicted);
    }
    // Only records present both in the results and in the copy are written.
    const int records = std::min(recordCount_, out.GetNumberOfVisibleRecords());
    for (int r = 0; r < records; ++r) {
        if (classColumn >= 0) out.SetIntValue(classColumn, r, GetPredictedClassIndex(r));
        for (int c = 0; c < results; ++c) {
            // The negated test also catches NaN. Records without a usable probability for the
            // class keep the NaN and -1 defaults of the new columns.
            if (!(Probability(r, c, 0) >= 0.0)) continue;
            const std::vector<int>& cells = columns[static_cast<size_t>(c)];
            for (int o = 0; o < OutcomeCount(c); ++o)
                out.SetFloatValue(cells[static_cast<size_t>(o)], r, static_cast<float>(Probability(r, c, o)));
            out.SetIntValue(cells.back(), r, GetPredictedOutcome(classNodes_[static_cast<size_t>(c)], r));
        }
    }
}
