/*
 * Checks that a data set suits a learner that counts discrete families. It stops at the first
 * failure, logs it and returns the logger's result. The tests run in a fixed order: record count,
 * variable count, then each column in turn.
 */
#include "learning/structure/discreteDataCheck.h"

#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "learning/data/dataset.h"

int CheckDiscreteLearningData(ZUN_logger& log, const ZUN_dataset& data, const char* learner) {
    const std::string prefix = std::string(learner) + ": ";
    if (data.GetNumberOfVisibleRecords() < 3)
        return log.LogError(ZUN_GENERAL_ERROR, (prefix + "too few data points (at least 3 needed)\n").c_str(), nullptr);
    if (data.GetNumberOfVariables() < 2)
        return log.LogError(ZUN_GENERAL_ERROR, (prefix + "too few variables (at least 2 needed)\n").c_str(), nullptr);
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        // Each column is tested for missing values, then for being continuous, then for being
        // constant. A column that is both continuous and incomplete is therefore reported for its
        // missing values, and the scan ends at the first faulty column.
        const char* message = data.HasMissingValues(v) ? "missing values not allowed"
                              : !data.IsDiscrete(v)    ? "continous variables not allowed"
                              : data.IsConstant(v)     ? "constant values not allowed"
                                                       : nullptr;
        if (message) {
            // The column's id is added so the log names the variable, for example "<learner>:
            // constant values not allowed; variable: <id>".
            const std::string text = prefix + message + "; variable: " + data.GetVariableId(v);
            return log.LogError(ZUN_GENERAL_ERROR, text.c_str(), nullptr);
        }
    }
    return ZUN_OK;
}
