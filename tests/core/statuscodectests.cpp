// statuscodectests.cpp — record layouts of the beep command, the status commands and the status messages, both ways.
#include <gtest/gtest.h>

#include <string>

#include "database/codecs/statuscodec.h"
#include "tests/support/hexbytes.h"

namespace {

// Checks the three-byte records for beeps, status commands and status messages by encoding
// settings to hex text and decoding hex back to settings. StatusRecord turns the hex notation of
// the tables into a record for the decoders. Decoding may keep values that encoding would clamp,
// so the two directions are tested separately where they differ.
CommandRecord StatusRecord(std::string_view hex)
{
    // The at() calls throw when the text holds fewer than three bytes, so a mistyped record fails
    // the test instead of reading past the end.
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

}  // namespace

TEST(BeepRecord, FormsByFirmwareAndTheirRanges)
{
    struct Case {
        BeepSettings settings;
        bool newBeeps;
        const char* record;
    };
    // The limit on the number depends on the firmware flag: 20 is written as 14 hex (20) with new
    // beeps but as 0F (15) without, and 75 stops at 32 hex (50). At the lower end -1 becomes 1.
    // Percentages are held between 1 and 100, so 250 gives 64 hex and 0 gives 01.
    const Case cases[] = {
        {{BeepMode::kSound, 3, 5, 100}, true, "40 03 05"},  {{BeepMode::kSound, 1, 20, 100}, true, "40 01 14"},
        {{BeepMode::kSound, 1, 20, 100}, false, "40 01 0F"}, {{BeepMode::kSound, 0, 75, 100}, true, "40 00 32"},
        {{BeepMode::kSound, 0, -1, 100}, true, "40 00 01"},  {{BeepMode::kPercent, 0, 1, 250}, true, "40 FE 64"},
        {{BeepMode::kPercent, 0, 1, 0}, true, "40 FE 01"},   {{BeepMode::kPlain, 0, 1, 100}, true, "40 FD 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexText(EncodeBeep(c.settings, c.newBeeps)), c.record);
}

TEST(BeepRecord, DecodedValuesAreKeptAndClampedOnlyWhenWrittenAgain)
{
    EXPECT_EQ(DecodeBeep(StatusRecord("40 FE 32"), false), BeepSettings{}) << "no percentage form";
    // Sound 07 is unknown and falls back to sound 0, while the number 3 is kept.
    const BeepSettings unknownSound = DecodeBeep(StatusRecord("40 07 03"), false);
    EXPECT_EQ(unknownSound, (BeepSettings{BeepMode::kSound, 0, 3, 100}));
    EXPECT_EQ(HexText(EncodeBeep(unknownSound, false)), "40 00 03");
    // 40 hex decodes to 64, above the limit of 50, and is reduced to 32 hex only on writing.
    const BeepSettings many = DecodeBeep(StatusRecord("40 02 40"), true);
    EXPECT_EQ(many.number, 64);
    EXPECT_EQ(HexText(EncodeBeep(many, true)), "40 02 32");
    EXPECT_EQ(DecodeBeep(StatusRecord("40 FE 32"), true), (BeepSettings{BeepMode::kPercent, 0, 1, 50}));
}

TEST(StatusCommandRecord, KindsAndMasksBothWays)
{
    struct Case {
        int kind;
        int mask;
        bool registers;
        const char* record;
    };
    const Case cases[] = {
        {StatusKind::kSensors, 0x81, true, "07 FE 81"},   {3, 0x09, true, "07 FD A9"},
        {StatusKind::kThresholds, 0x1F, false, "07 FD 1F"}, {StatusKind::kThresholds, 0x01, true, "07 FD 81"},
        {StatusKind::kRelays, 0x80, true, "07 FC 80"},     {StatusKind::kOutputs, 0x03, true, "06 01 03"},
        {StatusKind::kRegulators, 0x03, true, "07 FB 03"}, {StatusKind::kSums, 0x20, true, "07 FA 20"},
    };
    for (const Case& c : cases) {
        const CommandRecord record = EncodeStatusCommand(c.kind, static_cast<std::uint8_t>(c.mask), c.registers);
        EXPECT_EQ(HexText(record), c.record);
        EXPECT_EQ(DecodeStatusCommand(record, c.registers).kind, c.kind) << c.record;
        // The register form can add high bits, as when mask 0x09 becomes A9, so this asks only
        // that the requested bits survive.
        EXPECT_EQ(DecodeStatusCommand(record, c.registers).mask & c.mask, c.mask) << c.record;
    }
    // An unrecognised second byte gives kind -1, and encoding -1 gives the empty record.
    EXPECT_EQ(DecodeStatusCommand(StatusRecord("07 33 01"), true).kind, -1);
    EXPECT_EQ(EncodeStatusCommand(-1, 0, true), kEmptyCommandRecord);
}

TEST(StatusMessageRecord, OutputsRelaysSensorsSumsAndInputs)
{
    struct Case {
        StatusMessageSettings settings;
        const char* record;
    };
    // Sums and inputs carry their mask unchanged in the third byte. Outputs do not: 0b1001 with
    // the first flag set becomes 16 hex, so the round trip matters most there.
    const Case cases[] = {
        {{StatusMessageKind::kOutputs, 0b1001, true, false}, "68 FF 16"},
        {{StatusMessageKind::kOutputs, 0b0110, false, true}, "68 FF C8"},
        {{StatusMessageKind::kSums, 0x20, false, false}, "68 FE 20"},
        {{StatusMessageKind::kInputs, 0x02, false, false}, "68 FD 02"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexText(EncodeStatusMessage(c.settings)), c.record);
        StatusMessageSettings decoded;
        EXPECT_TRUE(DecodeStatusMessage(StatusRecord(c.record), decoded));
        EXPECT_EQ(decoded, c.settings) << c.record;
    }
    StatusMessageSettings untouched;
    EXPECT_FALSE(DecodeStatusMessage(StatusRecord("68 12 34"), untouched));
}
