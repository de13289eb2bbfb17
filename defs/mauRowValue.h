// The value of one row of a multi-attribute utility node's definition (one
// combination of its decision parents' choices) at given attribute values:
// the row's expression with the attributes bound by id, or the weighted sum
// of the attributes by the row's weights.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "defs/mau.h"

class ZUN_expression;

class ZUN_mauRowValue {
public:
    // decisionCount: the node's decision parents, the leading dimensions of
    // its weights. Keeps private copies of the expression cells, which
    // evaluation binds; the definition must outlive this object.
    ZUN_mauRowValue(const ZUN_mau& definition, int decisionCount);
    ~ZUN_mauRowValue();
    ZUN_mauRowValue(ZUN_mauRowValue&&) noexcept;
    ZUN_mauRowValue& operator=(ZUN_mauRowValue&&) noexcept;

    // How far one step of each decision parent moves the row.
    const ZUN_intArray& RowStrides() const;
    // 0.0 for a row without an expression, and for weights without an
    // attribute dimension. values[i] is the value of the attribute ids[i].
    double At(int row, const std::vector<std::string>& ids, const std::vector<double>& values);

private:
    const ZUN_doubleMatrix* weights_;
    const ZUN_mauExpressionTable* expressions_;
    std::vector<std::unique_ptr<ZUN_expression>> cells_;
    // Step between attributes within a weight row; 0 without that dimension.
    int attributeStride_ = 0;
};
