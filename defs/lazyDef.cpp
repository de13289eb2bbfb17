// The CPT cache of the canonical definitions.
#include "defs/lazyDef.h"

ZUN_lazyDef::ZUN_lazyDef(ZUN_network* network, int handle, const ZUN_idArray* ids)
    : ZUN_discDef(network, handle, ids != nullptr ? *ids : MakeDefaultIds("State")) {}

ZUN_lazyDef::ZUN_lazyDef(const ZUN_nodeDefParts& parts) : ZUN_discDef(parts) {}

ZUN_lazyDef::ZUN_lazyDef(const ZUN_lazyDef& other, ZUN_network* target)
    : ZUN_discDef(other, target), cpt_(other.cpt_), cptValid_(other.cptValid_) {}

ZUN_lazyDef::~ZUN_lazyDef() = default;

void ZUN_lazyDef::EnsureBuilt() {
    if (cptValid_ != 0) return;
    // The flag is set whatever the computation reports: a definition whose
    // parameters cannot be expanded keeps its last CPT instead of retrying on
    // every read.
    ComputeCpt();
    cptValid_ = 1;
}

const ZUN_doubleMatrix* ZUN_lazyDef::GetDefinition() {
    EnsureBuilt();
    return &cpt_;
}

int ZUN_lazyDef::GetParts(ZUN_nodeDefParts& parts) {
    ZUN_discDef::GetParts(parts);
    EnsureBuilt();
    parts.LendTable(&cpt_);
    return 0;
}

int ZUN_lazyDef::CopyParameters(ZUN_nodeDef& target) const {
    auto* lazy = dynamic_cast<ZUN_lazyDef*>(&target);
    if (lazy == nullptr || lazy == this) return 0;
    lazy->cptValid_ = cptValid_;
    lazy->cpt_ = cpt_;
    return 0;
}
