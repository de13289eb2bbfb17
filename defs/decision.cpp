// The decision definition: choices only, informational parent arcs.
#include "defs/decision.h"

#include "core/status.h"
#include "defs/discreteValues.h"
#include "network/network.h"

ZUN_decision::ZUN_decision(ZUN_network* network, int handle)
    : ZUN_discDef(network, handle, MakeDefaultIds("Choice")) {}

ZUN_decision::ZUN_decision(const ZUN_nodeDefParts& parts) : ZUN_discDef(parts) {}

ZUN_decision::ZUN_decision(const ZUN_decision& other, ZUN_network* target) : ZUN_discDef(other, target) {}

ZUN_decision::~ZUN_decision() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_decision::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_decision>(*this, target);
}

std::unique_ptr<ZUN_nodeVal> ZUN_decision::CreateValue() const {
    // A decision's values are a policy over its choices, not a distribution.
    return std::make_unique<ZUN_policyValues>(GetNetwork(), GetHandle());
}

std::unique_ptr<ZUN_nodeVal> ZUN_decision::CreateValue(const ZUN_evidenceRecord& record) const {
    return std::make_unique<ZUN_policyValues>(record, *this);
}

// A decision keeps no table over its parents, so parent edits change nothing and succeed.
int ZUN_decision::AddParent(int) { return 0; }
int ZUN_decision::RemoveParent(int) { return 0; }
int ZUN_decision::OnParentOutcomeAdded(int, int) { return 0; }
int ZUN_decision::OnParentOutcomeRemoved(int, int) { return 0; }
int ZUN_decision::OnParentOutcomesReordered(int, const ZUN_intArray&) { return 0; }
// Unlike the other parent edits, reordering the parents is refused.
int ZUN_decision::ReorderParents(const ZUN_intArray&) { return ZUN_WRONG_NODE_TYPE; }

int ZUN_decision::GetParts(ZUN_nodeDefParts& parts) {
    // A copy: every removal shortens the node's own list.
    const ZUN_intArray parents = GetParents();
    // Arcs are removed last to first while the copy keeps each handle valid. When the discrete
    // parts are gathered, no normal-layer parent is left.
    for (int i = parents.GetSize() - 1; i >= 0; --i)
        GetNetwork()->RemoveArc(parents[i], GetHandle(), ZUN_network::ARC_LAYER_NORMAL);
    return ZUN_discDef::GetParts(parts);
}
