// The ranking engine of a diagnostic network. For every observation not yet
// performed it simulates each outcome as evidence in a working copy of the
// model, measures how the pursued faults' probabilities would change,
// averages over the outcomes weighted by their current probabilities and
// scores the result net of the observation's cost. It reads and writes the
// diagnostic network only through its adapter.
//
// The two working networks are copies taken at construction: later changes
// to the model's structure or tables are not seen; evidence is copied from
// the model at every ranking.
#pragma once

#include <memory>

#include "core/arrays.h"
#include "decision/diagSessionAdapter.h"
#include "network/network.h"

class ZUN_diagSession {
public:
    explicit ZUN_diagSession(std::unique_ptr<ZUN_diagSessionAdapter> adapter);
    ZUN_diagSession(const ZUN_diagSession&) = delete;
    ZUN_diagSession& operator=(const ZUN_diagSession&) = delete;
    ~ZUN_diagSession();

    // Copies the model into both working networks again.
    void RecopyNetworks();

    // ---- Single-fault ranking (codes 512, 1024, 2048) ----
    // The only pursued fault's node and outcome with the code; nothing
    // without exactly one pursued fault. 0.
    int RankPursuedFault(int code);
    // Every pursued outcome (all on the first one's node) with code 512;
    // -2 when nothing is pursued.
    int RankSingleNodeFaults();
    int RankSingleFault(int faultNode, const ZUN_intArray& faultOutcomes, int code);

    // ---- Multi-fault ranking, by family of the code ----
    int RankByDistance(int code);
    int RankByMarginals(int code);
    int RankByApproximateJoint(int code);
    int RankByJoint(int code);

    // The working networks: the prior one holds the model's evidence, the
    // trial one receives the simulated outcomes.
    ZUN_network& PriorNetwork() { return prior_; }
    ZUN_network& TrialNetwork() { return trial_; }

private:
    // Exclusion codes in the candidate list.
    static constexpr int kSeparated = -2;
    static constexpr int kUnavailable = -1;

    // Model evidence into both working networks, candidates from the
    // unperformed list less those whose cost is not available, no targets.
    void Prepare();
    void CopyModelEvidence(ZUN_network& working);
    void SetTargets(ZUN_network& working, const ZUN_intArray& nodes);
    // Candidates below none of the fault nodes become kSeparated.
    void ExcludeOutside(const ZUN_intArray& faultNodes);
    void PrepareTestGroupCosts();
    double CostIn(const ZUN_network& working, int c) const;
    void AddExcluded(int code);
    // Cost (negative ones as 0) and strength of the record from the measure.
    void Score(ZUN_diagObservationRecord& record, double measure, double cost);

    std::unique_ptr<ZUN_diagSessionAdapter> adapter_;
    ZUN_network prior_;
    ZUN_network trial_;
    ZUN_intArray candidates_;
};
