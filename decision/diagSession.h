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

#include <functional>
#include <memory>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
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
    // ZUN_OUT_OF_RANGE when nothing is pursued.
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

    // ---- Multi-fault ranking (diagMultiFault.cpp) ----
    // A node of the pursued faults with the pursued outcomes on it.
    struct FaultNode {
        int node;
        int outcomes;
        ZUN_intArray pursued;
    };
    // Preparation, prior beliefs of the faults and candidates, trial targets,
    // d-separation; the fault nodes in order of first appearance.
    void PrepareMultiFault();
    // The pursued faults' beliefs in the network, in pursued order.
    void PursuedBeliefs(const ZUN_network& working, std::vector<double>& out) const;
    // The trial network with the model's evidence and, when c >= 0, outcome j of c; updated.
    void UpdateTrial(int c, int j);
    // Entropy of the selected fault configurations from the product of the
    // fault nodes' beliefs in the network.
    double ApproximateJointEntropy(const ZUN_network& working, int mode) const;
    // The same from the exact joint in the trial network (candidate c at
    // outcome j when c >= 0), built by the chain rule.
    double ExactJointEntropy(int c, int j, int mode);
    // Multiplies the joint by the beliefs of the fault node entering at
    // position level, for every configuration of those entered before it.
    void ChainRule(int c, int j, int level, ZUN_intArray& configuration);
    double SelectedEntropy(const ZUN_doubleMatrix& joint, const std::vector<const FaultNode*>& nodes, int mode) const;
    // The record of the marginal and joint families: cost from the first
    // cell of the prior network's cost table, no data.
    void AddMultiFaultRecord(int c, double measure);
    // One record per candidate (an excluded one for a negative handle): the
    // measure is |before - sum over j of P(outcome j) * after(c, j)|, with
    // P from the candidate's prior beliefs.
    void RankByExpectedChange(double before, const std::function<double(int, int)>& after);

    std::unique_ptr<ZUN_diagSessionAdapter> adapter_;
    ZUN_network prior_;
    ZUN_network trial_;
    ZUN_intArray candidates_;
    std::vector<FaultNode> faultNodes_;
    // Exact-joint work space: the fault nodes in ascending outcome count,
    // the order they enter the chain rule, and the joint over them.
    std::vector<const FaultNode*> sortedFaultNodes_;
    std::vector<int> entering_;
    ZUN_doubleMatrix joint_;
};
