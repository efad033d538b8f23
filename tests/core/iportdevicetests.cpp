// iportdevicetests.cpp — the I-Port device family: factory, file entries, panels, gateways and whole transfers.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <random>

#include "database/allmoduledata.h"
#include "database/iport/bjfdevicedata.h"
#include "database/iport/displaykeypanel.h"
#include "database/iport/dkqdevicedata.h"
#include "tests/support/iportlinkfake.h"
#include "tests/support/panelimage.h"
#include "database/iport/nwxdevicedata.h"
#include "common/ownsegment.h"
#include "database/codecs/projectfilestream.h"
#include "database/projectproperties.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "database/iport/transferslot.h"
#include "database/iport/iportdevicefactory.h"

namespace {

using Panel = IPortFlashBlockDeviceWKxBData;

// Gives null for a plain device and for a null pointer alike, so callers can pass an empty slot
// without a check.
IPortFlashDeviceData* FlashOf(IPortDeviceData* device)
{
    return dynamic_cast<IPortFlashDeviceData*>(device);
}

// Makes every block hold usable data, as after loading a project.
void MarkFromFile(IPortFlashDeviceData& device)
{
    for (ImageBlock& block : device.blocks)
        block.flags |= BlockFlag::kFromFile;
}

TEST(IPortDeviceFactory, KindsByType)
{
    struct Case {
        std::uint8_t type;
        std::uint8_t madeType;
        int blocks;          // -1: a plain device
        std::int16_t dataLength;
        std::uint32_t state;
    };
    // Both 7 and 115 count as unknown, but the device made for 7 has type 0 while 115 keeps its
    // number. The two panel types differ by one block and 48 bytes: 4146 - 4098.
    const Case cases[] = {
        {7, 0, -1, 0, DeviceState::kUnknownType},
        {115, 115, -1, 0, DeviceState::kUnknownType},
        {42, 42, -1, 0, 0},
        {5, 5, 7, 291, DeviceState::kNotifyAfterTransfer},
        {6, 6, 1, 2, 0},
        {68, 68, 1, 50, 0},
        {64, 64, 20, 4098, 0},
        {76, 76, 21, 4146, 0},
        {78, 78, 1, 257, 0},
        {178, 178, 1, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const auto device = CreateIPortDevice(c.type);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->type, c.madeType);
        // Just these two state bits are compared; others may be set without failing the case.
        EXPECT_EQ(device->state & (DeviceState::kUnknownType | DeviceState::kNotifyAfterTransfer), c.state);
        EXPECT_EQ(device->dataLength, c.dataLength);
        IPortFlashDeviceData* flash = FlashOf(device.get());
        EXPECT_EQ(flash ? static_cast<int>(flash->blocks.size()) : -1, c.blocks);
    }
    EXPECT_EQ(CreateIPortDevice(31)->fragmentCount, 1);
    EXPECT_EQ(CreateIPortDevice(33)->optionMask, 0x120u);
    // The device is a temporary that lives until the comparison is done, so reading through its
    // raw pointer works inside this one expression but the pointer must not be kept.
    EXPECT_EQ(FlashOf(CreateIPortDevice(78).get())->blocks[0].address, 0x100000u);
}

struct DeviceFile : ::testing::Test {
    // The folder has to stay declared before the path, because members are initialised in that
    // order and the path is built from it.
    std::filesystem::path folder = MakeTestFolder("devices");
    std::string path = (folder / "Geraete.kve").string();
    RecordingUi ui;
    // The project properties are a global, so each test starts them anew instead of taking over
    // what an earlier one left.
    void SetUp() override { projectProperties = ProjectProperties{}; }
};

// Every kind goes through the project file unchanged.
TEST_F(DeviceFile, EveryKindRoundTrips)
{
    AllModuleData model;
    model.SetOwnSegment(7);
    ASSERT_TRUE(model.CreateSegment(7, 0));
    ASSERT_TRUE(model.CreateModule(7, 10));
    ASSERT_TRUE(model.CreateModule(7, 11));
    // Ten slots mix panels, gateways, single-block devices and plain ones, so each entry in the
    // file has to be read to its exact end for the next to load.
    const std::uint8_t types[2][5] = {{76, 5, 68, 178, 42}, {64, 78, 6, 0xFF, 115}};
    {
        auto lock = model.Lock();
        for (int m = 0; m < 2; ++m) {
            ModuleData* module = model.GetModuleUnlocked(7, 10 + m);
            for (int slot = 0; slot < 5; ++slot) {
                module->SetIPortDevice(slot, types[m][slot]);
                if (IPortFlashDeviceData* flash = FlashOf(module->devices[slot].get())) {
                    flash->version = static_cast<std::uint8_t>(slot + 1);
                    // Sub-version 14 keeps the panels out of the rule for the short header, which
                    // applies below 13.
                    flash->subVersion = 14;
                    // The pattern depends on address, position and slot, so a block loaded into
                    // the wrong place differs. With address 0, byte 5 in slot 2 becomes 0 + 15 + 2
                    // = 17.
                    for (ImageBlock& block : flash->blocks)
                        for (std::size_t i = 0; i < block.data.size(); ++i)
                            block.data[i] = static_cast<std::uint8_t>(block.address + i * 3 + slot);
                }
            }
        }
    }
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    AllModuleData loaded;
    ASSERT_TRUE(loaded.LoadProjectFile(path));
    // These are the locks of two separate models, and both are held because the loop reads the two
    // side by side.
    auto lock = loaded.Lock();
    auto before = model.Lock();
    for (int m = 0; m < 2; ++m) {
        for (int slot = 0; slot < 5; ++slot) {
            SCOPED_TRACE(testing::Message() << "module " << 10 + m << " slot " << slot);
            const IPortDeviceData* a = model.GetModuleUnlocked(7, 10 + m)->devices[slot].get();
            const IPortDeviceData* b = loaded.GetModuleUnlocked(7, 10 + m)->devices[slot].get();
            // Either both slots are empty or neither is. It has to be an ASSERT, as the lines
            // below use both pointers once the first is known to be set.
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (!a)
                continue;
            EXPECT_EQ(b->type, a->type);
            const auto* fa = dynamic_cast<const IPortFlashDeviceData*>(a);
            const auto* fb = dynamic_cast<const IPortFlashDeviceData*>(b);
            ASSERT_EQ(fa == nullptr, fb == nullptr);
            if (!fa)
                continue;
            EXPECT_EQ(fb->version, fa->version);
            EXPECT_EQ(fb->subVersion, fa->subVersion);
            ASSERT_EQ(fb->blocks.size(), fa->blocks.size());
            for (std::size_t i = 0; i < fa->blocks.size(); ++i) {
                EXPECT_EQ(fb->blocks[i].data, fa->blocks[i].data) << "block " << i;
                // The saved blocks were not given this mark, so it shows that loading itself
                // declares the data usable.
                EXPECT_TRUE(fb->blocks[i].flags & BlockFlag::kFromFile);
            }
        }
    }
}

// A resized DKQ block goes through the file with its own length, and everything behind it loads.
TEST_F(DeviceFile, ResizedDkqBlockLoadsWithItsLength)
{
    AllModuleData model;
    model.SetOwnSegment(7);
    ASSERT_TRUE(model.CreateSegment(7, 0));
    ASSERT_TRUE(model.CreateModule(7, 10));
    {
        auto lock = model.Lock();
        ModuleData* module = model.GetModuleUnlocked(7, 10);
        module->SetIPortDevice(0, 78);
        module->SetIPortDevice(1, 6);
        auto* dkq = dynamic_cast<IPortFlashBlockDeviceDKQData*>(module->devices[0].get());
        // The new length of 300 replaces the default 257. The device in slot 1 lies behind it in
        // the file, so its bytes 7 and 8 come back wrong if the loader assumes the default length.
        ASSERT_TRUE(dkq->SetBlockRecord({0x100000, std::vector<std::uint8_t>(300, 0x5A)}));
        EXPECT_EQ(dkq->dataLength, 300);
        FlashOf(module->devices[1].get())->blocks[0].data = {7, 8};
    }
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    AllModuleData loaded;
    ASSERT_TRUE(loaded.LoadProjectFile(path));
    auto lock = loaded.Lock();
    const ModuleData* module = loaded.GetModuleUnlocked(7, 10);
    const IPortFlashDeviceData* dkq = FlashOf(module->devices[0].get());
    EXPECT_EQ(dkq->dataLength, 300);
    ASSERT_EQ(dkq->blocks[0].length, 300);
    EXPECT_EQ(dkq->blocks[0].data, std::vector<std::uint8_t>(300, 0x5A));
    EXPECT_EQ(FlashOf(module->devices[1].get())->blocks[0].data, (std::vector<std::uint8_t>{7, 8}));
}

// Panels before sub-version 13 stored a header one byte shorter; later ones of that length are skipped.
TEST(DisplayPanelFile, OneShortHeaderOfOldSubVersions)
{
    const auto folder = MakeTestFolder("shortheader");
    const std::filesystem::path file = folder / "entry.bin";
    // The two values stand on either side of the limit: 12 still accepts the short header and 13
    // does not.
    for (const std::uint8_t subVersion : {12, 13}) {
        SCOPED_TRACE(static_cast<int>(subVersion));
        Panel stored(76);
        // One byte less than the full image of a type 76 panel: 4146 - 1 = 4145.
        const int length = stored.dataLength - 1;
        {
            // The inner scope closes the file, so all bytes are on disk before it is opened again
            // for reading.
            FileHandle out(std::fopen(file.c_str(), "wb"));
            ProjectFileWriter writer(out.get());
            // The first 29 bytes are numbered from 0x30 and stand for the short header; the rest
            // are 0x77. The point where one turns into the other shows whether the blocks behind
            // the header have shifted.
            for (int i = 0; i < length; ++i)
                writer.U8(static_cast<std::uint8_t>(i < 29 ? 0x30 + i : 0x77));
            writer.U8(0xEE);    // the next entry starts here
        }
        FileHandle in(std::fopen(file.c_str(), "rb"));
        ProjectFileReader reader(in.get(), static_cast<std::uint64_t>(length) + 1);
        Panel panel(76);
        const int taken = panel.LoadFromProject(reader, length, 3, subVersion);
        // This must hold for both sub-versions: a refused entry still has to be read past in full.
        EXPECT_EQ(reader.U8("next"), 0xEE) << "the rest of the file stays readable";
        if (subVersion == 12) {
            EXPECT_EQ(taken, length);
            EXPECT_EQ(panel.blocks[0].data[28], 0x30 + 28);
            // The full header has 30 bytes. The one the file lacks becomes 0, and the next block
            // still starts with its own first byte.
            EXPECT_EQ(panel.blocks[0].data[29], 0);
            EXPECT_EQ(panel.blocks[1].data[0], 0x77);
            EXPECT_EQ(panel.subVersion, 12);
        } else {
            // A skipped entry reports 0 bytes taken and leaves the sub-version at 0, so the caller
            // can tell it from a loaded one.
            EXPECT_EQ(taken, 0);
            EXPECT_EQ(panel.subVersion, 0);
        }
    }
}

TEST(DisplayPanel, NewPanelHoldsDefaultsAndNothingToWrite)
{
    Panel panel(76);
    EXPECT_EQ(panel.dataLength, 4146);
    EXPECT_FALSE(panel.state & (DeviceState::kEdited | DeviceState::kToWrite));
    for (const ImageBlock& block : panel.blocks)
        EXPECT_FALSE(block.flags & (BlockFlag::kToWrite | BlockFlag::kInitial));
    // The getters below are called with false, so the blocks are first declared to hold usable
    // data, as a loaded project would do.
    MarkFromFile(panel);
    EXPECT_EQ(panel.blocks[Panel::kUsedBits].data[0], 0x0F) << "all four pages used";
    const char* texts[] = {"", "KIV-WK10B", "QUELLBRINK AG", ""};
    for (int page = 0; page < 4; ++page) {
        IPortPageRecord record;
        ASSERT_TRUE(panel.GetDisplayPage(false, page, record));
        EXPECT_STREQ(reinterpret_cast<const char*>(record.bytes.data() + 92), texts[page]);
        EXPECT_EQ(record.Get<double>(24), 1.0);
        EXPECT_EQ(record[88], 0xAA);
    }
    IPortPageRecord none;
    // Pages run from 0 to 3; index 4 is refused whichever way the flag is set.
    EXPECT_FALSE(panel.GetDisplayPage(true, 4, none));
    EXPECT_FALSE(panel.GetDisplayPage(false, 4, none));
    IPortPanelEntryRecord entry;
    ASSERT_TRUE(panel.GetPanelEntry(false, 0, entry));
    EXPECT_EQ(entry.bytes, (std::array<std::uint8_t, 9>{0, 0, 0, 1, 0, 44, 0xFF, 44, 44}));
    IPortChannelRecord channel;
    ASSERT_TRUE(panel.GetChannel(false, 0, channel));
    EXPECT_EQ(channel.channelMode, 0xFF);
    IPortExtSettingsRecord ext;
    ASSERT_TRUE(panel.GetExtSettings(false, ext));
    EXPECT_EQ(ext[2], 15);
    EXPECT_EQ(ext.Get<std::uint32_t>(11), 10u);
    // Bits 0 to 7 and 12 to 15 are set, twelve in all.
    EXPECT_EQ(panel.GetKeyMask(), 0xF0FFu);
    EXPECT_EQ(Panel(64).subVersion, 14);
}

TEST(DisplayPanel, PageRecordsRoundTrip)
{
    Panel panel(64);
    IPortPageRecord record;
    // The fields get different values at their fixed offsets, so two that change places in the
    // image do not go unnoticed.
    record.Put<std::uint32_t>(0, 3);
    record[5] = 1;
    record[7] = 2;
    record[10] = 0x10;
    record[16] = 4;
    record.Put<double>(24, 2.5);
    record.Put<double>(64, -1.25);
    record.Put<std::uint16_t>(82, 0x1234);
    record[88] = 0x55;
    // The count must be given, since the text contains zeros that would otherwise end it: 11 + 1 +
    // 4 + 1 + 1 + 5 = 23. The third of the four texts is empty.
    const std::string texts("Erdgeschoss\0Flur\0\0Licht", 23);
    std::ranges::copy(texts, record.bytes.begin() + 92);
    ASSERT_TRUE(panel.SetDisplayPage(2, record));
    EXPECT_TRUE(panel.state & DeviceState::kToWrite);
    EXPECT_EQ(panel.blocks[Panel::kFirstPage + 2].data[7], 0x12) << "16-bit values are big-endian in the image";
    IPortPageRecord back;
    ASSERT_TRUE(panel.GetDisplayPage(false, 2, back));
    EXPECT_EQ(back.bytes, record.bytes);
    // The 20 are the letters of the texts, 11 + 4 + 0 + 5, without their separators.
    EXPECT_EQ(panel.GetBlockLength(Panel::kFirstPage + 2), 50 + 20 + 1);

    IPortPageRecord unused;
    // A 0xFF in byte 7 makes page 1 unused, which then reads back as a fixed record and not as the
    // bytes that were set.
    unused[7] = 0xFF;
    ASSERT_TRUE(panel.SetDisplayPage(1, unused));
    ASSERT_TRUE(panel.GetDisplayPage(false, 1, back));
    EXPECT_EQ(back.Get<std::uint16_t>(80), 0xFFFF) << "an unused page reads as the unused-page record";
    EXPECT_EQ(back[5], 0);
    EXPECT_EQ(panel.GetBlockLength(Panel::kFirstPage + 1), 51) << "no texts: stored length 50";
    // Page 3 gets the same unused record plus one letter, and that letter has to survive the
    // reading.
    unused[92] = 'X';
    ASSERT_TRUE(panel.SetDisplayPage(3, unused));
    ASSERT_TRUE(panel.GetDisplayPage(false, 3, back));
    EXPECT_EQ(back[92], 'X') << "page 3 with a stored length above 14 reads as used";
    EXPECT_FALSE(panel.SetDisplayPage(4, record));
}

TEST(DisplayPanel, ExtSettingsAndKeyModesOfOldSubVersions)
{
    for (const int mode : {0, 3, 5, 15}) {
        SCOPED_TRACE(mode);
        Panel panel(76);
        panel.subVersion = 5;
        IPortExtSettingsRecord ext;
        // The defaults are fetched first so that the bytes not changed below hold valid values
        // when the record is written back.
        ASSERT_TRUE(panel.GetExtSettings(true, ext));
        ext[2] = static_cast<std::uint8_t>(mode);
        ext[15] = 0;
        ext[3] = 9;
        ext.Put<std::uint32_t>(11, 0x0203);
        ASSERT_TRUE(panel.SetExtSettings(ext));
        // In this old sub-version the mode ends up in pairs of key bytes. For 0, 3 and 5 the first
        // pair is (mode / 2 + 1, mode % 2 * 4), so mode 5 gives 3, 4 and mode 0 gives 1, 0. Mode
        // 15 has a list of its own.
        const std::vector<std::uint8_t>& pairs = panel.blocks[Panel::kKeyAssignment].data;
        if (mode == 15) {
            EXPECT_EQ(std::vector<std::uint8_t>(pairs.begin(), pairs.begin() + 10), (std::vector<std::uint8_t>{9, 4, 9, 5, 9, 6, 9, 7, 8, 0}));
        } else {
            EXPECT_EQ(pairs[0], mode / 2 + 1);
            EXPECT_EQ(pairs[1], (mode % 2) * 4);
            EXPECT_EQ(pairs[8], 0);
        }
        EXPECT_EQ(panel.blocks[Panel::kHeader].data[14] & 0x3, 0x1) << "bit 1 cleared, bit 0 kept";
        // The 32-bit value 0x0203 is kept in two bytes, high byte first.
        EXPECT_EQ(panel.blocks[Panel::kExtValue].data, (std::vector<std::uint8_t>{2, 3}));
        MarkFromFile(panel);
        IPortExtSettingsRecord back;
        ASSERT_TRUE(panel.GetExtSettings(false, back));
        // The mode has to come back unchanged although the key pairs do not store it as a plain
        // number.
        EXPECT_EQ(back[2], mode);
        EXPECT_EQ(back[3], 9);
        EXPECT_EQ(back.Get<std::uint32_t>(11), 0x0203u);
    }
    Panel newer(64);
    IPortExtraRecord extra;
    EXPECT_TRUE(newer.GetExtraRecord(true, extra));
    newer.subVersion = 11;
    EXPECT_FALSE(newer.GetExtraRecord(true, extra)) << "no extra record below sub-version 12";
}

TEST(DisplayPanel, ExtendedBlockThroughTheBitRunCoder)
{
    Panel panel(76);
    IPortExtendedBlockRecord record;
    record[0] = 2;
    record[1] = 0x05;
    record[5] = 1;
    // The text area of 768 bytes is filled with letters, then the loop puts a zero on each third
    // byte 32 times. That makes 32 texts of two letters in the first 96 bytes, and the filler
    // behind them must not count.
    std::fill_n(record.bytes.begin() + 295, 768, std::uint8_t{'t'});
    for (int i = 0; i < 32; ++i)
        record[static_cast<std::size_t>(295 + 3 * i + 2)] = 0;
    // Single 0xF0 bytes with 36 zeros between them give the coder both long runs and changes
    // within a byte.
    for (std::size_t i = 0; i < 960; i += 37)
        record[1067 + i] = 0xF0;
    record[2031 + 10] = 0x81;
    record.Put<std::uint16_t>(1063, 0x0102);
    ASSERT_TRUE(panel.SetExtendedBlock(record));
    IPortExtendedBlockRecord back;
    ASSERT_TRUE(panel.GetExtendedBlock(false, back));
    // The ranges are compared one by one because the record as a whole need not return equal: the
    // filler behind the last text, for one, lies outside the length in use.
    EXPECT_TRUE(std::equal(record.bytes.begin() + 1067, record.bytes.begin() + 2027, back.bytes.begin() + 1067));
    EXPECT_TRUE(std::equal(record.bytes.begin() + 2031, record.bytes.end(), back.bytes.begin() + 2031));
    EXPECT_EQ(back.Get<std::uint16_t>(1063), 0x0102);
    EXPECT_EQ(back[5], 1);
    EXPECT_EQ(panel.GetBlockLength(Panel::kPartA), 36 * 3) << "highest used entry of part A is the third";
    EXPECT_EQ(panel.GetBlockLength(Panel::kPartB), 32 * 3) << "up to the 32nd terminator";
    std::vector<std::string> lines;
    EXPECT_EQ(panel.DescribeUsage(1, 2, "", &lines), 1);
    // Null is allowed for the list when the count alone is wanted.
    EXPECT_EQ(panel.DescribeUsage(1, 1, "", nullptr), 0);
}

TEST(DkqDevice, BlockResizeKeepsTheDataLength)
{
    IPortFlashBlockDeviceDKQData dkq;
    DkqBlockRecord record{0x100000, std::vector<std::uint8_t>(40, 1)};
    ASSERT_TRUE(dkq.SetBlockRecord(record));
    EXPECT_EQ(dkq.dataLength, 40);
    // The wrong address and the empty bytes show that the getter fills in both.
    DkqBlockRecord back{0x999999, {}};
    ASSERT_TRUE(dkq.GetBlockRecord(back));
    EXPECT_EQ(back.address, 0x100000u);
    EXPECT_EQ(back.bytes, record.bytes);
    // 40000 is more than a signed 16-bit length can hold. The refusal must come before anything is
    // changed, so the length stays 40.
    EXPECT_FALSE(dkq.SetBlockRecord({0x100000, std::vector<std::uint8_t>(40000, 0)}));
    EXPECT_EQ(dkq.dataLength, 40);
}

TEST(NwxDevice, ChannelTableLengthFollowsTheUsedEntries)
{
    IPortFlashBlockDeviceNWXData nwx;
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(nwx.GetBlockLength(i), 0) << i;
    // Block 0 is not an entry, so entry 1 lies in block 2 and is marked in use by bit 1 of the
    // mask, the 0x2 below.
    std::vector<std::uint8_t>& entry = nwx.blocks[2].data;
    std::ranges::fill(entry, std::uint8_t{0xFF});
    nwx.usedEntries = 0x2;
    EXPECT_EQ(nwx.GetBlockLength(6), 0) << "addresses with a 0xFF byte are none";
    entry[13] = 0x60;   // 352: offset 16
    entry[14] = 0x01;
    entry[18] = 0x00;   // 1024: outside the table, ignored
    entry[19] = 0x04;
    // The highest offset that lies inside the table is 16, so 17 bytes are needed. The address
    // 1024 adds nothing.
    EXPECT_EQ(nwx.GetBlockLength(6), 17);
    EXPECT_EQ(nwx.GetBlockLength(2), 35);
}

TEST(BjfDevice, AnswerChecksum)
{
    std::array<std::uint8_t, 14> answer{};
    // With zero bytes the sum never leaves its start value, since 0xFF rotated is 0xFF again.
    answer[13] = 0xFF;
    EXPECT_TRUE(IPortFlashDeviceBJFData::AnswerChecksum(answer));
    for (int i = 0; i < 13; ++i)
        answer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    answer[13] = 0x89;
    // The first steps for the bytes 1, 2, 3: 0xFF ^ 1 = 0xFE turns to 0xFD, then 0xFD ^ 2 = 0xFF
    // stays, then 0xFF ^ 3 = 0xFC turns to 0xF9. After 13 bytes the sum is 0x89.
    EXPECT_TRUE(IPortFlashDeviceBJFData::AnswerChecksum(answer));
    answer[13] = 0x88;
    EXPECT_FALSE(IPortFlashDeviceBJFData::AnswerChecksum(answer));
}

// Works out the checksum on its own instead of calling the device class, so that a fault there is
// not repeated here. Starting from 0xFF, each of the first 13 bytes is XORed in and the sum
// rotated left by one bit. Whatever stood in byte 13 is replaced.
std::array<std::uint8_t, 14> Checksummed(std::array<std::uint8_t, 14> answer)
{
    std::uint8_t sum = 0xFF;
    for (int i = 0; i < 13; ++i)
        sum = std::rotl(static_cast<std::uint8_t>(sum ^ answer[static_cast<std::size_t>(i)]), 1);
    answer[13] = sum;
    return answer;
}

TEST(BjfDevice, AddressTableScan)
{
    RecordingLink link;
    IPortFlashDeviceBJFData bjf;
    bjf.callerValue = 0x1234;
    // The third byte gives the number of addresses, 15. The return value stays 0 until all rows
    // are complete.
    EXPECT_EQ(bjf.HandleAnswer(std::array<std::uint8_t, 3>{1, 14, 15}, 6), 0u);
    EXPECT_EQ(bjf.addressCount, 15);
    // Byte 1 is the number of the chunk and up to 11 addresses follow from byte 2. The 15
    // addresses therefore need two chunks, 11 + 4.
    auto chunk0 = Checksummed({2, 0, 50, 40, 30, 20, 10, 60, 70, 80, 90, 100, 110});
    auto wrong = chunk0;
    wrong[13] ^= 1;
    // With the earlier requests forgotten, the one request counted below must be the reaction to
    // the wrong checksum.
    link.tunnel.clear();
    bjf.HandleAnswer(wrong, 14);
    EXPECT_EQ(bjf.rows[0].address, 0xFF) << "a wrong checksum changes nothing";
    ASSERT_EQ(link.tunnel.size(), 1u);
    EXPECT_EQ(link.tunnel[0].group, 1);
    EXPECT_EQ(link.tunnel[0].code, 2);
    bjf.HandleAnswer(chunk0, 14);
    EXPECT_FALSE(bjf.scanFlags & IPortFlashDeviceBJFData::kListComplete);
    // Four addresses complete the 15. The 0xEE bytes behind them are surplus and must not become
    // rows.
    bjf.HandleAnswer(Checksummed({2, 1, 5, 3, 9, 1, 0xEE, 0xEE}), 14);
    EXPECT_TRUE(bjf.scanFlags & IPortFlashDeviceBJFData::kListComplete);
    std::vector<std::uint8_t> addresses;
    for (int i = 0; i < 15; ++i)
        addresses.push_back(bjf.rows[static_cast<std::size_t>(i)].address);
    // The list is sorted once complete; the chunks delivered it out of order.
    EXPECT_EQ(addresses, (std::vector<std::uint8_t>{1, 3, 5, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}));
    EXPECT_EQ(bjf.rows[15].address, 0xFF);
    EXPECT_EQ(link.tunnel.back().data, (std::vector<std::uint8_t>{0, 1, 0xFF, 0, 0}));

    // Byte 2 names address 9, which is in row 3 after sorting. The last data byte 0x37 splits into
    // the value 3 in the high half and the maximum 7 in the low half.
    auto detail = Checksummed({1, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0x37});
    auto bad = detail;
    bad[13] ^= 0x40;
    bjf.HandleAnswer(bad, 14);
    EXPECT_EQ(bjf.rows[3].maximum, 0xFF);
    bjf.HandleAnswer(detail, 14);
    EXPECT_EQ(bjf.rows[3].value, 3);
    EXPECT_EQ(bjf.rows[3].maximum, 7);
    // This part of the detail, with 2 in byte 1, brings the groups low byte first: 0x34, 0x12 is
    // 0x1234.
    bjf.HandleAnswer(Checksummed({1, 2, 0, 0, 0, 0, 0x34, 0x12}), 14);
    EXPECT_EQ(bjf.rows[3].groups, 0x1234);
    // A maximum of 0xFF means that a row's detail is still missing. Setting another value in all
    // rows leaves nothing to ask for, so the next answer ends the scan and returns the caller's
    // value.
    for (auto& row : bjf.rows)
        row.maximum = 1;
    EXPECT_EQ(bjf.HandleAnswer(std::array<std::uint8_t, 2>{2, 6}, 2), 0x1234u) << "every row complete";
}

TEST(BjfDevice, ForeignSegmentIsUnreachable)
{
    // The own segment must be known before a device is attached, as the attachment decides whether
    // the device can be reached. The setting is global, so the last line of the test puts it back
    // to 0.
    SetOwnSegmentId(7);
    IPortFlashDeviceBJFData own;
    own.AttachToModule(7, 20);
    EXPECT_FALSE(own.state & DeviceState::kUnreachable);
    IPortFlashDeviceBJFData foreign;
    foreign.AttachToModule(9, 20);
    EXPECT_TRUE(foreign.state & DeviceState::kUnreachable);
    TransferSlot slot{9, 20, 0, 2, 0, 0};
    foreign.StartTransfer(&slot);
    EXPECT_EQ(slot.segment, -1) << "the slot is released at once";
    // The read counts as ended, with the same state as a completed one, so nobody goes on waiting
    // for it.
    EXPECT_EQ(foreign.GetReadState(), 1);
    SetOwnSegmentId(0);
}

// An open sent without an out record leaves the slot at 1 for reads and writes alike; the
// answer of a write's open must go on to the blocks and leave the edited image alone.
TEST(DeviceTransfer, OpenAnswerContinuesTheTransferThatSentIt)
{
    struct Case {
        std::uint8_t type;
        std::uint8_t afterRead;    // the slot state a read's open answer leads to
    };
    // For type 100 the answer to the open already completes the read, while the other two go on to
    // their blocks.
    const Case cases[] = {{100, SlotState::kFinished}, {76, SlotState::kReadFirst}, {5, SlotState::kReadFirst}};
    TransferRecord answer{4, 0, 0, 0, 14, 2, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        RecordingLink link;
        const auto device = CreateIPortDevice(c.type);
        IPortFlashDeviceData& flash = *FlashOf(device.get());
        // The fill differs from the answer's bytes 0x11 to 0x44, so an answer taken into the image
        // by mistake would show.
        std::ranges::fill(flash.blocks[0].data, std::uint8_t{0x5C});
        flash.MarkBlockChanged(0);
        // Copied after the block is marked, so the comparison covers what the answer does and not
        // what marking may do.
        const std::vector<std::uint8_t> edited = flash.blocks[0].data;
        TransferSlot slot{5, 20, 0, SlotState::kStartWrite, 0, 0};
        flash.BindTransferSlot(&slot);
        ASSERT_TRUE(flash.ComposeTransfer(nullptr));
        ASSERT_EQ(slot.kind, SlotState::kOpenSent);
        flash.TakeFirstBlockAnswer(answer);
        EXPECT_EQ(slot.kind, SlotState::kWriteBlocks);
        EXPECT_EQ(flash.blocks[0].data, edited);
        // Forgets the records of the open, so the last one found below belongs to the write step.
        link.sent.clear();
        ASSERT_TRUE(flash.ComposeTransfer(nullptr));
        ASSERT_FALSE(link.sent.empty());
        EXPECT_EQ(link.sent.back().step, 8) << "the last stream record of a write step";

        // The same device now gets a second slot for a read. From the same open and the same
        // answer it must take the other path, which shows that the direction is remembered per
        // transfer.
        TransferSlot readSlot{5, 20, 0, SlotState::kStartRead, 0, 0};
        flash.StartTransfer(&readSlot);
        ASSERT_TRUE(flash.ComposeTransfer(nullptr));
        ASSERT_EQ(readSlot.kind, SlotState::kOpenSent);
        flash.TakeFirstBlockAnswer(answer);
        EXPECT_EQ(readSlot.kind, c.afterRead);
    }
}

// The job's buffer need once composed: stream records and the answers a read expects.
void ExpectStepFits(const IPortFlashDeviceData& device, bool write)
{
    ASSERT_NE(device.job.state, FlashTransferJob::Failed);
    ASSERT_LE(device.job.CountBlocks(), FlashTransferJob::kMaxBlocks);
    ASSERT_LE(device.job.BufferNeedWith(0, write), FlashTransferJob::kBufferSize);
}

// Builds the byte stream a device would send for a read job: the parts in their order, joined
// without gaps. Every address must lie in a block of the panel, because the located pointer is
// used unchecked.
std::vector<std::uint8_t> DeviceMemory(Panel& device, const FlashTransferJob& job)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& part : job.parts) {
        for (int i = 0; i < part.length; ++i) {
            int index = -1;
            bytes.push_back(*device.LocateAddress(part.address + static_cast<std::uint32_t>(i), index));
        }
    }
    return bytes;
}

// Many real panel images and block sets: no step needs more than the buffer, every admitted
// write goes through and every read ends with the device's bytes.
TEST(PanelTransfer, RandomBlockSetsKeepToTheBuffer)
{
    RecordingLink link;
    std::mt19937 random(20240611);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        const std::uint8_t type = round % 2 ? 76 : 64;
        Panel writer(type);
        RandomisePanel(writer, random);
        writer.MarkForWrite();
        // About one block in three loses its write mark, which leaves gaps of changing size
        // between the blocks that a step has to gather.
        for (ImageBlock& block : writer.blocks)
            if (random() % 3 == 0)
                block.flags &= ~BlockFlag::kToWrite;
        TransferSlot slot{5, 20, 0, SlotState::kStartWrite, 0, 0};
        writer.BindTransferSlot(&slot);
        ASSERT_TRUE(writer.ComposeTransfer(nullptr));
        // The first compose sent the open. Its answer is skipped by moving the slot on by hand, as
        // this test is about the block steps.
        slot.kind = SlotState::kWriteBlocks;
        for (int step = 0; step < 40 && slot.kind != SlotState::kFinished; ++step) {
            ASSERT_TRUE(writer.ComposeTransfer(nullptr));
            // Composing can find nothing left to write and finish the slot; then there is no step
            // to measure.
            if (slot.kind == SlotState::kFinished)
                break;
            ExpectStepFits(writer, true);
            // Stands for the device's acceptance. Without it the next compose would find the same
            // blocks still waiting, and the loop would run into its bound.
            writer.MarkTransferredBlocks();
        }
        EXPECT_EQ(slot.kind, SlotState::kFinished);
        EXPECT_EQ(writer.GetWriteState(), 1);

        Panel reader(type);
        reader.MarkForRead();
        // The read starts behind the open, so no answer to one is needed.
        TransferSlot readSlot{5, 20, 0, SlotState::kReadFirst, 0, 0};
        reader.StartTransfer(&readSlot);
        for (int step = 0; step < 40 && readSlot.kind != SlotState::kFinished; ++step) {
            ASSERT_TRUE(reader.ComposeTransfer(nullptr));
            if (readSlot.kind == SlotState::kFinished)
                break;
            ExpectStepFits(reader, false);
            // The answers come from the writer's image, also for blocks whose write mark was
            // cleared, so the reader can be compared with the complete panel.
            for (const TransferRecord& answer : AnswerRecords(DeviceMemory(writer, reader.job)))
                reader.HandleTransferAnswer(answer);
            ASSERT_EQ(readSlot.kind, SlotState::kAnswersIn);
        }
        ASSERT_EQ(reader.GetReadState(), 1);
        for (std::size_t i = 0; i < reader.blocks.size(); ++i) {
            // The length is worked out from the bytes just read, and the comparison stops there
            // because the rest of a block was not necessarily asked for.
            const int length = reader.GetBlockLength(static_cast<int>(i));
            EXPECT_TRUE(std::equal(reader.blocks[i].data.begin(), reader.blocks[i].data.begin() + length, writer.blocks[i].data.begin()))
                << "block " << i;
        }
    }
}

}  // namespace
