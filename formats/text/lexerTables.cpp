// The character classes and the per-mode transition tables of the lexer.
#include "core/status.h"
#include "formats/text/lexer.h"

namespace {

using Row = int[ZUN_lexer::kClassCount];

// Mode 1 (text network format, KI, Netica); rows are states, columns classes.
// Classes: 0 letter (bytes of 0x80 and above too), 1 digit, 2 _, 3 /, 4 =, 5 *, 6 #, 7 ., 8 + -, 9 ",
// 10 other punctuation, 11 blank, 12 other, 13 %, 14 ",", 15 |, 16 E e.
constexpr Row kTextModeTable[ZUN_lexer::kStateCount] = {
    /* 0 */ {1, 2, 8, 4, 5, 8, 8, 7, 9, 70, 8, 0, 90, 8, 8, 8, 1},
    /* 1 */ {1, 1, 1, 95, 95, 95, 95, 95, 95, 95, 95, 95, 90, 95, 95, 95, 1},
    /* 2 */ {95, 2, 95, 95, 95, 95, 95, 7, 95, 95, 95, 95, 95, 95, 95, 95, 10},
    /* 3 */ {95, 3, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 11},
    /* 4 */ {95, 95, 95, 75, 95, 80, 85, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 5 */ {95, 95, 95, 95, 6, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 6 */ {95, 95, 95, 95, 90, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 7 */ {95, 3, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 8 */ {95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 9 */ {95, 2, 95, 95, 95, 95, 95, 3, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 10 */ {95, 14, 95, 95, 95, 95, 95, 95, 12, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 11 */ {95, 15, 95, 95, 95, 95, 95, 95, 13, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 12 */ {95, 14, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 13 */ {95, 15, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 14 */ {95, 14, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 15 */ {95, 15, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
};

// Mode 2 (Ergo): no strings, no comments; words run to the next blank.
constexpr Row kErgoModeTable[ZUN_lexer::kStateCount] = {
    /* 0 */ {1, 2, 1, 8, 1, 8, 1, 1, 9, 1, 1, 0, 90, 1, 1, 1, 1},
    /* 1 */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 95, 90, 1, 1, 1, 1},
    /* 2 */ {1, 2, 1, 1, 1, 1, 1, 7, 1, 1, 1, 95, 95, 1, 1, 1, 10},
    /* 3 */ {1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 95, 95, 1, 1, 1, 11},
    /* 4 */ {1, 1, 1, 95, 1, 95, 1, 1, 1, 1, 1, 95, 95, 1, 1, 1, 95},
    /* 5 */ {95, 95, 95, 95, 6, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 6 */ {95, 95, 95, 95, 90, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 7 */ {1, 3, 1, 95, 1, 95, 1, 1, 1, 1, 1, 95, 95, 1, 1, 1, 95},
    /* 8 */ {1, 1, 1, 95, 1, 95, 1, 1, 1, 1, 1, 95, 95, 1, 1, 1, 95},
    /* 9 */ {1, 2, 1, 95, 1, 95, 1, 3, 1, 1, 1, 95, 95, 1, 1, 1, 95},
    /* 10 */ {95, 14, 95, 95, 95, 95, 95, 95, 12, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 11 */ {95, 15, 95, 95, 95, 95, 95, 95, 13, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 12 */ {95, 14, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 13 */ {95, 15, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 14 */ {95, 10, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
    /* 15 */ {95, 11, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95},
};

// Class numbers as CharClass returns them; BuildTable uses them as the first index of the
// class-major table when it patches the mode 3 and mode 4 entries.
constexpr int kDigitClass = 1;
constexpr int kPercentClass = 13;
constexpr int kCommaClass = 14;
constexpr int kBarClass = 15;

// The constant tables are written with one row per state; the lexer indexes table[class][state],
// so each entry is swapped into place. All 16 by 17 entries are written, so nothing from an
// earlier mode's table survives.
void Transpose(const Row* rows, ZUN_lexer::TransitionTable& table) {
    for (int state = 0; state < ZUN_lexer::kStateCount; ++state)
        for (int c = 0; c < ZUN_lexer::kClassCount; ++c) table[c][state] = rows[state][c];
}

}  // namespace

int ZUN_lexer::CharClass(unsigned char c) {
    // Letters are tested first, with E and e given class 16 of their own: state 1 takes class 16
    // back to 1, so identifiers keep them, while state 2 (digits) moves to 10 to start an
    // exponent. For example, "12e" runs 0, 2, 2, 10.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return (c == 'E' || c == 'e') ? 16 : 0;
    // Bytes of 0x80 and above are letters, as the identifier rule has them, so UTF-8 names are words.
    if (c >= 0x80) return 0;
    if (c >= '0' && c <= '9') return 1;
    switch (c) {
        case '_': return 2;
        case '/': return 3;
        case '=': return 4;
        case '*': return 5;
        case '#': return 6;
        case '.': return 7;
        case '+':
        case '-': return 8;
        case '"': return 9;
        case ' ':
        case '\t':
        case '\n':
        // The terminating NUL falls in the blank class, so the end of the buffer ends a token like
        // a space: state 1 on class 11 accepts, and state 0 stays at 0.
        case '\0': return 11;
        case '%': return 13;
        case ',': return 14;
        case '|': return 15;
        default: break;
    }
    // Only bytes 0x21 to 0x7E reach class 10: '(' gives 10, while '\r', other control bytes and
    // 0x7F give 12. State 0 of every mode maps class 12 to 90, the unrecognised action.
    if (c > ' ' && c < 127) return 10;  // every printable character not named above
    return 12;
}

// Modes 3 and 4 start from the mode 1 table and change state 0 only, so the change applies only
// where a token would begin. Inside a token, state 1 on a comma still accepts: "a,b" yields "a",
// and then in mode 4 the comma is passed over.
int ZUN_lexer::BuildTable(int mode, TransitionTable& table) {
    switch (mode) {
        case ZUN_LEXER_MODE_TEXT:
            Transpose(kTextModeTable, table);
            return 0;
        case ZUN_LEXER_MODE_ERGO:
            Transpose(kErgoModeTable, table);
            return 0;
        case ZUN_LEXER_MODE_HUGIN:
        case ZUN_LEXER_MODE_MSBN:
            Transpose(kTextModeTable, table);
            if (mode == ZUN_LEXER_MODE_HUGIN) {
                table[kPercentClass][0] = kSkipLine;
            } else {
                table[kCommaClass][0] = 0;
                table[kBarClass][0] = 0;
            }
            // Exponent digits alternate between the two exponent states.
            table[kDigitClass][14] = 10;
            table[kDigitClass][15] = 11;
            return 0;
        default:
            // The table passed in is left as it was for any mode outside 1 to 4.
            return ZUN_OUT_OF_RANGE;
    }
}
