// ZUN_kiSpeaker: reads diagnostic networks in the KI text format (files with
// the extension "dxp"): a knowledge-base header, the nodes with their
// diagnostic roles and fault and standard states, and one definition per node
// giving its parents and a probability table or a noisy-MAX function. Every
// keyword compares without regard to case, and ":" stands between a keyword
// and its value. Writing is refused.
#pragma once

#include <cstdint>

#include <string>
#include <vector>

#include "formats/text/fileFormat.h"

class ZUN_node;

class ZUN_kiSpeaker : public ZUN_fileFormat {
public:
    explicit ZUN_kiSpeaker(ZUN_network& network);
    ~ZUN_kiSpeaker() override;

    int ReadFile(const char* fileName) override;
    // Logs "Writing to KI file format not supported." and returns ZUN_OUT_OF_RANGE.
    int WriteFile(const char* fileName) override;
    // keyword ":" and one token of the kind.
    int ReadKeywordValue(const char* keyword, int kind) override;
    // keyword ":" and an integer token.
    int ReadKeywordInt(const char* keyword, int& out) override;
    int ReadBlockOpen(const char* keyword) override;
    int WriteBlockOpen(const char* keyword) override;
    int BeginContinuation() override;
    int EndContinuation() override;

private:
    using StatementReader = int (ZUN_kiSpeaker::*)();

    // keyword "{" entries until "}", an optional ";".
    int ReadSection(const char* keyword, StatementReader entry, bool skipGroups);
    int ReadKbStatement();
    int ReadNodeEntry();
    int ReadNodeField(ZUN_node& node);
    int ReadTypeField(ZUN_node& node);
    int ReadStateEntry(ZUN_node& node, int outcome);
    int ReadStateField(ZUN_node& node, int outcome, bool fault);
    void SetDiagnosticRole(ZUN_node& node);
    int ReadDefinitionEntry();
    int ReadDefinitionStatement(ZUN_node& node);
    int ReadProbabilities(ZUN_node& node);
    int ReadFunction(ZUN_node& node);
    // Numbers separated by "," up to ";", which is consumed.
    int ReadNumberRow(std::vector<double>& out);
    // An identifier or a string into out.
    int ReadName(std::string& out);
    // Passes over tokens up to and including the "}" closing the next braced group.
    void SkipGroup();
    // "{" statements each ended by ";" until "}"; a failed statement is skipped to its ";".
    template <typename Statement>
    int ReadBraced(Statement&& statement);
    void RoundTablesAndTrimNames();

    std::int64_t fileBytes_ = 0;  // the length of the file being read (InputLength)
    int observable_ = -1;
    int mandatory_ = -1;
    int recommendable_ = -1;
};
