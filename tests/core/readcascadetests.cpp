// readcascadetests.cpp — reads that follow other items, the end of a read pass and overwriting the bus.
#include <gtest/gtest.h>

#include <memory>

#include "database/iport/iportflashdevicedata.h"
#include "database/moduledata.h"
#include "tests/support/testmodules.h"

namespace {

// Builds modules of a chosen type and firmware date in memory, sets their item status and data by
// hand, runs one step of the read logic and compares the status bits it leaves. The cascade tests
// cover steps that choose what a read still asks for, some from the firmware date and some from an
// item received earlier, such as a mask or a panel type. The pass tests cover what is asked for
// again or written once a pass ends. This mask cuts a status down to the four marks, so other bits
// do not disturb a comparison.
constexpr std::uint16_t kMarks = ItemStatus::kNotNeeded | ItemStatus::kOnDemand | ItemStatus::kNotPresent |
                                 ItemStatus::kToRequest;

TEST(ReadCascades, KeyMarkingByTableCountAndSecondAction)
{
    struct Case { std::int32_t firmware; int tables; bool second; };
    // The three firmware dates give 10, 5 and 3 key tables; the oldest also lacks the second
    // action, which takes away item 58 and the upper eight entries of each table.
    const Case cases[] = {{0x160119, 10, true}, {0x12081C, 5, true}, {0x08060C, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        auto m = MakeTestModule(20, c.firmware);
        // Items 70 and 218 start as zeros so that the 0xFF check below proves marking wrote it.
        // Item 70 is table 0, entry 11, absent in the third case; item 218 is table 9, entry 15,
        // absent in the second and third.
        m->items[70].data.fill(0x00);
        m->items[218].data.fill(0x00);
        m->MarkKeysToRead();
        EXPECT_EQ(m->items[57].status & kMarks, ItemStatus::kToRequest);
        EXPECT_EQ(m->items[58].status & kMarks, c.second ? ItemStatus::kToRequest : ItemStatus::kNotPresent);
        for (int t = 0; t < 10; ++t) {
            for (int e = 0; e < 16; ++e) {
                // Sixteen items per table from item 59: table 2, entry 8 is 59 + 32 + 8 = 99. With
                // three tables and no second action it is absent, while item 98 before it is
                // requested.
                const int i = 59 + 16 * t + e;
                const bool has = t < c.tables && (e < 8 || c.second);
                ASSERT_EQ(m->items[i].status & kMarks, has ? ItemStatus::kToRequest : ItemStatus::kNotPresent) << i;
                if (!has) {
                    ASSERT_EQ(m->items[i].data[5], 0xFF) << i;
                }
            }
        }
    }
}

TEST(ReadCascades, LightScenesMarkedNowOrOnDemand)
{
    auto m = MakeTestModule(20, 0x090201);   // five scenes per register, no scene mask
    m->flags |= 0x8020000u;
    EXPECT_TRUE(m->MarkLightScenesToRead(false));
    EXPECT_EQ(m->items[316 + 4].status & kMarks, ItemStatus::kToRequest);
    EXPECT_EQ(m->items[316 + 5].status & kMarks, ItemStatus::kNotPresent);
    EXPECT_EQ(m->items[416].status & kMarks, ItemStatus::kNotPresent);
    EXPECT_EQ(m->flags & 0xC020000u, ModuleFlag::kStateChanged);
    // The argument true marks for reading on demand: the result is false, and the request mark
    // from the earlier call is replaced rather than added to.
    EXPECT_FALSE(m->MarkLightScenesToRead(true));
    EXPECT_EQ(m->items[316 + 4].status & kMarks, ItemStatus::kOnDemand);

    auto none = MakeTestModule(20, 0x090200);
    EXPECT_FALSE(none->MarkLightScenesToRead(false));
    auto withMask = MakeTestModule(20, 0x200616);
    withMask->MarkLightScenesToRead(false);
    EXPECT_EQ(withMask->items[416].status & kMarks, ItemStatus::kToRequest);
}

TEST(ReadCascades, SceneMaskSparesAbsentScenes)
{
    auto m = MakeTestModule(20, 0x210101);
    m->MarkLightScenesToRead(false);
    EXPECT_FALSE(m->ApplyLightSceneMask()) << "the mask is not there yet";
    ModuleItem& mask = m->items[416];
    mask.data.fill(0x00);
    mask.status = ItemStatus::kReceived;
    // The mask is ordered by scene, ten bits each from data[1] on, but the items are ordered by
    // register: bit 10 * scene + register speaks for item 316 + 10 * register + scene. Bit 23 is
    // therefore scene 2, register 3, item 348.
    mask.data[1] = 0x01;   // bit 0: scene 0, register 0
    mask.data[2] = 0x04;   // bit 10: scene 1, register 0
    mask.data[3] = 0x80;   // bit 23: scene 2, register 3
    ASSERT_TRUE(m->ApplyLightSceneMask());
    EXPECT_EQ(m->items[316].status & kMarks, ItemStatus::kToRequest);
    EXPECT_EQ(m->items[317].status & kMarks, ItemStatus::kToRequest);
    EXPECT_EQ(m->items[316 + 30 + 2].status & kMarks, ItemStatus::kToRequest);
    EXPECT_EQ(m->items[316 + 10].status & kMarks, ItemStatus::kToRequest | ItemStatus::kNotNeeded)
        << "register 1, scene 0 holds nothing";
    // The last item of the range is register 9, scene 9: its bit 99 is bit 3 of data[13], still
    // zero, so the far end of the mask is checked too.
    EXPECT_TRUE(m->items[415].status & ItemStatus::kNotNeeded);
}

TEST(ReadCascades, TransponderEnableBits)
{
    auto m = MakeTestModule(20, 0x210101);
    ModuleItem& enable = m->items[48];
    // Two bits per item, lowest pair first: data[5] covers items 40 to 43 and data[4] items 44 to
    // 47. The pair 11 marks an item not needed, while 00, 01 and 10 leave it to be requested.
    enable.data[5] = 0b11'01'11'10;   // item 43 by the whole byte: 222 >= 192, both off
    enable.data[4] = 0b00'11'00'11;
    // Both bits are set at the start, so each outcome has to clear one of them and the exact
    // comparison below catches a bit left behind.
    for (int i = 40; i <= 47; ++i)
        m->items[i].status = ItemStatus::kToRequest | ItemStatus::kNotNeeded;
    m->UpdateTransponderItems();
    const std::uint16_t expected[] = {ItemStatus::kToRequest, ItemStatus::kNotNeeded, ItemStatus::kToRequest,
                                      ItemStatus::kNotNeeded, ItemStatus::kNotNeeded, ItemStatus::kToRequest,
                                      ItemStatus::kNotNeeded, ItemStatus::kToRequest};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(m->items[40 + k].status, expected[k]) << "item " << 40 + k;
}

TEST(ReadCascades, TPortMappingByPanelType)
{
    struct Case { std::uint8_t type; std::int32_t firmware; int panel; bool mapped; std::uint16_t otherwise; };
    // Neighbouring firmware dates 0x120C0B and 0x120C0C show where support begins for type 20;
    // type 12 has none even at a later date. Without support the items become kNotPresent; a
    // supported module with another panel, or one not yet known, gives kNotNeeded.
    const Case cases[] = {
        {20, 0x120C0C, 193, true, 0},
        {20, 0x120C0C, 195, false, ItemStatus::kNotNeeded},
        {20, 0x120C0B, 193, false, ItemStatus::kNotPresent},
        {20, 0x120C0C, -1, false, ItemStatus::kNotNeeded},
        {12, 0x210101, 193, false, ItemStatus::kNotPresent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        auto m = MakeTestModule(c.type, c.firmware);
        if (c.panel >= 0) {
            m->items[2].status = ItemStatus::kReceived;
            m->items[2].data[1] = static_cast<std::uint8_t>(c.panel);
        }
        // A mapped panel drops the earlier marks; any other mark replaces the request.
        const std::uint16_t before = c.mapped ? ItemStatus::kNotNeeded | ItemStatus::kNotPresent : ItemStatus::kToRequest;
        for (int i = 17; i <= 22; ++i)
            m->items[i].status = before;
        EXPECT_EQ(m->UpdateTPortMappingItems(), c.mapped);
        for (int i = 17; i <= 22; ++i)
            EXPECT_EQ(m->items[i].status, c.mapped ? ItemStatus::kToRequest : c.otherwise) << i;
    }
}

TEST(ReadCascades, FinishedOnlyWhenEveryGroupIsSettled)
{
    auto m = MakeTestModule(20, 0x210101);
    m->MarkForRead(true, false, true);
    EXPECT_FALSE(m->AreCascadesFinished());
    for (ModuleItem& item : m->items)
        if (item.status & ItemStatus::kToRequest)
            item.status = ItemStatus::kReceived;
    m->items[Item::kStampLast].status = ItemStatus::kReceived;   // the stamp comparison's item
    EXPECT_TRUE(m->AreCascadesFinished()) << "not present and not needed items hold nothing up";
    m->items[330].status = ItemStatus::kToRequest;
    EXPECT_FALSE(m->AreCascadesFinished());
    // kNotNeeded outweighs a request mark that is still set, so such an item no longer holds the
    // read open; an awaited item does.
    m->items[330].status = ItemStatus::kToRequest | ItemStatus::kNotNeeded;
    EXPECT_TRUE(m->AreCascadesFinished());
    m->items[300].status = ItemStatus::kAwaited;
    EXPECT_FALSE(m->AreCascadesFinished());
}

TEST(ReadCascades, UnsolicitedItems)
{
    ModuleData m;
    for (int i : {0, 58, 220, 224})
        EXPECT_TRUE(m.IsUnsolicitedItem(i)) << i;
    for (int i : {1, 57, 219, 225})
        EXPECT_FALSE(m.IsUnsolicitedItem(i)) << i;
}

TEST(ReadPass, MissingItemsAreAskedForAgain)
{
    auto m = MakeTestModule(20, 0x210101);
    m->flags |= 0x2E040u;
    m->items[3].status = ItemStatus::kStale | ItemStatus::kAwaited;
    m->items[4].status = ItemStatus::kReceived | ItemStatus::kStale;
    m->items[5].status = ItemStatus::kNotPresent;
    m->items[6].status = ItemStatus::kFromFile;
    for (int i = 7; i < kItemCount; ++i)
        m->items[i].status = ItemStatus::kReceived;
    m->items[0].status = ItemStatus::kReceived;
    m->items[1].status = ItemStatus::kReceived;
    m->items[2].status = ItemStatus::kReceived;
    m->MarkMissingItems();
    EXPECT_EQ(m->items[3].status, ItemStatus::kToRequest);
    EXPECT_EQ(m->items[4].status, ItemStatus::kReceived) << "a received item keeps its value";
    EXPECT_EQ(m->items[5].status, ItemStatus::kNotPresent);
    EXPECT_EQ(m->items[6].status, ItemStatus::kFromFile);
    // The five bits of 0x2E040 are cleared, and 0x10000 and 0x1000 are set in their place, because
    // item 3 is still to be read.
    EXPECT_EQ(m->flags & 0x3F0C0u, 0x11000u);

    for (ModuleItem& item : m->items)
        item.status = ItemStatus::kReceived;
    m->flags |= 0xC0u;
    m->MarkMissingItems();
    EXPECT_EQ(m->flags & 0x200C0u, 0x20000u) << "nothing left: read complete";
}

TEST(ReadPass, FailedDeviceIsReadAgain)
{
    auto m = MakeTestModule(20, 0x210101);
    for (ModuleItem& item : m->items)
        item.status = ItemStatus::kReceived;
    ASSERT_TRUE(m->SetIPortDevice(0, 76));
    auto* device = dynamic_cast<IPortFlashDeviceData*>(m->devices[0].get());
    ASSERT_NE(device, nullptr);
    ASSERT_GE(device->blocks.size(), 1u);
    device->state = DeviceState::kFailed | DeviceState::kReadRunning | DeviceState::kDone;
    for (ImageBlock& block : device->blocks)
        block.flags = BlockFlag::kReceived;
    device->blocks[0].flags = BlockFlag::kReceived | BlockFlag::kAborted;
    m->MarkMissingItems();
    EXPECT_EQ(device->state, DeviceState::kToRead | DeviceState::kRereadAfterError | DeviceState::kWaitingForDevice);
    EXPECT_EQ(device->blocks[0].flags, BlockFlag::kToRead);
    if (device->blocks.size() > 1) {
        EXPECT_EQ(device->blocks[1].flags, BlockFlag::kReceived) << "a block the failure did not cut keeps its data";
    }
    // The items are all received, yet 0x20000 stays clear and 0x1000 is set: a device to reread is
    // enough to keep the pass from counting as complete.
    EXPECT_EQ(m->flags & 0x21000u, 0x1000u);
}

TEST(ReadPass, StaleItemsAreWrittenFromTheProject)
{
    auto m = MakeTestModule(20, 0x210101);
    m->flags |= 0xC00040u;
    // Item 3 has a value from the project file, so its stale bit turns into a write; item 5 is not
    // present on the module and merely loses its stale bit.
    m->items[3].status = ItemStatus::kStale | ItemStatus::kFromFile;
    m->items[5].status = ItemStatus::kStale | ItemStatus::kNotPresent;
    ASSERT_TRUE(m->SetIPortDevice(0, 76));
    m->devices[0]->state = DeviceState::kFailed;
    m->MarkStaleItemsForWrite();
    EXPECT_EQ(m->items[3].status, ItemStatus::kFromFile | ItemStatus::kToWrite);
    EXPECT_EQ(m->items[5].status, ItemStatus::kNotPresent);
    EXPECT_EQ(m->flags & 0xE00040u, ModuleFlag::kHasItemsToWrite);
    EXPECT_EQ(m->devices[0]->state, 0u);
}

}  // namespace
