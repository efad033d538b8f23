// systemtexttests.cpp — texts of server, module status, programming, interface and coupler telegrams.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "telegramtexts/telegramtext.h"
#include "tests/support/commandtextcases.h"
#include "tests/support/faketextmodel.h"

namespace {

// Decodes telegrams into display text and compares the result with tables of expected strings. The
// fixture installs a fake text model, so expectations show text numbers such as T671 instead of
// real wording. A table row gives the bytes from the command onwards, the whole frame length, the
// expected text and, where it matters, a sender. The tables go through ExpectTexts, while the
// password test and the final sweep call the decoder themselves.
class SystemTexts : public CommandTextTest {
protected:
    void SetUp() override
    {
        CommandTextTest::SetUp();
        // Sender 1 now counts as the system itself, which the FromSource(1) rows in the tables
        // rely on.
        model.ownId = 1;
    }
    // The model has to be declared before the scope object that refers to it: members are built in
    // this order and destroyed in reverse, so the model outlives its use.
    FakeTextModel model;
    ScopedTextModel use{model};
};

}  // namespace

TEST_F(SystemTexts, ServerAndModuleStatus)
{
    // The same code reads differently by frame length: 0x6E with 5 gives T1135 in 8 bytes but a
    // raw line in 12. Raw lines for 0x6E state the whole frame length, unlike those of the other
    // commands here, which count the data after the command. Server numbers are shown one higher
    // than sent, so 4 appears as #5. For code 118 the value 0x80 gives T1158 and 0 gives T1159.
    const TextCase cases[] = {
        {"server number", {0x6D, 0xF0, 4}, 8, "KIV-QXW: T671: #5"},
        {"server empty", {0x6D, 0xF8, 0}, 8, "KIV-QXW: T672"},
        {"server other", {0x6D, 0x10, 0}, 8, "KIV-QXW: T689 2"},
        {"raw line", {0x6E, 230, 0}, 8, "CMD 110 8 bytes 230 "},
        {"low", {0x6E, 5, 0}, 8, "T1135"},
        {"200", {0x6E, 200, 0}, 8, "T1135"},
        {"249", {0x6E, 249, 0}, 8, "T1135"},
        {"246", {0x6E, 246, 1}, 8, "T1146"},
        {"246 other", {0x6E, 246, 3}, 8, "- ? -"},
        {"251", {0x6E, 251, 2}, 8, "T1142"},
        {"251 other", {0x6E, 251, 7}, 8, "T1143 7"},
        {"255", {0x6E, 255, 0}, 8, "T1136"},
        {"12-byte", {0x6E, 122, 0}, 12, "T1149"},
        {"12-byte raw", {0x6E, 5, 0}, 12, "CMD 110 12 bytes 005 "},
        {"20-byte 118 set", {0x6E, 118, 0x80}, 20, "T1158"},
        {"20-byte 118 clear", {0x6E, 118, 0}, 20, "T1159"},
        {"20-byte 123", {0x6E, 123, 1}, 20, "T1153"},
        {"20-byte 123 other", {0x6E, 123, 9}, 20, "T1155 9"},
        {"20-byte 253", {0x6E, 253, 0}, 20, "T1150"},
        {"20-byte raw", {0x6E, 9, 0}, 20, "CMD 110 20 bytes 009 "},
        {"6-byte", {0x6E}, 6, "- ? -"},
    };
    ExpectTexts(cases);
}

TEST_F(SystemTexts, SegmentBroadcastAndModuleService)
{
    // Several rows fix byte order. Ids 20 and 30 are printed as 30 20, and the port device's last
    // bytes 5 and 6 as 6 5. Counters are unsigned with the low byte first: 2, 1 reads as 2 + 256 =
    // 258, and four FF bytes as 4294967295. In the 0x70 broadcast, 0xFF stands for the sender,
    // hence 17. For code 5 the sender matters first; with the own id, the fourth byte after the
    // command then separates T1193 from T1192.
    const TextCase cases[] = {
        {"sender itself", {0x70, 0xFF, 0}, 12, "T1161 17", FromSource(17)},
        {"number", {0x70, 9, 0}, 12, "T1161 9"},
        {"found", {0x70, 9, 1}, 12, "T1160"},
        {"short", {0x70, 7, 0}, 8, "CMD 112 2 bytes    7"},
        {"module ids", {0x76, 20, 30}, 8, "T1179 T1178 30 20"},
        {"not a module id", {0x76, 20, 200}, 8, "T1179 T1047"},
        {"acknowledged", {0x7C, 1, 0}, 8, "T1179 T972"},
        {"81", {0x76, 81, 0xFD}, 8, "T1179 T1167"},
        {"131 all", {0x76, 131, 0xFF}, 8, "T1179 T1165 1"},
        {"255", {0x76, 255, 0}, 8, "T1179 T1165 2"},
        {"255 other", {0x76, 255, 1}, 8, "T1179 T1047"},
        {"194", {0x76, 194, 7}, 8, "T1179 T1173 7"},
        {"3", {0x7C, 3, 9}, 8, "T1179 T1174 9"},
        {"12-byte", {0x76, 20, 30}, 12, "- ? -"},
        {"own id first module", {0x7C, 5, 0, 0, 0, 0}, 20, "T1179 T1193 5", FromSource(1)},
        {"module's own", {0x7C, 5, 0, 0, 0, 0}, 20, "T1179 T1194 5", FromSource(20)},
        {"own id other", {0x7C, 5, 0, 0, 1, 0}, 20, "T1179 T1192 5", FromSource(1)},
        {"counters", {0x7C, 1, 1, 0, 0, 0, 2, 1}, 20, "T1179 T1187 1 258"},
        {"large counter", {0x7C, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 20, "T1179 T1185 4294967295 0"},
        {"device", {0x7C, 0, 255, 57}, 20, "T1179 T1190 WSTV 57"},
        {"no device", {0x7C, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 20, "T1179 T1180"},
        {"with device", {0x7C, 3, 1, 0, 0, 0, 0, 0, 57, 0, 9}, 20, "T1179 T1181 WSTV 57 9"},
        {"port device", {0x7C, 4, 57, 0, 4, 5, 6}, 20, "T1179 T1191 WSTV 57 4 6 5"},
        {"20-byte other", {0x7C, 200, 0}, 20, "T1179 T1047"},
    };
    ExpectTexts(cases);
}

TEST_F(SystemTexts, Programming)
{
    // Frame length and code together choose the prefix: device code 101 gives T1198 in 20 bytes,
    // while 229, the same value with bit 7 set, gives T1200 there and T1233 in 12 bytes. An
    // unknown step such as 99 keeps its prefixes and ends in T1047. The serial rows print five of
    // the six data bytes, so the final 5 is left out; a zero first byte selects T1196, and all
    // zeros T1195.
    const TextCase cases[] = {
        {"short raw", {0x78, 243, 0}, 8, "CMD 120 2 bytes  243"},
        {"short raw low", {0x78, 50, 0}, 8, "CMD 120 2 bytes   50"},
        {"short 119", {0x78, 119, 0}, 8, "T1198: T1208"},
        {"short choice off", {0x78, 232, 0}, 8, "T1233: T1221"},
        {"short choice on", {0x78, 232, 1}, 8, "T1233: T1222"},
        {"short 244 17", {0x78, 244, 17}, 8, "T1233: T1211"},
        {"short 244", {0x78, 244, 1}, 8, "T1233: T1210"},
        {"short step", {0x78, 246, 33}, 8, "T1233: T1225: T1228"},
        {"short unknown step", {0x78, 246, 99}, 8, "T1233: T1225: T1047"},
        {"short 241", {0x78, 241, 0}, 8, "T1233: T1212"},
        {"short 255", {0x78, 255, 0}, 8, "T1233: T1201"},
        {"long letter A", {0x78, 104, 'A'}, 20, "T1198: T1221"},
        {"long digit 1", {0x78, 104, '1'}, 20, "T1198: T1221"},
        {"long other", {0x78, 104, 'B'}, 20, "T1198: T1222"},
        {"long device", {0x78, 101, 57, 3}, 20, "T1198: T1250 WSTV (3)"},
        {"extended device", {0x78, 229, 57, 3}, 20, "T1200: T1250 WSTV (3)"},
        {"extended step", {0x78, 246, 1}, 20, "T1200: T1225: T1226"},
        {"extended 244", {0x78, 244, 17}, 20, "T1200: T1211"},
        {"253", {0x78, 253, 0}, 20, "T1198: T1203"},
        {"long raw", {0x78, 9, 0}, 20, "CMD 120 14 bytes 009 "},
        {"serial zero", {0x78, 0, 0, 0, 0, 0, 0}, 12, "T1195"},
        {"serial", {0x78, 0, 1, 2, 3, 4, 5}, 12, "T1196 0 1 2 3 4"},
        {"serial first byte", {0x78, 7, 1, 2, 3, 4, 5}, 12, "T1197 7 1 2 3 4"},
        {"medium 250", {0x78, 250, 0, 0, 0, 0, 0}, 12, "T1198: T1204"},
        {"medium device", {0x78, 229, 57, 3, 0, 0, 0}, 12, "T1233: T1250 WSTV (3)"},
        {"medium raw", {0x78, 150, 0, 0, 0, 0, 0}, 12, "CMD 120 6 bytes 150 "},
        {"6-byte", {0x78}, 6, "- ? -"},
    };
    ExpectTexts(cases);
}

TEST_F(SystemTexts, ProgrammingStepsAndInterface)
{
    // Port letters count down from 255: 255 is A, 250 is F and 246 is J. In the next byte bit 7
    // picks the number after the dot and the low bits the one before it, so 0x83 reads 3.2 and 5
    // reads 5.1. Interface state 127 shows its value less 7, so 9 becomes 02 and 0 becomes -7, but
    // exactly 7 has its own text, T1244.
    const TextCase cases[] = {
        {"check", {0x79, 0xAA, 0x55}, 8, "T1237"},
        {"check raw", {0x79, 1, 2}, 8, "CMD 121 2 bytes    1   2"},
        {"check 12-byte", {0x79, 1, 2, 0, 0, 0, 0}, 12, "CMD 121 6 bytes    1   2"},
        {"port letter", {0x7A, 250, 0x83}, 8, "T1233: T289 F3.2"},
        {"port A", {0x7A, 255, 5}, 8, "T1233: T289 A5.1"},
        {"port J", {0x7A, 246, 0}, 8, "T1233: T289 J0.1"},
        {"port 0", {0x7A, 0, 0}, 8, "T1233: T1234"},
        {"port 1", {0x7A, 1, 0}, 8, "T1233: T1235"},
        {"port raw", {0x7A, 100, 0}, 8, "CMD 122 2 bytes  100"},
        {"port 12-byte", {0x7A, 1, 0, 0, 0, 0, 0}, 12, "T1236"},
        {"port long 0", {0x7A, 0, 0}, 20, "T1198: T1234"},
        {"port long high", {0x7A, 70, 0}, 20, "T1198: T289"},
        {"port long low", {0x7A, 10, 0}, 20, "T1200: T289"},
        {"port 6-byte", {0x7A}, 6, "CMD 122 0 bytes    0"},
        {"state 251", {0x7B, 251, 4}, 8, "T1241 4"},
        {"state 253", {0x7B, 253, 0}, 8, "T1240"},
        {"state 254", {0x7B, 254, 2}, 8, "T1239 2"},
        {"state 255", {0x7B, 255, 0}, 8, "T1233: T1238"},
        {"state 252", {0x7B, 252, 0}, 8, "CMD 123 2 bytes  252"},
        {"state 12-byte", {0x7B, 9, 0, 0, 0, 0, 0}, 12, "CMD 123 6 bytes    9"},
        {"state 20-byte", {0x7B, 9, 0}, 20, "T1198: T1238"},
        {"state 6-byte", {0x7B}, 6, "- ? -"},
        {"interface state", {0x7E, 127, 9}, 20, "T1198: T1246 02"},
        {"interface state zero", {0x7E, 127, 0}, 20, "T1198: T1246 -7"},
        {"interface number", {0x7E, 128, 3}, 20, "T1198: T1242 03"},
        {"interface 6", {0x7E, 253, 6}, 20, "T1198: T1243 T1245"},
        {"interface 7", {0x7E, 127, 7}, 20, "T1198: T1244 T1245"},
        {"interface 113", {0x7E, 113, 5}, 20, "T1198: T1212 5"},
        {"interface 252", {0x7E, 252, 4}, 20, "T1200: T1247 04"},
        {"interface raw", {0x7E, 1, 2}, 20, "CMD 126 14 bytes    1   2"},
        {"interface short", {0x7E, 240, 3}, 8, "T1233: T1212 3"},
        {"interface short state", {0x7E, 254, 2}, 8, "T1233: T1242 02"},
        {"interface short other", {0x7E, 1, 2}, 8, "- ? -"},
        {"interface 12-byte", {0x7E, 5, 0, 0, 0, 0, 0}, 12, "CMD 126 6 bytes    5"},
        {"programming mode left", {0x7F, 1, 2, 3, 4, 5, 6}, 12, "T1248 1 2 3 4 5"},
        {"programming mode 8-byte", {0x7F, 1, 2}, 8, "- ? -"},
    };
    ExpectTexts(cases);
}

// The 20-byte programming-mode telegram carries the serial, then the module password and
// its checksum: its text is the same whatever the password.
TEST_F(SystemTexts, PasswordsNeverAppearInTheText)
{
    const std::vector<std::uint8_t> serial = {0x7F, 1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    TextCase withPassword{"password", serial, 20, ""};
    // Eight bytes are already there; these seven bring the payload to 15, the room a 20-byte frame
    // has after its five leading bytes.
    withPassword.bytes.insert(withPassword.bytes.end(), {'S', 'E', 'C', 'R', 'T', 0x77, 0});
    TextCase otherPassword = withPassword;
    // Overwrites the five password bytes at indexes 8 to 12 and leaves the serial before them and
    // the checksum after them alone.
    std::ranges::fill(otherPassword.bytes.begin() + 8, otherPassword.bytes.begin() + 13, 0xA5);
    const std::string text = DecodeCase(withPassword);
    // The fixed string also shows that just the first serial byte is printed. Comparing the two
    // texts alone would not notice a change common to both.
    EXPECT_EQ(text, "T1249 1");
    EXPECT_EQ(DecodeCase(otherPassword), text);
}

TEST_F(SystemTexts, SegmentAndCouplerCommands)
{
    // Code 1 with 3 gives T676 when the own id sends it and T673 from module 20. For code 3 the
    // values 252 to 255 have texts of their own in an 8-byte frame, and 7 is printed as a number.
    // The link rows differ in their last byte alone: 0x55 matching the earlier 0x55 gives T673,
    // and 0 gives T683.
    const TextCase cases[] = {
        {"system asks", {0xFE, 1, 3}, 8, "T676", FromSource(1)},
        {"module asks", {0xFE, 1, 3}, 8, "T673", FromSource(20)},
        {"system other", {0xFE, 1, 9}, 8, "T673"},
        {"2 from system", {0xFE, 2, 0}, 8, "T678"},
        {"2 from module", {0xFE, 2, 0}, 8, "T673", FromSource(5)},
        {"state 252", {0xFE, 3, 252}, 8, "T1233: T679"},
        {"state 253", {0xFE, 3, 253}, 8, "T680"},
        {"state 254", {0xFE, 3, 254}, 8, "T681"},
        {"state 255", {0xFE, 3, 255}, 8, "T685"},
        {"state number", {0xFE, 3, 7}, 8, "T686 7"},
        {"state long", {0xFE, 3, 7}, 20, "T1200: T679"},
        {"4 long", {0xFE, 4, 0}, 20, "T682"},
        {"4 short", {0xFE, 4, 0}, 8, "T687"},
        {"127 long", {0xFE, 127, 0}, 20, "T688"},
        {"127 short", {0xFE, 127, 0}, 8, "- ? -"},
        {"255 long", {0xFE, 255, 0}, 20, "T684"},
        {"255 short", {0xFE, 255, 0}, 8, "- ? -"},
        {"FC long", {0xFE, 0xFC, 0}, 20, "T1198: T679"},
        {"link checked", {0xFE, 8, 0, 0, 0, 0, 0x55, 0, 0, 0, 0, 0x55}, 20, "T673"},
        {"link failed", {0xFE, 8, 0, 0, 0, 0, 0x55, 0, 0, 0, 0, 0}, 20, "T683"},
        {"short FF", {0xFE, 9, 0xFF}, 8, "T673"},
        {"short other", {0xFE, 9, 0}, 8, "- ? -"},
        {"empty command", {0xFF, 0xFF, 0xFF}, 8, "T672"},
    };
    ExpectTexts(cases);
}

// Every code in every frame length, with every flag, from exactly sized blocks and as a
// 3-byte command record: AddressSanitizer sees any read outside the frame.
TEST_F(SystemTexts, EveryCodeDecodesInsideItsFrame)
{
    for (int code = 0; code < 256; ++code) {
        for (int length : {6, 8, 12, 20}) {
            for (int fill : {0x00, 0x5A, 0xFF}) {
                // The payload is the frame length less five, so a 6-byte frame leaves one byte,
                // just enough for the command code.
                TextCase c{"sweep", std::vector<std::uint8_t>(static_cast<std::size_t>(length - 5),
                                                              static_cast<std::uint8_t>(fill)),
                           length, ""};
                c.bytes[0] = static_cast<std::uint8_t>(code);
                // The four bits run through all 16 combinations of group target, placeholder,
                // firmware context and sender.
                for (int flags = 0; flags < 16; ++flags) {
                    c.groupTarget = flags & 1;
                    c.keepPlaceholder = flags & 2;
                    c.context = (flags & 4) ? NewFirmware() : FourOutputs();
                    // This must follow the line above, which replaces the whole context including
                    // its sender.
                    c.context.sourceId = (flags & 8) ? 20 : 1;
                    EXPECT_FALSE(DecodeCase(c).empty()) << code << " " << length;
                }
            }
        }
        const std::array<std::uint8_t, 3> record = {static_cast<std::uint8_t>(code), 0xFF, 0xFF};
        char out[200];
        DecodeCommandRecordText(out, sizeof out, record, false, DecodeContext{}, true);
        // strlen needs a terminated result, so this checks that some text was written into the
        // buffer for each code.
        EXPECT_GT(std::strlen(out), 0u) << code;
    }
}
