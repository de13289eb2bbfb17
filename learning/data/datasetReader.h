// ZUN_datasetReader: the state of one read of a delimited data file into a
// ZUN_dataset, built by ZUN_dataset::ReadFile for one call.
//
// Every step returns true on success; on failure the message is in the
// reader's error text. Each column starts as an integer column and changes
// kind only towards continuous (a number that is not a 32-bit whole number)
// or text (a token that is not a number); a text column stays text.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "learning/data/datasetFiles.h"

class ZUN_dataset;

class ZUN_datasetReader {
public:
    ZUN_datasetReader(ZUN_dataset& data, std::FILE* file, const ZUN_datasetReadOptions& options);
    ZUN_datasetReader(const ZUN_datasetReader&) = delete;
    ZUN_datasetReader& operator=(const ZUN_datasetReader&) = delete;

    // The header, then every data line up to the end of the file.
    bool Read();
    const std::string& GetError() const { return error_; }

    // One whole line of any length into the line buffer, its line end
    // ("\n" or "\r\n", or a final '\r' at the end of the file) removed; false
    // at the end of the file when nothing was read.
    bool ReadLine();
    // Cuts the current line into tokens in place. With an empty token list
    // (header mode) the tokens are appended; otherwise the list's size is the
    // expected column count and the tokens are stored over its entries.
    bool SplitLine();
    // The first line: the separator, then the columns.
    bool ReadHeader();

    // A token of the current line: its text (inside the line buffer), whether
    // it was quoted, and whether it stands for a missing cell.
    struct Token {
        const char* text = nullptr;
        bool quoted = false;
        bool missing = false;
    };

private:
    // The first-appearance state table of one text column.
    struct StateTable {
        std::deque<std::string> texts;  // stable storage for the keys below
        std::unordered_map<std::string_view, int> index;
        bool IsText() const { return !texts.empty(); }
    };

    bool Fail(std::string message);
    // Stores token t of the current record in column i.
    void StoreCell(int column, int record, const char* text);
    int FindOrAddState(int column, std::string_view text);
    void MakeColumnFloat(int column, int record, double value);
    void MakeColumnDiscrete(int column, int record, std::string_view text);
    void SortStates(int column);

    ZUN_dataset& data_;
    std::FILE* file_;
    const ZUN_datasetReadOptions& options_;
    std::string error_;
    int lineNumber_ = 0;
    char separator_ = 0;
    std::vector<char> line_;   // the line buffer, reused from line to line
    size_t lineLength_ = 0;
    std::vector<Token> tokens_;
    std::vector<StateTable> states_;
};
