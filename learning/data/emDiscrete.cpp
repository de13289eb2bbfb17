// EM on discrete networks: the short road through counting for complete
// data, the start parameters, and the iterations of ZUN_emDiscreteRun.
#include "learning/data/emDiscrete.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "defs/cpt.h"
#include "defs/noisyMax.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/data/emCounts.h"
#include "learning/data/emDynamic.h"
#include "learning/data/estimateCpt.h"
#include "learning/data/learningThreads.h"
#include "learning/data/noisyMaxDecomposer.h"
#include "learning/data/recordEvents.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// Rows a node's ZUN_NOLEARN property keeps at their start values: all of
// them for "ALL", else the numbers separated by blanks, ',' or ';' (each
// read as atoi reads it).
struct NoLearnRows {
    // Set from the value "ALL"; Keeps then answers true for every row, whatever rows holds.
    bool all = false;
    // Row numbers in the order they appear; duplicates are kept and are harmless to the linear
    // search in Keeps.
    std::vector<int> rows;
    bool Keeps(int row) const { return all || std::find(rows.begin(), rows.end(), row) != rows.end(); }
};

// Without a ZUN_NOLEARN property the result keeps no row, so every row of the node is learned.
NoLearnRows ParseNoLearn(const ZUN_node& node) {
    NoLearnRows result;
    const ZUN_propertyList& properties = node.Header().Properties();
    const int index = properties.FindProperty("ZUN_NOLEARN");
    if (index < 0) return result;
    char buffer[1024];
    // The copy matters: strtok below writes terminators into the buffer it splits.
    std::snprintf(buffer, sizeof buffer, "%s", properties.GetPropertyValue(index));  // longer values are cut
    if (std::strcmp(buffer, "ALL") == 0) {
        result.all = true;
        return result;
    }
    // For example "0, 2;5" splits into "0", "2" and "5", keeping rows 0, 2 and 5; a piece atoi
    // cannot read gives 0 and so keeps row 0.
    for (char* piece = std::strtok(buffer, " ,;"); piece != nullptr; piece = std::strtok(nullptr, " ,;"))
        result.rows.push_back(std::atoi(piece));
    return result;
}

// The learned parameters under the target's own strength orders: the
// recomposed node may order a parent's rows differently, so each row goes to
// the position that stands for the same parent outcome.
void WriteNoisyMaxParameters(const ZUN_noisyMAX& learned, ZUN_noisyMAX& target) {
    // Rows with no match in the loop below keep the learned row at their own position, since rows
    // starts as a full copy of from.
    const ZUN_doubleMatrix& from = *learned.GetTable();
    ZUN_doubleMatrix rows(from);
    const int n = learned.GetNumberOfOutcomes();
    const int parents = static_cast<int>(target.GetParents().GetSize());
    // Parameters are laid out parent by parent, each parent's block starting at its offset and
    // holding one row of n values per strength position.
    for (int i = 0; i < parents; ++i) {
        const ZUN_intArray& own = target.GetParentOutcomeStrengths(i);
        const ZUN_intArray& got = learned.GetParentOutcomeStrengths(i);
        const int offset = target.GetParentOutcomeOffset(i);
        // For each position k in the target's order, the learned row with the same strength value
        // is copied; e.g. own = [1, 0] and got = [0, 1] send learned row offset+1 to target row
        // offset+0 and learned row offset+0 to target row offset+1.
        for (int k = 0; k < own.GetSize(); ++k)
            for (int r = 0; r < got.GetSize(); ++r)
                if (got[r] == own[k])
                    for (int c = 0; c < n; ++c) rows[(offset + k) * n + c] = from[(offset + r) * n + c];
    }
    target.SetParameters(rows);
}

// Counting the records directly is taken only when every node is matched to a column, no column
// misses a value, all nodes are static CPTs and none is fixed; anything else goes through the EM
// iterations.
bool TakesShortRoad(const ZUN_dataset& data, const ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                    const std::vector<int>& fixedNodes) {
    if (network.HasTemporalNodes() || !fixedNodes.empty()) return false;
    if (static_cast<int>(matching.size()) != network.GetNumberOfNodes()) return false;
    for (int v = 0; v < data.GetNumberOfVariables(); ++v)
        if (data.HasMissingValues(v)) return false;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        if (network.GetNode(h)->GetDefinition()->GetType() != ZUN_CPT) return false;
    return true;
}

}  // namespace

// A network the records run on and what a record pass keeps beside it: the
// working copy itself, or a thread's own copy of it. The unrolled network,
// its handle table and the count pairs are remade for every record of a
// dynamic network.
struct ZUN_emDiscreteRun::Lane {
    // The network the record passes set evidence on: the run's working copy for the calling
    // thread's lane, own's network for a thread's lane.
    ZUN_network* copy = nullptr;
    // Set only on a thread's lane, which then owns its copy for the length of one expectation
    // pass.
    std::unique_ptr<ZUN_network> own;
    // The inference network a dynamic record is unrolled into, emptied and refilled per record;
    // null for static networks.
    std::unique_ptr<ZUN_network> unrolled;
    std::vector<int> unrollMap;
    // Per handle of the network the counts are taken on, the table and order its family adds into;
    // for static networks the run's pairs unchanged.
    std::vector<ZUN_emCountPair> pairs;
    // Where the record's refusals are logged: the caller's network log on the calling thread,
    // callerLog on a thread.
    ZUN_logger* log = nullptr;
    // The progress asked during counting; on a thread it is the chunk's recorder, so the caller's
    // progress is only reached from the calling thread.
    ZUN_progress* progress = nullptr;
    // A thread's stand-in for the caller's log.
    ZUN_logger callerLog;
};

// What a thread's pass over consecutive records found, record by record:
// the status, the log of the record's probability (when it got that far),
// the ends of its count additions and of its events, and an exception that
// ended the chunk.
struct ZUN_emDiscreteRun::Chunk {
    // One entry per record worked, in record order; all five per-record vectors grow together, so
    // index i names the same record in each.
    std::vector<int> statuses;
    std::vector<char> scored;
    std::vector<double> logProbabilities;
    // countEnds[i] is the size of counts after record i, so record i's additions are those from
    // countEnds[i-1] (or 0) up to it.
    std::vector<std::size_t> countEnds;
    std::vector<std::size_t> eventEnds;
    ZUN_emCountLog counts;
    ZUN_recordEvents events;
    // Set when a record pass throws; the chunk stops there and the exception is rethrown when the
    // chunk is told.
    std::exception_ptr thrown;
};

ZUN_emDiscreteRun::ZUN_emDiscreteRun(const ZUN_em& options, const ZUN_dataset& data, ZUN_network& network,
                                     const std::vector<ZUN_dataMatch>& matching, const std::vector<int>& fixedNodes,
                                     ZUN_progress* progress)
    : options_(options),
      data_(data),
      network_(network),
      matching_(matching),
      progress_(progress),
      learnable_(ZUN_em::GetLearnableNodes(network, fixedNodes)) {}

ZUN_emDiscreteRun::~ZUN_emDiscreteRun() = default;

// Decomposing noisy-MAX nodes happens here, before Prepare reads the handle limit, because the
// decomposition adds nodes whose tables must also get slots.
int ZUN_emDiscreteRun::CheckStructure(bool withRate) {
    ZUN_network& copy = *copy_;
    ZUN_logger& log = network_.Logger();
    if (!withRate) {
        if (dynamic_) {
            // Without a rate, a dynamic copy's anchored plate nodes are checked once over the
            // learnable set before any node is looked at.
            const int status = EmCheckAnchoredPlates(copy, learnable_, log);
            if (status != ZUN_OK) return status;
        }
        for (int h = copy.GetFirstNode(); h >= 0; h = copy.GetNextNode(h)) {
            if (copy.GetNode(h)->GetDefinition()->GetType() != ZUN_NOISY_MAX) continue;
            if (dynamic_)
                return log.LogError(ZUN_WRONG_NODE_TYPE, "EM: noisy-max nodes are not supported in DBNs", nullptr);
            decomposed_.push_back(h);
        }
    } else {
        // One pass, each node checked against its anchor parents before its type.
        for (int h = copy.GetFirstNode(); h >= 0; h = copy.GetNextNode(h)) {
            if (dynamic_) {
                const int status = EmCheckPlateParents(copy, h, log);
                if (status != ZUN_OK) return status;
            }
            if (copy.GetNode(h)->GetDefinition()->GetType() != ZUN_NOISY_MAX) continue;
            if (dynamic_) return log.LogError(ZUN_GENERAL_ERROR, "EM: noisy-max is not supported in dbns", nullptr);
            decomposed_.push_back(h);
        }
    }
    // Each noisy-MAX node is replaced in the working copy by its decomposition, which Finish or
    // WriteBack undo before writing tables back.
    for (const int h : decomposed_) ZUN_noisyMaxDecomposer::Decompose(copy, h);
    // The decomposition's nodes take the lowest free handles: past the flags
    // they count as learnable, and in the slot of a node deleted before
    // learning (a node the caller's network lacks) they are made so.
    for (int h = copy.GetFirstNode(); h >= 0 && h < static_cast<int>(learnable_.size()); h = copy.GetNextNode(h))
        if (network_.GetNode(h) == nullptr) learnable_[static_cast<size_t>(h)] = true;
    return ZUN_OK;
}

// Grows the per-order vectors on demand, so orders the node lacks stay null and Renew and
// WriteTables skip them.
void ZUN_emDiscreteRun::AddTables(int h, int order, const ZUN_doubleMatrix& table) {
    const size_t slot = static_cast<size_t>(h);
    const size_t o = static_cast<size_t>(order);
    if (start_[slot].size() <= o) {
        start_[slot].resize(o + 1);
        counts_[slot].resize(o + 1);
        countSets_[slot].resize(o + 1, nullptr);
    }
    start_[slot][o] = std::make_unique<ZUN_doubleMatrix>(table);
    // The count table takes the table's shape and is zeroed: counts are then added cell by cell in
    // the same layout as the parameters.
    counts_[slot][o] = std::make_unique<ZUN_doubleMatrix>(table);
    counts_[slot][o]->FillWith(0.0);
    // A raw view of the same count table for the counting code; it stays valid while counts_ owns
    // the matrix.
    countSets_[slot][o] = counts_[slot][o].get();
}

int ZUN_emDiscreteRun::Prepare(bool withRate) {
    withRate_ = withRate;
    // Everything from here on works on this copy; the caller's network is written only by Finish
    // or WriteBack.
    copy_ = std::make_unique<ZUN_network>(network_);
    ZUN_network& copy = *copy_;
    // Without a rate, automatic updating is switched off on the copy; with a rate it is left as
    // copied.
    if (!withRate) copy.SetAutoUpdate(false);
    copy.EnableRelevance(options_.relevance);
    copy.ClearAllEvidence();
    copy.ClearAllTargets();
    copy.SetCaseTracking(false);
    dynamic_ = copy.HasTemporalNodes();
    decomposed_.clear();
    const int status = CheckStructure(withRate);
    if (status != ZUN_OK) return status;

    // The handle limit is read after decomposition so that the decomposition's nodes are covered
    // by every per-handle vector.
    const size_t slots = static_cast<size_t>(copy.GetNodeHandleLimit());
    start_.clear();
    start_.resize(slots);
    counts_.clear();
    counts_.resize(slots);
    countSets_.assign(slots, {});
    pairs_.assign(slots, {});
    orders_.assign(slots, {});
    ZUN_intArray orders;
    for (int h = copy.GetFirstNode(); h >= 0; h = copy.GetNextNode(h)) {
        ZUN_nodeDef& definition = *copy.GetNode(h)->GetDefinition();
        AddTables(h, 0, *definition.GetDefinition());
        // Static handles count into their own order-0 table; dynamic records replace these pairs
        // per record from the unrolled network.
        pairs_[static_cast<size_t>(h)] = {h, 0};
        if (!dynamic_ || copy.GetTemporalType(h) != ZUN_TEMPORAL_PLATE) continue;
        copy.GetTemporalOrders(h, orders);
        // Only orders for which the definition has a table get start and count tables and an entry
        // in orders_.
        for (const int o : orders) {
            const ZUN_doubleMatrix* table = ZUN_cpt::GetNodeCpt(definition, o);
            if (table == nullptr) continue;
            orders_[static_cast<size_t>(h)].push_back(o);
            AddTables(h, o, *table);
        }
    }
    lane_ = std::make_unique<Lane>();
    lane_->copy = copy_.get();
    lane_->pairs = pairs_;
    lane_->log = &network_.Logger();
    lane_->progress = progress_;
    // The calling thread's lane reuses one unrolled network for all records of the run.
    if (dynamic_) lane_->unrolled = std::make_unique<ZUN_network>();
    threadLanes_.clear();
    return ZUN_OK;
}

int ZUN_emDiscreteRun::RecordPass(int r, bool withProbability) {
    bool scored = false;
    double logProbability = 0.0;
    const int status = RecordPass(*lane_, r, withProbability, {}, scored, logProbability);
    if (scored) score_ += logProbability;
    return status;
}

int ZUN_emDiscreteRun::RecordPass(Lane& lane, int r, bool withProbability, const ZUN_emCountSink& sink,
                                  bool& scored, double& logProbability) {
    ZUN_network& copy = *lane.copy;
    // Starting from one slice makes each record independent of the slice count the previous record
    // left.
    if (dynamic_ && (withRate_ || options_.autoSlices)) copy.SetSliceCount(1);
    copy.ClearAllEvidence();
    int evidence = 0;
    for (const ZUN_dataMatch& m : matching_) {
        const int value = data_.GetIntValue(m.column, r);
        if (value < 0) continue;
        // Only entries whose evidence is accepted are counted; a negative value is a missing cell
        // and sets no evidence.
        evidence += EmSetEntryEvidence(copy, dynamic_, orders_, m, value, r, *lane.log) == ZUN_OK;
    }
    ZUN_network* records = &copy;
    if (dynamic_) {
        records = lane.unrolled.get();
        records->DeleteAllNodes();
        // The record's evidence is set on the copy, then the copy is unrolled and the pairs
        // rebuilt so each unrolled handle adds into the count table of its node and order.
        copy.UnrollNetwork(*records, lane.unrollMap);
        EmUnrolledCountPairs(copy, *records, lane.unrollMap, orders_,
                             withRate_ ? ZUN_emOrderRule::LEARNING_RATE : ZUN_emOrderRule::LARGEST_NOT_ABOVE,
                             lane.pairs);
    }
    // A record without evidence has probability 1 exactly; rounding above 1
    // by a few units of the last place is no failure either.
    double probability = 1.0;
    // The probability is asked only when it is wanted and some evidence was set; otherwise it
    // stays 1 and its log is 0.
    if (withProbability && evidence > 0 &&
        (records->ProbEvidence(probability) != ZUN_OK || probability < 0.0 || probability > 1.0 + 1e-12))
        return ZUN_OUT_OF_MEMORY;
    // Clamps the rounding allowed above; e.g. 1 + 5e-13 becomes 1, so the log is 0 rather than a
    // small positive number.
    probability = std::min(probability, 1.0);
    scored = true;
    logProbability = std::log(probability);
    // Counting comes after scoring, so a record whose probability failed adds no counts.
    return EmCountPass(*records, lane.pairs, countSets_, options_.relevance, lane.progress, *lane.log, sink);
}

int ZUN_emDiscreteRun::ExpectationThreads(int records) {
    // With a rate every record changes the tables the next one runs on;
    // without automatic slices a dynamic record starts from the slice count
    // the records before it left.
    if (withRate_ || (dynamic_ && !options_.autoSlices) || !UpdatesRepeatOnCopies(*copy_)) return 1;
    // Rounds up: with chunk size C, 2C + 1 records make 3 chunks, the last holding one record.
    const int chunks = (records + kEmRecordsPerChunk - 1) / kEmRecordsPerChunk;
    return LearningThreadCount(chunks, WorkingCopyBytes(*copy_));
}

void ZUN_emDiscreteRun::WorkChunk(Lane& lane, Chunk& chunk, int first, int end) {
    chunk.statuses.clear();
    chunk.scored.clear();
    chunk.logProbabilities.clear();
    chunk.countEnds.clear();
    chunk.eventEnds.clear();
    chunk.counts.clear();
    chunk.events.Clear();
    chunk.thrown = nullptr;
    // Both logs write into the chunk's events so that TellChunk can replay them on the calling
    // thread in record order.
    lane.copy->Logger().SetRedirect(chunk.events.Redirect(ZUN_recordEvents::COPY_LOG));
    lane.callerLog.SetRedirect(chunk.events.Redirect(ZUN_recordEvents::CALLER_LOG));
    lane.log = &lane.callerLog;
    lane.progress = progress_ != nullptr ? chunk.events.Progress() : nullptr;
    // With this sink the record's count additions are kept in the chunk rather than added to the
    // shared tables from this thread.
    const ZUN_emCountSink sink{&chunk.counts};
    for (int r = first; r < end; ++r) {
        bool scored = false;
        double logProbability = 0.0;
        int status = ZUN_OK;
        // Catching here keeps the exception off the worker thread; it travels in the chunk to the
        // calling thread.
        try {
            status = RecordPass(lane, r, true, sink, scored, logProbability);
        } catch (...) {
            chunk.thrown = std::current_exception();
        }
        chunk.statuses.push_back(status);
        chunk.scored.push_back(scored ? 1 : 0);
        chunk.logProbabilities.push_back(logProbability);
        // Marks taken after every record, failing ones included, so TellChunk can tell each
        // record's share separately.
        chunk.countEnds.push_back(chunk.counts.size());
        chunk.eventEnds.push_back(chunk.events.Mark());
        // The calling thread stops at this record: the rest would never be told.
        if (status != ZUN_OK || chunk.thrown) break;
    }
}

int ZUN_emDiscreteRun::TellChunk(Chunk& chunk) {
    std::size_t counted = 0;
    std::size_t told = 0;
    for (size_t i = 0; i < chunk.statuses.size(); ++i) {
        // Each kept pair names a count cell and the amount to add to it, applied now on the
        // calling thread in the order a single thread would have added them.
        for (; counted < chunk.countEnds[i]; ++counted) *chunk.counts[counted].first += chunk.counts[counted].second;
        if (chunk.scored[i]) score_ += chunk.logProbabilities[i];
        // Replays this record's log entries and progress reports to the caller's log, the working
        // copy's log and the caller's progress; a false answer from the progress cancels.
        const bool going = chunk.events.Replay(told, chunk.eventEnds[i], network_.Logger(), copy_->Logger(), progress_);
        told = chunk.eventEnds[i];
        if (!going) return ZUN_CANCELLED;
        // The exception is rethrown only after the failing record's counts and events have been
        // told, as on one thread.
        if (chunk.thrown && i + 1 == chunk.statuses.size()) std::rethrow_exception(chunk.thrown);
        if (chunk.statuses[i] != ZUN_OK) return chunk.statuses[i];
    }
    return ZUN_OK;
}

int ZUN_emDiscreteRun::ExpectationOnThreads(int records, int threads) {
    // Each thread's copy of the working copy as this iteration's tables have it.
    threadLanes_.resize(static_cast<size_t>(threads));
    // The copies are made fresh on every pass because the maximisation has changed the working
    // copy's tables since the last one.
    for (std::unique_ptr<Lane>& lane : threadLanes_) {
        lane = std::make_unique<Lane>();
        lane->own = std::make_unique<ZUN_network>(*copy_, ZUN_network::COPY_NO_LISTENER);
        lane->copy = lane->own.get();
        lane->pairs = pairs_;
        if (dynamic_) lane->unrolled = std::make_unique<ZUN_network>();
    }
    // chunks_ only grows; chunks are cleared and reused by WorkChunk across iterations.
    const size_t round = static_cast<size_t>(threads * kLearningChunksPerThread);
    while (chunks_.size() < round) chunks_.push_back(std::make_unique<Chunk>());
    const int status = WorkRecordsInRounds(
        records, kEmRecordsPerChunk, threads,
        [this](int thread, int slot, int first, int end) {
            WorkChunk(*threadLanes_[static_cast<size_t>(thread)], *chunks_[static_cast<size_t>(slot)], first, end);
        },
        [this](int slot) { return TellChunk(*chunks_[static_cast<size_t>(slot)]); });
    threadLanes_.clear();  // the copies are not kept past the pass
    return status;
}

template <typename Blend>
void ZUN_emDiscreteRun::Renew(Blend blend) {
    ZUN_network& copy = *copy_;
    for (int h = copy.GetFirstNode(); h >= 0; h = copy.GetNextNode(h)) {
        // Handles past the flags are the decomposition's nodes and are always renewed.
        if (h < static_cast<int>(learnable_.size()) && !learnable_[static_cast<size_t>(h)]) continue;
        ZUN_node& node = *copy.GetNode(h);
        ZUN_nodeDef& definition = *node.GetDefinition();
        // Parsed from each node's properties on every renewal.
        const NoLearnRows keep = ParseNoLearn(node);
        const int k = definition.GetNumberOfOutcomes();
        const std::vector<std::unique_ptr<ZUN_doubleMatrix>>& tables = counts_[static_cast<size_t>(h)];
        // Index o is the temporal order; order 0 is the node's own table, higher orders come from
        // its order-specific CPTs.
        for (size_t o = 0; o < tables.size(); ++o) {
            if (!tables[o]) continue;
            const int order = static_cast<int>(o);
            ZUN_doubleMatrix& counts = *tables[o];
            const ZUN_doubleMatrix& start = *start_[static_cast<size_t>(h)][o];
            const ZUN_doubleMatrix* current =
                order == 0 ? definition.GetDefinition() : ZUN_cpt::GetNodeCpt(definition, order);
            if (current == nullptr) continue;
            ZUN_doubleMatrix next(*current);
            // The blend is applied cell by cell over the whole table; rows are then normalised
            // below.
            for (int i = 0; i < next.GetSize(); ++i) next[i] = blend(next[i], start[i], counts[i]);
            // A row is k consecutive cells, one per outcome; e.g. k = 2 and next = [3, 1] gives
            // scale 0.25 and the row [0.75, 0.25].
            for (int j = 0; k > 0 && (j + 1) * k <= next.GetSize(); ++j) {
                double sum = 0.0;
                for (int i = j * k; i < (j + 1) * k; ++i) sum += next[i];
                // A kept row, or one with nothing in it, takes its start values unchanged rather
                // than being divided by zero.
                if (keep.Keeps(j) || sum == 0.0) {
                    for (int i = j * k; i < (j + 1) * k; ++i) next[i] = start[i];
                    continue;
                }
                const double scale = 1.0 / sum;
                for (int i = j * k; i < (j + 1) * k; ++i) {
                    next[i] *= scale;
                    // Magnitudes above DBL_MAX or below DBL_MIN, including zero, are written as
                    // exactly 0.
                    if (std::fabs(next[i]) > DBL_MAX || std::fabs(next[i]) < DBL_MIN) next[i] = 0.0;
                }
            }
            if (order == 0)
                definition.SetDefinition(next);
            else
                ZUN_cpt::SetNodeCpt(definition, order, next);
            // The counts are emptied so the next expectation pass, or the next update, adds from
            // zero.
            counts.FillWith(0.0);
        }
    }
}

void ZUN_emDiscreteRun::Maximise() {
    const double e = options_.GetEqSampleSize();
    // Start values weighted by the equivalent sample size act as prior counts; e.g. e = 2, start
    // [0.5, 0.5] and counts [3, 1] give [4, 2], normalised to about [0.667, 0.333].
    Renew([e](double, double start, double counts) { return e * start + counts; });
}

void ZUN_emDiscreteRun::Update(double eta, double keep) {
    // Moves each cell from its current value toward the counts, e.g. eta 0.25 and keep 0.75 with
    // current 0.4 and count 2 give 0.8 before the row is normalised.
    Renew([eta, keep](double current, double, double counts) { return keep * current + eta * counts; });
}

int ZUN_emDiscreteRun::Iterate(bool& done, double* score) {
    ++iterations_;
    done = false;
    score_ = 0.0;
    const int records = data_.GetNumberOfVisibleRecords();
    // With no records the counts stay zero, so the maximisation below gives back the start rows,
    // normalised.
    if (records == 0) {
        if (score != nullptr) *score = 0.0;
        done = true;
    }
    const int threads = records > 0 ? ExpectationThreads(records) : 1;
    if (threads > 1) {
        const int status = ExpectationOnThreads(records, threads);
        if (status != ZUN_OK) return status;
    } else {
        for (int r = 0; r < records; ++r) {
            const int status = RecordPass(r, true);
            if (status != ZUN_OK) return status;
        }
    }
    if (records > 0) {
        const double s = score_;
        const double p = previous_;
        // Scores are sums of log probabilities, so a zero score means every record had probability
        // 1.
        if (s == 0.0)
            done = true;
        else if (p != 0.0)
            done = !(p < s && p / s >= 1.0001);
        if (done && score != nullptr) *score = s;
    }
    // The maximisation runs even on the converged iteration, so Finish writes the tables built
    // from the last pass's counts.
    Maximise();
    if (progress_ != nullptr && !progress_->Report(nullptr, -1.0)) return ZUN_CANCELLED;
    // Kept for the next iteration's convergence test.
    previous_ = score_;
    return ZUN_OK;
}

void ZUN_emDiscreteRun::WriteTables(ZUN_network& from) {
    for (int h = from.GetFirstNode(); h >= 0; h = from.GetNextNode(h)) {
        // Fixed nodes are skipped so their tables in the caller's network stay as they were.
        if (h < static_cast<int>(learnable_.size()) && !learnable_[static_cast<size_t>(h)]) continue;
        ZUN_node* target = network_.GetNode(h);
        // Handles the caller's network lacks (decomposition nodes) and nodes without tables have
        // nothing to write.
        if (target == nullptr || h >= static_cast<int>(counts_.size()) || counts_[static_cast<size_t>(h)].empty())
            continue;
        ZUN_nodeDef& learned = *from.GetNode(h)->GetDefinition();
        if (target->GetDefinition()->GetType() == ZUN_NOISY_MAX && learned.GetType() == ZUN_NOISY_MAX)
            WriteNoisyMaxParameters(static_cast<const ZUN_noisyMAX&>(learned),
                                    static_cast<ZUN_noisyMAX&>(*target->GetDefinition()));
        else
            target->GetDefinition()->SetDefinition(*learned.GetDefinition());
        const std::vector<std::unique_ptr<ZUN_doubleMatrix>>& tables = counts_[static_cast<size_t>(h)];
        // Orders above 0 are copied only where the run kept a table for them.
        for (size_t o = 1; o < tables.size(); ++o) {
            const ZUN_doubleMatrix* table =
                tables[o] ? ZUN_cpt::GetNodeCpt(learned, static_cast<int>(o)) : nullptr;
            if (table != nullptr) ZUN_cpt::SetNodeCpt(*target->GetDefinition(), static_cast<int>(o), *table);
        }
    }
}

int ZUN_emDiscreteRun::Finish() {
    ZUN_network& copy = *copy_;
    copy.ClearAllEvidence();
    // Finish recomposes the working copy itself; further iterations would then run on the
    // recomposed nodes.
    for (const int h : decomposed_) ZUN_noisyMaxDecomposer::Recompose(copy, h);
    WriteTables(copy);
    return ZUN_OK;
}

int ZUN_emDiscreteRun::WriteBack() {
    copy_->ClearAllEvidence();
    if (decomposed_.empty()) {
        WriteTables(*copy_);
        return ZUN_OK;
    }
    // The recomposition happens on a copy so the working copy stays decomposed for further
    // records.
    ZUN_network recomposed(*copy_);
    for (const int h : decomposed_) ZUN_noisyMaxDecomposer::Recompose(recomposed, h);
    WriteTables(recomposed);
    return ZUN_OK;
}

void ZUN_em::SetStartParameters(ZUN_network& network, const std::vector<int>& fixedNodes) const {
    std::vector<int> learnable;
    const std::vector<bool> flags = GetLearnableNodes(network, fixedNodes);
    for (size_t h = 0; h < flags.size(); ++h)
        if (flags[h]) learnable.push_back(static_cast<int>(h));
    // A null list leaves the choice of nodes to the network's own call; with fixed nodes only the
    // learnable ones are reset.
    const std::vector<int>* nodes = fixedNodes.empty() ? nullptr : &learnable;
    // Uniform start values take precedence over random ones; with neither set, the network's
    // current tables are the start.
    if (uniformize_) {
        network.UniformizeParameters(nodes);
    } else if (randomize_) {
        // The same seed gives the same random start parameters.
        ZUN_random generator(static_cast<std::uint32_t>(seed));
        network.RandomizeParameters(&generator, nodes);
    }
}

int ZUN_em::LearnDiscrete(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                          const std::vector<int>& fixedNodes, double* score, ZUN_progress* progress) const {
    // The guard covers the whole learning.
    ZUN_changeGuard guard(network);
    if (TakesShortRoad(data, network, matching, fixedNodes)) {
        // The equivalent sample size is passed as 0 when the start parameters are uniformised or
        // randomised, and as set otherwise.
        const int status = EstimateCptParameters(network, data, matching, score,
                                                 uniformize_ || randomize_ ? 0.0 : equivalentSampleSize_);
        // Counting refuses a cell that is no outcome of its node, which the
        // record passes would have refused as evidence: it is named as they name it.
        const ZUN_cellOutsideOutcomes cell =
            status == ZUN_OUT_OF_RANGE ? FindCellOutsideOutcomes(network, data, matching) : ZUN_cellOutsideOutcomes{};
        // The log entry is written only when a cell outside its node's outcomes is found; the
        // status is returned either way.
        if (cell.entry >= 0)
            network.Logger().LogError(
                status,
                EmEntryEvidenceRefusal(network, matching[static_cast<size_t>(cell.entry)], cell.record, false).c_str(),
                nullptr);
        return status;
    }
    SetStartParameters(network, fixedNodes);
    ZUN_emDiscreteRun run(*this, data, network, matching, fixedNodes, progress);
    int status = run.Prepare();
    // Iterates until convergence, failure or cancellation; Finish writes the tables only after a
    // successful run.
    for (bool done = false; status == ZUN_OK && !done;) status = run.Iterate(done, score);
    return status == ZUN_OK ? run.Finish() : status;
}

int ZUN_em::LearnDiscreteWithRate(const ZUN_dataset& data, ZUN_network& network,
                                  const std::vector<ZUN_dataMatch>& matching, const std::vector<int>& fixedNodes,
                                  double* score, ZUN_progress* progress) const {
    SetStartParameters(network, fixedNodes);
    ZUN_emDiscreteRun run(*this, data, network, matching, fixedNodes, progress);
    int status = run.Prepare(true);
    // The equivalent sample size is truncated to an integer and shifts the step count.
    const int offset = static_cast<int>(equivalentSampleSize_);
    for (int r = 0; status == ZUN_OK && r < data.GetNumberOfVisibleRecords(); ++r) {
        // Counts accumulate record by record and are emptied only by an update, so records skipped
        // by the threshold add into the next update.
        status = run.CountRecord(r);
        if (status != ZUN_OK) break;
        if (score != nullptr) *score = 0.0;
        if (!(learningRate > 0.5f))
            return network.Logger().LogError(ZUN_GENERAL_ERROR, "EM: learningrate must be larger than 0.5", nullptr);
        if (learningRate > 1.0f)
            return network.Logger().LogError(ZUN_GENERAL_ERROR, "EM: learningrate can not be over 1", nullptr);
        // E.g. offset 10 and updateThreshold 12: records 0 to 2 give k = 10, 11, 12 and are
        // skipped; record 3 gives k = 13 and the first update.
        const int k = r + offset;
        if (k <= updateThreshold) continue;
        // Single precision, as the step size is defined.
        const float eta = std::pow(static_cast<float>(k), -learningRate);
        const float keep = 1.0f - eta;
        run.Update(static_cast<double>(eta), static_cast<double>(keep));
        if (progress != nullptr && !progress->Report(nullptr, -1.0)) return ZUN_CANCELLED;
        // The network is written after every update, so it holds the latest tables even if a later
        // record fails.
        status = run.WriteBack();
    }
    return status;
}

int ZUN_em::UpdateCounts(ZUN_network& network, bool relevance,
                         const std::vector<std::vector<ZUN_doubleMatrix*>>& counts) {
    std::vector<ZUN_emCountPair> pairs(counts.size());
    // Each handle counts into its own order-0 table; counts is indexed by handle.
    for (size_t h = 0; h < pairs.size(); ++h) pairs[h] = {static_cast<int>(h), 0};
    return EmCountPass(network, pairs, counts, relevance, nullptr, network.Logger());
}
