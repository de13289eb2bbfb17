// Networks and data sets from each other: one CPT node per column for the
// structure learners, and a data set from a network's saved cases.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/identifiers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "learning/data/dataset.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// A node id that neither the network nor the data set uses.
std::string UnusedNodeId(const ZUN_network& network, const ZUN_dataset& data) {
    std::string id;
    for (int start = network.GetNumberOfNodes();; ++start) {
        network.GenerateNodeId(id, start);
        if (data.FindVariable(id) < 0) return id;
    }
}

// The outcome ids of a column's state texts. A text that starts with a letter
// keeps its length, every other character that may not stand in an
// identifier turned into '_'; any other text gets an 'x' put in front and
// the same repair ("0" -> "x0", "-1" -> "x_1", "2.5" -> "x2_5"), so that
// integer codes stay apart. An id an earlier state already has takes the
// first free suffix of _2, _3, ...
std::vector<std::string> StateIds(std::vector<std::string> texts) {
    std::unordered_set<std::string> taken;
    for (std::string& text : texts) {
        if (!text.empty() && IsIdentifierChar(text[0], true))
            MakeValidIdentifier(text);
        else
            RepairIdentifier(text, 'x');
        if (taken.insert(text).second) continue;
        int suffix = 2;
        while (!taken.insert(text + "_" + std::to_string(suffix)).second) ++suffix;
        text += "_" + std::to_string(suffix);
    }
    return texts;
}

}  // namespace

void ZUN_dataset::CreateNetworkNodes(ZUN_network& network) {
    network.DeleteAllNodes();
    const int variables = GetNumberOfVariables();
    for (int i = 0; i < variables; ++i) {
        const std::string original = variables_[static_cast<size_t>(i)].id;
        std::string id = original;
        if (!IsValidIdentifier(id.c_str())) MakeValidIdentifier(id);
        // Two ids may become the same identifier; the later one then takes an
        // id the network makes up, so that matching still pairs them.
        int h = id.empty() || SetVariableId(i, id) != ZUN_OK ? -1 : network.AddNode(ZUN_CPT, id.c_str());
        if (h < 0) {
            id = UnusedNodeId(network, *this);
            SetVariableId(i, id);
            h = network.AddNode(ZUN_CPT, id.c_str());
        }
        if (h < 0) continue;
        ZUN_node& node = *network.GetNode(h);
        node.Header().SetName(original.c_str());

        ZUN_datasetVariable& info = variables_[static_cast<size_t>(i)];
        if (!info.discrete) continue;
        const std::vector<int> stored = DistinctStoredRecords();
        std::vector<int>& cells = columns_[static_cast<size_t>(i)].ints;
        // Value -> outcome index: itself with state names, else the rank
        // among the distinct values, whose decimal texts become the states.
        std::map<int, int> map;
        for (const int s : stored)
            if (cells[static_cast<size_t>(s)] != info.missingInt) map.emplace(cells[static_cast<size_t>(s)], 0);
        std::vector<std::string> states;
        if (!info.stateNames.empty()) {
            for (auto& entry : map) entry.second = entry.first;
            states = info.stateNames;
        } else {
            int rank = 0;
            for (auto& entry : map) {
                entry.second = rank++;
                states.push_back(std::to_string(entry.first));
            }
        }
        info.stateNames = StateIds(std::move(states));
        ZUN_idArray ids;
        for (const std::string& state : info.stateNames) ids.Add(state.c_str());
        node.GetDefinition()->SetNumberOfOutcomes(ids);
        for (const int s : stored) {
            int& cell = cells[static_cast<size_t>(s)];
            if (cell != info.missingInt) cell = map[cell];
        }
    }
}

int ZUN_dataset::CountNodeOutcomes(int variable) const {
    const ZUN_datasetVariable& info = variables_[static_cast<size_t>(variable)];
    if (!info.stateNames.empty()) return static_cast<int>(info.stateNames.size());
    const std::vector<int>& cells = columns_[static_cast<size_t>(variable)].ints;
    std::vector<int> values;
    for (const int s : DistinctStoredRecords())
        if (cells[static_cast<size_t>(s)] != info.missingInt) values.push_back(cells[static_cast<size_t>(s)]);
    std::sort(values.begin(), values.end());
    return static_cast<int>(std::unique(values.begin(), values.end()) - values.begin());
}

int ZUN_dataset::FromNetworkCases(const ZUN_network& network) {
    const ZUN_caseManager& cases = network.Cases();
    const int caseCount = cases.GetNumberOfCases();
    if (caseCount == 0) return ZUN_NO_ITEM;
    std::vector<std::string> names;
    std::vector<char> observed(static_cast<size_t>(network.GetNodeSlotCount()), 0);
    for (int c = 0; c < caseCount; ++c) {
        const ZUN_case& record = *cases.GetCase(c);
        names.push_back(record.GetName());
        for (int i = 0; i < record.GetEvidenceCount(); ++i) {
            const int node = record.GetEvidenceNode(i);
            if (node >= 0 && node < network.GetNodeSlotCount()) observed[static_cast<size_t>(node)] = 1;
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Clear();
    AddVariable("case_name", true, -1, nan);
    AssignStateNames(0, std::move(names));
    // The column of each observed node, -1 for a node whose id is taken.
    std::vector<int> column(observed.size(), -1);
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        if (!observed[static_cast<size_t>(h)]) continue;
        const ZUN_nodeDef& definition = *network.GetNode(h)->GetDefinition();
        const bool discrete = definition.GetNumberOfOutcomes() >= 2;
        if (AddVariable(network.GetNode(h)->GetId(), discrete, -1, nan) != ZUN_OK) continue;
        const int v = GetNumberOfVariables() - 1;
        column[static_cast<size_t>(h)] = v;
        if (!discrete) continue;
        const ZUN_idArray* ids = definition.GetOutcomeIds();
        std::vector<std::string> states;
        for (int k = 0; k < ids->GetSize(); ++k) states.emplace_back(ids->GetString(k));
        AssignStateNames(v, std::move(states));
    }
    for (int c = 0; c < caseCount; ++c) {
        const ZUN_case& record = *cases.GetCase(c);
        AddEmptyRecord();
        const int r = GetNumberOfRecords() - 1;
        SetIntValue(0, r, c);
        for (int i = 0; i < record.GetEvidenceCount(); ++i) {
            const int node = record.GetEvidenceNode(i);
            if (node < 0 || node >= static_cast<int>(column.size()) || column[static_cast<size_t>(node)] < 0) continue;
            const int v = column[static_cast<size_t>(node)];
            int ignored = 0;
            if (IsDiscrete(v)) {
                int state = 0;
                if (record.GetEvidence(i, ignored, state) == ZUN_OK) SetIntValue(v, r, state);
            } else {
                double value = 0.0;
                if (record.GetContEvidence(i, ignored, value) == ZUN_OK) SetFloatValue(v, r, static_cast<float>(value));
            }
        }
    }
    return ZUN_OK;
}
