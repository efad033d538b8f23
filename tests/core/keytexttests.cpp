// keytexttests.cpp — texts of key, key-table, timed, LED, regulator and peripheral commands.
#include <gtest/gtest.h>

#include "telegramtexts/nametables.h"
#include "tests/support/commandtextcases.h"

namespace {

// Adds nothing to the base; the class name is what gives these tests their own suite name.
class KeyTexts : public CommandTextTest {};

}  // namespace

TEST_F(KeyTexts, KeyPatterns)
{
    const TextCase cases[] = {
        {"two masks", {0x0C, 0x0F, 0x05}, 8, "T10230 1 0 1  - - - -"},
        {"value only shows I", {0x0C, 0x03, 0x06}, 8, "T10231 0 I -  - - - -"},
        {"either mask shows 1", {0x15, 0x03, 0x06}, 8, "T10261 0 1 -  - - - -"},
        {"upper keys", {0x0D, 0x80, 0x40}, 8, "T1024- - - -  - - I 1"},
        {"0x11", {0x11, 0x01, 0x00}, 8, "T10251 - - -  - - - -"},
        {"0x19", {0x19, 0x00, 0x00}, 8, "T1060- - - -  - - - -"},
        {"0x13", {0x13, 0x10, 0x10}, 8, "T285: - - - -  0 - - -"},
    };
    ExpectTexts(cases);
}

TEST_F(KeyTexts, SlotListsWithTimesAndModes)
{
    // Times use the delay byte: 61 is 1m, 151 is 1h, and 255 shows 255 - 200 = 55d although typed
    // counts stop at 45. Codes 08, 1B, 1C and 1D name tables A to D. Under 0x07 the values 0 and 2
    // give one mode for A, while 0x27 holds two bits per table: 3 for A, 1 for B, 2 for C. The
    // high nibble 2 of 0x2F is 2 * 8 = 16%. The number of outputs listed for the same mask 0x0F
    // depends on the target, three by default here.
    const TextCase cases[] = {
        {"one minute", {0x08, 61, 0x81}, 8, "T652 A T342 1 - - - - - - 8  T656 1m"},
        {"55 days", {0x1D, 255, 0x00}, 8, "T652 D T342 - - - - - - - -  T656 55d"},
        {"60 seconds", {0x1B, 60, 0x02}, 8, "T652 B T342 - 2 - - - - - -  T656 60s"},
        {"one hour", {0x1C, 151, 0x04}, 8, "T652 C T342 - - 3 - - - - -  T656 1h"},
        {"table only", {0x1B, 0, 0}, 8, "T651 B"},
        {"no key", {0x1C, 253, 0xFF}, 8, "T649"},
        {"key number", {0x08, 254, 3}, 8, "T650 3"},
        {"timed slots", {0x09, 30, 0xFF}, 8, "T653 1 2 3 4 5 6 7 8  T657 30s"},
        {"three outputs", {0x0A, 90, 0x0F}, 8, "T654 1 2 3  T657 30m"},
        {"four outputs", {0x0A, 90, 0x0F}, 8, "T654 1 2 3 4  T657 30m", FourOutputs()},
        {"with percentage", {0x0B, 32, 0x2F}, 8, "T655 (16%) 1 2 3 4  T657 32s", FourOutputs()},
        {"mode A", {0x07, 0, 0x03}, 8, "T644 1 2 - - - - - -  A=T645"},
        {"mode C", {0x07, 2, 0x00}, 8, "T644 - - - - - - - -  A=T647"},
        {"four entries", {0x07, 250, 0x0F}, 8, "T643 1 2 3 4 "},
        {"two entries", {0x07, 251, 0x0F}, 8, "T642 1 2 "},
        {"all entries", {0x07, 252, 0x80}, 8, "T641 - - - - - - - 8 "},
        {"254", {0x07, 254, 0x01}, 8, "T638 1 - - - - - - - "},
        {"253 with number", {0x07, 253, 0x95}, 8, "T639 1 - 3 -  2"},
        {"253 five entries", {0x07, 253, 0x1F}, 8, "T640 1 2 3 4 5 "},
        {"table modes", {0x07, 0x27, 0x01}, 8, "T648 1 - - - - - - -  A=T647 B=T645 C=T646"},
        {"255", {0x07, 255, 0x01}, 8, "- ? -"},
        {"four tables", {0x17, 0xC0, 0x02}, 8, "T648 - 2 - - - - - -  D=T647"},
    };
    ExpectTexts(cases);
}

TEST_F(KeyTexts, KeyTableReferencesAndKeyEvents)
{
    const TextCase cases[] = {
        {"short output", {0x12, 0xFE, 3}, 8, "T1233 T1721: T276"},
        {"short key", {0x12, 0xFD, 25}, 8, "T1233 T1721: T285"},
        {"short unnamed", {0x12, 0xFE, 30}, 8, "T1233 T1721: "},
        {"short other p1", {0x12, 0x01, 3}, 8, "T1233 T1721: "},
        {"long", {0x12, 126, 55}, 20, "T1198 T1721: T320"},
        {"long last run", {0x12, 125, 82}, 20, "T1198 T1721: T1251"},
        {"12-byte", {0x12, 0xFE, 3}, 12, "- ? -"},
        {"panel key make", {0x69, 1, 0x53}, 8, "T1130 1 4T1131"},
        {"panel key unknown action", {0x69, 0, 0x53}, 8, "T1130 1 4(??\?)"},
        {"panel key no action", {0x69, 3, 0x53}, 8, "T1130 1 4"},
        {"second panel break", {0x69, 2, 0x62}, 8, "T1130 3 3T1132"},
        {"table key", {0x69, 0, 0x21}, 8, "T1134 C2T645"},
        {"table key no action", {0x69, 3, 0x21}, 8, "T1134 C2"},
    };
    ExpectTexts(cases);
}

TEST_F(KeyTexts, Leds)
{
    // External LEDs count from 64, so 72 is number 8 and 127 number 63. The mode letters follow
    // the low five bits of the second byte: 0xC5 sets bits 0 and 2 and shows S and T, 0xDF shows
    // the five letters. With 0x18 the third byte holds LEDs 1 to 8 and the low nibble of the
    // second holds 9 to 12, printed by their last digit: 0xF3 adds 9 and 0, 0x25 adds 9 and 1. The
    // high nibble 2 of 0x25 is the state.
    const TextCase cases[] = {
        {"numbered LED", {0x16, 0, 5}, 8, "LED 5: T1007"},
        {"corona", {0x16, 1, 71}, 8, "WK4B/WK10B corona T1011"},
        {"unknown LED", {0x16, 1, 13}, 8, " T1011"},
        {"panel LED", {0x16, 2, 75}, 8, "WK3C LED 2: T1008"},
        {"shared corona", {0x16, 3, 101}, 8, "WK2(2) cor./DK4 1: T1012"},
        {"external LED", {0x16, 0, 72}, 8, "ext. LED 8: T1007"},
        {"external LED top", {0x16, 0, 127}, 8, "ext. LED 63: T1007"},
        {"16 off", {0x16, 16, 0}, 8, "T1028"},
        {"18 half", {0x16, 18, 0xF0}, 8, "T1029"},
        {"16 other", {0x16, 16, 5}, 8, "- ? -"},
        {"32 first", {0x16, 32, 0}, 8, "T1031 25 0 25"},
        {"32 second", {0x16, 32, 15}, 8, "T1032 50 33 50"},
        {"32 third", {0x16, 32, 82}, 8, "T1031 75 66 75"},
        {"32 fourth", {0x16, 32, 95}, 8, "T1032 100 100 100"},
        {"32 other", {0x16, 32, 7}, 8, "T1033 7"},
        {"32 only in short frames", {0x16, 32, 0}, 20, "- ? -"},
        {"37", {0x16, 37, 9}, 8, "T1034 9"},
        {"112 named", {0x16, 112, 3}, 8, "T1037T1041"},
        {"112 numbered", {0x16, 112, 0x0C}, 8, "T103712"},
        {"unlisted low", {0x16, 4, 0}, 8, "- ? -"},
        {"bits 01", {0x16, 0x40, 0}, 8, "- ? -"},
        {"timer without time", {0x16, 0x80, 0xC0}, 8, "T1048 T1047 0 T1050 T1051"},
        {"timer long", {0x16, 0x90, 0x30}, 8, "T1049 T352 1 2"},
        {"mode letters", {0x16, 0xC5, 0x00}, 8, "T1059 S - T - -  0"},
        {"mode percent", {0x16, 0xDF, 0x3C}, 8, "T1059 S D T C O  100"},
        {"twelve LEDs", {0x18, 0xF3, 0x01}, 8, "LED: 1-------90-- -----"},
        {"twelve LEDs with state", {0x18, 0x25, 0xFF}, 8, "LED: 123456789-1- T2441 2"},
    };
    ExpectTexts(cases);
    // This case stands apart because its text contains a name looked up at run time; taking it
    // from the name table keeps the test independent of the wording.
    EXPECT_EQ(DecodeCase({"timer variable", {0x16, 0x85, 0x20}, 8, ""}),
              "T1049 " + GetVariableName(3, 0) + " 0.5");
}

// The LED timer's value sources were renumbered with the newer firmware.
TEST_F(KeyTexts, LedTimerSourcesFollowTheTargetsFirmware)
{
    struct Case {
        int source;
        std::string older;
        std::string newer;
    };
    // The same number can mean something in one numbering and fall back to T1047 in the other: 38
    // is a variable for the older firmware and T1047 for the newer, 43 the other way round. 51 and
    // 60 read alike in both.
    const Case cases[] = {
        {16, GetVariableName(0, 0), GetVariableName(0, 1)},
        {27, GetVariableName(18, 0), GetVariableName(18, 1)},
        {33, GetVariableName(4, 0), GetVariableName(4, 1)},
        {38, GetVariableName(5, 0), "T1047"},
        {40, GetVariableName(7, 0), "T354 1 1"},
        {42, GetVariableName(9, 0), "T354 1 2"},
        {43, "T1047", "T354 2 2"},
        {47, "T1047", "T354 2 4"},
        {51, "T352 4", "T352 4"},
        {60, "T1047", "T1047"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The A in 0x8A is ten tenths and gives the closing 1, as the 5 in 0x85 gives 0.5 in the
        // case above.
        const std::vector<std::uint8_t> bytes = {0x16, 0x8A, static_cast<std::uint8_t>(c.source)};
        EXPECT_EQ(DecodeCase({"older", bytes, 8, ""}), "T1049 " + c.older + " 1");
        // Same bytes, other target: the firmware alone must make the difference.
        EXPECT_EQ(DecodeCase({"newer", bytes, 8, "", NewFirmware()}), "T1049 " + c.newer + " 1");
    }
}

TEST_F(KeyTexts, RegulatorsAndPeripherals)
{
    // Bit 0x40 of the second byte selects regulator 2. For relative, absolute and offset values
    // its low three bits extend the third byte and bit 0x08 is the sign: 0x15, 0x10 is +0x510 =
    // 1296, and 0x3D, 0x01 is -0x501 = -1281. Offsets are shown against 1000: 0x205 is 517, which
    // gives 1517 above and 483 below. The mode number is stored one lower than shown, so 0x85
    // reads as 6.
    const TextCase cases[] = {
        {"factor", {0x1E, 0x48, 0x02}, 8, "T742 2 T738  25600"},
        {"factor without divisor", {0x1E, 0x00, 0x00}, 8, "T742 1 T738  1"},
        {"set point", {0x1E, 0x07, 0x40}, 8, "T746 1 T747 32"},
        {"set point without value", {0x1E, 0x0F, 0xFF}, 8, "T745 1"},
        {"set point request", {0x1E, 0x0F, 0xFE}, 8, "T743 1"},
        {"mode", {0x1E, 0x4F, 0x85}, 8, "T1062 2 6"},
        {"mode off", {0x1E, 0x0F, 0x03}, 8, "T1063 1 4"},
        {"source text", {0x1E, 0x3F, 15}, 8, "T1065 1 T1064"},
        {"source number", {0x1E, 0x3F, 20}, 8, "T1065 1 T757 20"},
        {"request value", {0x1E, 0x1F, 0xFE}, 8, "T737 1 T735"},
        {"relative", {0x1E, 0x15, 0x10}, 8, "T742 1 T739 + 1296"},
        {"absolute negative", {0x1E, 0x3D, 0x01}, 8, "T742 1 T741 - 1281"},
        {"offset below", {0x1E, 0x2A, 0x05}, 8, "T742 1 T740  483"},
        {"offset above", {0x1E, 0x22, 0x05}, 8, "T742 1 T740  1517"},
        {"peripheral 5", {0x1F, 5, 1}, 8, "T1066"},
        {"peripheral low nibble 8", {0x1F, 0x18, 0}, 8, "T1068"},
        {"peripheral long", {0x1F, 7, 1}, 20, "T1067"},
        {"peripheral none", {0x1F, 7, 1}, 8, "- ? -"},
        {"peripheral 12-byte", {0x1F, 5, 1}, 12, "- ? -"},
    };
    ExpectTexts(cases);
    // Source 3 has a variable name, unlike 15 with its fixed text and 20, which is shown as a
    // number.
    EXPECT_EQ(DecodeCase({"source variable", {0x1E, 0x3F, 3}, 8, ""}), "T1065 1 " + GetVariableName(10, 1));
}
