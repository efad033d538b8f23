// programmingtexts.cpp — texts of the programming and configuration telegrams in their 8-, 12- and 20-byte forms.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// A sub-command shown as "prefix: text".
struct PrefixedRow {
    // Matched against p1, the first data byte, which names the sub-command.
    std::uint8_t code;
    int prefix;
    int textNo;
};

// Rows for 20-byte frames. The sub-commands 101, 104, 118, 229, 232, 244 and 246 are absent
// because their text depends on p2. DecodeLongProgramming looks here first, so a row for one of
// them would hide its case in the switch.
constexpr PrefixedRow kLongRows[] = {
    {100, Text::kData_1198, Text::kMotorRunTimes},     {103, Text::kData_1198, Text::kStatusReceivers_1224},     {105, Text::kData_1198, Text::kTransponderCodes},
    {107, Text::kData_1198, Text::kCouplerValues},     {109, Text::kData_1198, Text::kLampsAndSums},     {110, Text::kData_1198, Text::kIPortCodes},
    {111, Text::kData_1198, Text::kRegisterValues},     {112, Text::kData_1198, Text::kThresholdRegisters_1213},     {116, Text::kData_1198, Text::kTPortKeyMapping},
    {117, Text::kData_1198, Text::kRegulators_1209},     {120, Text::kData_1198, Text::kPPortConfiguration_1207},     {121, Text::kData_1198, Text::kIPortSettings},
    {122, Text::kData_1198, Text::kPortConfiguration_1205},     {126, Text::kData_1198, Text::kIdentityWithoutModuleId},     {127, Text::kData_1198, Text::kIdentity_1201},
    {228, Text::kAnswer_1200, Text::kMotorRunTimes}, {233, Text::kAnswer_1200, Text::kTransponderCodes}, {234, Text::kAnswer_1200, Text::kTimer_1219},
    {235, Text::kAnswer_1200, Text::kCouplerValues}, {236, Text::kAnswer_1200, Text::kSegmentCouplerSettings}, {237, Text::kAnswer_1200, Text::kLampsAndSums},
    {238, Text::kAnswer_1200, Text::kIPortCodes}, {239, Text::kAnswer_1200, Text::kRegisterValues}, {240, Text::kAnswer_1200, Text::kThresholdRegisters_1213},
    {245, Text::kAnswer_1200, Text::kRegulators_1209}, {247, Text::kAnswer_1200, Text::kOutputConfiguration}, {248, Text::kAnswer_1200, Text::kPPortConfiguration_1207},
    {249, Text::kAnswer_1200, Text::kIPortSettings}, {250, Text::kAnswer_1200, Text::kPortConfiguration_1205}, {251, Text::kAnswer_1200, Text::kIdentity_1201},
    {252, Text::kAnswer_1200, Text::kConfigurationWord_1204}, {253, Text::kData_1198, Text::kComponentIdentity},
};
// Rows for 8-byte frames. The same code can mean something else here: 228 carries the prefix
// kProgramming, but kAnswer_1200 in the 20-byte table, so the tables can't be merged by code
// alone. 232, 244 and 246 are left to the switch in DecodeShortProgramming.
constexpr PrefixedRow kShortRows[] = {
    {119, Text::kData_1198, Text::kOutputConfiguration},     {124, Text::kData_1198, Text::kConfigurationWord_1204},     {228, Text::kProgramming, Text::kMotorRunTimes},
    {230, Text::kProgramming, Text::kTPortSettings},    {231, Text::kProgramming, Text::kStatusReceivers_1224},    {233, Text::kProgramming, Text::kTransponderCodes},
    {234, Text::kProgramming, Text::kTimer_1219},    {235, Text::kProgramming, Text::kCouplerValues},    {236, Text::kProgramming, Text::kSegmentCouplerSettings},
    {237, Text::kProgramming, Text::kLampsAndSums},    {238, Text::kProgramming, Text::kIPortCodes},    {239, Text::kProgramming, Text::kRegisterValues},
    {240, Text::kProgramming, Text::kThresholdRegisters_1213},    {241, Text::kProgramming, Text::kStep},    {245, Text::kProgramming, Text::kRegulators_1209},
    {247, Text::kProgramming, Text::kOutputConfiguration},    {248, Text::kProgramming, Text::kPPortConfiguration_1207},    {249, Text::kProgramming, Text::kIPortSettings},
    {250, Text::kProgramming, Text::kPortConfiguration_1205},    {252, Text::kProgramming, Text::kConfigurationWord_1204},    {254, Text::kProgramming, Text::kIdentityWithoutModuleId},
    {255, Text::kProgramming, Text::kIdentity_1201},
};
// Rows for 12-byte frames. Codes below 100 are handled before the lookup in
// DecodeMediumProgramming, so a row for one would have no effect. Code 116 names the extra mapping
// here and the key mapping in the 20-byte table.
constexpr PrefixedRow kMediumRows[] = {
    {102, Text::kData_1198, Text::kTPortSettings}, {105, Text::kData_1198, Text::kTransponderCode}, {106, Text::kData_1198, Text::kTimer_1219},
    {108, Text::kData_1198, Text::kSegmentCouplerSettings}, {116, Text::kData_1198, Text::kTPortExtraMapping}, {120, Text::kData_1198, Text::kPPortConfiguration_1207},
    {122, Text::kData_1198, Text::kPortConfiguration_1205}, {124, Text::kData_1198, Text::kConfigurationWord_1204}, {250, Text::kData_1198, Text::kConfigurationWord_1204},
};
// Stops the build when a row is added out of code order; the lookups with FindCode are written for
// sorted tables.
static_assert(std::ranges::is_sorted(kLongRows, {}, &PrefixedRow::code));
static_assert(std::ranges::is_sorted(kShortRows, {}, &PrefixedRow::code));
static_assert(std::ranges::is_sorted(kMediumRows, {}, &PrefixedRow::code));

struct StepText {
    std::uint8_t code;   // the step
    int textNo;
};
// Steps carried in p2 of the sub-commands 118 and 246. The numbers have gaps, which StepLine
// covers with a general text.
constexpr StepText kSteps[] = {{1, Text::kVariableTypeHeader}, {17, Text::kStart_1227}, {33, Text::kData_1228}, {34, Text::kEnd}, {41, Text::kCheck}, {45, Text::kRestart_1231}, {46, Text::kDone_1232}};
static_assert(std::ranges::is_sorted(kSteps, {}, &StepText::code));

// "prefix: <step word>: <step>".
std::string StepLine(int prefix, int step)
{
    const StepText* row = FindCode(kSteps, step);
    // A step without a row still gets a line: 33 shows kData_1228, while 35 has no row and shows
    // kValue.
    const int textNo = row ? row->textNo : Text::kValue;
    return fmt::format("{}: {}: ", LangText(prefix), LangText(Text::kStep_1225)) + LangText(textNo);
}

// "prefix: <device word> <periphery name> (count)".
std::string DeviceLine(int prefix, int device, int count)
{
    // The callers pass p2 as the device type and p3 as the count, which is printed as it stands,
    // zero included.
    return fmt::format("{}: {} {} ({})", LangText(prefix), LangText(Text::kPeriphery_1250), GetPeripheryName(device, 0), count);
}

// Sub-commands whose text follows p2.
std::string ChoiceLine(int prefix, int p1, int p2)
{
    // The callers pass 104, 232 or 244 and nothing else, so default can stand for 244. A further
    // sub-command needs its own case, or it would get the T port texts.
    switch (p1) {
    case 104:   // 'A' and '1' select the first form
        return PrefixedText(prefix, p2 == 'A' || p2 == '1' ? Text::kOutputs_1221 : Text::kFurtherOutputSettings_1222);
    case 232:
        // The test runs the other way round than for 104: here zero selects the outputs text. With
        // p2 = 49, the character '1', 104 gives kOutputs_1221 but 232 gives
        // kFurtherOutputSettings_1222.
        return PrefixedText(prefix, p2 != 0 ? Text::kFurtherOutputSettings_1222 : Text::kOutputs_1221);
    default:   // 244
        return PrefixedText(prefix, p2 == 17 ? Text::kTPortExtraMapping : Text::kTPortKeyMapping);
    }
}

// Fixed texts come from the table, texts that depend on further data bytes from the switch. p3
// matters just for the device lines of 101 and 229.
void DecodeLongProgramming(int p1, int p2, int p3, TextBuffer& out)
{
    if (const PrefixedRow* row = FindCode(kLongRows, p1))
        return out.Assign(PrefixedText(row->prefix, row->textNo));
    switch (p1) {
    case 101:
        return out.Assign(DeviceLine(Text::kData_1198, p2, p3));
    case 229:
        return out.Assign(DeviceLine(Text::kAnswer_1200, p2, p3));
    case 104:
        return out.Assign(ChoiceLine(Text::kData_1198, p1, p2));
    case 232:
    case 244:
        return out.Assign(ChoiceLine(Text::kAnswer_1200, p1, p2));
    case 118:
        return out.Assign(StepLine(Text::kData_1198, p2));
    case 246:
        return out.Assign(StepLine(Text::kAnswer_1200, p2));
    default:
        // The buffer arrives holding the placeholder from DecodeTelegramText, and AppendFormat
        // adds behind what is there. Without Clear the line would start with "- ? -".
        out.Clear();
        // The byte count in the text is that of the data, six less than the frame length: 14 for
        // 20, 6 for 12 and 2 for 8.
        return out.AppendFormat("CMD 120 14 bytes {:03d} ", p1);
    }
}

// Works like DecodeLongProgramming, but with its own table and with kProgramming as the prefix in
// the switch. No device line exists in this form, so p3 isn't needed.
void DecodeShortProgramming(int p1, int p2, TextBuffer& out)
{
    if (const PrefixedRow* row = FindCode(kShortRows, p1))
        return out.Assign(PrefixedText(row->prefix, row->textNo));
    switch (p1) {
    case 232:
    case 244:
        return out.Assign(ChoiceLine(Text::kProgramming, p1, p2));
    case 246:
        return out.Assign(StepLine(Text::kProgramming, p2));
    default:
        out.Clear();
        // Pads with blanks where the two longer forms pad with zeros: p1 = 7 ends in "  7" here
        // and in "007 " there.
        return out.AppendFormat("CMD 120 2 bytes  {:3d}", p1);
    }
}

// Takes the whole input, not single bytes, because the forms below 100 read up to six data bytes.
void DecodeMediumProgramming(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    // Below 100, p1 is no sub-command but a number that goes into the text along with the values
    // behind it.
    if (p1 < 100) {
        // The empty test has to come before the values text, since both begin with p1 = 0. It
        // covers all six bytes although the text shows five: if p6 alone is 5, the frame isn't
        // empty and prints kValues_1196 with zeros.
        bool allZero = true;
        for (int i = 1; i <= 6; ++i)
            allZero = allZero && in.P(i) == 0;
        if (allZero)
            return out.Assign(LangText(Text::kEmpty));
        return out.Assign(FormatLangText(p1 != 0 ? Text::kData_1197 : Text::kValues_1196, p1, in.P(2), in.P(3), in.P(4), in.P(5)));
    }
    if (const PrefixedRow* row = FindCode(kMediumRows, p1))
        return out.Assign(PrefixedText(row->prefix, row->textNo));
    // The one sub-command of this length whose text depends on later bytes, hence no table row.
    if (p1 == 229)
        return out.Assign(DeviceLine(Text::kProgramming, in.P(2), in.P(3)));
    out.Clear();
    out.AppendFormat("CMD 120 6 bytes {:03d} ", p1);
}

}  // namespace

void DecodeProgrammingText(const CommandInput& in, TextBuffer& out)
{
    // The frame length alone picks the decoder and with it the meaning of p1. Any other length
    // leaves out untouched, so the placeholder written by DecodeTelegramText stays.
    switch (in.length) {
    case 8:
        return DecodeShortProgramming(in.P(1), in.P(2), out);
    case 12:
        return DecodeMediumProgramming(in, out);
    case 20:
        return DecodeLongProgramming(in.P(1), in.P(2), in.P(3), out);
    default:
        return;
    }
}
