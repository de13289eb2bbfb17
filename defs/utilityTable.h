// The definition of a utility node of an influence diagram: one utility for
// every combination of the parents' outcomes. The table has one dimension per
// parent, in parent order, and a last dimension of size 1; a node without
// parents has the single dimension [1]. The node has no outcomes of its own.
#pragma once

#include <memory>

#include "core/doubleMatrix.h"
#include "network/nodeDef.h"
#include "network/nodeDefVisitor.h"

class ZUN_utility : public ZUN_nodeDef {
public:
    // Shaped from the current parents, every utility 1.0.
    ZUN_utility(ZUN_network* network, int handle);
    // From a type change: the record's table with its last dimension cut down
    // to one state, else the default table.
    explicit ZUN_utility(const ZUN_nodeDefParts& parts);
    ZUN_utility(const ZUN_utility& other, ZUN_network* target);
    ~ZUN_utility() override;

    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue() const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord& record) const override;
    int GetType() const override { return ZUN_TABLE; }
    const char* GetTypeName() const override { return "TABLE"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitUtility(*this); }
    // A new parent repeats the utilities for each of its states (no renormalisation).
    int AddParent(int parent) override;
    // The utilities at the parent's state 0 survive.
    int RemoveParent(int parent) override;
    // The new parent state has utility 0.0 everywhere.
    int OnParentOutcomeAdded(int parent, int pos) override;
    int OnParentOutcomeRemoved(int parent, int pos) override;
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override;
    int ReorderParents(const ZUN_intArray& order) override;
    // True when some utility moves with the parent by more than tolerance
    // times the table's range.
    int DependsOnParent(int parentPos, bool& depends, double tolerance) override;
    // Every utility 1.0.
    int MakeUniform() override;
    // Every utility uniform in [0, 1).
    int Randomize(ZUN_random& generator) override;
    // Hands over (owned) a two-state table rating each parent configuration by
    // its normalised utility, for a chance node made from this one.
    int GetParts(ZUN_nodeDefParts& parts) override;
    const ZUN_doubleMatrix* GetTable() const override { return &table_; }
    ZUN_doubleMatrix* GetTable() override { return &table_; }

    using ZUN_nodeDef::GetDefinition;
    using ZUN_nodeDef::SetDefinition;

    double GetMinUtility() const;
    double GetMaxUtility() const;
    // Maps the utilities linearly onto [0, 1] (undefined-value markers kept);
    // a constant table becomes all 1.0.
    int NormalizeUtilities();

private:
    // Shapes the table from the parents' sizes and a last dimension of 1,
    // every entry 1.0; the single dimension [1] when the handle is not a node yet.
    void DefaultTable();

    ZUN_doubleMatrix table_;
};
