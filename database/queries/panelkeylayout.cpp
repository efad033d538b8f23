// panelkeylayout.cpp — the layouts of the T-Port push-button panels and the panel types that may use them.
#include "database/queries/panelkeylayout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "database/parameterrecords.h"

namespace {

// Masks end at the first 0 and strings at the first empty one: no layout needs more.
struct LayoutRow {
    // SelectLayout finds a row by position, so number n must stand at index n - 1.
    int number;
    // Each mask names buttons that act as one. Layout 2 has 15, buttons 0 to 3, which leaves a
    // six-button panel three positions: A1, A2 and A3.
    std::array<std::uint16_t, 6> groups;
    // One mask per key after K, in the same order: in layout 1, 33 (buttons 0 and 5) goes with D7
    // and 18 (buttons 1 and 4) with D8.
    std::array<std::uint16_t, 8> pairs;
    std::array<std::string_view, 4> strings;
};

constexpr int kLastLayout = 21;

// Used for numbers outside 1..21, such as the default 22 of panel type 200.
constexpr LayoutRow kDefaultLayout = {
    0, {}, {}, {"A1,A2,A3,A4,A5,A6,A7,A8,B1,B2,B3,B4,K,D1,D2,D3,D4,D5,D6,D7,D8"}};

constexpr LayoutRow kLayouts[kLastLayout] = {
    {1, {}, {33, 18}, {"A1,A2,A3,A4,A5,A6,K,D7,D8", "B1,B2,B3,B4,B5,B6,K,D7,D8"}},
    {2, {15}, {33, 18}, {"A1,A2,A3,K,D7,D8"}},
    {3, {63}, {33, 18}, {"A1,K,D7,D8"}},
    {4, {21, 42}, {33, 18}, {"A1,A2,K,D7,D8"}},
    {5, {}, {}, {"A1,A2,A3,A4,A5,A6", "B1,B2,B3,B4,B5,B6"}},
    {6, {21}, {}, {"A1,A2,A3,A4"}},
    {7, {42}, {}, {"A1,A4,A2,A3"}},
    {8, {}, {},
     {"A1,A2,A3,A4,A5,A6,A7,A8", "B1,B2,B3,B4,B5,B6,B7,B8", "C1,C2,C3,C4,C5,C6,C7,C8", "D1,D2,D3,D4,D5,D6,D7,D8"}},
    {9, {}, {3, 12, 48, 192},
     {"A1,A2,A3,A4,A5,A6,A7,A8,K,D5,D6,D7,D8", "B1,B2,B3,B4,B5,B6,B7,B8,K,D5,D6,D7,D8",
      "C1,C2,C3,C4,C5,C6,C7,C8,K,D5,D6,D7,D8"}},
    {10, {15}, {48, 192}, {"A1,A2,A3,A4,A5,K,D7,D8", "B1,B2,B3,B4,B5,K,D7,D8", "C1,C2,C3,C4,C5,K,D7,D8"}},
    {11, {21, 42}, {3, 12, 48, 192},
     {"A1,A2,A3,A4,K,D5,D6,D7,D8", "B1,B2,B3,B4,K,D5,D6,D7,D8", "C1,C2,C3,C4,K,D5,D6,D7,D8"}},
    {12, {}, {3, 12, 48, 192, 768, 3072, 2049, 1026},
     {"A1,A2,A3,A4,A5,A6,A7,A8,B1,B2,B3,B4,K,D1,D2,D3,D4,D5,D6,D7,D8",
      "A1,A2,A3,A4,A5,A6,A7,A8,C1,C2,C3,C4,K,D1,D2,D3,D4,D5,D6,D7,D8",
      "B1,B2,B3,B4,B5,B6,B7,B8,C1,C2,C3,C4,K,D1,D2,D3,D4,D5,D6,D7,D8"}},
    {13, {15}, {48, 192, 768, 3072, 2049, 1026}, {"B1,A1,A2,A3,A4,A5,A6,A7,A8,K,D3,D4,D5,D6,D7,D8"}},
    {14, {15, 240}, {768, 3072, 2049, 1026}, {"A1,A2,A3,A4,A5,A6,K,D5,D6,D7,D8"}},
    {15, {15, 240, 3840}, {2049, 1026}, {"A1,A2,A3,K,D7,D8"}},
    {16, {3840}, {3, 12, 48, 192, 2049, 1026}, {"A1,A2,A3,A4,A5,A6,A7,A8,B1,K,D1,D2,D3,D4,D7,D8"}},
    {17, {5, 10, 80, 160, 1280, 2560}, {2049, 1026}, {"A1,A2,A3,A4,A5,A6,K,D7,D8"}},
    {18, {21, 42, 4032}, {2049, 1026}, {"A1,A2,A3,K,D7,D8"}},
    {19, {}, {},
     {"A1,A2,A3,A4,A5,A6,A7,A8,B1,B2,B3,B4", "A1,A2,A3,A4,A5,A6,A7,A8,C1,C2,C3,C4",
      "B1,B2,B3,B4,B5,B6,B7,B8,C1,C2,C3,C4"}},
    {20, {3, 3072}, {12, 48, 192, 768, 2049, 1026},
     {"B1,A1,A2,A3,A4,A5,A6,A7,A8,B2,K,D1,D2,D3,D4,D5,D6", "C1,A1,A2,A3,A4,A5,A6,A7,A8,C2,K,D1,D2,D3,D4,D5,D6"}},
    {21, {5, 10, 80, 160, 3840}, {2049, 1026},
     {"A1,A2,A3,A4,A5,K,D7,D8", "B1,B2,B3,B4,B5,K,D7,D8", "C1,C2,C3,C4,C5,K,D7,D8"}},
};
// Catches rows out of order. Whoever adds a row must also keep the numbers free of gaps and
// repeats, as SelectLayout uses n - 1 as the index.
static_assert(std::ranges::is_sorted(kLayouts, {}, &LayoutRow::number) && kLayouts[0].number == 1);

// Type 196 uses just the first eight entries, so their order matters.
constexpr std::uint8_t kTwelveKeyCodes[] = {0x08, 0x80, 0x0C, 0xC0, 0x0A, 0xA0, 0x0E, 0xE0, 0x09, 0x90, 0x0D, 0xD0};
constexpr std::uint8_t kSixKeyCodes[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};

struct PanelRow {
    std::uint8_t type;
    int buttons;
    int firstLayout;    // 0: any layout
    int lastLayout;
    int defaultLayout;  // kButtonsOnly: the buttons are shown, but no layout says which keys they send
    // Points into the constant tables above, so copies of the span stay valid for the life of the
    // program.
    std::span<const std::uint8_t> keyCodes;
};

constexpr int kButtonsOnly = -1;

constexpr PanelRow kPanels[] = {
    {193, 12, 12, 21, 12, kTwelveKeyCodes},
    {194, 6, 0, 7, 1, kSixKeyCodes},
    {196, 8, 8, 11, 8, std::span(kTwelveKeyCodes).first(8)},
    {197, 12, 12, 21, 12, kTwelveKeyCodes},
    {198, 6, 0, 7, 1, kSixKeyCodes},
    {199, 6, 0, 0, 5, {}},
    {200, 4, 0, 0, 22, {}},
    {232, 12, 0, 0, kButtonsOnly, {}},
};
static_assert(std::ranges::is_sorted(kPanels, {}, &PanelRow::type));

const PanelRow* FindPanel(int type)
{
    auto it = std::ranges::find(kPanels, type, &PanelRow::type);
    return it != std::end(kPanels) ? &*it : nullptr;
}

// Types without limits take any number; 194 and 198 also take numbers below 1, which mean
// the default layout, as every type does for numbers outside 1..21.
bool PanelAllows(const PanelRow& panel, int n)
{
    // A last layout of 0 means no limit and has to be tested first, or the comparison below would
    // refuse every positive number. Type 194 takes -3 and 7 but not 8; type 193 takes 12 to 21.
    if (panel.lastLayout == 0)
        return true;
    return n <= panel.lastLayout && (panel.firstLayout == 0 || n >= panel.firstLayout);
}

// Drops the zero padding. It must not reach the vectors: CountPositions would add a position for
// each zero group mask, and FindKeyPosition takes the number of pair masks as the number of pair
// keys.
template <std::size_t N>
std::vector<std::uint16_t> Masks(const std::array<std::uint16_t, N>& masks)
{
    std::vector<std::uint16_t> out;
    for (std::uint16_t mask : masks) {
        if (mask == 0)
            break;
        out.push_back(mask);
    }
    return out;
}

// A1 is bit 0, B1 bit 8 and D8 bit 31. The remainder keeps the shift inside 32 bits for any byte a
// mapping may hold, so larger tables wrap round to A.
constexpr std::uint32_t KeyBit(int table, int key)
{
    return std::uint32_t{1} << ((key + 8 * table) % 32);
}

// A1-A8, B1-B4 and D1-D8: the keys of a panel that has no keys assigned yet.
constexpr std::uint32_t kUnassignedKeySet = 0xFF000FFF;
constexpr std::size_t kFirstAssignedKey = 38;
constexpr std::uint8_t kEndOfKeys = 0xFF;
constexpr std::size_t kLayoutTypeByte = 4;
constexpr std::size_t kLayoutOffsetByte = 5;
constexpr std::uint8_t kNoOffset = 255;

// Reads up to the end byte or the end of the span, whichever comes first. A byte 0x13 is table 1,
// key 3, so B4 and bit 11. A mapping too short to hold keys gives the unassigned set.
std::uint32_t MappingKeySet(std::span<const std::uint8_t> mapping)
{
    std::uint32_t set = 0;
    for (std::size_t i = kFirstAssignedKey; i < mapping.size() && mapping[i] != kEndOfKeys; ++i)
        set |= KeyBit(mapping[i] >> 4, mapping[i] & 0x0F);
    return set != 0 ? set : kUnassignedKeySet;
}

// Calls visit(letter, digit) for each key name of a layout string, and onMarker() at K.
template <typename Visit, typename Marker>
void WalkKeyNames(std::string_view layout, Visit visit, Marker onMarker)
{
    while (!layout.empty()) {
        const std::size_t comma = layout.find(',');
        const std::string_view name = layout.substr(0, comma);
        layout = comma == std::string_view::npos ? std::string_view{} : layout.substr(comma + 1);
        if (name == "K")
            onMarker();
        else if (name.size() >= 2)
            visit(name[0], name[1]);
    }
}

// Order and the marker are lost on purpose of the comparison: "A1,K,D7,D8" gives bits 0, 30 and
// 31, keys of button pairs included.
std::uint32_t LayoutKeySet(std::string_view layout)
{
    std::uint32_t set = 0;
    WalkKeyNames(
        layout, [&](char letter, char digit) { set |= KeyBit(letter - 'A', digit - '1'); }, [] {});
    return set;
}

}  // namespace

// Replaces the old strings with n empty ones. A negative n counts as 0, as it would otherwise turn
// into a huge size.
void PanelKeyLayout::AllocLayoutStrings(int n)
{
    layoutStrings.assign(static_cast<std::size_t>(std::max(n, 0)), std::string{});
}

// The new masks are zero, and CountPositions adds one position for each zero mask, so fill them
// before counting.
void PanelKeyLayout::AllocMasks(int n)
{
    groupMasks.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
}

void PanelKeyLayout::AllocPairMasks(int n)
{
    pairMasks.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
}

std::optional<std::string> PanelKeyLayout::GetLayoutString(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= layoutStrings.size())
        return std::nullopt;
    return layoutStrings[static_cast<std::size_t>(i)];
}

// A group of k buttons takes one position instead of k. Layout 14 on twelve buttons has two groups
// of four: 12 - 3 - 3 = 6, matching A1 to A6. This holds only while no button is in two groups.
int PanelKeyLayout::CountPositions() const
{
    int positions = keyCount;
    for (std::uint16_t mask : groupMasks)
        positions += 1 - std::popcount(mask);
    return positions;
}

bool PanelKeyLayout::SelectLayout(int n)
{
    // Keeps what is loaded for this number and does not consult the panel's limits.
    if (n == layoutNumber)
        return true;
    // With no known panel type, any number is accepted.
    if (const PanelRow* panel = FindPanel(panelType); panel && !PanelAllows(*panel, n))
        return false;
    const LayoutRow& row = n >= 1 && n <= kLastLayout ? kLayouts[n - 1] : kDefaultLayout;
    // Keeps the number asked for even when the default row is used, so 22 stays 22. The selected
    // string is not touched here; InitForPanelType sets it afterwards.
    layoutNumber = n;
    groupMasks = Masks(row.groups);
    pairMasks = Masks(row.pairs);
    layoutStrings.clear();
    for (std::string_view s : row.strings) {
        if (s.empty())
            break;
        layoutStrings.emplace_back(s);
    }
    return true;
}

void PanelKeyLayout::InitForPanelType(int type, std::span<const std::uint8_t> mapping)
{
    const PanelRow* panel = FindPanel(type);
    if (!panel) {
        keyCount = 0;
        panelType = kNoPanel;
        return;
    }
    panelType = panel->type;
    keyCount = panel->buttons;
    keyCodeTable = panel->keyCodes;
    // Leaves before the offset is applied, and clears what an earlier layout may have left in the
    // record.
    if (panel->defaultLayout == kButtonsOnly) {
        layoutNumber = 0;
        groupMasks.clear();
        pairMasks.clear();
        layoutStrings.clear();
        selectedIndex = -1;
        return;
    }
    int layout = panel->defaultLayout;
    // The offset counts only if it was stored for this panel type. Type 193 starts at 12, so
    // offset 5 gives layout 17; type 194 starts at 1, so offset 7 gives 8, which it refuses. The
    // size test must come first, since the mapping may be empty.
    if (mapping.size() > kLayoutOffsetByte && mapping[kLayoutTypeByte] == type &&
        mapping[kLayoutOffsetByte] != kNoOffset)
        layout += mapping[kLayoutOffsetByte];
    // A stored offset that leads outside the type's layouts falls back to its default layout.
    if (!SelectLayout(layout))
        SelectLayout(panel->defaultLayout);

    // The first string stands unless another one fits better, so a mapping that matches none still
    // gets a layout string.
    selectedIndex = layoutStrings.empty() ? -1 : 0;
    if (layoutStrings.size() > 1) {
        const std::uint32_t wanted = MappingKeySet(mapping);
        for (std::size_t i = 0; i < layoutStrings.size(); ++i) {
            // The sets must be equal, not merely overlap. With layout 12 and no assigned keys, the
            // unassigned set equals the first string, A1 to A8, B1 to B4 and D1 to D8.
            if (LayoutKeySet(layoutStrings[i]) == wanted) {
                selectedIndex = static_cast<int>(i);
                break;
            }
        }
    }
}

void PanelKeyLayout::InitForPanelType(int type, const TPortMapping& mapping)
{
    // The byte offsets used on the mapping depend on this size.
    static_assert(sizeof(TPortMapping) == kTPortMappingSize);
    std::array<std::uint8_t, kTPortMappingSize> bytes;
    std::memcpy(bytes.data(), &mapping, bytes.size());
    InitForPanelType(type, bytes);
}

// Walks the selected string with t as the next position, and marker as the value of t when K is
// met. Layout 3 on six buttons has one position: A1 is 1, K sets the marker to 2, then D7 is 2 and
// D8 is 3.
std::optional<int> PanelKeyLayout::FindKeyPosition(int table, int key) const
{
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= layoutStrings.size())
        return std::nullopt;
    const int positions = CountPositions();
    const int pairs = static_cast<int>(pairMasks.size());
    int t = 1;
    int marker = 0;
    std::optional<int> found;
    WalkKeyNames(
        layoutStrings[static_cast<std::size_t>(selectedIndex)],
        [&](char letter, char digit) {
            // The walk cannot be stopped early, so later names are ignored once the key is found.
            if (found)
                return;
            // Names beyond the panel's positions, or pairs beyond its pair masks, have no button.
            if ((marker == 0 && t > positions) || (marker > 1 && t - marker >= pairs))
                return;
            // Skipped names do not advance t, so pair keys follow directly after the last real
            // position. Type 200 has four buttons and no pairs: A1 to A4 get 1 to 4, and the rest
            // of the default string gets none.
            if (letter == 'A' + table && digit == '1' + key)
                found = t;
            else
                ++t;
        },
        [&] {
            if (!found)
                marker = t;
        });
    return found;
}
