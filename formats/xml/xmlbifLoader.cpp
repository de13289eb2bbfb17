/*
 * Fills a network from an XMLBIF document: the constructor builds a grammar of element bindings
 * rooted at bif_, and ReadFile calls the handlers as each element starts, ends or yields a table
 * item. A VARIABLE resets outcomes_ and node_, its NAME adds a CPT node and records the raw name
 * in names_, OUTCOME texts pile up in outcomes_, and the variable's end turns them into the node's
 * outcome ids. A DEFINITION then selects that node again by name through FOR, queues GIVEN parents
 * in givens_, joins them as arcs when TABLE starts so the table is sized, and sets the collected
 * table_ at its end. node_ is the state all these handlers share; at the end of BIF, nodes that
 * all sit at one position are laid out in a grid.
 */
#include "formats/xml/xmlbifLoader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "core/identifiers.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "formats/text/tableLimit.h"
#include "formats/xml/xmlNumbers.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// A property text "name = value": the name is the text before the first '='
// cut at its first blank, the value the text after it less leading blanks.
// False for a text without '='.
bool SplitProperty(const std::string& text, std::string& name, std::string& value) {
    // For "position = (10, 20)": equals is 9 and the first blank is at 8, so name is "position";
    // value starts at 11 and is "(10, 20)". When no blank comes before '=', the cut falls at
    // equals instead.
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return false;
    name = text.substr(0, std::min(equals, text.find(' ')));
    const size_t start = text.find_first_not_of(' ', equals + 1);
    value = start == std::string::npos ? std::string() : text.substr(start);
    return true;
}

// A screen coordinate truncated toward zero; values outside int are clamped.
int ToCoordinate(double value) {
    // NaN gives 0; 3.9 gives 3 and -3.9 gives -3; anything at or beyond the int range gives that
    // end of the range.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

constexpr unsigned kInherit = XmlBinding::kInherit;

}  // namespace

// Each binding takes an element name, flags and its start and end handlers; TABLE also gets a
// handler for each item. The two NAME and two PROPERTY bindings are told apart by the parent they
// are added under.
XmlBifLoader::XmlBifLoader(ZUN_network& network)
    : network_(network),
      bif_(this, "BIF", 0, &XmlBifLoader::OnBifStart, &XmlBifLoader::OnBifEnd),
      networkElement_(this, "NETWORK", kInherit, nullptr, &XmlBifLoader::OnNetworkEnd),
      networkName_(this, "NAME", kInherit, nullptr, &XmlBifLoader::OnNetworkName),
      networkProperty_(this, "PROPERTY", kInherit, nullptr, &XmlBifLoader::OnNetworkProperty),
      variable_(this, "VARIABLE", kInherit, &XmlBifLoader::OnVariableStart, &XmlBifLoader::OnVariableEnd),
      variableName_(this, "NAME", kInherit, nullptr, &XmlBifLoader::OnVariableName),
      outcome_(this, "OUTCOME", kInherit, nullptr, &XmlBifLoader::OnOutcome),
      variableProperty_(this, "PROPERTY", kInherit, nullptr, &XmlBifLoader::OnVariableProperty),
      definition_(this, "DEFINITION", kInherit, nullptr, &XmlBifLoader::OnDefinitionEnd),
      for_(this, "FOR", kInherit, nullptr, &XmlBifLoader::OnFor),
      given_(this, "GIVEN", kInherit, nullptr, &XmlBifLoader::OnGiven),
      tableElement_(this, "TABLE", kInherit, &XmlBifLoader::OnTableStart, nullptr, &XmlBifLoader::OnTableItem) {
    // The attributes BIF may carry; only VERSION is read, in OnBifStart.
    for (const char* attribute : {"VERSION", "xmlns", "xmlns:xsi", "xsi:schemaLocation"})
        bif_.AddAttribute(attribute, false);
    bif_.AddChild(&networkElement_, XmlBinding::kRequired);
    // NAME is checked by the network's end handler, which only warns: many
    // published files leave it out.
    networkElement_.AddChild(&networkName_, XmlBinding::kOptional);
    networkElement_.AddChild(&networkProperty_, XmlBinding::kRepeatable);
    // A DEFINITION finds its variable through names_, so a FOR naming a variable not yet read is
    // reported as not found.
    networkElement_.AddChild(&variable_, XmlBinding::kOneOrMore);
    networkElement_.AddChild(&definition_, XmlBinding::kOneOrMore);
    variable_.AddAttribute("TYPE", true);
    variable_.AddChild(&variableName_, XmlBinding::kRequired);
    variable_.AddChild(&outcome_, XmlBinding::kOneOrMore);
    variable_.AddChild(&variableProperty_, XmlBinding::kRepeatable);
    definition_.AddChild(&for_, XmlBinding::kRequired);
    definition_.AddChild(&given_, XmlBinding::kRepeatable);
    definition_.AddChild(&tableElement_, XmlBinding::kRequired);
}

bool XmlBifLoader::Load(const char* fileName) {
    Init(fileName, &network_.Logger());
    // The network read into has no evidence, so each new arc has none to
    // propagate: relevance reasoning is off while the nodes are made.
    const ZUN_flagGuard noRelevance(network_);
    // bif_ is the root of the grammar and this loader gets the errors; the guard is restored when
    // Load returns.
    return ReadFile(fileName, &bif_, this);
}

// Gives "" for no node or a node without a name, so messages can append it to a std::string.
const char* XmlBifLoader::CurrentName() const {
    const ZUN_node* node = network_.GetNode(node_);
    return node == nullptr || node->GetName() == nullptr ? "" : node->GetName();
}

// A wrong version is logged as an error, but the read goes on.
void XmlBifLoader::OnBifStart(IXmlReader& reader) {
    std::string version;
    reader.GetAttribute("VERSION", version);
    if (version != "0.3")
        network_.Logger().LogError(ZUN_FILE_READ_ERROR,
                                   ("VERSION expected to be '0.3', got '" + version + "' instead.").c_str(), nullptr);
}

// With fewer than two nodes nothing is laid out; the grid layout runs only when every node has the
// first node's center, as when no position property was read.
void XmlBifLoader::OnBifEnd(IXmlReader&) {
    const int first = network_.GetFirstNode();
    if (network_.GetNumberOfNodes() < 2) return;
    const ZUN_visualAttributes& origin = network_.GetNode(first)->Header().ScreenAttributes();
    for (int h = network_.GetNextNode(first); h >= 0; h = network_.GetNextNode(h)) {
        const ZUN_visualAttributes& screen = network_.GetNode(h)->Header().ScreenAttributes();
        if (screen.centerX != origin.centerX || screen.centerY != origin.centerY) return;
    }
    network_.LayoutLearnedNodesInGrid(nullptr);
}

// networkNamed_ is set by any NAME, even an empty one, so only a missing element warns here, at
// the reader's position at the end of NETWORK.
void XmlBifLoader::OnNetworkEnd(IXmlReader& reader) {
    if (networkNamed_) return;
    int line = 0, column = 0;
    reader.GetPosition(line, column);
    Warning("Required element 'NAME' not present in element 'NETWORK'", line, column);
}

// An empty NAME leaves the network's name and networkId_ untouched.
void XmlBifLoader::OnNetworkName(IXmlReader& reader) {
    networkNamed_ = true;
    const std::string& text = reader.GetText();
    if (text.empty()) return;
    network_.Header().SetName(text.c_str());
    networkId_ = text;
    MakeValidIdentifier(networkId_);
}

// "detailed" becomes the network's comment even with an empty value; any other property is logged
// when it has a value and dropped silently when it has none.
void XmlBifLoader::OnNetworkProperty(IXmlReader& reader) {
    std::string name, value;
    if (!SplitProperty(reader.GetText(), name, value)) return;
    if (name == "detailed") {
        network_.Header().SetComment(value.c_str());
    } else if (!value.empty()) {
        network_.Logger().LogError(ZUN_FILE_READ_ERROR, ("Skipping network property: " + reader.GetText()).c_str(),
                                   nullptr);
    }
}

// The reset happens only for 'nature' variables; node_ at -1 lets OnVariableEnd see that no NAME
// made a node.
void XmlBifLoader::OnVariableStart(IXmlReader& reader) {
    std::string type;
    reader.GetAttribute("TYPE", type);
    if (type != "nature") {
        reader.ReportError(("Variable type is '" + type + "', but only 'nature' is currently supported").c_str());
        return;
    }
    outcomes_.clear();
    node_ = -1;
}

// names_ is keyed by the raw NAME text, so duplicates are found before any identifier repair, and
// the node keeps the raw text as its name.
void XmlBifLoader::OnVariableName(IXmlReader& reader) {
    const std::string& name = reader.GetText();
    if (name.empty()) return reader.ReportError("Empty variable name is not allowed");
    if (names_.count(name) != 0) return reader.ReportError(("Duplicate variable name: '" + name + "'").c_str());
    std::string id;
    // A name starting with a digit gets a generated id from its leading number: "12abc" gives
    // GenerateNodeId(id, 12).
    if (name[0] >= '0' && name[0] <= '9') {
        network_.GenerateNodeId(id, static_cast<int>(std::strtol(name.c_str(), nullptr, 10)));
    } else {
        id = name;
        MakeValidIdentifier(id);
        // Taken by a node (the network has no id while it is read).
        if (network_.IsIdInUse(id.c_str(), -1)) network_.GenerateNodeId(id, network_.GetNumberOfNodes());
    }
    const int handle = network_.AddNode(ZUN_CPT, id.c_str());
    // A negative handle is the error code that AddNode returned.
    if (handle < 0)
        return reader.ReportError(("Can't add node '" + id + "', error code: " + std::to_string(handle)).c_str());
    network_.GetNode(handle)->Header().SetName(name.c_str());
    node_ = handle;
    names_.emplace(name, handle);
}

// The repaired id is only checked here, in a throwaway array; the raw text is stored, and the
// final ids are made in MakeOutcomeIds once all outcomes are known.
void XmlBifLoader::OnOutcome(IXmlReader& reader) {
    std::string id = reader.GetText();
    MakeValidIdentifier(id);
    ZUN_idArray check;
    const int status = check.Add(id.c_str());
    if (status != 0)
        return reader.ReportError(("Can't add outcome '" + id + "', error code: " + std::to_string(status)).c_str());
    outcomes_.push_back(reader.GetText());
}

// Only the "position" property is used. For "(100, 200)" strtod reads 100 and stops at ',', and
// the second strtod starts after it and reads 200; when the text ends after x, y is 0.
void XmlBifLoader::OnVariableProperty(IXmlReader& reader) {
    std::string name, value;
    if (!SplitProperty(reader.GetText(), name, value) || name != "position") return;
    ZUN_node* node = network_.GetNode(node_);
    const size_t open = value.find('(');
    if (node == nullptr || open == std::string::npos) return;
    const char* start = value.c_str() + open + 1;
    char* end = nullptr;
    const double x = std::strtod(start, &end);
    const double y = *end == '\0' ? 0.0 : std::strtod(end + 1, nullptr);
    node->Header().ScreenAttributes().centerX = ToCoordinate(x);
    node->Header().ScreenAttributes().centerY = ToCoordinate(y);
}

// Each OUTCOME text made into an identifier. Where that gives two outcomes of
// the variable the same id (the texts "0", "1", "2" all give "x"), the
// variable's ids are made instead as the Hugin reader makes them: an 'x' put
// before a text that does not begin with a letter ("x0", "x1", "x2"), so that
// they do not collide with one another either; an id that an earlier outcome
// still has gets the outcome's index appended. The ids come out distinct.
bool XmlBifLoader::MakeOutcomeIds(IXmlReader& reader, ZUN_idArray& ids) const {
    // repairAll returns true when two repaired texts collide, that is, when there are fewer
    // distinct ids than outcomes.
    const size_t count = outcomes_.size();
    std::vector<std::string> made(count);
    const auto repairAll = [&](bool prefix) {
        std::map<std::string, int> uses;
        for (size_t i = 0; i < count; ++i) {
            const std::string& text = outcomes_[i];
            const bool lead = prefix && !text.empty() && !IsIdentifierChar(text[0], true);
            made[i] = lead ? "x" + text : text;
            MakeValidIdentifier(made[i]);
            ++uses[made[i]];
        }
        return uses.size() < count;
    };
    // The prefix pass rewrites every entry of made; ids that still collide after it fall to the
    // index suffix below, so for "a", "a" the second becomes "a1".
    if (repairAll(false)) repairAll(true);
    std::set<std::string> taken;
    for (size_t i = 0; i < count; ++i) {
        if (!taken.insert(made[i]).second) {
            made[i] += std::to_string(i);
            taken.insert(made[i]);
        }
        const int status = ids.Add(made[i].c_str());
        if (status != 0) {
            reader.ReportError(("Can't add outcome '" + made[i] + "', error code: " + std::to_string(status)).c_str());
            return false;
        }
    }
    return true;
}

// node_ is -1 here when NAME was missing or failed, and then no outcomes are set.
void XmlBifLoader::OnVariableEnd(IXmlReader& reader) {
    ZUN_node* node = network_.GetNode(node_);
    if (node == nullptr) return;  // no NAME: the missing element is reported next
    ZUN_idArray ids;
    if (!MakeOutcomeIds(reader, ids)) return;
    const int status = node->GetDefinition()->SetNumberOfOutcomes(ids);
    if (status != 0)
        reader.ReportError(("Can't set outcomes for node '" + std::string(CurrentName()) +
                            "', error code: " + std::to_string(status))
                               .c_str());
}

// Each definition starts with an empty table_ and no queued parents; the node is looked up by its
// raw NAME text.
void XmlBifLoader::OnFor(IXmlReader& reader) {
    table_.clear();
    givens_.clear();
    const auto found = names_.find(reader.GetText());
    if (found == names_.end()) return reader.ReportError(("Can't find node '" + reader.GetText() + "'").c_str());
    node_ = found->second;
}

// The parent's name is kept only for error messages; the arc is added in JoinGivenParents.
void XmlBifLoader::OnGiven(IXmlReader& reader) {
    const auto found = names_.find(reader.GetText());
    if (found == names_.end())
        return reader.ReportError(("Can't find parent node '" + reader.GetText() + "'").c_str());
    givens_.emplace_back(found->second, reader.GetText());
}

bool XmlBifLoader::JoinGivenParents(IXmlReader& reader) {
    std::vector<int> parents;
    for (const auto& given : givens_) parents.push_back(given.first);
    // The size limit is checked for all queued parents before any arc is added, so an oversized
    // table adds none; the check is skipped when node_ is not a node.
    if (network_.GetNode(node_) != nullptr && !TableFitsWithParents(network_, node_, parents)) {
        givens_.clear();
        reader.ReportError(("Table of node '" + std::string(CurrentName()) + "' would exceed " +
                            std::to_string(kTableEntryLimit) + " entries")
                               .c_str());
        return false;
    }
    for (const auto& [parent, name] : givens_) {
        // A failed arc is reported, but the other arcs are still tried and the result stays true.
        const int status = network_.AddArc(parent, node_);
        if (status != 0)
            reader.ReportError(("Can't add arc from '" + name + "' to '" + CurrentName() +
                                "', error code: " + std::to_string(status))
                                   .c_str());
    }
    // Clearing prevents the second call from OnDefinitionEnd from adding the same arcs twice,
    // while GIVENs read after TABLE are still joined there.
    givens_.clear();
    return true;
}

void XmlBifLoader::OnTableStart(IXmlReader& reader) {
    if (!JoinGivenParents(reader)) return;
    // The table of the node defined, sized by its parents by now.
    ZUN_node* node = network_.GetNode(node_);
    const ZUN_doubleMatrix* table = node == nullptr ? nullptr : node->GetDefinition()->GetTable();
    // Reserves room for as many items as the parents' table holds.
    if (table != nullptr) table_.reserve(static_cast<size_t>(table->GetSize()));
}

void XmlBifLoader::OnTableItem(IXmlReader& reader) {
    const std::string& item = reader.GetText();
    double value = 0.0;
    // The whole item must parse as a number; a bad item is reported and not appended.
    if (!ParseWholeDouble(item, value))
        return reader.ReportError(("Invalid definition table element: '" + item + "'").c_str());
    table_.push_back(value);
}

void XmlBifLoader::OnDefinitionEnd(IXmlReader& reader) {
    // Joins any GIVEN read after TABLE, then sets the table in the order its items were read.
    if (!JoinGivenParents(reader)) return;
    ZUN_node* node = network_.GetNode(node_);
    if (node == nullptr) return;
    const int status = node->GetDefinition()->SetDefinition(table_);
    if (status != 0)
        reader.ReportError(("Can't set definition for node '" + std::string(CurrentName()) +
                            "', error code: " + std::to_string(status))
                               .c_str());
}
