// The CAST definition: a two-outcome node whose two-outcome parents each carry
// two causal strengths in [-1, 1], one for the parent's first outcome and one
// for its other outcome, together with a baseline probability of True.
// Positive strengths promote True, negative ones inhibit it; the promoting and
// inhibiting products are combined against the baseline cell by cell.
#pragma once

#include <memory>

#include "core/arrays.h"
#include "defs/qualDef.h"
#include "network/nodeDefVisitor.h"

class ZUN_cast : public ZUN_qualDef {
public:
    // No parents yet: empty weight arrays, baseline 0.5.
    ZUN_cast(ZUN_network* network, int handle);
    // From a type change: weight 0.0 for every current parent, baseline 0.5.
    explicit ZUN_cast(const ZUN_nodeDefParts& parts);
    ZUN_cast(const ZUN_cast& other, ZUN_network* target);
    ~ZUN_cast() override;

    // ---- Definition slots ----
    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_CAST; }
    const char* GetTypeName() const override { return "CAST"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitCast(*this); }
    // A new parent gets weight 0.0 in both arrays, at its position.
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    // order[i] is the old position of the parent now at i; ZUN_OUT_OF_RANGE unless it is a
    // permutation of the parent count.
    int ReorderParents(const ZUN_intArray& order) override;
    // The lazy part, then the weights and the baseline (CAST targets).
    int CopyParameters(ZUN_nodeDef& target) const override;
    double GetCellProbability(const ZUN_intArray& coordinates) const override;

    // ---- Parameters ----
    // ZUN_INVALID_VALUE outside [0, 1].
    int SetBaseline(double baseline);
    double GetBaseline() const { return baseline_; }
    // Sets the positive (parent in its first outcome) or negative weight of
    // parent i: ZUN_OUT_OF_RANGE for a bad position, ZUN_INVALID_VALUE outside [-1, 1].
    int SetWeight(int parentIndex, bool positive, double weight);
    // ZUN_OUT_OF_RANGE when the size differs from the parent count; no range check.
    int SetPositiveWeights(const ZUN_doubleArray& weights);
    int SetNegativeWeights(const ZUN_doubleArray& weights);
    const ZUN_doubleArray& GetPositiveWeights() const { return positiveWeights_; }
    const ZUN_doubleArray& GetNegativeWeights() const { return negativeWeights_; }

private:
    int SetWeights(ZUN_doubleArray& target, const ZUN_doubleArray& weights);

    ZUN_doubleArray positiveWeights_;
    ZUN_doubleArray negativeWeights_;
    double baseline_ = 0.5;
};
