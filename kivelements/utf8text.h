// utf8text.h — character counts and byte limits of UTF-8 texts in the widgets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Number of UTF-8 characters (a continuation byte never starts one).
std::size_t CountUtf8Characters(std::string_view text);

// Cuts the text to at most maxBytes bytes without splitting a character.
void CutUtf8(std::string& text, std::size_t maxBytes);
