// Temporal equations of equation plate nodes: installing a checked list,
// the queries of the records, and the user-defined functions they call.
#include <utility>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "dbn/equationPatchers.h"
#include "defs/equation.h"
#include "expr/visitors.h"
#include "network/changeGuard.h"
#include "network/node.h"

bool ZUN_dbnImpl::ValidateTemporalEquations(const ZUN_equation& definition, const std::vector<std::string>& equations,
                                            int& errorIndex, int& errorPosition, std::string& errorText,
                                            const char* nodeName) const {
    // The check fills a scratch set that is then thrown away, so the node and its records stay
    // unchanged.
    ZUN_temporalEquationSet scratch;
    return CheckTemporalEquations(scratch, *network_, definition, equations, errorIndex, errorPosition, errorText,
                                  nodeName);
}

int ZUN_dbnImpl::SetTemporalEquations(ZUN_equation& definition, const std::vector<std::string>& equations,
                                      int& errorIndex, int& errorPosition, std::string& errorText) {
    ZUN_temporalEquationSet record;
    if (!CheckTemporalEquations(record, *network_, definition, equations, errorIndex, errorPosition, errorText))
        return errorIndex < 0 ? ZUN_WRONG_NODE_TYPE : ZUN_OUT_OF_RANGE;
    const int node = definition.GetHandle();
    ZUN_changeGuard guard(*network_, true);
    maxOrder_ = -1;
    // A single equation needs no temporal set: any old set is dropped and the text becomes the
    // node's own equation.
    if (equations.size() == 1) {
        temporalEquations_.erase(node);
        return definition.SetEquation(equations.front(), &errorPosition, &errorText) == 0 ? 0 : ZUN_OUT_OF_RANGE;
    }
    // The node's parents become the nodes referenced in the same slice: its
    // own equation is first set to their sum, then replaced by the order-0
    // equation without binding it again.
    std::string text = std::string(IdOf(node)) + "=";
    bool first = true;
    for (int parent : record.ReferencedAt(0)) {
        if (parent == node) continue;
        if (!first) text += "+";
        text += IdOf(parent);
        first = false;
    }
    if (first) text += "0";
    std::vector<std::string> names;
    // The sum is bound before anything changes; a failure reports equation 0 and leaves the node
    // and its old set as they were.
    if (!definition.BindEquation(text, names, errorText, &errorPosition, nullptr, nullptr)) {
        errorIndex = 0;
        return ZUN_OUT_OF_RANGE;
    }
    temporalEquations_.erase(node);
    definition.SetEquation(text, nullptr, nullptr);
    // The order-0 equation with its own flags: a random one is not constant,
    // whatever the sum it replaces was.
    definition.SetParsedEquation(record.equations.begin()->second);
    // The checked record is stored only after the node's own equation has been replaced.
    temporalEquations_.emplace(node, std::move(record));
    return 0;
}

const ZUN_temporalEquationSet* ZUN_dbnImpl::FindTemporalEquations(int node) const {
    const auto it = temporalEquations_.find(node);
    return it == temporalEquations_.end() ? nullptr : &it->second;
}

bool ZUN_dbnImpl::HasTemporalEquations(const ZUN_equation& definition) const {
    return FindTemporalEquations(definition.GetHandle()) != nullptr;
}

int ZUN_dbnImpl::GetTemporalEquations(const ZUN_equation& definition,
                                      std::vector<std::pair<const ZUN_parsedEquation*, int>>& equations) const {
    // The output is cleared first, so a caller with no record finds it empty alongside
    // ZUN_NO_ITEM.
    equations.clear();
    const ZUN_temporalEquationSet* record = FindTemporalEquations(definition.GetHandle());
    if (record == nullptr || record->equations.empty()) return ZUN_NO_ITEM;
    equations = record->WithOrders();
    return 0;
}

bool ZUN_dbnImpl::AreTemporalEquationsDeterministic(const ZUN_equation& definition) const {
    const ZUN_temporalEquationSet* record = FindTemporalEquations(definition.GetHandle());
    // A node without temporal equations counts as deterministic.
    return record == nullptr || record->IsDeterministic();
}

int ZUN_dbnImpl::CheckTemporalExtFunctions(const ZUN_equation& definition, const ZUN_extFunctionContainer& functions,
                                           int& errorIndex, std::string& errorText) const {
    const ZUN_temporalEquationSet* record = FindTemporalEquations(definition.GetHandle());
    if (record == nullptr) return 0;
    // Both sides of every equation are checked, and the first incompatible one ends the loop, with
    // errorIndex and errorText filled by CheckFunctionCompatibility.
    for (const auto& entry : record->equations) {
        const ZUN_expression* sides[2] = {entry.second.GetLeft(), entry.second.GetRight()};
        for (const ZUN_expression* side : sides)
            if (side != nullptr && !CheckFunctionCompatibility(functions, *side, true, errorIndex, errorText))
                return ZUN_OUT_OF_RANGE;
    }
    return 0;
}

void ZUN_dbnImpl::RebindTemporalExtFunctions(ZUN_equation& definition, const ZUN_extFunctionContainer& functions) {
    const auto it = temporalEquations_.find(definition.GetHandle());
    if (it == temporalEquations_.end()) return;
    // Every equation is rebound as it stands; no compatibility check is made here.
    for (auto& entry : it->second.equations) entry.second.PatchFunctionReferences(functions);
}

void ZUN_dbnImpl::RemoveEquationReference(int node, int parent, int order) {
    const auto it = temporalEquations_.find(node);
    if (it == temporalEquations_.end()) return;
    it->second.RemoveReference(parent, IdOf(parent), order);
    // Only when the last equation is gone are the set erased and the node's own equation stripped
    // of its subscripts.
    if (!it->second.equations.empty()) return;
    temporalEquations_.erase(it);
    ZUN_patchRemoveSubscript plain;
    EquationOf(node).ApplyPatcher(plain);
}
