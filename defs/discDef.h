// The base of every definition whose node has a finite list of outcomes: the
// outcome identifiers, optional interval bounds or point values, optional
// per-outcome information, and every edit of the outcome list with the
// notifications that keep the tables of the node and its children in shape.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/stringArrays.h"
#include "defs/outcomeInfo.h"
#include "network/nodeDef.h"

class ZUN_discDef : public ZUN_nodeDef {
public:
    ZUN_discDef(ZUN_network* network, int handle, ZUN_idArray outcomeIds);
    // From a type change: the record's ids (State0, State1 when it has none),
    // copies of its value array and info block when present.
    explicit ZUN_discDef(const ZUN_nodeDefParts& parts);
    ZUN_discDef(const ZUN_discDef& other, ZUN_network* target);
    ~ZUN_discDef() override;

    // Two default ids made of the prefix and 0, 1.
    static ZUN_idArray MakeDefaultIds(const char* prefix);

    // ---- Slots of the definition base filled here ----
    std::unique_ptr<ZUN_nodeVal> CreateValue() const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord& record) const override;
    int AddOutcome(const char* id) override;
    int InsertOutcome(int pos, const char* id) override;
    int RemoveOutcome(int pos) override;
    int GetNumberOfOutcomes() const override { return outcomeIds_.GetSize(); }
    int RenameOutcome(int pos, const char* id) override;
    int RenameOutcomes(const ZUN_stringArray& ids) override;
    int RenameOutcomes(const std::vector<std::string>& ids) override;
    const ZUN_idArray* GetOutcomeIds() const override { return &outcomeIds_; }
    // Whether SetNumberOfOutcomes may make the count outcomes: 0;
    // ZUN_WRONG_NODE_TYPE for a fixed outcome set; ZUN_WRONG_NUM_STATES below 2.
    int CheckNumberOfOutcomes(int count) const;
    int SetNumberOfOutcomes(int count) override;
    int SetNumberOfOutcomes(const ZUN_idArray& ids) override;
    int ChangeOrderOfOutcomes(const ZUN_intArray& order) override;
    int ChangeOrderOfOutcomesWithAddAndRemove(const std::vector<std::string>& ids,
                                              ZUN_intArray& oldIndex) override;
    int GetSize() const override { return outcomeIds_.GetSize(); }
    int GetParts(ZUN_nodeDefParts& parts) override;

    // ---- Slots added by the discrete base ----
    // True when the outcome list may not be edited (qualitative definitions).
    virtual bool IsOutcomeSetFixed() const;
    // Prefix of generated outcome names.
    virtual const char* GetDefaultOutcomePrefix() const;
    // Table reactions of derived classes, called after the ids changed.
    virtual int OnOutcomeInserted(int pos);
    virtual int OnOutcomeRemoved(int pos);
    virtual int OnOutcomesReordered(const ZUN_intArray& order);
    // The own table's whole reaction to an outcome-list change at once: new
    // outcome k continues old outcome source[k], or is new (negative) with
    // 0.0 entries, as the single inserts, removals and the reorder would
    // leave it. False, with nothing changed, where the definition has no such
    // shortcut; the change then goes step by step.
    virtual bool RemapOutcomeTable(const std::vector<int>& source);
    // Rebuilds the own table at default values for the current shape.
    virtual int SetDefaultParameters() = 0;

    // ---- Outcome ids ----
    const char* GetOutcomeId(int i) const { return outcomeIds_.GetString(i); }
    // Position of the id among the outcomes, negative when absent.
    int FindOutcome(const char* id) const { return outcomeIds_.FindString(id); }
    // Whether the first outcome id is a non-empty text.
    bool HasOutcomeIds() const;

    // ---- Interval bounds and point values (one shared array: count + 1
    // entries are intervals, count entries point values) ----
    bool HasIntervals() const override;
    bool HasPointValues() const;
    // Whether SetIntervals takes the count bounds: 0; ZUN_OUT_OF_RANGE fewer
    // than 3; the refusal of the resize to count - 1 outcomes (ZUN_WRONG_NODE_TYPE
    // for a fixed outcome set) when that is another count; ZUN_OUT_OF_RANGE a NaN
    // bound ("Interval bound 1 of node 'A' is NaN"); ZUN_INVALID_VALUE a
    // bound below the one before it, or three equal bounds in a row. A refusal
    // writes its reason to why when given (none for the resize); nothing is logged.
    int CheckIntervals(const double* bounds, int count, std::string* why = nullptr) const;
    // Checked whole first: a refusal leaves the outcomes and the numbers as they were, with
    // CheckIntervals' reason written to why when given.
    int SetIntervals(const ZUN_doubleArray& bounds, bool clearIds, std::string* why = nullptr);
    int SetIntervals(const std::vector<double>& bounds, bool clearIds, std::string* why = nullptr);
    int SetIntervals(const double* bounds, int count, bool clearIds, std::string* why = nullptr);
    int GetInterval(int i, double& lower, double& upper) const;
    // Array form resizes the array; vector form appends.
    int GetIntervals(ZUN_doubleArray& out) const;
    int GetIntervals(std::vector<double>& out) const;
    int RemoveIntervals();
    int FindInterval(double x) const;
    int SetPointValues(const ZUN_doubleArray& values);
    int SetPointValues(const std::vector<double>& values);
    int GetPointValues(ZUN_doubleArray& out) const;
    int GetPointValues(std::vector<double>& out) const;
    int GetPointValue(int i, double& out) const;
    // The point value; i itself without point values; NaN for a bad index.
    double GetPointValue(int i) const;
    int FindPointValue(double x) const;
    int RemovePointValues();
    // Mean and deviation of a distribution over the outcomes (one entry per outcome).
    int GetMean(const ZUN_doubleMatrix& distribution, double& out) const;
    int GetStdDev(const ZUN_doubleMatrix& distribution, double& out) const;
    int GetMean(const double* probabilities, int count, double& out) const;
    int GetStdDev(const double* probabilities, int count, double& out) const;

    // ---- Per-outcome information ----
    int GetDefaultOutcome() const;
    int SetDefaultOutcome(int i);
    bool IsFaultOutcome(int i) const;
    int SetFaultOutcome(int i, bool fault);
    // Null for a bad index, no block or an empty text.
    const char* GetOutcomeLabel(int i) const;
    const char* GetOutcomeDescription(int i) const;
    const char* GetOutcomeFix(int i) const;
    // ZUN_DUPLICATED_IDENTIFIER when another outcome of the network carries the label.
    int SetOutcomeLabel(int i, const char* text);
    int SetOutcomeDescription(int i, const char* text);
    int SetOutcomeFix(int i, const char* text);
    const ZUN_documentation* GetOutcomeDocumentation(int i) const;
    int SetOutcomeDocumentation(int i, const ZUN_documentation* documentation);

protected:
    // Whether the handle already names a node of the network; a definition
    // made for a node under construction has no parents yet.
    bool IsNodeOfNetwork() const;
    // Entry pos of the array (0 <= pos <= size) becomes value, later entries
    // moving up one place.
    template <typename Array, typename Value>
    static void InsertEntry(Array& array, int pos, Value value) {
        array.Add(value);
        for (int i = array.GetSize() - 1; i > pos; --i) array[i] = array[i - 1];
        array[pos] = value;
    }

private:
    bool IsValidOutcome(int i) const { return i >= 0 && i < GetNumberOfOutcomes(); }
    ZUN_outcomeInfoBlock& EnsureInfoBlock();
    // Installs a new id list: info block resized, default outcome checked,
    // default parameters, propagation.
    int InstallOutcomeIds(const ZUN_idArray& ids);
    // Step 2 of SetNumberOfOutcomes: resize through Add/Remove so children adapt.
    int ResizeThroughEdits(int count);
    // The default id of outcome number (prefix and number), or of the next
    // number whose default id no entry of ids holds yet, into out
    // (ZUN_idArray::kNumberedIdCapacity chars).
    void MakeFreeDefaultId(const ZUN_idArray& ids, int number, char* out) const;
    bool HasOutcomeDependants() const;
    // Calls tell(definition) for each child's definition, in child order,
    // stopping at the first non-zero status, which is returned.
    template <typename Tell>
    int NotifyChildren(Tell tell);
    int NotifyChildrenOutcomeAdded(int pos);
    int NotifyChildrenOutcomeRemoved(int pos);
    int NotifyChildrenOutcomesReordered(const ZUN_intArray& order);
    int SetOutcomeText(int i, const char* text, std::string ZUN_outcomeInfo::*field);
    // ChangeOrderOfOutcomesWithAddAndRemove in one pass where nothing else
    // sees the steps (see discDefOutcomeList.cpp); false when it does not apply.
    bool ChangeOutcomeListAtOnce(const std::vector<std::string>& ids, ZUN_intArray& oldIndex, int temporaries);
    int ChangeOutcomeListStepwise(const std::vector<std::string>& ids, ZUN_intArray& oldIndex, int temporaries);
    const char* GetOutcomeText(int i, std::string ZUN_outcomeInfo::*field) const;
    bool IsLabelUsedElsewhere(const char* label, int ownIndex) const;

    ZUN_idArray outcomeIds_;
    std::unique_ptr<ZUN_doubleArray> values_;
    std::unique_ptr<ZUN_outcomeInfoBlock> info_;
};
