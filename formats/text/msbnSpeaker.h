// ZUN_microsoftSpeaker: reads and writes networks in the MSBN text format
// (files with the extension "dsc"): a network head, node declarations with
// their outcomes, and one probability, utility or information block per node
// naming its parents and carrying its table. Commas and bars are blanks (the
// lexer's MSBN mode), ":" stands between a statement's keyword and its value.
//
// Reading reports every problem with the line prefix and goes on; it fails
// only when the file cannot be opened or the network head is wrong. A file
// that does not start with a network type reads as an empty network.
#pragma once

#include "formats/text/fileFormat.h"

class ZUN_doubleMatrix;
class ZUN_node;

class ZUN_microsoftSpeaker : public ZUN_fileFormat {
public:
    explicit ZUN_microsoftSpeaker(ZUN_network& network);
    ~ZUN_microsoftSpeaker() override;

    int ReadFile(const char* fileName) override;
    // ZUN_OUT_OF_RANGE, nothing written, for a network holding a multi-attribute utility
    // node or a node whose type the format cannot hold.
    int WriteFile(const char* fileName) override;

    // "(" quoted strings ")", "(" numbers ")", "(" integers ")": no separators.
    int ReadIdList(ZUN_stringArray& out) override;
    int ReadRealList(ZUN_doubleArray& out) override;
    int ReadIntList(ZUN_intArray& out) override;
    // "(" values one blank apart ")".
    int WriteRealList(const ZUN_doubleArray& list, int flag) override;
    // keyword ":" and one token of the kind.
    int ReadKeywordValue(const char* keyword, int kind) override;
    // name " : " value ";" and a line end.
    int WriteKeywordValue(const char* name, const char* value, int quoted, int escape) override;
    int WriteBlockOpen(const char* keyword) override;
    // A quoted text broken over lines ends each line with a backslash, which
    // the reader drops together with the next line's indentation, so a long
    // name reads back as written.
    int BeginContinuation() override;
    int EndContinuation() override;

private:
    // ---- Reading ----
    int ReadHead();
    void ReadObjects();
    // Passes over tokens up to and including the "}" closing the next braced group.
    void SkipGroup();
    int ReadNodeDeclaration();
    int ReadNodeStatement(ZUN_node& node);
    int ReadTypeStatement(ZUN_node& node);
    int ReadTableBlock();
    // Stores the entry's numbers from its first cell on; an entry holding
    // something other than a number is refused (logged) and sets notNumber.
    int ReadTableEntry(ZUN_node& node, bool& notNumber);

    // ---- Writing ----
    int WriteNetwork();
    int WriteNodeDeclaration(ZUN_node& node);
    int WriteTableBlock(ZUN_node& node);
    void WriteRows(const ZUN_doubleMatrix& table);
};
