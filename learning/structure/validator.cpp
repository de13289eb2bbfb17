// The validator's set-up, the test of the records with the network's present
// tables, the test of stored probabilities and the log-likelihood of the data.
#include "learning/structure/validator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "learning/data/dataset.h"
#include "learning/data/learningThreads.h"
#include "learning/data/matchingCheck.h"
#include "learning/data/recordEvents.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

// Only pointers to the data set and the network are kept, so both must outlive the validator; the
// matching is copied, so later changes to the caller's vector are not seen.
ZUN_validator::ZUN_validator(ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching)
    : network_(&network), data_(&data), matching_(matching) {}

ZUN_validator::ZUN_validator(ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                             const std::vector<int>& fixedNodes)
    : network_(&network), data_(&data), matching_(matching), fixedNodes_(fixedNodes) {}

// The checks run in a fixed order: a handle without a node or without outcomes gives
// ZUN_OUT_OF_RANGE even when it is also a duplicate or unmatched, and a duplicate is reported
// before a missing matching entry.
int ZUN_validator::AddClassNode(int node) {
    const ZUN_node* record = network_->GetNode(node);
    // A class node needs outcomes for its confusion matrix.
    if (!record || record->GetDefinition()->GetNumberOfOutcomes() < 1) return ZUN_OUT_OF_RANGE;
    if (FindClassNode(node) >= 0) return ZUN_DUPLICATED_IDENTIFIER;
    if (ColumnOf(node) < 0) return ZUN_ILLEGAL_IDENTIFIER;
    classNodes_.push_back(node);
    return ZUN_OK;
}

// The position returned here indexes offsets_, outcomeCounts_ and confusion_ in step with
// classNodes_, so the order of AddClassNode calls fixes the layout of every result.
int ZUN_validator::FindClassNode(int node) const {
    for (size_t c = 0; c < classNodes_.size(); ++c)
        if (classNodes_[c] == node) return static_cast<int>(c);
    return -1;
}

// When a node appears in several matching entries, the first one's column wins.
int ZUN_validator::ColumnOf(int node) const {
    for (const ZUN_dataMatch& entry : matching_)
        if (entry.node == node) return entry.column;
    return -1;
}

// Discrete columns compare the int cell with the column's missing code; float columns leave the
// test to the data set, given the column's missing float.
bool ZUN_validator::IsCellMissing(int column, int record) const {
    if (data_->IsDiscrete(column)) return data_->GetIntValue(column, record) == data_->GetMissingInt(column);
    return data_->IsMissingFloat(column, record, data_->GetMissingFloat(column));
}

// Starting from -1.0 means slots still holding the "not computed" mark never win; for {0.3, 0.5,
// 0.5} the result is 1, since a later equal value does not replace the best.
int ZUN_validator::ArgMax(const double* values, int n) {
    double best = -1.0;
    int index = -1;
    for (int o = 0; o < n; ++o)
        if (values[o] > best) {
            best = values[o];
            index = o;
        }
    return index;
}

// Every run starts here: it checks the matching and the class nodes, then sizes and zeroes all
// result storage, discarding the previous run's results.
int ZUN_validator::Prepare() {
    // No cell is read through a matching that points outside the data set or the network.
    std::string refusal;
    const int fits = CheckDataMatching(*data_, *network_, matching_, refusal);
    if (fits != ZUN_OK) return network_->Logger().LogError(fits, refusal.c_str(), nullptr);
    if (classNodes_.empty()) return network_->Logger().LogError(ZUN_NO_ITEM, "No class nodes specified", nullptr);
    // A class node deleted, or made one without outcomes, since it was added.
    for (const int node : classNodes_) {
        const ZUN_node* record = network_->GetNode(node);
        if (!record || record->GetDefinition()->GetNumberOfOutcomes() < 1) return ZUN_OUT_OF_RANGE;
    }
    // Per class node, the offset is the running sum of earlier outcome counts; with class nodes of
    // 3 and 2 outcomes the offsets are 0 and 3, outcomeTotal_ is 5, and record r's probabilities
    // start at r * 5.
    confusion_.clear();
    offsets_.clear();
    outcomeCounts_.clear();
    int total = 0;
    for (const int node : classNodes_) {
        const int n = network_->GetNode(node)->GetDefinition()->GetNumberOfOutcomes();
        offsets_.push_back(total);
        outcomeCounts_.push_back(n);
        total += n;
        confusion_.emplace_back(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), 0));
    }
    outcomeTotal_ = total;
    recordCount_ = data_->GetNumberOfVisibleRecords();
    probabilities_.clear();
    // Every probability starts at -1.0, the "not computed" mark that ArgMax and the accessors rely
    // on for records that are skipped, cancelled or have a missing class cell.
    probabilities_.assign(static_cast<size_t>(recordCount_) * static_cast<size_t>(outcomeTotal_), -1.0);
    return ZUN_OK;
}

int ZUN_validator::LogRecordError(ZUN_logger& log, int record, int code, const char* what) {
    const std::string text = "Can't instantiate data record #" + std::to_string(record + 1) + "; error " +
                             std::to_string(code) + " during " + what;
    return log.LogError(code, text.c_str(), nullptr);
}

// A discrete cell is entered as an outcome index, a float cell as a value; the text form serves
// only the log message, and a handle without a node on the copy keeps ZUN_OUT_OF_RANGE.
int ZUN_validator::EnterCell(ZUN_network& copy, const ZUN_dataMatch& entry, int record) const {
    ZUN_node* node = copy.GetNode(entry.node);
    std::string value;
    int status = ZUN_OUT_OF_RANGE;
    if (data_->IsDiscrete(entry.column)) {
        const int cell = data_->GetIntValue(entry.column, record);
        value = std::to_string(cell);
        if (node) status = node->GetValue()->SetEvidence(cell);
    } else {
        // Continuous columns pair with continuous nodes: the cell is the value itself.
        const double cell = data_->GetFloatValue(entry.column, record);
        value = std::to_string(cell);
        if (node) status = node->GetValue()->SetEvidence(cell);
    }
    if (status == ZUN_OK) return ZUN_OK;
    const std::string id = node ? node->GetId() : std::to_string(entry.node);
    return LogRecordError(copy.Logger(), record, status, ("SetEvidence(" + value + ") on node " + id).c_str());
}

// Evidence and targets are cleared first so nothing from the previous record on the same copy
// leaks into this one.
int ZUN_validator::TestRecord(ZUN_network& copy, int record, std::vector<Tally>* tallies) {
    copy.ClearAllEvidence();
    copy.ClearAllTargets();
    for (const ZUN_dataMatch& entry : matching_) {
        // A missing cell gives neither evidence nor a target, so a class node with a missing class
        // value gets no posterior, keeps -1.0 and adds no count.
        if (IsCellMissing(entry.column, record)) continue;
        ZUN_node* node = copy.GetNode(entry.node);
        const std::string id = node ? node->GetId() : std::to_string(entry.node);
        // Class nodes become targets rather than evidence, so their own value never informs the
        // prediction.
        if (FindClassNode(entry.node) >= 0) {
            const int status = copy.SetTarget(entry.node, true);
            // A class node matched by a second entry is a target already.
            if (status != ZUN_OK && !(status == ZUN_INVALID_VALUE && copy.IsTarget(entry.node) == 1))
                return LogRecordError(copy.Logger(), record, status, ("SetTarget on node " + id).c_str());
            continue;
        }
        const int status = EnterCell(copy, entry, record);
        if (status != ZUN_OK) return status;
    }
    // Beliefs are updated once, after all of the record's evidence is in place.
    const int updated = copy.UpdateBeliefs();
    if (updated != ZUN_OK) return LogRecordError(copy.Logger(), record, updated, "UpdateBeliefs");
    for (const ZUN_dataMatch& entry : matching_) {
        const int c = FindClassNode(entry.node);
        if (c < 0 || IsCellMissing(entry.column, record)) continue;
        const ZUN_nodeVal* value = copy.GetNode(entry.node)->GetValue();
        if (!value->IsValueValid()) {
            const std::string what = std::string("value validity check on node ") + copy.GetNode(entry.node)->GetId();
            return LogRecordError(copy.Logger(), record, ZUN_OUT_OF_RANGE, what.c_str());
        }
        const int n = OutcomeCount(c);
        const ZUN_doubleMatrix* posterior = value->GetMatrix();
        double* row = &probabilities_[static_cast<size_t>(record) * static_cast<size_t>(outcomeTotal_) +
                                      static_cast<size_t>(offsets_[static_cast<size_t>(c)])];
        // At most n values are copied; if the posterior is shorter, the remaining slots stay at
        // -1.0.
        for (int o = 0; o < n && o < posterior->GetSize(); ++o) row[o] = (*posterior)[o];
        const int predicted = ArgMax(row, n);
        const int actual = data_->GetIntValue(entry.column, record);
        // The matching is trusted to give outcome indices; a cell outside them is not counted.
        if (predicted >= 0 && actual >= 0 && actual < n) {
            // With tallies, the counts are kept for the calling thread to add, since worker
            // threads must not touch confusion_.
            if (tallies)
                tallies->push_back({c, actual, predicted});
            else
                ++confusion_[static_cast<size_t>(c)][static_cast<size_t>(actual)][static_cast<size_t>(predicted)];
        }
    }
    return ZUN_OK;
}

int ZUN_validator::TestRecords(ZUN_network& copy, const std::vector<int>& records,
                               const std::function<bool(int)>& before, const std::function<void(int)>& failed) {
    const int n = static_cast<int>(records.size());
    // Chunks round up: 250 records in chunks of 100 make 3 chunks.
    const int chunks = (n + kLearningRecordsPerChunk - 1) / kLearningRecordsPerChunk;
    // Threads are used only when updates on copies repeat exactly, so threaded results match a
    // one-by-one run.
    const int threads = UpdatesRepeatOnCopies(copy) ? LearningThreadCount(chunks, WorkingCopyBytes(copy)) : 1;
    // On one thread a failed record is logged by TestRecord, reported to failed, and the loop goes
    // on.
    if (threads <= 1) {
        for (int i = 0; i < n; ++i) {
            if (!before(i)) return ZUN_CANCELLED;
            const int status = TestRecord(copy, records[static_cast<size_t>(i)]);
            if (status != ZUN_OK && failed) failed(status);
        }
        return ZUN_OK;
    }
    // What a thread found for a chunk of records: per record the end of its
    // tallies and of its log entries; an exception that ended the chunk.
    struct Slot {
        int first = 0;
        std::vector<Tally> tallies;
        std::vector<size_t> tallyEnds;
        std::vector<size_t> eventEnds;
        std::vector<int> statuses;
        ZUN_recordEvents events;
        std::exception_ptr thrown;
    };
    // Slots are reused across rounds of work, which is why each one is cleared before use.
    std::vector<std::unique_ptr<Slot>> slots(static_cast<size_t>(threads * kLearningChunksPerThread));
    for (std::unique_ptr<Slot>& slot : slots) slot = std::make_unique<Slot>();
    // Each thread has its own copy of the network, made without a listener.
    std::vector<std::unique_ptr<ZUN_network>> copies(static_cast<size_t>(threads));
    for (std::unique_ptr<ZUN_network>& own : copies)
        own = std::make_unique<ZUN_network>(copy, ZUN_network::COPY_NO_LISTENER);
    // The count of records whose results have been merged, used after a cancellation to tell which
    // records never count.
    int told = 0;
    const int status = WorkRecordsInRounds(
        n, kLearningRecordsPerChunk, threads,
        [&](int thread, int at, int first, int end) {
            Slot& slot = *slots[static_cast<size_t>(at)];
            ZUN_network& own = *copies[static_cast<size_t>(thread)];
            slot.first = first;
            slot.tallies.clear();
            slot.tallyEnds.clear();
            slot.eventEnds.clear();
            slot.statuses.clear();
            slot.events.Clear();
            slot.thrown = nullptr;
            // The thread copy's log goes into the slot, so its entries can be replayed later in
            // record order.
            own.Logger().SetRedirect(slot.events.Redirect(ZUN_recordEvents::COPY_LOG));
            // After an exception the chunk stops, but the record that threw still gets its status
            // and marks, so its log entries replay before the rethrow.
            for (int i = first; i < end && !slot.thrown; ++i) {
                int tested = ZUN_OK;
                try {
                    tested = TestRecord(own, records[static_cast<size_t>(i)], &slot.tallies);
                } catch (...) {
                    slot.thrown = std::current_exception();
                }
                slot.statuses.push_back(tested);
                slot.tallyEnds.push_back(slot.tallies.size());
                slot.eventEnds.push_back(slot.events.Mark());
            }
        },
        [&](int at) {
            // This merge runs on the calling thread, adding each record's counts and replaying its
            // log entries the way the one-thread path would.
            const Slot& slot = *slots[static_cast<size_t>(at)];
            size_t tally = 0;
            size_t event = 0;
            for (size_t k = 0; k < slot.tallyEnds.size(); ++k, ++told) {
                // As on the one-thread path, before(i) is asked once per record; a false return
                // skips merging that record, and it is not counted as told.
                if (!before(slot.first + static_cast<int>(k))) return ZUN_CANCELLED;
                for (; tally < slot.tallyEnds[k]; ++tally) {
                    const Tally& t = slot.tallies[tally];
                    ++confusion_[static_cast<size_t>(t.classNode)][static_cast<size_t>(t.actual)]
                                [static_cast<size_t>(t.predicted)];
                }
                slot.events.Replay(event, slot.eventEnds[k], network_->Logger(), copy.Logger(), nullptr);
                event = slot.eventEnds[k];
                // The record that threw is the slot's last, so its log entries replay first and
                // the exception then leaves TestRecords.
                if (slot.thrown && k + 1 == slot.tallyEnds.size()) std::rethrow_exception(slot.thrown);
                if (slot.statuses[k] != ZUN_OK && failed) failed(slot.statuses[k]);
            }
            return ZUN_OK;
        });
    // The records tested on the threads but never told keep no probabilities.
    if (status != ZUN_OK)
        for (int i = told; i < n; ++i) {
            const auto row = probabilities_.begin() +
                             static_cast<std::ptrdiff_t>(records[static_cast<size_t>(i)]) * outcomeTotal_;
            std::fill(row, row + outcomeTotal_, -1.0);
        }
    return status;
}

int ZUN_validator::Test(ZUN_progress* progress) {
    const int prepared = Prepare();
    if (prepared != ZUN_OK) return prepared;
    // The network under test is never changed: inference runs on this copy, whose log feeds the
    // network's log.
    ZUN_network copy(*network_, 0);
    copy.Logger().RedirectToLogger(&network_->Logger());
    copy.SetAutoUpdate(false);
    std::vector<int> records(static_cast<size_t>(recordCount_));
    for (int r = 0; r < recordCount_; ++r) records[static_cast<size_t>(r)] = r;
    // Progress is the share of records started: record 50 of 200 reports 25%.
    const int tested = TestRecords(copy, records, [&](int r) {
        return !progress || progress->Report(nullptr, r * 100.0 * (1.0 / recordCount_));
    });
    if (tested != ZUN_OK) return tested;
    // A cancellation at the final report still gives ZUN_CANCELLED, though every record was
    // tested.
    if (progress && !progress->Report(nullptr, 100.0)) return ZUN_CANCELLED;
    return ZUN_OK;
}

// The columns are looked up and checked for every class node before any record is read, so a
// missing column leaves the counts all zero.
int ZUN_validator::TestStoredProbabilities() {
    const int prepared = Prepare();
    if (prepared != ZUN_OK) return prepared;
    // columns[c][o]: the column holding p(outcome o of class node c).
    std::vector<std::vector<int>> columns;
    for (const int node : classNodes_) {
        const ZUN_node* record = network_->GetNode(node);
        const ZUN_idArray* outcomes = record->GetDefinition()->GetOutcomeIds();
        std::vector<int> found;
        for (int o = 0; o < outcomes->GetSize(); ++o) {
            // The column name joins the node id and the outcome id with "_"; the column must exist
            // and be a float column.
            const int column = data_->FindVariable(std::string(record->GetId()) + "_" + outcomes->GetString(o));
            if (column < 0 || data_->IsDiscrete(column)) return ZUN_OUT_OF_RANGE;
            found.push_back(column);
        }
        columns.push_back(std::move(found));
    }
    for (int r = 0; r < recordCount_; ++r)
        for (size_t c = 0; c < classNodes_.size(); ++c) {
            const int ci = static_cast<int>(c);
            const int n = OutcomeCount(ci);
            double* row = &probabilities_[static_cast<size_t>(r) * static_cast<size_t>(outcomeTotal_) +
                                          static_cast<size_t>(offsets_[c])];
            // The stored values go in unchecked; nothing requires them to be probabilities.
            for (int o = 0; o < n; ++o) row[o] = data_->GetFloatValue(columns[c][static_cast<size_t>(o)], r);
            const int classColumn = ColumnOf(classNodes_[c]);
            if (classColumn < 0) return ZUN_OUT_OF_RANGE;
            const int actual = data_->GetIntValue(classColumn, r);
            // A record with a negative class cell is not counted, though its row of probabilities
            // stays filled.
            if (actual < 0) continue;
            const int predicted = ArgMax(row, n);
            // A class value at or above the outcome count is not counted.
            if (predicted >= 0 && actual < n)
                ++confusion_[c][static_cast<size_t>(actual)][static_cast<size_t>(predicted)];
        }
    return ZUN_OK;
}

// No Prepare runs here, so the results of the last test are left as they were; one copy serves all
// records, and since evidence is never cleared, a cell missing in one record keeps the previous
// record's value.
int ZUN_validator::LogLikelihood(double& out, ZUN_progress* progress) {
    ZUN_network copy(*network_, 0);
    out = 0.0;
    const int records = data_->GetNumberOfVisibleRecords();
    if (records < 1) return ZUN_OK;
    for (int r = 0; r < records; ++r) {
        if (progress && !progress->Report(nullptr, r * 100.0 * (1.0 / records))) return ZUN_CANCELLED;
        for (const ZUN_dataMatch& entry : matching_) {
            if (IsCellMissing(entry.column, r)) continue;
            const int status = EnterCell(copy, entry, r);
            if (status != ZUN_OK) return status;
        }
        double probability = 0.0;
        // Any failure of ProbEvidence is returned as ZUN_OUT_OF_MEMORY; a probability of 0 makes
        // the sum negative infinity.
        if (copy.ProbEvidence(probability) != ZUN_OK) return ZUN_OUT_OF_MEMORY;
        out += std::log(probability);
    }
    return ZUN_OK;
}
