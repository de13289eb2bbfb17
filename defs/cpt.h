// The definition of a discrete chance node by a conditional probability table:
// one distribution over the node's outcomes for every combination of parent
// outcomes. The table has one dimension per parent, in parent order, and the
// node's own outcomes last.
#pragma once

#include <memory>
#include <vector>

#include "core/doubleMatrix.h"
#include "defs/discDef.h"
#include "network/nodeDefVisitor.h"

class ZUN_cpt : public ZUN_discDef {
public:
    // Outcomes State0, State1 and a uniform table over the current parents.
    ZUN_cpt(ZUN_network* network, int handle);
    // From a type change: the discrete parts, the record's table when present.
    explicit ZUN_cpt(const ZUN_nodeDefParts& parts);
    ZUN_cpt(const ZUN_cpt& other, ZUN_network* target);
    ~ZUN_cpt() override;

    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_CPT; }
    const char* GetTypeName() const override { return "CPT"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitCpt(*this); }
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    int OnParentOutcomeAdded(int parent, int pos) override;
    int OnParentOutcomeRemoved(int parent, int pos) override;
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override;
    int ReorderParents(const ZUN_intArray& order) override;
    int MakeUniform() override;
    int Randomize(ZUN_random& generator) override;
    int GetParts(ZUN_nodeDefParts& parts) override;
    const ZUN_doubleMatrix* GetTable() const override { return &table_; }
    ZUN_doubleMatrix* GetTable() override { return &table_; }
    int OnOutcomeInserted(int pos) override;
    int OnOutcomeRemoved(int pos) override;
    int OnOutcomesReordered(const ZUN_intArray& order) override;
    bool RemapOutcomeTable(const std::vector<int>& source) override;
    int SetDefaultParameters() override;

    using ZUN_nodeDef::GetDefinition;
    using ZUN_nodeDef::SetDefinition;

    // Tables of the plate node's temporal definitions.
    const ZUN_doubleMatrix* GetTemporalDefinition(int order) const;
    // ZUN_WRONG_NODE_TYPE without such a definition, ZUN_INVALID_VALUE when the shape or count differs.
    int SetTemporalDefinition(int order, const ZUN_doubleMatrix& values);
    int SetTemporalDefinition(int order, const ZUN_doubleArray& values);
    int SetTemporalDefinition(int order, const std::vector<double>& values);

    // The up-to-date table of the node's temporal definition of that order
    // (order >= 1); null when the node has none for that order.
    static const ZUN_doubleMatrix* GetNodeCpt(const ZUN_nodeDef& definition, int order);
    // ZUN_WRONG_NODE_TYPE when the node has no temporal definition of that order, ZUN_INVALID_VALUE when the
    // table's dimension sizes differ from the current ones; else it becomes
    // the definition's table; 0.
    static int SetNodeCpt(const ZUN_nodeDef& definition, int order, const ZUN_doubleMatrix& table);

private:
    // Shapes the table from the parents' sizes and the own count, every entry
    // 1 / own count; a single dimension when the handle is not a node yet.
    void UniformOrTableDistribution();

    ZUN_doubleMatrix table_;
};
