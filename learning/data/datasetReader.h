// ZUN_datasetReader: the state of one read of a delimited data file into a
// ZUN_dataset, built by ZUN_dataset::ReadFile for one call.
//
// Every step returns true on success; on failure the message is in the
// reader's error text. Each column starts as an integer column and changes
// kind only towards continuous (a number that is not a 32-bit whole number)
// or text (a token that is not a number); a text column stays text.
//
// A line ends at "\n", "\r\n" or a lone '\r'. A refused line leaves no
// trace: its cells are stored as they are read, and when one is refused the
// line is taken back (its record, the states it added, the kinds it changed
// and its notes), so the data set is what the file cut before that line
// gives.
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

#include "learning/data/dataset.h"
#include "learning/data/datasetFiles.h"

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
    // ("\n", "\r\n" or a lone '\r') removed; false at the end of the file
    // when nothing was read.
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
        // Texts as written that are not UTF-8, keys of the states they were read as.
        std::deque<std::string> repaired;
        std::unordered_map<std::string_view, int> index;
        bool IsText() const { return !texts.empty(); }
    };

    // A key added to a column's state table by the current line: a state's
    // text, or a text as written that is read as a repaired state.
    struct AddedKey {
        int column;
        bool repaired;
    };
    // A column's kind, markers and cells before the current line changed its kind.
    struct KindChange {
        int column;
        ZUN_datasetVariable variable;
        std::vector<int> ints;
        std::vector<float> floats;
    };
    // What the current line changed besides its own record, and the notes it
    // holds back until it is kept.
    struct LineChanges {
        std::vector<AddedKey> keys;
        std::vector<KindChange> kinds;
        std::vector<std::string> notes;
        bool Empty() const { return keys.empty() && kinds.empty() && notes.empty(); }
    };

    bool Fail(std::string message);
    // "<message>, line 3, column 2": a quoted-field error of the current line.
    bool FailInQuotes(const char* message, size_t column);
    // The data lines after the header, each stored as a record; false at
    // the first refused line, the records before it kept.
    bool ReadRecords();
    // Stores the token in the column's cell of the record; false for a
    // number beyond the float range.
    bool StoreCell(int column, int record, const Token& token);
    // The current line is kept: its notes are logged.
    void KeepLine();
    // The current line is refused: what it stored and changed is undone.
    void TakeBackLine();
    // The column name the header's text is read as: the text itself, or when
    // it is not UTF-8 a repaired copy kept in repaired (and noted).
    std::string_view ColumnName(const char* text, std::deque<std::string>& repaired);
    // Logs the note of a repaired text on the current line, when there is
    // a notes log; a data line's notes wait until the line is kept.
    void Note(const std::string& note);
    void LogNote(const std::string& note) const;
    // The state of the text, which is first made UTF-8 (and noted) when it is not.
    int FindOrAddState(int column, std::string_view text);
    int AddState(int column, std::string text);
    void MakeColumnFloat(int column, int record, double value);
    void MakeColumnDiscrete(int column, int record, std::string_view text);
    // Sorts the column's states by their bytes and gives the data set their names.
    void SortStates(int column);
    // SortStates on every text column, however the read ends.
    void NameTextColumns();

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
    bool readingRecords_ = false;  // notes wait for their line to be kept
    LineChanges changes_;
};
