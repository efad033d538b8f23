// filetext.h — whole files as text, for comparing what the program wrote.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The file's bytes; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

// Replaces the file with exactly these bytes.
void WriteFileText(const std::filesystem::path& path, std::string_view text);
