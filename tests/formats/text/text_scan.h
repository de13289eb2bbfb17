// A tokenizer for the tests of the text formats, written apart from the
// engine's lexer: words and numbers, quoted strings (escapes kept out),
// single punctuation characters, "//" comments skipped, line numbers counted.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace formats_test {

struct ScanToken {
    std::string text;
    int line;
    bool isString = false;
};

inline std::vector<ScanToken> ScanTokens(const std::string& text) {
    std::vector<ScanToken> tokens;
    int line = 1;
    // Each branch advances i itself; the loop header has no increment.
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            // A comment stops before its newline, so the next pass still counts that line.
            i = text.find('\n', i);
            if (i == std::string::npos) i = text.size();
        } else if (c == '"') {
            // The token keeps the line where its opening quote stands, even if the string spans
            // lines.
            ScanToken token{"", line, true};
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\n') ++line;
                // A backslash is dropped and the next character kept as it stands, so \n gives n;
                // an escaped line end still counts a line.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    if (text[i + 1] == '\n') ++line;
                    ++i;
                }
                token.text += text[i];
            }
            // Steps past the closing quote; an unterminated string takes the rest of the text.
            ++i;
            tokens.push_back(token);
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
                   ((c == '-' || c == '+') && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            size_t end = i + 1;
            // A sign continues a word only after e or E: "1.5e-3" stays whole, while "x-1" splits
            // into "x" and "-1".
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                         text[end] == '.' ||
                                         ((text[end] == '-' || text[end] == '+') && (text[end - 1] == 'e' || text[end - 1] == 'E'))))
                ++end;
            tokens.push_back({text.substr(i, end - i), line});
            i = end;
        } else {
            // Any other character, a lone "/" included, becomes a one-character token.
            tokens.push_back({std::string(1, c), line});
            ++i;
        }
    }
    return tokens;
}

}  // namespace formats_test
