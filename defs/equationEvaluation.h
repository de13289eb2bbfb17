// The value of an equation node: the samples drawn for it by belief updating
// and their statistics, or, when the node is discretised, one probability per
// interval of its discretisation.
//
// Only the interface that other parts of the system read is declared here; the
// equation definition that creates such values is not in the engine yet (the
// factory refuses type code 4 with -51), so no object of this class exists.
// When it lands, it fills these declarations.
#pragma once

#include <vector>

#include "core/arrays.h"
#include "network/nodeVal.h"

class ZUN_equationEvaluation : public ZUN_nodeVal {
public:
    using ZUN_nodeVal::ZUN_nodeVal;

    // Whether the value is a distribution over the discretisation intervals.
    virtual bool IsDiscretized() const = 0;
    // One probability per interval; meaningful when discretised.
    virtual const ZUN_doubleArray& GetDiscretizedDistribution() const = 0;
    virtual const std::vector<double>& GetSamples() const = 0;
    // Statistics of the samples, computed on first use.
    virtual double GetSampleMean() const = 0;
    virtual double GetSampleStdDev() const = 0;
    virtual void GetStats(double& mean, double& deviation, double& minimum, double& maximum) const = 0;
    // -4 when the value is not valid or discretised, -2 when low >= high, -3
    // when binCount < 2; else counts of the finite samples per bin.
    virtual int GetHistogram(int binCount, std::vector<int>& counts, double low, double high) const = 0;
};
