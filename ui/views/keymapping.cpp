// keymapping.cpp — layouts, assignment names, the T-Port mapping record built and matched, element lists and cell sizes of the push-button panels.
#include "ui/views/keymapping.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"

namespace {

// Turns a panel's layout and its assignment string into choice texts, key codes, element lists and
// the T-Port mapping record. WalkAssignment is the one parser of assignment strings, and the text,
// code and button-list functions each pass it a visitor. BuildTPortMapping pairs those codes, in
// string order, with the panel's position codes, and MappingMatches compares such a record with a
// stored one. PanelPictureOf works separately, from the panel type and position count alone.
constexpr std::size_t kElementTextMax = 19;
constexpr std::uint8_t kUnusedMappingByte = 0xFF;
constexpr std::size_t kMappingEntries = kTPortMappingLength;
constexpr int kEightKeyPanel = 196;
constexpr int kTwelveKeyPanel = 232;   // the key panel: its buttons send no layout of their own

constexpr PanelLayoutItem kTwelveKeyLayouts[] = {
    {12, "12 + 8"}, {13, "1,8 + 6"}, {14, "2,4 + 4"}, {15, "3 + 2"},     {16, "8,1 + 6"},
    {17, "6 + 2"},  {18, "2,1 + 2"}, {19, "12"},      {20, "1,8,1 + 6"}, {21, "4,1 + 2"},
};
constexpr PanelLayoutItem kSixKeyLayouts[] = {
    {1, "6 + 2"}, {2, "1,2 + 2"}, {3, "1 + 2"}, {4, "2 + 2"}, {5, "6"}, {6, "1, 3"}, {7, "3, 1"},
};
constexpr PanelLayoutItem kEightKeyLayouts[] = {{8, "8"}, {9, "8 + 4"}, {10, "1,4 + 2"}, {11, "2,2 + 4"}};
constexpr PanelLayoutItem kFourKeyLayouts[] = {{22, "4"}};

// Calls visit(letter, digit, afterSeparator) for each key name of an assignment string.
template <typename Visit>
void WalkAssignment(std::string_view assignment, Visit visit)
{
    // The name "K" is the separator and is not visited itself; other names shorter than two
    // characters are skipped. "A1,A2,K,B1" visits A1 and A2 with afterSeparator false, then B1
    // with it true.
    bool afterSeparator = false;
    while (!assignment.empty()) {
        const std::size_t comma = assignment.find(',');
        const std::string_view name = assignment.substr(0, comma);
        assignment = comma == std::string_view::npos ? std::string_view{} : assignment.substr(comma + 1);
        if (name == "K")
            afterSeparator = true;
        else if (name.size() >= 2)
            visit(name[0], name[1], afterSeparator);
    }
}

// Letter and digit are taken as valid without a check. B3 gives 16 * 1 + 2 = 18.
std::uint8_t PanelKeyCode(char letter, char digit) { return static_cast<std::uint8_t>(16 * (letter - 'A') + (digit - '1')); }

std::string SelectedAssignment(const PanelKeyLayout& layout)
{
    return layout.GetLayoutString(layout.selectedIndex).value_or(std::string{});
}

int LowestBit(unsigned mask) { return std::countr_zero(mask); }

// Adds one entry unless the record is full.
struct MappingWriter {
    TPortMapping& mapping;
    std::size_t count = 0;
    void Add(std::uint8_t position, std::uint8_t key)
    {
        if (count >= kMappingEntries)
            return;
        // Positions fill the first half of the array and keys the second, so entry i is split
        // between i and kMappingEntries + i.
        mapping.mapping[count] = position;
        mapping.mapping[kMappingEntries + count] = key;
        ++count;
    }
};

}  // namespace

std::span<const PanelLayoutItem> PanelLayoutItems(int panelType)
{
    switch (panelType) {
    case 193:
    case 197: return kTwelveKeyLayouts;
    case 194:
    case 198: return kSixKeyLayouts;
    case kEightKeyPanel: return kEightKeyLayouts;
    case 200: return kFourKeyLayouts;
    default: return {};
    }
}

int PanelLayoutBase(int panelType)
{
    const std::span<const PanelLayoutItem> items = PanelLayoutItems(panelType);
    // The first item serves as the family's base, so it must stay the lowest layout number when a
    // list is changed.
    return items.empty() ? -1 : items.front().layout;
}

std::string AssignmentItemText(std::string_view assignment)
{
    std::string text;
    char current = '\0';
    bool separatorSeen = false;
    WalkAssignment(assignment, [&](char letter, char, bool afterSeparator) {
        if (text.empty()) {
            text += letter;
        } else if (afterSeparator && !separatorSeen) {
            // The first letter after the separator is written even if it equals the one before, so
            // "A1,K,A2" becomes "A+A". "A1,A2,B1,K,D1" becomes "A,B+D".
            text += '+';
            text += letter;
        } else if (letter != current) {
            text += ',';
            text += letter;
        }
        separatorSeen = afterSeparator;
        current = letter;
    });
    return text;
}

std::vector<std::uint8_t> AssignmentKeyCodes(std::string_view assignment)
{
    std::vector<std::uint8_t> codes;
    WalkAssignment(assignment, [&](char letter, char digit, bool) { codes.push_back(PanelKeyCode(letter, digit)); });
    return codes;
}

bool BuildTPortMapping(const PanelKeyLayout& layout, TPortMapping& mapping)
{
    const std::span<const std::uint8_t> positionCodes = layout.keyCodeTable;
    // This test has to come before the fill, which is the first write to the record.
    if (positionCodes.empty())
        return false;
    // Unused position bytes stay 0xFF, which MappingMatches takes as the end of the entries.
    mapping.mapping.fill(kUnusedMappingByte);
    const std::vector<std::uint8_t> codes = AssignmentKeyCodes(SelectedAssignment(layout));
    std::size_t next = 0;
    // Codes are handed out strictly in order. When the assignment has fewer names than are asked
    // for, the remaining entries get 0xFF as their key.
    const auto nextCode = [&] { return next < codes.size() ? codes[next++] : kUnusedMappingByte; };
    const int positions = std::min(layout.keyCount, static_cast<int>(positionCodes.size()));
    const auto code = [&](int p) { return positionCodes[static_cast<std::size_t>(p)]; };
    MappingWriter writer{mapping};
    unsigned covered = 0;
    for (int p = 0; p < positions; ++p) {
        // A group takes a single code at its lowest position; its other members are marked as
        // covered and must not take another.
        if ((covered >> p & 1U) != 0)
            continue;
        const std::uint8_t c = nextCode();
        const auto group = std::find_if(layout.groupMasks.begin(), layout.groupMasks.end(),
                                        [p](std::uint16_t mask) { return (mask >> p & 1U) != 0; });
        if (group == layout.groupMasks.end()) {
            writer.Add(code(p), c);
            continue;
        }
        const unsigned mask = *group;
        for (int u = p; u < positions; ++u) {
            if ((mask >> u & 1U) == 0)
                continue;
            writer.Add(code(u), c);
            // Pairs are written from the even position only, and each joins an even with an odd
            // one, so no pair appears twice. For a group of positions 0 to 3 the entries are 0,
            // 0|1, 0|3, 1, 2, 2|1, 2|3 and 3: eight entries, all with the same key.
            if (u % 2 == 0) {
                if (u > 0 && (mask >> (u - 1) & 1U) != 0)
                    writer.Add(static_cast<std::uint8_t>(code(u) | code(u - 1)), c);
                if (u + 1 < positions && (mask >> (u + 1) & 1U) != 0)
                    writer.Add(static_cast<std::uint8_t>(code(u) | code(u + 1)), c);
                if (u + 3 < positions && (mask >> (u + 3) & 1U) != 0)
                    writer.Add(static_cast<std::uint8_t>(code(u) | code(u + 3)), c);
            }
            covered |= 1U << u;
        }
    }
    for (std::uint16_t pair : layout.pairMasks) {
        const int first = LowestBit(pair);
        const int second = LowestBit(pair & ~(1U << first));
        // The skip comes before nextCode, so a pair outside the usable positions uses up no name
        // from the assignment.
        if (second >= positions)
            continue;
        writer.Add(static_cast<std::uint8_t>(code(first) | code(second)), nextCode());
    }
    const int base = PanelLayoutBase(layout.panelType);
    // The byte is relative to the family: layout 15 on panel type 193 is stored as 15 - 12 = 3. A
    // type without layouts stores 0xFF.
    mapping.bytes34[0] = static_cast<std::uint8_t>(base >= 0 ? layout.layoutNumber - base : kUnusedMappingByte);
    mapping.length = static_cast<std::int32_t>(writer.count);
    mapping.byte2 = layout.panelType;
    return true;
}

bool MappingMatches(const TPortMapping& stored, const TPortMapping& built)
{
    for (std::size_t i = 0; i < kMappingEntries; ++i) {
        const std::uint8_t position = stored.mapping[i];
        // The first unused position ends the stored list, and everything before it has matched.
        if (position == kUnusedMappingByte)
            return true;
        for (std::size_t j = 0; j < kMappingEntries; ++j) {
            // Entries are matched by position code, not by index, so a different order is no
            // mismatch. A stored position that the built mapping lacks is passed over.
            if (built.mapping[j] != position)
                continue;
            if (built.mapping[kMappingEntries + j] != stored.mapping[kMappingEntries + i])
                return false;
            break;
        }
    }
    return true;
}

std::optional<PanelPicture> PanelPictureOf(int panelType, int positions)
{
    const bool pictured = (panelType >= 193 && panelType <= 200 && panelType != 195) || panelType == kTwelveKeyPanel;
    if (!pictured || positions <= 0)
        return std::nullopt;
    constexpr int kWidth = 90;
    constexpr int kMargin = 16;
    constexpr int kGap = 4;
    PanelPicture picture;
    picture.width = kWidth;
    picture.height = panelType == 193 || panelType == 197 || panelType == kTwelveKeyPanel ? 160 : 90;
    const auto cellHeight = [&](int rows) {
        // Each row has a gap above and below it, hence rows + 1 gaps. At height 160 with 12
        // positions, 6 rows leave 160 - 32 - 28 = 100, and 100 / 6 rounds to 17.
        return static_cast<int>(std::lround(static_cast<double>(picture.height - 2 * kMargin - (rows + 1) * kGap) / rows));
    };
    if (panelType == kEightKeyPanel) {
        // Two normal columns of three parts and a tall one of one part make seven. Of the 90
        // width, 42 remains after margins and four gaps, giving cells 18 wide and tall cells 6
        // wide.
        picture.cellWidth = (kWidth - 2 * kMargin - 4 * kGap) * 3 / 7;
        // The two tall cells are taken off before the remaining positions are divided into rows of
        // two.
        picture.cellHeight = cellHeight((positions - 2) / 2);
        picture.tallWidth = picture.cellWidth / 3;
        picture.tallHeight =
            static_cast<int>(std::lround(static_cast<double>(picture.height - 3 * kGap - 2 * kMargin) / 2));
    } else {
        picture.cellWidth = kWidth / 2 - 2 * kGap - kMargin;
        picture.cellHeight = cellHeight(positions / 2);
    }
    return picture;
}

std::vector<PanelElementItem> ButtonElementItems(const PanelKeyLayout& layout)
{
    std::vector<PanelElementItem> items;
    const auto buttons = static_cast<std::size_t>(layout.CountPositions());
    std::size_t pairs = 0;
    WalkAssignment(SelectedAssignment(layout), [&](char letter, char digit, bool afterSeparator) {
        std::string text;
        // While names before the separator are read, items.size() is also the count of buttons so
        // far, so it supplies the running number. Names beyond the panel's positions or pairs are
        // dropped.
        if (!afterSeparator && items.size() < buttons) {
            text = FormatLangText(Text::kKey_343, static_cast<int>(items.size()) + 1, letter, digit);
        } else if (afterSeparator && pairs < layout.pairMasks.size()) {
            text = FormatLangText(Text::kPair, static_cast<int>(++pairs), letter, digit);
        } else {
            return;
        }
        if (text.size() > kElementTextMax)
            text.resize(kElementTextMax);
        items.push_back({PanelKeyCode(letter, digit), text});
    });
    return items;
}

std::vector<PanelElementItem> LedElementItems(const PanelKeyLayout& layout)
{
    std::vector<PanelElementItem> items;
    // On the eight-key panel the last two positions get no LED item, so a keyCount of 10 lists
    // LEDs 1 to 8 with values 0 to 7.
    const int leds = layout.keyCount - (layout.panelType == kEightKeyPanel ? 2 : 0);
    for (int k = 0; k < leds; ++k)
        items.push_back({k, fmt::format("{} {:d}", LangText(Text::kLED), k + 1)});
    return items;
}
