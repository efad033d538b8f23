// itemselectiontests.cpp — which items a read asks for, a programming writes and a new module has, by identity.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "database/iport/iportflashdevicedata.h"
#include "database/moduledata.h"
#include "tests/support/testmodules.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Both ends of a pair count as inside, so {3, 3} holds item 3 alone, and an empty list holds
// nothing.
bool InRanges(const Ranges& ranges, int item)
{
    for (const auto& [first, last] : ranges)
        if (item >= first && item <= last)
            return true;
    return false;
}

// One module type and firmware with the item numbers expected after marking. An item in neither
// requested nor notNeeded must come out as kNotPresent, and an item outside written must not carry
// kToWrite, so a gap in a list is an expectation too. For the current module, items 48, 57 and 58
// are read but not written, items 17 to 21 are written though a read does not need them, and items
// 312 to 315 are in no list and so count as not present.
struct LayoutCase {
    const char* name;
    std::uint8_t type;
    std::int32_t firmware;
    Ranges requested;      // by a read: to request
    Ranges notNeeded;      // by a read: not needed (asked for later by a cascade)
    Ranges written;        // by a programming of a module whose items all hold data
};

// Item 0 and the change stamp 225 are left to the stamp comparison; a read never marks them here.
const LayoutCase kLayouts[] = {
    {"current module", 20, 0x210101,
     {{1, 4}, {6, 11}, {13, 16}, {23, 36}, {39, 58}, {59, 218}, {219, 224}, {226, 311}, {316, 418}},
     {{17, 22}},
     {{1, 4}, {6, 11}, {13, 21}, {23, 36}, {39, 47}, {49, 56}, {59, 311}, {316, 415}}},
    {"oldest outputs, one key table, no scenes", 4, 0x090100,
     {{3, 3}, {23, 23}, {31, 31}, {57, 74}, {219, 224}, {226, 252}, {417, 417}},
     {},
     {{3, 3}, {23, 23}, {31, 31}, {59, 74}, {219, 252}}},
    {"five key tables, new outputs, 45 text blocks", 9, 0x12081C,
     {{1, 4}, {13, 13}, {15, 15}, {23, 23}, {31, 31}, {39, 54}, {57, 138}, {219, 224}, {226, 271}, {316, 415}, {417, 418}},
     {},
     {{1, 4}, {13, 13}, {15, 15}, {23, 23}, {31, 31}, {39, 47}, {49, 54}, {59, 138}, {219, 271}, {316, 415}}},
    {"segment coupler", 12, 0x150101,
     {{37, 38}, {220, 224}, {226, 271}, {417, 417}},
     {},
     {{37, 38}, {220, 271}}},
    {"bus interface", 16, 0x150101,
     {{220, 224}, {226, 271}, {417, 417}},
     {},
     {{220, 271}}},
};

TEST(ItemSelection, ReadMarksFollowTheLayout)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        auto m = MakeTestModule(c.type, c.firmware);
        ASSERT_TRUE(m->MarkForRead(true, false, true));
        for (int i = 1; i < kItemCount; ++i) {
            if (i == Item::kStampLast)
                continue;
            // Keeps just the three marks that exclude one another. The equality check below then
            // demands exactly one of them: item 17 of the current module must have kNotNeeded
            // alone, and item 312 kNotPresent alone.
            const std::uint16_t marks = m->items[i].status & (ItemStatus::kNotNeeded | ItemStatus::kNotPresent |
                                                              ItemStatus::kToRequest);
            const std::uint16_t expected = InRanges(c.requested, i)   ? ItemStatus::kToRequest
                                           : InRanges(c.notNeeded, i) ? ItemStatus::kNotNeeded
                                                                      : ItemStatus::kNotPresent;
            ASSERT_EQ(marks, expected) << "item " << i;
        }
        // Compares the whole status rather than the masked marks, so the read may leave no bit of
        // any kind on the stamp.
        EXPECT_EQ(m->items[Item::kStampLast].status, 0);
        EXPECT_TRUE(m->flags & 0x1000u);
    }
}

TEST(ItemSelection, WriteMarksFollowTheLayout)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        auto m = MakeTestModule(c.type, c.firmware);
        // Zeros count as content, while 0xFF bytes are what can make an item empty, so here the
        // layout alone decides what is written. The request mark is set beforehand so that the
        // loop below can prove that programming removes it.
        for (ModuleItem& item : m->items) {
            item.data.fill(0x00);
            item.status = ItemStatus::kToRequest;
        }
        m->MarkForProgramming(false);
        // Starts at item 0, unlike the read test: no written list holds item 0, so it must stay
        // unmarked, whereas item 225 lies inside a written range of every layout and must be
        // marked.
        for (int i = 0; i < kItemCount; ++i) {
            const bool toWrite = m->items[i].status & ItemStatus::kToWrite;
            ASSERT_EQ(toWrite, InRanges(c.written, i)) << "item " << i;
            ASSERT_FALSE(m->items[i].status & ItemStatus::kToRequest) << "item " << i;
        }
        EXPECT_TRUE(m->flags & ModuleFlag::kHasItemsToWrite);
    }
}

// Checks one item after chosen bytes are emptied. The bytes may belong to a different item from
// the one checked, which is how the table shows that one item's content decides about another.
struct ContentCase {
    const char* name;
    int item;
    std::vector<std::pair<int, int>> bytes;   // (item, data byte) set to 0xFF
    bool written;
    bool writtenWithAll;
};

// Items hold zeros unless listed; the current module layout.
const ContentCase kContentCases[] = {
    {"key entry without command", 60, {{60, 3}}, false, true},
    {"key entry with command", 60, {}, true, true},
    {"second regulator half follows the first", 14, {{13, 2}, {13, 3}}, false, true},
    {"first regulator half empty", 13, {{13, 2}, {13, 3}}, false, true},
    {"threshold limits empty", 24, {{24, 2}, {24, 3}, {24, 4}, {24, 5}, {24, 6}, {24, 7}, {24, 8}, {24, 9}}, false, true},
    {"threshold second half follows", 28, {{24, 2}, {24, 3}, {24, 4}, {24, 5}, {24, 6}, {24, 7}, {24, 8}, {24, 9}}, false, true},
    {"transponder code pair with first code", 40, {{40, 8}}, true, true},
    {"transponder code pair empty", 40, {{40, 2}, {40, 8}}, false, true},
    {"scene with values", 320, {{320, 8}}, true, true},
    {"scene empty", 320, {{320, 2}, {320, 4}, {320, 6}, {320, 8}}, false, true},
    {"name end in first item keeps the second", 221, {{220, 11}}, false, false},
    {"comment part after a written one", 224, {}, true, true},
    {"comment part after an empty one", 224, {{223, 2}}, false, false},
    {"comment store ends inside item 228", 229, {{228, 9}}, false, false},
    {"comment store item with its end", 228, {{228, 9}}, true, true},
};

// Two kinds of rule meet here. Emptiness is overridden by marking all: item 14 holds zeros, yet is
// skipped when bytes 2 and 3 of item 13 are 0xFF, and is written with all. The end of a text is
// not overridden: with 0xFF in byte 9 of item 228, item 228 is still written but item 229 is left
// out in both passes.
TEST(ItemSelection, EmptyContentIsWrittenOnlyWithAll)
{
    for (const ContentCase& c : kContentCases) {
        SCOPED_TRACE(c.name);
        // Each pass builds its own module, so marks left by the first pass cannot satisfy the
        // second.
        for (bool all : {false, true}) {
            auto m = MakeTestModule(20, 0x210101);
            for (ModuleItem& item : m->items)
                item.data.fill(0x00);
            // Must come after the zero fill, which would otherwise wipe out the bytes being
            // emptied.
            for (const auto& [item, byte] : c.bytes)
                m->items[item].data[byte] = 0xFF;
            m->MarkForProgramming(all);
            EXPECT_EQ((m->items[c.item].status & ItemStatus::kToWrite) != 0, all ? c.writtenWithAll : c.written)
                << (all ? "all" : "not all");
        }
    }
}

// Each refusal has one cause on an otherwise readable module. The coupler is refused and then
// accepted with only the second argument changed, which also shows that a refusal does not block a
// later read.
TEST(ItemSelection, ReadRefusals)
{
    auto conflicting = MakeTestModule(20, 0x210101);
    conflicting->flags |= 0x4u;
    EXPECT_FALSE(conflicting->MarkForRead(true, false, true));
    auto writing = MakeTestModule(20, 0x210101);
    writing->flags |= ModuleFlag::kHasItemsToWrite;
    EXPECT_FALSE(writing->MarkForRead(true, false, true));
    auto coupler = MakeTestModule(12, 0x150101);
    EXPECT_FALSE(coupler->MarkForRead(true, true, true)) << "couplers wait while a module scan runs";
    EXPECT_TRUE(coupler->MarkForRead(true, false, true));
}

TEST(ItemSelection, ModuleWithoutSerialOnlyAsksForIdentityAndStamp)
{
    auto m = MakeTestModule(20, 0x210101);
    // Assigns instead of adding, so flags set by the helper are gone. The 0x4 bit alone makes a
    // read fail in the refusal test, yet here the marking must succeed.
    m->flags = ModuleFlag::kIdentityDecoded | 0x4u;   // not even readable otherwise
    // Clears data bytes 1 to 6, since the end iterator at 7 is exclusive; byte 0 is kept.
    std::fill(m->items[0].data.begin() + 1, m->items[0].data.begin() + 7, std::uint8_t{0});
    ASSERT_TRUE(m->MarkForRead(false, false, true));
    // Every other item must keep status 0, so the layout is not applied and not even kNotPresent
    // may appear.
    for (int i = 0; i < kItemCount; ++i)
        ASSERT_EQ(m->items[i].status, i == 0 || i == Item::kStampLast ? ItemStatus::kToRequest : 0) << "item " << i;
}

TEST(ItemSelection, ReadKeepsReceivedTextsDuringAScanAndSetsTheReadOption)
{
    auto m = MakeTestModule(20, 0x210101);
    m->items[220].status = ItemStatus::kReceived;
    // Item 5 is not in this module's layout, so its earlier marks, including the pending write,
    // must all give way to kNotPresent.
    m->items[5].status = ItemStatus::kReceived | ItemStatus::kEdited | ItemStatus::kToWrite;
    // The second argument stands for a running scan. The false third argument leaves the scenes on
    // demand and raises 0x80000.
    ASSERT_TRUE(m->MarkForRead(false, true, false));
    EXPECT_EQ(m->items[220].status, ItemStatus::kReceived);
    EXPECT_EQ(m->items[221].status, ItemStatus::kToRequest);
    EXPECT_EQ(m->items[5].status, ItemStatus::kNotPresent);
    EXPECT_EQ(m->items[316].status, ItemStatus::kOnDemand) << "scenes are read separately";
    EXPECT_TRUE(m->flags & 0x80000u);
    // Drops the flag that a successful marking raises, before marking the same module again. With
    // the third argument now true, 0x80000 must disappear.
    m->flags &= ~0x1000u;
    ASSERT_TRUE(m->MarkForRead(true, false, true));
    EXPECT_FALSE(m->flags & 0x80000u);
}

TEST(ItemSelection, ReadAndProgrammingMarkTheIPortDevices)
{
    auto m = MakeTestModule(20, 0x210101);
    ASSERT_TRUE(m->SetIPortDevice(0, 76));
    ASSERT_TRUE(m->SetIPortDevice(1, 76));
    IPortDeviceData& edited = *m->devices[0];
    IPortDeviceData& untouched = *m->devices[1];
    // The two states differ only in kEdited, so that bit must be what selects a device for
    // writing.
    edited.state = DeviceState::kPresent | DeviceState::kEdited;
    untouched.state = DeviceState::kPresent;
    m->MarkForProgramming(false);
    EXPECT_TRUE(edited.state & DeviceState::kToWrite);
    EXPECT_FALSE(untouched.state & DeviceState::kToWrite);
    // A read is refused while this flag is set, so without this line the next marking would fail.
    m->flags &= ~ModuleFlag::kHasItemsToWrite;
    ASSERT_TRUE(m->MarkForRead(true, false, true));
    EXPECT_TRUE(untouched.state & DeviceState::kToRead);

    auto old = MakeTestModule(20, 0x150101);
    ASSERT_TRUE(old->SetIPortDevice(0, 76));
    // The starting state is recorded rather than assumed: the read itself succeeds, but must leave
    // the device exactly as it was.
    const std::uint32_t before = old->devices[0]->state;
    ASSERT_TRUE(old->MarkForRead(true, false, true));
    EXPECT_EQ(old->devices[0]->state, before) << "no device transfers before 0x160101";
}

// Items in neither list are expected to be kNotPresent. With firmware 0x160700, for example, items
// 24 to 30 fall in no range, while the current module has them as edited.
struct NewModuleCase {
    const char* name;
    std::uint8_t type;
    std::int32_t firmware;
    Ranges edited;
    Ranges untouched;
};

const NewModuleCase kNewModuleCases[] = {
    {"current module", 20, 0x210101,
     {{1, 4}, {6, 11}, {13, 36}, {39, 311}, {316, 418}},
     {{0, 0}, {225, 226}}},
    {"before the new thresholds and variables", 20, 0x160700,
     {{1, 4}, {13, 23}, {31, 36}, {39, 54}, {57, 224}, {227, 271}, {316, 415}},
     {{0, 0}, {225, 226}}},
    {"segment coupler", 12, 0x150101, {{37, 38}, {220, 224}, {227, 271}}, {{0, 0}, {225, 226}}},
};

TEST(ItemSelection, NewModuleMarksWhatItHasEdited)
{
    for (const NewModuleCase& c : kNewModuleCases) {
        SCOPED_TRACE(c.name);
        auto m = MakeTestModule(c.type, c.firmware);
        for (ModuleItem& item : m->items)
            item.data.fill(0x00);
        m->MarkItemsForNewModule(m->identity);
        for (int i = 0; i < kItemCount; ++i) {
            // The untouched list has to be tested first. The current module's edited range 39 to
            // 311 also covers 225 and 226, and the opposite order would expect kEdited for them.
            const std::uint16_t expected = InRanges(c.untouched, i) ? 0
                                           : InRanges(c.edited, i)  ? ItemStatus::kEdited
                                                                    : ItemStatus::kNotPresent;
            ASSERT_EQ(m->items[i].status, expected) << "item " << i;
        }
    }
    auto m = MakeTestModule(4, 0x090100);
    // With zeros everywhere, an 0xFF found afterwards can only come from the marking call.
    for (ModuleItem& item : m->items)
        item.data.fill(0x00);
    m->MarkItemsForNewModule(m->identity);
    EXPECT_EQ(m->items[100].data[3], 0xFF) << "a key the module lacks holds nothing";
    EXPECT_EQ(m->items[316].data[2], 0xFF) << "so does a light scene";
    // Item 5 is also outside this layout's read ranges, yet keeps its zeros, so being absent does
    // not by itself blank an item.
    EXPECT_EQ(m->items[5].data[2], 0x00);
}

TEST(ItemSelection, FullReadPreparation)
{
    auto absent = MakeTestModule(20, 0x210101);
    absent->flags &= ~ModuleFlag::kPresent;
    EXPECT_FALSE(absent->PrepareFullRead());

    struct Case { std::int32_t firmware; std::uint16_t item6, item11, item12; };
    // Firmware is compared as one number, and the rows sit on either side of the changes. Item 6
    // appears between 0x160900 and 0x160901, item 11 by 0x170110 and item 12 by 0x170B01.
    const Case cases[] = {
        {0x170B01, ItemStatus::kToRequest, 0, 0},
        {0x170110, ItemStatus::kToRequest, 0, ItemStatus::kNotPresent},
        {0x160901, ItemStatus::kToRequest, ItemStatus::kNotPresent, ItemStatus::kNotPresent},
        {0x160900, ItemStatus::kNotPresent, ItemStatus::kNotPresent, ItemStatus::kNotPresent},
    };
    for (const Case& c : cases) {
        // The trace prints the firmware in decimal, so 0x170B01 shows up as 1510145.
        SCOPED_TRACE(c.firmware);
        auto m = MakeTestModule(20, c.firmware);
        // Both bits are set everywhere to show which survive: item 100 must lose kReceived but
        // keep kFromFile, while the stamp keeps both.
        for (ModuleItem& item : m->items)
            item.status = ItemStatus::kReceived | ItemStatus::kFromFile;
        ASSERT_TRUE(m->PrepareFullRead());
        EXPECT_EQ(m->items[6].status & 0x7F, c.item6);
        EXPECT_EQ(m->items[11].status & 0x7F, c.item11);
        EXPECT_EQ(m->items[12].status & 0x7F, c.item12);
        EXPECT_EQ(m->items[100].status, ItemStatus::kFromFile);
        EXPECT_EQ(m->items[225].status, ItemStatus::kReceived | ItemStatus::kFromFile) << "the stamp stays";
        // The equality requires both 0x80000 and 0x1000; a plain truth test would pass with just
        // one of them.
        EXPECT_EQ(m->flags & 0x81000u, 0x81000u);
    }
}

}  // namespace
