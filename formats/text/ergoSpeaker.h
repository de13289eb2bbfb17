// ZUN_ergoSpeaker: reads and writes networks in the Ergo text format (files
// with the extension "erg"): blank-separated node and outcome counts, parent
// positions, then sections marked "/* name */" holding the tables,
// identifiers, outcome labels and screen centres. The lexer runs in its Ergo
// mode: no strings and no comments, words run to the next blank.
//
// Only networks of CPT and truth-table nodes are written. A table given with
// the count 0 is read as the cumulative parameters of a noisy-MAX node.
//
// Declared sizes are checked against the file's length before anything of
// that size is made, so that a short file cannot make the reader build
// millions of nodes or outcomes: every node needs its two counts in the file
// (two digits at the least), and the outcomes of all nodes, the parameters of
// a noisy-MAX node and the CPT a table count asks for may not outnumber the
// file's bytes (a file that describes them gives each a label or a number).
// A size the file cannot back is refused with -2 and stops the read.
#pragma once

#include <cstdint>

#include "core/arrays.h"
#include "formats/text/fileFormat.h"

class ZUN_node;

class ZUN_ergoSpeaker : public ZUN_fileFormat {
public:
    explicit ZUN_ergoSpeaker(ZUN_network& network);
    ~ZUN_ergoSpeaker() override;

    int ReadFile(const char* fileName) override;
    // ZUN_OUT_OF_RANGE before the file is opened unless every node is a CPT or a truth table.
    int WriteFile(const char* fileName) override;

private:
    int ReadNetwork();
    // An integer token into value; ZUN_SYNTAX_ERROR (reported) for any other token.
    int ReadCount(int& value);
    int ReadSection();
    int ReadProbabilities();
    int ReadNoisyParameters(ZUN_node& node);
    // n - 1 cumulative numbers, clamped to [0, 1], as the n probabilities of one parameter row.
    int ReadCumulativeRow(int n, double* row);
    int ReadNames();
    int ReadLabels();
    int ReadCenters();
    // The node of file position i, or null when it could not be created.
    ZUN_node* NodeAt(int i);
    // Whether a declared amount is within the file's length.
    bool FitsFile(std::int64_t amount) const { return amount <= fileBytes_; }

    int WriteNetwork();

    ZUN_intArray handles_;  // of the nodes created by the read, in file order
    std::int64_t fileBytes_ = 0;  // the length of the file being read
};
