// Hostile texts in every quoted text and every identifier that a text network format writes:
// seeded networks of 2 to 4 nodes whose every such slot holds quotes, backslashes (before a blank,
// a line end or at the end), runs of blanks, tabs, line ends, UTF-8 of 2 to 4 bytes, punctuation,
// comment openers, empty texts and lengths that put each piece on each column of a line break;
// ids get lengths of 1 to 3,000 bytes and UTF-8 on each column. Each file is written and read
// back: every text must come back byte for byte, or changed as the README says the format changes
// it, and the read must log nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "defs/discDef.h"
#include "defs/truthTable.h"
#include "formats/text/format_checks.h"
#include "network/submodels.h"

using namespace formats_test;

namespace {

const Strings kNoTexts;

// The texts of the network, a submodel, a node or a state by field ("name", "property value", ...).
// The indexes place it when a network is built; the id fields ("parent", ...) are filled from one.
struct Item {
    std::map<std::string, Strings> texts;
    std::vector<Item> submodels, nodes, states;
    std::vector<int> parents;
    int costParent = -1, submodel = -1, parent = -1;
    bool present = true;
    const Strings& List(const std::string& field) const {
        const auto found = texts.find(field);
        return found == texts.end() ? kNoTexts : found->second;
    }
    const char* Get(const std::string& field) const { return List(field).empty() ? "" : List(field)[0].c_str(); }
    void Add(const char* field, const char* text) { texts[field].push_back(text == nullptr ? "" : text); }
};

enum Kind { kId, kText, kIdUse };

struct Slot {
    const char* level;  // network, submodel, node or state
    const char* field;
    Kind kind;
    // What .zun, .dne, .dsc, .net and .erg do with it: K kept byte for byte, R written as Hugin writes
    // labels and attribute values (`"` as `'`, `\` as `/`, a line end as a blank), A a property name
    // written as Hugin writes one that is a node attribute's (`label` as `label_`), both noted with -30;
    // - not written.
    const char* fates;
    const char* source = "";  // of an id use: the slot whose ids it repeats
    std::string Name() const { return std::string(level) + " " + field; }
};

const Slot kSlots[] = {
    {"network", "id", kId, "KK---"},          {"network", "name", kText, "KKK--"},
    {"network", "comment", kText, "KK---"},   {"network", "screen comment", kText, "K----"},
    {"network", "property name", kId, "K----"}, {"network", "property value", kText, "K----"},
    {"network", "document title", kText, "K----"}, {"network", "document path", kText, "K----"},
    {"submodel", "id", kId, "K----"},         {"submodel", "name", kText, "K----"},
    {"submodel", "comment", kText, "K----"},  {"submodel", "screen comment", kText, "K----"},
    {"submodel", "parent", kIdUse, "K----", "submodel id"},
    {"node", "id", kId, "KKKKK"},             {"node", "name", kText, "KKKR-"},
    {"node", "comment", kText, "KK---"},      {"node", "question", kText, "K----"},
    {"node", "property name", kId, "KK-A-"},  {"node", "property value", kText, "KK-R-"},
    {"node", "document title", kText, "K----"}, {"node", "document path", kText, "K----"},
    {"node", "submodel", kIdUse, "K----", "submodel id"}, {"node", "parent", kIdUse, "KKKK-", "node id"},
    {"node", "cost parent", kIdUse, "K----", "node id"}, {"node", "resulting state", kIdUse, "KK---", "state id"},
    {"state", "id", kId, "KKKKK"},            {"state", "label", kText, "K----"},
    {"state", "description", kText, "K----"}, {"state", "fix", kText, "K----"},
    {"state", "document title", kText, "K----"}, {"state", "document path", kText, "K----"},
};
constexpr int kSlotCount = static_cast<int>(sizeof kSlots / sizeof kSlots[0]);

struct Format {
    const char* extension;
    int column;  // in the fates of the slots
};
const Format kFormats[] = {{".zun", 0}, {".dne", 1}, {".dsc", 2}, {".net", 3}, {".erg", 4}};
void PrintTo(const Format& format, std::ostream* out) { *out << format.extension; }

char FateOf(int slot, const Format& format) { return kSlots[slot].fates[format.column]; }

int SlotIndex(const std::string& name) {
    for (int s = 0; s < kSlotCount; ++s)
        if (kSlots[s].Name() == name) return s;
    return -1;
}

// The items of the slot's level that the network holds, with where each stands ("node 2 state 1").
std::vector<std::pair<std::string, Item*>> ItemsOf(Item& network, int slot) {
    const std::string level = kSlots[slot].level;
    std::vector<std::pair<std::string, Item*>> items;
    if (level == "network") items.emplace_back("network", &network);
    for (size_t k = 0; level == "submodel" && k < network.submodels.size(); ++k)
        if (network.submodels[k].present) items.emplace_back("submodel " + std::to_string(k), &network.submodels[k]);
    for (size_t k = 0; (level == "node" || level == "state") && k < network.nodes.size(); ++k) {
        const std::string where = "node " + std::to_string(k);
        if (level == "node" && network.nodes[k].present) items.emplace_back(where, &network.nodes[k]);
        for (size_t i = 0; level == "state" && i < network.nodes[k].states.size(); ++i)
            items.emplace_back(where + " state " + std::to_string(i), &network.nodes[k].states[i]);
    }
    return items;
}

// Every text of the slot.
std::vector<std::string*> Places(Item& network, int slot) {
    std::vector<std::string*> places;
    for (auto& [where, item] : ItemsOf(network, slot))
        for (std::string& text : item->texts[kSlots[slot].field]) places.push_back(&text);
    return places;
}

// ---- Hostile texts ----

// What a quoted text cannot hold unescaped, what a reader takes for a continuation or for the next
// line's indentation, UTF-8 of 2, 3 and 4 bytes, punctuation and comment openers.
const char* const kTextPieces[] = {"\"", "\\", "\\ ", "\\\n", "\\\r\n", "\\n", "\\\"", "\\\\", " ", "  ", "        ",
                                   "\t", "\r", "\n", "\r\n", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "{", "}",
                                   "(", ")", ";", ",", "=", "'", "//", "/*", "*/", "/#", "#/", "%"};
// Whole texts: empty, or what a reader could take for the end of a block, list or statement.
const char* const kWholeTexts[] = {"", "}", "{", ")", "(", ";", ",", "=", "\"", "\\", " ", "};"};
// The first five are UTF-8 letters an id may begin with.
const char* const kIdPieces[] = {"\xc3\xa9", "\xd0\x96", "\xe4\xb8\xad", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                 "_", "7", "e", "E"};
// Ids that are words of some format.
const char* const kKeywordIds[] = {"label", "position", "states", "node", "potential", "net", "data", "title",
                                   "comment", "parents", "kind", "discrete", "chance", "user", "visual", "name",
                                   "type", "probability", "HEADER", "ID", "NAME", "TYPE", "PARENTS", "submodel"};

class Generator {
public:
    // With a pinned index, every text is that whole text and every id 300 bytes long.
    Generator(std::mt19937& random, int pinned) : random_(random), pinned_(pinned) {}
    // The engine's raw numbers, which the standard fixes, so the files are the same everywhere.
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    template <size_t N>
    const char* PickOf(const char* const (&items)[N], int count = N) { return items[Pick(count)]; }

    // `count` letters by linear congruential steps from one number.
    std::string& AddLetters(std::string& text, int count, std::uint32_t state) {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const size_t start = text.size();
        text.resize(start + static_cast<size_t>(count));
        for (char *letter = &text[0] + start, *end = letter + count; letter != end; ++letter)
            *letter = kLetters[((state = state * 1664525u + 1013904223u) >> 16) % 52];
        return text;
    }
    std::string& AddLetters(std::string& text, int count) { return AddLetters(text, count, random_()); }
    // Pieces (one in `share`) and words of 1 to 8 letters up to `length` bytes.
    template <size_t N>
    std::string& AddMix(std::string& text, size_t length, const char* const (&pieces)[N], std::uint32_t share) {
        while (text.size() < length) {
            const auto bits = static_cast<std::uint32_t>(random_());
            if (bits % share == 0) text += pieces[bits / share % N];
            else AddLetters(text, 1 + static_cast<int>(bits / share % 8), bits);
        }
        return text;
    }
    std::string Text() {
        std::string text;
        if (pinned_ >= 0) return kWholeTexts[pinned_];
        const int form = Pick(20);
        if (form < 2) return PickOf(kWholeTexts);
        if (form < 8) {  // k letters and one piece: the piece lands on each column of a break in turn
            AddLetters(text, Pick(160)) += PickOf(kTextPieces);
            return Pick(2) == 0 ? text : AddLetters(text, Pick(30));
        }
        return AddMix(text, form == 8 ? 300 + Pick(4000) : Pick(300), kTextPieces, 2);
    }
    // An id no other id of the network has, whatever the case.
    std::string Id() {
        for (;;) {
            std::string id = MakeId(), lower = id;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (used_.insert(lower).second) return id;
        }
    }

private:
    std::string MakeId() {
        std::string id = Pick(4) == 0 ? PickOf(kIdPieces, 5) : "";
        if (id.empty()) AddLetters(id, 1);
        const int form = pinned_ >= 0 ? 10 : Pick(20);
        if (form < 2) return PickOf(kKeywordIds);
        if (form < 10) {  // k letters and one UTF-8 letter, which lands on each column of a break in turn
            AddLetters(id, Pick(150)) += PickOf(kIdPieces, 5);
            return Pick(2) == 0 ? id : AddLetters(id, Pick(10));
        }
        if (form < 12) return AddMix(id, 292, kIdPieces, 3) + std::string(300 - id.size(), 'x');  // 300 bytes
        return AddMix(id, form == 12 ? 300 + Pick(2700) : Pick(120), kIdPieces, 3);
    }

    std::mt19937& random_;
    const int pinned_;
    std::set<std::string> used_ = {"sub0", "unnamed"};
};

// An item with a text in each single field and lists of properties and documents.
Item Shaped(int properties, int documents) {
    Item item;
    for (const char* field : {"id", "name", "comment", "question", "label", "description", "fix", "screen comment"})
        item.texts[field].resize(1);
    for (const char* field : {"property name", "property value"}) item.texts[field].resize(properties);
    for (const char* field : {"document title", "document path"}) item.texts[field].resize(documents);
    return item;
}

// A seeded network: 2 to 4 nodes (the second a truth table under the first), up to 4 submodels
// nested, every text and id slot that the format writes holding a hostile text (or the pinned
// whole text, with ids of 300 bytes), the others a plain word.
Item RandomTexts(std::mt19937& random, const Format& format, int pinned) {
    Generator g(random, pinned);
    Item t = Shaped(1 + g.Pick(2), 1 + g.Pick(2));
    const int submodels = g.Pick(5), nodes = 2 + g.Pick(3);
    for (int j = 0; j < submodels; ++j) {
        t.submodels.push_back(Shaped(0, 0));
        t.submodels.back().parent = j == 0 ? -1 : g.Pick(2) == 0 ? j - 1 : g.Pick(j + 1) - 1;
    }
    for (int k = 0; k < nodes; ++k) {
        Item& n = t.nodes.emplace_back(Shaped(1 + g.Pick(2), 1));
        for (int i = 2 + g.Pick(2); i > 0; --i) n.states.push_back(Shaped(0, 1));
        for (int p = 0; p < k; ++p)
            if (k == 1 || g.Pick(2) == 0) n.parents.push_back(p);
        n.costParent = k > 0 && g.Pick(2) == 0 ? g.Pick(k) : -1;
        n.submodel = g.Pick(submodels + 1) - 1;
    }
    int unwritten = 0;
    for (int s = 0; s < kSlotCount; ++s)
        for (std::string* text : kSlots[s].kind == kIdUse ? std::vector<std::string*>() : Places(t, s))
            *text = FateOf(s, format) == '-' ? "unwritten" + std::to_string(unwritten++)
                    : kSlots[s].kind == kId  ? g.Id()
                                             : g.Text();
    return t;
}

// ---- Networks of the texts and the texts of networks ----

// The texts of a header, its properties, documents and screen comment; false when a setter refuses one.
bool SetTexts(ZUN_header* header, ZUN_propertyList* properties, ZUN_documentation* documents, ZUN_submodel* screen,
              const Item& t) {
    if (header != nullptr) header->SetName(t.Get("name")), header->SetComment(t.Get("comment"));
    bool ok = true;
    const Strings &names = t.List("property name"), &values = t.List("property value");
    for (size_t i = 0; properties != nullptr && i < names.size(); ++i)
        ok = ok && properties->SetProperty(names[i].c_str(), values[i].c_str()) == 0;
    for (size_t i = 0; documents != nullptr && i < t.List("document title").size(); ++i)
        documents->Add(t.List("document title")[i].c_str(), t.List("document path")[i].c_str());
    if (screen != nullptr) screen->ScreenComments().push_back({t.Get("screen comment"), 10, 20, 30, 40});
    return ok;
}

void GetTexts(const ZUN_header* header, const ZUN_propertyList* properties, const ZUN_documentation* documents,
              const ZUN_submodel* screen, Item& t) {
    if (header != nullptr)
        t.Add("id", header->GetId()), t.Add("name", header->GetName()), t.Add("comment", header->GetComment());
    for (int i = 0; properties != nullptr && i < properties->GetNumberOfProperties(); ++i)
        t.Add("property name", properties->GetPropertyName(i)),
            t.Add("property value", properties->GetPropertyValue(i));
    for (int i = 0; documents != nullptr && i < documents->GetCount(); ++i)
        t.Add("document title", documents->GetTitle(i)), t.Add("document path", documents->GetPath(i));
    for (size_t i = 0; screen != nullptr && i < screen->ScreenComments().size(); ++i)
        t.Add("screen comment", screen->ScreenComments()[i].text.c_str());
}

// The network of the texts; false when a setter refuses one of them.
bool Build(ZUN_network& network, const Item& t) {
    ZUN_submodelTable& table = network.Submodels();
    bool ok = network.Header().SetId(t.Get("id")) == 0 &&
              SetTexts(&network.Header(), &network.Properties(), &network.Documentation(),
                       table.GetSubmodel(ZUN_SUBMODEL_HANDLE_BIT), t);
    std::vector<int> submodels, handles;
    for (const Item& s : t.submodels) {
        const int parent = s.parent < 0 ? ZUN_SUBMODEL_HANDLE_BIT : submodels[static_cast<size_t>(s.parent)];
        submodels.push_back(network.CreateSubmodel(parent, s.Get("id")));
        ZUN_submodel* submodel = table.GetSubmodel(submodels.back());
        ok = ok && submodel != nullptr && SetTexts(&submodel->Header(), nullptr, nullptr, submodel, s);
    }
    for (size_t k = 0; k < t.nodes.size() && ok; ++k) {
        const Item& n = t.nodes[k];
        handles.push_back(network.AddNode(k == 1 ? ZUN_TRUTHTABLE : ZUN_CPT, n.Get("id")));
        ZUN_node* node = network.GetNode(handles.back());
        if (node == nullptr) return false;
        ok = SetTexts(&node->Header(), &node->Header().Properties(), &node->Header().Documentation(), nullptr, n) &&
             node->SetQuestion(n.Get("question")) == 0 &&
             (n.submodel < 0 || node->SetSubmodel(submodels[static_cast<size_t>(n.submodel)]) == 0);
        auto& states = static_cast<ZUN_discDef&>(*node->GetDefinition());
        ZUN_idArray ids;
        for (const Item& s : n.states) ok = ok && ids.Add(s.Get("id")) == 0;
        ok = ok && states.SetNumberOfOutcomes(ids) == 0;
        for (int i = 0; ok && i < static_cast<int>(n.states.size()); ++i) {
            const Item& s = n.states[static_cast<size_t>(i)];
            states.SetOutcomeLabel(i, s.Get("label"));  // a label another outcome has is refused
            states.SetOutcomeDescription(i, s.Get("description"));
            states.SetOutcomeFix(i, s.Get("fix"));
            ZUN_documentation documentation;
            SetTexts(nullptr, nullptr, &documentation, nullptr, s);
            states.SetOutcomeDocumentation(i, &documentation);
        }
    }
    for (size_t k = 0; k < t.nodes.size() && ok; ++k) {
        for (int p : t.nodes[k].parents) ok = ok && network.AddArc(handles[static_cast<size_t>(p)], handles[k]) == 0;
        if (t.nodes[k].costParent >= 0)
            ok = ok && network.AddArc(handles[static_cast<size_t>(t.nodes[k].costParent)], handles[k],
                                      ZUN_network::ARC_LAYER_COST) == 0;
    }
    if (!ok) return false;
    auto& truth = static_cast<ZUN_truthTable&>(*network.GetNode(handles[1])->GetDefinition());
    ZUN_intArray resulting;
    const int states = truth.GetNumberOfOutcomes();
    for (int column = 0; column < truth.GetDefinition()->GetSize() / states; ++column)
        resulting.Add((column + 1) % states);
    return truth.SetResultingStates(resulting) == 0;
}

// The texts a network holds, its nodes and submodels found by the ids of `ids`.
Item TextsOf(ZUN_network& network, const Item& ids) {
    Item t;
    ZUN_submodelTable& table = network.Submodels();
    GetTexts(&network.Header(), &network.Properties(), &network.Documentation(),
             table.GetSubmodel(ZUN_SUBMODEL_HANDLE_BIT), t);
    const auto submodelId = [&](int handle, Item& into, const char* field) {
        if (handle != ZUN_SUBMODEL_HANDLE_BIT) into.Add(field, table.GetSubmodel(handle)->Header().GetId());
    };
    for (const Item& wanted : ids.submodels) {
        Item& s = t.submodels.emplace_back();
        const int handle = network.FindSubmodel(wanted.Get("id"));
        if (!(s.present = handle >= 0)) continue;
        GetTexts(&table.GetSubmodel(handle)->Header(), nullptr, nullptr, table.GetSubmodel(handle), s);
        submodelId(table.GetParent(handle), s, "parent");
    }
    for (const Item& wanted : ids.nodes) {
        Item& n = t.nodes.emplace_back();
        const int h = network.FindNode(wanted.Get("id"));
        if (!(n.present = h >= 0)) continue;
        ZUN_node& node = *network.GetNode(h);
        GetTexts(&node.Header(), &node.Header().Properties(), &node.Header().Documentation(), nullptr, n);
        n.Add("question", node.GetQuestion());
        for (int p : node.GetParents()) n.Add("parent", network.GetNode(p)->GetId());
        for (int p : node.GetCostParents()) n.Add("cost parent", network.GetNode(p)->GetId());
        submodelId(node.GetSubmodel(), n, "submodel");
        ZUN_stringArray resulting;
        if (node.GetDefinition()->GetType() == ZUN_TRUTHTABLE)
            static_cast<ZUN_truthTable&>(*node.GetDefinition()).GetResultingStateIds(resulting);
        for (int i = 0; i < resulting.GetSize(); ++i) n.Add("resulting state", resulting.GetString(i));
        const auto* states = dynamic_cast<const ZUN_discDef*>(node.GetDefinition());
        for (int i = 0; states != nullptr && i < states->GetNumberOfOutcomes(); ++i) {
            Item& s = n.states.emplace_back();
            s.Add("id", states->GetOutcomeIds()->GetString(i)), s.Add("label", states->GetOutcomeLabel(i));
            s.Add("description", states->GetOutcomeDescription(i)), s.Add("fix", states->GetOutcomeFix(i));
            GetTexts(nullptr, nullptr, states->GetOutcomeDocumentation(i), nullptr, s);
        }
    }
    return t;
}

// ---- One file written and read back ----

struct Outcome {
    bool built = false;
    int written = 0, read = 0;
    Strings writeLog, readLog;
    std::string file;
    Item expected, actual;  // what the written network holds, what the read one holds
};

Outcome WriteAndRead(const std::string& extension, const Item& texts) {
    Outcome o;
    ZUN_network original, back;
    if (!(o.built = Build(original, texts))) return o;
    original.Logger().Flush();
    o.expected = TextsOf(original, texts);
    const TempFile file("", extension);
    o.written = original.WriteFile(file.Path());
    o.writeLog = Messages(original);
    o.file = file.Content();
    o.read = back.ReadFile(file.Path());
    o.readLog = Messages(back);
    o.actual = TextsOf(back, o.expected);
    return o;
}

// A text in C escapes between quotes; a long one cut, with its length.
std::string Quoted(const std::string& text, size_t shown = 240) {
    if (text.size() <= shown) return testing::PrintToString(text);
    return testing::PrintToString(text.substr(0, shown)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The text as the format writes it (R and A above); `names` are the other texts of its field.
std::string AsWritten(char fate, std::string text, const Strings& names) {
    if (fate == 'R')
        for (char& c : text) c = c == '"' ? '\'' : c == '\\' ? '/' : c == '\n' || c == '\r' ? ' ' : c;
    if (fate != 'A' || (text != "label" && text != "position" && text != "states")) return text;
    do text += '_';
    while (std::find(names.begin(), names.end(), text) != names.end());
    return text;
}

// What is wrong with the file as a whole: the write's status and log (Hugin notes each label,
// attribute name and value it changes), the read's status and log, nodes and submodels lost.
std::string FileProblems(const Format& format, Outcome& o) {
    Strings notes, log = o.writeLog;
    const auto note = [&](const std::string& text, const std::string& written, const std::string& what) {
        if (written != text) notes.push_back("-30 '" + text + "' : " + what + " written as '" + written + "'");
    };
    for (const Item& n : o.expected.nodes) {
        if (std::string(format.extension) != ".net") break;
        const std::string node = "node '" + std::string(n.Get("id")) + "'";
        const Strings &names = n.List("property name"), &values = n.List("property value");
        note(n.Get("name"), AsWritten('R', n.Get("name"), names), "Name of " + node);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string name = AsWritten('A', names[i], names);
            note(names[i], name, "Name of a property of " + node);
            note(values[i], AsWritten('R', values[i], names), "Property '" + name + "' of " + node);
        }
    }
    std::sort(notes.begin(), notes.end());
    std::sort(log.begin(), log.end());
    const auto quoted = [](const Strings& lines) {
        std::string out;
        for (const std::string& line : lines) out += (out.empty() ? "" : ", ") + Quoted(line, 300);
        return "[" + out + "];";
    };
    const auto count = [](const std::vector<Item>& items) {
        return std::to_string(std::count_if(items.begin(), items.end(), [](const Item& item) { return item.present; }));
    };
    std::string problems;
    if (o.written != ZUN_OK) problems += " write status " + std::to_string(o.written) + ";";
    if (log != notes) problems += " write log " + quoted(o.writeLog);
    if (o.read != ZUN_OK) problems += " read status " + std::to_string(o.read) + ";";
    const bool submodelsKept = FateOf(SlotIndex("submodel id"), format) != '-';
    if (count(o.actual.nodes) != count(o.expected.nodes) ||
        (submodelsKept && count(o.actual.submodels) != count(o.expected.submodels)))
        problems += " nodes read back " + count(o.actual.nodes) + " of " + count(o.expected.nodes) + ", submodels " +
                    count(o.actual.submodels) + " of " + count(o.expected.submodels) + ";";
    if (!o.readLog.empty()) problems += " read log " + quoted(o.readLog);
    return problems;
}

// A text of the slot that did not come back; an absent one is "nothing".
struct Difference {
    std::string where, expected, actual;  // where: "node 2 property name 0"
    bool written = true, read = true;
    std::string Said() const {
        return where + " written " + (written ? Quoted(expected) : "nothing") + ", read back " +
               (read ? Quoted(actual) : "nothing");
    }
};

// The texts of the slot that did not come back as the format keeps them; `checked` counts the texts.
std::vector<Difference> Differences(int slot, const Format& format, Outcome& o, int* checked = nullptr) {
    std::vector<Difference> differences;
    const char fate = FateOf(slot, format);
    if (fate == '-' || !o.built) return differences;
    std::map<std::string, const Strings*> want, got;
    for (auto& [where, item] : ItemsOf(o.expected, slot)) want[where] = &item->List(kSlots[slot].field);
    for (auto& [where, item] : ItemsOf(o.actual, slot)) got[where] = &item->List(kSlots[slot].field);
    for (auto& [where, texts] : got) want.emplace(where, &kNoTexts);  // an item only read back
    for (const auto& [where, texts] : want) {
        const Strings& read = got.count(where) > 0 ? *got[where] : kNoTexts;
        for (size_t i = 0; i < std::max(texts->size(), read.size()); ++i) {
            const std::string kept = i < texts->size() ? AsWritten(fate, (*texts)[i], *texts) : "";
            if (i < texts->size() && i < read.size() && read[i] == kept) continue;
            const bool list = texts->size() > 1 || read.size() > 1;  // a single text goes without its index
            differences.push_back({where + " " + kSlots[slot].field + (list ? " " + std::to_string(i) : ""), kept,
                                   i < read.size() ? read[i] : "", i < texts->size(), i < read.size()});
        }
        if (checked != nullptr) *checked += static_cast<int>(texts->size());
    }
    return differences;
}

constexpr int kFiles = 1000;

class HostileTexts : public ::testing::TestWithParam<Format> {};

// Each slot's first failure is reported with its file, then the count of its failures.
TEST_P(HostileTexts, ComeBackAsWritten) {
    const Format& format = GetParam();
    std::mt19937 random(20261208u + static_cast<unsigned>(format.column));
    std::map<int, std::pair<int, std::string>> failures;  // by slot: texts failed, the first failure
    std::pair<int, std::string> fileFailures;             // files whose statuses or logs failed, the first
    int texts = 0, failed = 0;
    for (int trial = 0; trial < kFiles; ++trial) {
        // The first files pin each whole text in every text slot, with ids of 300 bytes.
        const int pinned = trial < static_cast<int>(std::size(kWholeTexts)) ? trial : -1;
        const Item hostile = RandomTexts(random, format, pinned);
        Outcome o = WriteAndRead(format.extension, hostile);
        ASSERT_TRUE(o.built) << "file " << trial << ": a generated text was refused";
        const std::string file = "\n  in file " + std::to_string(trial) + ":\n" + o.file.substr(0, 4000);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const std::vector<Difference> differences = Differences(slot, format, o, &texts);
            if (differences.empty()) continue;
            failed += static_cast<int>(differences.size());
            auto& [count, first] = failures[slot];
            if (count == 0) first = kSlots[slot].Name() + ": " + differences[0].Said() + file;
            count += static_cast<int>(differences.size());
        }
        const std::string problems = FileProblems(format, o);
        if (!problems.empty() && fileFailures.first++ == 0) fileFailures.second = problems + file;
    }
    RecordProperty("files", kFiles);
    RecordProperty("texts", texts);
    RecordProperty("failed_texts", failed);
    if (fileFailures.first > 0)
        ADD_FAILURE() << format.extension << ": " << fileFailures.first << " of " << kFiles
                      << " files failed their write or read status or log; first:" << fileFailures.second;
    for (const auto& [slot, failure] : failures)
        ADD_FAILURE() << format.extension << ", " << failure.first << " texts failed; first, " << failure.second;
}

INSTANTIATE_TEST_SUITE_P(, HostileTexts, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             return std::string(info.param.extension + 1);
                         });

}  // namespace
