// ZUN_partialCorrelationCache: the partial correlations r(x, y | Z) of the
// columns of an all-continuous data set, for PC's Fisher z test. The Pearson
// matrix is computed once; partial correlations follow the recursive formula
// on the largest conditioning variable, and every value computed is kept,
// under (x, y) only, until the kept values' estimated bytes pass the limit,
// when all of them are dropped.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class ZUN_dataset;

class ZUN_partialCorrelationCache {
public:
    // With any discrete variable only the variable and record counts are
    // set: the object must not be queried.
    explicit ZUN_partialCorrelationCache(const ZUN_dataset& data);

    // Z ascending, without x and y.
    double GetPartialCorrelation(int x, int y, const std::vector<int>& z);
    int GetNumberOfVariables() const { return variableCount_; }
    int GetNumberOfRecords() const { return recordCount_; }
    // The kept values' estimated bytes in units of 256 KiB.
    std::uint64_t GetCacheSize() const { return sizeCounter_ >> 18; }
    // Drops every kept value; the correlation matrix stays.
    void Clear();

    // In units of 256 KiB; the owner may overwrite it.
    std::uint64_t sizeLimit = 2048;

private:
    using ValueMap = std::map<std::vector<int>, double>;

    void Store(int x, int y, const std::vector<int>& z, double r);

    int variableCount_ = 0;
    int recordCount_ = 0;
    std::vector<std::vector<double>> correlation_;
    std::vector<std::vector<ValueMap>> values_;
    std::uint64_t sizeCounter_ = 0;
};
