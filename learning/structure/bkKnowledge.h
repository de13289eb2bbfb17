// ZUN_bkKnowledge: what is known of a structure before it is learned: arcs
// that must be present (forced) or absent (forbidden), tiers that order the
// variables in time, and for the graphical front end a position and comment
// per variable and a comment per arc. A plain value type; the learners' option
// records embed one. Indices refer to positions in `variables` until
// MatchData turns them into data set columns.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class ZUN_dataset;

struct ZUN_bkArc {
    int from = 0;
    int to = 0;
    bool operator==(const ZUN_bkArc& other) const { return from == other.from && to == other.to; }
};

struct ZUN_bkTierEntry {
    int variable = 0;
    int tier = 0;
    bool operator==(const ZUN_bkTierEntry& other) const { return variable == other.variable && tier == other.tier; }
};

struct ZUN_bkVariable {
    std::string id;
    std::string comment;
    // Left, top, right, bottom when set; empty when unset.
    std::vector<int> position;
    bool operator==(const ZUN_bkVariable& other) const {
        return id == other.id && comment == other.comment && position == other.position;
    }
};

class ZUN_bkKnowledge {
public:
    std::vector<ZUN_bkArc> forcedArcs;
    std::vector<ZUN_bkArc> forbiddenArcs;
    // A variable without an entry is in tier 0.
    std::vector<ZUN_bkTierEntry> tierEntries;
    // Further pairs that Bayesian Search marks forced both ways; nothing here fills it.
    std::vector<std::pair<int, int>> linkedPairs;
    std::vector<ZUN_bkVariable> variables;
    std::vector<int> tierWidths;
    std::map<std::pair<int, int>, std::string> arcComments;

    // The tier of the first entry for the variable; 0 when there is none.
    int GetTier(int variable) const;
    // The first variable record whose id equals the text exactly; -1 when none.
    int FindVariable(const std::string& id) const;
    // Binds the record to a data set. Without variable records it takes one
    // per data set variable. Otherwise the arcs whose two ends, and the tier
    // entries whose variable, name a data set variable are renumbered to data
    // set columns and the others are erased (an index outside `variables`
    // counts as unmatched); ZUN_OUT_OF_RANGE with a message, nothing changed, when no
    // variable record names a data set variable.
    int MatchData(const ZUN_dataset& data, std::string* errorText);
    // True when every index of the arc lists and tier entries lies in 0 .. count - 1.
    bool IndicesBelow(int count) const;

    // Loads the record from an XML file with root "knowledge" (the record
    // cleared first): 0, or ZUN_FILE_IO_FAILED with "Error at <line>, <column>: <message>"
    // in errorText when given; after a failure the record holds what was
    // read up to the error.
    int ReadFile(const std::string& fileName, std::string* errorText);
    // Saves the record, first completing it in place: variable records
    // "var0", ... when there are none, tier widths up to the largest tier + 1,
    // default positions stacked within each tier. 0, or ZUN_FILE_IO_FAILED when the file
    // cannot be written or the record has no file form (an index outside
    // the variables, a negative tier); the record is then unchanged.
    int WriteFile(const std::string& fileName);
};
