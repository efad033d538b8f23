// parameteraccesstests.cpp — the model's locked parameter accessors: packing, gates, marks and key lists.
#include <gtest/gtest.h>

#include <cstring>

#include "database/allmoduledata.h"
#include "database/commentelementid.h"
#include "database/itembytes.h"
#include "database/access/parameteraccess.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/support/recordingui.h"

namespace {

// Number of the segment that SetUp makes the model's own. Only because of that does the one call
// that passes segment 0, in the timer test, reach the same modules.
constexpr int kParameterSegment = 9;
// Default firmware for modules whose age does not matter to a test. Tests of a firmware gate pass
// their own value, often the last one before the gate or the first one after it.
constexpr std::int32_t kParameterFirmware = 0x210101;
// Both bits have to be present after an edit, so the tests mask the flags with this value and
// compare the result with the value itself.
constexpr std::uint32_t kSegmentEdit = SegmentFlag::kEdited | SegmentFlag::kProgrammingPending;

// Each helper takes the model's lock for its own duration and hands back a copy, so expectations
// and accessor calls run with the lock released.
class Access : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model.CreateSegment(kParameterSegment, 0));
        model.SetOwnSegment(kParameterSegment);
    }

    // A module whose items are all loaded from the file (0xFF data) and whose identity is known.
    void Put(int id, std::uint8_t type, std::int32_t firmware, int segment = kParameterSegment)
    {
        // The segment usually exists already, from SetUp or an earlier Put, and CreateSegment has
        // to return true in that case too.
        ASSERT_TRUE(model.CreateSegment(segment, 0));
        ASSERT_TRUE(model.CreateModule(segment, id));
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(segment, id);
        m->identity.hardwareType = type;
        m->identity.firmwareDate = firmware;
        // A plain assignment, so that edit marks a test finds later can only come from the
        // accessor it called.
        m->flags = ModuleFlag::kIdentityDecoded;
        // Only the status is set here. The 0xFF data is what the items of a new module hold, and
        // the tests compare against it to show that nothing was written.
        for (ModuleItem& item : m->items)
            item.status = ItemStatus::kFromFile;
        // This also wipes the marks left by edits to other modules of the segment. Tests rely on
        // it when they Put a second module and then look at the segment's flags.
        model.GetSegmentUnlocked(segment)->flags = 0;
    }

    ModuleItem Item(int id, int item, int segment = kParameterSegment)
    {
        auto lock = model.Lock();
        return model.GetModuleUnlocked(segment, id)->items[item];
    }
    // Changes the data alone and leaves status and flags as they are, so preparing an item never
    // looks like an edit.
    void SetItem(int id, int item, std::array<std::uint8_t, 14> data)
    {
        auto lock = model.Lock();
        model.GetModuleUnlocked(kParameterSegment, id)->items[item].data = data;
    }
    std::uint32_t ModuleFlags(int id)
    {
        auto lock = model.Lock();
        return model.GetModuleUnlocked(kParameterSegment, id)->flags;
    }
    std::uint32_t SegmentFlags(int segment = kParameterSegment)
    {
        auto lock = model.Lock();
        return model.GetSegmentUnlocked(segment)->flags;
    }
    // The mask 0xB01 looks at four status bits: 0x800 and 0x200 must be set, 0x100 and 0x001 must
    // be clear. Other status bits are ignored. An edit has to show on three levels: the item, its
    // module and its segment.
    void ExpectEdited(int id, int item)
    {
        EXPECT_EQ(Item(id, item).status & 0xB01, 0xA00) << "item " << item;
        EXPECT_EQ(ModuleFlags(id) & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
        EXPECT_EQ(SegmentFlags() & kSegmentEdit, kSegmentEdit);
    }

    // GoogleTest builds a new fixture for each test, so no module or flag carries over from one
    // test to the next.
    AllModuleData model;
};

// Builds the 14 bytes of an item from its leading bytes and leaves the rest at 0xFF, so
// ParameterData({}) is an item nobody has written. At most 14 values may be passed.
std::array<std::uint8_t, 14> ParameterData(std::initializer_list<int> bytes)
{
    std::array<std::uint8_t, 14> d;
    d.fill(0xFF);
    int i = 0;
    for (int b : bytes)
        d[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(b);
    return d;
}

TEST_F(Access, TimerPacksTableKeyAndTenthsOfSeconds)
{
    Put(10, 20, kParameterFirmware);
    // Segment 0 stands for the model's own segment, so the timer lands in segment 9. Table 2 and
    // key 5 share one byte, 2 << 4 | 5 = 0x25. 12345 ms becomes 123 units with the remainder
    // dropped, stored high byte first as 0x00 0x7B.
    SetTimer(model, 0, 10, {.enabled = 1, .keyTable = 2, .key = 5, .timeMs = 12345});
    ModuleItem item = Item(10, 39);
    EXPECT_EQ(item.data[2], 0x25);
    EXPECT_EQ(item.data[4], 0x00);
    EXPECT_EQ(item.data[5], 0x7B) << "123 units of 100 ms";
    ExpectEdited(10, 39);

    // Disabling overwrites only the byte with table and key.
    SetTimer(model, kParameterSegment, 10, {.enabled = 0, .keyTable = 2, .key = 5, .timeMs = 12345});
    EXPECT_EQ(Item(10, 39).data[2], 0xFF) << "disabled";
    EXPECT_EQ(Item(10, 39).data[5], 0x7B) << "the time is kept";

    Put(11, 16, kParameterFirmware);   // a coupler takes nothing
    SetTimer(model, kParameterSegment, 11, {.enabled = 1, .keyTable = 2, .key = 5, .timeMs = 12345});
    EXPECT_EQ(Item(11, 39).data, ParameterData({}));
    // Put cleared the segment's flags just before, so zero here shows that the refused call marked
    // nothing.
    EXPECT_EQ(SegmentFlags(), 0u);
}

TEST_F(Access, LampsAndSums)
{
    Put(10, 20, 0x160504);   // four sums on this firmware
    LampRecord lamp;
    lamp.mode = 0x12;
    lamp.command = {0x34, 0x56};
    lamp.states = {1, 2, 3};
    // Lamp 4 occupies bytes 6 to 9 of item 33: the mode, two command bytes, and a byte with two
    // bits for each state, here 1 | 8 | 48 = 0x39.
    SetLamp(model, kParameterSegment, 10, 4, lamp);
    const ModuleItem item = Item(10, 33);
    EXPECT_EQ(item.data, ParameterData({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 1 | 2 << 2 | 3 << 4}));
    ExpectEdited(10, 33);
    LampRecord back;
    ASSERT_TRUE(GetLamp(model, kParameterSegment, 10, 4, back));
    EXPECT_EQ(back.states, lamp.states);
    SetLamp(model, kParameterSegment, 10, 12, lamp);   // no lamp 12: nothing
    EXPECT_EQ(Item(10, 35).data, ParameterData({}));

    SumsRecord sums;
    sums.operations = {1, 2, 3, 4, 5, 6};
    sums.ledMasks = {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x111};
    SetSums(model, kParameterSegment, 10, sums);
    // Each sum takes two bytes, with the operation in the top four bits and the LED mask in the
    // lower twelve: operation 4 with mask 0xABC gives 0x4A 0xBC. The record carries six sums, but
    // this firmware stores four, so the last four bytes stay 0xFF.
    EXPECT_EQ(Item(10, 36).data, ParameterData({0xFF, 0xFF, 0x11, 0x23, 0x24, 0x56, 0x37, 0x89, 0x4A, 0xBC, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(Access, TransponderCodes)
{
    Put(10, 20, kParameterFirmware);
    // Bytes 4 and 5 hold the enable word. It starts with all bits set, which means that no code is
    // enabled.
    SetItem(10, 48, ParameterData({0, 0, 0, 0, 0xFF, 0xFF}));
    TransponderCode code;
    code.used = 1;
    code.kind = 5;
    code.number = 3;
    std::strcpy(code.text.data(), "A1B2C3");
    SetTransponderCode(model, kParameterSegment, 10, 2, code);   // even: data bytes 2..7 of item 41
    // The first byte is number << 4 | kind, 3 and 5 giving 0x35. The text is packed as hex digits
    // and aligned to the right of four bytes, so six digits leave the first of those bytes at
    // 0xFF.
    EXPECT_EQ(Item(10, 41).data, ParameterData({0xFF, 0xFF, 0x35, 0xFF, 0xFF, 0xA1, 0xB2, 0xC3}));
    ExpectEdited(10, 41);

    std::strcpy(code.text.data(), "0A1B2C3D");
    SetTransponderCode(model, kParameterSegment, 10, 3, code);   // odd: data bytes 8..13
    EXPECT_EQ(Item(10, 41).data[8], 0x35);
    EXPECT_EQ((std::array<std::uint8_t, 4>{Item(10, 41).data[10], Item(10, 41).data[11], Item(10, 41).data[12],
                                           Item(10, 41).data[13]}),
              (std::array<std::uint8_t, 4>{0x0A, 0x1B, 0x2C, 0x3D}));
    // Code n owns bit n of the word: code 2 clears 0x4 and code 3 clears 0x8.
    EXPECT_EQ(ItemU16(Item(10, 48), 4), 0xFFFF & ~0x4 & ~0x8) << "enabled codes clear their bit";
    EXPECT_EQ(Item(10, 48).status, ItemStatus::kFromFile) << "the enable word has no mark of its own";

    code.used = 0;
    // Switching code 2 off puts its first byte back to 0xFF and sets its bit again, while code 3
    // in the same item must stay readable.
    SetTransponderCode(model, kParameterSegment, 10, 2, code);
    EXPECT_EQ(Item(10, 41).data[2], 0xFF);
    EXPECT_EQ(ItemU16(Item(10, 48), 4), 0xFFFF & ~0x8);
    TransponderCode back;
    ASSERT_TRUE(GetTransponderCode(model, kParameterSegment, 10, 3, back));
    EXPECT_STREQ(back.text.data(), "0A1B2C3D");
}

TEST_F(Access, StatusReceiversTakeServersAndModulesUpToTheFirstForeignId)
{
    Put(10, 20, kParameterFirmware);
    // The 6 is an earlier count, there to show that the setter replaces it.
    SetItem(10, 53, ParameterData({0xFF, 6}));
    StatusReceivers r;
    r.count = 5;
    r.validCount = 5;
    // The 0 ends the list, so 30 is dropped although it is a usable number. The count byte still
    // takes the record's 5, even though only three ids are stored.
    r.ids = {1, 3, 20, 0, 30, 0xFF, 0xFF, 0xFF};
    SetStatusReceivers(model, kParameterSegment, 10, r);
    EXPECT_EQ(Item(10, 53).data, ParameterData({0xFF, 5, 1, 3, 20})) << "the servers 1 and 3 are kept";
    ExpectEdited(10, 53);

    Put(11, 20, 0x0D0A1F);   // too old: only the segment is marked
    SetStatusReceivers(model, kParameterSegment, 11, r);
    EXPECT_EQ(Item(11, 53).data, ParameterData({}));
    // Put has just cleared these flags, so the mark comes from the refused call itself.
    EXPECT_EQ(SegmentFlags() & kSegmentEdit, kSegmentEdit);
}

TEST_F(Access, OutputExtrasAreStoredInverted)
{
    Put(10, 20, kParameterFirmware);
    OutputExtras extras;
    ASSERT_TRUE(GetOutputExtras(model, kParameterSegment, 10, extras));
    EXPECT_EQ(extras, OutputExtras{}) << "0xFF items read as zeros";

    // Inverted zeros are 0xFF, the same as items never written. The data therefore cannot show
    // that the call did anything, and only the marks can.
    SetOutputExtras(model, kParameterSegment, 10, OutputExtras{});
    for (int item : {50, 51, 52})
        EXPECT_EQ(Item(10, item).data, ParameterData({})) << item;
    ExpectEdited(10, 52);

    extras.fill(0);
    extras[0] = 0x01;
    extras[25] = 0x80;
    SetOutputExtras(model, kParameterSegment, 10, extras);
    EXPECT_EQ(Item(10, 50).data[2], 0xFE);
    EXPECT_EQ(Item(10, 50).data[3], 0xFF);
    // The items take ten values each, starting at byte 2. Value 25 is thus the sixth value of the
    // third item, at byte 7, and 0x80 inverted is 0x7F.
    EXPECT_EQ(Item(10, 52).data[7], 0x7F);
    OutputExtras back;
    ASSERT_TRUE(GetOutputExtras(model, kParameterSegment, 10, back));
    EXPECT_EQ(back, extras);

    Put(11, 20, 0x120100);   // too old for the items, still marked edited
    SetOutputExtras(model, kParameterSegment, 11, extras);
    EXPECT_EQ(Item(11, 50).data, ParameterData({}));
    // Unlike a timer sent to a coupler, a call refused for old firmware still marks the module
    // here.
    EXPECT_EQ(ModuleFlags(11) & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
    EXPECT_FALSE(GetOutputExtras(model, kParameterSegment, 11, back));
}

TEST_F(Access, MotorRunTimes)
{
    Put(10, 20, kParameterFirmware);
    SetItem(10, 1, ParameterData({0, 0, 0x00}));   // bit 7 clear: times counted in 1/1.2
    // The four up times come first, then the four down times. Motor 0 has 100 up and 200 down,
    // motor 2 has 50 up and nothing down.
    MotorRunTimes times{100, 0, 50, 0, 200, 0, 0, 0};
    SetMotorRunTimes(model, kParameterSegment, 10, times);
    const ModuleItem first = Item(10, 55);
    EXPECT_EQ(first.data[1], 0);
    // 100 * 1.2 = 120, and the down time in the next word is 200 * 1.2 = 240.
    EXPECT_EQ(ItemU16(first, 2), 120);
    EXPECT_EQ(ItemU16(first, 4), 240);
    EXPECT_EQ(ItemU16(first, 6), 0xFFFF) << "motor 1 has no up time";
    EXPECT_EQ(ItemU16(first, 8), 0xFFFF) << "and no down time";
    // Byte 1 names the first motor of the item: item 55 holds motors 0 and 1, item 56 holds motors
    // 2 and 3.
    EXPECT_EQ(Item(10, 56).data[1], 2);
    EXPECT_EQ(ItemU16(Item(10, 56), 4), 0) << "motor 2 has an up time but no down time";
    ExpectEdited(10, 56);
    MotorRunTimes back;
    ASSERT_TRUE(GetMotorRunTimes(model, kParameterSegment, 10, back));
    // Reading undoes the scaling and turns both 0xFFFF and a stored 0 into 0, so the record comes
    // back unchanged.
    EXPECT_EQ(back, (MotorRunTimes{100, 0, 50, 0, 200, 0, 0, 0}));

    Put(11, 25, kParameterFirmware);   // the first three motors are fixed
    SetMotorRunTimes(model, kParameterSegment, 11, MotorRunTimes{10, 10, 10, 10, 0, 0, 0, 0});
    EXPECT_EQ(ItemU16(Item(11, 55), 2), 0xFFFF);
    // Motor 3 is the first one that can be set on this type. Its 10 is stored unscaled because
    // item 1 still holds 0xFF, so bit 7 of the configuration byte is set.
    EXPECT_EQ(ItemU16(Item(11, 56), 6), 10);
}

TEST_F(Access, LightScenesFollowTheFirmwaresOutputCount)
{
    struct Case {
        std::int32_t firmware;
        std::uint8_t outputs;
    };
    // 0x160112 and 0x160113 are neighbours, which pins down the exact firmware where the fourth
    // output begins.
    for (const Case c : {Case{0x100600, 2}, Case{0x160112, 3}, Case{0x160113, 4}}) {
        SCOPED_TRACE(c.firmware);
        Put(10, 20, c.firmware);
        LightSceneRecord scene;
        // This puts 0x11 in the record's first entry as well, where reading returns the output
        // count. The setter has to go by the firmware and not by that entry.
        scene.fill(0x11);
        SetLightScene(model, kParameterSegment, 10, 3, 2, scene);
        // The arguments 3 and 2 select item 316 + 2 * 10 + 3 = 339.
        const ModuleItem item = Item(10, 316 + 20 + 3);
        // Bytes written from byte 2 on: two outputs fill bytes 2 to 5, three fill 2 to 7, four
        // fill 2 to 10. Everything after that must stay 0xFF.
        const int covered = c.outputs == 2 ? 4 : c.outputs == 3 ? 6 : 9;
        for (int i = 2; i < 14; ++i)
            EXPECT_EQ(item.data[i], i < 2 + covered ? 0x11 : 0xFF) << i;
        LightSceneRecord back;
        ASSERT_TRUE(GetLightScene(model, kParameterSegment, 10, 3, 2, back));
        EXPECT_EQ(back[0], c.outputs);
        EXPECT_EQ(CountLightScenes(model, kParameterSegment, 10, 3), 1);
        // The next round creates module 10 again with other firmware, so this one has to go first.
        model.DeleteModule(kParameterSegment, 10);
    }
    Put(10, 20, 0x090201);   // five scenes per table
    LightSceneRecord back;
    EXPECT_FALSE(GetLightScene(model, kParameterSegment, 10, 5, 0, back));
    EXPECT_EQ(back[0], 4) << "the preset";
}

TEST_F(Access, MissingModuleGivesThePresets)
{
    std::uint32_t word = 0;
    EXPECT_FALSE(GetConfigWord(model, kParameterSegment, 99, word));
    EXPECT_EQ(word, 0xC08FFDu);
    // The records are filled with other values beforehand, so the checks prove that a failing
    // getter overwrites them with the presets and does not leave them alone.
    TimerRecord timer{.enabled = 1, .keyTable = 1, .key = 1, .timeMs = 1};
    EXPECT_FALSE(GetTimer(model, kParameterSegment, 99, timer));
    EXPECT_EQ(timer.timeMs, 0u);
    KeyEntry entry;
    entry.valid = 1;
    EXPECT_FALSE(GetKeyCommand(model, kParameterSegment, 99, 0, 0, 0, entry));
    EXPECT_EQ(entry, KeyEntry{});
    std::string oem = "x";
    // The exception among these getters: a missing module counts as having an empty text, and the
    // call returns true.
    EXPECT_TRUE(GetOemText(model, kParameterSegment, 99, oem));
    EXPECT_EQ(oem, "");
    EXPECT_EQ(CheckKeyCommands(model, kParameterSegment, 99, 0, 0, KeyCommandList{}), KeyCheck::kNoModule);
    SetTimer(model, kParameterSegment, 99, timer);
    EXPECT_EQ(SegmentFlags(), 0u);
}

TEST_F(Access, OemTextStopsAtTheFirstUnsetByte)
{
    Put(10, 20, kParameterFirmware);
    // The text starts at byte 2, so this item carries twelve characters. 0xFC is a Latin-1 letter
    // and becomes the two UTF-8 bytes 0xC3 0xBC.
    SetItem(10, 312, ParameterData({0, 0, 'K', 'I', 'V', ' ', 'G', 'r', 0xFC, 'n', 'e', ' ', 'A', 'B'}));
    // The 0xFF after the C ends the text, and ending that way counts as success.
    SetItem(10, 313, ParameterData({0, 0, 'C'}));
    std::string text;
    EXPECT_TRUE(GetOemText(model, kParameterSegment, 10, text));
    EXPECT_EQ(text, "KIV Gr\xC3\xBCne ABC");
    {
        // The inner braces release the lock before GetOemText takes it.
        auto lock = model.Lock();
        model.GetModuleUnlocked(kParameterSegment, 10)->items[313].status = 0;
    }
    EXPECT_FALSE(GetOemText(model, kParameterSegment, 10, text)) << "an unknown item ends the text";
    EXPECT_EQ(text, "KIV Gr\xC3\xBCne AB");
}

TEST_F(Access, CouplerInfoReadsOnlyItsItem)
{
    Put(10, 212, kParameterFirmware);
    SetItem(10, 38, ParameterData({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    CouplerInfo info;
    ASSERT_TRUE(GetCouplerInfo(model, kParameterSegment, 10, info));
    // Bytes 4 to 13 of the item fill the first ten fields, and the last two fields become 0.
    EXPECT_EQ(info, (CouplerInfo{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 0}));
    Put(11, 20, kParameterFirmware);
    EXPECT_FALSE(GetCouplerInfo(model, kParameterSegment, 11, info)) << "couplers only";
}

TEST_F(Access, PortAndTPort)
{
    Put(10, 20, 0x1F0401);
    PortRecord port;
    port.portType = 7;
    port.flag = 1;
    port.flags = {1, 0, 1};
    port.modeBits = 0x40;
    port.mask = 0x05;
    port.extraFlag = 1;
    port.extraValues = {2, 5};
    SetPortConfig(model, kParameterSegment, 10, port);
    // The mask is stored inverted in six bits, 0x05 becoming 0x3A, and the two extra values share
    // the last byte as 2 << 4 | 5 = 0x25.
    EXPECT_EQ(Item(10, 2).data, ParameterData({0xFF, 7, 0xFF, 0x2F | 0x10 | 0x40, 0x3A, 0x25}));
    ExpectEdited(10, 2);

    TPortSettings settings;
    settings.flag7 = 1;
    settings.flag6 = 0;
    settings.value = 0x15;
    settings.number = 0x1234;
    settings.byte = 9;
    SetTPortSettings(model, kParameterSegment, 10, settings);
    // 0x95 is flag7 as 0x80, flag6 as 0 and the value 0x15 in one byte. The number follows with
    // its high byte first.
    EXPECT_EQ(Item(10, 54).data, ParameterData({0xFF, 0xFF, 0x95, 0x12, 0x34, 9}));
    TPortSettings back;
    ASSERT_TRUE(GetTPortSettings(model, kParameterSegment, 10, back));
    EXPECT_EQ(std::memcmp(&back, &settings, 7), 0);

    TPortMapping mapping;
    mapping.length = 3;
    mapping.mapping.fill(7);
    mapping.byte2 = 1;
    SetTPortMapping(model, kParameterSegment, 10, mapping);
    // With a length of 3, byte 5 of the item is written as 0 instead of the fill value 7. The
    // write with length -1 further down leaves the 7 there.
    EXPECT_EQ(Item(10, 17).data, ParameterData({0xFF, 0xFF, 7, 7, 7, 0, 7, 7, 7, 7, 7, 7, 7, 7}));
    ExpectEdited(10, 22);
    TPortMapping read;
    ASSERT_TRUE(GetTPortMapping(model, kParameterSegment, 10, read));
    EXPECT_EQ(read.length, 3);
    EXPECT_EQ(read.byte2, 1);
    mapping.length = -1;   // the preset length writes the bytes as they are
    SetTPortMapping(model, kParameterSegment, 10, mapping);
    EXPECT_EQ(Item(10, 17).data[5], 7);
}

// Entries beyond the key's own pair follow the links of the second commands.
TEST_F(Access, KeyEntriesFollowLinks)
{
    Put(10, 20, 0x160119);
    KeyEntry first;
    first.valid = 1;
    first.target = 0;
    first.targetSegment = 0;
    first.commands[0] = {1, 2, 3};
    KeyEntry linked = first;
    // The link on entry 1 sends entries 2 and 3 to table 9, key 3. Entry 1 must be written before
    // entry 2, because the setter finds the place of entry 2 through this link.
    linked.linkFlag = 1;
    linked.linkTable = 9;
    linked.linkKey = 3;
    SetKeyCommand(model, kParameterSegment, 10, 0, 1, 0, first);
    SetKeyCommand(model, kParameterSegment, 10, 0, 1, 1, linked);
    SetKeyCommand(model, kParameterSegment, 10, 0, 1, 2, first);
    EXPECT_EQ(Item(10, KeyEntryItem(9, 3, 0)).data[4], 1) << "entry 2 lives in the linked slot";
    ExpectEdited(10, KeyEntryItem(9, 3, 0));
    KeyEntry back;
    EXPECT_TRUE(GetKeyCommand(model, kParameterSegment, 10, 0, 1, 2, back));
    EXPECT_EQ(back, first);
    // Entry 3 is the second one in the linked slot and carries no link, so there is nowhere to
    // look for entry 4.
    EXPECT_FALSE(GetKeyCommand(model, kParameterSegment, 10, 0, 1, 4, back)) << "the chain ends at entry 3";
    EXPECT_FALSE(GetKeyCommand(model, kParameterSegment, 10, 0, 8, 0, back)) << "no key 8";

    Put(11, 20, 0x160118);
    EXPECT_FALSE(GetKeyCommand(model, kParameterSegment, 11, 0, 1, 2, back)) << "no links on this firmware";
    // Entry 1 belongs to the key's own pair and needs no link, so it stays readable on this
    // firmware.
    EXPECT_TRUE(GetKeyCommand(model, kParameterSegment, 11, 0, 1, 1, back));
}

TEST_F(Access, CheckKeyCommandsCodes)
{
    Put(10, 20, 0x160119);   // links, five free slots
    Put(11, 20, 0x160118);   // no links
    Put(12, 20, 0x08060C);   // no second action
    KeyCommandList plain;
    plain[0].valid = 1;
    KeyCommandList second = plain;
    second[1].valid = 1;
    KeyCommandList oneLink = second;
    oneLink[1].linkFlag = 1;
    KeyCommandList sixLinks;
    // Every odd entry links onward. With the twelve entries of a list that makes six links, one
    // more than the five slots.
    for (int i = 0; i < kKeyListLength; ++i) {
        sixLinks[static_cast<std::size_t>(i)].valid = 1;
        sixLinks[static_cast<std::size_t>(i)].target = 0;
        sixLinks[static_cast<std::size_t>(i)].linkFlag = i % 2;
    }
    struct Case {
        const char* name;
        int module;
        const KeyCommandList& list;
        int code;
    };
    const Case cases[] = {
        {"fits", 10, oneLink, KeyCheck::kFits},
        {"more links than slots", 10, sixLinks, KeyCheck::kTooFewSlots},
        {"a link needs free slots even where links are unsupported", 11, oneLink, KeyCheck::kTooFewSlots},
        {"second action on links-less firmware", 11, second, KeyCheck::kFits},
        {"second action too new", 12, second, KeyCheck::kNoSecondAction},
        {"one action only", 12, plain, KeyCheck::kFits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckKeyCommands(model, kParameterSegment, c.module, 0, 0, c.list), c.code);
    }
    // The links a key holds already come back to it: five links fill every slot.
    KeyCommandList fiveLinks = sixLinks;
    for (int i = 1; i < 10; i += 2) {
        fiveLinks[static_cast<std::size_t>(i)].linkTable = 9;
        // The links take keys 3 to 7 of table 9: entry 1 gives 3 + 0, entry 9 gives 3 + 4.
        fiveLinks[static_cast<std::size_t>(i)].linkKey = static_cast<std::uint8_t>(3 + i / 2);
    }
    fiveLinks[11].linkFlag = 0;
    EXPECT_EQ(SetKeyCommands(model, kParameterSegment, 10, 0, 0, fiveLinks), kKeyListLength);
    ResetTimedKeySlots(model, kParameterSegment, 10);
    KeyTableLists table{};
    table[0] = fiveLinks;
    EXPECT_EQ(CheckKeyTable(model, kParameterSegment, 10, 0, table), KeyCheck::kFits);
    // Key 1 adds a sixth link to the five of key 0. The lists of a table share the module's slots,
    // so the table as a whole no longer fits.
    table[1] = oneLink;
    EXPECT_EQ(CheckKeyTable(model, kParameterSegment, 10, 0, table), KeyCheck::kTooFewSlots);
}

TEST_F(Access, CopyKeyCommandsPointsLinksAtTheTargetsSlots)
{
    Put(10, 20, 0x160119);
    Put(11, 20, 0x160119);
    KeyCommandList list;
    for (int i = 0; i < 6; ++i) {
        list[static_cast<std::size_t>(i)].valid = 1;
        list[static_cast<std::size_t>(i)].target = 0;
        // Entries 1 and 3 link and entry 5 ends the chain, so the copy needs two slots in the
        // target.
        list[static_cast<std::size_t>(i)].linkFlag = i % 2 && i < 5;
        list[static_cast<std::size_t>(i)].linkTable = 9;
        list[static_cast<std::size_t>(i)].linkKey = 3;
    }
    // The target's first slot (3) is taken by another key.
    KeyCommandList other = list;
    // Without its second link this list occupies slot 3 only, leaving slots from 4 on for the
    // copy.
    other[3].linkFlag = 0;
    SetKeyCommands(model, kParameterSegment, 11, 2, 0, other);
    {
        auto lock = model.Lock();
        ModuleData* source = model.GetModuleUnlocked(kParameterSegment, 10);
        ASSERT_TRUE(source->SetElementComment(13, 0, 0, 0, 0, "Taste"));
        ASSERT_TRUE(source->SetElementComment(15, 9, 3, 0, 1, "zweiter Teil"));   // entry 2 lives in slot 3
        ASSERT_TRUE(model.GetModuleUnlocked(kParameterSegment, 11)->SetElementComment(13, 0, 0, 0, 0, "alt"));
    }
    // Has to exist before the copy runs, since it records the comments that CopyKeyCommands hands
    // over for keeping.
    RecordingUi ui;
    KeyCommandList copy = list;
    // The copy rewrites the links in the list passed last and moves the comments. The commands
    // themselves reach the target only with the SetKeyCommands call below.
    CopyKeyCommands(model, kParameterSegment, 10, 0, 0, list, kParameterSegment, 11, 0, 0, copy, 7);
    // Slot 3 is taken, so the two links get the next free slots, 4 and 5.
    EXPECT_EQ(copy[1].linkKey, 4);
    EXPECT_EQ(copy[3].linkKey, 5);
    SetKeyCommands(model, kParameterSegment, 11, 0, 0, copy);
    KeyCommandList back;
    // Entries 2 to 5 are reached only through the new links, so a count of 6 shows that both links
    // lead to the right slots.
    EXPECT_EQ(GetKeyCommands(model, kParameterSegment, 11, 0, 0, back), 6);

    // Taken only now, after the last accessor that locks for itself. The element comments below
    // are read directly from the module.
    auto lock = model.Lock();
    ModuleData* target = model.GetModuleUnlocked(kParameterSegment, 11);
    std::string text;
    EXPECT_TRUE(target->GetElementComment(13, 0, 0, 0, 0, text));
    EXPECT_EQ(text, "Taste");
    EXPECT_TRUE(target->GetElementComment(15, 9, 4, 0, 1, text));
    EXPECT_EQ(text, "zweiter Teil") << "the comment follows its entry into the target's slot";
    const CommentElementId key = EncodeCommentElementId(13, 0, 0, 0, 0);
    ASSERT_FALSE(ui.keptComments.empty());
    // The record starts with the 7 passed as the last argument of the copy, followed by the id of
    // the overwritten comment.
    EXPECT_EQ(ui.keptComments[0], "7 " + std::to_string(key.id) + " 0 alt") << "the old comment is kept for a discard";
}

TEST_F(Access, StepBitOfEveryModule)
{
    Put(5, 20, kParameterFirmware);
    Put(6, 20, kParameterFirmware);
    Put(5, 20, kParameterFirmware, 10);
    Put(7, 16, kParameterFirmware);   // a coupler has no configuration word
    for (int id : {5, 6})
        SetItem(id, 1, ParameterData({0, 0x00, 0x00, 0x00}));
    {
        auto lock = model.Lock();
        // SetItem reaches only segment 9, so module 5 of segment 10 is prepared by hand.
        model.GetModuleUnlocked(10, 5)->items[1].data = ParameterData({0, 0x00, 0x00, 0x00});
    }
    // The coupler does not count against the answer, as it has no configuration word.
    EXPECT_TRUE(AllModulesSupportConfigBit14(model));
    // Segment -1 addresses the whole model, and the module number is then ignored.
    EXPECT_TRUE(SetConfigBit14(model, -1, 5, 1)) << "every module, not only 5";
    for (auto [segment, id] : {std::pair{kParameterSegment, 5}, {kParameterSegment, 6}, {10, 5}}) {
        std::uint32_t word = 0;
        ASSERT_TRUE(GetConfigWord(model, segment, id, word));
        EXPECT_TRUE(word & kStepModeBit);
        EXPECT_EQ(SegmentFlags(segment) & kSegmentEdit, kSegmentEdit);
    }
    EXPECT_FALSE(SetConfigBit14(model, -1, -1, 1)) << "nothing left to change";

    RecordingUi ui;
    // An open view is packed into one number: the segment in the lowest byte, the module in the
    // next, then 3, and 2 * 16 + 4 on top, giving 0x24030609.
    ui.openViews = {static_cast<std::uint32_t>(kParameterSegment | 6 << 8 | 3 << 16 | (2 * 16 + 4) << 24)};
    // Module 6 has the bit set by now, so only a change to 0 would affect its open view.
    EXPECT_TRUE(HasOpenKeyViewForConfigBit14(model, 0));
    EXPECT_FALSE(HasOpenKeyViewForConfigBit14(model, 1)) << "module 6 keeps its bit";

    Put(8, 20, 0x160503);
    EXPECT_FALSE(AllModulesSupportConfigBit14(model));
}

TEST_F(Access, DeviceSlots)
{
    Put(10, 20, kParameterFirmware);
    // Building the model may have set this flag. Clearing it ties the check below to
    // SetIPortDevice.
    model.ClearFlags(ModelFlag::kChanged);
    EXPECT_TRUE(SetIPortDevice(model, kParameterSegment, 10, 1, 76));
    EXPECT_TRUE(SetIPortDevice(model, kParameterSegment, 10, 2, 42));
    EXPECT_TRUE(SegmentFlags() & SegmentFlag::kChanged);
    EXPECT_TRUE(model.GetFlags(ModelFlag::kChanged));
    std::uint8_t version = 0xEE, subVersion = 0xEE;
    EXPECT_TRUE(GetIPortDeviceVersion(model, kParameterSegment, 10, 76, version, subVersion)) << "a flash device";
    EXPECT_FALSE(GetIPortDeviceVersion(model, kParameterSegment, 10, 42, version, subVersion));
    EXPECT_EQ(GetIPortDeviceKeyMask(model, kParameterSegment, 10, 42), 0u);
    // The result is false although the call takes effect: the next line no longer finds device 76.
    EXPECT_FALSE(SetIPortDevice(model, kParameterSegment, 10, 1, 0)) << "type 0 empties the slot";
    EXPECT_FALSE(GetIPortDeviceVersion(model, kParameterSegment, 10, 76, version, subVersion));
}

TEST_F(Access, ProjectOptionIsRefusedWhileAModuleIsTooOld)
{
    Put(5, 20, kParameterFirmware);
    Put(6, 20, 0x0E0907);
    for (int id : {5, 6})
        SetItem(id, 1, ParameterData({0, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(SetProjectOption(model, true));
    // Module 5 is new enough by itself, but one old module blocks the whole change, so it must not
    // be touched either.
    EXPECT_EQ(Item(5, 1).status, ItemStatus::kFromFile);
    // Turning the option off is accepted despite the old firmware and reaches module 6 as well.
    EXPECT_TRUE(SetProjectOption(model, false));
    std::uint32_t word = 0;
    ASSERT_TRUE(GetConfigWord(model, kParameterSegment, 6, word));
    EXPECT_TRUE(word & 0x8000) << "50 Hz sets the bit";
}

}  // namespace
