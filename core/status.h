#pragma once

// The engine's status codes. Every operation returns 0 for success or one of
// these negative codes; the error log gives the first group a fixed text.
// The values are part of the public contract (the Java binding reports them)
// and never change.
enum ZUN_status : int {
    ZUN_OK = 0,

    // Codes with a fixed text in the error log.
    ZUN_GENERAL_ERROR = -1,          // "GENERAL ERROR": the operation failed as a whole
    ZUN_OUT_OF_RANGE = -2,           // "OUT OF RANGE": an index, size or argument outside its range
    ZUN_NO_ITEM = -3,                // "NO ITEM": the item looked for is not there
    ZUN_INVALID_VALUE = -4,          // "INVALID VALUE": a value of the wrong kind or shape
    ZUN_NO_USEFUL_SAMPLES = -5,      // "NO USEFUL SAMPLES": nothing could be evaluated
    ZUN_WRONG_NUM_STATES = -19,      // "WRONG NUM STATES": state counts that do not match
    ZUN_ILLEGAL_IDENTIFIER = -30,    // "ILLEGAL IDENTIFIER": not a valid identifier
    ZUN_DUPLICATED_IDENTIFIER = -32, // "DUPLICATED IDENTIFIER": the identifier is already in use
    ZUN_OUT_OF_MEMORY = -42,         // "OUT OF MEMORY": a table too large, or no result computed
    ZUN_WRONG_NODE_TYPE = -51,       // "WRONG NODE TYPE": the operation does not apply here
    ZUN_FILE_READ_ERROR = -100,      // "FILE READ ERROR"
    ZUN_FILE_WRITE_ERROR = -101,     // "FILE WRITE ERROR"
    ZUN_END_OF_FILE = -102,          // "END OF FILE": nothing more to read
    ZUN_FILE_IO_FAILED = -103,       // "FILE I/O FAILED": a file that cannot be opened, read or written
    ZUN_NO_MORE_TOKENS = -111,       // "NO MORE TOKENS": the lexer has reached the end
    ZUN_LEXICAL_ERROR = -126,        // "LEXICAL ERROR": a character no token starts with
    ZUN_SYNTAX_ERROR = -127,         // "SYNTAX ERROR": a token out of place
    ZUN_UNEXPECTED_EOF = -128,       // "UNEXPECTED EOF": a string or comment left open

    // Codes that always come with their own message.
    ZUN_UNSOLVABLE_EQUATION = -6,    // an equation cannot be solved for the variable asked
    ZUN_CYCLE = -11,                 // an arc would close a cycle, or cannot be reversed
    ZUN_CONFLICTING_EVIDENCE = -26,  // evidence contradicts a deterministic relation
    ZUN_IMPOSSIBLE_EVIDENCE = -43,   // an all-zero potential: the evidence has probability 0
    ZUN_CANCELLED = -99,             // stopped through a progress callback

    // A data set's answer to a cell read of the other kind, never logged.
    ZUN_WRONG_CELL_KIND = -52,       // an int read of a continuous cell or a float read of a discrete one

    // A signal between the file readers, never logged.
    ZUN_NOT_THIS_KEYWORD = -129,     // the current token is not the keyword a field reader tried
};
