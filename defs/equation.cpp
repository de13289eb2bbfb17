// The equation definition: construction, the parent and id hooks that keep
// the equation in step with the arcs, bounds, default value, nominal range,
// and the refresh of the node value after a change.
#include "defs/equation.h"

#include <cmath>
#include <limits>
#include <utility>

#include "core/numbers.h"
#include "core/status.h"
#include "core/textRoutines.h"
#include "defs/equationEvaluation.h"
#include "expr/userFunctions.h"
#include "expr/visitors.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"
#include "network/temporalStructure.h"

namespace {

// The default nominal range runs from minus to plus infinity, so a node without a nominal range
// set has no nominal limits.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// True only when there is a network and the handle resolves to one of its nodes; it guards every
// step that reads the node while the definition may not yet be attached.
bool IsNodeOf(const ZUN_network* network, int handle) {
    return network != nullptr && network->GetNode(handle) != nullptr;
}

// An explicit id always wins; otherwise the node's current id, or an empty string when there is no
// network or the handle resolves to no node.
std::string IdOf(const ZUN_network* network, int handle, const char* fallback) {
    if (fallback != nullptr) return fallback;
    return IsNodeOf(network, handle) ? network->GetNode(handle)->GetId() : std::string();
}

}  // namespace

bool ZUN_discSignatureEntry::operator==(const ZUN_discSignatureEntry& other) const {
    // NaN values never compare equal, so a NaN-shaped table is always recomputed.
    return parent == other.parent && kind == other.kind && value == other.value && extra == other.extra;
}

// The equation starts as the id-only form named by IdOf; a NaN default means no default value
// (HasDefaultValue is false) until SetDefaultValue is called.
ZUN_equation::ZUN_equation(ZUN_network* network, int handle, const char* text, const char* id)
    : ZUN_nodeDef(network, handle),
      equation_(IdOf(network, handle, id)),
      default_(std::numeric_limits<double>::quiet_NaN()),
      nominalLower_(-kInfinity),
      nominalUpper_(kInfinity) {
    if (text != nullptr) {
        // The text is parsed into a scratch copy, which is installed only when Parse returns 0, so
        // a bad text leaves the id-only equation in place; external functions are offered only
        // when a network exists.
        ZUN_parsedEquation parsed(equation_);
        if (parsed.Parse(text, nullptr, nullptr, nullptr, network != nullptr ? network->ExtFunctions() : nullptr) ==
            0)
            equation_ = parsed;
    }
}

ZUN_equation::ZUN_equation(const ZUN_nodeDefParts& parts)
    : ZUN_nodeDef(parts),
      equation_(IdOf(parts.GetNetwork(), parts.GetHandle(), nullptr)),
      default_(std::numeric_limits<double>::quiet_NaN()),
      nominalLower_(-kInfinity),
      nominalUpper_(kInfinity) {
    // SumOfParents reads the parents' ids, so it runs only when the handle resolves to a node;
    // otherwise the equation stays id-only.
    if (IsNodeOf(GetNetwork(), GetHandle())) SumOfParents();
    const ZUN_idArray* ids = parts.GetOutcomeIds();
    // Without outcome ids no intervals are made and the node stays undiscretised.
    if (ids == nullptr || ids->GetSize() == 0) return;
    const int count = ids->GetSize();
    const ZUN_doubleArray* values = parts.GetOutcomeValues();
    // The values are taken as bounds only when there are exactly count + 1 of them: the lower
    // bound, then each interval's upper bound; any other size splits the current lower_..upper_
    // range evenly.
    const bool hasBounds = values != nullptr && values->GetSize() == count + 1;
    if (hasBounds) {
        lower_ = (*values)[0];
        upper_ = (*values)[count];
    }
    intervals_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* outcome = ids->GetString(i);
        intervals_[static_cast<size_t>(i)].id = outcome != nullptr ? outcome : "";
        // With no bounds, count 4 and the default range -1..1, the bounds come out as (i+1)*2/4 -
        // 1 = -0.5, 0, 0.5, 1.
        intervals_[static_cast<size_t>(i)].bound =
            hasBounds ? (*values)[i + 1] : (i + 1) * (upper_ - lower_) * (1.0 / count) + lower_;
    }
    // The last bound is forced to upper_ so that rounding in the even split cannot leave it just
    // off the upper bound; with given bounds it is already values[count].
    intervals_.back().bound = upper_;
}

// The solved form, the discretised table and its signature are deep-copied so the copy's caches
// live apart from the source's; partsBounds_ and partsInfo_ start empty.
ZUN_equation::ZUN_equation(const ZUN_equation& other, ZUN_network* target)
    : ZUN_nodeDef(other, target),
      equation_(other.equation_),
      lower_(other.lower_),
      upper_(other.upper_),
      default_(other.default_),
      nominalLower_(other.nominalLower_),
      nominalUpper_(other.nominalUpper_),
      solved_(other.solved_ ? other.solved_->Clone() : nullptr),
      intervals_(other.intervals_),
      discretized_(other.discretized_ ? std::make_unique<ZUN_doubleMatrix>(*other.discretized_) : nullptr),
      signature_(other.signature_ ? std::make_unique<ZUN_discSignature>(*other.signature_) : nullptr) {}

ZUN_equation::~ZUN_equation() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_equation::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_equation>(*this, target);
}

std::unique_ptr<ZUN_nodeVal> ZUN_equation::CreateValue() const {
    return std::make_unique<ZUN_equationEvaluation>(GetNetwork(), GetHandle());
}

std::unique_ptr<ZUN_nodeVal> ZUN_equation::CreateValue(const ZUN_evidenceRecord& record) const {
    return std::make_unique<ZUN_equationEvaluation>(record);
}

std::string ZUN_equation::OwnId() const { return IdOf(GetNetwork(), GetHandle(), nullptr); }

// Replaces the whole equation by id = the sum of the parents' ids, in parent order.
void ZUN_equation::SumOfParents() {
    std::vector<std::string> names;
    for (int parent : GetParents()) names.emplace_back(GetNodeId(parent));
    equation_.SetSumOfVariables(OwnId(), names, nullptr);
}

// Called after any change to the equation's content: both the solved right side and the
// discretisation cache go stale.
void ZUN_equation::DropCaches() {
    solved_.reset();
    ClearDiscretizationCache();
}

// Table and signature are reset together, so a table is never matched against a signature that did
// not shape it.
void ZUN_equation::ClearDiscretizationCache() {
    discretized_.reset();
    signature_.reset();
}

// Children that are equation nodes drop only their discretisation cache, since their equations do
// not change when this node's bounds do.
void ZUN_equation::ClearEquationChildrenCaches() {
    for (int child : GetChildren()) {
        ZUN_nodeDef* definition = GetNodeDefinition(child);
        if (definition->GetType() == ZUN_EQUATION) static_cast<ZUN_equation*>(definition)->ClearDiscretizationCache();
    }
}

std::string ZUN_equation::GetEquationText() const {
    std::string text;
    equation_.ToString(text);
    return text;
}

// The parent's id is appended as a new term on the right side; the rest of the expression is kept.
int ZUN_equation::AddParent(int parent) {
    equation_.AddVariableToRight(GetNodeId(parent), nullptr);
    DropCaches();
    return 0;
}

// The equation is rebuilt as the sum of the remaining parents, so any other expression is lost:
// with parents A, B, C and B removed, the equation becomes id = A + C.
int ZUN_equation::RemoveParent(int parent) {
    std::vector<std::string> names;
    for (int p : GetParents())
        if (p != parent) names.emplace_back(GetNodeId(p));
    equation_.SetSumOfVariables(OwnId(), names, nullptr);
    DropCaches();
    return 0;
}

// The rename is applied only when both ids are given; only the solved form is dropped, and the
// discretisation cache is kept.
int ZUN_equation::OnNodeIdChanged(const char* oldId, const char* newId, int) {
    if (oldId != nullptr && newId != nullptr) equation_.RenameVariable(oldId, newId);
    DropSolved();
    return 0;
}

// A parent's rename takes the same path as the node's own rename.
int ZUN_equation::OnParentIdChanged(int, const char* oldId, const char* newId) {
    return OnNodeIdChanged(oldId, newId, GetHandle());
}

// Parent outcome changes alter only the discretised table, not the equation text, so only that
// cache is cleared; the same holds for the next two hooks and for ReorderParents.
int ZUN_equation::OnParentOutcomeAdded(int, int) {
    ClearDiscretizationCache();
    return 0;
}

int ZUN_equation::OnParentOutcomeRemoved(int, int) {
    ClearDiscretizationCache();
    return 0;
}

int ZUN_equation::OnParentOutcomesReordered(int, const ZUN_intArray&) {
    ClearDiscretizationCache();
    return 0;
}

int ZUN_equation::ReorderParents(const ZUN_intArray&) {
    ClearDiscretizationCache();
    return 0;
}

// Both sides are checked, and the first incompatible one stops the check with ZUN_OUT_OF_RANGE,
// leaving functionIndex and message as CheckFunctionCompatibility set them. A plate node's
// temporal equations are checked afterwards, and their status is returned.
int ZUN_equation::CheckExtFunctions(const ZUN_extFunctionContainer& functions, int& functionIndex,
                                    std::string& message) {
    const ZUN_expression* sides[2] = {equation_.GetLeft(), equation_.GetRight()};
    for (const ZUN_expression* side : sides)
        if (side != nullptr && !CheckFunctionCompatibility(functions, *side, true, functionIndex, message))
            return ZUN_OUT_OF_RANGE;
    if (GetNetwork()->GetTemporalType(GetHandle()) == ZUN_TEMPORAL_PLATE)
        return GetNetwork()->TemporalStructure().CheckTemporalExtFunctions(*this, functions, functionIndex, message);
    return 0;
}

// Rebinds the own equation and, for plate nodes, the temporal equations too; only the solved form
// is dropped, and the result is always 0.
int ZUN_equation::RebindExtFunctions(const ZUN_extFunctionContainer& functions) {
    equation_.PatchFunctionReferences(functions);
    DropSolved();
    if (GetNetwork()->GetTemporalType(GetHandle()) == ZUN_TEMPORAL_PLATE)
        GetNetwork()->TemporalStructure().RebindTemporalExtFunctions(*this, functions);
    return 0;
}

int ZUN_equation::ApplyPatcher(ZUN_equationPatcher& patcher) {
    equation_.ApplyPatcher(patcher);
    DropCaches();
    return 0;
}

int ZUN_equation::SetParsedEquation(const ZUN_parsedEquation& equation) {
    equation_ = equation;
    DropCaches();
    return 0;
}

int ZUN_equation::SetTemporalEquation(const std::vector<std::string>& equations, int* errorIndex,
                                      int* errorPosition, std::string* errorText) {
    // Index and position start at -1. Each output that is given is filled with what the structure
    // left, on success as well as on failure.
    int index = -1, position = -1;
    std::string text;
    const int status =
        GetNetwork()->TemporalStructure().SetTemporalEquations(*this, equations, index, position, text);
    if (errorIndex != nullptr) *errorIndex = index;
    if (errorPosition != nullptr) *errorPosition = position;
    if (errorText != nullptr) *errorText = text;
    return status;
}

// The list is empty on a refusal.
int ZUN_equation::GetTemporalExpressions(std::vector<std::pair<const ZUN_parsedEquation*, int>>& expressions) const {
    expressions.clear();
    if (GetNetwork()->GetTemporalType(GetHandle()) != ZUN_TEMPORAL_PLATE) return ZUN_WRONG_NODE_TYPE;
    expressions.emplace_back(&equation_, 0);
    // The order-0 temporal equation is the own equation itself.
    const ZUN_temporalStructure* temporal = GetNetwork()->FindTemporalStructure();
    std::vector<std::pair<const ZUN_parsedEquation*, int>> stored;
    if (temporal != nullptr) temporal->GetTemporalEquations(*this, stored);
    for (const auto& entry : stored)
        if (entry.second > 0) expressions.push_back(entry);
    return 0;
}

int ZUN_equation::GetTemporalEquations(std::vector<std::string>& equations) const {
    equations.clear();
    std::vector<std::pair<const ZUN_parsedEquation*, int>> expressions;
    const int status = GetTemporalExpressions(expressions);
    // The status passes through unchanged, and equations stay empty on failure.
    if (status != 0) return status;
    for (const auto& entry : expressions) {
        equations.emplace_back();
        entry.first->ToString(equations.back());
    }
    return 0;
}

// The discretisation is computed lazily through a const_cast when no intervals exist yet; the
// network's ZUN_flagGuard is held during that work whenever there is a network. The result is the
// interval count, 0 when none could be made.
int ZUN_equation::GetSize() const {
    if (intervals_.empty()) {
        auto& self = const_cast<ZUN_equation&>(*this);
        if (GetNetwork() != nullptr) {
            ZUN_flagGuard relevanceOff(*GetNetwork());
            self.EnsureDiscretization();
        } else {
            self.EnsureDiscretization();
        }
    }
    return static_cast<int>(intervals_.size());
}

int ZUN_equation::CheckBounds(double lower, double upper, std::string* why) const {
    // NaN is tested first, and the message names the lower bound when both are NaN; equal bounds
    // are accepted.
    if (std::isnan(lower) || std::isnan(upper))
        return RefuseWithReason(why, ZUN_OUT_OF_RANGE,
                                std::string("The ") + (std::isnan(lower) ? "lower" : "upper") + " bound of node '" +
                                    OwnId() + "' is NaN");
    if (lower > upper)
        return RefuseWithReason(why, ZUN_OUT_OF_RANGE,
                                "The lower bound " + DoubleText(lower) + " of node '" + OwnId() +
                                    "' is above its upper bound " + DoubleText(upper));
    return 0;
}

int ZUN_equation::SetBounds(double lower, double upper, std::string* why) {
    // A NaN bound never compares equal, so it always reaches CheckBounds and is refused.
    if (lower == lower_ && upper == upper_) return 0;
    const int check = CheckBounds(lower, upper, why);
    if (check != 0) return check;
    lower_ = lower;
    upper_ = upper;
    // Only the last interval follows the new upper bound; the inner bounds are kept, and a new
    // lower bound does not touch the intervals at all.
    if (!intervals_.empty()) {
        intervals_.back().bound = upper;
        ClearDiscretizationCache();
        ClearEquationChildrenCaches();
    }
    return 0;
}

int ZUN_equation::SetNominalRange(double lower, double upper, std::string* why) {
    // No NaN test here; equal ends are accepted.
    if (lower > upper)
        return RefuseWithReason(why, ZUN_OUT_OF_RANGE,
                                "The nominal range of node '" + OwnId() + "' runs from " + DoubleText(lower) +
                                    " down to " + DoubleText(upper));
    nominalLower_ = lower;
    nominalUpper_ = upper;
    return 0;
}

void ZUN_equation::GetNominalRange(double& lower, double& upper) const {
    lower = nominalLower_;
    upper = nominalUpper_;
}

int ZUN_equation::GetDefaultValue(double& value) const {
    // The value is left untouched when the default is NaN.
    if (!HasDefaultValue()) return ZUN_INVALID_VALUE;
    value = default_;
    return 0;
}

bool ZUN_equation::HasDefaultValue() const { return !std::isnan(default_); }

// Without evidence the value is invalidated. With evidence and intervals, the matrix becomes a
// one-hot vector over the intervals: with four intervals and FindInterval returning 2 for the
// evidence value, it is 0, 0, 1, 0.
void ZUN_equation::RefreshValue() {
    ZUN_network* network = GetNetwork();
    if (!IsNodeOf(network, GetHandle())) return;
    ZUN_nodeVal& value = *network->GetNode(GetHandle())->GetValue();
    if (!value.HasEvidenceOrPropagated()) {
        value.Invalidate();
    } else if (!intervals_.empty()) {
        double x = 0.0;
        value.GetEvidence(x);
        ZUN_doubleMatrix& matrix = *value.GetMatrix();
        matrix.CleanUp();
        matrix.SetSize(static_cast<int>(intervals_.size()));
        matrix.FillWith(0.0);
        matrix[FindInterval(x)] = 1.0;
    }
    // Descendants are reset only while relevance is enabled, and a descendant that has its own
    // evidence or propagated evidence keeps its value.
    if (!network->IsRelevanceEnabled()) return;
    ZUN_intArray descendants;
    network->GetDescendants(GetHandle(), descendants);
    for (int d : descendants) {
        ZUN_nodeVal& other = *network->GetNode(d)->GetValue();
        if (!other.HasEvidenceOrPropagated()) other.Invalidate();
    }
}
