// Draws records from a Bayesian network by forward sampling and writes them
// as a comma-separated data file, one column per node named by its id, each
// cell the id of the drawn outcome. Each record draws the nodes in
// topological order, a node's outcome from its table's column under its
// parents' drawn outcomes, with the engine's random generator and the draw of
// its logic sampler, so that a seed gives the same file every time.
//
//   sample_records NETWORK COUNT SEED OUTPUT
//
// examples/asia.csv was made by
//   build/examples/sample_records examples/asia.net 500 2024 examples/asia.csv
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/random.h"
#include "core/stringArrays.h"
#include "inference/sampling.h"
#include "learning/data/datasetFiles.h"
#include "learning/data/dataset.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "sample_records: %s\n", message.c_str());
    return 1;
}

// The index of the first entry of the node's table column under the drawn
// outcomes of its parents: the table lists the parents' dimensions first and
// the node's own outcomes last, which start at 0.
int ColumnStart(const ZUN_doubleMatrix& table, const ZUN_intArray& parents, const std::vector<int>& drawn,
                ZUN_intArray& coordinates) {
    coordinates.SetSize(parents.GetSize() + 1);
    for (int p = 0; p < parents.GetSize(); ++p) coordinates[p] = drawn[static_cast<size_t>(parents[p])];
    coordinates[parents.GetSize()] = 0;
    return table.CoordinatesToIndex(coordinates);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Fail("usage: sample_records NETWORK COUNT SEED OUTPUT");
    const int count = std::atoi(argv[2]);
    const long seed = std::atol(argv[3]);
    if (count < 1) return Fail("the record count must be 1 or more");
    if (seed < 1) return Fail("the seed must be 1 or more (0 would take one from the clock)");

    ZUN_network network;
    if (const int status = network.ReadFile(argv[1]); status != 0)
        return Fail("cannot read " + std::string(argv[1]) + " (status " + std::to_string(status) + ")");
    ZUN_intArray order;
    int highestHandle = -1;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        order.Add(h);
        highestHandle = std::max(highestHandle, h);
    }
    network.SortByTopologicalOrder(order);

    ZUN_dataset data;
    std::vector<int> column(static_cast<size_t>(highestHandle + 1), -1);
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node* node = network.GetNode(h);
        const ZUN_idArray* outcomes = node->GetDefinition()->GetOutcomeIds();
        if (outcomes == nullptr) return Fail("node " + std::string(node->GetId()) + " has no outcomes");
        std::vector<std::string> names;
        for (int k = 0; k < outcomes->GetSize(); ++k) names.emplace_back(outcomes->GetString(k));
        column[static_cast<size_t>(h)] = data.GetNumberOfVariables();
        if (data.AddIntVariable(node->GetId(), -1) != 0 || data.SetStateNames(column[static_cast<size_t>(h)], names) != 0)
            return Fail("cannot make the column of node " + std::string(node->GetId()));
    }
    data.SetNumberOfRecords(count);

    ZUN_random generator(static_cast<std::uint32_t>(seed));
    std::vector<int> drawn(column.size(), -1);
    ZUN_intArray coordinates;
    for (int record = 0; record < count; ++record) {
        for (int i = 0; i < order.GetSize(); ++i) {
            const int h = order[i];
            ZUN_node* node = network.GetNode(h);
            const ZUN_doubleMatrix& table = *node->GetDefinition()->GetDefinition();
            const int outcomes = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
            const double* columnEntries = table.GetItems() + ColumnStart(table, node->GetParents(), drawn, coordinates);
            drawn[static_cast<size_t>(h)] = DrawFromColumn(columnEntries, outcomes, generator.NextDouble());
            data.SetIntValue(column[static_cast<size_t>(h)], record, drawn[static_cast<size_t>(h)]);
        }
    }

    ZUN_datasetWriteOptions options;
    options.separator = ',';
    std::string error;
    if (const int status = data.WriteFile(argv[4], &options, &error); status != 0)
        return Fail("cannot write " + std::string(argv[4]) + " (status " + std::to_string(status) + "): " + error);
    return 0;
}
