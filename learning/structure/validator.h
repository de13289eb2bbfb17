// ZUN_validator: how well a network predicts its class nodes on a data set.
// Each record's values of the other matched nodes become evidence on a copy
// of the network; the class nodes' posteriors are kept per record and the
// most probable outcome (ties to the lowest index) is counted against the
// record's class value in one confusion matrix per class node. Test uses the
// network's present tables; KFold (and LeaveOneOut, its case k = N) first
// learns the tables of a copy with EM on the training records of each fold.
//
// The network under test is never changed. The data set carries a record
// index only while EM runs in cross validation; afterwards its record index
// is what it was before the run. Records are the data set's visible records
// at the start of a run (through its record index when it has one).
//
// Statistics of the results (validatorStatistics.cpp): confusion matrices,
// accuracies, the ROC curve and its area, calibration curves and a data set
// carrying the predictions.
#pragma once

#include <functional>
#include <vector>

#include "learning/data/dataMatch.h"

class ZUN_dataset;
class ZUN_em;
class ZUN_logger;
class ZUN_network;
class ZUN_progress;

struct ZUN_curvePoint {
    double x = 0.0;
    double y = 0.0;
};

class ZUN_validator {
public:
    // The network and the data set must outlive the validator.
    ZUN_validator(ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching);
    // fixedNodes: handed to EM as the nodes whose tables cross validation keeps.
    ZUN_validator(ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                  const std::vector<int>& fixedNodes);

    // 0; ZUN_OUT_OF_RANGE for a handle naming no node or a node without outcomes; ZUN_DUPLICATED_IDENTIFIER when
    // it is a class node already; ZUN_ILLEGAL_IDENTIFIER when no matching entry has this node.
    int AddClassNode(int node);

    // Every record tested with the network's present tables. 0 or ZUN_CANCELLED
    // (cancelled); ZUN_OUT_OF_RANGE (logged, before anything else) for a matching
    // entry outside the data set or the network (CheckDataMatching);
    // ZUN_NO_ITEM without class nodes. A record whose evidence, target
    // or update fails is logged ("Can't instantiate data record #...", on
    // the network's log) and skipped.
    int Test(ZUN_progress* progress);
    // KFold with k = the record count, records in stored order.
    int LeaveOneOut(const ZUN_em& em, ZUN_progress* progress);
    // k folds: each fold's records are tested on a copy whose tables EM
    // learned from the other folds' records. seed >= 0 shuffles the records
    // first (0: from the clock); a negative seed keeps the stored order.
    // 0; ZUN_GENERAL_ERROR "Invalid fold count" unless k = N or 2 <= k <= N / 2; ZUN_NO_ITEM without
    // class nodes; ZUN_CANCELLED cancelled; EM's status ("EM failed during cross
    // validation"). Records whose test fails are skipped; a run that skipped
    // any logs one line on the network's log with their number and why
    // ("Cross validation could not use 15 of 683 records: error -43 during
    // UpdateBeliefs (15)"), with the code of the first failure.
    int KFold(const ZUN_em& em, int foldCount, int seed, ZUN_progress* progress);
    // The probabilities taken from the data set's float columns named
    // <class node id>_<outcome id> instead of inference. 0, ZUN_NO_ITEM without class
    // nodes, ZUN_OUT_OF_RANGE for a missing column.
    int TestStoredProbabilities();
    // The natural log-probability of the records' evidence, summed; evidence
    // is not cleared between records. 0, ZUN_CANCELLED, ZUN_OUT_OF_MEMORY when the probability of a
    // record's evidence cannot be computed, or a failed evidence's status.
    int LogLikelihood(double& out, ZUN_progress* progress);

    // ---- Results of the last run (validatorStatistics.cpp) ----
    // Row = actual outcome, column = predicted. 0; ZUN_OUT_OF_RANGE not a class node; ZUN_INVALID_VALUE
    // no results for it (added after the last run).
    int GetConfusionMatrix(int classNode, std::vector<std::vector<int>>& out) const;
    // matrix[o][o] over the sum of row o (NaN for an empty row). 0, ZUN_OUT_OF_RANGE, ZUN_INVALID_VALUE;
    // ZUN_OUT_OF_RANGE also for an outcome the node does not have.
    int GetAccuracy(int classNode, int outcome, double& out) const;
    // Points (false-positive rate, true-positive rate) of the rules "predict
    // outcome when p >= threshold", from (1, 1) to (0, 0), and the area
    // under them. 0 or the status of SortByProbability.
    int GetROC(int classNode, int outcome, std::vector<ZUN_curvePoint>& points, std::vector<double>& thresholds,
               double& area) const;
    // Tested records in bins of equal size by ascending probability: two
    // points per bin (its lowest and highest p, both at the bin's observed
    // frequency) and the Hosmer-Lemeshow statistic. Empty bins (more bins
    // than tested records) are skipped; fewer than one bin gives no points.
    int GetCalibrationCurveB(int classNode, int outcome, int bins, std::vector<ZUN_curvePoint>& points,
                             double& statistic) const;
    // One point per distinct tested probability: the observed frequency over
    // that group and the window groups on each side.
    int GetCalibrationCurveMA(int classNode, int outcome, int window, std::vector<ZUN_curvePoint>& points) const;
    // A copy of the data set with a "class" column (two or more class nodes),
    // and per class node one float column per outcome and a "predicted" column.
    void GetResultDataSet(ZUN_dataset& out) const;
    // The class node's probabilities in the record (-1.0 where not computed).
    // 0; ZUN_OUT_OF_RANGE not a class node or a record outside the results; ZUN_INVALID_VALUE no results.
    int GetProbabilities(int classNode, int record, std::vector<double>& out) const;
    // The most probable outcome (ties to the lowest), -1 when not computed;
    // ZUN_OUT_OF_RANGE not a class node or a bad record, ZUN_INVALID_VALUE no results.
    int GetPredictedOutcome(int classNode, int record) const;
    // The class node whose predicted outcome is the most probable (the first
    // wins ties): its handle or ZUN_OUT_OF_RANGE, its position in the class-node list or -1.
    int GetPredictedClassNode(int record) const;
    int GetPredictedClassIndex(int record) const;
    // The fold that tested the record, -1 when none; ZUN_OUT_OF_RANGE before any cross
    // validation or for a record outside it.
    int GetRecordFold(int record) const;
    // Position in the class-node list, -1 when absent.
    int FindClassNode(int node) const;

    // All records ordered by ascending p(r, c, o) (a non-finite p counts as
    // -1.0), equal keys by record; first = the first position with p >= 0.
    // 0; ZUN_ILLEGAL_IDENTIFIER not a class node; ZUN_OUT_OF_RANGE no matching entry (or an outcome the node
    // does not have); ZUN_NO_ITEM no records or no tested record.
    int SortByProbability(int classNode, int outcome, std::vector<int>& order, int& first) const;

    int GetRecordCount() const { return recordCount_; }

private:
    // One count of a confusion matrix: class-node position, actual, predicted.
    struct Tally {
        int classNode;
        int actual;
        int predicted;
    };
    int Prepare();
    // With tallies the confusion counts go there instead of into the matrices.
    int TestRecord(ZUN_network& copy, int record, std::vector<Tally>* tallies = nullptr);
    // TestRecord (copy, records[i]) for i = 0, 1, ..., each after before(i)
    // (false: ZUN_CANCELLED, the records from i on untested) and, when its test failed,
    // followed by failed(status) with the failure's entry last in copy's log.
    // Where it cannot change a bit, the records are tested on several
    // threads, each on its own copy of copy, and their results and log
    // entries are told in this order on the calling thread, so that
    // everything is as if tested here one by one.
    int TestRecords(ZUN_network& copy, const std::vector<int>& records, const std::function<bool(int)>& before,
                    const std::function<void(int)>& failed = {});
    bool ReportProgress(ZUN_progress* progress, int fold, int foldCount, const char* step) const;
    // The cell as the node's evidence on the copy; 0 or the logged failure.
    int EnterCell(ZUN_network& copy, const ZUN_dataMatch& entry, int record) const;
    static int LogRecordError(ZUN_logger& log, int record, int code, const char* what);
    // The class value of the record for class node position c: the int cell
    // of the first matching entry of the node (-1 when there is none).
    int ClassValue(int c, int record) const;
    // The column of the first matching entry of the node, -1 when none.
    int ColumnOf(int node) const;
    bool IsCellMissing(int column, int record) const;
    // Class-node position with results of the last run, or ZUN_OUT_OF_RANGE / ZUN_INVALID_VALUE.
    int ResultPosition(int classNode) const;
    int OutcomeCount(int c) const { return outcomeCounts_[static_cast<size_t>(c)]; }
    double Probability(int record, int c, int outcome) const {
        return probabilities_[static_cast<size_t>(record) * static_cast<size_t>(outcomeTotal_) +
                              static_cast<size_t>(offsets_[static_cast<size_t>(c)] + outcome)];
    }
    // Index of the largest of the n values (strictly greater replaces, from
    // -1.0): ties to the lowest, -1 when none exceeds -1.0.
    static int ArgMax(const double* values, int n);

    ZUN_network* network_;
    ZUN_dataset* data_;
    std::vector<ZUN_dataMatch> matching_;
    std::vector<int> fixedNodes_;
    std::vector<int> classNodes_;
    // Per class node of the last run: the first outcome's place in a row of
    // probabilities, and the outcome count.
    std::vector<int> offsets_;
    std::vector<int> outcomeCounts_;
    std::vector<int> recordFolds_;
    int outcomeTotal_ = 0;
    int recordCount_ = 0;
    // records x outcome total, row-major by record; -1.0 where not computed.
    std::vector<double> probabilities_;
    // One per class node of the last run: rows actual, columns predicted.
    std::vector<std::vector<std::vector<int>>> confusion_;
};
