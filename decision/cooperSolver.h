// Policy evaluation of an influence diagram (Cooper's algorithm). A private
// working copy of the network turns decisions into chance nodes and every
// utility node into a two-outcome chance node whose first outcome has the
// normalised utility as probability; one belief update per scenario (every
// combination of outcomes of the informational nodes that matter) gives the
// beliefs, expected utilities and policy values written into the user's
// network, each indexed by the informational nodes its value depends on.
//
// Multi-attribute utility nodes leave the working copy once the indexing is
// known; their values are combined from their parents' afterwards. Several
// childless utility nodes are summed by a temporary multi-attribute utility
// node, deleted again before Solve returns. Built on the stack for one solve.
#pragma once

#include "core/arrays.h"
#include "network/network.h"

class ZUN_doubleMatrix;

class ZUN_CooperSolver {
public:
    ZUN_CooperSolver() = default;
    ZUN_CooperSolver(const ZUN_CooperSolver&) = delete;
    ZUN_CooperSolver& operator=(const ZUN_CooperSolver&) = delete;
    // Removes a temporary overall utility node still in the user's network.
    virtual ~ZUN_CooperSolver();

    // 0, or a negative status with its message logged.
    int Solve(ZUN_network& network);

protected:
    // Hooks for derived solvers; kind is 0 for the update at a complete
    // scenario and 1 for the update that closes a chance level.
    virtual void OnWorkingCopyConverted() {}
    virtual void BeforeWorkingUpdate(int /*kind*/) {}
    virtual void AfterWorkingUpdate(int /*kind*/) {}

private:
    // The steps of Solve, in order.
    int ChooseOverallUtility();
    void CollectInformationalNodes();
    void AssumeTemporalOrder();
    void PrepareWorkingCopy();
    void FindIndexingParents();
    void RemoveWorkingMauNodes();
    int ConvertWorkingCopy();
    int Enumerate(int level);
    void StoreResults(int h);
    void StoreResultsAfterScenario();
    void RescaleExpectedUtilities();
    // 0, or the failing status of a combination.
    int CombineMauValues();
    void ComputePolicyValues();
    void MarkResultsValid();

    // Relevance probing of X's value against informational node d.
    void Probe(int x, int d, ZUN_intArray& used);
    // Whether withdrawing d's evidence invalidates x's working value (no
    // indexing parent is recorded).
    bool Reaches(int x, int d);
    // Adds to the overall utility's indexing parents every informational node
    // that a later informational chance node among them depends on, until
    // none is added; each added node gets evidence 0 and counts as used.
    void CloseOverallIndexing(ZUN_intArray& overallParents, ZUN_intArray& used);
    // Clears X's value in the user's network.
    void ClearUserValue(int x);
    // Shapes X's value table in the user's network (one dimension per
    // indexing parent, then X's own) and fills it with the undefined marker.
    void FillWithMarker(int x);
    bool IsIndexingParentOfOverall(int h) const;
    bool IsDecisionNode(int h) const;
    int OwnSize(int h) const;
    int RunWorkingUpdate(int kind);
    void LogSkippedScenario();

    ZUN_network* network_ = nullptr;
    ZUN_network working_;
    ZUN_intArray utilities_;
    ZUN_intArray scenarioNodes_;
    ZUN_intArray scenario_;
    ZUN_intArray informational_;
    int overallUtility_ = -1;
    bool overallIsTemporary_ = false;
    bool evaluatePolicies_ = true;
    ZUN_intArray assumedOrder_;
};
