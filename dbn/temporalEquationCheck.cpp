// The checker of a plate equation node's equation texts: one text is the
// node's plain equation; several are temporal equations whose left sides
// carry the node's identifier with a subscript and whose references reach
// back a whole number of slices.
#include <algorithm>
#include <limits>

#include "core/status.h"
#include "defs/equation.h"
#include "dbn/temporalEquationSet.h"
#include "expr/userFunctions.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Bound to CheckTemporalEquations' output variables. A call fills index, position and message and
// returns false, so each check can end with return fail(...).
struct Failure {
    int& index;
    int& position;
    std::string& message;

    bool operator()(int i, int at, std::string text) const {
        index = i;
        position = at;
        message = std::move(text);
        return false;
    }
};

// The variable occurrences the parser recorded, in text order.
std::vector<std::pair<const ZUN_variable*, int>> Occurrences(const ZUN_nodePositions& positions) {
    std::vector<std::pair<const ZUN_variable*, int>> out;
    for (const auto& [node, at] : positions)
        if (node->GetType() == ZUN_EXPR_VARIABLE) out.emplace_back(static_cast<const ZUN_variable*>(node), at);
    // A stable sort by position keeps occurrences at equal positions in map order. The checks then
    // report the first bad reference in text order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

std::string Written(const ZUN_variable& variable) {
    std::string text;
    variable.Write(text);
    return text;
}

// One text: the node's ordinary equation, which may carry no subscript.
bool CheckSingle(ZUN_network& network, const ZUN_equation& definition, const std::string& text,
                 const std::string& name, const Failure& fail) {
    std::vector<std::string> names;
    std::string message;
    int position = 0;
    // When the requested name differs from the node's identifier, it is passed as an alternate
    // name for the binding to accept; otherwise null is passed.
    const char* alternate = name != definition.GetNodeId(definition.GetHandle()) ? name.c_str() : nullptr;
    if (!definition.BindEquation(text, names, message, &position, nullptr, alternate))
        return fail(0, position, message);
    ZUN_parsedEquation parsed("");
    ZUN_nodePositions positions;
    // BindEquation has already accepted the text, so a parse failure here ends the check
    // successfully, with the subscript scan skipped.
    if (parsed.Parse(text, nullptr, nullptr, &positions, network.ExtFunctions()) != 0) return true;
    for (const auto& [variable, at] : Occurrences(positions))
        if (variable->GetSubscript() != nullptr)
            return fail(0, at, "Subscripts are not allowed in single equation for a plate node");
    return true;
}

}  // namespace

bool CheckTemporalEquations(ZUN_temporalEquationSet& record, ZUN_network& network, const ZUN_equation& definition,
                            const std::vector<std::string>& texts, int& errorIndex, int& errorPosition,
                            std::string& message, const char* nodeName) {
    // The outputs are reset first. On failure the record keeps the equations and references
    // accepted before the failing text.
    record.equations.clear();
    record.references.clear();
    errorIndex = -1;
    errorPosition = -1;
    message.clear();
    const Failure fail{errorIndex, errorPosition, message};
    const int node = definition.GetHandle();
    const std::string ownId = definition.GetNodeId(node);
    const std::string name = nodeName != nullptr ? std::string(nodeName) : ownId;

    // Index -1 marks the whole list as at fault rather than one text.
    if (network.GetTemporalType(node) != ZUN_TEMPORAL_PLATE) return fail(-1, -1, ownId + " is not a temporal plate node");
    if (texts.empty()) return fail(-1, -1, "No equations");
    if (texts.size() == 1) return CheckSingle(network, definition, texts[0], name, fail);

    // time becomes the variable of the first left subscript that names one; every later left side
    // must use that same variable.
    std::string time;
    // The first failed same-slice arc test is reported only while the check
    // goes on; a successful check ends with an empty message.
    for (size_t n = 0; n < texts.size(); ++n) {
        const int i = static_cast<int>(n);
        ZUN_parsedEquation equation("");
        ZUN_nodePositions positions;
        int parsePosition = 0;
        std::string parseMessage;
        if (equation.Parse(texts[n], &parsePosition, &parseMessage, &positions, network.ExtFunctions()) != 0)
            return fail(i, parsePosition, parseMessage);

        const ZUN_expression* leftSide = equation.GetLeft();
        if (leftSide == nullptr || leftSide->GetType() != ZUN_EXPR_VARIABLE)
            return fail(i, 0, "Variable expected on the LHS");
        const auto& left = static_cast<const ZUN_variable&>(*leftSide);
        if (left.GetName() != name) return fail(i, 0, "Invalid variable on the LHS, expected '" + name + "'");
        const ZUN_subscript* leftSubscript = left.GetSubscript();
        if (leftSubscript == nullptr) return fail(i, 0, "LHS subscript expression missing");
        const int leftK = leftSubscript->offset;
        if (leftK < 0) return fail(i, 0, "Negative subscript expressions are not allowed on the LHS of this equation");
        const std::string& leftName = leftSubscript->name;
        // A constant left subscript is allowed only before any variable subscript has appeared,
        // and it must equal the text's index. For example, the third text (i = 2) needs the
        // constant 2.
        if (leftName.empty()) {
            if (!time.empty()) return fail(i, 0, "Constant subscript expression is not allowed on the LHS of this equation");
            if (leftK != i) return fail(i, 0, std::to_string(i) + " expected as subscript expression");
        } else if (time.empty()) {
            time = leftName;
        } else if (leftName != time) {
            return fail(i, 0, "Subscript expression variable is invalid, expected '" + time + "'");
        }

        int order = 0;
        for (const auto& occurrence : Occurrences(positions)) {
            const ZUN_variable* variable = occurrence.first;
            const int at = occurrence.second;
            // The left side itself is among the occurrences and is not a reference.
            if (variable == &left) continue;
            const ZUN_subscript* subscript = variable->GetSubscript();
            const std::string& refName = variable->GetName();
            // A bare occurrence of the left side's time variable is its value, not a node
            // reference.
            if (!leftName.empty() && refName == leftName && subscript == nullptr) continue;
            const auto refuse = [&](const std::string& text) { return fail(i, at, Written(*variable) + ": " + text); };
            // The node's own name resolves directly to its handle, since name may differ from the
            // identifier FindNode searches.
            const int handle = refName == name ? node : network.FindNode(refName.c_str());
            if (handle < 0) return refuse("Unknown node identifier");
            const int type = network.GetTemporalType(handle);
            if (type != ZUN_TEMPORAL_PLATE && subscript != nullptr)
                return refuse("Subscript expressions are not allowed for non-plate nodes");
            if (type == ZUN_TEMPORAL_PLATE && subscript == nullptr)
                return refuse("Subscript expressions are required for plate nodes");
            if (type == ZUN_TEMPORAL_ANCHOR && i > 0)
                return refuse("Anchor nodes can only be referenced in the first equation");
            if (type == ZUN_TEMPORAL_TERMINAL) return refuse("Terminal nodes cannot be referenced in temporal equations");
            int delta = 0;
            if (type == ZUN_TEMPORAL_PLATE) {
                if (subscript->name != leftName)
                    return refuse(leftName.empty() ? std::string("Constant subscript expression expected")
                                                   : "Invalid subscript expression variable, expected " + leftName);
                // delta is how many slices back the reference reaches. A left offset of 2 with a
                // reference offset of 1 gives 1. A reference offset of 3 gives -1, a later slice,
                // which is refused. With constants, left 1 and reference 0 give 1.
                delta = leftK - subscript->offset;
                if (delta < 0)
                    return refuse("Subscript expression cannot contain time delta greater than " +
                                  std::to_string(leftK));
            }
            if (delta == 0) {
                // A same-slice reference needs a static arc. A refused arc only notes the first
                // such refusal in message and does not fail the check.
                const int arc = network.CheckArc(handle, node);
                if (arc != 0 && message.empty())
                    message = "Can't add static arc from " + refName + ", error code " + std::to_string(arc);
            }
            record.references[delta].insert(handle);
            // The equation's order is the largest delta among its references.
            order = std::max(order, delta);
        }

        // The first equation gives the initial conditions, so it may reference only its own slice.
        if (i == 0 && order > 0) return fail(0, 0, "First equation must specify initial conditions");
        // A constant-subscript equation with no back references takes its order from its
        // subscript. Otherwise every such text would have order 0 and collide with the first.
        if (i > 0 && order == 0 && leftName.empty()) order = leftK;
        // Orders must rise strictly from text to text. The orders 0, 1, 1 fail as a duplicate; the
        // orders 0, 2, 1 fail because 1 is not greater than 2.
        if (record.equations.count(order) != 0)
            return fail(i, 0, "Duplicate equation of order " + std::to_string(order));
        if (!record.equations.empty() && record.equations.rbegin()->first > order)
            return fail(i, 0,
                        "Invalid equation order " + std::to_string(order) + ", expected value greater than " +
                            std::to_string(record.equations.rbegin()->first));
        record.equations.emplace(order, equation);
    }
    // A full pass succeeded, so any note about a refused static arc is discarded.
    message.clear();
    return true;
}
