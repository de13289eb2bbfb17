// The definition of a deterministic discrete node: for every combination of
// parent outcomes exactly one outcome of the node holds, its resulting state.
// It is a CPT whose columns hold 1.0 at the resulting state and 0.0 elsewhere,
// and it keeps every table reaction of the CPT.
#pragma once

#include <memory>

#include "core/arrays.h"
#include "core/stringArrays.h"
#include "defs/cpt.h"
#include "network/nodeDefVisitor.h"

class ZUN_truthTable : public ZUN_cpt {
public:
    // As a CPT, then deterministic: the first outcome in every column.
    ZUN_truthTable(ZUN_network* network, int handle);
    // From a type change: as a CPT, then each column keeps only its most
    // probable outcome (the first of equal largest entries).
    explicit ZUN_truthTable(const ZUN_nodeDefParts& parts);
    ZUN_truthTable(const ZUN_truthTable& other, ZUN_network* target);
    ~ZUN_truthTable() override;

    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_TRUTHTABLE; }
    const char* GetTypeName() const override { return "TRUTHTABLE"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitTruthTable(*this); }
    // A truth table has no uniform form: ZUN_WRONG_NODE_TYPE.
    int MakeUniform() override;
    // A random resulting state per column; no propagation is requested.
    int Randomize(ZUN_random& generator) override;
    // The current shape with the first outcome in every column.
    int SetDefaultParameters() override;

    // Appends, per column in table order, the first outcome holding exactly
    // 1.0, or 0 for a column without one. Returns 0.
    int GetResultingStates(ZUN_intArray& out) const;
    // The same states as outcome ids, appended in column order. Returns 0.
    int GetResultingStateIds(ZUN_stringArray& out) const;
    // One state per column: ZUN_INVALID_VALUE for a wrong count, ZUN_OUT_OF_RANGE for a state outside the
    // outcomes (nothing changes then).
    int SetResultingStates(const ZUN_intArray& states);
    // The states given by outcome id; ZUN_OUT_OF_RANGE for an id that is not an outcome.
    int SetResultingStates(const ZUN_stringArray& ids);

    // The same on the plate node's temporal definition of that order; ZUN_WRONG_NODE_TYPE
    // when there is none.
    int GetTemporalResultingStates(int order, ZUN_intArray& out) const;
    int SetTemporalResultingStates(int order, const ZUN_intArray& states);

private:
    // Keeps in each column only the largest entry, as 1.0.
    void MakeDeterministic();
    // The truth table of the plate node for that order, null when none.
    ZUN_truthTable* FindTemporalTruthTable(int order) const;
};
