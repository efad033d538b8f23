// filetext.cpp — reading and writing whole files for tests.
#include "tests/support/filetext.h"

#include <fstream>
#include <sstream>

// Reads and writes whole files in binary mode, so that no line ending is translated; the byte
// versions go through the text versions.
std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // An empty or unreadable file only sets the fail bit of the string stream, and str() still
    // returns an empty string.
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    const std::string text = ReadFileText(path);
    return {text.begin(), text.end()};
}

void WriteFileText(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    WriteFileText(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}
