// utf8text.h — byte and character limits of UTF-8 texts that never split a character.
#pragma once

#include <cstddef>
#include <string>

// Cuts the text to at most maxBytes bytes without splitting a character.
void CutUtf8(std::string& text, std::size_t maxBytes);
// The text's longest beginning of at most maxBytes bytes that splits no character.
std::string Utf8Prefix(std::string text, std::size_t maxBytes);
// The text's first maxChars characters, each whole.
std::string Utf8PrefixChars(std::string text, std::size_t maxChars);
