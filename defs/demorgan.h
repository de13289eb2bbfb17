// The DeMorgan definition: a two-outcome node whose two-outcome parents are
// typed causes, barriers, inhibitors or requirements, each with one weight in
// [0, 1]. Starting from a prior belief in True, the promoting parents that act
// raise it, then the inhibiting parents that act lower it.
#pragma once

#include <memory>

#include "core/arrays.h"
#include "defs/qualDef.h"
#include "network/nodeDefVisitor.h"

// Parent type codes: which outcome makes the parent act, and how.
constexpr int ZUN_DEMORGAN_INHIBITOR = 0;    // acts in its first outcome, inhibiting
constexpr int ZUN_DEMORGAN_REQUIREMENT = 1;  // acts in any other outcome, inhibiting
constexpr int ZUN_DEMORGAN_CAUSE = 2;        // acts in its first outcome, promoting
constexpr int ZUN_DEMORGAN_BARRIER = 3;      // acts in any other outcome, promoting

class ZUN_demorgan : public ZUN_qualDef {
public:
    // No parents yet: empty arrays, prior belief 0.5.
    ZUN_demorgan(ZUN_network* network, int handle);
    // From a type change: every current parent a cause of weight 0.0, prior 0.5.
    explicit ZUN_demorgan(const ZUN_nodeDefParts& parts);
    ZUN_demorgan(const ZUN_demorgan& other, ZUN_network* target);
    ~ZUN_demorgan() override;

    // ---- Definition slots ----
    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_DEMORGAN; }
    const char* GetTypeName() const override { return "DEMORGAN"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitDemorgan(*this); }
    // A new parent is a cause of weight 0.0, at its position.
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    // order[i] is the old position of the parent now at i; ZUN_OUT_OF_RANGE unless it is a
    // permutation of the parent count.
    int ReorderParents(const ZUN_intArray& order) override;
    // The lazy part, then the types, weights and prior belief (DeMorgan targets).
    int CopyParameters(ZUN_nodeDef& target) const override;
    double GetCellProbability(const ZUN_intArray& coordinates) const override;

    // ---- Parameters ----
    // ZUN_INVALID_VALUE outside [0, 1].
    int SetPriorBelief(double prior);
    double GetPriorBelief() const { return priorBelief_; }
    // ZUN_OUT_OF_RANGE for a bad position, ZUN_INVALID_VALUE outside [0, 1].
    int SetParentWeight(int parentIndex, double weight);
    // -1.0 for a bad position.
    double GetParentWeight(int parentIndex) const;
    // ZUN_OUT_OF_RANGE for a bad position; any code is stored (unknown codes have no effect).
    int SetParentType(int parentIndex, int type);
    // -1 for a bad position.
    int GetParentType(int parentIndex) const;
    // ZUN_OUT_OF_RANGE when the size differs; no range check.
    int SetParentWeights(const ZUN_doubleArray& weights);
    int SetParentTypes(const ZUN_intArray& types);
    const ZUN_doubleArray& GetParentWeights() const { return weights_; }
    const ZUN_intArray& GetParentTypes() const { return types_; }

    // ---- The same on the temporal definition of a plate node ----
    // order is the temporal order, k indexes the node's temporal parents of
    // that order. Get forms: -1 (-1.0) without a definition or for a position
    // beyond the arrays, the negative position when the parent is not found.
    // Set forms: ZUN_GENERAL_ERROR without a definition, the negative position, ZUN_OUT_OF_RANGE for a
    // position beyond the arrays, ZUN_INVALID_VALUE for a weight outside [0, 1].
    int GetTemporalParentType(int order, int k) const;
    int SetTemporalParentType(int order, int k, int type);
    double GetTemporalParentWeight(int order, int k) const;
    int SetTemporalParentWeight(int order, int k, double weight);

private:
    // The temporal definition of that order when it is a DeMorgan one, else null.
    ZUN_demorgan* FindTemporalDemorgan(int order) const;
    // Position in the temporal definition of the k-th temporal parent of that
    // order; -1 when k is out of range or the parent is not found.
    int FindTemporalParent(int order, int k) const;

    ZUN_intArray types_;
    ZUN_doubleArray weights_;
    double priorBelief_ = 0.5;
};
