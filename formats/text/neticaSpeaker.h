// ZUN_neticaSpeaker: reads and writes networks in the Netica text format
// (files with the extension "dne"): a bnet block with display settings, node
// blocks and parameter stand-ins. A node block's statements may come in any
// order, so they are collected in a record and the node is built at its
// closing brace. The lexer runs in its text mode, where "//" starts a comment.
//
// Reading reports every problem with the line prefix and goes on with the next
// statement; it fails only when the file cannot be opened or the bnet head is
// broken. A file without "bnet" reads as an empty network.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "core/stringArrays.h"
#include "formats/text/fileFormat.h"

class ZUN_doubleMatrix;
class ZUN_discDef;
class ZUN_equation;
class ZUN_node;

// What one node block says, collected before the node is built.
struct ZUN_neticaNodeRecord {
    std::string id, title, comment, kind, equation, chance;
    bool hasTitle = false, hasComment = false;
    bool discrete = false;
    int numstates = 0;  // read, not used when the node is built
    ZUN_stringArray states;
    ZUN_doubleArray levels;
    ZUN_doubleArray tableValues;     // "probs", or "functable" of a node that is not discrete
    ZUN_stringArray resultingStates;  // "functable" of a discrete node
    ZUN_stringArray parents;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<int> center, size;
};

class ZUN_neticaSpeaker : public ZUN_fileFormat {
public:
    explicit ZUN_neticaSpeaker(ZUN_network& network);
    ~ZUN_neticaSpeaker() override;

    int ReadFile(const char* fileName) override;
    // ZUN_OUT_OF_RANGE, nothing written, when the network holds a multi-attribute utility node.
    int WriteFile(const char* fileName) override;
    // The keyword, " {" and a line end, then one level in.
    int WriteBlockOpen(const char* keyword) override;
    // Broken lines end with a backslash and a blank.
    int BeginContinuation() override;
    int EndContinuation() override;

    // The engine's equation text of a Netica equation "lhs = expression":
    // id "=(" the expression translated and written back ")". ZUN_OUT_OF_RANGE with the
    // error text "Can't find the '=' sign in equation" when there is no "=",
    // or the parser's message when the expression does not parse.
    static int TranslateEquation(const std::string& id, const std::string& equation, std::string& out,
                                 std::string& error);

private:
    using StatementReader = std::function<int()>;

    // ---- Reading ----
    // Statements until "}", each failed or unterminated one skipped to its
    // ";", then "}" (SkipSection when it is missing). 0.
    int ReadStatements(const StatementReader& statement);
    // keyword, an identifier or integer name, "{", statements, "}".
    int ReadNamedBlock(const StatementReader& statement);
    int ReadNetworkBlock();
    int ReadNetworkStatement();
    int ReadNetworkVisualStatement();
    int ReadParamStatement();
    int ReadNodeBlock();
    int ReadNodeStatement();
    int ReadNodeField();
    int ReadUserStatement();
    int ReadNodeVisualStatement();
    int ReadLinkStatement();
    // "=" then a nested table of the depth; cells into numbers or names.
    int ReadTable(int depth, bool probabilities, bool names);
    int ReadSubTable(int depth, bool probabilities, bool names);
    int ReadFlatTable(bool probabilities, bool names);
    // keyword "=" and an integer list.
    int ReadKeywordIntegers(std::vector<int>& out);
    void BuildNode();
    void SetOutcomesAndTable(ZUN_node& node, int type);
    // The record's equation, translated, and its levels as discretisation
    // intervals; each failure is reported and the rest still done.
    void SetEquationAndIntervals(ZUN_equation& equation);
    // The record's levels as the node's interval bounds; a refusal is
    // reported with its reason, and the node keeps the intervals it had.
    void SetLevels(ZUN_discDef& discrete, bool clearIds);
    // Skips a statement the reader passes over; 0 with its ";" current.
    int SkipKnownStatement();

    // ---- Writing ----
    int WriteNetwork();
    void WriteNode(ZUN_node& node);
    // The statement "levels" with the interval bounds, each written so that it reads back exactly.
    void WriteLevels(const ZUN_doubleArray& levels);
    void WriteNestedTable(const ZUN_doubleMatrix& table, int flatDimensions);
    void WriteSubTable(const ZUN_doubleMatrix& table, int dimension, int flatDimensions, int& offset);

    std::unique_ptr<ZUN_neticaNodeRecord> record_;  // of the node block being read
};
