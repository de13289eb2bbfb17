/*
 * Queries and edits over one plate node's temporal equations, held by order, and its references,
 * held by time delta. ForSlice picks the equation in force at a slice. AddReference and
 * RemoveReference keep the equation texts and the reference sets in step when a temporal arc is
 * added or removed; RemoveReference rewrites every equation through ApplyPatcher. The time
 * variable is read back from the left sides, and "t" is used when a new equation must be made and
 * none names one.
 */
#include "dbn/temporalEquationSet.h"

#include <algorithm>

#include "dbn/equationPatchers.h"
#include "expr/expression.h"

namespace {

const ZUN_subscript* LeftSubscript(const ZUN_parsedEquation& equation) {
    const ZUN_expression* left = equation.GetLeft();
    if (left == nullptr || left->GetType() != ZUN_EXPR_VARIABLE) return nullptr;
    return static_cast<const ZUN_variable*>(left)->GetSubscript();
}

}  // namespace

const ZUN_parsedEquation* ZUN_temporalEquationSet::ForSlice(int slice) const {
    // upper_bound gives the first order above slice, so the entry before it has the greatest order
    // not above it. With orders {0, 2}, slice 1 yields order 0 and slice 5 yields order 2; an
    // empty map yields null.
    auto it = equations.upper_bound(slice);
    if (it == equations.begin()) return nullptr;
    return &std::prev(it)->second;
}

int ZUN_temporalEquationSet::MaxOrder() const { return equations.empty() ? -1 : equations.rbegin()->first; }

std::vector<std::pair<const ZUN_parsedEquation*, int>> ZUN_temporalEquationSet::WithOrders() const {
    std::vector<std::pair<const ZUN_parsedEquation*, int>> out;
    for (const auto& [order, equation] : equations) out.emplace_back(&equation, order);
    return out;
}

std::string ZUN_temporalEquationSet::TimeVariable() const {
    // The map is walked in ascending order, so the lowest-order equation with a named left
    // subscript decides.
    for (const auto& entry : equations) {
        const ZUN_subscript* subscript = LeftSubscript(entry.second);
        if (subscript != nullptr && !subscript->name.empty()) return subscript->name;
    }
    return std::string();
}

std::vector<int> ZUN_temporalEquationSet::ReferencedAt(int delta) const {
    const auto it = references.find(delta);
    return it == references.end() ? std::vector<int>() : std::vector<int>(it->second.begin(), it->second.end());
}

std::vector<std::pair<int, int>> ZUN_temporalEquationSet::AllReferences() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& [delta, handles] : references)
        for (int handle : handles) out.emplace_back(delta, handle);
    return out;
}

bool ZUN_temporalEquationSet::IsReferenced(int node) const {
    return std::any_of(references.begin(), references.end(),
                       [node](const auto& entry) { return entry.second.count(node) != 0; });
}

bool ZUN_temporalEquationSet::IsReferenced(int node, int delta) const {
    const auto it = references.find(delta);
    return it != references.end() && it->second.count(node) != 0;
}

bool ZUN_temporalEquationSet::IsDeterministic() const {
    return std::none_of(equations.begin(), equations.end(), [](const auto& entry) { return entry.second.IsRandom(); });
}

void ZUN_temporalEquationSet::Rename(const std::string& oldName, const std::string& newName) {
    for (auto& entry : equations) entry.second.RenameVariable(oldName, newName);
}

void ZUN_temporalEquationSet::ApplyPatcher(ZUN_equationPatcher& patcher) {
    for (auto& entry : equations) entry.second.ApplyPatcher(patcher);
}

void ZUN_temporalEquationSet::AddReference(const std::string& nodeId, int parent, const std::string& parentId,
                                           int order) {
    const auto found = equations.find(order);
    if (found != equations.end()) {
        const ZUN_subscript* left = LeftSubscript(found->second);
        // The new term keeps the left side's variable and lies order slices behind it. With a left
        // offset of 3 and order 1, the term gets offset 2.
        const ZUN_subscript term{(left != nullptr ? left->offset : 0) - order,
                                 left != nullptr ? left->name : std::string()};
        found->second.AddVariableToRight(parentId, &term);
    } else {
        std::string time = TimeVariable();
        // No equation names a time variable, for example when all left subscripts are constants,
        // so the new equation falls back to "t".
        if (time.empty()) time = "t";
        const ZUN_subscript left{order, time};
        ZUN_parsedEquation equation(nodeId, &left);
        const ZUN_subscript term{0, time};
        equation.AddVariableToRight(parentId, &term);
        equations.emplace(order, std::move(equation));
    }
    // The reference is recorded in either branch, so the set for that order always holds parent
    // afterwards.
    references[order].insert(parent);
}

void ZUN_temporalEquationSet::RemoveReference(int parent, const std::string& parentId, int order) {
    ZUN_patchRemoveVariable patcher(parentId, order);
    ApplyPatcher(patcher);
    for (auto it = references.begin(); it != references.end();) {
        // With order 0 no set loses parent, although the patcher has already run over every
        // equation.
        if (order < 0 || (order > 0 && it->first == order)) it->second.erase(parent);
        // Any set found empty is dropped, including one that was already empty before this call.
        if (it->second.empty()) it = references.erase(it);
        else ++it;
    }
    if (references.empty()) equations.clear();
}
