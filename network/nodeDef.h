// The abstract node definition: the object that holds a node's parameters and
// keeps them consistent when arcs, outcomes or identifiers change. Also the
// definition type codes, the arc rule between node types, the factory and the
// parts record that carries reusable parts into a definition of another type.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/stringArrays.h"

class ZUN_network;
class ZUN_nodeVal;
class ZUN_random;
class ZUN_extFunctionContainer;
struct ZUN_outcomeInfoBlock;
struct ZUN_evidenceRecord;
class ZUN_nodeDefParts;
class ZUN_nodeDefVisitor;

// Definition type codes are bit sets.
constexpr int ZUN_TYPE_BIT_DECISION = 0x1;
constexpr int ZUN_TYPE_BIT_CHANCE = 0x2;
constexpr int ZUN_TYPE_BIT_DETERMINISTIC = 0x4;  // deterministic or equation
constexpr int ZUN_TYPE_BIT_UTILITY = 0x8;
constexpr int ZUN_TYPE_BIT_DISCRETE = 0x10;      // has an outcome list
constexpr int ZUN_TYPE_BIT_CAST = 0x20;
constexpr int ZUN_TYPE_BIT_DEMORGAN = 0x40;
constexpr int ZUN_TYPE_BIT_NOISY_MAX = 0x80;
constexpr int ZUN_TYPE_BIT_NOISY_ADDER = 0x100;
constexpr int ZUN_TYPE_BIT_MAU = 0x200;

// The ten valid definition type codes.
constexpr int ZUN_EQUATION = 4;
constexpr int ZUN_TABLE = 8;          // utility table
constexpr int ZUN_LIST = 17;          // decision
constexpr int ZUN_CPT = 18;
constexpr int ZUN_TRUTHTABLE = 20;
constexpr int ZUN_CAST = 50;
constexpr int ZUN_DEMORGAN = 82;
constexpr int ZUN_NOISY_MAX = 146;
constexpr int ZUN_NOISY_ADDER = 274;
constexpr int ZUN_MAU = 520;

// Kinds of definition change reported to ZUN_network::PropagateAfterDefinitionChange.
constexpr int ZUN_CHANGE_OUTCOMES = 64;
constexpr int ZUN_CHANGE_TABLE = 128;
constexpr int ZUN_CHANGE_EQUATION = 256;

// True exactly for the ten codes above.
bool IsValidNodeType(int code);
// Whether a node of type parentType may feed a node of type childType.
bool IsArcAllowed(int parentType, int childType);
// Code of a type name ("CPT" 18, ...); ZUN_OUT_OF_RANGE for any other name, "EQUATION" included.
int NodeTypeFromName(const char* name);
// Type name of a valid code ("CPT", ...); null for any other code.
const char* NodeTypeName(int code);

class ZUN_nodeDef {
public:
    ZUN_nodeDef(ZUN_network* network, int handle);
    explicit ZUN_nodeDef(const ZUN_nodeDefParts& parts);
    // Target network, the other's handle (used by every Clone).
    ZUN_nodeDef(const ZUN_nodeDef& other, ZUN_network* target);
    ZUN_nodeDef(const ZUN_nodeDef&) = delete;
    ZUN_nodeDef& operator=(const ZUN_nodeDef&) = delete;

    // ---- Virtual operations, in slot order (int status codes unless stated;
    // ZUN_WRONG_NODE_TYPE means the operation does not apply to the class). ----
    virtual ~ZUN_nodeDef();

    // Copy of this definition for the same handle in target.
    virtual std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const = 0;
    // New, empty value object of the class's value kind.
    virtual std::unique_ptr<ZUN_nodeVal> CreateValue() const = 0;
    // New value object that takes over the record's evidence as far as its kind allows.
    virtual std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord& record) const = 0;
    virtual int GetType() const = 0;
    virtual const char* GetTypeName() const = 0;

    // Called after parent was put into the node's parent list.
    virtual int AddParent(int parent);
    // Called while parent is still listed.
    virtual int RemoveParent(int parent);
    // The own node got a new id; 0 in the base.
    virtual int OnNodeIdChanged(const char* oldId, const char* newId, int handle);
    virtual int OnParentOutcomeAdded(int parent, int pos);
    virtual int OnParentOutcomeRemoved(int parent, int pos);
    virtual int OnParentOutcomesReordered(int parent, const ZUN_intArray& order);
    virtual int ReorderParents(const ZUN_intArray& order);
    // A parent got a new id; 0 in the base.
    virtual int OnParentIdChanged(int parent, const char* oldId, const char* newId);
    // Does the node's distribution change with the parent at parentPos.
    virtual int DependsOnParent(int parentPos, bool& depends, double epsilon);
    // 0 when the definition can use this new set of user functions; 0 in the base.
    virtual int CheckExtFunctions(const ZUN_extFunctionContainer& functions, int& functionIndex,
                                  std::string& message);
    virtual int RebindExtFunctions(const ZUN_extFunctionContainer& functions);

    virtual int AddOutcome(const char* id);
    virtual int InsertOutcome(int pos, const char* id);
    virtual int RemoveOutcome(int pos);
    // Outcome count; ZUN_WRONG_NODE_TYPE for classes without outcomes.
    virtual int GetNumberOfOutcomes() const;
    virtual int RenameOutcome(int pos, const char* id);
    virtual int RenameOutcomes(const ZUN_stringArray& ids);
    virtual int RenameOutcomes(const std::vector<std::string>& ids);
    // Null for classes without outcomes.
    virtual const ZUN_idArray* GetOutcomeIds() const;
    virtual int SetNumberOfOutcomes(int count);
    virtual int SetNumberOfOutcomes(const ZUN_idArray& ids);
    // order[k] is the old index of the outcome that goes to position k.
    virtual int ChangeOrderOfOutcomes(const ZUN_intArray& order);
    // ids in their new order; oldIndex[k] the old index of outcome k, negative for a new one.
    virtual int ChangeOrderOfOutcomesWithAddAndRemove(const std::vector<std::string>& ids,
                                                      ZUN_intArray& oldIndex);
    virtual int MakeUniform();
    virtual int Randomize(ZUN_random& generator);
    // The table, brought up to date first by classes that compute it lazily.
    virtual const ZUN_doubleMatrix* GetDefinition();
    // States the node contributes as a parent dimension; ZUN_WRONG_NODE_TYPE in the base.
    virtual int GetSize() const;
    // Lends (or hands over owned) the reusable parts.
    virtual int GetParts(ZUN_nodeDefParts& parts) = 0;
    // Copies this definition's table into target.
    virtual int CopyParameters(ZUN_nodeDef& target) const;
    virtual const ZUN_doubleMatrix* GetTable() const = 0;
    virtual ZUN_doubleMatrix* GetTable() = 0;
    // Calls the visitor's operation of the own class; VisitDefinition in the base.
    virtual void Accept(ZUN_nodeDefVisitor& visitor);
    // Whether the outcomes carry interval bounds; false in the base.
    virtual bool HasIntervals() const { return false; }

    // ---- Non-virtual operations. ----
    ZUN_network* GetNetwork() const { return network_; }
    int GetHandle() const { return handle_; }

    int CopyParametersTo(ZUN_nodeDef& target) const { return CopyParameters(target); }
    // out = GetTable() const; ZUN_WRONG_NODE_TYPE when null, else 0.
    int GetDefinition(const ZUN_doubleMatrix*& out) const;
    // out = the writable table; ZUN_WRONG_NODE_TYPE when null, else 0.
    int GetDefinitionMatrix(ZUN_doubleMatrix*& out);
    // Copy values into the writable table inside a change scope on the own
    // network; ZUN_OUT_OF_RANGE (logged, table unchanged) for NaN, infinite or negative
    // probabilities and for NaN or infinite utilities. Sums are not checked.
    int SetDefinition(const ZUN_doubleMatrix& values);
    int SetDefinition(const ZUN_doubleArray& values);
    int SetDefinition(const std::vector<double>& values);

    // Definition / id of node h of the same network (no checks).
    ZUN_nodeDef* GetNodeDefinition(int h) const;
    const char* GetNodeId(int h) const;
    // Index of h in the own node's parent list, ZUN_OUT_OF_RANGE when absent.
    int FindParentPosition(int h) const;
    const ZUN_intArray& GetParents() const;
    const ZUN_intArray& GetChildren() const;

    // Temporal definitions of plate nodes (held by the temporal structure).
    ZUN_nodeDef* GetTemporalDefinition(int order) const;
    int GetTemporalDefinition(int order, ZUN_nodeDef*& out) const;
    const ZUN_doubleMatrix* GetTemporalDefinitionMatrix(int order) const;
    int SetTemporalDefinition(int order, const ZUN_doubleMatrix& values);
    int SetTemporalDefinition(int order, const ZUN_doubleArray& values);
    int SetTemporalDefinition(int order, const std::vector<double>& values);

    // Whether GetType() is among codes[0..count-1]; false for count < 1.
    bool IsOneOfTypes(const int* codes, int count) const;

    // The factory: the class of code in its initial state for (network, handle).
    // Null for codes outside the ten.
    static std::unique_ptr<ZUN_nodeDef> CreateDefinition(int code, ZUN_network* network, int handle, const char* id);
    // A definition of newCode built from the reusable parts of old; null when impossible.
    static std::unique_ptr<ZUN_nodeDef> ConvertDefinition(ZUN_nodeDef& old, int newCode);

private:
    // The values are checked (ZUN_OUT_OF_RANGE for entries the table kind refuses), then copied.
    template <typename Values>
    int SetDefinitionValues(const Values& values);
    template <typename Values>
    int SetTemporalDefinitionValues(int order, const Values& values);

    ZUN_network* network_;
    int handle_;
};

// Carries reusable parts of an old definition into a new one on a type change.
// A lent part points into the old definition (which lives until the conversion
// is over); a part handed over is owned by the record and dies with it (table
// first, then outcome ids).
class ZUN_nodeDefParts {
public:
    ZUN_nodeDefParts(ZUN_network* network, int handle);
    ~ZUN_nodeDefParts();
    ZUN_nodeDefParts(const ZUN_nodeDefParts&) = delete;
    ZUN_nodeDefParts& operator=(const ZUN_nodeDefParts&) = delete;

    ZUN_network* GetNetwork() const { return network_; }
    int GetHandle() const { return handle_; }

    // Lend* points at a part of the old definition (not owned; null clears it);
    // Give* hands a part over to the record (owned). Either replaces the part.
    void LendOutcomeIds(const ZUN_idArray* ids);
    void GiveOutcomeIds(const ZUN_idArray& ids);
    void LendOutcomeValues(const ZUN_doubleArray* values);
    void LendOutcomeInfo(const ZUN_outcomeInfoBlock* info);
    void LendTable(const ZUN_doubleMatrix* table);
    void GiveTable(ZUN_doubleMatrix table);

    // Null when the part is absent.
    const ZUN_idArray* GetOutcomeIds() const { return outcomeIds_; }
    const ZUN_doubleArray* GetOutcomeValues() const { return outcomeValues_; }
    const ZUN_outcomeInfoBlock* GetOutcomeInfo() const { return outcomeInfo_; }
    const ZUN_doubleMatrix* GetTable() const { return table_; }
    bool OwnsOutcomeIds() const { return ownsOutcomeIds_; }
    bool OwnsTable() const { return ownsTable_; }

private:
    ZUN_network* network_;
    int handle_;
    const ZUN_idArray* outcomeIds_ = nullptr;
    bool ownsOutcomeIds_ = false;
    const ZUN_doubleArray* outcomeValues_ = nullptr;
    const ZUN_outcomeInfoBlock* outcomeInfo_ = nullptr;
    const ZUN_doubleMatrix* table_ = nullptr;
    bool ownsTable_ = false;

    // Storage of the parts handed over.
    std::optional<ZUN_idArray> ownedOutcomeIds_;
    std::optional<ZUN_doubleMatrix> ownedTable_;
};
