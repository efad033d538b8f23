// filetext.h — whole files as text or bytes, for comparing what the program wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Replaces the file with exactly these bytes.
void WriteFileText(const std::filesystem::path& path, std::string_view text);
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
