// One run of EM on a discrete network, step by step: Prepare sets up the
// working copy with its start and count tables, each Iterate is one
// expectation pass over the records and one maximisation, Finish writes the
// learned tables into the network. ZUN_em::LearnDiscrete drives it after the
// short road and the start parameters; the steps are public so that each
// iteration's tables can be inspected. The options and the matching are
// copied; the data set and the network must outlive the run.
//
// The expectation pass of an iteration works the records on several threads
// (learning/data/learningThreads.h says how many) when that cannot change a
// bit: each thread has its own copy of the working copy, records are cut
// into chunks of a fixed size, and each record's counts, probability, log
// entries and progress reports are kept and then told on the calling thread
// in record order, so tables, scores, logs and reports are exactly those of
// one thread. Learning with a rate, a dynamic network without automatic
// slices (its slice count carries from record to record) and a network
// whose updates are not repeatable on copies run on the calling thread.
#pragma once

#include <memory>
#include <vector>

#include "learning/data/dataMatch.h"
#include "learning/data/em.h"
#include "learning/data/emJoinTree.h"

class ZUN_dataset;
class ZUN_doubleMatrix;
class ZUN_network;
class ZUN_progress;

class ZUN_emDiscreteRun {
public:
    ZUN_emDiscreteRun(const ZUN_em& options, const ZUN_dataset& data, ZUN_network& network,
                      const std::vector<ZUN_dataMatch>& matching, const std::vector<int>& fixedNodes,
                      ZUN_progress* progress);
    ~ZUN_emDiscreteRun();
    ZUN_emDiscreteRun(const ZUN_emDiscreteRun&) = delete;
    ZUN_emDiscreteRun& operator=(const ZUN_emDiscreteRun&) = delete;

    // The working copy, its start tables (taken from the network as it is
    // now) and zeroed count tables, one per node and temporal order. withRate
    // prepares the run of EM with a learning rate: the copy's automatic
    // updating is left as copied, dynamic networks are checked for plate
    // nodes whose anchor parents do not match their order-1 parents (ZUN_WRONG_NUM_STATES)
    // and refuse noisy-MAX nodes with ZUN_GENERAL_ERROR, every record starts from one slice
    // and a slice copy without parents counts into order 0. Otherwise a
    // learnable plate node with anchor parents and no temporal orders, or a
    // noisy-MAX node in a dynamic network, is refused with ZUN_WRONG_NODE_TYPE. 0 or the
    // refusal (logged).
    int Prepare(bool withRate = false);
    // One iteration; done tells whether it converged. At convergence (or
    // without records) the score goes to score when given. 0, or the
    // failure of a record (ZUN_OUT_OF_MEMORY, ZUN_GENERAL_ERROR, ZUN_IMPOSSIBLE_EVIDENCE), or ZUN_CANCELLED from the progress callback.
    int Iterate(bool& done, double* score);
    // The learned tables of the learnable nodes into the network. 0.
    int Finish();
    // One record's expectation pass without its probability, the counts
    // adding up until the next update. 0 or the pass's failure.
    int CountRecord(int r) { return RecordPass(r, false); }
    // Every learnable table becomes (1 - eta) x itself + eta x its counts,
    // rows normalised or kept as in the maximisation; the counts are emptied.
    void Update(double eta, double keep);
    // The tables into the network as Finish does, recomposing noisy-MAX
    // nodes in a copy so that the working copy stays decomposed.
    int WriteBack();

    double GetScore() const { return score_; }
    int GetIterations() const { return iterations_; }
    ZUN_network& WorkingCopy() { return *copy_; }

private:
    struct Lane;
    struct Chunk;
    int RecordPass(int r, bool withProbability);
    // One record's pass on lane: logProbability receives the log of the
    // record's probability when the pass gets that far (scored set).
    int RecordPass(Lane& lane, int r, bool withProbability, const ZUN_emCountSink& sink, bool& scored,
                   double& logProbability);
    // The threads the expectation pass over the records may use (1: the
    // calling thread alone).
    int ExpectationThreads(int records);
    int ExpectationOnThreads(int records, int threads);
    void WorkChunk(Lane& lane, Chunk& chunk, int first, int end);
    int TellChunk(Chunk& chunk);
    int CheckStructure(bool withRate);
    void AddTables(int h, int order, const ZUN_doubleMatrix& table);
    // The new table of each learnable node from blend(current, start, counts).
    template <typename Blend>
    void Renew(Blend blend);
    void Maximise();
    void WriteTables(ZUN_network& from);

    const ZUN_em options_;
    const ZUN_dataset& data_;
    ZUN_network& network_;
    const std::vector<ZUN_dataMatch> matching_;
    ZUN_progress* progress_;
    std::vector<bool> learnable_;
    // The noisy-MAX nodes decomposed in the working copy, in handle order.
    std::vector<int> decomposed_;
    std::unique_ptr<ZUN_network> copy_;
    bool withRate_ = false;
    // Whether the working copy has temporal nodes; each record then runs on
    // the copy unrolled into the inference network, with its handle table.
    bool dynamic_ = false;
    // Per working-copy handle, its temporal orders (plate nodes), ascending.
    std::vector<std::vector<int>> orders_;
    // Per working-copy handle, per temporal order (null for the orders the
    // node lacks; only order 0 for static networks).
    std::vector<std::vector<std::unique_ptr<ZUN_doubleMatrix>>> start_;
    std::vector<std::vector<std::unique_ptr<ZUN_doubleMatrix>>> counts_;
    ZUN_emCountSets countSets_;
    // Per handle of the working copy, the table it counts into.
    std::vector<ZUN_emCountPair> pairs_;
    // The chunks of one round of the threads (declared first: they receive
    // the lanes' logs), the working copy's own lane and the threads' lanes.
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::unique_ptr<Lane> lane_;
    std::vector<std::unique_ptr<Lane>> threadLanes_;
    double score_ = 0.0;
    double previous_ = 0.0;
    int iterations_ = 0;
};
