/*
 * Answers lookups on a background-knowledge record by linear scan, rebinds its indices to a data
 * set's columns, and checks stored indices against a count. MatchData is the only step that
 * rewrites indices, so IndicesBelow is the check to run after it against the data set's variable
 * count.
 */
#include "learning/structure/bkKnowledge.h"

#include "core/status.h"
#include "learning/data/dataset.h"

int ZUN_bkKnowledge::GetTier(int variable) const {
    for (const ZUN_bkTierEntry& entry : tierEntries)
        if (entry.variable == variable) return entry.tier;
    return 0;
}

int ZUN_bkKnowledge::FindVariable(const std::string& id) const {
    for (size_t i = 0; i < variables.size(); ++i)
        if (variables[i].id == id) return static_cast<int>(i);
    return -1;
}

int ZUN_bkKnowledge::MatchData(const ZUN_dataset& data, std::string* errorText) {
    if (variables.empty()) {
        // With no records, the data set's variable list is adopted with empty comments and
        // positions, and arcs and tier entries keep their indices as they are.
        for (int v = 0; v < data.GetNumberOfVariables(); ++v) variables.push_back({data.GetVariableId(v), "", {}});
        return ZUN_OK;
    }
    // map[i] is the data set column of record i, or -1 when its id is not there: records {"A","B"}
    // against a data set holding only B, in column 3, give {-1, 3}.
    std::vector<int> map(variables.size(), -1);
    bool any = false;
    for (size_t i = 0; i < variables.size(); ++i) {
        map[i] = data.FindVariable(variables[i].id);
        any = any || map[i] >= 0;
    }
    if (!any) {
        if (errorText) *errorText = "MatchData: there are no matches between dataset and background knowledge.";
        return ZUN_OUT_OF_RANGE;
    }
    const auto mapped = [&map](int index) {
        return index >= 0 && static_cast<size_t>(index) < map.size() ? map[static_cast<size_t>(index)] : -1;
    };
    for (std::vector<ZUN_bkArc>* arcs : {&forcedArcs, &forbiddenArcs}) {
        // Walks backwards so an erase only shifts entries already visited; with the map above an
        // arc 1 -> 0 is erased and a tier entry for 1 becomes 3.
        for (size_t k = arcs->size(); k-- > 0;) {
            ZUN_bkArc& arc = (*arcs)[k];
            const int from = mapped(arc.from);
            const int to = mapped(arc.to);
            if (from >= 0 && to >= 0)
                arc = {from, to};
            else
                arcs->erase(arcs->begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    for (size_t k = tierEntries.size(); k-- > 0;) {
        const int variable = mapped(tierEntries[k].variable);
        if (variable >= 0)
            tierEntries[k].variable = variable;
        else
            tierEntries.erase(tierEntries.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return ZUN_OK;
}

bool ZUN_bkKnowledge::IndicesBelow(int count) const {
    const auto inside = [count](int index) { return index >= 0 && index < count; };
    for (const std::vector<ZUN_bkArc>* arcs : {&forcedArcs, &forbiddenArcs})
        for (const ZUN_bkArc& arc : *arcs)
            if (!inside(arc.from) || !inside(arc.to)) return false;
    for (const ZUN_bkTierEntry& entry : tierEntries)
        if (!inside(entry.variable)) return false;
    // linkedPairs are checked too; tier numbers themselves are not.
    for (const auto& [a, b] : linkedPairs)
        if (!inside(a) || !inside(b)) return false;
    return true;
}
