// The equation's text: validation against the network, installation with the
// arcs that keep the parents equal to the names, solving and evaluation.
#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "core/logger.h"
#include "core/status.h"
#include "defs/equation.h"
#include "defs/networkEquationBinder.h"
#include "expr/evalContext.h"
#include "expr/userFunctions.h"
#include "expr/visitors.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

// Sets the message and the position, when asked for, and returns false so callers can return it
// directly.
bool Fail(std::string& errorText, int* errorPosition, const std::string& text, int position) {
    errorText = text;
    if (errorPosition != nullptr) *errorPosition = position;
    return false;
}

}  // namespace

// Checks run in order: empty text, alternate id already taken, parse, left side being the own id
// alone and absent from the right, node names, and text literals. The scratch equation is
// discarded, and nothing in the definition changes.
bool ZUN_equation::BindEquation(const std::string& text, std::vector<std::string>& names, std::string& errorText,
                                int* errorPosition, bool* constant, const char* alternateId) const {
    ZUN_network& network = *GetNetwork();
    names.clear();
    if (text.empty()) return Fail(errorText, errorPosition, "Equation cannot be empty.", 0);
    // The alternate id is refused when any node in the network already uses it.
    if (alternateId != nullptr && network.FindNode(alternateId) >= 0)
        return Fail(errorText, errorPosition, "Alternate id is already used by another node in the network", 0);

    ZUN_parsedEquation scratch("");
    ZUN_nodePositions positions;
    int parsePosition = 0;
    std::string parseMessage;
    if (scratch.Parse(text, &parsePosition, &parseMessage, &positions, network.ExtFunctions()) != 0)
        return Fail(errorText, errorPosition, parseMessage, parsePosition);

    const std::string ownId = alternateId != nullptr ? std::string(alternateId) : OwnId();
    const ZUN_expression* left = scratch.GetLeft();
    // Example: for node E, the text E = A + E is refused because E also appears on the right, and
    // A = E + 1 is refused because its left side is not E.
    if (left == nullptr || left->GetType() != ZUN_EXPR_VARIABLE ||
        static_cast<const ZUN_variable*>(left)->GetName() != ownId ||
        (scratch.GetRight() != nullptr && CountVariableOccurrences(*scratch.GetRight(), ownId) > 0))
        return Fail(errorText, errorPosition, "Can't solve equation for '" + ownId + "'", 0);

    scratch.CollectVariables(names);
    // The constant flag is set as soon as parsing succeeds, even when a later check refuses the
    // text.
    if (constant != nullptr) *constant = scratch.IsConstant();

    // Naming a descendant would close a cycle through the arc SetEquation adds, so descendants are
    // collected for the lookup below.
    ZUN_intArray descendantList;
    network.GetDescendants(GetHandle(), descendantList);
    const std::set<int> descendants(descendantList.begin(), descendantList.end());

    // References are sorted by their place in the text, so the error reported is the earliest one.
    std::sort(positions.begin(), positions.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::string currentId = OwnId();
    for (const auto& [node, position] : positions) {
        if (node->GetType() != ZUN_EXPR_VARIABLE) continue;
        const std::string& name = static_cast<const ZUN_variable*>(node)->GetName();
        // With an alternate id, the node's current id may no longer be used, and references to the
        // alternate id, which names the left side, are skipped.
        if (alternateId != nullptr) {
            if (name == currentId)
                return Fail(errorText, errorPosition,
                            "Identifier '" + name + "' by '" + ownId + " and cannot be used", position);
            if (name == ownId) continue;
        }
        const int handle = network.FindNode(name.c_str());
        if (handle < 0) return Fail(errorText, errorPosition, "Unknown node identifier: '" + name + "'", position);
        if (descendants.count(handle) != 0)
            return Fail(errorText, errorPosition,
                        "Node '" + name +
                            "' cannot be used in equation for current node, because it would result in a cycle.",
                        position);
    }

    // One slot is made per distinct name. Ownership of the binder moves into the context, and a
    // reference is kept so the invalid literals can be read after Bind.
    ZUN_evalContext context(static_cast<int>(names.size()));
    for (const std::string& name : names) context.AddVariable(name);
    auto binder = std::make_unique<ZUN_networkEquationBinder>(context, network, true);
    ZUN_networkEquationBinder& literalBinder = *binder;
    context.SetBinder(std::move(binder));
    scratch.Bind(context);
    std::vector<const ZUN_textLiteral*> invalid;
    literalBinder.GetInvalidTextLiterals(invalid);
    // Only the first invalid literal is reported; its position is 0 when it is not found among the
    // references.
    if (!invalid.empty()) {
        int position = 0;
        for (const auto& entry : positions)
            if (entry.first == invalid.front()) position = entry.second;
        return Fail(errorText, errorPosition, "Invalid text literal: '" + invalid.front()->GetText() + "'",
                    position);
    }
    return true;
}

int ZUN_equation::SetEquation(const std::string& text, int* errorPosition, std::string* errorText) {
    ZUN_network& network = *GetNetwork();
    std::vector<std::string> names;
    std::string message;
    int position = 0;
    // On a refusal the error is logged and returned with ZUN_OUT_OF_RANGE, the outputs are filled,
    // and neither arcs nor equation change.
    if (!BindEquation(text, names, message, &position, nullptr, nullptr)) {
        if (errorPosition != nullptr) *errorPosition = position;
        if (errorText != nullptr) *errorText = message;
        return network.Logger().LogError(ZUN_OUT_OF_RANGE, message.c_str(), nullptr);
    }

    // The guard spans all the arc edits; parents are read into a copy first, so removing arcs
    // cannot disturb the loop.
    ZUN_changeGuard guard(network, true);
    const int own = GetHandle();
    const ZUN_intArray parents = GetParents();
    for (int i = parents.GetSize() - 1; i >= 0; --i) {
        const std::string id = GetNodeId(parents[i]);
        if (std::find(names.begin(), names.end(), id) == names.end()) network.RemoveArc(parents[i], own);
    }
    for (const std::string& name : names) {
        const int handle = network.FindNode(name.c_str());
        // Unknown names, the own id on the left side and existing parents are skipped, so each
        // named node gains at most one arc.
        if (handle < 0 || handle == own || FindParentPosition(handle) >= 0) continue;
        network.AddArc(handle, own);
    }
    ZUN_parsedEquation parsed("");
    // The text is parsed again into a fresh equation and installed only on success; caches are
    // dropped and the value refreshed and propagated in either case, and the parse status is
    // returned.
    const int status = parsed.Parse(text, nullptr, nullptr, nullptr, network.ExtFunctions());
    if (status == 0) equation_ = parsed;
    DropCaches();
    RefreshValue();
    network.PropagateAfterDefinitionChange(own, ZUN_CHANGE_EQUATION);
    return status;
}

// Any earlier solved form is always discarded and rebuilt as a clone of the right side, under the
// same rule BindEquation applies to the left side; on failure, null is returned after the error is
// logged.
const ZUN_expression* ZUN_equation::EnsureSolved() {
    solved_.reset();
    const std::string id = OwnId();
    const ZUN_expression* left = equation_.GetLeft();
    const ZUN_expression* right = equation_.GetRight();
    if (left != nullptr && right != nullptr && left->GetType() == ZUN_EXPR_VARIABLE &&
        static_cast<const ZUN_variable*>(left)->GetName() == id && CountVariableOccurrences(*right, id) == 0) {
        solved_.reset(right->Clone());
        return solved_.get();
    }
    const std::string message = "Can't solve the equation for " + id + " : " + GetEquationText();
    GetNetwork()->Logger().LogError(ZUN_UNSOLVABLE_EQUATION, message.c_str(), nullptr);
    return nullptr;
}

int ZUN_equation::EvaluateConstant(double& value) {
    // A non-constant equation is refused with ZUN_WRONG_NODE_TYPE before any solving.
    if (!equation_.IsConstant()) return ZUN_WRONG_NODE_TYPE;
    const ZUN_expression* solved = EnsureSolved();
    if (solved == nullptr) return ZUN_UNSOLVABLE_EQUATION;
    value = EvaluateArgument(solved, nullptr);
    return 0;
}

// Every parent must appear in parentValues by id; a missing one returns ZUN_OUT_OF_RANGE with
// value 0. Extra entries are ignored, and for a repeated id the first entry wins. Values are set
// on the solved clone, so equation_ is unchanged.
int ZUN_equation::Evaluate(const std::vector<std::pair<std::string, double>>& parentValues, double& value) {
    value = 0.0;
    if (EnsureSolved() == nullptr) return ZUN_UNSOLVABLE_EQUATION;
    for (int parent : GetParents()) {
        const std::string id = GetNodeId(parent);
        auto found = std::find_if(parentValues.begin(), parentValues.end(),
                                  [&id](const auto& entry) { return entry.first == id; });
        if (found == parentValues.end()) return ZUN_OUT_OF_RANGE;
        SetVariableValue(*solved_, id, found->second);
    }
    value = EvaluateArgument(solved_.get(), nullptr);
    return 0;
}

int ZUN_equation::InlineConstantParents(bool useEvidence) {
    // ZUN_NO_ITEM when there are no parents.
    if (GetParents().GetSize() == 0) return ZUN_NO_ITEM;
    std::vector<std::pair<std::string, double>> values;
    for (int parent : GetParents()) {
        ZUN_nodeDef* definition = GetNodeDefinition(parent);
        // Only parents that are constant equation nodes are inlined; with useEvidence, their
        // evidence value is used in place of the computed one.
        if (definition->GetType() != ZUN_EQUATION) continue;
        auto& equation = static_cast<ZUN_equation&>(*definition);
        if (!equation.IsConstant()) continue;
        const ZUN_nodeVal& value = *GetNetwork()->GetNode(parent)->GetValue();
        double x = 0.0;
        if (useEvidence && value.HasEvidenceOrPropagated()) {
            value.GetEvidence(x);
        } else {
            // A constant parent that cannot be solved contributes NaN.
            const ZUN_expression* solved = equation.EnsureSolved();
            x = solved != nullptr ? EvaluateArgument(solved, nullptr) : std::numeric_limits<double>::quiet_NaN();
        }
        values.emplace_back(GetNodeId(parent), x);
    }
    // Inlined parents keep their arcs; caches are dropped even when nothing was replaced, and the
    // result is 0.
    if (!values.empty()) equation_.ReplaceVariablesByConstants(values);
    DropCaches();
    return 0;
}
