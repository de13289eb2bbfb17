// Saved cases: named evidence scenarios of a network (which nodes are
// observed and how, per time slice for plate nodes, and which nodes are
// targets), and the case manager that owns them and keeps them in step with
// edits of the network.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"

class ZUN_network;

// Kinds of a case entry.
constexpr int ZUN_CASE_OUTCOME = 0;
constexpr int ZUN_CASE_VALUE = 1;
constexpr int ZUN_CASE_VIRTUAL = 2;

// One observation of a node in one slice.
struct ZUN_caseEntry {
    int kind = ZUN_CASE_OUTCOME;
    int outcome = 0;                  // kind ZUN_CASE_OUTCOME
    double value = 0.0;               // kind ZUN_CASE_VALUE
    std::vector<double> likelihoods;  // kind ZUN_CASE_VIRTUAL
    int slice = 0;                    // 0 for nodes that are not plate nodes
};

// The observations of one node, sorted by slice (at most one per slice).
struct ZUN_caseRecord {
    int node = -1;
    std::vector<ZUN_caseEntry> entries;
};

class ZUN_case {
public:
    // (slice, outcome), (slice, value) and (slice, likelihoods) lists of the temporal forms.
    using OutcomeList = std::vector<std::pair<int, int>>;
    using ValueList = std::vector<std::pair<int, double>>;
    using LikelihoodList = std::vector<std::pair<int, std::vector<double>>>;

    // An unnamed, empty case of the network (not owned).
    explicit ZUN_case(ZUN_network* network);
    // A copy of other belonging to network.
    ZUN_case(const ZUN_case& other, ZUN_network* network);
    ZUN_case(const ZUN_case&) = delete;
    ZUN_case& operator=(const ZUN_case&) = delete;

    ZUN_network* GetNetwork() const { return network_; }

    const std::string& GetName() const { return name_; }
    // ZUN_ILLEGAL_IDENTIFIER for an empty name, ZUN_DUPLICATED_IDENTIFIER when another case of the network has it.
    int SetName(const std::string& name);
    const std::string& GetDescription() const { return description_; }
    void SetDescription(const std::string& text) { description_ = text; }
    const std::string& GetCategory() const { return category_; }
    void SetCategory(const std::string& text) { category_ = text; }
    // Creation and modification times as the files hold them (0: none).
    std::int64_t GetCreationTime() const { return created_; }
    void SetCreationTime(std::int64_t time) { created_ = time; }
    std::int64_t GetModificationTime() const { return modified_; }
    void SetModificationTime(std::int64_t time) { modified_ = time; }

    // ---- Evidence (node = a handle of an existing node, else ZUN_OUT_OF_RANGE) ----
    // A new record with one entry at slice 0: ZUN_DUPLICATED_IDENTIFIER when the node has a record
    // already; ZUN_OUT_OF_RANGE for an outcome outside the node's outcomes.
    int AddEvidence(int node, int outcome);
    // ZUN_WRONG_NODE_TYPE unless the node is an equation or discrete with two or more
    // outcomes and intervals.
    int AddContEvidence(int node, double value);
    // ZUN_WRONG_NODE_TYPE unless the node is discrete with two or more outcomes and the
    // vector has one entry per outcome.
    int AddVirtualEvidence(int node, const std::vector<double>& likelihoods);
    // Entry of one slice of a plate node, created or replaced (the record is
    // created when missing): ZUN_WRONG_NODE_TYPE for a node outside the plate, ZUN_OUT_OF_RANGE for a
    // negative slice or a bad outcome, ZUN_WRONG_NODE_TYPE as the plain forms.
    int AddTemporalEvidence(int node, int slice, int outcome);
    int AddTemporalContEvidence(int node, int slice, double value);
    int AddTemporalVirtualEvidence(int node, int slice, const std::vector<double>& likelihoods);
    // Replaces every entry of the plate node's record by the given ones (the
    // record is removed when all lists are empty); the checks of the single
    // temporal forms, and nothing changes when one fails. A slice given twice
    // keeps the entry given last (outcomes, then values, then likelihoods).
    int SetTemporalEvidence(int node, const OutcomeList& outcomes, const ValueList& values,
                            const LikelihoodList& likelihoods);
    // As the Add forms, except that an existing record gets its slice-0
    // entry overwritten (created when it has none).
    int ReplaceContEvidence(int node, double value);
    // Removes the node's record; 0 also when it had none.
    int RemoveEvidence(int node);

    // Number of records, and the node of record i (ZUN_OUT_OF_RANGE for a bad index).
    int GetEvidenceCount() const { return static_cast<int>(records_.size()); }
    int GetEvidenceNode(int i) const;
    // Record i's node and slice-0 entry: ZUN_OUT_OF_RANGE bad index, ZUN_NO_ITEM no slice-0 entry,
    // ZUN_WRONG_NODE_TYPE for an entry of another kind.
    int GetEvidence(int i, int& node, int& outcome) const;
    int GetContEvidence(int i, int& node, double& value) const;
    int GetVirtualEvidence(int i, int& node, std::vector<double>& likelihoods) const;
    // Record i's entries sorted into the three lists (which are emptied first);
    // ZUN_OUT_OF_RANGE bad index, ZUN_WRONG_NODE_TYPE when the record's node is not a plate node.
    int GetTemporalEvidence(int i, int& node, OutcomeList& outcomes, ValueList& values,
                            LikelihoodList& likelihoods) const;
    // Whether the node's record has an entry for the slice of kind outcome / value.
    bool IsTemporalEvidence(int node, int slice) const;
    bool IsTemporalContEvidence(int node, int slice) const;
    // Index of the node's record, ZUN_INVALID_VALUE when it has none.
    int FindRecord(int node) const;

    // ---- Targets ----
    // ZUN_OUT_OF_RANGE bad node; 0 without change when listed already.
    int AddTarget(int node);
    bool IsTarget(int node) const { return FindTarget(node) >= 0; }
    // Index in the target list, ZUN_INVALID_VALUE when not listed.
    int FindTarget(int node) const;
    int GetTargetCount() const { return static_cast<int>(targets_.size()); }
    int GetTarget(int i) const { return targets_[i]; }
    // Nothing happens when the node is not listed.
    void RemoveTarget(int node);

    // ---- Network edits (the case manager passes them on while tracking) ----
    void OnOutcomeInserted(int node, int pos);
    void OnOutcomeDeleted(int node, int pos);
    // order[k] is the old index of the outcome now at position k.
    void OnOutcomesReordered(int node, const ZUN_intArray& order);
    // Told after the node's new definition is in place.
    void OnNodeTypeChanged(int node, int oldType);
    // Told after the node record holds its new temporal type.
    void OnTemporalTypeChanged(int node, int oldType);
    void OnNodeDeleted(int node);

private:
    bool IsValidNode(int node) const;
    bool IsPlateNode(int node) const;
    // Outcome count of the node's definition, negative for classes without outcomes.
    int OutcomeCount(int node) const;
    // The acceptance rules of the three kinds: 0, ZUN_OUT_OF_RANGE (outcome) or ZUN_WRONG_NODE_TYPE.
    int CheckOutcome(int node, int outcome) const;
    int CheckValue(int node) const;
    int CheckLikelihoods(int node, const std::vector<double>& likelihoods) const;
    // The rule of the entry's kind.
    int CheckEntry(int node, const ZUN_caseEntry& entry) const;
    // Shared body of the Add and Replace forms.
    int StoreSliceZero(int node, ZUN_caseEntry entry, bool replace);
    // Shared body of the three single temporal forms.
    int StoreSlice(int node, ZUN_caseEntry entry);
    ZUN_caseRecord* FindRecordOf(int node);
    const ZUN_caseRecord* FindRecordOf(int node) const;
    // The node's record, appended empty when it has none.
    ZUN_caseRecord& RecordFor(int node);
    void EraseRecordOf(int node);

    ZUN_network* network_;
    std::string name_;
    std::string description_;
    std::string category_;
    std::int64_t created_ = 0;
    std::int64_t modified_ = 0;
    std::vector<int> targets_;
    std::vector<ZUN_caseRecord> records_;
};

class ZUN_caseManager {
public:
    explicit ZUN_caseManager(ZUN_network* network);
    // Copies every case (and the tracking flag) for network.
    ZUN_caseManager(const ZUN_caseManager& other, ZUN_network* network);
    ~ZUN_caseManager();
    ZUN_caseManager(const ZUN_caseManager&) = delete;
    ZUN_caseManager& operator=(const ZUN_caseManager&) = delete;

    // A new case named name appended to the list; null when the name is
    // refused (empty or taken).
    ZUN_case* AddCase(const std::string& name);
    // Null when i is out of range.
    ZUN_case* GetCase(int i) const;
    // Index of the case named name (exact comparison), -1 when none.
    int FindCase(const std::string& name) const;
    ZUN_case* FindCaseByName(const std::string& name) const;
    // ZUN_OUT_OF_RANGE for a bad index.
    int DeleteCase(int i);
    void DeleteAllCases();
    int GetNumberOfCases() const { return static_cast<int>(cases_.size()); }

    // While off, network edits no longer reach the cases.
    void SetTracking(bool on) { tracking_ = on; }
    bool IsTracking() const { return tracking_; }

    // Network edits, passed to every case in order while tracking.
    void OnOutcomeInserted(int node, int pos);
    void OnOutcomeDeleted(int node, int pos);
    void OnOutcomesReordered(int node, const ZUN_intArray& order);
    void OnNodeTypeChanged(int node, int oldType);
    void OnTemporalTypeChanged(int node, int oldType);
    void OnNodeDeleted(int node);

private:
    // Calls edit on every case in order, unless tracking is off.
    template <typename Edit>
    void PassOn(Edit edit);

    ZUN_network* network_;
    std::vector<std::unique_ptr<ZUN_case>> cases_;
    bool tracking_ = true;
};
