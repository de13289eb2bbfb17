// The noisy-adder definition: every parent that is not in its distinguished
// outcome contributes its own distribution over the node's outcomes, and the
// contributions are combined either by a weighted average with the leak
// (function 0) or by a single-cause rule (function 1: the active parent's row
// when exactly one parent is active, the leak otherwise).
//
// Row k of parent i's block stands for the parent's own outcome k. The row of
// the parent's distinguished outcome d_i is fixed to the unit row at the node's
// distinguished outcome D; every other row and the leak are free.
#pragma once

#include <memory>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "defs/ciDef.h"
#include "network/nodeDefVisitor.h"

class ZUN_noisyAdder : public ZUN_ciDef {
public:
    // Combination functions.
    static constexpr int kWeightedAverage = 0;
    static constexpr int kSingleCause = 1;

    // The leak row alone, D the last outcome, the leak weight 1.0, function 0.
    ZUN_noisyAdder(ZUN_network* network, int handle);
    // From a type change: uniform parameters, every d_i and D at the last
    // outcome, every weight 1.0, function 0.
    explicit ZUN_noisyAdder(const ZUN_nodeDefParts& parts);
    ZUN_noisyAdder(const ZUN_noisyAdder& other, ZUN_network* target);
    ~ZUN_noisyAdder() override;

    // ---- Definition slots ----
    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_NOISY_ADDER; }
    const char* GetTypeName() const override { return "NOISY_ADDER"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitNoisyAdder(*this); }
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    int OnParentOutcomeAdded(int parent, int pos) override;
    int OnParentOutcomeRemoved(int parent, int pos) override;
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override;
    int ReorderParents(const ZUN_intArray& order) override;
    int CopyParameters(ZUN_nodeDef& target) const override;
    int OnOutcomeInserted(int pos) override;
    int OnOutcomeRemoved(int pos) override;
    int OnOutcomesReordered(const ZUN_intArray& order) override;
    int SetDefaultParameters() override;
    // Returns the function code, leaving the CPT as it was, for a code other
    // than 0 and 1.
    int ComputeCpt() override;
    void GetFreeParameterRows(std::vector<int>& rows) const override;
    void ImposeFixedParameters() override;

    // ---- Model fields ----
    int GetDistinguishedState() const { return distinguishedState_; }
    // ZUN_OUT_OF_RANGE outside the outcome range; moves the 1.0 of every distinguished row.
    int SetDistinguishedState(int state);
    // ZUN_OUT_OF_RANGE for a bad parent position.
    int GetParentDistinguishedState(int parentIndex) const;
    const ZUN_intArray& GetParentDistinguishedStates() const { return parentStates_; }
    // ZUN_OUT_OF_RANGE for a bad parent position or state; the new distinguished row becomes
    // the unit row at D, the previous one keeps its values as a free row.
    int SetParentDistinguishedState(int parentIndex, int state);
    // One weight per parent, then the leak weight.
    const ZUN_doubleArray& GetWeights() const { return weights_; }
    // NaN for a bad index.
    double GetWeight(int index) const;
    // index = parent count is the leak; ZUN_OUT_OF_RANGE for a bad index or w <= 0.
    int SetWeight(int index, double weight);
    int GetFunction() const { return function_; }
    // Not range-checked.
    int SetFunction(int function);

    // ---- The same fields of the temporal definition of an order (ZUN_WRONG_NODE_TYPE when
    // the node has none) ----
    int GetTemporalFunction(int order, int& function) const;
    int SetTemporalFunction(int order, int function);
    // D, or ZUN_WRONG_NODE_TYPE.
    int GetTemporalDistinguishedState(int order) const;
    int SetTemporalDistinguishedState(int order, int state);
    int GetTemporalWeights(int order, ZUN_doubleArray& weights, ZUN_intArray& parentStates) const;
    // ZUN_OUT_OF_RANGE unless the arrays have the temporal definition's lengths, every
    // weight is positive and every state non-negative.
    int SetTemporalWeights(int order, const ZUN_doubleArray& weights, const ZUN_intArray& parentStates);

private:
    int ParentCount() const { return parentStates_.GetSize(); }
    ZUN_noisyAdder* TemporalAdder(int order) const;

    int distinguishedState_ = 0;
    ZUN_intArray parentStates_;
    ZUN_doubleArray weights_;
    int function_ = kWeightedAverage;
};
