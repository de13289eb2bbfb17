// The base of the qualitative canonical definitions (CAST, DeMorgan): two-state
// nodes with the fixed outcomes True and False whose parents are two-state
// nodes as well. The derived class gives the probability of True for one
// parent configuration; this base lays those out as the cached CPT, each
// column (p, 1 - p). The parameters, not a table, are what gets edited, so
// the table slots answer null and the outcome list cannot be changed.
#pragma once

#include "core/arrays.h"
#include "core/stringArrays.h"
#include "defs/lazyDef.h"

class ZUN_qualDef : public ZUN_lazyDef {
public:
    // Outcomes True and False.
    ZUN_qualDef(ZUN_network* network, int handle);
    // From a type change: the record's outcome ids (State0 and State1 when it
    // has none), fixed from then on.
    explicit ZUN_qualDef(const ZUN_nodeDefParts& parts);
    ZUN_qualDef(const ZUN_qualDef& other, ZUN_network* target);
    ~ZUN_qualDef() override;

    // The shared ids True, False of every qualitative definition.
    static const ZUN_idArray& DefaultOutcomeIds();
    // Whether a qualitative definition can be built from the record: its
    // outcome ids, when it carries any, are exactly two (the CPT of a
    // qualitative node has two states in every dimension).
    static bool CanBuildFromParts(const ZUN_nodeDefParts& parts);

    // ---- Definition slots ----
    const ZUN_doubleMatrix* GetTable() const override { return nullptr; }
    ZUN_doubleMatrix* GetTable() override { return nullptr; }
    bool IsOutcomeSetFixed() const override { return true; }
    int SetDefaultParameters() override { return 0; }
    // One column per parent configuration: (p, 1 - p), p from GetCellProbability.
    int ComputeCpt() override;

    // ---- Slot added here ----
    // Probability of True for the parent configuration in the cell's
    // coordinates (one per parent in parent order, then the own outcome).
    virtual double GetCellProbability(const ZUN_intArray& coordinates) const = 0;

    // The parent's position in the parent list (its negative status when
    // absent); a found parent marks the CPT stale.
    int OnParentChanged(int parent);

protected:
    // Parent count of the node, 0 while the handle is not a node of the network.
    int CurrentParentCount() const;
};
