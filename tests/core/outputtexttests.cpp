// outputtexttests.cpp — texts of the output, light-scene and motor commands.
#include <gtest/gtest.h>

#include "tests/support/commandtextcases.h"

namespace {

// Turns command bytes into display texts and compares them with tables of expected results. A row
// holds a title, the leading bytes with the command first, the frame length, the expected text and
// sometimes a setup for the target, such as its brightness steps. The length matters as much as
// the bytes, because the same command reads differently in 8-, 12- and 20-byte frames. The class
// only gives the suite its name; ExpectTexts comes from its base.
class OutputTexts : public CommandTextTest {};

}  // namespace

TEST_F(OutputTexts, TwoOutputValues)
{
    // Plain values are half percent steps, so 199 gives 99.5 and 200 means full, and here the
    // target's coarse steps change nothing. 0xFF leaves its side empty. Output masks count from
    // the lowest bit, so 0x81 gives outputs 1 and 8, while F7 names the outputs whose high bits
    // are clear.
    const TextCase cases[] = {
        {"both stop", {0x01, 0xFE, 0xFE}, 8, "T974"},
        {"first on", {0x01, 0xE4, 0x00}, 8, "T975"},
        {"second on", {0x01, 0x00, 0xE4}, 8, "T976"},
        {"neither", {0x01, 0xFF, 0xFF}, 8, "T980"},
        {"eight outputs", {0x01, 0xF4, 0x81}, 8, "T981 1------8"},
        {"four outputs", {0x01, 0xF5, 0x05}, 8, "T982 1-3-"},
        {"F6 zero", {0x01, 0xF6, 0}, 8, "T983"},
        {"F6 number", {0x01, 0xF6, 3}, 8, "T984 3"},
        {"F7 high bits set", {0x01, 0xF7, 0xF0}, 8, "T985 ----"},
        {"F7 high bits clear", {0x01, 0xF7, 0x00}, 8, "T985 1234"},
        {"F8 no ramp", {0x01, 0xF8, 0xFF}, 8, "T986"},
        {"F8 ramp", {0x01, 0xF8, 4}, 8, "T987 1"},
        {"F9 capped", {0x01, 0xF9, 250}, 8, "T992 100"},
        {"FA no ramp", {0x01, 0xFA, 0xFF}, 8, "T988"},
        {"FA ramp", {0x01, 0xFA, 10}, 8, "T989 6"},
        {"FB ramp", {0x01, 0xFB, 9}, 8, "T991 5"},
        {"first kept", {0x01, 0xFF, 0x10}, 8, " T1005 8"},
        {"off and full", {0x01, 0, 200}, 8, "T993 T1002"},
        {"half steps", {0x01, 199, 0xFC}, 8, "T998 99.5 T1001"},
        {"other and down", {0x01, 220, 0xFD}, 8, "T999 T1003"},
        {"up and stop", {0x01, 0xFC, 0xFE}, 8, "T994 T1004"},
        {"down and off", {0x01, 0xFD, 0}, 8, "T996 T1000"},
        {"full and other", {0x01, 200, 230}, 8, "T995 T1006"},
        {"stop and percent", {0x01, 0xFE, 5}, 8, "T997 T1005 2.5"},
        {"percent ignores coarse steps", {0x01, 10, 0xFF}, 8, "T998 5 ", CoarseSteps()},
    };
    ExpectTexts(cases);
}

TEST_F(OutputTexts, NumberedAssignments)
{
    // In the 8-byte frame the high digit of the last byte is the kind and the low digit the
    // number: 0x26 is number 6 of the second kind, while 0 and 7 are refused. In the 20-byte frame
    // 0x23 gives "2 4", the low digit counted from zero, and 0x51 starts the second run at 1.
    const TextCase cases[] = {
        {"plain name", {0x02, 1, 0x00}, 8, "T1013 T1007"},
        {"first kind", {0x02, 1, 0x13}, 8, "T1014 T1009 3"},
        {"second kind", {0x02, 1, 0x26}, 8, "T1014 T1010 6"},
        {"number too high", {0x02, 1, 0x27}, 8, "- ? -"},
        {"number zero", {0x02, 1, 0x20}, 8, "- ? -"},
        {"unknown kind", {0x02, 1, 0x30}, 8, "- ? -"},
        {"only p1 1", {0x02, 2, 0x00}, 8, "- ? -"},
        {"long first run", {0x02, 0x23}, 20, "T1015 2 4"},
        {"long second run", {0x02, 0x51}, 20, "T1016 1 2"},
        {"long last slot", {0x02, 0x45}, 20, "T1017 4"},
        {"long out of range", {0x02, 0x90}, 20, "- ? -"},
        {"long second run too far", {0x02, 0x52}, 20, "- ? -"},
        {"12-byte frame", {0x02, 1, 0}, 12, "- ? -"},
    };
    ExpectTexts(cases);
}

TEST_F(OutputTexts, BrightnessFollowsTheTargetsSteps)
{
    // A fine target counts half percents and a coarse one counts two percent, so 60 is 30 or a
    // capped 100, and full is 200 or 50. In the timed rows the top two bits of the last byte pick
    // the speed text: 0x5F, 0xA3 and 0xC2 have 01, 10 and 11 there.
    const TextCase cases[] = {
        {"coarse capped", {0x04, 60, 4}, 8, "T954 1 100 1", CoarseSteps()},
        {"fine", {0x04, 60, 4}, 8, "T954 1 30 1", FineSteps()},
        {"coarse small", {0x05, 10, 0}, 8, "T954 2 20 0", CoarseSteps()},
        {"stop", {0x04, 9, 0xFE}, 8, "T931 1"},
        {"flicker", {0x04, 0x05, 0xFD}, 8, "T934 1 5 T1281 -1"},
        {"flicker fast deep", {0x03, 0xB2, 0xFD}, 8, "T934 3 2 T933 100"},
        {"flicker unknown speed", {0x03, 0xD2, 0xFD}, 8, "T934 3 2 ? 25"},
        {"up fine", {0x05, 10, 0xFC}, 8, "T935 2 5", FineSteps()},
        {"down coarse", {0x05, 10, 0xFB}, 8, "T936 2 20", CoarseSteps()},
        {"off", {0x03, 0, 0}, 8, "T952 3 0"},
        {"full fine", {0x03, 200, 5}, 8, "T953 3 1.4", FineSteps()},
        {"full coarse", {0x03, 50, 5}, 8, "T953 3 1.4", CoarseSteps()},
        {"200 on coarse target", {0x03, 200, 5}, 8, "T959 3 0 1.4", CoarseSteps()},
        {"relative", {0x03, 250, 255}, 8, "T959 3 100 -1"},
        {"251", {0x03, 251, 3}, 8, "T956 3 0.66"},
        {"253", {0x03, 253, 20}, 8, "T955 3 26"},
        {"255", {0x03, 255, 7}, 8, "T960 3 255 7"},
        {"timed on", {0x23, 252, 0x5F}, 8, "T957 4 T958 240 T1281"},
        {"timed minutes", {0x23, 254, 0xA3}, 8, "T957 4  180 T932"},
        {"timed both speed bits", {0x23, 252, 0xC2}, 8, "T957 4 T958 12 T933"},
    };
    ExpectTexts(cases);
}

TEST_F(OutputTexts, SelectionAndNumberedValues)
{
    // Without four outputs only three places are shown, so the top bit of 0x0D leaves no trace in
    // "1-3". The numbered values use two percent steps up to 50: 25 gives 50 percent, while 51 is
    // shown raw.
    const TextCase cases[] = {
        {"four outputs", {0x06, 1, 0x0F}, 8, "T1018 1234", FourOutputs()},
        {"three outputs", {0x06, 1, 0x0D}, 8, "T1019 1-3"},
        {"selection 2", {0x06, 2, 0}, 8, "T1020"},
        {"selection 253", {0x06, 253, 0}, 8, "T1021"},
        {"other selection", {0x06, 7, 0}, 8, "T1022"},
        {"value stop", {0x0E, 3, 0xFE}, 8, "T931 1"},
        {"value FC", {0x0F, 0xFC, 3}, 8, "T963 2 7"},
        {"value ramp", {0x0F, 0xFD, 10}, 8, "T955 2 6"},
        {"value FE", {0x0F, 0xFE, 4}, 8, "T962 2 10"},
        {"value percent", {0x0E, 25, 9}, 8, "T959 1 50 5"},
        {"value raw", {0x0E, 51, 0}, 8, "T961 1 51 0"},
        {"value FF", {0x0E, 0xFF, 9}, 8, "T961 1 255 9"},
    };
    ExpectTexts(cases);
}

TEST_F(OutputTexts, LightScenes)
{
    // In the 8-byte frame the low digit is the scene counted from zero, bits 4 to 6 pick outputs 1
    // to 3 and bit 7 goes with the ramp: 0xC2 is scene 3 on output 3 with a ramp. In the 20-byte
    // frame 0x43 with 5 gives "6 4", both counted from zero. Second bytes it does not know give
    // the placeholder.
    const TextCase cases[] = {
        {"12-byte 144", {0x10, 144, 0}, 12, "T699"},
        {"12-byte bit 7", {0x10, 0x85, 0x12}, 12, "T690 3 6"},
        {"12-byte", {0x10, 0x05, 0x12}, 12, "T691 3 6"},
        {"all scenes", {0x10, 0xFF, 4}, 8, "T693 5"},
        {"outputs without ramp", {0x10, 0x35, 0xFF}, 8, "T695 6T696 O1 O2"},
        {"every channel with bits", {0x10, 0x0F, 0x81}, 8, "T694T696 T285 1 - - - - - - 8"},
        {"output 3 with ramp", {0x10, 0xC2, 4}, 8, "T695 3T697 O3T698 1"},
        {"20-byte 0x10", {0x10, 0x12, 0}, 20, "T700"},
        {"20-byte 0x40", {0x10, 0x43, 5}, 20, "T692 6 4"},
        {"20-byte 0x80 high", {0x10, 0x80, 10}, 20, "T692 11 1"},
        {"20-byte 0x80 low", {0x10, 0x80, 3}, 20, "T690 4 1"},
        {"20-byte other", {0x10, 0x20, 3}, 20, "- ? -"},
        {"20-byte below 16", {0x10, 0x05, 3}, 20, "- ? -"},
        {"6-byte", {0x10}, 6, "- ? -"},
    };
    ExpectTexts(cases);
}

TEST_F(OutputTexts, RelayTimerAndMotors)
{
    // For positions the high digit picks the kind of move and the low digit the motors, as a
    // number and not as a mask: 3 means 1/2, 6 means 4, 7 means 3/4 and 0 means all. The motor
    // command does use a mask in its low digit and appends it without a blank, so "71234" is the
    // value 7 followed by motors 1234.
    const TextCase cases[] = {
        {"relay timer", {0x14, 0x21, 0x81}, 8, "T1027 1 - - -  - - - 1 1.02"},
        {"position half", {0x1A, 0x13, 10}, 8, "Pos. T734 1/2 T725 20"},
        {"position all", {0x1A, 0x40, 5}, 8, "Pos. T724 T726 5"},
        {"position state", {0x1A, 0x77, 2}, 8, "Pos. T734 3/4 T729"},
        {"position state out of range", {0x1A, 0x71, 9}, 8, "Pos. T734 1 ---"},
        {"position unknown", {0x1A, 0x21, 0}, 8, "Pos. T734 1 ---"},
        {"position 8", {0x1A, 0x86, 0}, 8, "Pos. T734 4 T731"},
        {"position 14", {0x1A, 0xE0, 0}, 8, "Pos. T724 T733"},
        {"motor placeholder", {0x24, 0x05, 0}, 8, "- ? -1-3-"},
        {"motor 1", {0x24, 0x1F, 7}, 8, "T769 71234"},
        {"motor 3", {0x24, 0x33, 0x25}, 8, "T771 20 5012--"},
        {"motor 5", {0x24, 0x58, 9}, 8, "T773 9---4"},
    };
    ExpectTexts(cases);
}
