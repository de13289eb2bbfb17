// The XML file of background knowledge: tiers with their widths, variables
// with positions, tiers and comments, forced and forbidden arcs with
// comments. Read through the binding-driven reader, written with the
// streaming writer.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/status.h"
#include "formats/xml/xmlReader.h"
#include "formats/xml/xmlWriter.h"
#include "learning/structure/bkKnowledge.h"

namespace {

// Four decimal ints separated by blanks, nothing else but blanks around them.
bool ParsePosition(const std::string& text, std::vector<int>& out) {
    // strtol skips leading whitespace and takes an optional sign, so the blanks between numbers
    // need no step of their own, and the bounds check keeps a wide long within int. Example: "10
    // 20 82 56 " gives {10, 20, 82, 56}, "10 20 82" fails on the fourth number and "10 20 82 56 7"
    // fails on the trailing text.
    out.clear();
    const char* cursor = text.c_str();
    for (int k = 0; k < 4; ++k) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor || errno == ERANGE || value < -2147483647L - 1 || value > 2147483647L) return false;
        out.push_back(static_cast<int>(value));
        cursor = end;
    }
    while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r') ++cursor;
    return *cursor == '\0';
}

// Reads a knowledge file into the target record through one handler per element, and is its own
// error handler so the first error's text survives the reader's return.
class Loader : public XmlReader, public IXmlErrorHandler {
public:
    explicit Loader(ZUN_bkKnowledge& target)
        : bk_(target),
          knowledge_(this, "knowledge", 0, &Loader::OnKnowledge),
          tier_(this, "tier", 0, &Loader::OnTier),
          variable_(this, "variable", 0, &Loader::OnVariable),
          force_(this, "force", 0, &Loader::OnForce),
          forbid_(this, "forbid", 0, &Loader::OnForbid),
          variableComment_(this, "comment", 0, nullptr, &Loader::OnVariableComment),
          forceComment_(this, "comment", 0, nullptr, &Loader::OnForceComment),
          forbidComment_(this, "comment", 0, nullptr, &Loader::OnForbidComment) {
        // The schema: knowledge needs a version and at least one tier and one variable, force and
        // forbid may repeat, and each comment handler is a separate object so its callback knows
        // which parent it belongs to.
        knowledge_.AddAttribute("version", true);
        knowledge_.AddChild(&tier_, XmlBinding::kOneOrMore);
        knowledge_.AddChild(&variable_, XmlBinding::kOneOrMore);
        knowledge_.AddChild(&force_, XmlBinding::kRepeatable);
        knowledge_.AddChild(&forbid_, XmlBinding::kRepeatable);
        tier_.AddAttribute("index", true);
        tier_.AddAttribute("width", true);
        variable_.AddAttribute("id", true);
        variable_.AddAttribute("tier", false);
        variable_.AddAttribute("position", true);
        variable_.AddChild(&variableComment_, XmlBinding::kOptional);
        for (XmlHandler<Loader>* arc : {&force_, &forbid_}) {
            arc->AddAttribute("from", true);
            arc->AddAttribute("to", true);
        }
        force_.AddChild(&forceComment_, XmlBinding::kOptional);
        forbid_.AddChild(&forbidComment_, XmlBinding::kOptional);
    }

    // The record keeps whatever the handlers added before a failure.
    bool Load(const std::string& fileName) { return ReadFile(fileName.c_str(), &knowledge_, this); }
    const std::string& ErrorText() const { return error_; }

    void Error(const char* message, int line, int column) override {
        // Only the first error is kept, so follow-on errors do not replace the message the caller
        // sees.
        if (failed_) return;
        failed_ = true;
        error_ = "Error at " + std::to_string(line) + ", " + std::to_string(column) + ": " + message;
    }
    // Unknown elements and attributes are ignored without a message.
    void WarnUnknownElement(const char*, const char*, int, int) override {}
    void WarnUnknownAttribute(const char*, const char*, int, int) override {}

private:
    void OnKnowledge(IXmlReader& reader) {
        std::string version;
        reader.GetAttribute("version", version);
        // Read with the "C" decimal point whatever the process's numeric locale,
        // the whole text being one number.
        std::istringstream text(version);
        // Accepts "1", "1.0" or "1.00", all equal to 1; "1.0x" fails because text remains after
        // the number.
        text.imbue(std::locale::classic());
        double value = 0.0;
        text >> value;
        const bool whole = !text.fail() && text.peek() == std::char_traits<char>::eof();
        if (!whole || value != 1.0)
            reader.ReportError(("Invalid version attribute '" + version + "', expected '1.0'").c_str());
    }

    void OnTier(IXmlReader& reader) {
        int index = 0, width = 0;
        if (!reader.GetIntAttribute("index", index, 0)) return;
        if (index < 0) return reader.ReportError("Invalid tier index");
        // The widths grow to the largest index seen with gaps filled by 0: a single tier with
        // index 3 gives {0, 0, 0, width}.
        if (static_cast<size_t>(index) >= bk_.tierWidths.size())
            bk_.tierWidths.resize(static_cast<size_t>(index) + 1, 0);
        if (!reader.GetIntAttribute("width", width, 0)) return;
        if (width <= 0) return reader.ReportError("Invalid tier width");
        bk_.tierWidths[static_cast<size_t>(index)] = width;
    }

    // The record of an id read so far; -1 for none. By hash, as a file may name many variables.
    int Find(const std::string& id) const {
        const auto found = index_.find(id);
        return found == index_.end() ? -1 : found->second;
    }

    void OnVariable(IXmlReader& reader) {
        std::string id, position;
        reader.GetAttribute("id", id);
        // Ids are matched exactly through index_, which holds every id read so far.
        if (Find(id) >= 0) return reader.ReportError(("Duplicated variable id: '" + id + "'").c_str());
        reader.GetAttribute("position", position);
        std::vector<int> box;
        if (!ParsePosition(position, box))
            return reader.ReportError(("Invalid variable position specified for '" + id + "'").c_str());
        int tier = 0;
        if (!reader.GetIntAttribute("tier", tier, 0)) return;
        // A tier is valid only once a tier element with that index or a higher one has been read,
        // since the widths' size is the bound.
        if (tier < 0 || static_cast<size_t>(tier) >= bk_.tierWidths.size())
            return reader.ReportError(("Invalid tier index specified for '" + id + "'").c_str());
        // Tier 0 makes no entry, as a variable without one is in tier 0; the record index is the
        // position the variable is about to take.
        if (tier > 0) bk_.tierEntries.push_back({static_cast<int>(bk_.variables.size()), tier});
        index_.emplace(id, static_cast<int>(bk_.variables.size()));
        bk_.variables.push_back({id, "", box});
    }

    void OnArc(IXmlReader& reader, std::vector<ZUN_bkArc>& arcs) {
        std::string from, to;
        reader.GetAttribute("from", from);
        reader.GetAttribute("to", to);
        // Arcs name variables by id, so only variables read earlier resolve, and the stored
        // indices are record positions.
        const int a = Find(from), b = Find(to);
        if (a < 0 || b < 0) return reader.ReportError(("Invalid arc: '" + from + "' -> '" + to + "'").c_str());
        arcs.push_back({a, b});
    }
    void OnForce(IXmlReader& reader) { OnArc(reader, bk_.forcedArcs); }
    void OnForbid(IXmlReader& reader) { OnArc(reader, bk_.forbiddenArcs); }

    void OnVariableComment(IXmlReader& reader) {
        // The comment is a child of its variable, so the last record read is the enclosing one.
        if (!bk_.variables.empty()) reader.GetUnescapedText(bk_.variables.back().comment);
    }
    void OnArcComment(IXmlReader& reader, const std::vector<ZUN_bkArc>& arcs) {
        if (arcs.empty()) return;
        std::string text;
        reader.GetUnescapedText(text);
        // Keyed by the two ends only, so a forced and a forbidden arc with the same ends share one
        // comment, the one read later winning.
        bk_.arcComments[{arcs.back().from, arcs.back().to}] = text;
    }
    void OnForceComment(IXmlReader& reader) { OnArcComment(reader, bk_.forcedArcs); }
    void OnForbidComment(IXmlReader& reader) { OnArcComment(reader, bk_.forbiddenArcs); }

    ZUN_bkKnowledge& bk_;
    XmlHandler<Loader> knowledge_, tier_, variable_, force_, forbid_;
    XmlHandler<Loader> variableComment_, forceComment_, forbidComment_;
    std::unordered_map<std::string, int> index_;
    std::string error_;
    bool failed_ = false;
};

bool HasFileForm(const ZUN_bkKnowledge& bk) {
    // A count of -1 stands for no records: Complete then makes one per index up to the largest, so
    // every non-negative index has a file form.
    const int count = bk.variables.empty() ? -1 : static_cast<int>(bk.variables.size());
    // Without variable records every non-negative index gets one.
    const auto valid = [count](int index) { return index >= 0 && (count < 0 || index < count); };
    for (const std::vector<ZUN_bkArc>* arcs : {&bk.forcedArcs, &bk.forbiddenArcs})
        for (const ZUN_bkArc& arc : *arcs)
            if (!valid(arc.from) || !valid(arc.to)) return false;
    for (const ZUN_bkTierEntry& entry : bk.tierEntries)
        if (!valid(entry.variable) || entry.tier < 0) return false;
    return true;
}

// The tier of each variable record: that of its first entry, 0 without one;
// -1 for a record that has no entry at all.
std::vector<int> FirstEntryTiers(const ZUN_bkKnowledge& bk) {
    std::vector<int> tiers(bk.variables.size(), -1);
    // Walking backwards lets the first entry for a variable be written last and so win: entries
    // {(2,1),(2,3)} give tier 1 for record 2. Entry indices must already be valid.
    for (auto entry = bk.tierEntries.rbegin(); entry != bk.tierEntries.rend(); ++entry)
        tiers[static_cast<size_t>(entry->variable)] = entry->tier;
    return tiers;
}

void Complete(ZUN_bkKnowledge& bk) {
    if (bk.variables.empty()) {
        int largest = -1;
        for (const std::vector<ZUN_bkArc>* arcs : {&bk.forcedArcs, &bk.forbiddenArcs})
            for (const ZUN_bkArc& arc : *arcs) largest = std::max({largest, arc.from, arc.to});
        for (const ZUN_bkTierEntry& entry : bk.tierEntries) largest = std::max(largest, entry.variable);
        // Records are named by index, "var0" up to "varN" for the largest index N any arc or tier
        // entry uses.
        for (int i = 0; i <= largest; ++i) bk.variables.push_back({"var" + std::to_string(i), "", {}});
    }
    int topTier = 0;
    for (const ZUN_bkTierEntry& entry : bk.tierEntries) topTier = std::max(topTier, entry.tier);
    if (static_cast<size_t>(topTier) >= bk.tierWidths.size()) {
        const size_t old = bk.tierWidths.size();
        // Existing widths are kept and new tiers get 160, with one tier to spare; with no widths
        // and top tier 2 the list becomes {320, 160, 160, 160}.
        bk.tierWidths.resize(static_cast<size_t>(topTier) + 2, 160);
        if (old == 0) bk.tierWidths[0] = 320;
    }
    // The lowest bottom in each tier, kept as records are placed, so that each
    // record without a position goes below every positioned record of its tier
    // (those placed before it included) in one pass.
    const std::vector<int> tiers = FirstEntryTiers(bk);
    std::unordered_map<int, int> bottoms;
    for (size_t i = 0; i < bk.variables.size(); ++i) {
        const std::vector<int>& box = bk.variables[i].position;
        if (box.size() != 4) continue;
        // Records with no entry (-1) are stacked in tier 0.
        int& bottom = bottoms[std::max(tiers[i], 0)];
        bottom = std::max(bottom, box[3]);
    }
    for (size_t i = 0; i < bk.variables.size(); ++i) {
        if (bk.variables[i].position.size() == 4) continue;
        int& bottom = bottoms[std::max(tiers[i], 0)];
        // Each placed box is 72 by 36 at x 10, 10 below the tier's lowest bottom: after a bottom
        // of 100 it is {10, 110, 82, 146} and the next {10, 156, 82, 192}.
        bk.variables[i].position = {10, bottom + 10, 82, bottom + 46};
        bottom += 46;
    }
}

void WriteArcs(XmlWriter& writer, const ZUN_bkKnowledge& bk, const std::vector<ZUN_bkArc>& arcs, const char* name) {
    for (const ZUN_bkArc& arc : arcs) {
        // Attributes are queued before the element that carries them, and arcs are written by
        // variable id, so their indices must be valid record positions.
        writer.AddAttribute("from", bk.variables[static_cast<size_t>(arc.from)].id.c_str());
        writer.AddAttribute("to", bk.variables[static_cast<size_t>(arc.to)].id.c_str());
        const auto comment = bk.arcComments.find({arc.from, arc.to});
        if (comment == bk.arcComments.end()) {
            // An arc without a comment is written as an empty element; one with a comment gets an
            // element scope holding the comment child.
            writer.WriteElement(name, nullptr, false);
            continue;
        }
        XmlElementScope element(writer, name);
        writer.WriteElement("comment", comment->second.c_str(), true);
    }
}

}  // namespace

int ZUN_bkKnowledge::ReadFile(const std::string& fileName, std::string* errorText) {
    *this = ZUN_bkKnowledge();
    Loader loader(*this);
    if (loader.Load(fileName)) return ZUN_OK;
    if (errorText) *errorText = loader.ErrorText();
    return ZUN_FILE_IO_FAILED;
}

int ZUN_bkKnowledge::WriteFile(const std::string& fileName) {
    // Checked before the file is opened and before Complete, so a record with no file form is left
    // untouched.
    if (!HasFileForm(*this)) return ZUN_FILE_IO_FAILED;
    XmlWriterFileOutput output;
    if (!output.Open(fileName.c_str())) return ZUN_FILE_IO_FAILED;
    // Runs only once the file is open, filling in the names, widths and positions the file needs;
    // every position then has four numbers.
    Complete(*this);
    const std::vector<int> tiers = FirstEntryTiers(*this);
    XmlWriter writer;
    writer.SetOutput(&output);
    writer.StartDocument(true);
    {
        writer.AddAttribute("version", "1.0");
        XmlElementScope knowledge(writer, "knowledge");
        // Every tier index gets an element, so each variable's tier lies below the width count
        // when the file is read back.
        for (size_t i = 0; i < tierWidths.size(); ++i) {
            writer.AddIntAttribute("index", static_cast<int>(i));
            writer.AddIntAttribute("width", tierWidths[i]);
            writer.WriteElement("tier", nullptr, false);
        }
        for (size_t i = 0; i < variables.size(); ++i) {
            const ZUN_bkVariable& variable = variables[i];
            writer.AddAttribute("id", variable.id.c_str());
            // A tier attribute is written only for records with an entry, tier 0 entries included;
            // reading back makes no entry for tier 0.
            if (tiers[i] >= 0) writer.AddIntAttribute("tier", tiers[i]);
            const std::vector<int>& box = variable.position;
            const std::string position = std::to_string(box[0]) + " " + std::to_string(box[1]) + " " +
                                         std::to_string(box[2]) + " " + std::to_string(box[3]);
            writer.AddAttribute("position", position.c_str());
            if (variable.comment.empty()) {
                writer.WriteElement("variable", nullptr, false);
                continue;
            }
            XmlElementScope element(writer, "variable");
            writer.WriteElement("comment", variable.comment.c_str(), true);
        }
        WriteArcs(writer, *this, forcedArcs, "force");
        WriteArcs(writer, *this, forbiddenArcs, "forbid");
    }
    return output.Commit() ? ZUN_OK : ZUN_FILE_IO_FAILED;
}
