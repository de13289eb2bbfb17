/*
 * Reads an XMLBIF file into a DiagramPlan by streaming it through expat, whose element and text
 * callbacks drive a Reader. Start records the open element and resets the variable or definition
 * being gathered. End, given the element's trimmed text, fills in the variable's name and outcome
 * count and appends it when VARIABLE closes. When DEFINITION closes, End copies the parents and
 * table onto the named node, so definitions must follow their variables; one for an unknown name
 * is dropped.
 */
#include "xmlbif_diagrams.h"

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace decision_test {

namespace {

struct Reader {
    DiagramPlan plan;
    std::map<std::string, std::size_t> index;
    // Its last entry is the element being closed, and the entry before that is its parent.
    std::vector<std::string> path;  // open element names
    // Cleared at each start and end, so only leaf elements such as NAME or TABLE keep their text.
    std::string text;
    velom_test::DiagramNode variable;
    std::string forId;
    std::vector<std::string> given;
    std::vector<double> table;

    void Start(const char* name, const char** attributes) {
        path.emplace_back(name);
        text.clear();
        if (path.back() == "VARIABLE") {
            variable = {"", Kind::Chance, 0, {}, {}};
            for (int i = 0; attributes[i] != nullptr; i += 2) {
                if (std::strcmp(attributes[i], "TYPE") != 0) continue;
                const std::string type = attributes[i + 1];
                // Any other TYPE, such as nature, leaves the variable a chance node.
                variable.kind = type == "decision" ? Kind::Decision : type == "utility" ? Kind::Utility : Kind::Chance;
            }
        } else if (path.back() == "DEFINITION") {
            forId.clear();
            given.clear();
            table.clear();
        }
    }
    void End() {
        const std::string element = path.back();
        path.pop_back();
        const std::string parent = path.empty() ? "" : path.back();
        const std::string trimmed = Trim(text);
        text.clear();
        if (parent == "VARIABLE" && element == "NAME") variable.id = trimmed;
        // Utility variables keep 0 states; a chance variable with outcomes yes and no ends with 2.
        if (parent == "VARIABLE" && element == "OUTCOME" && variable.kind != Kind::Utility) ++variable.states;
        if (element == "VARIABLE") {
            // A repeated name moves the index to the later variable, while both stay in the plan.
            index[variable.id] = plan.size();
            plan.push_back(variable);
        }
        if (parent == "DEFINITION" && element == "FOR") forId = trimmed;
        if (parent == "DEFINITION" && element == "GIVEN") given.push_back(trimmed);
        if (parent == "DEFINITION" && element == "TABLE") {
            std::istringstream numbers(trimmed);
            // Reading stops at the first token that is not a number, so "0.9 0.1" gives {0.9,
            // 0.1}.
            for (double x; numbers >> x;) table.push_back(x);
        }
        if (element == "DEFINITION" && index.count(forId) > 0) {
            velom_test::DiagramNode& node = plan[index[forId]];
            node.parents = given;
            node.table = table;
        }
    }
    static std::string Trim(const std::string& s) {
        const auto first = s.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return "";
        // For " A \n", first and last are both 1, giving "A"; all-whitespace text gives "".
        return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
    }
};

}  // namespace

bool ReadXmlBifDiagram(const std::string& path, DiagramPlan& plan, std::string& error) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
    Reader reader;
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<Reader*>(data)->Start(name, attributes);
        },
        [](void* data, const XML_Char*) { static_cast<Reader*>(data)->End(); });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* s, int length) {
        static_cast<Reader*>(data)->text.append(s, static_cast<std::size_t>(length));
    });
    char buffer[4096];
    for (bool done = false; !done;) {
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
        // A short read marks the last chunk; a file whose size is a multiple of 4096 ends with a
        // zero-byte final call.
        done = read < sizeof buffer;
        if (XML_Parse(parser.get(), buffer, static_cast<int>(read), done) == XML_STATUS_ERROR) {
            error = XML_ErrorString(XML_GetErrorCode(parser.get()));
            return false;
        }
    }
    // The output is only replaced on success; after an error it is left as it was.
    plan = reader.plan;
    return true;
}

}  // namespace decision_test
