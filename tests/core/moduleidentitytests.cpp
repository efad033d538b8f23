// moduleidentitytests.cpp — decoding a serial-number answer and the firmware capability rules.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/localtime.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/support/testmodules.h"

namespace {

// The module clock reads 14 December 2026 09:05 for every test here.
class ModuleIdentityTest : public ::testing::Test {
protected:
    // Packed dates hold a year byte, a month and a day, with the year counted from 1990. This
    // clock therefore makes 0x240C0E today: 0x24 is 36 and gives 2026, 0x0C is month 12, 0x0E is
    // day 14. The plausibility checks depend on exactly this day.
    void SetUp() override { SetFixedLocalTime(LocalTime{2026, 12, 1, 14, 9, 5, 0, 0}); }
    // The fixed time is set through a free function and not held in the fixture, so it has to be
    // taken back here or later tests in the same process would run with it.
    void TearDown() override { SetFixedLocalTime(std::nullopt); }
};

using Answer = std::array<std::uint8_t, 14>;

// Serial 1A 93 0F 12 34 56 (serial date 0x1A030F), firmware field as given, hardware type 7.
Answer IdentityItem(std::uint8_t first, std::uint8_t fwYear, std::uint8_t fwMonth, std::uint8_t fwDay,
                  std::uint8_t type = 7)
{
    // Bytes 1 to 6 are the serial number, 7 to 9 the firmware date and 11 the hardware type. The
    // serial date is read from bytes 1 to 3, so it overlaps the serial number.
    return {first, 0x1A, 0x93, 0x0F, 0x12, 0x34, 0x56, fwYear, fwMonth, fwDay, 0x00, type, 0x00, 0x00};
}

}  // namespace

TEST_F(ModuleIdentityTest, DecodeLaysOutSerialDatesAndType)
{
    ModuleIdentity identity;
    const Answer answer = IdentityItem(0x01, 0x1D, 0xFC, 0x01);  // high nibble of the month is not part of it
    EXPECT_TRUE(identity.Decode(answer));
    EXPECT_EQ(identity.serial, (std::array<std::uint8_t, 6>{0x1A, 0x93, 0x0F, 0x12, 0x34, 0x56}));
    // Byte 2 is 0x93, but only its low nibble counts as the month, which turns 1A 93 0F into
    // 0x1A030F. The serial number itself keeps the raw 0x93.
    EXPECT_EQ(identity.serialDate, 0x1A030Fu);
    EXPECT_EQ(identity.GetFirmwareDate(), 0x1D0C01);
    EXPECT_EQ(identity.hardwareType, 7);
    EXPECT_TRUE(identity.HasSerial());
    // Firmware 0x1D0C01 is 1 December 2019, well before the fixed clock, so no rejection is
    // counted.
    EXPECT_EQ(identity.dateRejectCount, 0);
}

TEST_F(ModuleIdentityTest, DecodeSpecialCases)
{
    struct Case {
        const char* name;
        Answer answer;
        // A false result does not mean the fields stay empty: the rows that fail still state the
        // firmware date and the type that Decode leaves behind.
        bool valid;
        std::int32_t firmware;
        std::uint8_t type;
    };
    // In the first three rows the firmware date is replaced by the serial date 0x1A030F. The FD
    // row carries a well-formed firmware field, 1D 0C 01, to show that byte 0 alone is enough for
    // that. The future row is 0x240C0F, one day after the fixed clock.
    const Case cases[] = {
        {"byte 0 FD takes the serial date", IdentityItem(0xFD, 0x1D, 0x0C, 0x01), true, 0x1A030F, 7},
        {"firmware field 01 01 01 takes the serial date", IdentityItem(0x00, 0x01, 0x01, 0x01), true, 0x1A030F, 7},
        {"empty firmware field takes the serial date", IdentityItem(0x00, 0x00, 0x00, 0x00), true, 0x1A030F, 7},
        {"firmware in the future", IdentityItem(0x00, 0x24, 0x0C, 0x0F), false, 0x240C0F, 7},
        {"unsupported type", IdentityItem(0x00, 0x1D, 0x0C, 0x01, 13), false, 0x1D0C01, 13},
        {"coupler of newer firmware", IdentityItem(0x00, 0x21, 0x0B, 0x02, 12), true, 0x210B02, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new object because an identity carries its count of rejected dates from
        // one check to the next.
        ModuleIdentity identity;
        EXPECT_EQ(identity.Decode(c.answer), c.valid);
        EXPECT_EQ(identity.firmwareDate, c.firmware);
        EXPECT_EQ(identity.hardwareType, c.type);
    }
}

TEST_F(ModuleIdentityTest, OldAnswersCarryNoHardwareType)
{
    // Byte 11 holds 7, yet the decoded type is 0: with firmware 0x030709 the type field is not
    // read. One day later, at 0x03070A, it is, so the same byte then yields 7.
    Answer answer{0x00, 0x03, 0x07, 0x09, 0, 0, 0, 0x03, 0x07, 0x09, 0, 7, 0, 0};
    ModuleIdentity identity;
    EXPECT_FALSE(identity.Decode(answer));   // type 0 is not supported
    EXPECT_EQ(identity.hardwareType, 0);
    answer[9] = 0x0A;                        // firmware 0x03070A: the type field counts
    EXPECT_FALSE(identity.Decode(answer));   // still below the oldest supported firmware
    EXPECT_EQ(identity.hardwareType, 7);
    // Eleven bytes end at index 10, one short of the type field at index 11.
    EXPECT_FALSE(identity.Decode(std::span(answer).first(11)));
}

TEST_F(ModuleIdentityTest, PlausibleDates)
{
    // One object serves the whole test on purpose, since the rejections have to add up across the
    // calls below.
    ModuleIdentity identity;
    EXPECT_FALSE(identity.IsPlausibleDate(0x240D01));  // month 13
    EXPECT_FALSE(identity.IsPlausibleDate(0x24021E));  // 30 February
    EXPECT_FALSE(identity.IsPlausibleDate(0x24041F));  // 31 April
    // Dates that do not exist in the calendar are refused without being counted; only dates after
    // today raise the counter.
    EXPECT_EQ(identity.dateRejectCount, 0);
    EXPECT_TRUE(identity.IsPlausibleDate(0x240C0E));   // today
    EXPECT_TRUE(identity.IsPlausibleDate(0x240C00));   // day 0 passes
    // Tomorrow is refused six times and the counter follows each refusal. From the seventh call on
    // the clock is no longer held against a date.
    for (int rejection = 1; rejection <= 6; ++rejection) {
        EXPECT_FALSE(identity.IsPlausibleDate(0x240C0F)) << rejection;  // tomorrow
        EXPECT_EQ(identity.dateRejectCount, rejection);
    }
    EXPECT_TRUE(identity.IsPlausibleDate(0x240C0F));
    // This is the month 13 value refused at the start of the test. After six rejections the
    // calendar check is skipped as well.
    EXPECT_TRUE(identity.IsPlausibleDate(0x240D01));   // now every date passes
}

TEST_F(ModuleIdentityTest, CouplersAndInterfacesHaveNoFeatures)
{
    EXPECT_EQ(MakeTestIdentity(12, 0x210B01).GetEffectiveHardwareType(), 12);
    // A type 12 with firmware 0x210B02 or later acts as type 212, and its name changes from VH to
    // VHZ. The day before, it is still a plain 12. The stored hardwareType is not what tells the
    // two apart.
    EXPECT_EQ(MakeTestIdentity(12, 0x210B02).GetEffectiveHardwareType(), 212);
    EXPECT_EQ(MakeTestIdentity(16, 0x300101).GetEffectiveHardwareType(), 16);
    EXPECT_EQ(MakeTestIdentity(12, 0x210B01).GetHardwareTypeName(false), "VH");
    EXPECT_EQ(MakeTestIdentity(12, 0x210B02).GetHardwareTypeName(false), "VHZ");
    EXPECT_EQ(MakeTestIdentity(12, 0x210B02).GetHardwareTypeName(true), "KIV-VHZ");
    // Type 212 appears twice, once reached from 12 through the firmware date and once given
    // directly, so both ways have to end without features.
    const ModuleIdentity identities[] = {MakeTestIdentity(12, 0x210B01),  MakeTestIdentity(12, 0x210B02),
                                         MakeTestIdentity(212, 0x300101), MakeTestIdentity(16, 0x300101),
                                         MakeTestIdentity(33, 0x300101),  MakeTestIdentity(34, 0x300101)};
    for (const ModuleIdentity& identity : identities) {
        SCOPED_TRACE(::testing::Message() << "type " << int{identity.hardwareType});
        // The last enumerator named here is the upper bound, so a rule placed after it is not
        // visited. TextBlockCount ignores the type and would return 85 for these firmware dates,
        // so it must stay outside this range for the test to hold.
        for (int r = 0; r <= static_cast<int>(CapabilityRule::SupportsIPortDeviceTemplates); ++r) {
            const auto rule = static_cast<CapabilityRule>(r);
            // These two rules can be nonzero for a coupler: the first is true for all six
            // identities, and the second turns on for type 212 at 0x080101.
            if (rule == CapabilityRule::IsCouplerOrInterface || rule == CapabilityRule::IsSupportedModule)
                continue;
            EXPECT_EQ(identity.Capability(rule), 0) << "rule " << r;
        }
        EXPECT_TRUE(identity.IsCouplerOrInterface());
        EXPECT_TRUE(identity.GetSupportedPeripheryTypes().empty());
    }
    EXPECT_EQ(MakeTestIdentity(12, 0x210B02).GetModuleClass(), 2);
    EXPECT_EQ(MakeTestIdentity(16, 0x210B02).GetModuleClass(), 0);
    // Type 33 shares class 1 with the regular modules, so the class alone does not separate an
    // interface from a module.
    EXPECT_EQ(MakeTestIdentity(33, 0x210B02).GetModuleClass(), 1);
}

TEST_F(ModuleIdentityTest, RulesTurnOnAtTheirFirmwareDate)
{
    using enum CapabilityRule;
    struct Case {
        CapabilityRule rule;
        std::uint8_t type;
        // First firmware date at which the value in "on" applies; "before" is expected for the
        // number directly below it.
        std::int32_t from;
        int before;
        int on;
    };
    // Yes/no rules and counts share this table because Capability returns an int for both. Where a
    // rule has several steps, the rows form a chain: TextBlockCount goes 0, 26, 37, 45, 53, 77,
    // 85, and each row starts with the value the previous one ended on. Changing one step means
    // changing both neighbouring rows.
    const Case cases[] = {
        {SupportsIPort, 5, 0x160101, 0, 1},
        {SupportsIPortFragments, 5, 0x1E0801, 0, 1},
        {HasExtendedDiagnostics, 5, 0x100613, 0, 1},
        {HasPPort, 14, 0x080717, 0, 1},
        {HasPPort, 7, 0x0A0501, 0, 1},
        {HasPPort, 21, 0x0A0501, 0, 1},
        {HasPPort, 32, 0x0A0501, 0, 1},
        {HasPortKeyInputs, 7, 0x0A0501, 0, 1},
        {HasPortKeyInputs, 31, 0x0A0501, 0, 1},
        {HasLamps, 5, 0x090218, 0, 1},
        {SumCount, 5, 0x090218, 0, 4},
        {SumCount, 5, 0x200515, 4, 6},
        {OutputCount, 5, 0x100510, 2, 3},
        {OutputCount, 5, 0x160113, 3, 4},
        {LampCommandRowCount, 5, 0x160901, 1, 12},
        {Item53Variant, 5, 0x0E0501, 0, 4},
        {Item53Variant, 5, 0x100708, 4, 10},
        {KeyTableCount, 5, 0x12081C, 4, 5},
        {KeyTableCount, 5, 0x160119, 5, 10},
        {KeyTableCount, 4, 0x090101, 1, 3},
        {BaseKeyTableCount, 4, 0x090101, 1, 3},
        {BaseKeyTableCount, 4, 0x0A0C15, 3, 4},
        {BaseKeyTableCount, 30, 0x0A0C15, 3, 4},
        {BaseKeyTableCount, 5, 0x0A0901, 3, 4},
        {EditorKeyTableCount, 5, 0x060901, 0, 2},
        {EditorKeyTableCount, 5, 0x090101, 2, 3},
        {EditorKeyTableCount, 5, 0x0D0B01, 3, 4},
        {IsSupportedModule, 4, 0x080101, 0, 1},
        {IsSupportedModule, 212, 0x080101, 0, 1},
        {HasExtendedMotorFunctions, 8, 0x1E0907, 0, 1},
        {HasExtendedMotorFunctions, 27, 0x230901, 0, 1},
        {HasExtendedMotorFunctions, 31, 0x230901, 0, 1},
        {HasOutputStatusCommands, 5, 0x090101, 0, 1},
        {HasTimer, 5, 0x0C0201, 0, 1},
        {HasTransponder, 5, 0x0C040D, 0, 1},
        {HasNewVariables, 5, 0x160901, 0, 1},
        {HasRegulators, 5, 0x0C0316, 0, 1},
        {SupportsSecondKeyAction, 5, 0x08060D, 0, 1},
        {HasItems17To21, 5, 0x120C0C, 0, 1},
        {HasNewOutputItems, 5, 0x120101, 0, 1},
        {HasExtendedRegulators, 5, 0x160701, 0, 1},
        {HasTPortSettings, 5, 0x120514, 0, 1},
        {HasVariableItem11, 5, 0x170110, 0, 1},
        {SupportsIPortDeviceTemplates, 5, 0x12090C, 0, 1},
        {TextBlockCount, 5, 0x080701, 0, 26},
        {TextBlockCount, 5, 0x0E0616, 26, 37},
        {TextBlockCount, 5, 0x10050E, 37, 45},
        {TextBlockCount, 5, 0x180201, 45, 53},
        {TextBlockCount, 5, 0x1B040A, 53, 77},
        {TextBlockCount, 5, 0x1D0C01, 77, 85},
        {TextBlockCount, 12, 0x1D0C01, 77, 85},  // does not look at the type
    };
    for (const Case& c : cases) {
        // The cast to int makes the type print as a number and not as a character, and std::hex
        // comes after it so that only the date is shown in hexadecimal.
        SCOPED_TRACE(::testing::Message() << "rule " << static_cast<int>(c.rule) << " type " << int{c.type}
                                          << std::hex << " from 0x" << c.from);
        // The subtraction works on the packed number. For 0x160101 it gives 0x160100, a day 0 that
        // no calendar has, but still the largest value below the threshold.
        EXPECT_EQ(MakeTestIdentity(c.type, c.from - 1).Capability(c.rule), c.before);
        EXPECT_EQ(MakeTestIdentity(c.type, c.from).Capability(c.rule), c.on);
    }
}

TEST_F(ModuleIdentityTest, TypeOnlyRules)
{
    struct Case {
        std::uint8_t type;
        // The last two names tell which firmware they are checked with: the P-Port with 0x010101,
        // the extended motor functions with 0x300101.
        bool regular, tPort, iPort, pPortOldFirmware, extendedMotorNewest;
    };
    const Case cases[] = {
        {5, true, true, true, false, false},
        {8, true, true, true, true, true},
        {30, true, false, true, true, true},   // a P-Port without a T-Port
        {31, true, false, false, true, true},
        {32, true, false, true, false, false},
        {200, true, true, true, false, false}, // unknown types pass every exclusion-only rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.type});
        // Firmware 0x010101 lies below every threshold of the rule table, so a true result here
        // comes from the type alone. Type 8 has its P-Port even then, whereas type 32 gets one
        // only from 0x0A0501.
        EXPECT_EQ(MakeTestIdentity(c.type, 0x010101).IsRegularModule(), c.regular);
        EXPECT_EQ(MakeTestIdentity(c.type, 0x010101).HasTPort(), c.tPort);
        EXPECT_EQ(MakeTestIdentity(c.type, 0x010101).HasIPort(), c.iPort);
        EXPECT_EQ(MakeTestIdentity(c.type, 0x010101).HasPPort(), c.pPortOldFirmware);
        EXPECT_EQ(MakeTestIdentity(c.type, 0x300101).HasExtendedMotorFunctions(), c.extendedMotorNewest);
        EXPECT_EQ(MakeTestIdentity(c.type, 0x010101).GetModuleClass(), 1);
    }
    // Firmware 0x300101 is past every threshold of the rule table, so it is the type 200 that
    // keeps both rules false.
    EXPECT_FALSE(MakeTestIdentity(200, 0x300101).HasPPort());
    EXPECT_FALSE(MakeTestIdentity(200, 0x300101).IsSupportedModule());
}

TEST_F(ModuleIdentityTest, PeripheryTypesFollowFirmware)
{
    using Codes = std::vector<std::uint8_t>;
    // The vectors are compared element by element, so the order of the codes is part of the
    // expectation: 252 is added in front of 38 and 46, not behind them.
    EXPECT_EQ(MakeTestIdentity(5, 0x080600).GetSupportedPeripheryTypes(), (Codes{38, 46}));
    EXPECT_EQ(MakeTestIdentity(5, 0x080601).GetSupportedPeripheryTypes(), (Codes{252, 38, 46}));
    EXPECT_EQ(MakeTestIdentity(5, 0x1D0A13).GetSupportedPeripheryTypes(),
              (Codes{252, 225, 226, 227, 228, 229, 230, 231, 232, 233, 197, 193, 198, 194, 196, 199, 38, 46, 209, 210,
                     211, 212, 213}));
    // One day later 228 and the block 209 to 213 are gone, which takes the list from 23 codes to
    // 17.
    EXPECT_EQ(MakeTestIdentity(5, 0x1D0A14).GetSupportedPeripheryTypes(),
              (Codes{252, 225, 226, 227, 229, 230, 231, 232, 233, 197, 193, 198, 194, 196, 199, 38, 46}));
    // One code more than the 17 at 0x1D0A14.
    EXPECT_EQ(MakeTestIdentity(5, 0x1E0B0F).GetSupportedPeripheryTypes().size(), 18u);
    EXPECT_TRUE(MakeTestIdentity(30, 0x1E0B0F).GetSupportedPeripheryTypes().empty());
}

TEST_F(ModuleIdentityTest, ThresholdRegistersDropToFourWithTheFineStepFirmware)
{
    const struct {
        std::uint8_t type;
        std::int32_t firmware;
        // Type 1 drops from five to four at 0x160901. The couplers and interfaces are checked with
        // the later 0x170101 and still have five, so the date alone does not decide.
        int registers;
    } cases[] = {{1, 0x160900, 5}, {1, 0x160901, 4}, {12, 0x170101, 5}, {16, 0x170101, 5},
                 {33, 0x170101, 5}, {34, 0x170101, 5}, {212, 0x170101, 5}};
    for (const auto& c : cases) {
        ModuleIdentity identity;
        identity.hardwareType = c.type;
        identity.firmwareDate = c.firmware;
        EXPECT_EQ(identity.GetThresholdCount(), c.registers) << int(c.type) << " " << std::hex << c.firmware;
    }
}
