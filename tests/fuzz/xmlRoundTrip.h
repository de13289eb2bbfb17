// What the network fuzz targets check after a read: whatever the reader
// built, written to the XML network format and read back, is the same
// network. Nodes are compared by id: type, outcome ids, parents in order,
// the stored table (its shape, and every entry as the same double, NaNs
// equal) and the strength orders of
// noisy-MAX nodes. A difference, a refused write or a refused read-back
// prints both sides and aborts, so libFuzzer keeps the input, and so does an
// id that is not a valid identifier (readers repair every id they read, bytes
// that are not UTF-8 included). The XML format holds no outcomes for the
// qualitative nodes (CAST, DeMorgan), which read back with their fixed "True"
// and "False": such networks are not written, and qualitative nodes' outcomes
// not compared. It holds a truth table as one resulting state per column (the
// first outcome at 1.0, else the first), so a truth table's columns are
// compared as those states. A name, comment or other free text read from
// another format that is not UTF-8 (or holds U+FFFE or U+FFFF) is written with
// those bytes as Latin-1 characters, so every document written must be UTF-8
// that XML allows.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <utf8cpp/utf8.h>

#include "core/doubleMatrix.h"
#include "core/identifiers.h"
#include "core/logger.h"
#include "core/stringArrays.h"
#include "defs/noisyMax.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace velom_fuzz {

struct NodeShape {
    int type = 0;
    std::vector<std::string> outcomes, parents;
    std::vector<int> sizes;              // of the stored table's dimensions
    std::vector<double> entries;  // the stored table's
    std::vector<std::vector<int>> strengths;

    bool operator==(const NodeShape& other) const {
        return type == other.type && outcomes == other.outcomes && parents == other.parents &&
               sizes == other.sizes && strengths == other.strengths && entries.size() == other.entries.size() &&
               std::equal(entries.begin(), entries.end(), other.entries.begin(), SameNumber);
    }

    // The format writes every real so that it reads back as the same double;
    // NaNs are equal.
    static bool SameNumber(double a, double b) {
        if (a != a || b != b) return a != a && b != b;
        return a == b;
    }
};
using NetworkShape = std::map<std::string, NodeShape>;

// A truth table's columns as the index of the first 1.0 in each, else 0.
inline std::vector<double> ResultingStates(const NodeShape& node) {
    const size_t outcomes = node.outcomes.size();
    std::vector<double> states;
    for (size_t column = 0; column + outcomes <= node.entries.size(); column += outcomes) {
        size_t state = 0;
        while (state < outcomes && node.entries[column + state] != 1.0) ++state;
        states.push_back(state == outcomes ? 0.0 : static_cast<double>(state));
    }
    return states;
}

inline NetworkShape ShapeOf(const ZUN_network& network) {
    NetworkShape shape;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        const ZUN_nodeDef& definition = *node.GetDefinition();
        NodeShape& entry = shape[node.GetId()];
        entry.type = definition.GetType();
        const bool qualitative = entry.type == ZUN_CAST || entry.type == ZUN_DEMORGAN;
        if (const ZUN_idArray* ids = definition.GetOutcomeIds(); ids != nullptr && !qualitative)
            for (int i = 0; i < ids->GetSize(); ++i) entry.outcomes.push_back(ids->GetString(i));
        for (int parent : node.GetParents()) entry.parents.push_back(network.GetNode(parent)->GetId());
        if (const ZUN_doubleMatrix* table = definition.GetTable()) {
            for (int d = 0; d < table->GetNumberOfDimensions(); ++d) entry.sizes.push_back(table->GetSizeOfDimension(d));
            entry.entries.assign(table->GetItems(), table->GetItems() + table->GetSize());
            if (entry.type == ZUN_TRUTHTABLE && !entry.outcomes.empty()) entry.entries = ResultingStates(entry);
        }
        if (entry.type == ZUN_NOISY_MAX) {
            const auto& noisy = static_cast<const ZUN_noisyMAX&>(definition);
            for (int p = 0; p < node.GetParents().GetSize(); ++p) {
                const ZUN_intArray& order = noisy.GetParentOutcomeStrengths(p);
                entry.strengths.emplace_back(order.begin(), order.end());
            }
        }
    }
    return shape;
}

inline std::string Describe(const NodeShape& node) {
    std::ostringstream text;
    text << "type " << node.type << ", outcomes";
    for (const std::string& id : node.outcomes) text << " " << id;
    text << ", parents";
    for (const std::string& id : node.parents) text << " " << id;
    text << ", table of " << node.entries.size() << " entries in " << node.sizes.size() << " dimensions:";
    text.precision(17);
    for (size_t i = 0; i < node.entries.size() && i < 24; ++i) text << " " << node.entries[i];
    text << ", " << node.strengths.size() << " strength orders";
    return text.str();
}

[[noreturn]] inline void Fail(const std::string& what, const ZUN_network& network) {
    std::fprintf(stderr, "XML round trip: %s\n", what.c_str());
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i)
        std::fprintf(stderr, "  log: %d %s\n", network.Logger().GetErrorCode(i), network.Logger().GetErrorMessage(i));
    std::abort();
}

// Aborts unless every node id and outcome id is a valid identifier (an
// outcome of intervals given without state names has an empty id).
inline void CheckIds(const ZUN_network& network) {
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node& node = *network.GetNode(h);
        if (!IsValidIdentifier(node.GetId())) Fail(std::string("node id read as ") + node.GetId(), network);
        if (const ZUN_idArray* ids = node.GetDefinition()->GetOutcomeIds())
            for (int i = 0; i < ids->GetSize(); ++i)
                if (ids->GetString(i) != nullptr && *ids->GetString(i) != '\0' && !IsValidIdentifier(ids->GetString(i)))
                    Fail(std::string("outcome id read as ") + ids->GetString(i), network);
    }
}

// Whether the XML format can hold every outcome id: those of a qualitative
// node must be its fixed "True" and "False" (other readers make such nodes
// with State0 and State1, which the front end's state entries name).
inline bool OutcomeIdsFitTheFormat(const ZUN_network& network) {
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_nodeDef& definition = *network.GetNode(h)->GetDefinition();
        const ZUN_idArray* ids = definition.GetOutcomeIds();
        if (ids == nullptr) continue;
        if ((definition.GetType() == ZUN_CAST || definition.GetType() == ZUN_DEMORGAN) &&
            (ids->GetSize() != 2 || std::string(ids->GetString(0)) != "True" || std::string(ids->GetString(1)) != "False"))
            return false;
    }
    return true;
}

// Whether the text is UTF-8 holding only characters that XML allows (those
// below 32 the writer replaces).
inline bool IsXmlText(const std::string& text) {
    return utf8::is_valid(text.begin(), text.end()) && text.find("\xEF\xBF\xBE") == std::string::npos &&
           text.find("\xEF\xBF\xBF") == std::string::npos;
}

// Writes the network as an XML string, reads it back and aborts unless the
// copy has the same nodes (see the top of the file).
inline void CheckXmlRoundTrip(ZUN_network& network) {
    CheckIds(network);
    if (!OutcomeIdsFitTheFormat(network)) return;
    std::string text;
    if (network.WriteString(text) != 0) Fail("the XML writer refused what was read", network);
    if (!IsXmlText(text)) Fail("the XML writer wrote text that no XML parser takes:\n" + text, network);
    ZUN_network copy;
    if (copy.ReadString(text.c_str()) != 0) Fail("the XML reader refused what was written:\n" + text, copy);
    const NetworkShape before = ShapeOf(network), after = ShapeOf(copy);
    if (before == after) return;
    std::string report = "the copy differs (" + std::to_string(before.size()) + " nodes, then " +
                         std::to_string(after.size()) + ")\n";
    for (const auto& [id, node] : before) {
        const auto other = after.find(id);
        if (other == after.end())
            report += "  lost " + id + ": " + Describe(node) + "\n";
        else if (!(other->second == node))
            report += "  changed " + id + ": " + Describe(node) + "\n     now: " + Describe(other->second) + "\n";
    }
    for (const auto& [id, node] : after)
        if (before.count(id) == 0) report += "  new " + id + ": " + Describe(node) + "\n";
    Fail(report + text, network);
}

}  // namespace velom_fuzz
