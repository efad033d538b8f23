// keyusagetests.cpp — the uses of one key: the module's own functions and the key commands of the project.
#include <gtest/gtest.h>

#include "database/allmoduledata.h"
#include "database/queries/keyusage.h"
#include "telegramtexts/nametables.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"

namespace {

constexpr std::uint8_t kModuleType = 20;
constexpr std::int32_t kFirmware = 0x210101;
// Tables and keys count from zero in the calls and from A and 1 in the texts: table 1, key 2 is
// B3.
constexpr int kTableB = 1;

// Described module (5, 10); module (9, 20) sends commands to it.
class KeyUsageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        AddKnownModule(model, 5, 10, kModuleType, kFirmware);
        AddKnownModule(model, 9, 20, kModuleType, kFirmware);
    }

    // The first command of key (table, key) of module (segment, module).
    void SetCommand(int segment, int module, int table, int key, KeyEntry entry)
    {
        // The entry is marked valid here, so that test cases need to state just its target and
        // command.
        entry.valid = 1;
        auto lock = model.Lock();
        // An ASSERT leaves this helper, not the calling test; the test would go on and fail at its
        // counts.
        ASSERT_TRUE(model.GetModuleUnlocked(segment, module)->SetKeyCommand(table, key, 0, entry));
    }
    // Takes no lock itself and returns a reference into the model, so the caller holds the model's
    // lock while using it.
    ModuleItem& Item(int segment, int module, int item)
    {
        return model.GetModuleUnlocked(segment, module)->items[static_cast<std::size_t>(item)];
    }
    // Returns the number of uses and leaves the texts in the member usage, where the next call
    // replaces them.
    int Describe(int table, int key, bool allModules, int segment = 5, int module = 10)
    {
        return DescribeKeyUsage(model, table, key, usage, allModules, segment, module);
    }

    AllModuleData model;
    // The second number limits longText; it is large enough here that the lines of these tests
    // fit.
    UsageText usage{100, 300};
};

// With the group flag set, target is a group number, otherwise a module number. Segment 0 means
// the sender's own segment.
KeyEntry Entry(std::uint8_t group, std::uint8_t segment, std::uint8_t target, KeyCommand command)
{
    KeyEntry entry;
    entry.groupFlag = group;
    entry.targetSegment = segment;
    entry.target = target;
    entry.commands[1] = command;   // any of the three commands may press the key
    return entry;
}

// Presses B3 (table 1, key 2).
constexpr KeyCommand kPressB3{27, 1, 0x04};

}  // namespace

TEST_F(KeyUsageTest, TimerTransponderAndAnotherModulesCommand)
{
    {
        auto lock = model.Lock();
        // One byte names the key, table in the high nibble and key in the low one: 1 << 4 | 2 =
        // 0x12 for B3.
        Item(5, 10, 39).data[2] = kTableB << 4 | 2;                 // timer presses B3
        ModuleItem& codes = Item(5, 10, 42);                        // codes 4 and 5
        codes.data[2] = kTableB << 4 | 2;                           // code 4 presses B3
        codes.data[8] = kTableB << 4 | 3;                           // code 5 presses B4
        Item(5, 10, 48).data[4] = 0x00;                             // every code enabled
        Item(5, 10, 48).data[5] = 0x00;
    }
    SetCommand(9, 20, 0, 0, Entry(0, 5, 10, kPressB3));

    // The command of module (9, 20) is already set, so the count of 2 shows that it is left out
    // when other modules are not asked for.
    EXPECT_EQ(Describe(kTableB, 2, false), 2) << "without all modules only the module's own uses";
    EXPECT_EQ(usage.shortText, "T381");
    EXPECT_EQ(usage.longText, "T1953 (T297)\nT288 5 (T297)");

    EXPECT_EQ(Describe(kTableB, 2, true), 3);
    // With more than one use the short text is a general one and the long text lists the uses, one
    // per line.
    EXPECT_EQ(usage.shortText, "T381");
    EXPECT_EQ(usage.longText, "T1953 (T297)\nT288 5 (T297)\nS9 M20 A1");

    // B4 is pressed by code 5 alone. A single use goes into the short text itself and the long
    // text stays empty. The code is shown counting from 1, hence 6.
    EXPECT_EQ(Describe(kTableB, 3, true), 1);
    EXPECT_EQ(usage.shortText, "T288 6 (T297)");
    EXPECT_EQ(usage.longText, "");
}

TEST_F(KeyUsageTest, WhichCommandsReachTheModule)
{
    {
        auto lock = model.Lock();
        ModuleItem& settings = Item(5, 10, 219);   // member of groups 7 and 40
        settings.data[2] = 7;
        settings.data[3] = 40;
    }
    // Target 0 in segment 0 is the sending module itself; the line then starts with T319 in place
    // of segment and module.
    SetCommand(5, 10, 0, 2, Entry(0, 0, 0, kPressB3));        // its own key, target "the module itself"
    SetCommand(9, 20, 0, 1, Entry(1, 5, 7, kPressB3));        // a group it belongs to
    SetCommand(9, 20, 0, 2, Entry(1, 5, 8, kPressB3));        // a group it does not belong to
    // Group 3 is not among the groups 7 and 40 stored above and still reaches the module.
    SetCommand(9, 20, 0, 3, Entry(1, 5, 3, kPressB3));        // every group
    SetCommand(9, 20, 0, 4, Entry(0, 9, 10, kPressB3));       // module 10 of another segment
    // Segment 0 resolves to the sender's segment 9, so this is module (9, 10) and not the
    // described one.
    SetCommand(9, 20, 0, 5, Entry(0, 0, 10, kPressB3));       // module 10 of the sender's segment
    SetCommand(9, 20, 4, 0, Entry(0, 5, 10, kPressB3));       // sent from table E
    SetCommand(9, 20, 5, 6, Entry(0, 5, 10, kPressB3));       // and from a switch table
    // Mask 0x08 is bit 3, key B4; the target fits but the key does not.
    SetCommand(9, 20, 1, 0, Entry(0, 5, 10, KeyCommand{27, 1, 0x08}));   // presses B4

    // The five are the module's own key, groups 7 and 3, table E and the switch table. The other
    // four commands miss by group, by segment (twice) or by key.
    EXPECT_EQ(Describe(kTableB, 2, true), 5);
    EXPECT_EQ(usage.longText, "T319 A3\nS9 M20 A2\nS9 M20 A4\nS9 M20 Betr.\nS9 M20 Sw2");
}

// The result counts uses, not written lines, so it can be larger than the number of lines in
// longText.
TEST_F(KeyUsageTest, SenderLinesNeedRoomButCount)
{
    SetCommand(9, 20, 0, 0, Entry(0, 5, 10, kPressB3));
    SetCommand(9, 20, 0, 1, Entry(0, 5, 10, kPressB3));
    UsageText tight(100, 22);   // the first line and its break take 10, leaving 11
    EXPECT_EQ(DescribeKeyUsage(model, kTableB, 2, tight, true, 5, 10), 2);
    EXPECT_EQ(tight.longText, "S9 M20 A1\nS9 M20 A2");
    // One less leaves 10 for a line of 9 characters, and that is already too little. The line is
    // dropped whole, while the break after the first line stays.
    UsageText tighter(100, 21);
    EXPECT_EQ(DescribeKeyUsage(model, kTableB, 2, tighter, true, 5, 10), 2);
    EXPECT_EQ(tighter.longText, "S9 M20 A1\n") << "counted, not written";
}

TEST_F(KeyUsageTest, UnusedKeyCouplerAndUnknownModule)
{
    EXPECT_EQ(Describe(kTableB, 2, true), 0);
    EXPECT_EQ(usage.shortText, "T332");
    EXPECT_EQ(usage.longText, "");

    // A module of type 33 reports no uses and gets the same text as an unused key.
    AddKnownModule(model, 5, 30, 33, kFirmware);
    EXPECT_EQ(Describe(kTableB, 2, true, 5, 30), 0);
    EXPECT_EQ(usage.shortText, "T332");

    // This module exists but was not made known by a type and firmware, in contrast to those from
    // AddKnownModule.
    model.CreateModule(5, 40);
    // The old text shows that the call really empties shortText instead of leaving it untouched.
    usage.shortText = "stale";
    EXPECT_EQ(Describe(kTableB, 2, true, 5, 40), 0);
    EXPECT_EQ(usage.shortText, "");
    EXPECT_EQ(Describe(kTableB, 2, true, 5, 41), 0) << "missing module";
}

namespace {

struct FunctionCase {
    const char* name;
    std::uint8_t type;
    std::int32_t firmware;
    int item;
    // An initializer_list does not own its values. They live as long as the case here because it
    // is brace-initialised in place; a list assigned from a temporary would dangle.
    std::initializer_list<std::pair<int, std::uint8_t>> bytes;   // data byte -> value
    int table;
    int key;
    const char* line;   // empty: the key is unused
};

}  // namespace

TEST(KeyUsage, ModuleFunctionsThatPressKeys)
{
    UseFixtureLanguageTexts();
    // The room thermostat numbers its keys across two tables: B4 is 8 + 4 = 12 when the tables are
    // A and B, but 4 when they are B and C, and then table A is free. The panel's switch key is
    // stored as table and key, 0x22 being C3, and counts for panel code 197 but not for 195.
    // Several values, such as 0xFB or 0xEF, differ from 0xFF in a single clear bit.
    const FunctionCase cases[] = {
        {"binary sensors", 20, kFirmware, 4, {{2, 0x40}}, 1, 2, "G8F/C T320 3 (T299, T300)"},
        {"shutter sensors", 20, kFirmware, 4, {{1, 0x00}, {2, 0x40}}, 1, 3, "GV4 T320 4 (T299, T300)"},
        {"shutter sensors use four keys", 20, kFirmware, 4, {{1, 0x00}, {2, 0x40}}, 1, 4, ""},
        {"sensors only on table B", 20, kFirmware, 4, {{2, 0x40}}, 2, 2, ""},
        {"lamp of a sum", 20, kFirmware, 36, {{4, 0x2F}}, 2, 1, "T321 2"},
        {"sum without lamp", 20, kFirmware, 36, {{4, 0x2F}}, 2, 2, ""},
        {"port input", 17, kFirmware, 2, {{4, 0xFB}}, 2, 0, "T285 1 (T299, T300)"},
        {"port input, upper keys", 17, kFirmware, 2, {{4, 0xF7}}, 2, 5, "T285 6 (T299, T300)"},
        {"output status on table D", 20, kFirmware, 2, {{4, 0xEF}}, 3, 2, "T275 3"},
        {"output status on table C", 20, 0x0C0501, 2, {{4, 0xFD}}, 2, 7, "T275 2"},
        {"room thermostat, tables A and B", 20, kFirmware, 3, {{1, 0x20}}, 1, 3, "RT T289 12"},
        {"room thermostat, tables B and C", 20, kFirmware, 3, {{1, 0x22}}, 1, 3, "RT T289 4"},
        {"room thermostat, not table A then", 20, kFirmware, 3, {{1, 0x22}}, 0, 3, ""},
        {"panel switch key", 20, kFirmware, 2, {{1, 197}, {5, 0x22}}, 2, 2, "T382"},
        {"switch key of another panel", 20, kFirmware, 2, {{1, 195}, {5, 0x22}}, 2, 2, ""},
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case keeps the bytes of one case from pressing keys in the next.
        AllModuleData model;
        ModuleData& m = AddKnownModule(model, 5, 10, c.type, c.firmware);
        {
            auto lock = model.Lock();
            for (auto [index, value] : c.bytes)
                m.items[static_cast<std::size_t>(c.item)].data[static_cast<std::size_t>(index)] = value;
        }
        UsageText usage(100, 300);
        // The unused cases check the neighbouring keys or tables, so a function that claims too
        // many keys fails here.
        const bool used = *c.line != '\0';
        EXPECT_EQ(DescribeKeyUsage(model, c.table, c.key, usage, false, 5, 10), used ? 1 : 0);
        EXPECT_EQ(usage.shortText, used ? c.line : "T332");
    }
}

TEST(KeyUsage, DevicesAddTheirOwnLines)
{
    UseFixtureLanguageTexts();
    AllModuleData model;
    ModuleData& m = AddKnownModule(model, 5, 10, 20, kFirmware);
    {
        auto lock = model.Lock();
        // The call returns a negative index when the device has no place; the test would then
        // prove nothing and stops.
        ASSERT_GE(m.FindOrAddIPortDevice(88, false), 0);   // presses B4
        ASSERT_GE(m.FindOrAddIPortDevice(89, false), 0);   // presses B5
    }
    UsageText usage(100, 300);
    EXPECT_EQ(DescribeKeyUsage(model, 1, 3, usage, false, 5, 10), 1);
    // Only the ending is compared; the device's name before it is left open.
    EXPECT_TRUE(usage.shortText.ends_with(" (T299, T300)")) << usage.shortText;
    // B3 is pressed by neither device, so a device must not claim keys beyond its own.
    EXPECT_EQ(DescribeKeyUsage(model, 1, 2, usage, false, 5, 10), 0);

    // Interfaces of type 31 carry devices that press no keys of their own.
    AllModuleData other;
    // Same device and same key as above; the module type alone makes the difference.
    ModuleData& m31 = AddKnownModule(other, 5, 10, 31, kFirmware);
    {
        auto lock = other.Lock();
        ASSERT_GE(m31.FindOrAddIPortDevice(88, false), 0);
    }
    EXPECT_EQ(DescribeKeyUsage(other, 1, 3, usage, false, 5, 10), 0);
}

TEST(KeyUsage, PanelOnTheTPort)
{
    UseFixtureLanguageTexts();
    AllModuleData model;
    ModuleData& m = AddKnownModule(model, 5, 10, 20, kFirmware);
    {
        auto lock = model.Lock();
        m.items[2].data[1] = 194;   // a six-button panel, its mapping still empty
    }
    // The name comes from the same table that the description is expected to use, so the test does
    // not depend on its wording.
    const std::string panel = GetDeviceCodeName(194);
    UsageText usage(100, 300);
    // With an empty mapping the panel uses keys of tables A and D, but not B1, as the three checks
    // show.
    EXPECT_EQ(DescribeKeyUsage(model, 0, 2, usage, false, 5, 10), 1);
    EXPECT_EQ(usage.shortText, panel + " T289 3");
    EXPECT_EQ(DescribeKeyUsage(model, 3, 7, usage, false, 5, 10), 1);
    EXPECT_EQ(usage.shortText, panel + " T289 8");
    EXPECT_EQ(DescribeKeyUsage(model, 1, 0, usage, false, 5, 10), 0);

    // The layout chosen for the panel folds four buttons into one: D7 moves up.
    {
        auto lock = model.Lock();
        // The mapping names the panel code it belongs to, the same 194 as in item 2; the next byte
        // selects the layout.
        m.items[22].data[2] = 194;
        m.items[22].data[3] = 1;
    }
    // D8 was button 8 above, which makes D7 button 7. Four buttons folded into one take away three
    // numbers: 7 - 3 = 4.
    EXPECT_EQ(DescribeKeyUsage(model, 3, 6, usage, false, 5, 10), 1);
    EXPECT_EQ(usage.shortText, panel + " T289 4");
    // A4 belongs to the folded buttons and is no longer a key of its own.
    EXPECT_EQ(DescribeKeyUsage(model, 0, 3, usage, false, 5, 10), 0);
}
