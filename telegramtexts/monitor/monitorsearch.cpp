// monitorsearch.cpp — search and hit marks of the bus monitor's lines.
#include "telegramtexts/monitor/monitorsearch.h"

#include <algorithm>
#include <cctype>

namespace {

// Finds a search text in a monitor line and paints hits by editing the format codes at the line's
// start. A current hit is made in two steps: MarkMonitorHit puts the hit mark in, then
// MarkMonitorCurrentHit swaps it for the other mark. The functions keep no state; the marks live
// in the line itself.
constexpr std::string_view kHitMark = "@B94";
constexpr std::string_view kCurrentHitMark = "@B93";
constexpr std::string_view kCodesEnd = "@.";
constexpr std::string_view kColourCode = "@C";
constexpr std::string_view kWordEdges = " .,:!?-+<>()[]";
constexpr std::size_t kSearchedBytes = 349;

std::string LowerCopy(std::string_view text)
{
    std::string lower(text);
    // Through unsigned char, because tolower is undefined for negative values, which bytes above
    // 127 are where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

bool StandsAlone(std::string_view line, std::size_t at, std::size_t length)
{
    if (at > 0) {
        const char before = line[at - 1];
        const bool codesEnd = before == '.' && at >= 2 && line[at - 2] == '@';
        if (!codesEnd && kWordEdges.find(before) == std::string_view::npos)
            return false;
    }
    const std::size_t after = at + length;
    // The line arrives already cut to kSearchedBytes, so a hit that touches the cut counts as
    // ending the line.
    return after >= line.size() || kWordEdges.find(line[after]) != std::string_view::npos;
}

}  // namespace

bool MonitorLineHasText(std::string_view line, std::string_view text, bool matchCase, bool wholeWords)
{
    line = line.substr(0, std::min(line.size(), kSearchedBytes));
    text = text.substr(0, std::min(text.size(), kSearchedBytes));
    if (text.empty())
        return false;
    const std::string lowerLine = matchCase ? std::string() : LowerCopy(line);
    const std::string lowerText = matchCase ? std::string() : LowerCopy(text);
    const std::string_view haystack = matchCase ? line : std::string_view(lowerLine);
    const std::string_view needle = matchCase ? text : std::string_view(lowerText);
    const std::size_t at = haystack.find(needle);
    if (at == std::string_view::npos)
        return false;
    return !wholeWords || StandsAlone(haystack, at, needle.size());
}

void MarkMonitorHit(std::string& line)
{
    if (!line.starts_with('@')) {
        line.insert(0, std::string(kHitMark) + std::string(kCodesEnd));
        return;
    }
    // "@C58@.x" becomes "@B94@C58@.x"; without a colour, "@B36@.x" becomes "@B36@B94@.x".
    std::size_t at = line.find(kColourCode);
    if (at == std::string::npos)
        at = line.find(kCodesEnd);
    if (at == std::string::npos)
        at = 0;
    line.insert(at, kHitMark);
}

bool MarkMonitorCurrentHit(std::string& line, bool current)
{
    const std::string_view from = current ? kHitMark : kCurrentHitMark;
    // The extra "@" keeps "@B94" from matching the start of a longer number; it is left out of the
    // replaced length.
    const std::size_t at = line.find(std::string(from) + "@");
    if (at == std::string::npos)
        return false;
    line.replace(at, from.size(), current ? kCurrentHitMark : kHitMark);
    return true;
}
