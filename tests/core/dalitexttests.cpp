// dalitexttests.cpp — texts of DALI forward frames and of the DALI tunnel.
#include <gtest/gtest.h>

#include "tests/support/commandtextcases.h"

namespace {

// Checks the text shown for DALI telegrams against tables of cases: a name, the data bytes, the
// telegram length, the expected text and, where it matters, the source. The first data byte
// separates forward frames (0x21) from tunnel messages (0x20), and the length then decides how the
// following bytes are read. Data that fits no known form gives "- ? -". A T with a number stands
// where a numbered language text is inserted.
class DaliTexts : public CommandTextTest {};

}  // namespace

// An address byte below 0x80 names one device: 0x05 is 5 / 2 + 1 = EVG3. From 0x81 to 0x9F the odd
// values name groups, so 0x9F is 31 / 2 + 1 = G16. The low bit tells a command from a level.
TEST_F(DaliTexts, AddressesAndCommands)
{
    // Levels are shown as a share of 254: 127 gives 50 and 16 gives 6.29921, while the record
    // codec divides by 255. 0xFF is no level and has its own text. Scenes and groups lie in blocks
    // of sixteen and are shown from 1: 79 = 64 + 15 is scene 16, 80 is scene 1 of the next block.
    // An unknown command shows its number followed by both raw bytes.
    const TextCase cases[] = {
        {"short address command", {0x21, 0x05, 0x00}, 8, "DALI EVG3: T1007"},
        {"short address run", {0x21, 0x01, 0x05}, 8, "DALI EVG1: T825"},
        {"short address level", {0x21, 0x00, 0x10}, 8, "DALI EVG1: T820 6.29921"},
        {"mask level", {0x21, 0x00, 0xFF}, 8, "DALI EVG1: T819"},
        {"broadcast level", {0x21, 0xFE, 127}, 8, "DALI broadcast: T820 50"},
        {"broadcast reset", {0x21, 0xFF, 32}, 8, "DALI broadcast: Reset"},
        {"group scene", {0x21, 0x81, 0x10}, 8, "DALI G1: T808 1"},
        {"group 16", {0x21, 0x9F, 0x05}, 8, "DALI G16: T825"},
        {"query", {0x21, 0x03, 0x90}, 8, "DALI EVG2: T837"},
        {"last run end", {0x21, 0x03, 253}, 8, "DALI EVG2: T889"},
        {"store scene 16", {0x21, 0x03, 79}, 8, "DALI EVG2: T809 16"},
        {"remove from scene", {0x21, 0x03, 80}, 8, "DALI EVG2: T810 1"},
        {"add to group", {0x21, 0x03, 96}, 8, "DALI EVG2: T811 1"},
        {"remove from group", {0x21, 0x03, 127}, 8, "DALI EVG2: T812 16"},
        {"query scene level", {0x21, 0x03, 176}, 8, "DALI EVG2: T813 1"},
        {"unknown command", {0x21, 0x03, 254}, 8, "DALI EVG2: T814 254 3 254"},
    };
    ExpectTexts(cases);
}

TEST_F(DaliTexts, SpecialCommandsAndReservedAddresses)
{
    // Special commands are numbered from 256 in steps of two address values: 0xA7 is 256 + 6 / 2 =
    // 259 and 0xC3 is 273. Commands that take no data, such as 0xA1 and 0xA7, fall back to the
    // unknown text when the data byte is not 0. Short addresses need their low bit set: 0x0B is 11
    // / 2 + 1 = 6, but 0x80 is refused. 0xF0 and 0xF1 get an interface text with data 0xFF; 0xF0
    // with 0x10 still reads as a level.
    const TextCase cases[] = {
        {"terminate", {0x21, 0xA1, 0x00}, 8, "DALI broadcast: T252"},
        {"terminate with data", {0x21, 0xA1, 0x05}, 8, "DALI broadcast: T814 256 161 5"},
        {"data transfer register", {0x21, 0xA3, 0x42}, 8, "DALI broadcast: T890 66"},
        {"initialise", {0x21, 0xA5, 0x07}, 8, "DALI broadcast: T891 7"},
        {"randomise", {0x21, 0xA7, 0x00}, 8, "DALI broadcast: T892"},
        {"randomise with data", {0x21, 0xA7, 0x01}, 8, "DALI broadcast: T814 259 167 1"},
        {"search high", {0x21, 0xB1, 7}, 8, "DALI broadcast: T895 7"},
        {"program short address", {0x21, 0xB7, 0x0B}, 8, "DALI broadcast: T898 6"},
        {"program without selector bit", {0x21, 0xB7, 0x80}, 8, "DALI broadcast: T814 267 183 128"},
        {"verify short address", {0x21, 0xB9, 0x01}, 8, "DALI broadcast: T899 1"},
        {"physical selection", {0x21, 0xBD, 0x00}, 8, "DALI broadcast: T901"},
        {"enable device type", {0x21, 0xC1, 0x01}, 8, "DALI broadcast: T902"},
        {"device type other", {0x21, 0xC1, 0x02}, 8, "DALI broadcast: T814 272 193 2"},
        {"special without text", {0x21, 0xC3, 0x00}, 8, "DALI broadcast: T814 273 195 0"},
        {"even special", {0x21, 0xA4, 0x00}, 8, "DALI T817: T818"},
        {"reserved with level", {0x21, 0xF0, 0x10}, 8, "DALI T817: T820 6.29921"},
        {"reserved with command", {0x21, 0xE1, 42}, 8, "DALI T817: T830"},
        {"interface F0", {0x21, 0xF0, 0xFF}, 8, "DALI T815"},
        {"interface F1", {0x21, 0xF1, 0xFF}, 8, "DALI T816"},
    };
    ExpectTexts(cases);
}

TEST_F(DaliTexts, TwelveByteFramesJoinBothFrames)
{
    // Bytes 1 and 2 form the first frame, bytes 3 and 4 the second, and each is put into words
    // like a single frame. The last two cases show that the other lengths give no text, even with
    // a valid first frame.
    const TextCase cases[] = {
        {"two frames", {0x21, 0x05, 0x00, 0xFE, 0x7F, 0, 0}, 12, "DALI EVG3: T1007, #2 DALI broadcast: T820 50"},
        {"second frame special", {0x21, 0xFF, 32, 0xF1, 0xFF, 0, 0}, 12, "DALI broadcast: Reset, #2 DALI T816"},
        {"20-byte", {0x21, 0x05, 0x00}, 20, "- ? -"},
        {"6-byte", {0x21}, 6, "- ? -"},
    };
    ExpectTexts(cases);
}

TEST_F(DaliTexts, TunnelShortMessages)
{
    // Byte 1 picks the family and byte 2 the message within it. Scenes run up to 15, so 16 has no
    // text, and a 6-byte telegram has no room for either byte.
    const TextCase cases[] = {
        {"request", {0x20, 0, 6}, 8, "CTDR (Current Time And Date Request)"},
        {"request unknown", {0x20, 0, 8}, 8, "- ? -"},
        {"ack", {0x20, 1, 85}, 8, "ACK (General)"},
        {"nack", {0x20, 1, 170}, 8, "NACK (General)"},
        {"ack without text", {0x20, 1, 10}, 8, "- ? -"},
        {"addressing", {0x20, 2, 10}, 8, "DALI NACK"},
        {"scene", {0x20, 3, 15}, 8, "T798 15"},
        {"scene out of range", {0x20, 3, 16}, 8, "- ? -"},
        {"group ack", {0x20, 4, 85}, 8, "T799"},
        {"group", {0x20, 4, 2}, 8, "T800 2"},
        {"alarm", {0x20, 5, 1}, 8, "EAFC (Activate  Alarmfunction Command)"},
        {"unknown family", {0x20, 6, 0}, 8, "- ? -"},
        {"6-byte", {0x20}, 6, "- ? -"},
    };
    ExpectTexts(cases);
}

TEST_F(DaliTexts, TunnelTwelveByteMessages)
{
    const TextCase cases[] = {
        {"firmware", {0x20, 0, 0, 0x0A, 0x0B, 0x0C, 0x1D}, 12,
         "EHFIRP (External Hardware Firmware Information): Version=0 0 A B C 1D"},
        {"discovery BJF", {0x20, 0, 1, 2, 0x11, 0x22, 0}, 12,
         "DDRP (Device Discovery Response): BJF, HwVersion=11, FwVersion=22"},
        {"discovery other", {0x20, 0, 1, 7, 1, 2, 0}, 12,
         "DDRP (Device Discovery Response): T796 7, HwVersion=1, FwVersion=2"},
        {"data request", {0x20, 1, 0, 1, 2, 3, 4}, 12, "EVGDR (EVG Data Request): EVG=1, Data=2, Cache=3, Reserved=4"},
        {"set group", {0x20, 1, 1, 2, 3, 4, 5}, 12, "SEVGGC (Set EVG Group): T301=3, Group=4, Reserved=5"},
        {"set level", {0x20, 1, 5, 255, 16, 32, 1}, 12, "SLC (Set Lightlevel): T242=16, Lichtlevel=32, Fadetime=1"},
        {"recall scene", {0x20, 1, 6, 1, 7, 2, 3}, 12, "RSC (Recall Scene): EVG=7, Scene=2, Fadetime=3"},
        {"unknown device", {0x20, 1, 4, 9, 1, 2, 0}, 12, "DSC (Delete Scene): ??\?=1, Scene=2, Reserved=0"},
        {"tunnel two bytes", {0x20, 1, 8, 2, 0xAB, 0xCD, 0xEF}, 12, "DTC/R (DALI Tunel): ABCD"},
        {"tunnel three bytes", {0x20, 1, 8, 3, 0xAB, 0xCD, 0xEF}, 12, "DTC/R (DALI Tunel): ABCDEF"},
        {"tunnel bad count", {0x20, 1, 8, 4, 0, 0, 0}, 12, "- ? -"},
        {"mode", {0x20, 1, 10, 4, 0, 0, 0}, 12, "CM (Change Mode): Tunable White"},
        {"mode request", {0x20, 1, 10, 255, 0, 0, 0}, 12, "CM (Change Mode): Request Mode and group mapping"},
        {"mode unknown", {0x20, 1, 10, 9, 0, 0, 0}, 12, "- ? -"},
        {"random address request", {0x20, 1, 11, 0, 9, 0, 0}, 12, "RAR: Request Random Address 9"},
        {"random address other", {0x20, 1, 11, 1, 9, 0, 0}, 12, "- ? -"},
        {"random address", {0x20, 1, 15, 7, 1, 2, 3}, 12, "EVGRA (EVG-Random Address): EVGID=7, EVGrndaddr=66051"},
        {"relays", {0x20, 1, 18, 1, 2, 3, 4}, 12, "Map relais to DALI groups: R5=1, R6=2, R7=3, R8=4"},
        {"unknown", {0x20, 1, 19, 0, 0, 0, 0}, 12, "- ? -"},
    };
    ExpectTexts(cases);
}

// The date sent to the interface and the device data a module reports share one form.
TEST_F(DaliTexts, TunnelTwentyByteMessagesDependOnTheSource)
{
    // Read as a date this is year 24, 12 May, 14:30:45, weekday 2. Read as device data it is data
    // set 24, eleven bytes in hex and 99 at the end.
    const std::vector<std::uint8_t> frame = {0x20, 1, 24, 5, 12, 14, 30, 45, 2, 0xAB, 0, 0, 0, 0, 99};
    // The first three cases use identical bytes, so the source alone decides: module 12 reports
    // device data, while source 1 or no source gives the date. The year is printed as it stands,
    // 0024. A weekday of 7 is out of range and replaces just the day's name with question marks;
    // the date still appears.
    const TextCase cases[] = {
        {"from module 12", frame, 20, "EVG Data: Ds#=24, 050C0E1E2D02AB00000000, CRC=99", FromSource(12)},
        {"from the system", frame, 20, "set date/time: T803 0024-05-12 14:30:45", FromSource(1)},
        {"without source", frame, 20, "set date/time: T803 0024-05-12 14:30:45"},
        {"weekday out of range", {0x20, 4, 24, 5, 12, 14, 30, 45, 7, 0, 0, 0, 0, 0, 0}, 20,
         "date/time: ??? 0024-05-12 14:30:45"},
        {"data blocks", {0x20, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 200}, 20,
         "DBS (Data Block Sequenzer): 0102 030405060708090A0B0C CRC=200"},
        {"device list", {0x20, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}, 20,
         "EVG List: Ds#=1, Addresses=2-3-4-5-6-7-8-9-10-11-12"},
        {"mode", {0x20, 3, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0}, 20,
         "EVG Mode=1, output-port groups: O1=2, O2=3, O3=4, O4=5"},
        {"relay groups", {0x20, 5, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0}, 20,
         "relais groups: R1=1, R2=2, R3=3, R4=4, R5=5, R6=6, R7=7, R8=8"},
        {"unknown", {0x20, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20, "- ? -"},
    };
    ExpectTexts(cases);
}
