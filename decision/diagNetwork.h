// Troubleshooting over a diagnostic network: the faults (fault outcomes of
// the target nodes), the faults the user pursues, the observations not yet
// performed, the fault probabilities, and the ranking of the unperformed
// observations by the ranking engine, by how much each would tell about the
// pursued faults net of its cost.
//
// The object keeps a pointer to the network, which must outlive it.
// Construction switches the network's automatic updating off (back on at
// destruction when it was on) and enters the observations' default outcomes
// as evidence. A network holding equation nodes is not ranked directly: the
// object makes a discretised copy of it (every equation node a CPT over its
// intervals), builds an inner diagnostic network over the copy and forwards
// every computation to it, mapping faults, evidence and results across. An
// equation target's faults are (node, -1), below its nominal range, and
// (node, 1), above it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "decision/diagRecords.h"

class ZUN_network;
class ZUN_diagSession;

class ZUN_diagNetwork {
public:
    static constexpr int kDefaultSingleFaultAlgorithm = 2048;
    static constexpr int kDefaultMultiFaultAlgorithm = 257;

    explicit ZUN_diagNetwork(ZUN_network& network);
    ZUN_diagNetwork(const ZUN_diagNetwork&) = delete;
    ZUN_diagNetwork& operator=(const ZUN_diagNetwork&) = delete;
    ~ZUN_diagNetwork();

    // ---- Algorithms and switches ----
    // 512, 1024 or 2048, else ZUN_OUT_OF_RANGE (unchanged).
    int SetSingleFaultAlgorithm(int code);
    // 257 to 261, 65, 129, 12, 20, 36, 10, 18 or 34, else ZUN_OUT_OF_RANGE (unchanged).
    int SetMultiFaultAlgorithm(int code);
    int GetSingleFaultAlgorithm() const { return singleFaultAlgorithm_; }
    int GetMultiFaultAlgorithm() const { return multiFaultAlgorithm_; }
    bool GetDSep() const { return dSep_; }
    void SetDSep(bool on) { dSep_ = on; }

    // ---- The session ----
    // Clears every node's evidence, the unperformed list and the results,
    // then rebuilds the fault list, the default outcomes and the unperformed
    // list; the pursued list stays. 0.
    int Restart();
    // Brings the fault nodes' beliefs up to date (with DSep on, only those
    // of faults that can be reached from the observations made); the
    // update's status.
    int UpdateFaultBeliefs();
    // Ranks the unperformed observations: single-fault ranking with fewer
    // than two pursued faults or several on one node (code 512), multi-fault
    // ranking otherwise. ZUN_OUT_OF_RANGE when a mandatory observation lacks evidence or
    // nothing is pursued.
    int UpdateTestStrengths();
    // 1 when every mandatory observation node has evidence, else 0.
    int MandatoriesInstantiated() const;
    void ClearResults() { results_.clear(); }

    // ---- Faults ----
    // Index of the pair in the fault list, ZUN_OUT_OF_RANGE when absent.
    int FindFault(int node, int outcome) const;
    int GetPursuedFault() const;
    int SetPursuedFault(int index);
    int AddPursuedFault(int index);
    int RemovePursuedFault(int index);
    // ZUN_OUT_OF_RANGE when empty or an index is out of range (nothing changes);
    // duplicates are kept.
    int SetPursuedFaults(const ZUN_intArray& indices);
    // The first fault of highest probability; ZUN_OUT_OF_RANGE without faults.
    int FindMostLikelyFault() const;
    // ZUN_OUT_OF_RANGE bad index, ZUN_INVALID_VALUE when the fault node's value is not valid. An
    // equation fault's probability is the sum of its node's beliefs at the
    // intervals of the fault.
    int GetFaultProbability(int index, double& probability) const;
    // The outcomes of the discretised copy's node that stand for the fault at
    // the index: for (node, -1) the fault intervals wholly below the lower
    // nominal bound, for (node, 1) those wholly above the upper one; for a
    // fault of a discrete node, or a bad index, none.
    void EquationFaultIntervals(int index, ZUN_intArray& out) const;
    // UpdateFaultBeliefs, then the faults with probability in (0, 1)
    // (strict) or [0, 1], or in [low, high], by probability descending, node
    // and outcome ascending. The update's status.
    int FindFaultsInRange(std::vector<ZUN_diagFaultInRange>& out, bool strict);
    int FindFaultsInRange(std::vector<ZUN_diagFaultInRange>& out, double low, double high);

    // ---- Observations ----
    // ZUN_WRONG_NODE_TYPE for an equation node, ZUN_INVALID_VALUE when the node has propagated evidence,
    // the evidence status when nonzero; else the node leaves the unperformed
    // list and the results are emptied.
    int InstantiateObservation(int node, int outcome);
    // The continuous form: ZUN_WRONG_NODE_TYPE unless the node is an equation node, the
    // evidence status when nonzero; else as the outcome form.
    int InstantiateObservation(int node, double value);
    // Clears the node's evidence (its status when nonzero); a ranked
    // observation goes back to the end of the unperformed list; the results
    // are emptied.
    int ReleaseObservation(int node);

    // ---- Costs ----
    // The network properties "DIAG_alphaValue" (default 1) and
    // "DIAG_maxAlphaValue" (default 10), created with the default when absent.
    double GetAlphaValue() const;
    double GetMaxAlphaValue() const;
    int SetAlphaValues(double alpha, double maxAlpha);

    // ---- Readers ----
    ZUN_network& GetNetwork() const { return *network_; }
    const ZUN_intArray& GetUnperformed() const { return unperformed_; }
    const std::vector<ZUN_diagObservationRecord>& GetResults() const { return results_; }
    const std::vector<std::pair<int, int>>& GetFaults() const { return faults_; }
    const ZUN_intArray& GetPursuedFaults() const { return pursued_; }
    const std::vector<double>& GetResultData() const { return resultData_; }
    // The ranking engine; null for a network with equation nodes.
    ZUN_diagSession* GetEngine() const { return engine_.get(); }
    // The discretised copy and the diagnostic network over it; null for a
    // network without equation nodes.
    ZUN_diagNetwork* GetInnerNetwork() const { return inner_.get(); }

private:
    friend class ZUN_diagNetworkAdapter;

    bool IsObservationWithoutEvidence(int h) const;
    void BuildFaultList();
    void InstantiateDefaultOutcomes();
    void BuildUnperformedList();
    // The belief of the fault at the index as its node's table stands, valid
    // or not (an equation fault sums its intervals); 0 beyond the table.
    double FaultBelief(int index) const;
    int UpdateFaultBeliefsDirect();
    int RankDirect();

    // ---- Forwarding to the discretised copy (diagDiscretized.cpp) ----
    // Copies the network, inlines constant parents and turns every equation
    // node into a CPT, in topological order. Null (logged with ZUN_WRONG_NODE_TYPE) when a
    // node cannot be turned; the computations then refuse with ZUN_WRONG_NODE_TYPE.
    static std::unique_ptr<ZUN_network> MakeDiscretizedCopy(ZUN_network& network);
    // The inner pursued list from the own one.
    void MapPursuedFaults();
    // The copy's evidence from the own network's, then the inner unperformed
    // list rebuilt and the inner results emptied.
    void MapEvidence();
    int UpdateFaultBeliefsThroughCopy();
    int RankThroughCopy();

    double ReadAlphaProperty(const char* name, double defaultValue) const;

    ZUN_network* network_;
    std::unique_ptr<ZUN_diagSession> engine_;
    ZUN_intArray unperformed_;
    std::vector<ZUN_diagObservationRecord> results_;
    std::vector<std::pair<int, int>> faults_;
    ZUN_intArray pursued_;
    std::vector<double> resultData_;
    int singleFaultAlgorithm_ = kDefaultSingleFaultAlgorithm;
    int multiFaultAlgorithm_ = kDefaultMultiFaultAlgorithm;
    bool dSep_ = false;
    bool restoreAutoUpdate_ = false;
    bool hasEquations_ = false;
    // Declared in this order so that the inner network goes before its copy.
    std::unique_ptr<ZUN_network> copy_;
    std::unique_ptr<ZUN_diagNetwork> inner_;
};
