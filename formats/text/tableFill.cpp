/*
 * Checks a table a reader has filled entry by entry and puts back the copy saved before the fill
 * when the values break the definition's rule or the fill was cut short.
 */
#include "formats/text/tableFill.h"

#include "core/doubleMatrix.h"
#include "network/nodeDef.h"
#include "network/tableValues.h"

int KeepTableIfValid(ZUN_nodeDef& definition, const ZUN_doubleMatrix& saved) {
    ZUN_doubleMatrix* table = nullptr;
    // A definition with no table, or one whose lookup fails, counts as valid and returns 0.
    if (definition.GetDefinitionMatrix(table) != 0 || table == nullptr) return 0;
    const int status = CheckTableValues(definition, table->GetItems(), table->GetSize());
    if (status != 0) *table = saved;
    return status;
}

bool KeepTableUnlessFilledWhole(ZUN_nodeDef& definition, const ZUN_doubleMatrix& saved, bool cutShort) {
    const bool refused = KeepTableIfValid(definition, saved) != 0;
    ZUN_doubleMatrix* table = nullptr;
    definition.GetDefinitionMatrix(table);
    const bool restored = cutShort && table != nullptr;  // a decision has no table to keep
    if (restored) *table = saved;
    return refused || restored;
}
