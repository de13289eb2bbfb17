// The identifier rule of node, outcome, submodel and property names, and the
// ways of turning an arbitrary text into (something closer to) an identifier.
//
// An identifier is a non-empty text whose first byte is an ASCII letter or a
// byte of 0x80 and above, and whose later bytes are ASCII letters, ASCII
// digits, '_' or bytes of 0x80 and above. The bytes of 0x80 and above must
// form UTF-8 characters other than U+FFFE and U+FFFF, so that every file
// format (the XML ones above all) and the Java side can carry the id; the
// locale plays no part.
#pragma once

#include <string>

bool IsValidIdentifier(const char* text);

// Whether the bytes of 0x80 and above in [begin, end) form UTF-8 characters
// other than U+FFFE and U+FFFF.
bool IsCarriableUtf8(const char* begin, const char* end);

// Turns each byte that is not part of a UTF-8 character, and each byte of a
// U+FFFE or U+FFFF, into '_'; the length never changes. True when anything
// changed.
bool ReplaceNonUtf8Bytes(std::string& text);

// The note a reader gives of a text it read as another: "'written' : what
// 'read'", such as "'a\xff' : State not UTF-8, read as 'a_'".
std::string RepairedTextNote(const std::string& written, const char* what, const std::string& read);

// Turns each byte that is not part of a UTF-8 character, and each byte of a
// U+FFFE or U+FFFF, into the character of that number (the byte read as
// Latin-1, two bytes in UTF-8), so that free text from a file in a one-byte
// encoding keeps its letters and becomes text every format can carry. True
// when anything changed.
bool ReadNonUtf8BytesAsLatin1(std::string& text);

// True for a byte of 0x80 and above and for an ASCII letter; when `first` is
// false also for '_' and ASCII digits. Only the low 8 bits of `byte` are
// looked at, so plain (signed) char values may be passed directly.
bool IsIdentifierChar(int byte, bool first);

// Overwrites each byte that is not part of a UTF-8 character with '_' (as
// ReplaceNonUtf8Bytes does), then an ASCII first byte that is not a letter
// with 'x' and every later ASCII byte that is not a letter, digit or '_' with
// '_'; the length never changes. False (text untouched) for a null or empty text.
bool MakeValidIdentifierInPlace(char* text);

// The same repair on a std::string. False only for an empty string; an already
// valid identifier is left as it is.
bool MakeValidIdentifier(std::string& text);

// Makes a valid identifier by turning bytes that are not UTF-8 into '_' as
// ReplaceNonUtf8Bytes does, then putting `lead` in front of an ASCII first byte
// that is not a letter (rather than replacing it) and turning every other
// ASCII byte that is not a letter, digit or '_' into '_'. An empty text
// becomes `lead` alone; a valid identifier stays unchanged.
void RepairIdentifier(std::string& text, char lead);

// For a text that is not a valid identifier: the text becomes "o__<number>__"
// (omitted for a negative number) followed by the old text with every byte
// that is not an ASCII letter or digit, 0x80 and above included, turned into
// '_'. Returns false, leaving the text, when it already is a valid identifier.
// The result need not be valid itself (for instance "2.5" with -1 gives "2_5").
bool MakeIdentifierFromString(std::string& text, int number);
