// monitorlinemenutests.cpp — the bus monitor line menu's filter entries, item states, highlight turns and copy text.
#include <gtest/gtest.h>

#include "protocol/telegram.h"
#include "telegramtexts/monitor/monitorlinemenu.h"
#include "tests/support/hexbytes.h"
#include "tests/support/monitorrecords.h"

// Calls the functions behind the menu directly with literal sides and telegrams, so no menu or
// window has to exist. The filter entries, item states and copy text follow from the arguments
// alone, while the highlight choice carries its turn from call to call in a counter the caller
// owns.
TEST(MonitorLineMenu, SideAndConversationEntriesCoverBothDirections)
{
    // Side {5, 10} lies in this segment and comes out as segment 0, while {7, 20} keeps its 7. {5,
    // 1} is the program's own segment and id, so it becomes a kSidePc side.
    constexpr int kOwnSegment = 5;
    constexpr int kOwnId = 1;
    struct Case {
        MonitorLineSide clicked, other;
        MonitorFilterEntry first, second;
    };
    for (const Case& c : {
             // A side alone: everything it sends, everything sent to it; the own segment as 0.
             Case{{5, 10}, {0, 0}, {3, kSideModule, 0, 10, kSideAny, 0, 0}, {3, kSideAny, 0, 0, kSideModule, 0, 10}},
             // A conversation with the program itself.
             Case{{7, 20}, {5, 1}, {3, kSideModule, 7, 20, kSidePc, 0, 1}, {3, kSidePc, 0, 1, kSideModule, 7, 20}},
             Case{{5, 10}, {5, 11}, {3, kSideModule, 0, 10, kSideModule, 0, 11}, {3, kSideModule, 0, 11, kSideModule, 0, 10}},
         }) {
        const auto entries = MonitorSideFilterEntries(3, c.clicked, c.other, kOwnSegment, kOwnId);
        EXPECT_EQ(entries[0], c.first) << c.clicked.module << "/" << c.other.module;
        EXPECT_EQ(entries[1], c.second) << c.clicked.module << "/" << c.other.module;
    }
}

TEST(MonitorLineMenu, ConversationItemsOnlyForModuleToModuleTelegrams)
{
    TelegramClass toModule;
    TelegramClass toGroup;
    toGroup.isGroup = 1;
    EXPECT_TRUE(MonitorConversationItemsActive(toModule, {5, 10}));
    EXPECT_FALSE(MonitorConversationItemsActive(toGroup, {5, 10}));
    EXPECT_FALSE(MonitorConversationItemsActive(toModule, {3, 10}));
    // As the second module 3 and 4 switch the items off and 5 leaves them on, so the edge lies
    // between 4 and 5.
    EXPECT_FALSE(MonitorConversationItemsActive(toModule, {5, 3}));
    EXPECT_FALSE(MonitorConversationItemsActive(toModule, {5, 4}));
    EXPECT_TRUE(MonitorConversationItemsActive(toModule, {5, 5}));
}

TEST(MonitorLineMenu, HighlightKindsTakeTurnsAndCopyGivesTheTelegramsBytes)
{
    int counter = 0;
    std::vector<int> kinds;
    // The fifth call shows the wrap: after 4, 5, 6 and 7 the turn is back at 4.
    for (int i = 0; i < 5; ++i)
        kinds.push_back(NextMonitorHighlightKind(counter));
    EXPECT_EQ(kinds, (std::vector<int>{4, 5, 6, 7, 4}));
    EXPECT_EQ(MonitorTelegramCopyText(MonitorRecordFromHex("01 04 CD 00 0A 6E FE 00").telegram), "01 04 CD 00 0A 6E FE 00 ");
}
