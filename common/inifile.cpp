// inifile.cpp — loading, section and key search, value conversion and line writing of ini files.
#include "common/inifile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "common/fileerrorbox.h"
#include "common/inibase64.h"
#include "common/filehelper.h"
#include "platform/durablefile.h"
#include "platform/pathtext.h"

namespace {

// Keeps the whole ini file as text and searches it on each lookup instead of building a key table.
// Load fills text_, SelectSection narrows section_ to the part after one header, and the getters
// search that part through FindKey. Since section_ is a view into text_, it must not outlive that
// text. Writing is separate: the Put methods append lines to out_, and FinishOutput writes them to
// the path Load reads from.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Position of the first occurrence of needle that starts a line of text, at or after from.
std::size_t FindAtLineStart(std::string_view text, std::string_view needle, std::size_t from)
{
    for (std::size_t pos = text.find(needle, from); pos != std::string_view::npos; pos = text.find(needle, pos + 1))
        if (pos == 0 || text[pos - 1] == '\n')
            return pos;
    return std::string_view::npos;
}

}  // namespace

// Leading white space and one plus sign are skipped, and text after the digits is ignored, so "
// +12ab" gives 12. No digits or a value outside int gives nullopt.
std::optional<int> IniFile::ParseNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // std::from_chars takes no plus sign, so it is skipped here; the digit check keeps "+-5" from
    // being read as -5.
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc{})
        return std::nullopt;
    return value;
}

namespace {

// Cuts a text to at most limit bytes without splitting a UTF-8 sequence.
std::string_view CutText(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // text[end] is the first byte to be dropped. While it is a continuation byte the cut would
    // split a character, so it moves back: a two-byte character after "a", cut at 2, leaves "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}  // namespace

// The path is built once and kept. If the folder cannot be had, it stays empty and the next call
// tries again.
const std::string& IniFile::Path()
{
    if (path_.empty()) {
        std::string folder;
        if (GetAppDataFolder(folder))
            path_ = JoinPath(folder, name_ + ".ini");
    }
    return path_;
}

bool IniFile::Load()
{
    // Released first, so a failed load leaves no old text or section to read from.
    Release();
    const std::string& path = Path();
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // With the mark left in, a header on the first line would not be at a line start and would not
    // be found.
    if (text_.starts_with(kByteOrderMark))
        text_.erase(0, kByteOrderMark.size());
    loaded_ = true;
    return true;
}

void IniFile::Release()
{
    text_.clear();
    text_.shrink_to_fit();
    loaded_ = false;
    section_.reset();
}

// The header is matched as the beginning of a line, so it needs its closing bracket: "[A" would
// also match "[AB]". A failed search leaves no section selected, and lookups then return their
// fallbacks.
bool IniFile::SelectSection(std::string_view header)
{
    section_.reset();
    if (!loaded_)
        return false;
    const std::string_view text = text_;
    const std::size_t headerPos = FindAtLineStart(text, header, 0);
    if (headerPos == std::string_view::npos)
        return false;
    const std::size_t start = headerPos + header.size();
    const std::size_t end = FindAtLineStart(text, "[", start);
    section_ = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    return true;
}

// The prefix is the header up to its number: "[Win" finds "[Win12]" as number 12, with headerEnd 7
// when it starts the text. Headers with anything but digits before the bracket, or a number too
// large for int, are passed over. "[Win01]" and "[Win1]" count as the same number.
std::vector<IniFile::NumberedSection> IniFile::NumberedSections(std::string_view prefix) const
{
    std::vector<NumberedSection> sections;
    if (!loaded_)
        return sections;
    const std::string_view text = text_;
    for (std::size_t pos = FindAtLineStart(text, prefix, 0); pos != std::string_view::npos;
         pos = FindAtLineStart(text, prefix, pos + 1)) {
        const std::string_view rest = text.substr(pos + prefix.size());
        const std::size_t close = rest.find(']');
        if (close == 0 || close == std::string_view::npos)
            continue;
        const std::string_view digits = rest.substr(0, close);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        if (const auto number = ParseNumber(digits))
            sections.push_back({*number, pos + prefix.size() + close + 1});
    }
    // Stable, so the first of two sections with one number stays in front.
    std::ranges::stable_sort(sections, {}, &NumberedSection::number);
    // std::unique, not its ranges form: the fuzz build's clang cannot use libstdc++'s subrange.
    const auto sameNumber = [](const NumberedSection& a, const NumberedSection& b) { return a.number == b.number; };
    sections.erase(std::unique(sections.begin(), sections.end(), sameNumber), sections.end());
    return sections;
}

// headerEnd is an offset into the current text_, so the section must come from NumberedSections
// called after the latest Load.
void IniFile::SelectSection(const NumberedSection& section)
{
    const std::string_view text = text_;
    const std::size_t end = FindAtLineStart(text, "[", section.headerEnd);
    section_ = text.substr(section.headerEnd, end == std::string_view::npos ? std::string_view::npos : end - section.headerEnd);
}

std::optional<std::string_view> IniFile::FindKey(std::string_view key) const
{
    if (!section_)
        return std::nullopt;
    // The equals sign is part of the search and a line break must precede the match, so "X" does
    // not find "MaxX=5". The first of duplicate keys wins. The returned view is valid only while
    // text_ is unchanged.
    const std::string needle = fmt::format("{}=", key);
    // The header's own line never holds a key: positions 0.. belong to the header line.
    std::size_t pos = section_->find(needle);
    for (; pos != std::string_view::npos; pos = section_->find(needle, pos + 1))
        if (pos > 0 && (*section_)[pos - 1] == '\n')
            break;
    if (pos == std::string_view::npos)
        return std::nullopt;
    std::string_view value = section_->substr(pos + needle.size());
    return value.substr(0, value.find_first_of("\r\n"));
}

int IniFile::GetNumber(std::string_view key, int fallback) const
{
    const auto value = FindKey(key);
    if (!value)
        return fallback;
    // The fallback also covers a key whose value is no number.
    return ParseNumber(*value).value_or(fallback);
}

bool IniFile::GetFlag(std::string_view key, bool fallback) const
{
    const auto value = FindKey(key);
    if (!value)
        return fallback;
    // Only the first character counts; a key that is present but empty is false even when the
    // fallback is true.
    return value->starts_with('1');
}

std::string IniFile::GetString(std::string_view key, std::string_view fallback, std::uint8_t scramble) const
{
    const auto value = FindKey(key);
    if (!value)
        return std::string(fallback);
    std::string text(value->substr(0, kMaxValueBytes));
    // XOR with the same byte undoes itself, so the reader must pass the value that was given to
    // PutString.
    if (scramble != 0)
        for (char& c : text)
            c = static_cast<char>(static_cast<std::uint8_t>(c) ^ scramble);
    return text;
}

// Needs seven comma-separated numbers in the order PutGeometry writes them; a missing or
// unreadable one gives the default geometry.
WindowGeometry IniFile::ReadGeometry(std::string_view key, std::span<const ScreenArea> screens) const
{
    const auto value = FindKey(key);
    if (!value)
        return {};
    std::int32_t fields[7];
    std::string_view rest = *value;
    for (std::size_t i = 0; i < 7; ++i) {
        const std::size_t comma = i < 6 ? rest.find(',') : rest.size();
        if (comma == std::string_view::npos)
            return {};
        const auto number = ParseNumber(rest.substr(0, comma));
        if (!number)
            return {};
        fields[i] = *number;
        rest.remove_prefix(i < 6 ? comma + 1 : comma);
    }
    const WindowGeometry geometry{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
    // A position on none of the given screens, as after a monitor is removed, gives the default
    // geometry; so does an empty screen list.
    for (const ScreenArea& screen : screens)
        if (screen.Contains(geometry.x, geometry.y))
            return geometry;
    return {};
}

void IniFile::PutSection(std::string_view header)
{
    out_ += header;
    out_ += "\r\n";
}

// The 3 bytes set aside beside the key are the equals sign, CR and LF.
void IniFile::PutString(std::string_view key, std::string_view value, std::uint8_t scramble)
{
    // The value is cut, never the line end, so a long value cannot swallow the next key.
    const std::size_t room = kMaxLineBytes > key.size() + 3 ? kMaxLineBytes - key.size() - 3 : 0;
    if (scramble == 0) {
        out_ += fmt::format("{}={}\r\n", key, CutText(value, room));
        return;
    }
    // Cut before the XOR, because CutText can recognise UTF-8 sequences only in the plain bytes.
    std::string scrambled(CutText(value, std::min(room, kMaxScrambledBytes)));
    for (char& c : scrambled)
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ scramble);
    out_ += fmt::format("{}={}\r\n", key, scrambled);
}

void IniFile::PutNumber(std::string_view key, int value)
{
    out_ += fmt::format("{}={}\r\n", key, value);
}

void IniFile::PutBinary(std::string_view key, std::span<const std::uint8_t> bytes)
{
    out_ += fmt::format("{}={}\r\n", key, IniBase64Encode(bytes));
}

void IniFile::PutGeometry(std::string_view key, const WindowGeometry& g)
{
    out_ += fmt::format("{}={},{},{},{},{},{},{}\r\n", key, g.hidden, g.detached, g.x, g.y, g.width, g.height,
                        g.windowValue);
}

bool IniFile::FinishOutput(FileReaders readers)
{
    const std::string path = Path();
    std::string content;
    // The swap empties out_ whether or not the write succeeds, so the next output starts blank and
    // a retry needs the Put calls again.
    content.swap(out_);
    if (path.empty())
        return false;  // the application-data folder's own box has been shown
    if (!WriteFileDurably(path, content, readers)) {
        ShowFileWriteError(path);
        return false;
    }
    return true;
}
