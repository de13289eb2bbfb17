// Helpers of the data set suites: temporary files, small networks and data
// sets, a readable description of a data set, and the cell summary that
// tests/support/dataset_summary.py computes independently.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/stringArrays.h"
#include "defs/discDef.h"
#include "learning/data/dataMatch.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "support/array_conversions.h"
#include "support/forward_sampling.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/shared_data.h"

namespace dataset_test {

// A file in the test temporary folder, unique to this process, removed at the end.
class TempFile {
public:
    explicit TempFile(const std::string& name, const std::string& content = "")
        : path_(testing::TempDir() + "velom_" + std::to_string(getpid()) + "_" + name) {
        Write(content);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    void Write(const std::string& content) const { std::ofstream(path_, std::ios::binary) << content; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
};

inline std::string Joined(const std::vector<std::string>& texts, const char* separator) {
    std::string out;
    for (size_t k = 0; k < texts.size(); ++k) out += (k > 0 ? separator : "") + texts[k];
    return out;
}

// f continuous, t discrete with state names, i discrete without.
inline char KindOf(const ZUN_dataset& data, int v) {
    return !data.IsDiscrete(v) ? 'f' : data.GetStateNames(v).empty() ? 'i' : 't';
}

// ? for a missing cell, else the float in the format, the state name (when
// named and the cell names one) or the integer.
inline std::string CellText(const ZUN_dataset& data, int v, int r, bool named, const char* floatFormat) {
    if (data.IsMissing(v, r)) return "?";
    char buffer[48];
    if (!data.IsDiscrete(v)) {
        std::snprintf(buffer, sizeof buffer, floatFormat, static_cast<double>(data.GetFloatValue(v, r)));
        return buffer;
    }
    const int value = data.GetIntValue(v, r);
    const std::vector<std::string>& names = data.GetStateNames(v);
    if (named && value >= 0 && value < static_cast<int>(names.size())) return names[static_cast<size_t>(value)];
    return std::to_string(value);
}

// "id:kind" per column, the state names in brackets, then " /" and the cells
// of each visible record (floats with %g).
inline std::string Describe(const ZUN_dataset& data) {
    std::string out;
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        out += (v > 0 ? " " : "") + data.GetVariableId(v) + ':' + KindOf(data, v);
        if (KindOf(data, v) == 't') out += "[" + Joined(data.GetStateNames(v), "|") + "]";
    }
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
        out += " /";
        for (int v = 0; v < data.GetNumberOfVariables(); ++v) out += ' ' + CellText(data, v, r, true, "%g");
    }
    return out;
}

// The summary block of dataset_summary.py for a data set read with status 0.
inline std::string Summary(const ZUN_dataset& data) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    auto mix = [&hash](const std::string& text) {
        for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    };
    std::string kinds, ids, states;
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        kinds += KindOf(data, v);
        ids += (v > 0 ? "\x1f" : "") + data.GetVariableId(v);
        if (kinds.back() == 't')
            states += "states\t" + std::to_string(v) + "\t" + Joined(data.GetStateNames(v), "\x1f") + "\n";
    }
    int missing = 0;
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
        for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
            const std::string cell = CellText(data, v, r, false, "%.9g");
            missing += cell == "?";
            mix(cell + "\x1f");
        }
        mix("\n");
    }
    char hashText[24];
    std::snprintf(hashText, sizeof hashText, "%016llx", static_cast<unsigned long long>(hash));
    return "status\t0\nrecords\t" + std::to_string(data.GetNumberOfVisibleRecords()) + "\ncolumns\t" +
           std::to_string(data.GetNumberOfVariables()) + "\nkinds\t" + kinds + "\nids\t" + ids + "\n" + states +
           "missing\t" + std::to_string(missing) + "\nhash\t" + hashText + "\n";
}

// A data set of discrete columns (missing marker -1), each given as its
// cells and state names.
struct ColumnDescription {
    std::string id;
    std::vector<int> cells;
    std::vector<std::string> states = {};
};

inline ZUN_dataset Columns(const std::vector<ColumnDescription>& columns) {
    ZUN_dataset data;
    for (const ColumnDescription& column : columns) data.AddIntVariable(column.id, -1);
    data.SetNumberOfRecords(columns.empty() ? 0 : static_cast<int>(columns[0].cells.size()));
    for (size_t v = 0; v < columns.size(); ++v) {
        data.IntColumn(static_cast<int>(v)) = columns[v].cells;
        data.SetStateNames(static_cast<int>(v), columns[v].states);
    }
    return data;
}

// A CPT node with the given outcome ids (or n outcomes s0, s1, ...) and parents.
inline int AddNode(ZUN_network& net, const char* id, const std::vector<std::string>& outcomes,
                   const std::vector<int>& parents = {}) {
    const int h = net.AddNode(ZUN_CPT, id);
    ZUN_idArray ids;
    for (const std::string& o : outcomes) ids.Add(o.c_str());
    EXPECT_EQ(net.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(ids), 0);
    for (const int p : parents) EXPECT_EQ(net.AddArc(p, h), 0);
    return h;
}

inline int AddNode(ZUN_network& net, const char* id, int n, const std::vector<int>& parents = {}) {
    std::vector<std::string> outcomes;
    for (int k = 0; k < n; ++k) outcomes.push_back("s" + std::to_string(k));
    return AddNode(net, id, outcomes, parents);
}

// Node h's outcomes known by their intervals alone: bounds 0, 1, ..., n and every outcome id empty.
inline void ClearOutcomeIds(ZUN_network& net, int h) {
    ZUN_discDef& definition = dynamic_cast<ZUN_discDef&>(*net.GetNode(h)->GetDefinition());
    std::vector<double> bounds(static_cast<size_t>(definition.GetNumberOfOutcomes()) + 1);
    for (size_t k = 0; k < bounds.size(); ++k) bounds[k] = static_cast<double>(k);
    ASSERT_EQ(definition.SetIntervals(bounds, true), 0);
}

inline std::vector<std::string> Outcomes(const ZUN_network& net, int h) {
    std::vector<std::string> out;
    const ZUN_idArray* ids = net.GetNode(h)->GetDefinition()->GetOutcomeIds();
    for (int k = 0; k < ids->GetSize(); ++k) out.emplace_back(ids->GetString(k));
    return out;
}

inline std::vector<double> TableOf(ZUN_network& net, int h) {
    return velom_test::ValuesOf(*net.GetNode(h)->GetDefinition()->GetDefinition());
}

inline void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                       const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " cell " << k;
}

inline void ExpectTablesNear(ZUN_network& net, const std::map<int, std::vector<double>>& expected, double tolerance,
                             const std::string& what) {
    for (const auto& [h, table] : expected)
        ExpectNear(TableOf(net, h), table, tolerance, what + " node " + net.GetNode(h)->GetId());
}

inline std::map<int, int> ColumnOf(const std::vector<ZUN_dataMatch>& matching) {
    std::map<int, int> columnOf;
    for (const ZUN_dataMatch& m : matching) columnOf[m.node] = m.column;
    return columnOf;
}

// The cell of node h's table that record r addresses: the parents' values in
// parent order, then (with own) the node's own, each position running over
// its outcomes with the last fastest; without own, the row.
inline size_t FamilyCell(ZUN_network& net, const ZUN_dataset& data, const std::map<int, int>& columnOf, int h, int r,
                         bool own = true) {
    const ZUN_intArray& parents = net.GetNode(h)->GetParents();
    size_t index = 0;
    for (int k = 0; k < parents.GetSize() + (own ? 1 : 0); ++k) {
        const int f = k < parents.GetSize() ? parents[k] : h;
        index = index * static_cast<size_t>(net.GetNode(f)->GetDefinition()->GetNumberOfOutcomes()) +
                static_cast<size_t>(data.GetIntValue(columnOf.at(f), r));
    }
    return index;
}

// The records of each row of node h's table.
inline std::vector<double> RowCounts(ZUN_network& net, const ZUN_dataset& data,
                                     const std::vector<ZUN_dataMatch>& matching, int h) {
    const std::map<int, int> columnOf = ColumnOf(matching);
    std::vector<double> rows(TableOf(net, h).size() / net.GetNode(h)->GetDefinition()->GetNumberOfOutcomes(), 0.0);
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r)
        rows[FamilyCell(net, data, columnOf, h, r, false)] += 1.0;
    return rows;
}

// One integer column per oracle node (named by its engine id) holding count
// forward-sampled records, each cell hidden (-1) with the given chance; the
// matching pairs every node with its column.
inline ZUN_dataset SampledData(const ZUN_network& net, const velom_test::JointOracle& oracle, int count,
                               std::uint64_t seed, double hidden, std::vector<ZUN_dataMatch>& matching) {
    const auto samples = velom_test::ForwardSample(oracle, count, seed);
    velom_test::OracleRandom random(seed + 1);
    ZUN_dataset data;
    matching.clear();
    const auto& nodes = oracle.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        data.AddIntVariable(net.GetNode(nodes[i].key)->GetId(), -1);
        matching.push_back({nodes[i].key, 0, static_cast<int>(i)});
    }
    data.SetNumberOfRecords(count);
    for (int r = 0; r < count; ++r)
        for (size_t i = 0; i < nodes.size(); ++i)
            data.SetIntValue(static_cast<int>(i), r,
                             hidden > 0.0 && random.Chance(hidden) ? -1 : samples[static_cast<size_t>(r)][i]);
    return data;
}

// A random network (the suites' generator), its oracle, and forward-sampled
// records of every node with cells hidden by chance.
struct SampledNetwork {
    ZUN_network net;
    std::vector<int> handles;
    velom_test::JointOracle oracle;
    std::vector<ZUN_dataMatch> matching;
    ZUN_dataset data;

    SampledNetwork(int nodes, std::uint64_t seed, int records, std::uint64_t sampleSeed, double hidden) {
        velom_test::RandomNetworkOptions options;
        options.nodeCount = nodes;
        handles = velom_test::BuildRandomNetwork(net, options, seed);
        oracle = velom_test::JointOracleFromNetwork(net);
        data = SampledData(net, oracle, records, sampleSeed, hidden, matching);
    }
};

// The data set's cells, record by record (columns in data set order).
inline std::vector<std::vector<int>> Records(const ZUN_dataset& data) {
    std::vector<std::vector<int>> records(static_cast<size_t>(data.GetNumberOfVisibleRecords()));
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r)
        for (int v = 0; v < data.GetNumberOfVariables(); ++v)
            records[static_cast<size_t>(r)].push_back(data.GetIntValue(v, r));
    return records;
}

// EM from the network's own tables (no random start) with the given sample size.
inline ZUN_em NoRandomStart(float size, bool autoSlices = true) {
    ZUN_em em;
    em.SetRandomizeParameters(false);
    EXPECT_EQ(em.SetEqSampleSize(size), 0);
    em.autoSlices = autoSlices;
    return em;
}

// The data set matched to the network, which must succeed.
inline std::vector<ZUN_dataMatch> Matched(ZUN_dataset& data, const ZUN_network& net) {
    std::vector<ZUN_dataMatch> matching;
    std::string error;
    EXPECT_EQ(data.MatchNetwork(net, matching, error), 0) << error;
    return matching;
}

}  // namespace dataset_test
