/*
 * Estimates CPT parameters from complete discrete data. EstimateCptParameters requires every node
 * to be a CPT matched by exactly one discrete column, with every value an outcome index. It then
 * turns each table into counts, starting from the table scaled by the equivalent sample size, or
 * from zero. Each family finds its cell through pointers into one shared vector of current
 * outcomes, which is refilled for each record. The tables are then normalised, with rows that have
 * an unseen outcome smoothed when the size is 0. The log-likelihood is finally summed with the
 * fitted tables.
 */
#include "learning/data/estimateCpt.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "learning/data/dataset.h"
#include "learning/data/matchingCheck.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// The table of one node and the current-outcome fields that address it: the
// parents' in parent order, then the node's own.
struct Family {
    ZUN_doubleMatrix* table = nullptr;
    // Points into the shared current vector, so refilling that vector for a record moves every
    // family's cell at once.
    std::vector<const int*> coordinates;
};

// Of a matching whose entries name columns and nodes that exist
// (CheckDataMatching): every entry names a distinct node and a discrete
// column, and every matched visible cell is an outcome index of its node.
bool IsUsableMatching(const ZUN_network& network, const ZUN_dataset& data,
                      const std::vector<ZUN_dataMatch>& matching) {
    // Indexed by node handle; a node matched twice makes the matching unusable.
    std::vector<char> seen(static_cast<size_t>(network.GetNodeSlotCount()), 0);
    for (const ZUN_dataMatch& m : matching) {
        if (seen[static_cast<size_t>(m.node)]) return false;
        seen[static_cast<size_t>(m.node)] = 1;
        if (!data.IsDiscrete(m.column)) return false;
    }
    return FindCellOutsideOutcomes(network, data, matching).entry < 0;
}

}  // namespace

// Scans entries in order, and records within each entry, returning the first (entry, record) whose
// value lies outside 0..outcomes-1. Continuous columns are skipped. The default result, with a
// negative entry, means no such cell was found.
ZUN_cellOutsideOutcomes FindCellOutsideOutcomes(const ZUN_network& network, const ZUN_dataset& data,
                                                const std::vector<ZUN_dataMatch>& matching) {
    const int records = data.GetNumberOfVisibleRecords();
    for (size_t e = 0; e < matching.size(); ++e) {
        const ZUN_dataMatch& m = matching[e];
        if (!data.IsDiscrete(m.column)) continue;
        const int outcomes = network.GetNode(m.node)->GetDefinition()->GetNumberOfOutcomes();
        for (int r = 0; r < records; ++r) {
            const int value = data.GetIntValue(m.column, r);
            if (value < 0 || value >= outcomes) return {static_cast<int>(e), r};
        }
    }
    return {};
}

int EstimateCptParameters(ZUN_network& network, const ZUN_dataset& data, const std::vector<ZUN_dataMatch>& matching,
                          double* logLikelihood, double equivalentSampleSize) {
    std::string refusal;
    if (CheckDataMatching(data, network, matching, refusal) != ZUN_OK) return ZUN_OUT_OF_RANGE;
    // One entry per node, with the distinct nodes checked below, means every node is matched
    // exactly once, so each record fixes every family's cell.
    if (static_cast<int>(matching.size()) != network.GetNumberOfNodes()) return ZUN_OUT_OF_RANGE;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        if (network.GetNode(h)->GetDefinition()->GetType() != ZUN_CPT) return ZUN_WRONG_NODE_TYPE;
    if (!IsUsableMatching(network, data, matching)) return ZUN_OUT_OF_RANGE;

    std::vector<int> current(static_cast<size_t>(network.GetNodeHandleLimit()), 0);
    std::vector<Family> families;
    families.reserve(static_cast<size_t>(network.GetNumberOfNodes()));
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        Family family;
        node.GetDefinition()->GetDefinitionMatrix(family.table);
        // A nonzero size keeps the current table, scaled by that size, as prior counts: a
        // probability of 0.3 with size 10 starts its cell at 3.
        if (equivalentSampleSize != 0.0)
            family.table->MultiplyBy(equivalentSampleSize);
        else
            family.table->FillWith(0.0);
        const ZUN_intArray& parents = node.GetParents();
        for (int p = 0; p < parents.GetSize(); ++p) family.coordinates.push_back(&current[static_cast<size_t>(parents[p])]);
        family.coordinates.push_back(&current[static_cast<size_t>(h)]);
        families.push_back(std::move(family));
    }

    const int records = data.GetNumberOfVisibleRecords();
    auto setCurrent = [&](int r) {
        for (const ZUN_dataMatch& m : matching) current[static_cast<size_t>(m.node)] = data.GetIntValue(m.column, r);
    };
    for (int r = 0; r < records; ++r) {
        setCurrent(r);
        for (Family& family : families) (*family.table)[family.table->CoordinatesToIndex(family.coordinates.data())] += 1.0;
    }

    for (Family& family : families) {
        ZUN_doubleMatrix& table = *family.table;
        if (equivalentSampleSize == 0.0) {
            // A row with an unseen outcome gets 1/n in every cell, so that no
            // outcome ends at probability zero.
            const int n = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
            double* cells = table.GetItems();
            // With n = 3 and row counts (2, 0, 1), the row becomes (7/3, 1/3, 4/3) before
            // normalising.
            for (int start = 0; start < table.GetSize(); start += n) {
                bool zero = false;
                for (int k = 0; k < n; ++k) zero = zero || cells[start + k] == 0.0;
                if (!zero) continue;
                for (int k = 0; k < n; ++k) cells[start + k] += 1.0 / n;
            }
        }
        table.Normalize();
    }

    if (logLikelihood != nullptr) {
        *logLikelihood = 0.0;
        for (int r = 0; r < records; ++r) {
            setCurrent(r);
            // Adds, for each record and each family, the log of the fitted probability of the
            // observed cell.
            for (const Family& family : families)
                *logLikelihood += std::log((*family.table)[family.table->CoordinatesToIndex(family.coordinates.data())]);
        }
    }
    return ZUN_OK;
}
