// ZUN_datasetReader: the state of one read of a delimited data file into a
// ZUN_dataset, built by ZUN_dataset::ReadFile for one call.
//
// Every step returns true on success; on failure the message is in the
// reader's error text. Each column starts as an integer column and changes
// kind only towards continuous (a number that is not a 32-bit whole number)
// or text (a token that is not a number); a text column stays text.
//
// So that what is read is what a write gives back: a UTF-8 byte-order mark
// before the first line is passed over; a number written finitely whose float
// would be infinite is refused ("Line 3: number '1e400' in column 2 is
// outside the float range"); a state name whose bytes are not UTF-8 has each
// such byte turned into '_', noted once per column and text with -30 "Line
// 3: 'a\xff' : State not UTF-8, read as 'a_'" on the notes log, when given;
// so has a column name, noted with -30 "Line 1: 'b\xff' : Column name not
// UTF-8, read as 'b_'" (two names that become one are a duplicated name).
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "learning/data/datasetFiles.h"

class ZUN_dataset;
class ZUN_logger;

class ZUN_datasetReader {
public:
    // notes, when not null, receives the notes of repaired column and state names.
    ZUN_datasetReader(ZUN_dataset& data, std::FILE* file, const ZUN_datasetReadOptions& options, ZUN_logger* notes);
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
        // Set by ParseNumbers: whether the text, in a column not yet text, is
        // a number, and the number.
        bool isNumber = false;
        double number = 0.0;
    };

private:
    // The first-appearance state table of one text column.
    struct StateTable {
        std::deque<std::string> texts;  // stable storage for the keys below
        // Texts as written that are not UTF-8, keys of the states they were read as.
        std::deque<std::string> repaired;
        std::unordered_map<std::string_view, int> index;
        bool IsText() const { return !texts.empty(); }
    };

    bool Fail(std::string message);
    // The data lines after the header, each stored as a record; false at
    // the first refused line, the records before it kept.
    bool ReadRecords();
    // Reads the numbers of the current line's tokens; false for a number
    // beyond the float range, before anything of the line is stored.
    bool ParseNumbers();
    // Stores the token, read by ParseNumbers, in the column's cell of the record.
    void StoreCell(int column, int record, const Token& token);
    // The column name the header's text is read as: the text itself, or when
    // it is not UTF-8 a repaired copy kept in repaired (and noted).
    std::string_view ColumnName(const char* text, std::deque<std::string>& repaired);
    // Logs the note of a repaired text on the current line, when there is a notes log.
    void Note(const std::string& note) const;
    // The state of the text, which is first made UTF-8 (and noted) when it is not.
    int FindOrAddState(int column, std::string_view text);
    int AddState(StateTable& table, std::string text);
    void MakeColumnFloat(int column, int record, double value);
    void MakeColumnDiscrete(int column, int record, std::string_view text);
    // Sorts the column's states by their bytes and gives the data set their names.
    bool SortStates(int column);
    // SortStates on every text column, however the read ends.
    bool NameTextColumns();

    ZUN_dataset& data_;
    std::FILE* file_;
    const ZUN_datasetReadOptions& options_;
    ZUN_logger* notes_;
    std::string error_;
    int lineNumber_ = 0;
    char separator_ = 0;
    std::vector<char> line_;   // the line buffer, reused from line to line
    size_t lineLength_ = 0;
    std::vector<Token> tokens_;
    std::vector<StateTable> states_;
};
