// Shared set-up of the PC suites: continuous data sets, patterns made from
// and read as cells, the learned pattern as arcs and its skeleton.
#pragma once

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "learning/data/dataset.h"
#include "learning/structure/pattern.h"
#include "support/pc_oracles.h"

namespace velom_test {

// Columns "V0", "V1", ... of float cells, NaN the missing marker.
inline ZUN_dataset ContinuousDataset(const std::vector<std::vector<double>>& records) {
    ZUN_dataset data;
    const size_t n = records.empty() ? 0 : records[0].size();
    for (size_t v = 0; v < n; ++v)
        data.AddFloatVariable("V" + std::to_string(v), std::numeric_limits<float>::quiet_NaN());
    data.SetNumberOfRecords(static_cast<int>(records.size()));
    for (size_t r = 0; r < records.size(); ++r)
        for (size_t v = 0; v < n; ++v)
            data.SetFloatValue(static_cast<int>(v), static_cast<int>(r), static_cast<float>(records[r][v]));
    return data;
}

// The records as the data set holds them: every value rounded to float.
inline std::vector<std::vector<double>> AsFloats(std::vector<std::vector<double>> records) {
    for (auto& record : records)
        for (double& value : record) value = static_cast<double>(static_cast<float>(value));
    return records;
}

// A pattern of n nodes with the given cells (from, to, code).
inline ZUN_pattern MakePattern(int n, const std::vector<std::tuple<int, int, int>>& cells) {
    ZUN_pattern p;
    p.SetSize(n);
    for (const auto& [from, to, code] : cells) p.SetEdge(from, to, code);
    return p;
}

// The n x n cells of a pattern.
inline std::vector<std::vector<int>> Cells(const ZUN_pattern& p) {
    std::vector<std::vector<int>> rows(static_cast<size_t>(p.GetSize()));
    for (int i = 0; i < p.GetSize(); ++i)
        for (int j = 0; j < p.GetSize(); ++j) rows[static_cast<size_t>(i)].push_back(p.GetEdge(i, j));
    return rows;
}

// cells (a, b) = 2 as arcs a -> b; an undirected pair as arcs both ways.
inline ArcMatrix PatternArcs(const ZUN_pattern& pattern) {
    const size_t n = static_cast<size_t>(pattern.GetSize());
    ArcMatrix arcs(n, std::vector<char>(n, 0));
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b) arcs[a][b] = pattern.GetEdge(static_cast<int>(a), static_cast<int>(b)) != 0;
    return arcs;
}

// Symmetric adjacency: a and b joined in either direction.
inline ArcMatrix Skeleton(const ArcMatrix& arcs) {
    ArcMatrix out = arcs;
    for (size_t a = 0; a < arcs.size(); ++a)
        for (size_t b = 0; b < arcs.size(); ++b) out[a][b] = arcs[a][b] || arcs[b][a];
    return out;
}

}  // namespace velom_test
