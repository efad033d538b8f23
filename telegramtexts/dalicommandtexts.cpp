// dalicommandtexts.cpp — texts of DALI forward frames (address byte, data byte) sent over the bus.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Command numbers of the special command space 0xA1..0xDF follow the standard's 0..255 range.
constexpr int kSpecialBase = 256;
// Numbering goes on behind the 16 commands of 0xA1..0xBF: address 0xA1 gives 256, 0xBF gives 271
// and 0xC1 gives 272.
constexpr int kSpecialHighBase = 272;
// Both markers are negative, so they cannot collide with a real command number.
constexpr int kReservedSpecial = -2;   // an even address byte in the special command space
constexpr int kArcPower = -1;          // an even address byte elsewhere: a direct level

// In kCommands the text number is worked out from the code's place in the run. In
// kNumberedCommands the whole run shares firstText, and the place in the run becomes the number
// shown.
struct CommandRun {
    int firstCode;
    int lastCode;
    int firstText;
};

// Commands with a text of their own, in runs of consecutive numbers.
constexpr CommandRun kCommands[] = {
    {0, 0, Text::kNormal},     {1, 8, Text::kOff_821},      {33, 33, Text::kOnAndStepUp},    {42, 47, Text::kReset_830},    {128, 128, Text::kStoreFadeTime},
    {144, 155, Text::kQueryStatus},  {160, 165, Text::kQueryActualLevel},  {192, 196, Text::kQuerySceneLevel},  {224, 253, Text::kTerminate},
};
static_assert(RangesAreSorted(kCommands));

// Numbered commands (scenes, groups) shown with their 1-based number.
constexpr CommandRun kNumberedCommands[] = {
    {16, 31, Text::kKey_808}, {64, 79, Text::kInput_809}, {80, 95, Text::kOutput_810}, {96, 111, Text::kLED_811}, {112, 127, Text::kTimer_812}, {176, 191, Text::kFlag},
};
static_assert(RangesAreSorted(kNumberedCommands));

// Says what the data byte must hold for the command's own text to apply. Data that does not fit
// goes to FallbackText, which shows the raw bytes.
enum class DataUse { Shown, ZeroOnly, AddressBit, OneOnly };

struct SpecialCommand {
    int code;
    int textNo;
    DataUse use;
};

// Numbers without a row, such as 262, 263 and 271, end in FallbackText.
constexpr SpecialCommand kSpecialCommands[] = {
    {256, Text::kQuit, DataUse::ZeroOnly},   {257, Text::kLevel, DataUse::Shown},      {258, Text::kFadeTime, DataUse::Shown},
    {259, Text::kColour_892, DataUse::ZeroOnly},   {260, Text::kColourTemperature, DataUse::ZeroOnly},   {261, Text::kColourPoint, DataUse::ZeroOnly},
    {264, Text::kScene_895, DataUse::Shown},      {265, Text::kGroup_896, DataUse::Shown},      {266, Text::kShortAddress, DataUse::Shown},
    {267, Text::kFadeRate, DataUse::AddressBit}, {268, Text::kExtendedFade, DataUse::AddressBit}, {269, Text::kColourOff, DataUse::ZeroOnly},
    {270, Text::kColourOn, DataUse::ZeroOnly},   {272, Text::kActivate, DataUse::OneOnly},
};
// FindCode searches by halving, so a row out of order could be missed.
static_assert(std::ranges::is_sorted(kSpecialCommands, {}, &SpecialCommand::code));

std::string FallbackText(int command, int address, int data)
{
    // Command 18 lies in the run 16..31 and is shown with number 3. Special commands start at 256,
    // above every run, and so get the general text with command, address and data.
    if (const CommandRun* run = FindCodeRange<CommandRun>(kNumberedCommands, command))
        return FormatLangText(run->firstText, command - run->firstCode + 1);
    return FormatLangText(Text::kCommand_814, command, address, data);
}

std::string SpecialCommandText(int command, int address, int data)
{
    const SpecialCommand* it = FindCode(kSpecialCommands, command);
    if (!it)
        return FallbackText(command, address, data);
    switch (it->use) {
    case DataUse::Shown:
        return FormatLangText(it->textNo, data);
    case DataUse::ZeroOnly:
        return data == 0 ? LangText(it->textNo) : FallbackText(command, address, data);
    case DataUse::OneOnly:
        return data == 1 ? LangText(it->textNo) : FallbackText(command, address, data);
    case DataUse::AddressBit:   // a short address with its selector bit
        // Bit 7 must be clear and bit 0 set. Data 0x0B holds address 5, shown as 6; 0x0A and 0x8B
        // fall back.
        if ((data & 0x81) == 1)
            return FormatLangText(it->textNo, (data >> 1 & 0x3F) + 1);
        return FallbackText(command, address, data);
    }
    return FallbackText(command, address, data);
}

std::string CommandText(int command, int address, int data)
{
    if (command == kReservedSpecial)
        return LangText(Text::kLamp);
    // Level 254 is 100 % and 127 is 50 %; 255 is no level and has its own text.
    if (command == kArcPower)
        return data == 255 ? LangText(Text::kMask) : FormatLangText(Text::kArcPower, data / 254.0 * 100);
    if (command == 32)
        return "Reset";
    if (command >= kSpecialBase)
        return SpecialCommandText(command, address, data);
    if (const CommandRun* run = FindCodeRange<CommandRun>(kCommands, command))
        return LangText(TextNumberOf(*run, command));
    return FallbackText(command, address, data);
}

// Appends one frame as "DALI target: command", so that two frames can share one text. The top
// three bits of the address byte mark the special command space; elsewhere the byte names the
// target, and its lowest bit tells a command from a direct level.
void AppendFrame(TextBuffer& out, int address, int data)
{
    out.Append("DALI ");
    // These two pairs need no command part and must be caught first, since the split below would
    // treat 0xF0 and 0xF1 as reserved addresses.
    if ((address == 0xF0 || address == 0xF1) && data == 0xFF)
        return out.Append(LangText(address == 0xF0 ? Text::kBroadcast : Text::kAllGroups_816));
    std::string target;
    int command = 0;
    // The top bits 101 and 110 cover 0xA0 to 0xDF.
    if (address >> 5 == 5 || address >> 5 == 6) {
        if (address & 1) {
            target = "broadcast";
            command = (address < 0xC0 ? kSpecialBase : kSpecialHighBase) + (address >> 1 & 0x0F);
        } else {
            target = LangText(Text::kAddress_817);
            command = kReservedSpecial;
        }
    } else {
        // Address 0x05 gives "EVG3" and 0x83 gives "G2", both with a command because bit 0 is set.
        // 0xFE and 0xFF are the broadcast.
        if (address < 0x80)
            target = fmt::format("EVG{}", (address >> 1 & 0x3F) + 1);
        else if ((address & 0x7E) == 0x7E)
            target = "broadcast";
        else if ((address & 0x60) == 0)
            target = fmt::format("G{}", (address >> 1 & 0x0F) + 1);
        else
            target = LangText(Text::kAddress_817);   // reserved 0xE0..0xFD
        command = (address & 1) ? data : kArcPower;
    }
    out.Append(target);
    out.Append(": ");
    out.Append(CommandText(command, address, data));
}

}  // namespace

void DecodeDaliCommandText(const CommandInput& in, TextBuffer& out)
{
    if (in.length != 8 && in.length != 12)
        return;
    // AppendFrame only adds text, so the placeholder has to go first.
    out.Clear();
    AppendFrame(out, in.P(1), in.P(2));
    // The 12-byte form carries a second frame in p3 and p4.
    if (in.length == 12) {
        out.Append(", #2 ");
        AppendFrame(out, in.P(3), in.P(4));
    }
}
