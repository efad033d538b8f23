// textencoding.h — conversions between UTF-8, UTF-16 and the Windows-1252 code page, and lower-casing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Texts in modules and project files are Windows-1252; the user interface works in UTF-8.
// The bounded forms write a terminating zero and count it; they never write past `out`.

// Writes one 16-bit code as 1, 2 or 3 UTF-8 bytes (surrogates one by one like any other code).
// Returns the bytes written, or -1 when `out` is too small.
int EncodeUtf8Unit(std::uint16_t code, std::span<char> out);

// UTF-16 to UTF-8 unit by unit. A unit that does not fit together with the terminating zero ends
// the text there. Returns the bytes written including the zero (0 for an empty `out`).
int WideToUtf8(std::u16string_view text, std::span<char> out);
std::string WideToUtf8(std::u16string_view text);

// Windows-1252 to UTF-8 with the same truncation rule as WideToUtf8.
int CodePageToUtf8(std::string_view text, std::span<char> out);
std::string CodePageToUtf8(std::string_view text);

// Characters up to the first zero byte (or the end of `text`) plus one for the terminating zero;
// 0 when a byte from 0x80 on is no lead byte of a 2-, 3- or 4-byte sequence.
// Callers with a byte limit pass text.substr(0, limit).
int CountUtf8Chars(std::string_view text);

// Decodes one character of 1 to 3 bytes. A 4-byte character gives U+FFFD and uses its 4 bytes;
// a broken sequence gives U+FFFD and uses one byte, so a loop always advances.
// Returns the bytes used: at least 1, 0 only for an empty text (code 0).
int DecodeUtf8Char(std::string_view text, std::uint16_t& code);

// UTF-8 to UTF-16 character by character (see DecodeUtf8Char).
std::u16string Utf8ToWide(std::string_view text);

// One UTF-8 character to its Windows-1252 byte: ASCII stays, a 2- or 3-byte character without a
// code page byte becomes '_'. Returns the bytes used (0 for an empty text), or -1 for a stray
// continuation byte, a sequence cut short by a new lead byte or the end of the text, or a 4-byte
// lead byte.
int Utf8CharToCodePage(std::string_view text, char& out);

// At most out.size() characters to Windows-1252, no terminating zero.
// Returns the characters written, or -1 on a bad sequence.
int Utf8ToCodePageBounded(std::string_view text, std::span<char> out);

// The whole text to Windows-1252; a text with a bad sequence comes back unchanged.
std::string Utf8ToCodePage(std::string_view text);

// Replaces the UTF-8 pairs of Ä Ö Ü ß ä ö ü by their single Latin-1 bytes; every other byte stays.
std::string Utf8UmlautsToLatin1(std::string_view text);

// Lower-cases A-Z in place; every other byte stays.
void ToLowerCase(std::span<char> text);
