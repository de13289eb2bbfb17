// The information measures of diagnosis: entropy in bits of fault events.
#pragma once

#include "core/arrays.h"

class ZUN_doubleMatrix;

// -x log2(x) for x > 0, else 0; log2 taken as log10 times 3.321928094887362.
double ZUN_EntropyTerm(double x);
// The entropy of the events "the node is in outcome i" (i in outcomes) and
// "in none of them" under the beliefs.
double ZUN_FaultEntropy(const ZUN_doubleMatrix& beliefs, const ZUN_intArray& outcomes);
