// ZUN_huginSpeaker: reads and writes networks in the Hugin text format (files
// with the extension "net"): a net block, node declarations with labels,
// positions, states and free attributes, and one potential per node holding
// its table. The lexer runs in its Hugin mode, where "%" starts a comment to
// the end of the line.
//
// Reading reports every problem with the line prefix and goes on with the
// next statement, declaration or potential; it fails when the file cannot be
// opened, when the net block is broken or missing (a file whose first word is
// not "net" holds no network), and with ZUN_SYNTAX_ERROR when the file ends inside a
// declaration or potential, keeping what was read before.
#pragma once

#include <string>

#include "formats/text/fileFormat.h"

class ZUN_node;
class ZUN_doubleMatrix;
class ZUN_propertyList;

class ZUN_huginSpeaker : public ZUN_fileFormat {
public:
    explicit ZUN_huginSpeaker(ZUN_network& network);
    ~ZUN_huginSpeaker() override;

    int ReadFile(const char* fileName) override;
    // ZUN_OUT_OF_RANGE before opening the file when the network holds a MAU node; ZUN_OUT_OF_RANGE at the
    // first node whose type has no Hugin form (the file keeps what was written).
    // Labels and attribute values are written unescaped: one holding a double
    // quote, a backslash or a line end is written repaired, and noted.
    int WriteFile(const char* fileName) override;

    // "(" quoted strings one after another without separators ")".
    int ReadIdList(ZUN_stringArray& out) override;
    // "(" numbers one after another without separators ")".
    int ReadRealList(ZUN_doubleArray& out) override;
    // "(" quoted identifiers two blanks apart ")".
    int WriteIdList(const ZUN_stringArray& list, int flag) override;
    // "(" items by "%.8f" one blank apart ")".
    int WriteRealList(const ZUN_doubleArray& list, int flag) override;
    int WriteIntList(const ZUN_intArray& list, int flag) override;
    // name " = " value ";" on one line, never broken.
    int WriteKeywordValue(const char* name, const char* value, int quoted, int escape) override;
    // keyword " {" and a newline, then one level in.
    int WriteBlockOpen(const char* keyword) override;

private:
    // ---- Reading ----
    int ReadNetBlock();
    int ReadNetStatement();
    // Reads the declarations and potentials after the net block; stops when
    // the tokens run out while a failed block is passed over. ZUN_SYNTAX_ERROR (logged) when
    // a token follows the potentials: a word cut short by the file's end
    // ("po" of a potential), any other word, or a character the lexer refuses.
    int ReadDeclarationsAndPotentials();
    // depth tells how many braces the failed declaration had opened.
    int ReadNodeDeclaration(int& depth);
    int ReadNodeAttribute(ZUN_node& node);
    int ReadPotential(int& depth);
    int ReadPotentialStatement(ZUN_node& child);
    // True, the first such row logged, when values would give a CPT a row
    // whose entries sum past the double range.
    bool RefuseOverflowingRow(const ZUN_node& child, const ZUN_doubleArray& values);
    int ReadPotentialData(ZUN_doubleArray& values);
    // Passes over tokens up to and including the "}" that brings depth to 0;
    // false (logged) when the tokens run out.
    bool SkipBlock(int depth);
    // Reports a failed statement's status and passes over it with its ";".
    int RecoverStatement();
    void TurnVerticalAxisOver();
    void NormalizeTables();

    // ---- Writing ----
    // The nodes in `order`, parents first, each of a kind Hugin has a word for.
    int WriteNetwork(const ZUN_intArray& order);
    int WriteNodeDeclaration(ZUN_node& node, long long top);
    // The name a node property is written by: its own, but for a name the
    // reader takes for a node attribute of the format ("label", "position",
    // "states"), which gets '_' appended until no other property of the node
    // has it, noted on the log with ZUN_ILLEGAL_IDENTIFIER (-30).
    std::string AttributeNameOf(const ZUN_propertyList& properties, const char* name, const std::string& nodeId);
    int WritePotential(ZUN_node& node);
    void WriteTable(const ZUN_doubleMatrix& table, int innerDimensions);
    // Writes text after a blank, or at the start of the next indented line
    // when it would pass the line width; never breaks the text itself.
    void WriteListItem(const char* text, bool first);

    int nodeType_;  // definition type of the node being read
};
