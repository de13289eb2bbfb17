/*
 * Counts, for each CPT or truth-table node, how many visible records fall into each row of its
 * table, keeping one vector of row counts per node handle. Rebuild sizes the vectors from each
 * table's size over its outcome count. Calculate checks the matching, rebuilds, then walks the
 * records. Each parent's state comes from the record's cell or, when the record leaves some node
 * open, from the most probable state after belief updating on a copy of the network. SetUniform
 * and SetNodeCount overwrite counts with a single value.
 */
#include "learning/data/instanceCounts.h"

#include <algorithm>
#include <string>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "learning/data/dataset.h"
#include "learning/data/matchingCheck.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// A discrete cell is missing when it equals the column's missing integer; a continuous cell is
// tested by the data set against the column's missing float.
bool IsMissingCell(const ZUN_dataset& data, int column, int r) {
    if (data.IsDiscrete(column)) return data.GetIntValue(column, r) == data.GetMissingInt(column);
    return data.IsMissingFloat(column, r, data.GetMissingFloat(column));
}

// The cell as an outcome index; a continuous cell is truncated.
int CellOutcome(const ZUN_dataset& data, int column, int r) {
    return data.IsDiscrete(column) ? data.GetIntValue(column, r) : static_cast<int>(data.GetFloatValue(column, r));
}

}  // namespace

int ZUN_instanceCounts::Rebuild(const ZUN_network& network) {
    // Indexed by handle up to the limit, so handles without a node keep empty vectors.
    counts_.assign(static_cast<size_t>(network.GetNodeHandleLimit()), {});
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        // CPT and truth-table definitions hold their tables, never computed lazily.
        const ZUN_nodeDef& def = *network.GetNode(h)->GetDefinition();
        const ZUN_doubleMatrix* table = nullptr;
        if ((def.GetType() != ZUN_CPT && def.GetType() != ZUN_TRUTHTABLE) || def.GetDefinition(table) != ZUN_OK) {
            counts_.clear();
            return ZUN_WRONG_NODE_TYPE;
        }
        const int outcomes = def.GetNumberOfOutcomes();
        // Rows are entries over outcomes: a node of 3 outcomes under parents of 2 and 4 outcomes
        // has 24 entries and 8 rows; zero outcomes gives no rows.
        counts_[static_cast<size_t>(h)].assign(static_cast<size_t>(outcomes > 0 ? table->GetSize() / outcomes : 0), 0);
    }
    return ZUN_OK;
}

int ZUN_instanceCounts::Calculate(const ZUN_network& network, const ZUN_dataset& data,
                                  const std::vector<ZUN_dataMatch>& matching) {
    std::string refusal;
    const int fits = CheckDataMatching(data, network, matching, refusal);
    // The check runs before Rebuild, so a refused matching leaves the previous counts untouched.
    if (fits != ZUN_OK) return fits;
    const int status = Rebuild(network);
    if (status != ZUN_OK) return status;
    std::vector<int> columnOf(counts_.size(), -1);
    for (const ZUN_dataMatch& m : matching) columnOf[static_cast<size_t>(m.node)] = m.column;

    // Evidence and updates go to this copy only, so the caller's network keeps its evidence and
    // beliefs.
    ZUN_network copy(network);
    copy.EnableRelevance(false);
    std::vector<int> state(counts_.size(), -1);  // per handle: the record's or the most probable state
    std::vector<int> coordinates;
    // With fewer entries than nodes some node has no column, so every record then takes the
    // belief-updating path.
    const bool matchesEveryNode = static_cast<int>(matching.size()) >= network.GetNumberOfNodes();
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
        bool complete = matchesEveryNode;
        for (const ZUN_dataMatch& m : matching) complete = complete && !IsMissingCell(data, m.column, r);
        if (!complete) {
            // Evidence left by an earlier record is cleared before this record's present cells are
            // entered.
            copy.ClearAllEvidence();
            copy.ClearAllTargets();
            for (const ZUN_dataMatch& m : matching) {
                if (IsMissingCell(data, m.column, r)) continue;
                const int evidence = copy.GetNode(m.node)->GetValue()->SetEvidence(CellOutcome(data, m.column, r));
                if (evidence != ZUN_OK) return evidence;
            }
            const int update = copy.UpdateBeliefs();
            if (update != ZUN_OK) return update;
        }
        for (int h = copy.GetFirstNode(); h >= 0; h = copy.GetNextNode(h)) {
            const int column = columnOf[static_cast<size_t>(h)];
            if (column >= 0 && !IsMissingCell(data, column, r)) {
                state[static_cast<size_t>(h)] = CellOutcome(data, column, r);
            } else if (!complete) {
                const ZUN_doubleMatrix& beliefs = *copy.GetNode(h)->GetValue()->GetMatrix();
                const double* first = beliefs.GetItems();
                const int size = beliefs.GetSize();
                state[static_cast<size_t>(h)] =
                    size < 2 ? 0 : static_cast<int>(std::max_element(first, first + size) - first);
            }
        }
        for (int h = copy.GetFirstNode(); h >= 0; h = copy.GetNextNode(h)) {
            const ZUN_node& node = *copy.GetNode(h);
            const ZUN_intArray& parents = node.GetParents();
            // A node without parents counts every record in row 0.
            int row = 0;
            if (parents.GetSize() > 0) {
                coordinates.clear();
                for (int p = 0; p < parents.GetSize(); ++p)
                    coordinates.push_back(state[static_cast<size_t>(parents[p])]);
                // The node's own coordinate is 0, so the index is the row's first entry and
                // dividing by the outcome count gives the row: parents of 2 and 3 outcomes at
                // states 1 and 2, node of 2 outcomes, index ((1*3)+2)*2 = 10, row 5.
                coordinates.push_back(0);
                const ZUN_nodeDef& def = *node.GetDefinition();
                row = def.GetTable()->CoordinatesToIndex(coordinates.data()) / def.GetNumberOfOutcomes();
            }
            ++counts_[static_cast<size_t>(h)][static_cast<size_t>(row)];
        }
    }
    return ZUN_OK;
}

int ZUN_instanceCounts::SetUniform(const ZUN_network& network, int value) {
    const int status = Rebuild(network);
    if (status != ZUN_OK) return status;
    for (std::vector<int>& node : counts_) std::fill(node.begin(), node.end(), value);
    return ZUN_OK;
}

int ZUN_instanceCounts::SetNodeCount(int node, int value) {
    // An empty vector marks a free handle or a node with no rows and is refused like an
    // out-of-range handle.
    if (node < 0 || node >= GetNumberOfHandles() || counts_[static_cast<size_t>(node)].empty()) return ZUN_OUT_OF_RANGE;
    std::fill(counts_[static_cast<size_t>(node)].begin(), counts_[static_cast<size_t>(node)].end(), value);
    return ZUN_OK;
}

int ZUN_instanceCounts::GetCount(int node, int row) const {
    if (node < 0 || node >= GetNumberOfHandles()) return 0;
    const std::vector<int>& rows = counts_[static_cast<size_t>(node)];
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : 0;
}
