// Naive Bayes: the class variable becomes the one parent of every other
// variable; the tables are counted from complete data, and learned by EM
// from uniform start tables when any cell is missing.
#pragma once

#include <string>

class ZUN_dataset;
class ZUN_network;
class ZUN_progress;

class ZUN_naiveBayes {
public:
    std::string classVariableId;

    // 0; ZUN_GENERAL_ERROR for a failed data check or continuous data (no node is made);
    // ZUN_OUT_OF_RANGE for a class id the data set lacks or whose node id had to be
    // repaired; or the matching's, the counting's or EM's status. The
    // caller's data set is not changed: the learner works on a copy.
    int Learn(const ZUN_dataset& data, ZUN_network& net, ZUN_progress* progress, double* logLikelihood) const;
    // 0, or ZUN_GENERAL_ERROR after logging the first failing check.
    int CheckData(ZUN_network& net, const ZUN_dataset& data) const;
};
