// languagefile.cpp — cuts language text files into entries and picks each entry's text for the chosen language.
#include "common/languagefile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/shippedtexts.h"
#include "common/userinterface.h"

namespace {

constexpr std::string_view kMissingTextFile = "misstxt.err";
constexpr std::string_view kFilesMissingMessage = "Textfiles missing!\nProgram will be aborted!";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr int kMaxTextColumn = 80;
constexpr std::size_t kMaxMissingLine = 510;

std::string_view CodeOf(int languageId)
{
    if (languageId < 0 || languageId >= static_cast<int>(LanguageTable.size()))
        return kAllLanguagesCode;
    return LanguageTable[static_cast<std::size_t>(languageId)].code;
}

// Where the code of the language stands in [entry, end), skipping quoted texts; npos when absent
// or when a quoted text is not closed inside the region.
std::size_t FindCode(std::string_view text, std::size_t entry, std::size_t end, std::string_view code)
{
    std::size_t pos = entry;
    while (pos < end) {
        if (end - pos >= code.size() && text.substr(pos, code.size()) == code)
            return pos;
        if (text[pos] == '"') {
            const std::size_t close = text.find('"', pos + 1);
            if (close == std::string_view::npos || close >= end)
                return std::string_view::npos;
            pos = close;
        }
        ++pos;
    }
    return std::string_view::npos;
}

// Column of the character at `start` (never 0) in its line; -1 when it is itself a line break.
int ColumnOf(std::string_view text, std::size_t start)
{
    if (start < text.size() && text[start] == '\n')
        return -1;
    const std::size_t lineBreak = text.rfind('\n', start - 1);
    return static_cast<int>(lineBreak == std::string_view::npos ? start : start - lineBreak - 1);
}

// The first kept position after a continuation at the backslash at `pos`: the rest of the line
// is dropped, then up to `column` characters of the next line (its first always, then blanks).
std::size_t SkipContinuation(std::string_view text, std::size_t pos, int column)
{
    const std::size_t lineBreak = text.find('\n', pos + 1);
    if (lineBreak == std::string_view::npos)
        return text.size();
    std::size_t next = lineBreak + 2;  // the next line's first character is always dropped
    for (int dropped = 1; dropped < column && next < text.size() && text[next] == ' '; ++dropped)
        ++next;
    return next;
}

// An entry's search region ends at the first "*/" behind it, or at the end of the text.
std::size_t RegionEnd(std::string_view text, std::size_t entry)
{
    return std::min(text.find("*/", entry), text.size());
}

ExtractResult ExtractInRegion(std::string& out, std::string_view text, std::size_t entry, std::size_t regionEnd,
                              int languageId);

// The text of one entry with the fallbacks: chosen language, "ALL", English, one blank.
std::string EntryText(std::string_view text, std::size_t entry, std::size_t regionEnd, std::string_view fileName,
                      int entryIndex)
{
    std::string out;
    const ExtractResult chosen = ExtractInRegion(out, text, entry, regionEnd, SelectedLanguageId());
    if (chosen == ExtractResult::Found)
        return out;
    if (chosen != ExtractResult::LanguageMissing)
        return " ";
    const ExtractResult all = ExtractInRegion(out, text, entry, regionEnd, -1);
    if (all == ExtractResult::Found)
        return out;
    LogMissingText(text, entry, fileName, entryIndex, all);
    if (all == ExtractResult::LanguageMissing &&
        ExtractInRegion(out, text, entry, regionEnd, kEnglishLanguage) == ExtractResult::Found)
        return out;
    return " ";
}

// Every "*.txt" but "Blanko.txt", in file-name order.
std::vector<std::string> ListTextFiles(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Anything but a folder is listed, so a text file that cannot be read is noticed.
        if (it->path().extension() == ".txt" && !it->is_directory(ec))
            names.push_back(name);
    }
    std::ranges::sort(names);  // the numbering must not depend on the order the folder lists them in
    std::erase(names, "Blanko.txt");
    return names;
}

// The whole file with CR LF pairs read as LF; false when it cannot be read.
bool ReadTextFile(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            text[kept++] = text[i];
    text.resize(kept);
    return true;
}

// The languages whose code opens a text of one of the file's entries.
std::uint32_t LanguagesOfFile(std::string_view text)
{
    std::uint32_t held = 0;
    for (std::size_t id = 0; id < LanguageTable.size(); ++id) {
        const std::string quoted = std::string(LanguageTable[id].code) + " \"";
        for (std::size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1)) {
            if (at > 0 && (text[at - 1] == ',' || text[at - 1] == ' ')) {
                held |= 1u << id;
                break;
            }
        }
    }
    return held;
}

// Each shipped entry opens a line with its comma, and no shipped text holds a line break.
std::size_t ShippedEntryCount(std::string_view shipped)
{
    std::size_t count = 0;
    for (std::size_t at = shipped.find("\n,"); at != std::string_view::npos; at = shipped.find("\n,", at + 1))
        ++count;
    return count;
}

TextLoadResult AbortLoading(const std::string& details)
{
    ClearLanguageText();
    FILE_LOG->error("LoadLanguageTexts aborted: {}", details);
    Ui().ShowMessageBox(MessageKind::Severe, std::string(kFilesMissingMessage), details);
    return {false, 1, {}};
}

}  // namespace

TextLoadResult LoadLanguageTexts(std::string_view code, const std::filesystem::path& programFolder)
{
    ClearLanguageText();
    const int id = GetLanguageIndex(code);
    SetSelectedLanguageId(id < static_cast<int>(LanguageTable.size()) ? id : kEnglishLanguage);

    const std::filesystem::path folder = programFolder / "TextFiles";
    const std::vector<std::string> names = ListTextFiles(folder);
    SetHeldLanguages(0);
    if (names.empty())
        return AbortLoading(fmt::format("<{}>", folder.string()));

    std::uint32_t held = 0;
    for (const std::string& name : names) {
        std::string text;
        if (!ReadTextFile(folder / name, text)) {
            const std::string why = fmt::format("Text file <{}> missing!", name);
            PostErrorMessageWithText(kSevere, kInternalCategory, 25, why, 0);
            return AbortLoading(why);
        }
        // A NUL byte is no part of any text: the file is in another encoding or overwritten.
        if (text.find('\0') != std::string::npos || !ParseLanguageTextFile(name, text)) {
            ClearLanguageText();
            FILE_LOG->error("LoadLanguageTexts: {} holds no readable entry", name);
            return {false, 0, folder / name};
        }
        held |= LanguagesOfFile(text);
    }
    // Files that hold only texts for all languages serve every language.
    SetHeldLanguages(held != 0 ? held : (1u << LanguageTable.size()) - 1);
    FILE_LOG->info("LoadLanguageTexts {}: {} texts from {} files", CodeOf(SelectedLanguageId()),
                LanguageText.size(), names.size());
    return {};
}

TextLoadResult LoadProgramTexts(std::string_view code, const std::filesystem::path& programFolder)
{
    TextLoadResult result = LoadLanguageTexts(code, programFolder);
    if (!result.loaded && result.damaged.empty())
        return result;
    const std::string_view shipped = ShippedTextFile();
    const std::size_t shippedEntries = ShippedEntryCount(shipped);
    if (result.loaded && LanguageText.size() >= shippedEntries)
        return result;
    if (result.damaged.empty())
        result.damaged = programFolder / "TextFiles" / ListTextFiles(programFolder / "TextFiles").back();
    ClearLanguageText();
    ParseLanguageTextFile(result.damaged.filename().string(), shipped);
    SetHeldLanguages(LanguagesOfFile(shipped));
    FILE_LOG->warn("LoadProgramTexts: {} is damaged; {} built-in texts in its place", result.damaged.string(),
                   LanguageText.size());
    return {true, 0, result.damaged};
}

bool ParseLanguageTextFile(std::string_view fileName, std::string_view text)
{
    if (text.empty())
        return true;
    std::size_t pos = 0;
    std::size_t regionEnd = 0;  // kept between entries: a file without "*/" is searched once, not per entry
    int entries = 0;
    for (;;) {
        if (pos < text.size() && text[pos] == ',')
            ++pos;
        if (pos >= text.size() || text[pos] != ',') {
            // Find the next comma outside comments; quotes play no part here.
            for (;;) {
                if (pos >= text.size())
                    return entries > 0;
                if (text[pos] == ',')
                    break;
                if (text.substr(pos, 2) == "//") {
                    pos = std::min(text.find('\n', pos + 2), text.size());
                } else if (text.substr(pos, 2) == "/*") {
                    const std::size_t close = text.find("*/", pos + 2);
                    pos = close == std::string_view::npos ? text.size() : close + 2;
                } else {
                    ++pos;
                }
            }
        }
        if (entries == 0 || regionEnd < pos)
            regionEnd = RegionEnd(text, pos);
        LanguageText.push_back(EntryText(text, pos, regionEnd, fileName, entries));
        ++entries;
    }
}

ExtractResult ExtractLanguageText(std::string& out, std::string_view text, std::size_t entry, int languageId)
{
    return ExtractInRegion(out, text, entry, RegionEnd(text, entry), languageId);
}

namespace {

ExtractResult ExtractInRegion(std::string& out, std::string_view text, std::size_t entry, std::size_t regionEnd,
                              int languageId)
{
    const std::size_t code = FindCode(text, entry, regionEnd, CodeOf(languageId));
    if (code == std::string_view::npos)
        return ExtractResult::LanguageMissing;
    const std::size_t open = text.find('"', code + 3);
    if (open == std::string_view::npos)
        return ExtractResult::NoQuote;
    const std::size_t start = open + 1;
    const int column = ColumnOf(text, start);
    if (column >= kMaxTextColumn)
        return ExtractResult::Syntax;

    std::string copy;
    std::size_t pos = start;
    for (;;) {
        if (pos >= text.size())
            return ExtractResult::RunsOut;
        const char c = text[pos];
        if (c == '"')
            break;
        const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
        if (c == '\\' && (next == '\n' || next == ' ')) {
            pos = SkipContinuation(text, pos, column);
            if (pos >= text.size())
                return ExtractResult::RunsOut;
            if (text[pos] == '"')
                break;  // a quote ends the text wherever it stands
            copy += text[pos++];  // kept as it is, even a backslash: no further continuation
        } else if (c == '\\' && (next == 'n' || next == 'r')) {
            copy += next == 'n' ? '\n' : '\r';
            pos += 2;
        } else {
            copy += c;
            ++pos;
        }
    }
    out = std::move(copy);
    return ExtractResult::Found;
}

}  // namespace

void LogMissingText(std::string_view text, std::size_t entry, std::string_view fileName, int entryIndex,
                    ExtractResult kind)
{
    std::ofstream file(ProgramDataFile(kMissingTextFile), std::ios::binary | std::ios::app);
    if (!file)
        return;
    std::string line = fmt::format("{}, {}, {}: ", fileName, entryIndex, CodeOf(SelectedLanguageId()));
    switch (kind) {
    case ExtractResult::Syntax:
        line += "Aufbau / Syntax";
        break;
    case ExtractResult::LanguageMissing: {
        line += "Sprache fehlt";
        std::string german;
        if (ExtractLanguageText(german, text, entry, kGermanLanguage) == ExtractResult::Found) {
            std::ranges::replace(german, '\n', '\\');
            const std::size_t frame = line.size() + 4;  // blank and quote, quote and line break
            german.resize(std::min(german.size(), kMaxMissingLine - std::min(frame, kMaxMissingLine)));
            line += " \"" + german + "\"";
        }
        break;
    }
    case ExtractResult::NoQuote:
        line += "Text fehlt";
        break;
    case ExtractResult::RunsOut:
        line += "Text ung\xFCltig";  // the translators' tool reads this word as Latin-1
        break;
    case ExtractResult::Found:
        break;
    }
    line += '\n';
    if (file.tellp() == 0)
        file << kUtf8Bom;
    file << line;
}
