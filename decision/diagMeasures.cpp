/*
 * Computes entropies in bits. A fault entropy adds one term per listed outcome and one for the
 * remaining mass, so outcomes beyond the beliefs count as 0.
 */
#include "decision/diagMeasures.h"

#include <cmath>

#include "core/doubleMatrix.h"

double ZUN_EntropyTerm(double x) { return x > 0.0 ? std::log10(x) * -3.321928094887362 * x : 0.0; }

double ZUN_FaultEntropy(const ZUN_doubleMatrix& beliefs, const ZUN_intArray& outcomes) {
    double entropy = 0.0, sum = 0.0;
    for (int i : outcomes) {
        const double p = i < beliefs.GetSize() ? beliefs[i] : 0.0;
        entropy += ZUN_EntropyTerm(p);
        sum += p;
    }
    return entropy + ZUN_EntropyTerm(1.0 - sum);
}
