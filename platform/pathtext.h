// pathtext.h — paths as text: stored paths may use either separator, new ones use '/'.
#pragma once

#include <string>
#include <string_view>

// Joins folder and name with '/', adding none when the folder already ends in a separator.
std::string JoinPath(std::string_view folder, std::string_view name);

// Position of the last '/' or '\\', or std::string::npos.
std::size_t LastPathSeparator(std::string_view path);

// True for '/' and '\\'.
constexpr bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }
