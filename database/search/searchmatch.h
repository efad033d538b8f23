// searchmatch.h — what the module search executors share: option bits, text matching, comparisons, hit values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/searchpreset.h"

// The criterion's text in the 8-bit code page, lower-cased unless the search is case-sensitive.
std::string PrepareSearchPattern(const SearchCriteria& criteria);

// Looks for the prepared pattern in a UTF-8 text (at most 99 characters of it, in the code
// page, lower-cased unless case-sensitive); with the whole-word bit the first occurrence must
// stand alone between blanks or the text's ends.
bool MatchSearchText(std::uint32_t flags, std::string_view pattern, std::string_view utf8);
// The same for a text already in the code page.
bool MatchCodePageText(std::uint32_t flags, std::string_view pattern, std::string_view text);

// A value passes when any set comparison bit holds for (value, wanted); without one it must equal.
bool PassesComparison(std::uint32_t flags, std::int64_t value, std::int64_t wanted);

// Kind 7: the first 12 hex digits of the criterion's text, upper-cased.
std::string SerialSearchPattern(const SearchCriteria& criteria);
// Kind 7 over a serial text of ten hex digits: with comparison bits strncmp over the length of
// the text as entered, else the pattern must occur.
bool MatchSerialText(const SearchCriteria& criteria, const std::string& serialText);
// Kind 8 over a firmware date: by calendar time when the criterion has one, else by the hex
// number of its text (an empty or non-hex text matches nothing).
bool MatchFirmwareDate(const SearchCriteria& criteria, std::int32_t firmwareDate);

// Segment, module, view kind and sub-index, from the least significant byte.
constexpr std::uint32_t SearchHitValue(int segment, int module, int viewKind, int subIndex)
{
    return (static_cast<std::uint32_t>(segment) & 0xFF) | (static_cast<std::uint32_t>(module) & 0xFF) << 8 |
           (static_cast<std::uint32_t>(viewKind) & 0xFF) << 16 | (static_cast<std::uint32_t>(subIndex) & 0xFF) << 24;
}
