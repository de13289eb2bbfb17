// The definition of a decision node of an influence diagram: a list of choices
// and nothing else. Arcs from parents are informational (they say what is
// known when deciding) and carry no table, so every parent edit is accepted
// without work. Its value is a ZUN_policyValues filled by the
// influence-diagram solvers.
#pragma once

#include <memory>

#include "defs/discDef.h"
#include "network/nodeDefVisitor.h"

class ZUN_decision : public ZUN_discDef {
public:
    // Choices Choice0 and Choice1.
    ZUN_decision(ZUN_network* network, int handle);
    // From a type change: the discrete parts (State0, State1 when the record has no ids).
    explicit ZUN_decision(const ZUN_nodeDefParts& parts);
    ZUN_decision(const ZUN_decision& other, ZUN_network* target);
    ~ZUN_decision() override;

    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue() const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord& record) const override;
    int GetType() const override { return ZUN_LIST; }
    const char* GetTypeName() const override { return "LIST"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitDecision(*this); }
    // Informational arcs: accepted, nothing to change.
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    int OnParentOutcomeAdded(int parent, int pos) override;
    int OnParentOutcomeRemoved(int parent, int pos) override;
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override;
    int ReorderParents(const ZUN_intArray& order) override;
    // Removes every arc into the node (last parent first), then lends the
    // discrete parts: a decision changing its type loses its informational arcs.
    int GetParts(ZUN_nodeDefParts& parts) override;
    // A decision has no table.
    const ZUN_doubleMatrix* GetTable() const override { return nullptr; }
    ZUN_doubleMatrix* GetTable() override { return nullptr; }
    const char* GetDefaultOutcomePrefix() const override { return "Choice"; }
    int SetDefaultParameters() override { return 0; }
};
