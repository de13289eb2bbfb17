#include "formats/text/tableFill.h"

#include "core/doubleMatrix.h"
#include "network/nodeDef.h"
#include "network/tableValues.h"

int KeepTableIfValid(ZUN_nodeDef& definition, const ZUN_doubleMatrix& saved) {
    ZUN_doubleMatrix* table = nullptr;
    if (definition.GetDefinitionMatrix(table) != 0 || table == nullptr) return 0;
    const int status = CheckTableValues(definition, table->GetItems(), table->GetSize());
    if (status != 0) *table = saved;
    return status;
}
