// The values of utility nodes: expected utilities instead of beliefs. The
// matrix has one dimension per indexing node (the decisions and other nodes
// the utilities are indexed by); an unindexed value is the single dimension
// [1]. Neither class accepts evidence. The influence-diagram solvers fill them.
#pragma once

#include <memory>

#include "core/doubleMatrix.h"
#include "network/nodeVal.h"

// What the values of utility-table and multi-attribute utility nodes share:
// the matrix of expected utilities, made and cleared to the single entry of an
// unindexed value, and no evidence.
class ZUN_utilityValue : public ZUN_nodeVal {
public:
    ZUN_utilityValue(ZUN_network* network, int handle);
    // There is no evidence to restore: the same as a fresh value.
    explicit ZUN_utilityValue(const ZUN_evidenceRecord& record);
    ZUN_utilityValue(const ZUN_utilityValue& other, ZUN_network* target);
    ~ZUN_utilityValue() override;

    // The base's clearing, then the matrix is the single dimension [1] again.
    int ClearValue() override;
    const ZUN_doubleMatrix* GetMatrix() const override { return &matrix_; }
    ZUN_doubleMatrix* GetMatrix() override { return &matrix_; }
    // Writes nothing: a utility carries no evidence.
    int GetEvidenceRecord(ZUN_evidenceRecord& record) const override;

protected:
    ZUN_doubleMatrix& Matrix() { return matrix_; }
    const ZUN_doubleMatrix& Matrix() const { return matrix_; }

private:
    ZUN_doubleMatrix matrix_;
};

// Value of a utility-table node.
class ZUN_expectedUtility : public ZUN_utilityValue {
public:
    using ZUN_utilityValue::ZUN_utilityValue;

    std::unique_ptr<ZUN_nodeVal> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_EXPECTEDUTILITY; }

    double GetMinimum() const;
    double GetMaximum() const;
    // Maps the entries linearly from [lo, hi] onto [low, high], lo and hi being
    // the matrix's extremes widened to include a and b when a differs from b.
    // Undefined-value markers stay; a constant range makes every entry high.
    int Rescale(double a, double b, double low, double high);
};

// Value of a multi-attribute utility node, whose expected utilities are
// combined from those of its utility parents.
class ZUN_mauExpectedUtility : public ZUN_utilityValue {
public:
    using ZUN_utilityValue::ZUN_utilityValue;

    std::unique_ptr<ZUN_nodeVal> Clone(ZUN_network* target) const override;
    int GetType() const override { return ZUN_MAUEXPECTEDUTILITY; }

    // The expected utilities from those of the node's attribute parents, at
    // every coordinate of the value: each parent is read where its own
    // indexing nodes take the coordinate's states, and the definition's row is
    // chosen by the decision parents' states (the coordinate's, or the chosen
    // decision's evidence for a decision the value is not indexed by). A
    // weighted sum, or the row's expression over the parents' ids; the
    // undefined-value marker when a parent's entry is the marker. 0; ZUN_OUT_OF_RANGE, the
    // value unchanged, when a parent is indexed by a node this value is not
    // indexed by (there is no state to read it at) or a shape does not fit;
    // ZUN_WRONG_NODE_TYPE when the node is not a MAU node.
    int Combine();
};
