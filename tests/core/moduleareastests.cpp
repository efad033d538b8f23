// moduleareastests.cpp — parameter areas: records through items and back, byte positions, coupler refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>

#include "database/commentelementid.h"
#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/moduledata.h"
#include "database/segmentdata.h"

namespace {

constexpr std::int32_t kCurrent = 0x210101;   // current layouts everywhere
constexpr std::int32_t kOlder = 0x110101;     // older outputs, thresholds and regulators

// Builds a module that stands alone, outside any model, in segment 7 and with id 21 unless told
// otherwise. Several tests rely on those two numbers as the module's own address. All items count
// as known from the file, because the getters refuse an item whose status is 0.
std::unique_ptr<ModuleData> MakeAreaModule(std::uint8_t type, std::int32_t firmware, int id = 21)
{
    auto module = std::make_unique<ModuleData>();
    module->Init(7, static_cast<std::uint32_t>(id));
    module->identity.hardwareType = type;
    module->identity.firmwareDate = firmware;
    module->flags |= ModuleFlag::kIdentityDecoded;
    for (ModuleItem& item : module->items)
        item.status = ItemStatus::kFromFile;
    return module;
}

// Compares raw bytes, so it also sees fields a test does not name. Both records must have started
// from the same fill, since a byte the getter leaves alone counts as a difference.
template <typename Record>
bool SameAreaRecord(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// A value's place in the list is its index in the item's data, so lists often begin with zeros
// just to reach the byte that matters. Bytes not given are 0xFF, and a list may have at most 14
// values.
std::array<std::uint8_t, 14> AreaData(std::initializer_list<int> bytes)
{
    std::array<std::uint8_t, 14> d;
    d.fill(0xFF);
    int i = 0;
    for (int b : bytes)
        d[i++] = static_cast<std::uint8_t>(b);
    return d;
}

TEST(ModuleOutputs, CurrentLayoutRoundTripAndBytes)
{
    auto m = MakeAreaModule(20, kCurrent);
    OutputRecord in;
    in.kind = 1;
    in.dimmingCurve = 2;
    in.flag = 1;
    in.rampFlag = 1;
    in.motorMode = 3;
    in.extra = 0x42;
    in.optionFlag = 1;
    in.optionValues = {5, 9};
    // All four outputs differ, so two outputs stored in the wrong order would show.
    in.outputs = {{{1, 1, 0, 7}, {2, 0, 1, 0}, {3, 2, 0, 0}, {0, 3, 1, 4}}};
    ASSERT_TRUE(m->SetOutputs(in));
    const auto& d = m->items[49].data;
    EXPECT_EQ(d[2], 0x80 | 3 | 1 * 8) << "mode 1 code 3, curve 1 with ramp, option flag in bit 7";
    EXPECT_EQ(d[3], 1 | 2 * 8);
    EXPECT_EQ(d[5], 4 | 0x20) << "curve 0 with ramp";
    // Starts from 0xF0, loses bits 5 and 7 and gains 8 and 2, which makes 0x5A: a cleared bit
    // carries meaning here just as a set one does.
    EXPECT_EQ(d[6], (0xF0 & ~0x20 & ~0x80) | 8 | 2);
    EXPECT_EQ(d[12], 0x42);
    // The two option values share one byte, the first in the upper half: 5 and 9 give 0x59.
    EXPECT_EQ(d[13], 5 << 4 | 9);
    // Of the bits under this mask, 0x800 and 0x200 must be set, and 0x100 and 0x1 must be clear.
    EXPECT_EQ(m->items[49].status & 0xB01, 0xA00);
    EXPECT_EQ(m->flags & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
    OutputRecord out;
    ASSERT_TRUE(m->GetOutputs(out));
    EXPECT_TRUE(SameAreaRecord(in, out));
}

TEST(ModuleOutputs, OptionFlagNeedsBitsTenAndMotorPair)
{
    auto m = MakeAreaModule(20, kCurrent);
    OutputRecord out;
    // 0x83 has bit 7 set and bit 6 clear, and only that pair reads as the option flag. With 0xC3
    // both are set and the flag is 0, while the mode stays 1 in both cases.
    m->items[49].data = AreaData({0, 0, 0x83, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(m->GetOutputs(out));
    EXPECT_EQ(out.outputs[0].mode, 1);
    EXPECT_EQ(out.optionFlag, 1);
    m->items[49].data[2] = 0xC3;
    ASSERT_TRUE(m->GetOutputs(out));
    EXPECT_EQ(out.outputs[0].mode, 1);
    EXPECT_EQ(out.optionFlag, 0);

    OutputRecord motor;
    motor.kind = 2;
    motor.motorMode = 2;
    motor.motorOption = 1;
    // A motor takes both outputs as a pair, so both get mode 4, and both must read back as 4.
    motor.outputs[0].mode = 4;
    motor.outputs[1].mode = 4;
    ASSERT_TRUE(m->SetOutputs(motor));
    EXPECT_EQ(m->items[49].data[3], 2 << 6 | 0x2D);
    ASSERT_TRUE(m->GetOutputs(out));
    EXPECT_EQ(out.kind, 2);
    EXPECT_EQ(out.motorMode, 2);
    EXPECT_EQ(out.motorOption, 1);
    EXPECT_EQ(out.outputs[1].mode, 4);
}

TEST(ModuleOutputs, OlderLayoutRoundTrip)
{
    auto m = MakeAreaModule(20, kOlder);
    const OutputRecord cases[] = {
        [] { OutputRecord r; r.kind = 1; r.outputs[0].mode = 3; r.outputs[1].mode = 0; r.optionFlag = 1; return r; }(),
        [] { OutputRecord r; r.kind = 2; r.motorOption = 2; r.outputs[0].mode = 4; r.outputs[1].mode = 4; return r; }(),
    };
    // The older layout packs all of this into byte 1 of item 5: 0x8C for the two single outputs
    // with the option flag, 0x55 for the motor pair.
    const std::uint8_t bytes[] = {0x80 | 8 | 4, 0x55};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(m->SetOutputs(cases[i]));
        EXPECT_EQ(m->items[5].data[1], bytes[i]);
        OutputRecord out;
        ASSERT_TRUE(m->GetOutputs(out));
        // Compared field by field for what this layout is expected to carry, where the current
        // layout's test compares the whole record.
        EXPECT_EQ(out.kind, cases[i].kind);
        EXPECT_EQ(out.outputs[0].mode, cases[i].outputs[0].mode);
        EXPECT_EQ(out.outputs[1].mode, cases[i].outputs[1].mode);
        EXPECT_EQ(out.motorOption, cases[i].motorOption);
        EXPECT_EQ(out.optionFlag, cases[i].optionFlag);
    }
    m->items[5].status = 0;
    OutputRecord out;
    EXPECT_FALSE(m->GetOutputs(out));
}

TEST(ModuleConfigWord, AlwaysSetBitsAndOlderStepMode)
{
    struct Case { std::int32_t firmware; std::uint32_t word; std::uint8_t d2; std::uint32_t readBack; };
    // The word is stored low byte first. The middle byte always gets 0x38, and firmware before
    // 0x160504 gets 0x40 as well, so 0x8001 reads back as 0xF801 on one side of that limit and as
    // 0xB801 on the other.
    const Case cases[] = {
        {0x160503, 0x8001, 0x80 | 0x38 | 0x40, 0xF801},
        {0x160504, 0x8001, 0x80 | 0x38, 0xB801},
        {0x160504, 0xC04003, 0x40 | 0x38, 0xC07803},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        auto m = MakeAreaModule(20, c.firmware);
        ASSERT_TRUE(m->SetConfigWord(c.word));
        EXPECT_EQ(m->items[1].data[1], c.word & 0xFF);
        EXPECT_EQ(m->items[1].data[2], c.d2);
        // The low five bits are set when stored and dropped when read: 0xC0 is kept as 0xDF and
        // comes back as 0xC0.
        EXPECT_EQ(m->items[1].data[3], (c.word >> 16 | 0x1F) & 0xFF);
        std::uint32_t word = 0;
        ASSERT_TRUE(m->GetConfigWord(word));
        EXPECT_EQ(word, c.readBack);
    }
}

TEST(ModuleConfigWord, FeatureNibbleByModuleId)
{
    // The parity of the module id picks the half of the byte to fill. Odd id 21 writes the lower
    // half and keeps the upper, so 0xA0 becomes 0xA7.
    auto odd = MakeAreaModule(20, 0x170101, 21);
    odd->items[1].data = AreaData({0, 0, 0x40});
    std::uint8_t b = 0xA0;
    ASSERT_TRUE(odd->GetFeatureNibble(b));
    EXPECT_EQ(b, 0xA7);
    auto even = MakeAreaModule(20, 0x170101, 22);
    // With status 0 the configuration word is unknown, and a refused call must leave the caller's
    // byte as it was.
    even->items[1].status = 0;
    b = 0x05;
    EXPECT_FALSE(even->GetFeatureNibble(b)) << "later firmware needs the configuration word";
    EXPECT_EQ(b, 0x05);
    // Older firmware answers without the configuration word. The even id 22 fills the upper half:
    // 0x05 becomes 0x45.
    auto old = MakeAreaModule(20, 0x150101, 22);
    old->items[1].status = 0;
    ASSERT_TRUE(old->GetFeatureNibble(b));
    EXPECT_EQ(b, 0x45);
}

TEST(ModuleConfigWord, ProjectOptionReportsAreHandedBack)
{
    // The method adds its reports to the caller's list and shows nothing itself; the caller
    // decides when to post them.
    std::vector<DeferredReport> reports;
    auto old = MakeAreaModule(20, 0x0E0907, 30);
    EXPECT_FALSE(old->ApplyProjectOption(true, true, reports));
    auto unknown = MakeAreaModule(20, kCurrent, 31);
    // A second reason to refuse: the firmware is new enough, but the word has not been read, and
    // that gives its own code, 226.
    unknown->items[1].status = 0;
    EXPECT_FALSE(unknown->ApplyProjectOption(false, false, reports));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].code, 228);
    EXPECT_EQ(reports[0].text, "S7 M30");
    EXPECT_EQ(reports[0].severity, 1);
    EXPECT_EQ(reports[0].category, 201);
    EXPECT_EQ(reports[1].code, 226);
    EXPECT_EQ(reports[1].text, "M31");

    auto m = MakeAreaModule(20, kCurrent);
    // The option is held in bit 7 of byte 2. Applying it here clears the bit and leaves 0x38, and
    // because the byte changed, the item is marked to be written.
    m->items[1].data = AreaData({0, 1, 0x80 | 0x38, 0xDF});
    ASSERT_TRUE(m->ApplyProjectOption(true, false, reports));
    EXPECT_EQ(m->items[1].data[2], 0x38);
    EXPECT_EQ(m->items[1].status & ItemStatus::kToWrite, ItemStatus::kToWrite);
    // The mark is taken away so that the second, equal call can show that it sets none.
    m->items[1].status = ItemStatus::kFromFile;
    ASSERT_TRUE(m->ApplyProjectOption(true, false, reports));
    EXPECT_EQ(m->items[1].status, ItemStatus::kFromFile) << "no change, no write";
    EXPECT_EQ(reports.size(), 2u);
}

TEST(ModuleThresholds, BothLayoutsRoundTrip)
{
    auto m = MakeAreaModule(20, kCurrent);
    ThresholdRegisterRecord in;
    // Filled with 0xFF first, so that record bytes not set below hold known values in the byte
    // comparison.
    FillRecord(in, 0xFF);
    in.layout = 0;
    const std::uint16_t limits[] = {0x1234, 2, 3, 4, 0xFFFF};
    std::memcpy(in.limits, limits, sizeof limits);
    in.mode = 9;
    const std::uint16_t values[] = {0x0A0B, 0x0C0D, 0x0E0F};
    std::memcpy(in.values, values, sizeof values);
    in.high = {1, 2, 3, 4, 0xFF};
    in.low = {5, 6, 7, 8, 0xFF};
    ASSERT_TRUE(m->SetThresholdRegister(2, in));
    // Register 2 uses items 25 and 29, limits in the first and values in the second, with the high
    // byte first: 0x1234 puts 0x12 into byte 2.
    EXPECT_EQ(m->items[25].data[2], 0x12);
    EXPECT_EQ(m->items[25].data[10], 9);
    // Each high and low pair shares a byte, high in the upper half: 1 and 5 give 0x15. The fifth
    // pair is unused and stays 0xFF.
    EXPECT_EQ(m->items[29].data[6], 0x15);
    EXPECT_EQ(m->items[29].data[10], 0xFF);
    ThresholdRegisterRecord out;
    ASSERT_TRUE(m->GetThresholdRegister(2, out));
    EXPECT_TRUE(SameAreaRecord(in, out));
    // There are four registers, 0 to 3.
    EXPECT_FALSE(m->SetThresholdRegister(4, in));
    // Item 24 belongs to register 1. One item flagged as not present is enough to refuse the whole
    // register.
    m->items[24].status |= ItemStatus::kNotPresent;
    EXPECT_FALSE(m->SetThresholdRegister(1, in));

    auto old = MakeAreaModule(20, 0x150101);
    in.limits[4] = 5;
    ASSERT_TRUE(old->SetThresholdRegister(0, in));
    // The older layout has register 0 only.
    EXPECT_FALSE(old->SetThresholdRegister(1, in));
    ASSERT_TRUE(old->GetThresholdRegister(0, out));
    EXPECT_EQ(out.layout, 1);
    // Copied into plain variables first, because EXPECT_EQ takes its arguments by reference.
    const std::uint16_t firstLimit = out.limits[0], fifthLimit = out.limits[4], value = out.values[0];
    EXPECT_EQ(firstLimit, 0x1234);
    EXPECT_EQ(fifthLimit, 5);
    EXPECT_EQ(out.mode, 0) << "older firmware keeps no mode";
    EXPECT_EQ(value, 0x0A0B);
    EXPECT_EQ(out.high[4], 1);
    EXPECT_EQ(out.low[4], 4);
    // 0xFFFF and 0x1234 both need their high byte; the 5 used above would read back correctly even
    // if that byte were lost.
    for (const std::uint16_t fifth : {0xFFFF, 0x1234}) {
        in.limits[4] = fifth;
        ASSERT_TRUE(old->SetThresholdRegister(0, in));
        ASSERT_TRUE(old->GetThresholdRegister(0, out));
        const std::uint16_t readBack = out.limits[4];
        EXPECT_EQ(readBack, fifth) << "the fifth limit keeps its high byte";
    }
}

TEST(ModuleRegulators, TimeCodes)
{
    struct Case { std::uint16_t time; std::uint8_t d4; std::uint8_t d5; std::uint16_t readBack; };
    // All rows fit time = 200 * 2^n / d5, with n the low half of d4. 0xF7 and 128 give 200 * 128 /
    // 128 = 200; 0xFF and 101 give 200 * 32768 / 101 = 64887, the longest time in the table. 0
    // cannot be expressed and becomes 1.
    const Case cases[] = {
        {0, 0xF0, 200, 1}, {1, 0xF0, 200, 1}, {200, 0xF7, 128, 200},
        {51200, 0xFF, 128, 51200}, {64887, 0xFF, 101, 64887},
        {65535, 0xFF, 101, 64887},   // clamped, not wrapped to a short time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        auto m = MakeAreaModule(20, kCurrent);
        RegulatorRecord in;
        FillRecord(in, 0xFF);
        in.regulators[0].time = c.time;
        ASSERT_TRUE(m->SetRegulators(in));
        EXPECT_EQ(m->items[13].data[4], c.d4);
        EXPECT_EQ(m->items[13].data[5], c.d5);
        RegulatorRecord out;
        ASSERT_TRUE(m->GetRegulators(out));
        EXPECT_EQ(out.regulators[0].time, c.readBack);
    }
}

// Sets the fields both layouts share and leaves the rest at 0xFF; each test then fills in what its
// own layout adds.
RegulatorBlock SampleRegulator()
{
    RegulatorBlock r;
    FillRecord(r, 0xFF);
    r.value = 0x0102;
    r.flag = 1;
    r.time = 200;
    r.active = 1;
    r.step = 9;
    r.byte18 = 0x11;
    r.flag19 = 1;
    r.byte20 = 0x22;
    r.flag21 = 0;
    r.nibble22 = 6;
    r.byte23 = 0x33;
    return r;
}

TEST(ModuleRegulators, CurrentLayoutRoundTripAndBytes)
{
    auto m = MakeAreaModule(20, kCurrent);
    RegulatorRecord in;
    FillRecord(in, 0xFF);
    in.layout = 1;
    for (int k = 0; k < 2; ++k) {
        RegulatorBlock& r = in.regulators[k];
        r = SampleRegulator();
        r.byte8 = 0x44;
        r.value2 = 0x0506;
        r.value3 = 0x0708;
        r.byte24 = 0x55;
        // The two regulators use different option kinds, because the kind decides where the values
        // are stored and in which order.
        r.optionKind = k == 0 ? 1 : 2;
        r.optionValues = {2, 7};
    }
    ASSERT_TRUE(m->SetRegulators(in));
    const auto& A = m->items[13].data;
    const auto& B = m->items[14].data;
    EXPECT_EQ(A[6], 7 | 9 << 3);
    EXPECT_EQ(B[4], 0x80 | 6);
    // Kind 1 keeps its values 2 and 7 in the regulator's second item as 0x27, so byte 12 of the
    // first item stays 0xFF. Kind 2 uses that byte 12 and swaps the halves, giving 0x72.
    EXPECT_EQ(B[7], 2 << 4 | 7);
    EXPECT_EQ(A[12], 0xFF);
    EXPECT_EQ(m->items[15].data[12], 7 << 4 | 2);
    // Items 13 and 14 hold the first regulator and 15 and 16 the second; all four have to be sent.
    for (int item = 13; item <= 16; ++item)
        EXPECT_EQ(m->items[item].status & ItemStatus::kToWrite, ItemStatus::kToWrite);
    RegulatorRecord out;
    ASSERT_TRUE(m->GetRegulators(out));
    EXPECT_TRUE(SameAreaRecord(in, out));
}

TEST(ModuleRegulators, OlderLayoutRoundTripAndOwnTarget)
{
    auto m = MakeAreaModule(20, kOlder);
    RegulatorRecord in;
    FillRecord(in, 0xFF);
    in.layout = 0;
    RegulatorBlock& r = in.regulators[0];
    r = SampleRegulator();
    r.byte8 = 0;
    r.olderBits76 = 2;
    r.olderBits54 = 1;
    r.olderLocalByte = 0;
    r.targetModule = 40;
    r.targetSegment = 9;
    // Copied before its target is changed, so the two regulators differ in their target alone.
    in.regulators[1] = r;
    in.regulators[1].targetSegment = 7;   // the module's own segment and id: no target bytes
    in.regulators[1].targetModule = 21;
    ASSERT_TRUE(m->SetRegulators(in));
    // 2 goes to bits 7 and 6 and 1 to bits 5 and 4, which makes 0x90. Bit 3 is clear because this
    // regulator's target is another module.
    EXPECT_EQ(m->items[13].data[7], 2 << 6 | 1 << 4);
    EXPECT_EQ(m->items[14].data[2], 9);
    EXPECT_EQ(m->items[14].data[3], 40);
    // A target that is the module itself is stored as 0xFF in both address bytes.
    EXPECT_EQ(m->items[16].data[2], 0xFF);
    EXPECT_EQ(m->items[16].data[3], 0xFF);
    RegulatorRecord out;
    ASSERT_TRUE(m->GetRegulators(out));
    EXPECT_TRUE(SameAreaRecord(in.regulators[0], out.regulators[0]));

    // Now the first regulator is local: bit 3 is set and the low bits hold its 5, so byte 7
    // becomes 0x9D.
    in.regulators[0].targetModule = 0xFF;
    in.regulators[0].byte8 = 5;
    ASSERT_TRUE(m->SetRegulators(in));
    EXPECT_EQ(m->items[13].data[7], 2 << 6 | 1 << 4 | 8 | 5);
    ASSERT_TRUE(m->GetRegulators(out));
    EXPECT_EQ(out.regulators[0].targetModule, 21) << "a local regulator reads as its own module";
    EXPECT_EQ(out.regulators[0].olderLocalByte, 5);
    // A copy and not a reference, since the next call writes the same item.
    const ModuleItem localItem = m->items[13];
    // The record now names module 21 where the first store was given 0xFF. The setter must see its
    // own address in that and store the regulator as local again.
    ASSERT_TRUE(m->SetRegulators(out));
    EXPECT_EQ(m->items[13].data, localItem.data) << "saving a local regulator unchanged keeps it local";
    RegulatorRecord again;
    ASSERT_TRUE(m->GetRegulators(again));
    EXPECT_TRUE(SameAreaRecord(out, again));

    // One item of each regulator is made unknown, so neither can be read and the call fails.
    m->items[13].status = 0;
    m->items[15].status = 0;
    EXPECT_FALSE(m->GetRegulators(out));
}

TEST(ModuleVariables, CurrentRoundTripAndUnusedLimit)
{
    auto m = MakeAreaModule(20, 0x180101);
    VariablesRecord in;
    // Every byte gets a nonzero pattern, so a field that is not stored shows up in the comparison.
    std::memset(&in, 0x11, sizeof in);
    in.limits[0] = {0x01020304, 0x0506, 0x0708, 0};
    // In little-endian memory these numbers are the bytes FF 01 FF 01, FF 01, 00 00 and 01, the
    // same as the neutral formula below. That is why the whole record still compares equal
    // although this block is not stored.
    in.limits[1] = {0x1FF01FF, 511, 0, 1};
    // An item full of 0xFF marks the block as unused.
    m->items[9].data = AreaData({});
    ASSERT_TRUE(m->SetVariables(in));
    EXPECT_EQ(m->items[8].data[2], 0x01);
    EXPECT_EQ(m->items[8].data[10], 1) << "last byte 0 is stored as 1";
    EXPECT_EQ(m->items[9].data[2], 0xFF) << "an unused block stays unused";
    // The unused item is marked for writing all the same, as its bytes are not what decides about
    // the mark.
    EXPECT_EQ(m->items[9].status & ItemStatus::kToWrite, ItemStatus::kToWrite);
    VariablesRecord out;
    EXPECT_EQ(m->GetVariables(out), 4);
    // The store turned the 0 into a 1, so the expected record follows before the two are compared.
    in.limits[0].last = 1;
    EXPECT_TRUE(SameAreaRecord(in, out));
    const std::uint8_t neutralFormula[] = {0xFF, 1, 0xFF, 1, 0xFF, 1, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&out.limits[1], neutralFormula, sizeof neutralFormula), 0)
        << "no formula: variables none, factors 1, offset 0, divisor 1";
    m->items[8].status = 0;
    // Without item 8 the answer falls from 4 to 2, so a caller can tell a partial read from a full
    // one.
    EXPECT_EQ(m->GetVariables(out), 2);

    auto old = MakeAreaModule(20, 0x150101);
    old->items[2].data = AreaData({0, 0x42, 0x0F});
    old->items[3].data = AreaData({0, 0, 0, 0x83});
    // Only bits45 and bit6 are stored. They are merged into bytes with other contents: 0x0F
    // becomes 0x3F and 0x83 becomes 0xC3. The zeros given for value and low are ignored, and the
    // module's 0x42 and 3 are read back.
    VariablesOldRecord rec{0, 0x30, 0x40, 0};
    ASSERT_TRUE(old->SetVariablesOld(rec));
    EXPECT_EQ(old->items[2].data[2], 0x3F);
    EXPECT_EQ(old->items[3].data[3], 0xC3);
    ASSERT_TRUE(old->GetVariablesOld(rec));
    EXPECT_EQ(rec.value, 0x42);
    EXPECT_EQ(rec.bits45, 0x30);
    EXPECT_EQ(rec.bit6, 0x40);
    EXPECT_EQ(rec.low, 3);
    EXPECT_FALSE(old->SetVariables(in));
}

TEST(ModulePorts, PPortAndIPortSettingsRoundTrip)
{
    auto m = MakeAreaModule(20, kCurrent);
    // 0x40 in byte 2 is no part of the record and has to survive each store below.
    m->items[4].data = AreaData({0, 0, 0x40});
    PPortRecord in;
    in.sensorPart = 1;
    in.sensorKind = 1;
    in.relayPart = 1;
    in.shutterMode1To4 = 1;
    in.timeLimit = 1;
    in.relayOption = 5;
    in.switchDelay = 2;
    m->SetPPortConfig(in);
    // The sum is 0x7B, and without bits 4 and 0 it leaves 0x6A.
    EXPECT_EQ(m->items[4].data[1], (0x73 + 8) & ~0x11);
    PPortRecord out;
    ASSERT_TRUE(m->GetPPortConfig(out));
    EXPECT_TRUE(SameAreaRecord(in, out));
    // First on, then off: the second round proves that a store also clears the bit and does not
    // only add it.
    for (const std::uint32_t option : {1u, 0u}) {
        in.sensorOption = option;
        m->SetPPortConfig(in);
        EXPECT_EQ(m->items[4].data[2], 0x40 | (option ? 2 : 0));
        ASSERT_TRUE(m->GetPPortConfig(out));
        EXPECT_TRUE(SameAreaRecord(in, out)) << "sensor option " << option;
    }

    IPortSettings settings;
    settings.mode = 2;
    settings.options = {1, 0, 1, 0, 0};
    settings.flags = {1, 1, 1, 1, 1, 1, 1, 0, 1};
    // Bytes 3 and 5 hold bits of other settings. Byte 5 shows the merge: 0x76 gains one bit and
    // becomes 0x77.
    m->items[3].data = AreaData({0, 0, 0, 0x7C, 0, 0x76});
    m->SetIPortSettings(settings);
    EXPECT_EQ(m->items[3].data[1], 0x29);
    EXPECT_EQ(m->items[3].data[2], 0x7F);
    EXPECT_EQ(m->items[3].data[5], 0x77);
    IPortSettings back;
    ASSERT_TRUE(m->GetIPortSettings(back));
    EXPECT_TRUE(SameAreaRecord(settings, back));
}

// The views' clipboard is a module of the newest firmware with nothing on its ports; a copy of
// the older variables or of a G8 sensor's sampling time must still come out of it unchanged.
TEST(ModuleClipboard, CarriesTheOlderVariablesAndTheCopiedSensorPart)
{
    auto clipboard = MakeAreaModule(11, kCurrent, 0);
    // Type and firmware are the same as those of the module below; the pseudo segment makes this
    // one the clipboard and lifts the firmware check.
    clipboard->segment = kPseudoSegmentId;
    auto module = MakeAreaModule(11, kCurrent);
    const VariablesOldRecord old{0, 16, 0x40, 0};
    EXPECT_FALSE(module->SetVariablesOld(old)) << "current firmware has no older variables";
    ASSERT_TRUE(clipboard->SetVariablesOld(old));
    VariablesOldRecord back;
    ASSERT_TRUE(clipboard->GetVariablesOld(back));
    EXPECT_EQ(back.bits45, 16);
    EXPECT_EQ(back.bit6, 0x40);

    PPortRecord g8;
    g8.sensorPart = 1;
    g8.sensorKind = 1;
    struct Case {
        ModuleData* target;
        std::uint8_t part;   // what reads back: a module's sensor is its own, the clipboard's the copy's
    };
    for (const Case& c : {Case{clipboard.get(), 1}, Case{module.get(), 0}}) {
        c.target->SetPPortConfig(g8);
        PPortRecord shown;
        ASSERT_TRUE(c.target->GetPPortConfig(shown));
        EXPECT_EQ(shown.sensorPart, c.part) << "module " << c.target->moduleId;
        EXPECT_EQ(shown.sensorKind, c.part) << "module " << c.target->moduleId;
        EXPECT_EQ(shown.sensorOption, 0u) << "20 ms, module " << c.target->moduleId;
    }
}

TEST(ModuleAreas, GettersDecodeTheirBytes)
{
    auto m = MakeAreaModule(20, kCurrent);
    // Lamp 4 uses bytes 6 to 9 here. The last, 0x39, holds the states in pairs of bits, lowest
    // first: 01, 10 and 11 read as 1, 2 and 3.
    m->items[33].data = AreaData({0, 0, 0, 0, 0, 0, 1, 0x20, 0x30, 0x39});
    LampRecord lamp;
    ASSERT_TRUE(m->GetLamp(4, lamp));
    EXPECT_EQ(lamp.mode, 1);
    EXPECT_EQ(lamp.command[1], 0x30);
    EXPECT_EQ(lamp.states[0], 1);
    EXPECT_EQ(lamp.states[1], 2);
    EXPECT_EQ(lamp.states[2], 3);
    // Lamps run from 0 to 11.
    EXPECT_FALSE(m->GetLamp(12, lamp));

    // The operation is the upper half of the first byte, and the other twelve bits are the mask:
    // 0x2A, 0xBC splits into 2 and 0xABC.
    m->items[36].data = AreaData({0, 0, 0x2A, 0xBC});
    SumsRecord sums;
    ASSERT_TRUE(m->GetSums(sums));
    EXPECT_EQ(sums.operations[0], 2);
    EXPECT_EQ(sums.ledMasks[0], 0xABC);

    // Code 3 is the second half of item 41. 0x25 is number 2 and kind 5, and the leading 0xFF is
    // skipped, so the text has six digits instead of eight.
    m->items[41].data = AreaData({0, 0, 0, 0, 0, 0, 0, 0, 0x25, 0, 0xFF, 0xAB, 0xCD, 0xEF});
    // Item 48 holds one bit for each code; 0x04 disables code 2 and leaves code 3 in use.
    m->items[48].data = AreaData({0, 0, 0, 0, 0x00, 0x04});
    TransponderCode code;
    ASSERT_TRUE(m->GetTransponderCode(3, code));
    EXPECT_EQ(code.used, 1);
    EXPECT_EQ(code.kind, 5);
    EXPECT_EQ(code.number, 2);
    EXPECT_STREQ(code.text.data(), "ABCDEF");
    ASSERT_TRUE(m->GetTransponderCode(2, code));
    EXPECT_EQ(code.used, 0) << "disabled code";

    TimerRecord timer;
    m->items[39].data = AreaData({0, 0, 0xFF});
    ASSERT_TRUE(m->GetTimer(timer));
    EXPECT_EQ(timer.enabled, 0);
    // 0x25 splits into table 2 and key 5. The time is counted in tenths of a second: 0x012C is 300
    // and gives 30000 ms.
    m->items[39].data = AreaData({0, 0, 0x25, 0, 0x01, 0x2C});
    ASSERT_TRUE(m->GetTimer(timer));
    EXPECT_EQ(timer.keyTable, 2);
    EXPECT_EQ(timer.key, 5);
    EXPECT_EQ(timer.timeMs, 30000u);

    // The 4 is the number of places in the list, and the valid count takes in only the ids before
    // the 0xFF fill, 10 and 11.
    m->items[53].data = AreaData({0, 4, 10, 11, 0xFF});
    StatusReceivers receivers;
    ASSERT_TRUE(m->GetStatusReceivers(receivers));
    EXPECT_EQ(receivers.count, 4);
    EXPECT_EQ(receivers.validCount, 2);

    m->items[2].data = AreaData({0, 3, 0x80, 0xD3, 0x0F, 0xFF});
    PortRecord port;
    ASSERT_TRUE(m->GetPortConfig(port));
    EXPECT_EQ(port.flags, (std::array<std::uint8_t, 3>{1, 1, 1}));
    const std::uint32_t modeBits = port.modeBits;
    EXPECT_EQ(modeBits, 0xC0u);
    EXPECT_EQ(port.mask, 0x30);
    EXPECT_EQ(port.extraValues, (std::array<std::uint8_t, 2>{3, 4}));

    // 0xFF in byte 1 stands for no id of its own, and the module's id 21 is given back instead.
    m->items[37].data = AreaData({0, 0xFF, 7, 0x0B, 2});
    CouplerSettings coupler;
    ASSERT_TRUE(m->GetSegmentCouplerSettings(coupler));
    EXPECT_EQ(coupler.couplerId, 21);
    EXPECT_EQ(coupler.mode, 3);
    EXPECT_EQ(coupler.flag5, 0);
}

TEST(ModuleAreas, CouplersRefuseSettersAndKeepPresets)
{
    auto m = MakeAreaModule(12, kCurrent);
    // A copy of all items, compared at the end, so that a write to any of them by any setter is
    // noticed.
    const auto before = m->items;
    EXPECT_FALSE(m->SetOutputs(OutputRecord{}));
    EXPECT_FALSE(m->SetConfigWord(0));
    ThresholdRegisterRecord threshold{};
    EXPECT_FALSE(m->SetThresholdRegister(0, threshold));
    EXPECT_FALSE(m->SetVariables(VariablesRecord{}));
    EXPECT_FALSE(m->SetVariablesOld(VariablesOldRecord{}));
    EXPECT_FALSE(m->SetRegulators(RegulatorRecord{}));
    // These two setters give no answer, so the unchanged items are the only sign that they
    // refused.
    m->SetPPortConfig(PPortRecord{});
    m->SetIPortSettings(IPortSettings{});
    KeyEntry entry;
    entry.valid = 1;
    entry.target = 5;
    EXPECT_FALSE(m->SetKeyCommand(0, 0, 0, entry));
    KeyCommandList list{};
    list[0] = entry;
    EXPECT_EQ(m->SetKeyCommands(0, 0, list), 0);
    std::vector<DeferredReport> reports;
    // Unlike the setters, this answers true for a coupler: there is nothing to apply, and that is
    // no failure.
    EXPECT_TRUE(m->ApplyProjectOption(true, false, reports));
    EXPECT_EQ(m->items, before);
    EXPECT_EQ(m->flags & ModuleFlag::kEditMarks, 0u);

    OutputRecord outputs;
    EXPECT_FALSE(m->GetOutputs(outputs));
    // A refused getter leaves a new record at its presets, such as curve 1 and the full mask 4095,
    // so a view can still show it.
    EXPECT_EQ(outputs.dimmingCurve, 1);
    SumsRecord sums;
    EXPECT_FALSE(m->GetSums(sums));
    EXPECT_EQ(sums.ledMasks[5], 4095);
    LampRecord lamp;
    EXPECT_FALSE(m->GetLamp(0, lamp));
    EXPECT_EQ(lamp.mode, 0xFF);
    EXPECT_EQ(m->CountFreeTimedKeySlots(), 0);
    EXPECT_EQ(m->FindTimedKeySlot(0, 0), -1);
}

// Each record's store and read stand side by side: whatever a store writes reads back as the
// same record (the port's second flag is always stored set, the module's own bits kept).
TEST(ModuleAreas, StoredRecordsReadBackTheSame)
{
    auto m = MakeAreaModule(20, kCurrent);
    auto coupler = MakeAreaModule(12, kCurrent);
    // Stores a record, reads it into a fresh one and compares all bytes, so a field the getter
    // forgets keeps its preset and shows. The ASSERT ends only this lambda, and the records after
    // it are still tested.
    const auto expectBack = [](const auto& in, auto set, auto get, const char* what) {
        set(in);
        std::remove_cvref_t<decltype(in)> back;
        ASSERT_TRUE(get(back)) << what;
        EXPECT_TRUE(SameAreaRecord(in, back)) << what;
    };

    PortRecord port;
    port.portType = 7;
    port.flag = 1;
    port.flags = {1, 1, 0};
    port.modeBits = 0x80;
    port.mask = 0x25;
    // Two different pairs, so that a getter with fixed values could not pass.
    for (const std::array<std::uint8_t, 2> extras : {std::array<std::uint8_t, 2>{2, 5}, std::array<std::uint8_t, 2>{3, 4}}) {
        port.extraFlag = 1;
        port.extraValues = extras;
        expectBack(port, [&](auto& r) { m->SetPortConfig(r); }, [&](auto& r) { return m->GetPortConfig(r); }, "port");
    }
    EXPECT_EQ(m->items[Item::kPort].data[2] & 0x7F, 0x7F) << "the module's own bits of data byte 2";

    LampRecord lamp;
    lamp.mode = 2;
    lamp.command = {0x31, 0x42};
    lamp.states = {1, 3, 2};
    // 11 is the last lamp, so this also covers the end of the lamp items.
    expectBack(lamp, [&](auto& r) { EXPECT_TRUE(m->SetLamp(11, r)); }, [&](auto& r) { return m->GetLamp(11, r); }, "lamp");

    SumsRecord sums;
    sums.operations = {1, 2, 3, 4, 5, 6};
    sums.ledMasks = {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x111};
    expectBack(sums, [&](auto& r) { EXPECT_TRUE(m->SetSums(r)); }, [&](auto& r) { return m->GetSums(r); }, "sums");

    // A multiple of 100 ms, because the stored unit loses anything finer.
    TimerRecord timer{.enabled = 1, .keyTable = 2, .key = 5, .timeMs = 4500};
    expectBack(timer, [&](auto& r) { EXPECT_TRUE(m->SetTimer(r)); }, [&](auto& r) { return m->GetTimer(r); }, "timer");

    // Six and eight digits: the shorter code needs its fill bytes to be left out again when it is
    // read.
    for (const char* digits : {"12AB34", "DEADBEEF"}) {
        TransponderCode code;
        code.used = 1;
        code.kind = 3;
        code.number = 9;
        std::strcpy(code.text.data(), digits);
        expectBack(code, [&](auto& r) { EXPECT_TRUE(m->SetTransponderCode(5, r)); },
                   [&](auto& r) { return m->GetTransponderCode(5, r); }, digits);
    }

    m->items[Item::kReceivers].data[1] = kStatusReceiverMax;
    StatusReceivers receivers;
    receivers.count = 5;
    receivers.validCount = 3;
    // The ids are not sorted, and must come back in the order given. Places after the third are
    // 0xFF, in line with the valid count of 3.
    receivers.ids = {10, 2, 254, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    expectBack(receivers, [&](auto& r) { m->SetStatusReceivers(r); }, [&](auto& r) { return m->GetStatusReceivers(r); },
               "status receivers");

    SettingsRecord settings;
    settings.groupCount = 2;
    settings.groups[0] = 1;
    settings.groups[1] = 7;
    expectBack(settings, [&](auto& r) { m->SetSettingsRecord(r); }, [&](auto& r) { return m->GetSettingsRecord(r); },
               "settings record");

    // Goes to the coupler, since the normal module refuses these settings.
    const CouplerSettings couplerSettings{.enabled = 1, .couplerId = 3, .mode = 2, .option = 1, .byte4 = 2, .flag5 = 1};
    expectBack(couplerSettings, [&](auto& r) { coupler->SetSegmentCouplerSettings(r); },
               [&](auto& r) { return coupler->GetSegmentCouplerSettings(r); }, "coupler settings");
    EXPECT_EQ(m->flags & ModuleFlag::kEditMarks, ModuleFlag::kEditMarks);
}

// The stores a coupler or an index outside the area refuse write nothing and say so where they
// give an answer; the coupler settings are a segment coupler's alone.
TEST(ModuleAreas, StoresOutsideTheirAreaWriteNothing)
{
    auto coupler = MakeAreaModule(12, kCurrent);
    auto interface = MakeAreaModule(16, kCurrent);
    auto module = MakeAreaModule(20, kCurrent);
    // The date is chosen old enough for the firmware to know no status receivers, so the type
    // alone does not decide.
    auto old = MakeAreaModule(20, 0x0D0A1F);
    const auto couplerBefore = coupler->items;
    EXPECT_FALSE(coupler->SetLamp(0, LampRecord{}));
    EXPECT_FALSE(coupler->SetSums(SumsRecord{}));
    EXPECT_FALSE(coupler->SetTimer(TimerRecord{.enabled = 1}));
    EXPECT_FALSE(coupler->SetTransponderCode(0, TransponderCode{.used = 1}));
    coupler->SetPortConfig(PortRecord{});
    coupler->SetStatusReceivers(StatusReceivers{});
    coupler->SetSettingsRecord(SettingsRecord{});
    EXPECT_EQ(coupler->items, couplerBefore);

    const auto moduleBefore = module->items;
    EXPECT_FALSE(module->SetLamp(12, LampRecord{}));
    // An index below zero needs its own check, or it would reach an item before the first lamp.
    EXPECT_FALSE(module->SetLamp(-1, LampRecord{}));
    EXPECT_FALSE(module->SetTransponderCode(16, TransponderCode{.used = 1}));
    module->SetSegmentCouplerSettings(CouplerSettings{});
    EXPECT_EQ(module->items, moduleBefore);

    const auto interfaceBefore = interface->items;
    // Type 16 is refused as well as type 20, so the setter accepts neither an interface nor a
    // normal module.
    interface->SetSegmentCouplerSettings(CouplerSettings{});
    EXPECT_EQ(interface->items, interfaceBefore);

    const auto oldBefore = old->items;
    old->SetStatusReceivers(StatusReceivers{.validCount = 1, .count = 1});
    EXPECT_EQ(old->items, oldBefore) << "firmware without status receivers";
    // No refused store may leave an edit mark, or a module nobody changed would count as edited.
    for (const auto* m : {coupler.get(), module.get(), interface.get(), old.get()})
        EXPECT_EQ(m->flags & ModuleFlag::kEditMarks, 0u);
}

// Builds an entry with one command. A nonzero link also makes it point to that key in table 9,
// where a list goes on.
KeyEntry AreaKeyEntry(int target, int link = 0)
{
    KeyEntry e;
    e.valid = 1;
    e.targetSegment = 0;
    e.target = static_cast<std::uint8_t>(target);
    e.commands[0] = {3, 40, 0};
    if (link) {
        e.linkFlag = 1;
        e.linkTable = 9;
        e.linkKey = static_cast<std::uint8_t>(link);
    }
    return e;
}

TEST(ModuleKeys, EntryBytesAndLinkCodes)
{
    auto m = MakeAreaModule(20, 0x160119);
    KeyEntry e = AreaKeyEntry(33, 3);
    e.groupFlag = 1;
    e.targetSegment = 9;
    e.commands[2] = {0x23, 0x12, 0x34};
    ASSERT_TRUE(m->SetKeyCommand(2, 5, 1, e));
    // The item is 59 + 16 * table + 8 for a second command + key, so table 2, key 5, second
    // command is item 104.
    const auto& d = m->items[59 + 32 + 8 + 5].data;
    // 0x80 is the group flag and 9 the segment, both in one byte.
    EXPECT_EQ(d[2], 0x89);
    EXPECT_EQ(d[3], 33);
    EXPECT_EQ(d[4], 3);
    // The three commands follow each other from byte 4, three bytes each, so the third begins at
    // byte 10.
    EXPECT_EQ(d[10], 0x23);
    EXPECT_EQ(d[12], 0x34);
    // The link is kept in the last byte as 0x40 plus the key, so key 3 gives 0x43.
    EXPECT_EQ(d[13], 0x43);
    KeyEntry back;
    ASSERT_TRUE(m->GetKeyCommand(2, 5, 1, back));
    EXPECT_EQ(back, e);

    // One step below the firmware that knows links. The link byte copied from the newer module
    // must be ignored when read, and must be replaced by 0xFF when stored.
    auto old = MakeAreaModule(20, 0x160118);
    old->items[59].data = d;
    ASSERT_TRUE(old->GetKeyCommand(0, 0, 0, back));
    EXPECT_EQ(back.linkFlag, 0) << "older firmware has no links";
    ASSERT_TRUE(old->SetKeyCommand(0, 0, 0, e));
    EXPECT_EQ(old->items[59].data[13], 0xFF);

    ASSERT_TRUE(m->SetKeyCommand(2, 5, 1, KeyEntry{}));
    // An empty entry clears bytes 2 to 13 to 0xFF. Since d refers to the same item, the first two
    // bytes are compared with themselves, and only the rest is checked.
    EXPECT_EQ(m->items[59 + 32 + 8 + 5].data, AreaData({d[0], d[1]}));
    ASSERT_TRUE(m->GetKeyCommand(2, 5, 1, back));
    EXPECT_EQ(back.valid, 0);
    m->items[59].status = 0;
    EXPECT_FALSE(m->GetKeyCommand(0, 0, 0, back));
    // Tables run from 0 to 9.
    EXPECT_FALSE(m->GetKeyCommand(10, 0, 0, back));
}

TEST(ModuleKeys, ListsFollowLinksIntoTimedSlotsAndDeleteFreesThem)
{
    auto m = MakeAreaModule(20, 0x170101);
    KeyCommandList list;
    list.fill(KeyEntry{});
    // Even places are first commands and odd places second ones. 0 and 1 are stored at table 1,
    // key 2; the link in 1 leads to table 9, key 3 for 2 and 3, and the link in 3 leads to key 4
    // for 4 and 5.
    list[0] = AreaKeyEntry(10);
    list[1] = AreaKeyEntry(11, 3);
    list[2] = AreaKeyEntry(12);
    list[3] = AreaKeyEntry(13, 4);
    list[4] = AreaKeyEntry(14);
    list[5] = AreaKeyEntry(15);
    EXPECT_EQ(m->SetKeyCommands(1, 2, list), 6) << "the list ends at a second command without link";
    EXPECT_EQ(m->items[59 + 16 * 9 + 3].data[3], 12) << "table 9 key 3 holds the continuation";
    EXPECT_EQ(m->items[59 + 16 * 9 + 8 + 3].data[13], 0x44);
    KeyCommandList back;
    EXPECT_EQ(m->GetKeyCommands(1, 2, back), 6);
    EXPECT_EQ(back, list);
    EXPECT_EQ(CountLinkedEntries(back), 2);

    // Five timed slots exist, keys 3 to 7 of table 9, and the list occupies two of them.
    EXPECT_EQ(m->CountFreeTimedKeySlots(), 3);
    // A key that already has a slot gets the same one back. The slot at key 3 is itself continued,
    // by key 4, so each step of the chain can be followed.
    EXPECT_EQ(m->FindTimedKeySlot(1, 2), 3);
    EXPECT_EQ(m->FindTimedKeySlot(9, 3), 4);
    // The delete must follow the links to the end; clearing table 1, key 2 alone would leave two
    // slots taken that nothing points to.
    m->DeleteKeyCommands(1, 2);
    EXPECT_EQ(m->CountFreeTimedKeySlots(), 5) << "both slots of the continued list are free";
    EXPECT_EQ(m->GetKeyCommands(1, 2, back), 0);
    EXPECT_EQ(m->items[59 + 16 * 9 + 8 + 3].data[3], 0xFF);
    EXPECT_EQ(m->items[59 + 16 * 9 + 4].data[3], 0xFF);

    auto old = MakeAreaModule(20, 0x08060C);
    // The link is removed, so the 1 below comes from the missing second command and not from a
    // broken chain.
    list[1] = AreaKeyEntry(11);
    EXPECT_EQ(old->SetKeyCommands(0, 0, list), 1) << "no second action on such firmware";
}

TEST(ModuleKeys, TimedSlotsTakeTheFirstFreeAndRunOut)
{
    auto m = MakeAreaModule(20, 0x170101);
    EXPECT_TRUE(m->ResetTimedKeySlots());
    // Asking for a slot also reserves it, so five different keys receive 3, 4, 5, 6 and 7.
    for (int key = 0; key < 5; ++key)
        EXPECT_EQ(m->FindTimedKeySlot(0, key), 3 + key);
    EXPECT_EQ(m->FindTimedKeySlot(0, 2), 5);
    // All five are taken, and a new key gets -1.
    EXPECT_EQ(m->FindTimedKeySlot(0, 7), -1);
    // Frees the slot held by key 1, which was 4; the next new key takes it over.
    m->FreeTimedKeySlot(0, 1);
    EXPECT_EQ(m->CountFreeTimedKeySlots(), 1);
    EXPECT_EQ(m->FindTimedKeySlot(0, 7), 4);
}

TEST(ModuleKeys, AdaptCommandsForTheTargetsStepMode)
{
    auto m = MakeAreaModule(20, 0x170101);
    m->items[219].data = AreaData({1, 0x0C, 77});
    KeyEntry e = AreaKeyEntry(40);
    e.targetSegment = 9;
    // One command of each sort: a level that is scaled, a value from 200 on that is a code and not
    // a level, and a command that takes no level at all.
    e.commands = {KeyCommand{3, 100, 0}, KeyCommand{35, 201, 0}, KeyCommand{7, 100, 0}};
    ASSERT_TRUE(m->SetKeyCommand(0, 0, 0, e));
    KeyEntry group = e;
    group.groupFlag = 1;
    group.target = 77;
    ASSERT_TRUE(m->SetKeyCommand(0, 1, 1, group));
    KeyEntry other = e;
    other.target = 41;
    ASSERT_TRUE(m->SetKeyCommand(0, 2, 0, other));

    // false multiplies by four: 100 would give 400, which does not fit a byte and stops at 0xFF.
    // Only entries aimed at this module, or at a group in the settings record, are changed.
    m->AdaptKeyCommandsForTarget(9, 40, false);
    KeyEntry back;
    ASSERT_TRUE(m->GetKeyCommand(0, 0, 0, back));
    EXPECT_EQ(back.commands[0].param1, 0xFF) << "100 x 4 clamps at the byte's top";
    EXPECT_EQ(back.commands[1].param1, 201) << "codes from 200 stay";
    EXPECT_EQ(back.commands[2].param1, 100) << "not a level command";
    ASSERT_TRUE(m->GetKeyCommand(0, 1, 1, back));
    EXPECT_EQ(back.commands[0].param1, 0xFF) << "group listed in the settings record";
    ASSERT_TRUE(m->GetKeyCommand(0, 2, 0, back));
    EXPECT_EQ(back.commands[0].param1, 100) << "another module";

    // true divides by four. The clamped 0xFF now counts as a code from 200 on and stays, so going
    // back does not restore the 100.
    m->AdaptKeyCommandsForTarget(9, 40, true);
    ASSERT_TRUE(m->GetKeyCommand(0, 0, 0, back));
    EXPECT_EQ(back.commands[0].param1, 0xFF) << "255 reads as a code";
    // A level that stayed in range shows the division: 48 / 4 = 12.
    e.commands[0].param1 = 48;
    ASSERT_TRUE(m->SetKeyCommand(0, 0, 0, e));
    m->AdaptKeyCommandsForTarget(9, 40, true);
    ASSERT_TRUE(m->GetKeyCommand(0, 0, 0, back));
    EXPECT_EQ(back.commands[0].param1, 12);
}

TEST(ModuleLiveAnswers, AnalogChannelsAndCounters)
{
    std::array<std::uint8_t, 20> t{};
    // Each byte holds its own index, so every value expected below tells which bytes it was read
    // from.
    for (int i = 0; i < 20; ++i)
        t[i] = static_cast<std::uint8_t>(i);
    auto m = MakeAreaModule(20, kCurrent);
    // 0x82 names channel 2 with bit 7 set. The values then start at byte 8, the word is at bytes
    // 16 and 17, and the fifth value is not part of this answer and reads 0xFFFF.
    t[6] = 0x82;
    m->StoreAnalogValues(t);
    EXPECT_EQ(m->analogChannels[2].word, 0x1011);
    EXPECT_EQ(m->analogChannels[2].values[0], 0x0809);
    EXPECT_EQ(m->analogChannels[2].values[4], 0xFFFF);
    t[6] = 0x84;
    m->StoreAnalogValues(t);
    auto old = MakeAreaModule(20, 0x160900);
    // Older firmware sends no channel byte: five values start right at byte 6, so this puts its
    // own index back.
    t[6] = 6;
    old->StoreAnalogValues(t);
    EXPECT_EQ(old->analogChannels[0].values[0], 0x0607);
    EXPECT_EQ(old->analogChannels[0].values[4], 0x0E0F);

    t[6] = 125;
    // With 54 in byte 7 the answer carries counters 15, 16 and 17, four bytes each from byte 8 on,
    // high byte first; counter 18 is not touched.
    t[7] = 54;
    m->StoreCounters(t);
    EXPECT_EQ(m->counters[15], 0x08090A0Bu);
    EXPECT_EQ(m->counters[17], 0x10111213u);
    EXPECT_EQ(m->counters[18], 0u);
    // The next number has no counters of its own, so the same bytes must be ignored and not spill
    // into counter 18.
    t[7] = 55;
    m->StoreCounters(t);
    EXPECT_EQ(m->counters[18], 0u);
}

TEST(ModuleIPort, DevicesImpliedBySettingsOnOlderFirmware)
{
    auto m = MakeAreaModule(20, 0x150101);
    // These settings of item 3 imply two devices, 112 and 84, which go into the first free slots
    // in that order.
    m->items[3].data = AreaData({0, 0, 0, 0x00, 0, 0x80, 0x00});
    m->DeriveIPortDevicesFromSettings();
    EXPECT_EQ(m->FindIPortDeviceSlot(112), 0);
    EXPECT_EQ(m->FindIPortDeviceSlot(84), 1);
    EXPECT_EQ(m->FindIPortDeviceSlot(80), -1);
    // Run a second time to show that it can be repeated: device 84 stays in slot 1, and slot 2
    // stays empty.
    m->DeriveIPortDevicesFromSettings();
    EXPECT_EQ(m->FindIPortDeviceSlot(84), 1) << "added only where missing";
    EXPECT_EQ(m->devices[2], nullptr);

    // With newer firmware the same settings add nothing.
    auto late = MakeAreaModule(20, 0x160101);
    late->items[3].data = m->items[3].data;
    late->DeriveIPortDevicesFromSettings();
    EXPECT_EQ(late->devices[0], nullptr);
}

TEST(CommentElementIds, KnownIds)
{
    struct Case { int kind, n, a, b, c; CommentElementId id; };
    // The four numbers n, a, b, c are folded into the second byte. For kind 15 with n up to 5 it
    // is 48n + 6a + 3b + c + 1, so 5, 2, 0, 2 gives 240 + 12 + 2 + 1 = 255; from n = 6 on the
    // count starts again under id 252. Kinds 0 and 16 are outside the range and give the empty id.
    const Case cases[] = {
        {1, 0, 0, 0, 0, {1, 0}},       {2, 0, 0, 0, 0, {18, 0}},     {13, 0, 0, 0, 0, {101, 0}},
        {13, 5, 7, 0, 0, {247, 0}},    {13, 6, 0, 0, 0, {251, 2}},   {9, 4, 0, 0, 0, {63, 0}},
        {9, 3, 0, 0, 0, {99, 0}},      {14, 1, 2, 1, 0, {134, 0}},   {14, 7, 0, 1, 0, {251, 29}},
        {15, 0, 0, 0, 0, {250, 1}},    {15, 5, 2, 0, 2, {250, 255}}, {15, 6, 0, 0, 0, {252, 1}},
        {15, 9, 7, 1, 2, {252, 192}},  {7, 2, 1, 0, 0, {47, 0}},     {12, 1, 3, 0, 0, {251, 116}},
        {0, 1, 0, 0, 0, {0, 0}},       {16, 1, 0, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.n << " " << c.a << " " << c.b << " " << c.c);
        EXPECT_EQ(EncodeCommentElementId(c.kind, c.n, c.a, c.b, c.c), c.id);
    }
}

TEST(CommentElementIds, KeyCommandIdsThatWouldWrapAreRefused)
{
    // One step past 255: 240 + 12 + 3 + 1 = 256 does not fit the byte, so the empty id is returned
    // instead of a wrapped one that belongs to another command.
    EXPECT_EQ(EncodeCommentElementId(15, 5, 2, 1, 0), CommentElementId{}) << "256 would read as table A's first";
    EXPECT_EQ(EncodeCommentElementId(15, 5, 7, 1, 2), CommentElementId{});
    EXPECT_EQ(EncodeCommentElementId(15, 10, 0, 0, 0), CommentElementId{});
    EXPECT_EQ(EncodeCommentElementId(15, 0, 0, 2, 0), CommentElementId{});
    // Room for ids 250 to 252 with 256 second bytes each.
    std::array<bool, 256 * 3> seen{};
    // Goes through all 480 combinations and checks that no two share an id. Refused ones return id
    // 0 and are skipped.
    for (int n = 0; n < 10; ++n)
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 2; ++b)
                for (int c = 0; c < 3; ++c)
                    if (const CommentElementId id = EncodeCommentElementId(15, n, a, b, c); id.id != 0) {
                        const std::size_t slot = (id.id - 250u) * 256 + id.second;
                        EXPECT_FALSE(seen[slot]) << n << " " << a << " " << b << " " << c;
                        seen[slot] = true;
                    }
}

TEST(CommentElementIds, LinkedCountStopsAtTheFirstEmptySecondCommand)
{
    KeyCommandList list;
    list.fill(KeyEntry{});
    // Second commands stand at the odd places. Place 1 is empty, so counting stops there and never
    // reaches the link at 3.
    list[3] = AreaKeyEntry(5, 3);
    EXPECT_EQ(CountLinkedEntries(list), 0);
    list[1] = AreaKeyEntry(5, 4);
    EXPECT_EQ(CountLinkedEntries(list), 2);
    // A second command that is present but has no link is passed over without being counted, and
    // counting goes on. That leaves places 1, 3 and 7.
    list[5] = AreaKeyEntry(5);
    list[7] = AreaKeyEntry(5, 5);
    EXPECT_EQ(CountLinkedEntries(list), 3);
}

}  // namespace
