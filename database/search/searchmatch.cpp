// searchmatch.cpp — text matching and comparisons the module search executors share.
#include "database/search/searchmatch.h"

#include <array>
#include <cctype>
#include <cstring>

#include "common/datetimetext.h"
#include "common/textencoding.h"

namespace {

// Decides whether a text, number, serial or firmware date meets the criterion. Pattern and subject
// both go through Lowered, so they must be given the same flags or their case will not agree.
// UTF-8 subjects are converted first and then take the code page path, while serials and dates end
// in PassesComparison when comparison bits are set.
constexpr std::size_t kMatchTextChars = 99;   // what the search compares of a text
constexpr std::size_t kSerialPatternDigits = 12;

std::string Lowered(std::string text, std::uint32_t flags)
{
    if (!(flags & SearchFlag::kCaseSensitive))
        ToLowerCase(text);
    return text;
}

}  // namespace

std::string PrepareSearchPattern(const SearchCriteria& criteria)
{
    // The text may fill its array without a terminating zero, hence the bounded length.
    const std::string_view text(criteria.text, strnlen(criteria.text, sizeof criteria.text));
    return Lowered(Utf8ToCodePage(text), criteria.flags);
}

bool MatchCodePageText(std::uint32_t flags, std::string_view pattern, std::string_view text)
{
    const std::string subject = Lowered(std::string(text.substr(0, kMatchTextChars)), flags);
    // An empty pattern is found at position 0, so without the whole-word bit it matches every
    // text.
    const std::size_t at = subject.find(pattern);
    if (at == std::string::npos)
        return false;
    if (!(flags & SearchFlag::kWholeWord))
        return true;
    // Only the first occurrence is judged: "lamp" in "lamps lamp" is found at 0, is followed by
    // "s" and fails.
    const std::size_t end = at + pattern.size();
    return (at == 0 || subject[at - 1] == ' ') && (end == subject.size() || subject[end] == ' ');
}

bool MatchSearchText(std::uint32_t flags, std::string_view pattern, std::string_view utf8)
{
    std::array<char, kMatchTextChars> buffer{};
    int length = Utf8ToCodePageBounded(utf8, buffer);
    if (length < 0)   // not valid UTF-8: compared as it is
        return MatchCodePageText(flags, pattern, utf8);
    return MatchCodePageText(flags, pattern, std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

bool PassesComparison(std::uint32_t flags, std::int64_t value, std::int64_t wanted)
{
    if (!(flags & SearchFlag::kComparisons))
        return value == wanted;
    // Set bits are alternatives: less and greater together pass everything except the wanted
    // value.
    return ((flags & SearchFlag::kLess) && value < wanted) || ((flags & SearchFlag::kGreater) && value > wanted) ||
           ((flags & SearchFlag::kLessOrEqual) && value <= wanted) ||
           ((flags & SearchFlag::kGreaterOrEqual) && value >= wanted);
}

std::string SerialSearchPattern(const SearchCriteria& criteria)
{
    std::string pattern;
    // Characters that are not hex digits are skipped, so "00-1a:2b" gives "001A2B".
    for (std::size_t i = 0; i < sizeof criteria.text && criteria.text[i] && pattern.size() < kSerialPatternDigits; ++i) {
        const unsigned char c = static_cast<unsigned char>(criteria.text[i]);
        if (std::isxdigit(c))
            pattern += static_cast<char>(std::toupper(c));
    }
    return pattern;
}

bool MatchSerialText(const SearchCriteria& criteria, const std::string& serialText)
{
    const std::string pattern = SerialSearchPattern(criteria);
    if (!(criteria.flags & SearchFlag::kComparisons))
        return serialText.find(pattern) != std::string::npos;
    const std::size_t entered = strnlen(criteria.text, sizeof criteria.text);
    // The sign of the text order is compared with 0: for "00A" a serial starting "00B" gives a
    // positive order and passes greater.
    const int order = std::strncmp(serialText.c_str(), pattern.c_str(), entered);
    return PassesComparison(criteria.flags, order, 0);
}

bool MatchFirmwareDate(const SearchCriteria& criteria, std::int32_t firmwareDate)
{
    if (criteria.time > 0) {
        const std::int64_t time = PackedDateToTime(firmwareDate);
        return time >= 0 && PassesComparison(criteria.flags, time, criteria.time);
    }
    const std::string_view text(criteria.text, strnlen(criteria.text, sizeof criteria.text));
    // A blank text leaves `at` at npos; compare() would throw on that position, so the text's size
    // stands in and the digit loop then reads nothing.
    std::size_t at = text.find_first_not_of(' ');
    if (text.compare(at == std::string_view::npos ? text.size() : at, 2, "0x") == 0 ||
        text.compare(at == std::string_view::npos ? text.size() : at, 2, "0X") == 0)
        at += 2;
    std::int64_t wanted = 0;
    int digits = 0;
    // Reading stops at the first non-hex character or after eight digits, which fit the 64-bit
    // sum: " 0x1F05" gives 7941.
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) && digits < 8; ++at, ++digits) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
        wanted = wanted * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return digits > 0 && PassesComparison(criteria.flags, firmwareDate, wanted);
}
