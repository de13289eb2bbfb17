// The data check shared by the structure learners that count discrete
// families (Bayesian Search, TAN): at least 3 records and 2 variables, every
// variable discrete, complete and not constant.
#pragma once

class ZUN_dataset;
class ZUN_logger;

// 0 when the data qualify; otherwise ZUN_GENERAL_ERROR, logged as
// "<learner>: <reason>", naming the variable when one is at fault.
int CheckDiscreteLearningData(ZUN_logger& log, const ZUN_dataset& data, const char* learner);
