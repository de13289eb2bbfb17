// ZUN_zunSpeaker: reads and writes the system's own text notation for a whole
// network (files with the extension "zun"): the network header and screen
// layout, submodels, every node with its type, header, screen information,
// properties, documentation, parents, definition and diagnosis information,
// and the observation costs. The lexer runs in its text mode ("//", "/*" and
// "/#" comments anywhere between tokens).
//
// Dispatch words ("HEADER", "node", ...) are matched case-sensitively, field
// words inside blocks case-insensitively. Reading reports every problem with
// the line prefix and goes on with the next statement; it fails only when the
// file or the net statement's head cannot be read.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formats/text/fileFormat.h"

class ZUN_documentation;
class ZUN_header;
class ZUN_node;
class ZUN_propertyList;
class ZUN_submodel;
struct ZUN_screenRect;
struct ZUN_screenComment;
struct ZUN_visualAttributes;

class ZUN_zunSpeaker : public ZUN_fileFormat {
public:
    explicit ZUN_zunSpeaker(ZUN_network& network);
    ~ZUN_zunSpeaker() override;

    int ReadFile(const char* fileName) override;
    int WriteFile(const char* fileName) override;
    // keyword "=" "{"; NOT_THIS_KEYWORD when the current token is not the keyword.
    int ReadBlockOpen(const char* keyword) override;
    // keyword " = ", a line end, "{" one level in, then one more level.
    int WriteBlockOpen(const char* keyword) override;
    int BeginContinuation() override;
    int EndContinuation() override;

private:
    using StatementReader = std::function<int()>;

    // ---- Reading (zunReader.cpp) ----
    // Statements until "}", each failed or unterminated one skipped to its
    // ";", then "}" (SkipSection when it is missing). 0.
    int ReadStatements(const StatementReader& statement);
    // keyword "=" "{" statements "}".
    int ReadBlock(const char* keyword, const StatementReader& statement);
    // The current token, when it is an identifier: into word; false otherwise.
    bool CurrentWord(std::string& word);
    int ReadNet();
    int ReadNetStatement();
    enum class HeaderOf { Network, Submodel, Node };
    // A HEADER statement of header; its ID goes to setId (0 or a status), a
    // failure reported as "Invalid ID" unless the header is a node's. The
    // network's ID may be the placeholder of a network without a valid id.
    int ReadHeaderStatement(ZUN_header& header, HeaderOf owner, const std::function<int(const char*)>& setId);
    int ReadScreenStatement(ZUN_visualAttributes& screen);
    int ReadRectangleStatement(ZUN_screenRect& rectangle);
    int ReadRectangleStatement(int& centerX, int& centerY, int& width, int& height);
    int ReadScreenComment(ZUN_submodel& submodel);
    int ReadPropertyStatement(ZUN_propertyList& properties);
    int ReadDocumentationStatement(ZUN_documentation& documentation);
    int ReadSubmodel();
    int ReadSubmodelStatement(int handle);
    // The submodel the file declared (so far) with id: its handle; ZUN_OUT_OF_RANGE for none.
    int FindDeclaredSubmodel(const char* id) const;
    // The same, else the root for the network's id (a submodel of that id is
    // the one named, as the network gives its id up to it).
    int FindSubmodelRead(const char* id) const;
    // Every submodel read takes its id from the file, once the nodes exist.
    void GiveSubmodelIds();
    int ReadNode();
    int ReadNodeStatement(ZUN_node& node);
    int ReadType(ZUN_node& node);
    int ReadParents(ZUN_node& node);
    // After "=": the identifier list, each listed node made a parent of node
    // in the arc layer; an arc that cannot be added is reported as a
    // "<arcKind>arc" (arcKind "" or "cost ") and the list goes on.
    int ReadParentList(ZUN_node& node, int layer, const char* arcKind);
    // ---- (zunDefinitionReader.cpp) ----
    int ReadDefinitionStatement(ZUN_node& node);
    int ReadProbabilities(ZUN_node& node, const ZUN_doubleArray& values);
    int ReadStrengths(ZUN_node& node, const ZUN_intArray& positions);
    int ReadDiagnosisStatement(ZUN_node& node);
    int ReadObservationCosts();
    int ReadCostEntry();
    int ReadCostStatement(ZUN_node& node);

    // ---- Writing (zunWriter.cpp) ----
    int WriteNetwork();
    void WriteHeader(const ZUN_header& header);
    void WriteScreen(const ZUN_visualAttributes& screen);
    void WriteRectangle(const char* keyword, int centerX, int centerY, int width, int height);
    void WriteScreenComments(const ZUN_submodel& submodel);
    void WriteProperties(const ZUN_propertyList& properties);
    void WriteDocumentation(const ZUN_documentation* documentation);
    int WriteSubmodel(int handle);
    int WriteNode(ZUN_node& node);
    void WriteDefinition(ZUN_node& node);
    void WriteDiagnosis(ZUN_node& node);
    void WriteObservationCosts();
    // "word" at the indentation, a line end, "{" one level in; then one more level.
    void OpenObject(const char* word, const char* id);
    void CloseObject();

    // Each submodel read: its handle and its id in the file. Until the nodes
    // exist it has a stand-in id (see ReadSubmodel), as a node may not take
    // the id of a submodel.
    std::vector<std::pair<int, std::string>> submodelIds_;
    int outcomeDocumentation_ = 0;  // outcome of the next DOCUMENTATION block in EXTRA_DEFINITION
    unsigned char noisyOr_ = 0;
    unsigned char noisyAnd_ = 0;
};
