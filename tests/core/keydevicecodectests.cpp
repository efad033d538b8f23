// keydevicecodectests.cpp — record layouts of key sending, delayed key sending, the key lock and the lock times, both ways.
#include <gtest/gtest.h>

#include <string>

#include "database/codecs/keydevicecodec.h"
#include "tests/support/hexbytes.h"

namespace {

// One hex text serves both directions: the tests compare it with the encoder's output and send it
// through here to the decoder.
CommandRecord KeyRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    // The checked at() stops a text that is too short instead of reading past its end; bytes after
    // the third are ignored.
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

}  // namespace

// The byte's value range selects the unit: 1 to 60 is unit 0, 61 to 150 unit 1, 151 to 200 unit 2,
// and from 201 on unit 3. The count is the distance from the range's start, so {1, 5} becomes 60 +
// 5 = 65.
TEST(DelayByte, CountAndUnitShareOneByte)
{
    struct Case {
        int byte;
        DelayCount delay;
    };
    // The cases sit on both ends of the ranges, where an error of one would slip into the
    // neighbouring unit.
    const Case cases[] = {{1, {0, 1}}, {60, {0, 60}}, {61, {1, 1}}, {65, {1, 5}}, {150, {1, 90}},
                          {151, {2, 1}}, {200, {2, 50}}, {201, {3, 1}}, {245, {3, 45}}};
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDelayByte(c.delay), c.byte) << c.byte;
        EXPECT_EQ(DecodeDelayByte(static_cast<std::uint8_t>(c.byte)), c.delay) << c.byte;
    }
    // Beyond a unit's limit the count is shown as it is, and nothing chosen writes no byte.
    EXPECT_EQ(DecodeDelayByte(250), (DelayCount{3, 50}));
    // Zero lies below the first range and reads as count 0, which no typed count can give because
    // typed counts start at 1.
    EXPECT_EQ(DecodeDelayByte(0), (DelayCount{0, 0}));
    // Unit -1 means no unit is chosen; the count 5 is then ignored.
    EXPECT_EQ(EncodeDelayByte({-1, 5}), 0xFF);
}

TEST(DelayByte, TypedCountsStayWithinTheirUnit)
{
    struct Case {
        int typed, unit, kept;
    };
    // The limits 60, 90, 50 and 45 are the sizes of the ranges in the delay byte. A count above
    // them would change its unit: 91 in unit 1 would be 60 + 91 = 151, which reads back as count 1
    // of unit 2. Without a unit there is no upper limit, so 300 stays.
    const Case cases[] = {{0, 0, 1}, {-3, 1, 1}, {75, 0, 60}, {75, 1, 75}, {91, 1, 90},
                          {51, 2, 50}, {46, 3, 45}, {300, -1, 300}};
    for (const Case& c : cases)
        EXPECT_EQ(LimitDelayCount(c.typed, c.unit), c.kept) << c.typed << " in unit " << c.unit;
}

// Each table's action takes two bits of the second byte, the first table in the lowest pair. The
// third byte is the key mask as it stands.
TEST(KeySendRecord, ActionsPerTableAndTheKeyMaskInBothCodes)
{
    KeySendSettings settings;
    settings.keys = 0x0F;
    settings.actions = {1, 3, 0, 0};
    // Actions 1 and 3 give 1 | 3 << 2 = 0x0D.
    EXPECT_EQ(HexText(EncodeKeySend(settings, 4, true)), "17 0D 0F");
    // The other code carries three tables; bit 0x40 is set on top of the same 0x0D, and decoding
    // must not take it for a fourth table's action.
    EXPECT_EQ(HexText(EncodeKeySend(settings, 3, false)), "07 4D 0F");
    EXPECT_EQ(DecodeKeySend(KeyRecord("07 4D 0F"), 3), settings);
    EXPECT_EQ(DecodeKeySend(KeyRecord("17 0D 0F"), 4), settings);
    // Tables the target lacks neither write nor read bits.
    settings.actions = {2, 2, 2, 2};
    EXPECT_EQ(HexText(EncodeKeySend(settings, 1, true)), "17 02 0F");
    // With no tables the action bits FF are dropped, and the empty key mask leaves the default
    // settings.
    EXPECT_EQ(DecodeKeySend(KeyRecord("17 FF 00"), 0), KeySendSettings{});
}

TEST(DelayedKeySendRecord, SendAndCancelPerTable)
{
    struct Case {
        DelayedKeySendSettings settings;
        const char* record;
    };
    // The table selects the code: 08, 1B, 1C, 1D for tables 0 to 3. The second byte is the delay
    // byte, for example {3, 45} = 200 + 45 = F5.
    const Case cases[] = {
        {{2, false, 0x81, {1, 5}}, "1C 41 81"},
        {{1, true, 0, {0, 1}}, "1B 00 FF"},
        {{0, false, 0x01, {0, 60}}, "08 3C 01"},
        {{3, false, 0xFF, {3, 45}}, "1D F5 FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexText(EncodeDelayedKeySend(c.settings)), c.record);
        DelayedKeySendSettings expected = c.settings;
        // A cancel record has 00 where the delay stands, so the delay given to the encoder cannot
        // come back and the default is expected.
        if (expected.cancel)
            expected.delay = DelayedKeySendSettings{}.delay;
        EXPECT_EQ(DecodeDelayedKeySend(KeyRecord(c.record)), expected) << c.record;
    }
    // Table -1 has no code; the first byte then becomes FF.
    EXPECT_EQ(EncodeDelayedKeySend({-1, false, 0x01, {0, 1}})[0], 0xFF);
}

TEST(KeyLockRecord, TimedForGoodAndLifted)
{
    struct Case {
        KeyLockSettings settings;
        const char* record;
    };
    // FD or FE in the second byte marks a lock record under code 08, above F5, the highest delay a
    // limited count gives. FD goes with either of the first two flags, and 00 after it lifts the
    // lock; FF after FE locks for good.
    const Case cases[] = {
        {{false, false, false, 30}, "08 FE 1E"},
        {{false, false, true, 0}, "08 FE FF"},
        {{true, false, false, 0}, "08 FD 00"},
        {{false, true, false, 30}, "08 FD 1E"},
        {{false, false, false, 250}, "08 FE FA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexText(EncodeKeyLock(c.settings)), c.record);
        EXPECT_EQ(DecodeKeyLock(KeyRecord(c.record)), c.settings) << c.record;
    }
    // An empty or out-of-range time never turns into the lifting record or into nothing.
    EXPECT_EQ(HexText(EncodeKeyLock({false, false, false, 0})), "08 FE 01");
    EXPECT_EQ(HexText(EncodeKeyLock({false, true, false, 0})), "08 FD 01");
    // 300 does not fit into a byte; it is cut to 250 (FA) instead of wrapping round to 44.
    EXPECT_EQ(HexText(EncodeKeyLock({false, false, false, 300})), "08 FE FA");
    // Zero time after FE is not a lock that the encoder writes; it reads as the default settings.
    EXPECT_EQ(DecodeKeyLock(KeyRecord("08 FE 00")), KeyLockSettings{});
}

TEST(LockTimeRecord, EveryKindBothWays)
{
    // Fields a kind does not use keep their defaults, so the comparison after decoding also shows
    // that the decoder leaves them alone.
    auto settingsOf = [](int kind) {
        LockTimeSettings s;
        s.kind = kind;
        return s;
    };
    LockTimeSettings keyStates = settingsOf(LockKind::kKeyStates);
    keyStates.table = 1;
    // Each state is split over two bytes, its high bit in the second and its low bit in the third.
    // States 1 and 3 in slots 0 and 1 give high bits 02 and low bits 03.
    keyStates.states = {1, 3, 0, 0, 0, 0, 0, 0};
    LockTimeSettings keys = settingsOf(LockKind::kKeys);
    keys.mask = 0xFF;
    keys.delay = {0, 30};
    LockTimeSettings dimmed = settingsOf(LockKind::kOutputsDimmed);
    dimmed.mask = 0x03;
    dimmed.delay = {1, 10};
    // The percentage shares the third byte with the output mask, as steps of 8 in the high nibble:
    // 48 / 8 = 6, with mask 3 this is 63.
    dimmed.percent = 48;
    LockTimeSettings outputs = settingsOf(LockKind::kOutputs);
    outputs.mask = 0x05;
    outputs.delay = {2, 2};
    LockTimeSettings relays = settingsOf(LockKind::kRelayStates);
    // Same split as for the key states: 2 in slot 0 and 3 in slot 7 give high bits 81 and low bits
    // 80.
    relays.states = {2, 0, 0, 0, 0, 0, 0, 3};
    LockTimeSettings thresholds = settingsOf(LockKind::kThresholds);
    thresholds.reg = 1;
    thresholds.states = {1, 0, 2, 0, 0, 0, 0, 0};
    struct Case {
        LockTimeSettings settings;
        const char* record;
    };
    const Case cases[] = {{keyStates, "0C 02 03"}, {keys, "09 1E FF"},   {dimmed, "0B 46 63"},
                          {outputs, "0A 98 05"},   {relays, "15 81 80"}, {thresholds, "2B 55 44"}};
    for (const Case& c : cases) {
        EXPECT_EQ(HexText(EncodeLockTime(c.settings)), c.record);
        EXPECT_EQ(DecodeLockTime(KeyRecord(c.record), true), c.settings) << c.record;
    }
    // Without the percentage field the dimmed level is neither read nor written.
    LockTimeSettings plainDimmed = dimmed;
    plainDimmed.percent = -1;
    // The same bytes as above, but the high nibble 6 is now left out and the level reads as -1.
    EXPECT_EQ(DecodeLockTime(KeyRecord("0B 46 63"), false), plainDimmed);
    EXPECT_EQ(HexText(EncodeLockTime(plainDimmed)), "0B 46 03");
    // No table chosen: the record keeps no code.
    keyStates.table = -1;
    EXPECT_EQ(HexText(EncodeLockTime(keyStates)), "FF 02 03");
}

TEST(LockTimeRecord, TypedPercentagesGoDownToSteps)
{
    // Values are rounded down to a multiple of 8, since the record has no finer step, and negative
    // ones become 0. So 100 becomes 96, not 100.
    const std::pair<int, int> cases[] = {{50, 48}, {48, 48}, {7, 0}, {100, 96}, {-5, 0}};
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(LimitLockPercent(typed), kept) << typed;
}
