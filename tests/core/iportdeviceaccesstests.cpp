// iportdeviceaccesstests.cpp — locked access to I-Port device records: lookup by type, edit marks, device copy.
#include <gtest/gtest.h>

#include <functional>

#include "database/allmoduledata.h"
#include "database/iport/displaykeypanel.h"
#include "database/iport/dkqdevicedata.h"

namespace {

// Segment 7 is also set as the own segment in SetUp, so a call that passes segment 0 reaches the
// same modules.
constexpr int kDeviceSegment = 7;
// Tests mask with both bits and compare with the whole constant, so a setter that leaves just one
// of the two marks still fails.
constexpr std::uint32_t kSegmentEditMarks = SegmentFlag::kEdited | SegmentFlag::kProgrammingPending;

// Each test starts with a fresh model that has modules 10 and 11 and no devices placed yet. The
// helpers take the model lock themselves and drop it on return. The device pointers they hand out
// stay owned by the module's slot, so they hold until that slot is refilled or the model goes.
struct DeviceAccess : ::testing::Test {
    AllModuleData model;

    void SetUp() override
    {
        model.SetOwnSegment(kDeviceSegment);
        ASSERT_TRUE(model.CreateSegment(kDeviceSegment, 0));
        ASSERT_TRUE(model.CreateModule(kDeviceSegment, 10));
        ASSERT_TRUE(model.CreateModule(kDeviceSegment, 11));
    }

    // Puts a device into a slot with an image that holds usable data, as after loading a project.
    IPortDeviceData* Put(int module, int slot, std::uint8_t type)
    {
        auto lock = model.Lock();
        ModuleData* record = model.GetModuleUnlocked(kDeviceSegment, module);
        record->SetIPortDevice(slot, type);
        IPortDeviceData* device = record->devices[static_cast<std::size_t>(slot)].get();
        // The cast yields null for a plain device such as type 42, which has no blocks to mark.
        if (auto* flash = dynamic_cast<IPortFlashDeviceData*>(device))
            for (ImageBlock& block : flash->blocks)
                block.flags |= BlockFlag::kFromFile;
        return device;
    }

    // Forgets every edit mark of the segment and its modules.
    void ClearMarks()
    {
        // The flag words are set to zero as a whole rather than masked. That is why later checks
        // may compare a complete word with 0 and catch an unexpected bit of any kind.
        auto lock = model.Lock();
        model.GetSegmentUnlocked(kDeviceSegment)->flags = 0;
        for (const int id : {10, 11})
            model.GetModuleUnlocked(kDeviceSegment, id)->flags = 0;
    }

    std::uint32_t ModuleFlags(int module)
    {
        auto lock = model.Lock();
        return model.GetModuleUnlocked(kDeviceSegment, module)->flags;
    }

    std::uint32_t SegmentFlags()
    {
        auto lock = model.Lock();
        return model.GetSegmentUnlocked(kDeviceSegment)->flags;
    }

    // Returns null for an empty slot, which the copy tests use to see whether a device was added.
    IPortDeviceData* Device(int module, int slot)
    {
        auto lock = model.Lock();
        return model.GetModuleUnlocked(kDeviceSegment, module)->devices[static_cast<std::size_t>(slot)].get();
    }
};

TEST_F(DeviceAccess, TheFirstDeviceOfTheTypeTakesTheRecord)
{
    // Slot 0 holds another type, so the lookup has to go by type and not by position. The two
    // devices of type 68 then show which of them is taken: slot 2 gets the write mark and slot 3
    // stays without.
    Put(10, 0, 100);
    Put(10, 2, 68);
    Put(10, 3, 68);
    ClearMarks();
    IPortSettingsRecord settings;
    settings.mode = 3;
    settings.flag7 = 1;
    model.SetIPortDeviceSettings(0, 10, 68, settings);   // segment 0: the own segment
    EXPECT_EQ(ModuleFlags(10) & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
    EXPECT_EQ(SegmentFlags() & kSegmentEditMarks, kSegmentEditMarks);
    EXPECT_TRUE(Device(10, 2)->state & DeviceState::kToWrite);
    EXPECT_FALSE(Device(10, 3)->state & DeviceState::kToWrite);
    IPortSettingsRecord back;
    // Reading with the segment's real number shows that 0 and 7 led to the same record.
    ASSERT_TRUE(model.GetIPortDeviceSettings(kDeviceSegment, 10, 68, false, back));
    EXPECT_EQ(back.mode, 3);
    EXPECT_EQ(back.flag7, 1);
}

// Nothing is marked when the module or the device is missing, or when the device refuses the record.
TEST_F(DeviceAccess, ARefusedSetterMarksNothing)
{
    Put(10, 0, 100);
    Put(10, 1, 42);
    ClearMarks();
    // The calls are stored as lambdas and not run while the table is built, so the marks can be
    // checked after each one.
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    // The first two cases fail in the lookup, as there is no module 99 and no device of type 68.
    // The other four find a device, which then turns the record down.
    const Case cases[] = {
        {"missing module", [&] { model.SetIPortDeviceSettings(kDeviceSegment, 99, 100, {}); }},
        {"missing device", [&] { model.SetIPortDeviceSettings(kDeviceSegment, 10, 68, {}); }},
        {"no pages", [&] { model.SetIPortDevicePage(kDeviceSegment, 10, 100, 0, {}); }},
        {"plain device", [&] { model.SetIPortDeviceSettings(kDeviceSegment, 10, 42, {}); }},
        {"no block record", [&] { model.SetIPortDeviceBlock(kDeviceSegment, 10, 100, {0x100000, {1, 2}}); }},
        {"channel out of range", [&] { model.SetIPortDeviceChannel(kDeviceSegment, 10, 100, 0, {}); }},
    };
    // The marks are not cleared between cases. One that a case leaves behind also fails the cases
    // after it, so the first trace reported names the culprit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_EQ(ModuleFlags(10), 0u);
        EXPECT_EQ(SegmentFlags(), 0u);
    }
    IPortExtSettingsRecord ext;
    // The fill with 0xEE makes the zeroing visible; a record that was zero from the start would
    // pass even if the getter never touched it.
    ext.bytes.fill(0xEE);
    EXPECT_FALSE(model.GetIPortDeviceExtSettings(kDeviceSegment, 10, 68, false, ext));
    EXPECT_EQ(ext.bytes, IPortExtSettingsRecord{}.bytes) << "zeroed even when the device is missing";
    IPortPageRecord page;
    EXPECT_FALSE(model.GetIPortDevicePage(kDeviceSegment, 10, 100, 0, false, page));
}

// Devices without a clock take the clock without change, and the module still counts as edited.
TEST_F(DeviceAccess, ClockOfADeviceWithoutOne)
{
    Put(10, 0, 42);
    ClearMarks();
    model.SetIPortDeviceClock(kDeviceSegment, 10, 42);
    EXPECT_EQ(ModuleFlags(10) & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
    EXPECT_EQ(SegmentFlags() & kSegmentEditMarks, kSegmentEditMarks);

    // The panel type does keep a time. The setter is given none, so the test can ask no more than
    // that the stamp is no longer 0.
    Put(11, 0, 76);
    model.SetIPortDeviceClock(kDeviceSegment, 11, 76);
    auto lock = model.Lock();
    EXPECT_NE(model.GetModuleUnlocked(kDeviceSegment, 11)->devices[0]->GetTimeStamp(), 0u);
}

// A panel of the one type copied into a panel of the other: every record the source gives goes
// over; the channels the four-key panel has not got and its refused extra record leave the
// target's own as they were.
TEST_F(DeviceAccess, CopyPanelIntoTheOtherPanelType)
{
    // The unchecked cast holds because types 64 and 76 are both made as this panel class; another
    // type here would need a dynamic_cast.
    auto* source = static_cast<IPortFlashBlockDeviceWKxBData*>(Put(10, 1, 64));
    auto* target = static_cast<IPortFlashBlockDeviceWKxBData*>(Put(11, 0, 76));
    {
        auto lock = model.Lock();
        source->subVersion = 11;   // no extra record below sub-version 12
        // From sub-version 12 on a panel has the extra record, so the target at 14 holds one that
        // the source at 11 cannot supply.
        target->subVersion = 14;
    }
    IPortSettingsRecord settings;
    settings.mode = 1;
    model.SetIPortDeviceSettings(kDeviceSegment, 10, 64, settings);
    IPortPanelEntryRecord entry;
    // Nine different bytes, so a shifted or swapped byte in the copy shows up.
    entry.bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    model.SetIPortDevicePanelEntry(kDeviceSegment, 10, 64, 4, entry);
    IPortPageRecord page;
    // Byte 7 must not be 0xFF, which would make this an unused page.
    page[7] = 1;
    const char text[] = "Keller";
    // The texts of a page record start at byte 92. The size of 7 includes the terminator that the
    // string comparison further down relies on.
    std::copy_n(text, sizeof text, page.bytes.begin() + 92);
    model.SetIPortDevicePage(kDeviceSegment, 10, 64, 2, page);
    IPortExtSettingsRecord ext;
    // Read, change and write back: byte 2 gets a new value while the other bytes keep what the
    // panel already had.
    ASSERT_TRUE(model.GetIPortDeviceExtSettings(kDeviceSegment, 10, 64, true, ext));
    ext[2] = 3;
    model.SetIPortDeviceExtSettings(kDeviceSegment, 10, 64, ext);
    IPortExtendedBlockRecord block;
    block[0] = 4;
    block[7] = 0x42;
    model.SetIPortDeviceExtendedBlock(kDeviceSegment, 10, 64, block);

    // The third value is the channel mode, 16, which differs from the default 0xFF of a new panel.
    // The record goes to the target, because the copy must leave it alone.
    IPortChannelRecord channel{1, 2, 16, 0, 0xFF, 1, 2, 3};
    model.SetIPortDeviceChannel(kDeviceSegment, 11, 76, 2, channel);
    IPortExtraRecord extra;
    ASSERT_TRUE(model.GetIPortDeviceExtraRecord(kDeviceSegment, 11, 76, true, extra));
    extra[0] = 1;
    extra[6] = 5;
    model.SetIPortDeviceExtraRecord(kDeviceSegment, 11, 76, extra);
    // The setters above marked both modules. Without this reset the checks after the copy would
    // pass or fail on those marks instead of the copy's own.
    ClearMarks();

    // Module 10 has no device of type 76, so its panel of type 64 serves as the source, with the
    // last argument true. CopyWithoutASourceDeviceCopiesNothing passes false for the same two
    // types and gets no copy. The target segment 0 again means the own segment.
    model.CopyIPortDeviceConfig(kDeviceSegment, 10, 0, 11, 76, true);

    EXPECT_EQ(ModuleFlags(11) & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
    EXPECT_EQ(ModuleFlags(10) & ModuleFlag::kEditMarks, 0u) << "the source stays as it is";
    IPortSettingsRecord settingsBack;
    ASSERT_TRUE(model.GetIPortDeviceSettings(kDeviceSegment, 11, 76, false, settingsBack));
    EXPECT_EQ(settingsBack.mode, 1);
    IPortPanelEntryRecord entryBack;
    ASSERT_TRUE(model.GetIPortDevicePanelEntry(kDeviceSegment, 11, 76, 4, false, entryBack));
    EXPECT_EQ(entryBack.bytes, entry.bytes);
    IPortPageRecord pageBack;
    ASSERT_TRUE(model.GetIPortDevicePage(kDeviceSegment, 11, 76, 2, false, pageBack));
    EXPECT_STREQ(reinterpret_cast<const char*>(pageBack.bytes.data() + 92), "Keller");
    IPortExtSettingsRecord extBack;
    ASSERT_TRUE(model.GetIPortDeviceExtSettings(kDeviceSegment, 11, 76, false, extBack));
    EXPECT_EQ(extBack[2], 3);
    IPortExtendedBlockRecord blockBack;
    ASSERT_TRUE(model.GetIPortDeviceExtendedBlock(kDeviceSegment, 11, 76, false, blockBack));
    EXPECT_EQ(blockBack[0], 4);
    EXPECT_EQ(blockBack[7], 0x42);

    // Channel 2 keeps the mode 16 set above and the others keep the default 0xFF, so the copy
    // neither cleared nor moved a channel.
    for (int i = 0; i < IPortFlashBlockDeviceWKxBData::kChannels; ++i) {
        IPortChannelRecord back;
        ASSERT_TRUE(model.GetIPortDeviceChannel(kDeviceSegment, 11, 76, i, false, back));
        EXPECT_EQ(back.channelMode, i == 2 ? 16 : 0xFF) << "channel " << i;
    }
    IPortExtraRecord extraBack;
    ASSERT_TRUE(model.GetIPortDeviceExtraRecord(kDeviceSegment, 11, 76, false, extraBack));
    EXPECT_EQ(extraBack[0], 1);
    EXPECT_EQ(extraBack[6], 5);
}

// A target without the device gets one; a flash device's records and a DKQ block go over.
TEST_F(DeviceAccess, CopyAddsTheTargetDevice)
{
    Put(10, 0, 68);
    // Slot 4 leaves a gap in the source module. The copies below land in slots 0 and 1 of module
    // 11, in the order of the calls, so the source's slot number is not taken over.
    Put(10, 4, 78);
    IPortSettingsRecord settings;
    settings.mode = 2;
    settings.flag7 = 1;
    settings.ledMode2 = 1;
    model.SetIPortDeviceSettings(kDeviceSegment, 10, 68, settings);
    const IPortChannelRecord channel{9, 8, 7, 0xFF, 0xFF, 1, 0, 2};
    model.SetIPortDeviceChannel(kDeviceSegment, 10, 68, 5, channel);
    // A new device of type 78 has a block of 257 bytes. The 80 bytes written here make the copy
    // carry the length as well as the content.
    model.SetIPortDeviceBlock(kDeviceSegment, 10, 78, {IPortFlashBlockDeviceDKQData::kBlockAddress, std::vector<std::uint8_t>(80, 0x3C)});

    model.CopyIPortDeviceConfig(kDeviceSegment, 10, kDeviceSegment, 11, 68, false);
    model.CopyIPortDeviceConfig(kDeviceSegment, 10, kDeviceSegment, 11, 78, false);

    ASSERT_NE(Device(11, 0), nullptr);
    EXPECT_EQ(Device(11, 0)->type, 68);
    EXPECT_EQ(Device(11, 1)->type, 78);
    IPortSettingsRecord settingsBack;
    ASSERT_TRUE(model.GetIPortDeviceSettings(kDeviceSegment, 11, 68, false, settingsBack));
    EXPECT_EQ(settingsBack.mode, 2);
    EXPECT_EQ(settingsBack.flag7, 1);
    EXPECT_EQ(settingsBack.ledMode2, 1);
    IPortChannelRecord channelBack;
    ASSERT_TRUE(model.GetIPortDeviceChannel(kDeviceSegment, 11, 68, 5, false, channelBack));
    EXPECT_EQ(std::vector<std::uint8_t>({channelBack.first, channelBack.second, channelBack.channelMode, channelBack.bits7}),
              (std::vector<std::uint8_t>{9, 8, 7, 2}));
    DkqBlockRecord block;
    ASSERT_TRUE(model.GetIPortDeviceBlock(kDeviceSegment, 11, 78, block));
    EXPECT_EQ(block.bytes, std::vector<std::uint8_t>(80, 0x3C));
}

TEST_F(DeviceAccess, CopyWithoutASourceDeviceCopiesNothing)
{
    Put(10, 0, 100);
    Put(10, 1, 64);
    ClearMarks();
    // Module 10 does hold a panel of type 64, yet with the last argument false it is no source for
    // type 76. The second call names a source module that does not exist.
    model.CopyIPortDeviceConfig(kDeviceSegment, 10, kDeviceSegment, 11, 76, false);
    model.CopyIPortDeviceConfig(kDeviceSegment, 99, kDeviceSegment, 11, 100, false);
    for (int slot = 0; slot < kDeviceSlotCount; ++slot)
        EXPECT_EQ(Device(11, slot), nullptr) << "no device is added";
    EXPECT_EQ(ModuleFlags(11), 0u);
    EXPECT_EQ(SegmentFlags(), 0u);
}

}  // namespace
