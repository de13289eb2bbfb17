// The definition of an equation (continuous) node: the node's value is given
// by an equation id = expression over its parents. The definition keeps the
// node's parents equal to the nodes the equation names, holds the node's
// domain bounds, default value and nominal range, and an optional
// discretisation into named intervals through which discrete children (and
// the algorithms that need discrete nodes) see the node as discrete.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "core/doubleMatrix.h"
#include "core/stringArrays.h"
#include "defs/outcomeInfo.h"
#include "expr/parsedEquation.h"
#include "network/nodeDef.h"
#include "network/nodeDefVisitor.h"

// One discretisation interval: its outcome name and its upper bound. Interval
// i holds the values from the previous bound (the node's lower bound for the
// first) up to its own bound, exclusive.
struct ZUN_discInterval {
    std::string id;
    double bound = 0.0;
};

// What shaped a cached discretised table: one record per parent whose value
// came from evidence or a constant (parent position, kind, value, spare).
struct ZUN_discSignatureEntry {
    int parent = 0;
    int kind = 0;
    double value = 0.0;
    double extra = 0.0;
    bool operator==(const ZUN_discSignatureEntry& other) const;
};
using ZUN_discSignature = std::vector<ZUN_discSignatureEntry>;

class ZUN_equation : public ZUN_nodeDef {
public:
    // text null: the equation id = 0 over the node's id (id null: the node's
    // current id when it has one, else an empty name).
    ZUN_equation(ZUN_network* network, int handle, const char* text, const char* id = nullptr);
    // From a type change: id = sum of the parents; intervals from the outcome ids.
    explicit ZUN_equation(const ZUN_nodeDefParts& parts);
    ZUN_equation(const ZUN_equation& other, ZUN_network* target);
    ~ZUN_equation() override;

    // ---- Definition slots ----
    std::unique_ptr<ZUN_nodeDef> Clone(ZUN_network* target) const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue() const override;
    std::unique_ptr<ZUN_nodeVal> CreateValue(const ZUN_evidenceRecord& record) const override;
    int GetType() const override { return ZUN_EQUATION; }
    const char* GetTypeName() const override { return "EQUATION"; }
    void Accept(ZUN_nodeDefVisitor& visitor) override { visitor.VisitEquation(*this); }
    int AddParent(int parent) override;
    int RemoveParent(int parent) override;
    int OnNodeIdChanged(const char* oldId, const char* newId, int handle) override;
    int OnParentOutcomeAdded(int parent, int pos) override;
    int OnParentOutcomeRemoved(int parent, int pos) override;
    int OnParentOutcomesReordered(int parent, const ZUN_intArray& order) override;
    int ReorderParents(const ZUN_intArray& order) override;
    int OnParentIdChanged(int parent, const char* oldId, const char* newId) override;
    int CheckExtFunctions(const ZUN_extFunctionContainer& functions, int& functionIndex,
                          std::string& message) override;
    int RebindExtFunctions(const ZUN_extFunctionContainer& functions) override;
    int GetSize() const override;
    int GetParts(ZUN_nodeDefParts& parts) override;
    const ZUN_doubleMatrix* GetTable() const override { return nullptr; }
    ZUN_doubleMatrix* GetTable() override { return nullptr; }

    // ---- The equation ----
    // Validates the text against the network without installing it. names
    // gets the distinct variable names in order of first appearance.
    bool BindEquation(const std::string& text, std::vector<std::string>& names, std::string& errorText,
                      int* errorPosition, bool* constant, const char* alternateId) const;
    // 0; ZUN_OUT_OF_RANGE (logged, nothing changed) when BindEquation refuses the text.
    int SetEquation(const std::string& text, int* errorPosition, std::string* errorText);
    const ZUN_parsedEquation& GetEquation() const { return equation_; }
    // left=right without blanks.
    std::string GetEquationText() const;
    // The right side solved for the node, or null (logged with ZUN_UNSOLVABLE_EQUATION).
    const ZUN_expression* EnsureSolved();
    int EvaluateConstant(double& value);
    int Evaluate(const std::vector<std::pair<std::string, double>>& parentValues, double& value);
    int InlineConstantParents(bool useEvidence);
    bool IsConstant() const { return equation_.IsConstant(); }
    bool IsRandom() const { return equation_.IsRandom(); }
    // Runs the patcher over both sides and drops the cached forms; 0.
    int ApplyPatcher(ZUN_equationPatcher& patcher);
    // Installs an equation whose names are already the node's parents, with
    // its flags, and drops the cached forms; 0. (A patcher that replaces a
    // deterministic equation by a random one would keep the constant flag.)
    int SetParsedEquation(const ZUN_parsedEquation& equation);

    // ---- Temporal equations, through the network's temporal structure ----
    // The node's equations by temporal order (text i for order i, the own
    // equation first); the outputs may be null. The structure's status.
    int SetTemporalEquation(const std::vector<std::string>& equations, int* errorIndex = nullptr,
                            int* errorPosition = nullptr, std::string* errorText = nullptr);
    // ZUN_WRONG_NODE_TYPE unless the node is a plate node. The own equation with order 0,
    // then the temporal equations of the orders above 0.
    int GetTemporalExpressions(std::vector<std::pair<const ZUN_parsedEquation*, int>>& expressions) const;
    // The same list written as texts.
    int GetTemporalEquations(std::vector<std::string>& equations) const;

    // ---- Bounds, default value, nominal range ----
    // Whether SetBounds takes the bounds: 0; ZUN_OUT_OF_RANGE a NaN bound ("The upper bound of node 'E' is
    // NaN") or a lower bound above the upper one ("The lower bound 2 of node 'E' is above its upper bound 1"),
    // the reason written to why when given; nothing is logged.
    int CheckBounds(double lower, double upper, std::string* why = nullptr) const;
    // 0 unchanged for the current bounds; else CheckBounds' refusal, its reason written to why when
    // given, the bounds then as they were.
    int SetBounds(double lower, double upper, std::string* why = nullptr);
    double GetLowerBound() const { return lower_; }
    double GetUpperBound() const { return upper_; }
    // ZUN_OUT_OF_RANGE, the range as it was and the reason written to why when given, for a lower end
    // above the upper one ("The nominal range of node 'E' runs from 3 down to 1").
    int SetNominalRange(double lower, double upper, std::string* why = nullptr);
    void GetNominalRange(double& lower, double& upper) const;
    void SetDefaultValue(double value) { default_ = value; }
    int GetDefaultValue(double& value) const;
    bool HasDefaultValue() const;

    // ---- Discretisation (equationDiscretize.cpp) ----
    // Whether SetDiscIntervals takes the (non-empty) intervals within the
    // bounds: 0; ZUN_OUT_OF_RANGE fewer than two; ZUN_DUPLICATED_IDENTIFIER two
    // ids the same once made identifiers; ZUN_INVALID_VALUE bounds that do not
    // rise strictly from lower through every interval but the last to upper.
    // A refusal writes its reason to why when given; nothing is logged.
    int CheckDiscIntervals(const std::vector<ZUN_discInterval>& intervals, double lower, double upper,
                           std::string* why = nullptr) const;
    int SetDiscIntervals(const std::vector<ZUN_discInterval>& intervals, double lower, double upper);
    int SetUniformDiscIntervals(int count);
    int ClearDiscIntervals();
    const std::vector<ZUN_discInterval>& GetDiscIntervals() const { return intervals_; }
    bool HasDiscIntervals() const { return !intervals_.empty(); }
    int EnsureDiscretization();
    // The lower bound, then every interval's bound (count + 1 values).
    void GetIntervalBounds(std::vector<double>& bounds) const;
    int FindInterval(double value) const;
    void ClearDiscretizationCache();
    // The discretised table (evidence mode on), or null when the equation
    // cannot be solved.
    const ZUN_doubleMatrix* GetDiscretizedDefinition();
    // The table computed with evidence and constants (mode on) or with every
    // parent as a dimension (mode off); 0 or ZUN_UNSOLVABLE_EQUATION.
    int Discretize(bool evidenceMode);
    const ZUN_doubleMatrix* GetCachedDiscretization() const { return discretized_.get(); }
    // Positions in the longer list at which it differs from the shorter one.
    static std::vector<int> DiffIntervalPositions(const std::vector<ZUN_discInterval>& shorter,
                                                  const std::vector<ZUN_discInterval>& longer);

    // Invalidates or re-evaluates the node value after a definition change.
    void RefreshValue();

private:
    // The discretisation work of one Discretize call (equationDiscretize.cpp).
    struct ParentPlan;
    void DropSolved() { solved_.reset(); }
    void DropCaches();
    void ClearEquationChildrenCaches();
    std::string OwnId() const;
    int ComputePlan(bool evidenceMode, std::vector<ParentPlan>& plan, ZUN_discSignature& signature);
    const ZUN_doubleMatrix* FindSharedDiscretization();
    void SumOfParents();

    ZUN_parsedEquation equation_;
    double lower_ = -1.0;
    double upper_ = 1.0;
    double default_;
    double nominalLower_;
    double nominalUpper_;
    std::unique_ptr<ZUN_expression> solved_;
    std::vector<ZUN_discInterval> intervals_;
    std::unique_ptr<ZUN_doubleMatrix> discretized_;
    std::unique_ptr<ZUN_discSignature> signature_;
    // Parts lent to a type change (they must outlive the conversion).
    ZUN_doubleArray partsBounds_;
    std::unique_ptr<ZUN_outcomeInfoBlock> partsInfo_;
};
