/*
 * Evaluates one decision row of a MAU definition. With an expression table, the row's cell is a
 * private clone: the attribute values are bound into it by id and it is evaluated. Without one,
 * the row's weights are multiplied by the attribute values and summed. The weights and the
 * expression table are read through pointers, while the cells are owned copies.
 */
#include "defs/mauRowValue.h"

#include "expr/expression.h"
#include "expr/visitors.h"

ZUN_mauRowValue::ZUN_mauRowValue(const ZUN_mau& definition, int decisionCount)
    : weights_(definition.GetTable()), expressions_(definition.GetExpressionTable()) {
    if (expressions_ != nullptr) {
        for (int i = 0; i < expressions_->GetCellCount(); ++i) {
            const ZUN_expression* cell = expressions_->GetCell(i);
            cells_.emplace_back(cell != nullptr ? cell->Clone() : nullptr);
        }
    }
    const int dimensions = weights_->GetNumberOfDimensions();
    // An attribute dimension exists only when the weights have more dimensions than there are
    // decision parents. For weights [2 choices][3 attributes], the strides are [3,1], so
    // attributeStride_ is 1.
    if (dimensions > decisionCount) attributeStride_ = weights_->GetStrides()[dimensions - 1];
}

ZUN_mauRowValue::~ZUN_mauRowValue() = default;
ZUN_mauRowValue::ZUN_mauRowValue(ZUN_mauRowValue&&) noexcept = default;
ZUN_mauRowValue& ZUN_mauRowValue::operator=(ZUN_mauRowValue&&) noexcept = default;

const ZUN_intArray& ZUN_mauRowValue::RowStrides() const {
    return expressions_ != nullptr ? expressions_->GetStrides() : weights_->GetStrides();
}

// The caller builds row from RowStrides. In that [2][3] weight example, choice 1 gives row 3 and
// attribute i reads weight 3+i. With expressions, row instead indexes the cloned cells, whose
// strides come from the expression table.
double ZUN_mauRowValue::At(int row, const std::vector<std::string>& ids, const std::vector<double>& values) {
    if (expressions_ != nullptr) {
        ZUN_expression* cell = cells_[static_cast<size_t>(row)].get();
        if (cell == nullptr) return 0.0;
        for (size_t i = 0; i < values.size(); ++i) SetVariableValue(*cell, ids[i], values[i]);
        return EvaluateArgument(cell, nullptr);
    }
    if (attributeStride_ == 0) return 0.0;
    double result = 0.0;
    for (size_t i = 0; i < values.size(); ++i)
        result += (*weights_)[row + static_cast<int>(i) * attributeStride_] * values[i];
    return result;
}
