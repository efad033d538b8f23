// commandcodectests.cpp — command records: the family of a record, the editor's offered families, and the record layouts of the simple families.
#include <gtest/gtest.h>

#include <string>

#include "database/codecs/commandcategories.h"
#include "database/codecs/commandcodec.h"
#include "database/codecs/commandrecord.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/support/hexbytes.h"
#include "tests/support/testmodules.h"

namespace {

namespace Cat = CommandCategory;

// Checks how three-byte command records are sorted into families, which families the editor offers
// for a target, and how settings become records and come back. CodecRecord and CodecHex convert
// between records and hex text, so the tables can state records as they appear on the wire; a text
// of fewer than three bytes throws in at(). One code byte can belong to several families, so facts
// about the target travel beside the record, and encoder and decoder must be given the same layout
// flag.
CommandRecord CodecRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

std::string CodecHex(const CommandRecord& record)
{
    return HexText(record);
}

}  // namespace

TEST(CommandFamily, CodeAndParametersPickTheFamilyInTheirOrder)
{
    const CommandRecordFacts plain;
    CommandRecordFacts registers;
    registers.registerTarget = true;
    CommandRecordFacts shutters1to4;
    shutters1to4.shutterRelays1to4 = true;
    CommandRecordFacts shutters5to8;
    shutters5to8.shutterRelays5to8 = true;
    struct Case {
        const char* record;
        // A reference, so the facts above have to outlive the table.
        const CommandRecordFacts& facts;
        int category;
    };
    // Neighbouring rows differ in one thing, so a test made in the wrong order shows up: 01 F4 00
    // is a relay but 01 F4 E4 a motor, and with registers 2B 40 00 is a lock time while 2B 80 00
    // stays a threshold.
    const Case cases[] = {
        {"01 F4 E4", plain, Cat::kMotor},   // the motor mark is tested before the relay mark
        {"01 FE FE", plain, Cat::kMotor},
        {"01 FE 00", plain, Cat::kOutput},
        {"01 F4 00", plain, Cat::kRelay},
        {"03 00 FD", plain, Cat::kFlicker},
        {"23 00 FB", plain, Cat::kRelativeDim},
        {"05 00 FC", plain, Cat::kRelativeDim},
        {"04 00 1E", plain, Cat::kOutput},
        {"07 45 03", plain, Cat::kKeySend},
        {"07 FA 00", plain, Cat::kStatusCommand},
        {"08 FD 00", plain, Cat::kKeyLock},
        {"08 12 00", plain, Cat::kDelayedKeySend},
        {"16 C5 1C", plain, Cat::kLedLevel},
        {"16 70 03", plain, Cat::kPeriphery},
        {"16 20 52", plain, Cat::kLed},
        {"2B 40 00", registers, Cat::kLockTime},
        {"2B 40 00", plain, Cat::kThreshold},
        {"2B 80 00", registers, Cat::kThreshold},
        {"2C 19 F4", plain, Cat::kThreshold},
        {"13 01 00", shutters1to4, Cat::kMotor},
        {"13 01 00", plain, Cat::kRelay},
        {"13 10 00", shutters1to4, Cat::kRelay},   // relay 5 is no motor relay there
        {"13 10 00", shutters5to8, Cat::kMotor},
        {"6D F7 05", plain, Cat::kKeyTable},
        {"6D 00 05", plain, Cat::kNone},
        {"00 12 34", plain, Cat::kUnprogrammed},
        {"0E 00 00", plain, Cat::kNone},
        {"64 FB 05", plain, Cat::kDynamicGroup},
        {"29 20 FA", plain, Cat::kCounting},
        {"68 FF 16", plain, Cat::kStatusMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(CategoryOfCommand(CodecRecord(c.record), c.facts), c.category);
    }
    // 110 is 0x6E, the first code after the key table's 0x6D. The second byte F7 is the mark that
    // makes a 6D record a key table, so this shows that the mark alone does not decide.
    for (int code = 110; code <= 255; ++code)
        EXPECT_EQ(CategoryOfCommand({static_cast<std::uint8_t>(code), 0xF7, 0}, plain), Cat::kNone) << code;
}

TEST(CommandFamily, PseudoTargetsAndFirmwareGatesDecideWhatIsOffered)
{
    // Each of the other two differs from current in one argument, so the relay timer checks below
    // show that both the type and the firmware count.
    const ModuleIdentity old = MakeTestIdentity(11, 0x100101);
    const ModuleIdentity current = MakeTestIdentity(11, 0x200101);
    const ModuleIdentity coupler = MakeTestIdentity(12, 0x200101);
    for (int flags : {CommandEditorFlag::kKeyTableTarget, CommandEditorFlag::kKeySendTarget,
                      CommandEditorFlag::kKeyTableTarget | CommandEditorFlag::kProgramSource}) {
        // A pseudo target leaves its own family and kNone on offer, and kProgramSource beside it
        // adds nothing.
        const int only = (flags & CommandEditorFlag::kKeySendTarget) != 0 ? Cat::kKeySend : Cat::kKeyTable;
        for (int category = Cat::kNone; category <= Cat::kLast; ++category)
            EXPECT_EQ(CommandCategoryOffered(category, flags, current), category == only || category == Cat::kNone)
                << flags << " " << category;
    }
    EXPECT_FALSE(CommandCategoryOffered(Cat::kKeyTable, 0x81, current));
    EXPECT_FALSE(CommandCategoryOffered(Cat::kNeverOffered, 0x81, current));
    // 0x81 and 0x80 differ in the lowest bit alone, and programming depends on it.
    EXPECT_TRUE(CommandCategoryOffered(Cat::kProgramming, 0x81, current));
    EXPECT_FALSE(CommandCategoryOffered(Cat::kProgramming, 0x80, current));
    EXPECT_TRUE(CommandCategoryOffered(Cat::kRelayTimer, 0x7F, current));
    EXPECT_FALSE(CommandCategoryOffered(Cat::kRelayTimer, 0x7F, old));
    EXPECT_FALSE(CommandCategoryOffered(Cat::kRelayTimer, 0x7F, coupler));
    // The two firmware numbers are neighbours, which pins the limit: 0x17050F is the first that
    // offers the family.
    EXPECT_FALSE(CommandCategoryOffered(Cat::kLedLevel, 0x7F, MakeTestIdentity(11, 0x17050E)));
    EXPECT_TRUE(CommandCategoryOffered(Cat::kLedLevel, 0x7F, MakeTestIdentity(11, 0x17050F)));
    EXPECT_TRUE(HasRegisterLayout(MakeTestIdentity(11, 0x160901)));
    EXPECT_FALSE(HasRegisterLayout(MakeTestIdentity(11, 0x160900)));
    // Type 212 is refused although its firmware lies well above the limit that type 11 just
    // passed.
    EXPECT_FALSE(HasRegisterLayout(MakeTestIdentity(212, 0x200101)));
}

TEST(CommandLayouts, DynamicGroups)
{
    EXPECT_EQ(CodecHex(EncodeDynamicGroup({0, 5})), "64 FB 05");
    // 300 is 0x12C, of which 2C is sent.
    EXPECT_EQ(CodecHex(EncodeDynamicGroup({1, 300})), "64 FE 2C") << "the low eight bits of the typed number";
    EXPECT_EQ(CodecHex(EncodeDynamicGroup({2, 9})), "64 FD 00");
    EXPECT_EQ(CodecHex(EncodeDynamicGroup({-1, 9})), "64 FF FF");
    EXPECT_EQ(DecodeDynamicGroup(CodecRecord("64 FB 05")), (DynamicGroupSettings{0, 5}));
    EXPECT_EQ(DecodeDynamicGroup(CodecRecord("64 FD 07")), (DynamicGroupSettings{2, 0}));
    EXPECT_FALSE(DecodeDynamicGroup(CodecRecord("64 12 34")).has_value());
}

TEST(CommandLayouts, ThresholdsRoundTripInBothLayouts)
{
    struct Case {
        ThresholdSettings settings;
        bool registers;
        const char* record;
    };
    // With registers, 500 is 0x1F4: its top two bits go into the low bits of the second byte and
    // F4 into the third. 0x99 is 1 0 01 10 01, with the second setting 1 in bits 4 and 5 and the
    // third setting 2 in bits 2 and 3; the first setting picks the code and the top bit. Without
    // registers the third setting picks a single bit, 4 giving 0x40 and 0 giving 0x04.
    const Case cases[] = {
        {{1, 1, 2, 500}, true, "2B 99 F4"},
        {{1, 1, 2, 1023}, true, "2B 9B FF"},   // what an empty value field sends
        {{2, 1, 2, 500}, true, "2C 19 F4"},
        {{3, 3, 3, 0}, true, "2C BC 00"},
        {{0, 0, 4, 100}, false, "2B 40 64"},
        {{0, 0, 0, 100}, false, "2B 04 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(CodecHex(EncodeThreshold(c.settings, c.registers)), c.record);
        EXPECT_EQ(DecodeThreshold(CodecRecord(c.record), c.registers), c.settings);
    }
}

TEST(CommandLayouts, CountingRoundTripsAndTheSecondMode)
{
    struct Case {
        CountingSettings settings;
        bool variables;
        const char* record;
    };
    // The sign picks the code, 29 for adding and 2A for subtracting, with zero sent as 2A. The
    // variable takes the top four bits and the amount the other twelve: 2 and 250 give 20 FA.
    // Without variables the record has no place for the number, and the decoder supplies 5.
    const Case cases[] = {
        {{false, 2, 250}, true, "29 20 FA"},
        {{false, 0, -300}, true, "2A 01 2C"},
        {{false, 0, 0}, true, "2A 00 00"},
        {{true, 11, 0}, true, "2A BF FA"},
        {{false, 5, 4000}, false, "29 0F A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(CodecHex(EncodeCounting(c.settings, c.variables)), c.record);
        EXPECT_EQ(DecodeCounting(CodecRecord(c.record), c.variables), c.settings);
    }
    // 9000 is 0x2328 and would reach into the top four bits, so it is cut to 4000, which is 0xFA0,
    // and the 3 stays intact.
    EXPECT_EQ(CodecHex(EncodeCounting({false, 3, 9000}, true)), "29 3F A0") << "an amount never spills into the variable";
}

TEST(CommandLayouts, KeyTableNumbers)
{
    EXPECT_EQ(CodecHex(EncodeKeyTableCommand(3)), "6D F7 02");
    // The record holds the number less one, so 0 wraps round to FF.
    EXPECT_EQ(CodecHex(EncodeKeyTableCommand(0)), "6D F7 FF");
    EXPECT_EQ(CodecHex(EncodeKeyTableCommand(std::nullopt)), "6D F7 00");
    EXPECT_EQ(DecodeKeyTableNumber(CodecRecord("6D F7 02")), 3);
}

TEST(CommandLayouts, RawBytesAreGroupsOfHexDigits)
{
    struct Case {
        const char* text;
        int groups;
        const char* bytes;
    };
    const Case cases[] = {
        {"12 34 56", 3, "12 34 56"},
        {"12-34-56", 3, "12 34 56"},
        {"12,34,56", 3, "12 34 56"},
        {"12 34", 2, "12 34"},
        {"", 0, ""},
        {"1234 x", 1, "34"},   // a long group sends its low byte
        {"1 2 3 4 5 6 7 8 9 A B C D E F 1", 16, "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The count goes on to 16 while the parser keeps 15 bytes, so a text that is too long can
        // still be recognised by its count.
        EXPECT_EQ(CountHexGroups(c.text), c.groups);
        const RawCommandBytes raw = ParseRawCommandBytes(c.text);
        EXPECT_EQ(HexText(std::span(raw.bytes).first(static_cast<std::size_t>(raw.count))), c.bytes);
    }
    // These lengths fill telegrams of 8, 12 and 20 bytes, which have five bytes in front of the
    // command.
    for (int count = 0; count <= 16; ++count)
        EXPECT_EQ(IsSendableRawByteCount(count), count == 3 || count == 7 || count == 15) << count;
}

TEST(CommandLayouts, PercentagesSnapToTheTargetsSteps)
{
    // The flag selects the coarser steps, and 33.3 goes down to a step in both cases; values
    // outside 0 to 100 are held at the ends.
    EXPECT_DOUBLE_EQ(SnapPercentToSteps(33.3, true), 32.0);
    EXPECT_DOUBLE_EQ(SnapPercentToSteps(33.3, false), 33.0);
    EXPECT_DOUBLE_EQ(SnapPercentToSteps(150.0, false), 100.0);
    EXPECT_DOUBLE_EQ(SnapPercentToSteps(-5.0, true), 0.0);
}
