// panelkeylayouttests.cpp — push-button panel layouts: layout choice, string selection, positions.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <optional>

#include "database/queries/panelkeylayout.h"

namespace {

using Mapping = std::array<std::uint8_t, kTPortMappingSize>;

// A mapping that chose `offset` for panel `type` and assigns keys {table, key}.
Mapping MakeMapping(std::uint8_t type, std::uint8_t offset, std::initializer_list<std::pair<int, int>> keys)
{
    Mapping m;
    m.fill(0xFF);
    m[4] = type;
    m[5] = offset;
    std::size_t i = 38;
    for (auto [table, key] : keys)
        m[i++] = static_cast<std::uint8_t>(table << 4 | key);
    return m;
}

PanelKeyLayout ForType(int type, std::span<const std::uint8_t> mapping = {})
{
    PanelKeyLayout layout;
    layout.InitForPanelType(type, mapping);
    return layout;
}

struct KeyPosition {
    char letter;
    int digit;
    std::optional<int> position;
};

void ExpectPositions(const PanelKeyLayout& layout, std::initializer_list<KeyPosition> cases)
{
    for (const KeyPosition& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << c.digit);
        EXPECT_EQ(layout.FindKeyPosition(c.letter - 'A', c.digit - 1), c.position);
    }
}

}  // namespace

TEST(PanelKeyLayout, SixButtonPanelPicksTheStringOfItsKeys)
{
    const PanelKeyLayout plain = ForType(194);
    EXPECT_EQ(plain.layoutNumber, 1);
    EXPECT_EQ(plain.keyCount, 6);
    EXPECT_EQ(plain.layoutStrings.size(), 2u);
    EXPECT_EQ(plain.selectedIndex, 0) << "no keys assigned";
    EXPECT_EQ(plain.keyCodeTable.size(), 6u);
    ExpectPositions(plain, {{'A', 1, 1}, {'A', 6, 6}, {'D', 7, 7}, {'D', 8, 8}, {'B', 1, std::nullopt}});

    const Mapping bKeys = MakeMapping(194, 0, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {3, 6}, {3, 7}});
    const PanelKeyLayout b = ForType(198, bKeys);
    EXPECT_EQ(b.selectedIndex, 1) << "the mapping's layout is for type 194, yet its keys still pick the string";
    ExpectPositions(b, {{'B', 1, 1}, {'B', 6, 6}, {'A', 1, std::nullopt}});

    // Keys that match no string fall back to the first.
    EXPECT_EQ(ForType(194, MakeMapping(194, 0, {{2, 0}})).selectedIndex, 0);
}

TEST(PanelKeyLayout, GroupsFoldButtonsIntoOnePosition)
{
    // Layout 2 (offset 1 on a six-button panel): one group of four buttons.
    const PanelKeyLayout two = ForType(194, MakeMapping(194, 1, {}));
    EXPECT_EQ(two.layoutNumber, 2);
    EXPECT_EQ(two.CountPositions(), 3);
    ExpectPositions(two, {{'A', 1, 1}, {'A', 3, 3}, {'D', 7, 4}, {'D', 8, 5}, {'A', 4, std::nullopt}});

    const PanelKeyLayout three = ForType(194, MakeMapping(194, 2, {}));
    EXPECT_EQ(three.CountPositions(), 1);
    ExpectPositions(three, {{'A', 1, 1}, {'D', 7, 2}, {'D', 8, 3}});

    // Layout 17 on a twelve-button panel: six groups of two.
    const PanelKeyLayout seventeen = ForType(193, MakeMapping(193, 5, {}));
    EXPECT_EQ(seventeen.layoutNumber, 17);
    EXPECT_EQ(seventeen.CountPositions(), 6);
    ExpectPositions(seventeen, {{'A', 6, 6}, {'D', 7, 7}, {'D', 8, 8}});
}

TEST(PanelKeyLayout, PairsEndWhereThePairMasksEnd)
{
    // The default layout of a four-button panel: four positions and no pairs.
    const PanelKeyLayout four = ForType(200);
    EXPECT_EQ(four.keyCount, 4);
    EXPECT_TRUE(four.keyCodeTable.empty());
    ExpectPositions(four, {{'A', 1, 1}, {'A', 4, 4}, {'A', 5, std::nullopt}, {'B', 1, std::nullopt},
                           {'D', 1, std::nullopt}});

    // Twelve buttons and eight pairs: every key of the string has a place.
    const PanelKeyLayout twelve = ForType(197, MakeMapping(197, 0, {{0, 0}, {2, 3}, {3, 7}}));
    EXPECT_EQ(twelve.selectedIndex, 0) << "keys of no string";
    const PanelKeyLayout withC =
        ForType(197, MakeMapping(197, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {2, 0},
                                          {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5},
                                          {3, 6}, {3, 7}}));
    EXPECT_EQ(withC.selectedIndex, 1);
    ExpectPositions(withC, {{'C', 1, 9}, {'C', 4, 12}, {'D', 1, 13}, {'D', 8, 20}, {'B', 1, std::nullopt}});
}

TEST(PanelKeyLayout, PanelTypesLimitTheirLayouts)
{
    PanelKeyLayout six = ForType(194);
    EXPECT_FALSE(six.SelectLayout(8));
    EXPECT_EQ(six.layoutNumber, 1);
    EXPECT_EQ(six.layoutStrings.size(), 2u);
    EXPECT_TRUE(six.SelectLayout(7));
    EXPECT_EQ(six.groupMasks, std::vector<std::uint16_t>{42});

    PanelKeyLayout eight = ForType(196);
    EXPECT_EQ(eight.layoutNumber, 8);
    EXPECT_EQ(eight.keyCodeTable.size(), 8u);
    EXPECT_FALSE(eight.SelectLayout(12));
    EXPECT_FALSE(eight.SelectLayout(7));
    EXPECT_TRUE(eight.SelectLayout(11));

    PanelKeyLayout twelve = ForType(193);
    EXPECT_FALSE(twelve.SelectLayout(11));
    EXPECT_FALSE(twelve.SelectLayout(22));

    // Without limits any number is taken; those outside 1..21 give the default layout.
    PanelKeyLayout any = ForType(199);
    EXPECT_EQ(any.layoutNumber, 5);
    EXPECT_TRUE(any.SelectLayout(40));
    EXPECT_EQ(any.layoutStrings.size(), 1u);
    EXPECT_EQ(any.pairMasks.size(), 0u);

    // A stored offset beyond the type's layouts falls back to its default.
    EXPECT_EQ(ForType(196, MakeMapping(196, 9, {})).layoutNumber, 8);
}

TEST(PanelKeyLayout, TheKeyPanelHasTwelveButtonsAndNoLayout)
{
    // Even a mapping that names keys gives the key panel no layout: it names no key.
    const PanelKeyLayout keyPanel = ForType(232, MakeMapping(232, 0, {{0, 0}, {0, 1}}));
    EXPECT_EQ(keyPanel.panelType, 232);
    EXPECT_EQ(keyPanel.CountPositions(), 12);
    EXPECT_TRUE(keyPanel.layoutStrings.empty());
    EXPECT_EQ(keyPanel.selectedIndex, -1);
    EXPECT_EQ(keyPanel.FindKeyPosition(0, 0), std::nullopt);
}

TEST(PanelKeyLayout, OtherTypesHaveNoPanel)
{
    const PanelKeyLayout none = ForType(195);
    EXPECT_EQ(none.panelType, PanelKeyLayout::kNoPanel);
    EXPECT_EQ(none.keyCount, 0);
    EXPECT_EQ(none.selectedIndex, -1);
    EXPECT_EQ(none.FindKeyPosition(0, 0), std::nullopt);

    PanelKeyLayout record;
    record.AllocLayoutStrings(2);
    EXPECT_EQ(record.GetLayoutString(1), "");
    EXPECT_EQ(record.GetLayoutString(2), std::nullopt);
    record.AllocMasks(3);
    EXPECT_EQ(record.groupMasks.size(), 3u);
}
