// Cross validation: the records split into k folds, each fold tested on a
// copy of the network whose tables EM learned from the other folds.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/structure/validator.h"
#include "network/network.h"

namespace {

// Puts the data set's record index back as it was when the guard was made,
// whatever way the fold ends.
class RecordIndexGuard {
public:
    explicit RecordIndexGuard(ZUN_dataset& data) : data_(data), had_(data.HasRecordIndex()) {
        if (had_) saved_ = *data.GetRecordIndex();
    }
    ~RecordIndexGuard() { Restore(); }
    RecordIndexGuard(const RecordIndexGuard&) = delete;
    RecordIndexGuard& operator=(const RecordIndexGuard&) = delete;

    void Restore() {
        if (had_) data_.SetRecordIndex(saved_);
        else data_.ClearRecordIndex();
    }

private:
    ZUN_dataset& data_;
    bool had_;
    std::vector<int> saved_;
};

// The records a cross validation could not test, with why: the failures'
// texts without their record numbers ("error -43 during UpdateBeliefs"),
// counted in the order they first appear.
class SkippedRecords {
public:
    // A record whose test failed with code; log holds the failure's entry.
    void Note(int code, const ZUN_logger& log) {
        if (count_++ == 0) code_ = code;
        std::string reason = log.GetLastErrorMessage();
        const size_t cut = reason.find("; ");
        if (cut != std::string::npos) reason.erase(0, cut + 2);
        for (auto& [text, times] : reasons_)
            if (text == reason) {
                ++times;
                return;
            }
        reasons_.emplace_back(std::move(reason), 1);
    }

    // One line on log, with the first failure's code, when any record was skipped.
    void Report(ZUN_logger& log, int records) const {
        if (count_ == 0) return;
        std::string text = "Cross validation could not use " + std::to_string(count_) + " of " +
                           std::to_string(records) + " records:";
        for (size_t k = 0; k < reasons_.size() && k < kListedReasons; ++k)
            text += (k > 0 ? "; " : " ") + reasons_[k].first + " (" + std::to_string(reasons_[k].second) + ")";
        if (reasons_.size() > kListedReasons)
            text += "; " + std::to_string(reasons_.size() - kListedReasons) + " other reasons";
        log.LogError(code_, text.c_str(), nullptr);
    }

private:
    static constexpr size_t kListedReasons = 5;
    int count_ = 0;
    int code_ = 0;
    std::vector<std::pair<std::string, int>> reasons_;
};

// Logs on target the entries source holds from entry first on, in order: the
// messages a fold's copy of the network received, which go with the copy.
void CopyEntries(const ZUN_logger& source, int first, ZUN_logger& target) {
    for (int i = first; i < source.GetNumberOfErrors(); ++i)
        target.LogError(source.GetErrorCode(i), source.GetErrorMessage(i), nullptr);
}

}  // namespace

bool ZUN_validator::ReportProgress(ZUN_progress* progress, int fold, int foldCount, const char* step) const {
    if (!progress) return true;
    const std::string text = "Fold " + std::to_string(fold + 1) + " of " + std::to_string(foldCount) + ": " + step;
    return progress->Report(text.c_str(), fold * 100.0 / foldCount);
}

int ZUN_validator::LeaveOneOut(const ZUN_em& em, ZUN_progress* progress) {
    return KFold(em, data_->GetNumberOfVisibleRecords(), -1, progress);
}

int ZUN_validator::KFold(const ZUN_em& em, int foldCount, int seed, ZUN_progress* progress) {
    const int n = data_->GetNumberOfVisibleRecords();
    const int k = foldCount;
    if (k != n && (k < 2 || k > n / 2))
        return network_->Logger().LogError(ZUN_GENERAL_ERROR, "Invalid fold count", nullptr);
    const int prepared = Prepare();
    if (prepared != ZUN_OK) return prepared;
    recordFolds_.resize(static_cast<size_t>(n), -1);

    std::vector<int> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) order[static_cast<size_t>(r)] = r;
    if (seed >= 0 && k != n) {
        ZUN_random random(static_cast<std::uint32_t>(seed));
        for (int p = 0, m = n; p + 1 < n; ++p, --m) {
            const int j = random.NextInt(m);
            if (j != 0) std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(p + j)]);
        }
    }

    // EM sees the training records through a record index of stored record
    // numbers; the run's own record numbers stay those of the data set as it came.
    std::vector<int> stored(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) stored[static_cast<size_t>(r)] = data_->StoredRecord(r);
    std::vector<int> training;
    training.reserve(static_cast<size_t>(n));
    RecordIndexGuard guard(*data_);
    SkippedRecords skipped;
    for (int f = 0; f < k; ++f) {
        if (!ReportProgress(progress, f, k, "training...")) return ZUN_CANCELLED;
        const int start = static_cast<int>(static_cast<std::int64_t>(f) * n / k);
        const int end = static_cast<int>(static_cast<std::int64_t>(f + 1) * n / k);
        training.clear();
        for (int p = 0; p < n; ++p)
            if (p < start || p >= end) training.push_back(stored[static_cast<size_t>(order[static_cast<size_t>(p)])]);
        data_->SetRecordIndex(training);
        ZUN_network copy(*network_, 0);
        copy.SetAutoUpdate(false);
        // The copy starts with the network's entries; EM's own come after them.
        const int copiedEntries = copy.Logger().GetNumberOfErrors();
        const int learned = em.Learn(*data_, copy, matching_, fixedNodes_, nullptr, progress);
        guard.Restore();
        if (learned == ZUN_CANCELLED) return ZUN_CANCELLED;
        if (learned != ZUN_OK) {
            // Why EM failed is on the copy's log: the network's log gets it first.
            CopyEntries(copy.Logger(), copiedEntries, network_->Logger());
            return network_->Logger().LogError(learned, "EM failed during cross validation", nullptr);
        }
        if (!ReportProgress(progress, f, k, "testing...")) return ZUN_CANCELLED;
        const std::vector<int> tested(order.begin() + start, order.begin() + end);
        const int status = TestRecords(copy, tested, [&](int i) {
            if (progress && !progress->Report(nullptr, -1.0)) return false;
            recordFolds_[static_cast<size_t>(tested[static_cast<size_t>(i)])] = f;
            return true;
        }, [&](int status) { skipped.Note(status, copy.Logger()); });
        if (status != ZUN_OK) return status;
    }
    // The records' own failures were logged on the fold copies, which are gone.
    skipped.Report(network_->Logger(), n);
    if (progress && !progress->Report(nullptr, 100.0)) return ZUN_CANCELLED;
    return ZUN_OK;
}
