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

// Ends a block that filled the definition's table entry by entry: the table
// gets back the entries it had (saved) when they break the value rule (the
// refusal logged, as above) or when the block was cut short by an entry it
// could not read. True when the table was given back.
bool KeepTableUnlessFilledWhole(ZUN_nodeDef& definition, const ZUN_doubleMatrix& saved, bool cutShort);
