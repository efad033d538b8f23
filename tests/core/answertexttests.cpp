// answertexttests.cpp — texts of acknowledgements, date and time, values, thresholds, identities and status reports.
#include <gtest/gtest.h>

#include "common/languagetext.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "tests/support/commandtextcases.h"

namespace {

// Checks the texts that the decoder produces for answer telegrams, mostly through tables handed to
// ExpectTexts. A case holds the telegram bytes from the command byte on, the frame length and the
// expected text, then optionally a decode context, a flag for a group target and one for command
// text instead of monitor text. Length, target and firmware can each select another form for the
// same bytes. Tokens such as T1070 stand where a language text belongs, and "- ? -" is the result
// for a telegram that has no text.
class AnswerTexts : public CommandTextTest {};

// The context the translator gets for a target module of this type and firmware.
DecodeContext TargetContext(int hardwareType, std::int32_t firmwareDate)
{
    ModuleIdentity identity;
    // Types up to 255 fit into the byte; the largest used here is 212.
    identity.hardwareType = static_cast<std::uint8_t>(hardwareType);
    identity.firmwareDate = firmwareDate;
    // The facts point to the local identity, so they are valid only until this function returns.
    const ModuleTextFacts target{&identity, 0u};
    return GetDecodeContextByFacts(nullptr, &target);
}

}  // namespace

// Codes 2, 3 and 17 map to the text 901 above the code, so 17 gives T918; later codes sit in
// separate places. A code without a text, 1 included, is printed with its following byte in the
// monitor but not as command text. The 6-byte frame has a text of its own.
TEST_F(AnswerTexts, Acknowledgements)
{
    const TextCase cases[] = {
        {"6-byte frame", {0x00}, 6, "T972"},
        {"done", {0x00, 0, 5}, 8, "T1260"},
        {"first code", {0x00, 2, 0}, 8, "T903"},
        {"code 3", {0x00, 3, 0}, 8, "T904"},
        {"last of first run", {0x00, 17, 0}, 8, "T918"},
        {"code 22", {0x00, 22, 0}, 8, "T921"},
        {"code 206", {0x00, 206, 0}, 8, "T926"},
        {"code 240", {0x00, 240, 0}, 8, "T927"},
        {"no text, monitor", {0x00, 99, 7}, 8, "T928 99 7"},
        {"no text, command text", {0x00, 99, 7}, 8, "- ? -", {}, false, true},
        {"code 1, monitor", {0x00, 1, 0}, 8, "T928 1 0"},
    };
    ExpectTexts(cases);
}

// Local time of Europe/Berlin (pinned for the tests), in the locale-free asctime form.
TEST_F(AnswerTexts, DateAndTime)
{
    // Second, minute, hour, day, month and year follow from byte 3 on. In the byte after the
    // weekday, bit 7 adds T1069 and the rest is the second number in brackets: 0x85 gives 5. The
    // weekday is worked out from the date: 32 January becomes Saturday 1 February although the
    // telegram still says 4, as it does for Thursday 2 January.
    const TextCase cases[] = {
        {"summer time with flag", {0x22, 3, 0, 45, 30, 14, 12, 5, 24, 0, 0x85, 0, 0, 0, 0}, 20,
         "Sun May 12 14:30:45 2024 (3/5) T1069"},
        {"winter", {0x22, 1, 0, 5, 4, 3, 2, 1, 25, 4, 0x7F, 0, 0, 0, 0}, 20, "Thu Jan  2 03:04:05 2025 (1/127)"},
        {"day rolls over", {0x22, 1, 0, 0, 0, 0, 32, 1, 25, 4, 0, 0, 0, 0, 0}, 20, "Sat Feb  1 00:00:00 2025 (1/0)"},
        {"12-byte", {0x22, 3, 0, 45, 30, 14, 12}, 12, "- ? -"},
    };
    ExpectTexts(cases);
}

// Numbers are sent high byte first: 0x3F800000 is the float 1, and 7, 9 gives 7 * 256 + 9 = 1801.
// In the group form 0x8C the next byte selects both the kind of value and its channel. The short
// group form keeps the low 12 bits, so 0x2510 prints 0x510 = 1296. An input mask of 16 exceeds the
// four inputs and falls back to the plain word, 11 * 256 + 16 = 2832.
TEST_F(AnswerTexts, ValuesAndStatusWords)
{
    // Newer firmware puts an index into the top four bits. 0x2FFA is 12282 on older modules, but
    // 4090 at index 2 + 1 = 3 on newer ones. For the computed value 0x2A the same low bits 0xFFA
    // mean that there is no value, so only the index is printed.
    const TextCase cases[] = {
        {"group float", {0x28, 0x8C, 24, 0x3F, 0x80, 0x00, 0x00}, 12, "T1075 1 1", {}, true},
        {"group integer", {0x28, 0x8C, 1, 0, 0, 1, 0}, 12, "T1072 2 256", {}, true},
        {"group counter", {0x28, 0x8C, 17, 0, 0, 0, 9}, 12, "T1073 2 9", {}, true},
        {"group unsigned", {0x28, 0x8C, 20, 0xFF, 0xFF, 0xFF, 0xFF}, 12, "T1074 1 4294967295", {}, true},
        {"group second float", {0x28, 0x8C, 35, 0x40, 0x20, 0x00, 0x00}, 12, "T1077 4 2.5", {}, true},
        {"group channel without text", {0x28, 0x8C, 36, 0, 0, 0, 0}, 12, "- ? -", {}, true},
        {"group other sub-command", {0x28, 0x8D, 1, 0, 0, 0, 0}, 12, "- ? -", {}, true},
        {"group short", {0x28, 0x25, 0x10}, 8, "T1070 1296", {}, true},
        {"group short other kind", {0x28, 0x85, 0x10}, 8, "- ? -", {}, true},
        {"three words", {0x28, 1, 2, 3, 4, 5, 6}, 12, "T1071 258 772 1286"},
        {"status 1", {0x28, 1, 0}, 8, "T1078"},
        {"status 2", {0x28, 2, 1}, 8, "T1080"},
        {"status 4", {0x28, 4, 0}, 8, "T1082"},
        {"inputs", {0x28, 11, 5}, 8, "T1084 1 - 3 -"},
        {"inputs out of range", {0x28, 11, 16}, 8, "T1070 2832"},
        {"two bits", {0x28, 12, 2}, 8, "T1085 - 2"},
        {"flags", {0x28, 13, 0x11}, 8, "T1086 1i -- -- -- 1f -- -- --"},
        {"flags 14", {0x28, 14, 0x88}, 8, "T1087 -- -- -- 4i -- -- -- 4f"},
        {"other word", {0x28, 7, 9}, 8, "T1070 1801"},
        {"20-byte", {0x28, 1, 0}, 20, "- ? -"},
        {"counter older", {0x29, 0x2F, 0xFA}, 8, "T1089 12282"},
        {"counter newer", {0x29, 0x2F, 0xFA}, 8, "T1088 4090 3", NewFirmware()},
        {"computed newer no value", {0x2A, 0x2F, 0xFA}, 8, "T1090 3", NewFirmware()},
        {"computed newer", {0x2A, 0x10, 5}, 8, "T1091 5 2", NewFirmware()},
        {"computed older none", {0x2A, 0xFF, 0xFF}, 8, "T1092"},
        {"computed older", {0x2A, 1, 2}, 8, "T1093 258"},
    };
    ExpectTexts(cases);
}

// 0x950A reads differently by firmware. Both forms take the low 10 bits as the amount, 0x10A =
// 266, and bit 15 as the minus sign. Older modules use bits 10 to 14 as a mask of five thresholds,
// here 1 and 3. Newer ones use bits 12 and 13 for the register and bits 10 and 11 for the
// threshold, both counted from 1, which gives reg=2, thrs=2.
TEST_F(AnswerTexts, Thresholds)
{
    // For 0x4321 the nibble 3 selects thresholds 1 and 2, and the nibbles 2 and 1 are the two
    // patterns. A set bit prints as 0, so they read "1 0" and "0 1". In 0x4111 both patterns match
    // and are printed once. 0xFFFF has to be recognised before the regulator form, which also
    // starts with 0xFF.
    const TextCase cases[] = {
        {"patterns differ", {0x2B, 0x43, 0x21}, 8, "T719 1 1 0 - - 0 1 - -", NewFirmware()},
        {"patterns equal", {0x2B, 0x41, 0x11}, 8, "T718 1 0 - - -", NewFirmware()},
        {"none", {0x2B, 0xFF, 0xFF}, 8, "T716"},
        {"regulator", {0x2B, 0xFF, 2}, 8, "T717 3", NewFirmware()},
        {"regulator high", {0x2B, 0xFF, 0x81}, 8, "T717 2", NewFirmware()},
        {"regulator on older firmware", {0x2B, 0xFF, 2}, 8, "T721 12345 - 770"},
        {"newer value", {0x2B, 0x25, 0x10}, 8, "reg=3, thrs=2 +272", NewFirmware()},
        {"older programmed", {0x2C, 0x95, 10}, 8, "T722 1-3-- - 266"},
        {"newer programmed", {0x2C, 0x95, 10}, 8, "reg=2, thrs=2 prog. -266", NewFirmware()},
        {"programmed none", {0x2C, 0xFF, 0xFF}, 8, "T720"},
        {"20-byte", {0x2C, 0, 0}, 20, "T723"},
        {"12-byte", {0x2B, 0, 0}, 12, "- ? -"},
    };
    ExpectTexts(cases);
}

// The command byte carries the index. 0x30 to 0x33 are registers 1 to 4 of the first set and 0x35
// is the second register of the second set. 0x45 names variable 12 and 0x4B variable 18. 0x51 and
// 0x52 decode only when sent to a group, where bit 15 is split off as a flag: 0x8005 prints 5 and
// T1107. 0x53 is signed, so 0xFFFE is -2.
TEST_F(AnswerTexts, RegisterAndVariableValues)
{
    // Names are fetched from the table the decoder's names come from, so these cases check the
    // choice of variable and not its wording.
    const std::string var3 = GetVariableName(3, -1);
    const std::string var4 = GetVariableName(4, -1);
    const TextCase cases[] = {
        {"register none", {0x33, 0xFF, 0xFF}, 8, "T1095 1 4 ---"},
        {"register value", {0x35, 1, 2}, 8, "T1095 2 2 258"},
        {"register 0 reads byte 5", {0x30, 0, 0, 0, 0, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20, "T1094 3 1"},
        {"register 0 of a group", {0x30, 0xFF, 0xFF}, 8, "T1095 1 1 ---", {}, true},
        {"beep", {0x40, 0, 5}, 8, "T1096 5"},
        {"beep 7", {0x40, 7, 1}, 8, "T1103 1"},
        {"beep 253", {0x40, 253, 0}, 8, "T1104"},
        {"beep 254", {0x40, 254, 9}, 8, "T1105 9"},
        {"beep unknown", {0x40, 8, 0}, 8, "- ? -"},
        {"first variable to a group", {0x40, 0, 10}, 8, "Var1/TVar: 10", {}, true},
        {"not set", {0x41, 0x81, 0x81}, 8, GetVariableName(1, -1) + ": ---"},
        {"no value", {0x42, 0x7F, 0x7F}, 8, GetVariableName(2, -1) + ": T1106"},
        {"variable 12", {0x45, 0x7F, 0}, 8, GetVariableName(12, -1) + ": T1106"},
        {"variable 18", {0x4B, 0xFF, 0xFF}, 8, GetVariableName(18, -1) + ": ---"},
        {"broadcast flagged", {0x51, 0x80, 0x05}, 8, var3 + ": 5 T1107", {}, true},
        {"broadcast none", {0x52, 0xFF, 0xFF}, 8, var4 + ": ---", {}, true},
        {"broadcast value", {0x51, 0x01, 0x00}, 8, var3 + ": 256", {}, true},
        {"broadcast not to a group", {0x51, 0x01, 0x00}, 8, "- ? -"},
        {"signed value", {0x53, 0xFF, 0xFE}, 8, "T1108 4 -2", {}, true},
        {"value 0x50", {0x50, 0x01, 0x00}, 8, "T1108 1 256", {}, true},
        {"coupler bytes", {0x57, 1, 2, 3, 4, 5, 0xAB}, 12, "VRTK: VHW 01 02 03 04 05 AB"},
        {"coupler bytes short", {0x57, 0x0A, 0x0B}, 8, "VRTK: VHW 0A 0B"},
        {"not to a group", {0x55, 1, 2}, 8, "- ? -"},
    };
    ExpectTexts(cases);
}

// Serial digits are read one nibble at a time up to the first that is not decimal: 12 34 5F gives
// 12345, and a leading A leaves just the dash. In the flag lists some bits have a text for both
// states, so a flag byte of 0 still prints T659 and T661. The long identity takes its flags from
// byte 8, where 0x80 adds T664, and the next two bytes form 0x0A01 = 2561.
TEST_F(AnswerTexts, DeviceGroupsAndIdentities)
{
    const TextCase cases[] = {
        {"group", {0x64, 1, 7}, 8, "T1109 7"},
        {"plain", {0x64, 2, 0}, 8, "T1110"},
        {"second of a pair", {0x64, 9, 0}, 8, "T1113 2"},
        {"split pair", {0x64, 15, 0}, 8, "T1115 2"},
        {"split pair 16", {0x64, 16, 0}, 8, "T1116 2"},
        {"source", {0x64, 4, 122}, 8, "T1112 CO2"},
        {"device", {0x64, 31, 57}, 8, "T1118 WSTV"},
        {"radio kind", {0x64, 128, 3}, 8, "T1122"},
        {"radio kind out of range", {0x64, 128, 5}, 8, "- ? -"},
        {"radio device", {0x64, 130, 12}, 8, "T1125 KIV-NFJ"},
        {"253", {0x64, 253, 0}, 8, "T1128"},
        {"254", {0x64, 254, 4}, 8, "T1129 4"},
        {"unknown", {0x64, 5, 0}, 8, "- ? -"},
        {"module identity", {0x67, 0, 0x6B, 0, 1, 2, 3}, 12, "T667 1 2 3 2 T645 4 T665"},
        {"module identity plain", {0x67, 0, 0x10, 0, 1, 2, 3}, 12, "T667 1 2 3 1 T646 1"},
        {"serial digits", {0x67, 106, 0, 0x12, 0x34, 0x5F, 0x00}, 12, "T670 T2412 12345"},
        {"serial without digits", {0x67, 106, 0, 0xA0, 0, 0, 0}, 12, "T670 T2412 -"},
        {"serial all digits", {0x67, 106, 0, 0x12, 0x34, 0x56, 0x78}, 12, "T670 T2412 12345678"},
        {"device serial", {0x67, 111, 0, 0, 4, 5, 6}, 12, "T669 WSTV 4 5 6"},
        {"identity", {0x67, 0, 0xFE, 1, 2, 3, 4}, 12, "T666 1 2 3 4"},
        {"typed identity", {0x67, 250, 7, 1, 2, 3, 4}, 12, "T666 1 2 3 4 Type#7"},
        {"254", {0x67, 254, 0xFF, 1, 2, 3, 4}, 12, "T666 1 2 3 4"},
        {"254 other", {0x67, 254, 0, 1, 2, 3, 4}, 12, "- ? -"},
        {"flags", {0x67, 127, 0x57, 1, 2, 3, 4}, 12, "T666 1 2 3 4 (T658, T660, T662, T663, T665)"},
        {"no flags", {0x67, 127, 0, 1, 2, 3, 4}, 12, "T666 1 2 3 4 (T659, T661)"},
        {"long identity", {0x67, 143, 0, 3, 4, 5, 6, 7, 0x80, 10, 1, 0, 0, 0, 0}, 20,
         "T668 3 4 5 6 7 2561 (T659, T661, T664)"},
        {"short frame", {0x67, 0, 0}, 8, "- ? -"},
    };
    ExpectTexts(cases);
}

// A value-source name is shown as a 30-byte field holds it, cut before a character that
// does not fit whole.
TEST_F(AnswerTexts, SourceNamesAreCutToTheirField)
{
    // LanguageText is shared by all tests, so the entry is saved here and put back as soon as the
    // text is decoded.
    const std::string kept = LanguageText.at(590);   // the name of source 55
    // The name has 31 bytes in UTF-8: 28 letters, two bytes for the umlaut and the x. One byte of
    // the field goes to the terminator, so 29 remain. The umlaut would need bytes 29 and 30, and
    // cutting by bytes alone would leave half of it.
    LanguageText.at(590) = std::string(28, 'a') + "\u00FCx";
    const std::string text = DecodeCase({"long source name", {0x64, 4, 55}, 8, ""});
    LanguageText.at(590) = kept;
    EXPECT_EQ(text, "T1112 " + std::string(28, 'a'));
}

// Some state bits are merged: 0x03 gives the single text T964, and 0x0C gives T966, to which four
// outputs add T969. Lamp states combine two nibbles: in 0x31 lamp 1 is set in both and prints "!",
// lamp 2 only in the upper one and prints "?". Fine steps are half percent and coarse ones two, so
// 100 prints 50 or 200. An output at 250 fine steps would be 125 and is capped at 100.
TEST_F(AnswerTexts, StatusMessages)
{
    const TextCase cases[] = {
        {"states", {0x68, 0xFF, 0x41}, 8, "T733: T965,T971"},
        {"both first", {0x68, 0xFF, 0x03}, 8, "T733: T964"},
        {"three outputs", {0x68, 0xFF, 0x0C}, 8, "T733: T966"},
        {"four outputs", {0x68, 0xFF, 0x0C}, 8, "T733: T966,T969", FourOutputs()},
        {"bit 2 alone", {0x68, 0xFF, 0x04}, 8, "T733: T967"},
        {"both inputs", {0x68, 0xFF, 0x30}, 8, "T733: T285"},
        {"bit 7 and 4", {0x68, 0xFF, 0x90}, 8, "T733: T968,T970"},
        {"none", {0x68, 0xFF, 0x00}, 8, "T733: "},
        {"limit without more", {0x68, 0x59, 49}, 8, "T752 9"},
        {"limit zero", {0x68, 0x50, 0}, 8, "T752 0T753"},
        {"limit low", {0x68, 0x51, 48}, 8, "T752 1T754"},
        {"limit high", {0x68, 0x52, 50}, 8, "T752 2T755"},
        {"six bits", {0x68, 254, 0x25}, 8, "T748: 1-3--6"},
        {"two bits 251", {0x68, 251, 1}, 8, "T763: 1 -"},
        {"two bits 253", {0x68, 253, 3}, 8, "T749: 1 2"},
        {"inputs", {0x68, 0x35, 0x1F}, 8, "T751 1 1 1 1  1 0 0 0"},
        {"inputs 0x40", {0x68, 0x40, 0}, 8, "T971 0 0 0 0  0 0 0 0"},
        {"variable none", {0x68, 0x63, 255}, 8, "T758 3 T756"},
        {"variable number", {0x68, 0x64, 13}, 8, "T758 4 T757 13"},
        {"lamps", {0x68, 0x93, 0x31}, 8, "T759 4 ! ? 0 0"},
        {"lamp fine", {0x68, 0xA3, 100}, 8, "T760 2 50", FineSteps()},
        {"lamp coarse", {0x68, 0xA2, 100}, 8, "T761 2 200"},
        {"output capped", {0x68, 0x12, 250}, 8, "T750 1 100", FineSteps()},
        {"output 3 coarse", {0x68, 0x72, 30}, 8, "T750 3 60"},
        {"output 4", {0x68, 0x85, 10}, 8, "T750 4 5", FineSteps()},
        {"output 2", {0x68, 0x20, 10}, 8, "T750 2 20"},
        {"low", {0x68, 0x05, 0}, 8, "- ? -"},
        {"0xB0", {0x68, 0xB0, 0}, 8, "- ? -"},
        {"0xFA", {0x68, 0xFA, 0}, 8, "- ? -"},
    };
    ExpectTexts(cases);
    // The value selects a variable by its place in a list: 2 is variable 1 and 5 is variable 11.
    // The 13 in the table above has no name and is printed as a number.
    EXPECT_EQ(DecodeCase({"variable 1", {0x68, 0x62, 2}, 8, ""}), "T758 2 " + GetVariableName(1, 1));
    EXPECT_EQ(DecodeCase({"variable 11", {0x68, 0x65, 5}, 8, ""}), "T758 5 " + GetVariableName(11, 1));
}

// Newer variables from firmware 0x160901 (never on couplers and interfaces), four outputs
// from firmware 0x160113: the forms switch on the day.
TEST_F(AnswerTexts, FirmwareFormsSwitchAtTheirDates)
{
    struct Case {
        const char* name;
        int type;
        std::int32_t date;
        const char* computed;   // 0x2A FF FA
        const char* slots;      // 0x0A 90 0F
    };
    // The dates are hex digits read as year, month and day, so 0x160831 is the day before
    // 0x160901. The rows stand on both sides of each switch. Types 12 and 212 carry a date after
    // both and still use the older forms.
    const Case cases[] = {
        {"before both", 7, 0x160112, "T1093 65530", "T654 1 2 3  T657 30m"},
        {"four outputs", 7, 0x160113, "T1093 65530", "T654 1 2 3 4  T657 30m"},
        {"day before newer variables", 7, 0x160831, "T1093 65530", "T654 1 2 3 4  T657 30m"},
        {"newer variables", 7, 0x160901, "T1090 16", "T654 1 2 3 4  T657 30m"},
        {"coupler", 12, 0x170101, "T1093 65530", "T654 1 2 3  T657 30m"},
        {"interface", 212, 0x170101, "T1093 65530", "T654 1 2 3  T657 30m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeContext context = TargetContext(c.type, c.date);
        // The bytes are the same in each row, so only the context can change the text. 0xFFFA is
        // 65530 in the older form; in the newer one its top nibble gives 15 + 1 = 16 and the rest
        // means no value.
        EXPECT_EQ(DecodeCase({"computed", {0x2A, 0xFF, 0xFA}, 8, "", context}), c.computed);
        // The mask has four bits set, but the fourth slot is shown only for a module with four
        // outputs.
        EXPECT_EQ(DecodeCase({"slots", {0x0A, 90, 0x0F}, 8, "", context}), c.slots);
    }
}
