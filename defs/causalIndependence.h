// Causal-independence definitions: a node whose table follows from one row of
// parameters per parent outcome and a leak row (noisy-MAX, noisy-adder).
//
// Only the interface that other parts of the system call on such definitions
// is declared here; the definitions themselves are not in the engine yet and
// the factory refuses their type codes (146, 274) with -51, so no object of
// these classes exists. When they land, they fill these declarations.
#pragma once

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "defs/discDef.h"

class ZUN_ciDef : public ZUN_discDef {
public:
    using ZUN_discDef::ZUN_discDef;

    // Outcome count of the parent at that position of the node's parent list.
    virtual int GetParentOutcomeCount(int parentIndex) const = 0;
    // The CPT computed from the parameters, brought up to date first.
    virtual const ZUN_doubleMatrix* GetCurrentTable() = 0;
};

class ZUN_noisyMAX : public ZUN_ciDef {
public:
    using ZUN_ciDef::ZUN_ciDef;

    // The strength order of the parent's outcomes.
    virtual const ZUN_intArray& GetParentOutcomeStrengths(int parentIndex) const = 0;
    // -2 when the length is not the parent's outcome count, -4 when it is not a
    // permutation of its outcome indices; else stores it and marks the CPT stale.
    virtual int SetParentOutcomeStrengths(int parentIndex, const ZUN_intArray& order) = 0;
    // The parameters in Henrion's form, shaped as the parameter table.
    virtual void GetHenrionProbabilities(ZUN_doubleMatrix& out) const = 0;
    // -2 when the shape is not that of the parameter table; else converts and stores.
    virtual int SetHenrionProbabilities(const ZUN_doubleMatrix& probabilities) = 0;
};
