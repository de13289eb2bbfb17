// Tables that a text reader fills in place, entry by entry: once filled they
// must obey the value rule of their definition (network/tableValues.h), as a
// table set whole does.
#pragma once

class ZUN_doubleMatrix;
class ZUN_nodeDef;

// 0 when the definition's table obeys its value rule. Else the table gets
// back the entries it had before (saved) and the refusal is logged, naming the
// first entry refused; -2.
int KeepTableIfValid(ZUN_nodeDef& definition, const ZUN_doubleMatrix& saved);
