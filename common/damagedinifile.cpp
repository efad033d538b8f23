// damagedinifile.cpp — an ini file the program cannot read is kept aside whole before the defaults replace it.
#include "common/damagedinifile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/logging.h"

namespace {

bool HasSectionHeader(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text.starts_with('[') || text.find("\n[") != std::string_view::npos;
}

// A write that stopped half-way leaves a last line without its break that is neither a section
// header nor a "name=value" line; a hand edit may leave out the last break of a whole line.
bool EndsInABrokenLine(std::string_view text)
{
    if (text.ends_with('\n') || text.ends_with('\r'))
        return false;
    const std::size_t lineStart = text.rfind('\n');
    const std::string_view last = lineStart == std::string_view::npos ? text : text.substr(lineStart + 1);
    const bool header = last.starts_with('[') && last.ends_with(']');
    return !header && last.find('=') == std::string_view::npos;
}

}  // namespace

bool IsDamagedIniText(std::string_view text)
{
    if (text.empty())
        return false;
    return text.find('\0') != std::string_view::npos || !HasSectionHeader(text) || EndsInABrokenLine(text);
}

std::string SetAsideDamagedIniFile(const std::string& path)
{
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    if (!IsDamagedIniText(text))
        return {};
    return KeepIniFileAside(path);
}

std::string KeepIniFileAside(const std::string& path)
{
    const std::string aside = path + ".damaged";
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        FILE_LOG->error("KeepIniFileAside {}: {}", path, ec.message());
        return {};
    }
    FILE_LOG->warn("KeepIniFileAside {} -> {}", path, aside);
    return aside;
}
