// Options of reading and writing a data set as a delimited text file: one
// record per line, an optional first line of column names, a separator
// guessed from the first line, double-quoted fields and a missing-value token.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

struct ZUN_datasetReadOptions {
    // An unquoted field equal to it, compared without regard to case, is missing.
    std::string missingToken = "*";
    // The missing marker of integer columns.
    int missingInt = -1;
    // The missing marker of continuous columns.
    float missingFloat = std::numeric_limits<float>::quiet_NaN();
    // The first line holds the column names.
    bool columnNames = true;
};

struct ZUN_datasetWriteOptions {
    std::string missingToken = "*";
    // Write a first line of variable ids.
    bool writeIds = true;
    char separator = '\t';
    // The printf format of continuous values (given a double).
    std::string floatFormat = "%g";
};

// The separator the reader takes for a whole file: the first of tab, ',', ';'
// and ' ' that occurs anywhere in its first line, quoted or not; 0 when none
// does. The writer checks its first line against the same rule.
char GuessDatasetSeparator(std::string_view firstLine);
// Whether c is one of the characters GuessDatasetSeparator looks for.
bool IsGuessableDatasetSeparator(char c);
// The longest first line the reader takes as one column when it holds none of them.
constexpr std::size_t kMaxUnseparatedFirstLine = 128;

// How the reader takes a field of a column that is not yet a text column:
// as text (no number), as a number, or refused as a number written finitely
// whose float would be infinite ("1e40"). The writer checks the state names
// it writes against the same rule.
enum class ZUN_datasetFieldReading { kText, kNumber, kBeyondFloatRange };
ZUN_datasetFieldReading ReadDatasetField(const char* text);
