// The noisy-MAX definition: every parent acts on the node through its own
// inhibition distribution and the effects combine by a maximum over the
// node's ordered outcomes (the last outcome is the distinguished one).
//
// Row k of parent i's block stands for the parent outcome S_i[k], S_i being the
// parent's strength order; the last row of every block (the parent's
// distinguished outcome) is fixed to the unit row (0, ..., 0, 1). With
// cumulative forms Q[j] = p[j] + ... + p[n-1], the CPT column of a parent
// configuration x has the cumulative form Q_leak[j] * prod_i Q_{i, x_i}[j].
#pragma once

#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "defs/ciDef.h"
#include "network/nodeDefVisitor.h"

class ZUN_noisyMAX : public ZUN_ciDef {
public:
    // The leak row alone and no strength orders.
    ZUN_noisyMAX(ZUN_network* network, int handle);
    // From a type change: identity strength orders, and the parameters fitted
    // to the record's CPT when it carries one of the node's shape.
    explicit ZUN_noisyMAX(const ZUN_nodeDefParts& parts);
    ZUN_noisyMAX(const ZUN_noisyMAX& other, ZUN_network* target);
    ~ZUN_noisyMAX() override;

    // ---- Definition slots ----
    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_NOISY_MAX; }
    const char* GetTypeName() const override { return "NOISY_MAX"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitNoisyMAX(*this); }
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    int OnParentOutcomeAdded(int parent, int pos) override;
    int OnParentOutcomeRemoved(int parent, int pos) override;
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override;
    int ReorderParents(const ZUN_intArray& order) override;
    // False when every row of the parent's block leaves the node in its last
    // outcome; epsilon is not used.
    int DependsOnParent(int parentPos, bool& depends, double epsilon) override;
    int CopyParameters(ZUN_nodeDef& target) const override;
    int ComputeCpt() override;
    void GetFreeParameterRows(std::vector<int>& rows) const override;
    void ImposeFixedParameters() override;

    // ---- Strength orders ----
    const ZUN_intArray& GetParentOutcomeStrengths(int parentIndex) const;
    // ZUN_OUT_OF_RANGE when the length differs from the parent's, ZUN_INVALID_VALUE when not a permutation;
    // the rows stay where they are, row k now standing for order[k].
    int SetParentOutcomeStrengths(int parentIndex, const ZUN_intArray& order);
    // For rows given in the parent's own outcome order: the block's rows move
    // so that new row k is old row order[k], then the order is applied.
    int SetParentOutcomeStrengths(int parentIndex, const std::vector<int>& order);
    // Stores the order without a change batch; ZUN_INVALID_VALUE unless it is a permutation of
    // the parent's current length.
    int StoreParentOutcomeStrengths(int parentIndex, const ZUN_intArray& order);
    int GetTemporalParentOutcomeStrengths(int order, std::vector<ZUN_intArray>& strengths) const;
    int SetTemporalParentOutcomeStrengths(int order, const std::vector<ZUN_intArray>& strengths);

    // ---- Henrion's form (the leak folded into every free parent row) ----
    void GetHenrionProbabilities(ZUN_doubleMatrix& out) const;
    // ZUN_OUT_OF_RANGE when the shape differs or a fixed row is not exactly (0, ..., 0, 1).
    int SetHenrionProbabilities(const ZUN_doubleMatrix& probabilities);
    // Henrion's form without the fixed rows, in row order.
    int SetCompactParameters(const std::vector<double>& values);
    void GetCompactParameters(ZUN_doubleArray& out) const;

    // ---- Checks of a candidate parameter matrix ----
    int CheckParameters(const ZUN_doubleMatrix& candidate, std::string& message, int& column, int& row) const;
    // Also checks that no free row exceeds the leak in cumulative form; on
    // that failure the candidate is left in cumulative form.
    int CheckHenrionParameters(ZUN_doubleMatrix& candidate, std::string& message, int& column, int& row,
                               bool& leak) const;

    // The CPT from parameters already in cumulative form, with the parents'
    // strength orders and block offsets; the CPT's parent dimensions come out
    // in the parents' own outcome order.
    static int BuildCptFromCumulative(const ZUN_doubleMatrix& cumulative, const std::vector<ZUN_intArray>& strengths,
                                      const std::vector<int>& offsets, ZUN_doubleMatrix& cpt);

private:
    // Block offsets from the lengths of the strength orders.
    std::vector<int> StrengthOffsets() const;
    // Whether the row is the last row of a parent block.
    bool IsFixedRow(int row) const;
    // Fits the parameters to the CPT by coordinate search with steps from
    // initialStep down to tolerance.
    void FitToCpt(const ZUN_doubleMatrix& target, double initialStep, double tolerance);
    double FitError(const ZUN_doubleMatrix& parameters, const ZUN_doubleMatrix& target,
                    const std::vector<int>& offsets, ZUN_doubleMatrix& work, ZUN_doubleMatrix& cpt) const;

    std::vector<ZUN_intArray> strengths_;
};
