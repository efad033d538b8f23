// dalicodectests.cpp — the DALI command's frame from address, group and command, and back.
#include <gtest/gtest.h>

#include <string>

#include "database/codecs/dalicodec.h"
#include "tests/support/hexbytes.h"

namespace {

// Turns DALI settings into three-byte command records and back, comparing them as hex text. The
// tests cover settings to record, addresses that are refused, record to settings, and finally a
// full round trip. DaliRecord reads its bytes with at(), so a hex text that is too short throws
// instead of reading past the end.
CommandRecord DaliRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

DaliSettings DaliCommand(int kind, int address, int group, int command)
{
    // Level, scene, value and the raw bytes keep their initial values here; a test sets those its
    // command uses.
    DaliSettings s;
    s.addressKind = kind;
    s.address = address;
    s.group = group;
    s.command = command;
    return s;
}

}  // namespace

TEST(DaliRecord, FramesFromAddressGroupAndCommand)
{
    namespace K = DaliAddressKind;
    namespace G = DaliGroup;
    DaliSettings half = DaliCommand(K::kShort, 5, G::kLevel, 0);
    half.level = 50;
    DaliSettings full = half;
    full.level = 100;
    DaliSettings scene3 = DaliCommand(K::kBroadcast, 1, G::kScenes, 2);
    // Scenes count from zero: 2 gives 0x10 + 2 = 0x12, and scene 15 stored below gives 0x40 + 15 =
    // 0x4F.
    scene3.scene = 2;
    DaliSettings dtr = DaliCommand(K::kShort, 1, G::kStore, 0);
    dtr.value = 100;
    DaliSettings raw = DaliCommand(K::kShort, 1, G::kRaw, 0);
    raw.raw1 = 12;
    raw.raw2 = 34;
    DaliSettings storeScene = DaliCommand(K::kGroup, 16, G::kStore, 7);
    storeScene.scene = 15;
    struct Case {
        DaliSettings settings;
        const char* record;
    };
    // The address byte is twice the address minus one, plus 0x80 for groups; its low bit is set
    // for commands and clear for levels. Group 3 gives 0x80 + 4 + 1 = 0x85, short address 5 with a
    // level gives 0x08. The records starting A1 and A3 and the raw one carry no trace of the
    // address.
    const Case cases[] = {
        {half, "21 08 7F"},   // 127.5 truncated
        {full, "21 08 FE"},   // 254.99999999999997 truncated
        {DaliCommand(K::kGroup, 3, G::kLevel, 1), "21 85 00"},
        {DaliCommand(K::kBroadcast, 1, G::kLevel, 6), "21 FF 05"},
        {scene3, "21 FF 12"},
        {DaliCommand(K::kShort, 1, G::kScenes, 0), "21 01 20"},
        {DaliCommand(K::kShort, 64, G::kLevel, 10), "21 7E FF"},
        {dtr, "21 A3 64"},
        {DaliCommand(K::kShort, 1, G::kScenes, 3), "21 A1 00"},
        {DaliCommand(K::kShort, 2, G::kStore, 6), "21 03 2F"},
        {storeScene, "21 9F 4F"},
        {raw, "21 0C 22"},
    };
    for (const Case& c : cases) {
        const std::optional<CommandRecord> record = EncodeDali(c.settings);
        // Stops the test on an empty result, because the next line dereferences it.
        ASSERT_TRUE(record) << c.record;
        EXPECT_EQ(HexText(*record), c.record);
    }
}

TEST(DaliRecord, AddressesOutOfRangeMakeNoFrame)
{
    namespace K = DaliAddressKind;
    // The values lie just outside 1 to 64 for short addresses and 1 to 16 for groups.
    const std::pair<int, int> refused[] = {{K::kShort, 0}, {K::kShort, 65}, {K::kGroup, 0}, {K::kGroup, 17}, {K::kShort, -1}};
    for (const auto& [kind, address] : refused)
        EXPECT_FALSE(EncodeDali(DaliCommand(kind, address, DaliGroup::kLevel, 1))) << kind << " " << address;
    // A broadcast ignores the address, so even 0 is accepted.
    EXPECT_TRUE(EncodeDali(DaliCommand(K::kBroadcast, 0, DaliGroup::kLevel, 1)));
}

TEST(DaliRecord, FramesOpenOnTheirCommandOrRaw)
{
    struct Case {
        const char* record;
        int kind, address, group, command, scene;
        double level;
    };
    // 0x0B is address 11 / 2 + 1 = 6 with the command bit set, and data 5 is command 6. "21 A1 00"
    // opens as group 1 even though it can be written from a short address, since the record does
    // not keep one.
    const Case cases[] = {
        {"21 08 7F", 0, 5, DaliGroup::kLevel, 0, 0, 127 * 100.0 / 255},
        {"21 0B 05", 0, 6, DaliGroup::kLevel, 6, 0, 0},
        {"21 FE 80", 2, 1, DaliGroup::kLevel, 0, 0, 128 * 100.0 / 255},
        {"21 85 00", 1, 3, DaliGroup::kLevel, 1, 0, 0},
        {"21 01 20", 0, 1, DaliGroup::kScenes, 0, 0, 0},
        {"21 FF 12", 2, 1, DaliGroup::kScenes, 2, 2, 0},
        {"21 A1 00", 1, 1, DaliGroup::kScenes, 3, 0, 0},
        {"21 03 2F", 0, 2, DaliGroup::kStore, 6, 0, 0},
        {"21 9F 4F", 1, 16, DaliGroup::kStore, 7, 15, 0},
        {"21 01 65", 0, 1, DaliGroup::kRaw, 0, 0, 0},   // a data byte no command has
        {"21 01 5F", 0, 1, DaliGroup::kRaw, 0, 0, 0},   // bit 6 set, yet beyond the scenes
        {"21 01 9F", 0, 1, DaliGroup::kRaw, 0, 0, 0},   // bit 4 set, yet beyond the scenes
    };
    for (const Case& c : cases) {
        const DaliSettings s = DecodeDali(DaliRecord(c.record));
        EXPECT_EQ(s.addressKind, c.kind) << c.record;
        // A broadcast record holds no address to compare.
        if (c.kind != DaliAddressKind::kBroadcast) {
            EXPECT_EQ(s.address, c.address) << c.record;
        }
        EXPECT_EQ(s.group, c.group) << c.record;
        EXPECT_EQ(s.command, c.command) << c.record;
        EXPECT_EQ(s.scene, c.scene) << c.record;
        EXPECT_DOUBLE_EQ(s.level, c.level) << c.record;
    }
    // The table has no columns for the raw bytes and the value, so they are checked here.
    const DaliSettings raw = DecodeDali(DaliRecord("21 01 65"));
    EXPECT_EQ(raw.raw1, 1);
    EXPECT_EQ(raw.raw2, 0x65);
    EXPECT_EQ(DecodeDali(DaliRecord("21 A3 64")).value, 100);
}

TEST(DaliRecord, ADecodedLevelIsWrittenBackUnchanged)
{
    // Each second byte is even, so all five are levels. Encoding truncates, so a percentage that
    // lands slightly below the whole number would come back one too low.
    for (const char* record : {"21 08 7F", "21 0C 22", "21 FE 80", "21 0A 05", "21 08 FE"}) {
        const std::optional<CommandRecord> again = EncodeDali(DecodeDali(DaliRecord(record)));
        ASSERT_TRUE(again);
        EXPECT_EQ(HexText(*again), record);
    }
}
