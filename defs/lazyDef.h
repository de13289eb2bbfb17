// The base of the canonical definitions (noisy-MAX, noisy-adder, CAST,
// DeMorgan): they are edited through a few parameters, while inference reads a
// full CPT. The CPT is kept here as a cache that the derived class fills from
// its parameters on demand; every parameter or parent change marks it stale.
#pragma once

#include "core/doubleMatrix.h"
#include "core/stringArrays.h"
#include "defs/discDef.h"

class ZUN_lazyDef : public ZUN_discDef {
public:
    // The given outcome ids, or State0 and State1 when ids is null; an empty,
    // stale cache.
    ZUN_lazyDef(ZUN_network* network, int handle, const ZUN_idArray* ids);
    // From a type change: the discrete parts of the record, an empty stale cache.
    explicit ZUN_lazyDef(const ZUN_nodeDefParts& parts);
    // Copies the cache and its valid flag.
    ZUN_lazyDef(const ZUN_lazyDef& other, ZUN_network* target);
    ~ZUN_lazyDef() override;

    // The CPT, computed from the parameters first when it is stale.
    const ZUN_doubleMatrix* GetDefinition() override;
    using ZUN_nodeDef::GetDefinition;
    // The discrete parts and the up-to-date CPT as the record's table, so a
    // canonical node converted to a CPT keeps its probabilities.
    int GetParts(ZUN_nodeDefParts& parts) override;
    // Target's cache and valid flag become copies of this one's (lazy targets only).
    int CopyParameters(ZUN_nodeDef& target) const override;

    // Fills the cache from the parameters.
    virtual int ComputeCpt() = 0;

    // Computes the CPT when it is stale.
    void EnsureBuilt();
    bool IsCptValid() const { return cptValid_ != 0; }

protected:
    void InvalidateCpt() { cptValid_ = 0; }
    ZUN_doubleMatrix& Cpt() { return cpt_; }
    const ZUN_doubleMatrix& Cpt() const { return cpt_; }

private:
    ZUN_doubleMatrix cpt_;
    int cptValid_ = 0;
};
