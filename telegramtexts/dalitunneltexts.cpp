// dalitunneltexts.cpp — texts of the DALI tunnel between a module and its DALI interface device.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/codetable.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Decodes the messages of the DALI tunnel by frame length, then by p1, and often by p2 as a
// subcode. Frames of 8 bytes mostly look up a fixed text, those of 12 bytes hold device messages
// and two replies, and those of 20 bytes carry blocks of data. Codes that match nothing leave the
// caller's placeholder. Branches that build their text with AppendFormat clear out first, because
// it adds to what is there.
struct FixedText {
    std::uint8_t code;
    std::string_view text;
};

// 8-byte messages: requests (p1 0), acknowledgements (p1 1), auto-addressing (p1 2), alarms (p1 5).
constexpr FixedText kRequests[] = {
    {0, "DDR (Device Discovery Request)"},
    {1, "FRC (Factory Reset Command)"},
    {2, "ER (EEPROM Request)"},
    {3, "CHMEN (Enter Control Hardware Mode)"},
    {4, "CHMEX (Exit Control Hardware Mode)"},
    {5, "EHFIR (External Hardware Firmware Information Request)"},
    {6, "CTDR (Current Time And Date Request)"},
    {7, "ERD (EEPROM Request Done)"},
};
// The codes jump from 9 to 85 and 170, so rows are found by code and not by index.
constexpr FixedText kAcknowledgements[] = {
    {1, "NACK (Timeout)"},
    {2, "NACK (CRC)"},
    {3, "NACK Ext. Peripheral Timeout"},
    {4, "NACK BEGA Peripheral Timeout"},
    {5, "NACK No EEPROM Content"},
    {6, "NACK Invalid Message/CMD"},
    {7, "NACK Invalid Payload"},
    {8, "NACK Ext. Peripheral Wrong Response"},
    {9, "DALI Sniff Mode Active"},
    {85, "ACK (General)"},
    {170, "NACK (General)"},
};
constexpr FixedText kAddressing[] = {
    {0, "AANC (Auto-Address-New Command)"},
    {1, "AAAC (Auto-Address-Additional Command)"},
    {2, "SADC (Search Addressed Devices Command)"},
    {3, "AASC (Auto-Addressing Stop Command)"},
    {4, "AASR (Auto-Address-Status Request)"},
    {5, "EVGLR (EVG-List Request)"},
    {6, "DDTC (DALI Data Transfer complete)"},
    {7, "SADD (Search Addressed Devices Done)"},
    {8, "DALI NO"},
    {9, "DALI ACK"},
    {10, "DALI NACK"},
};
constexpr FixedText kAlarms[] = {
    {0, "DAFC (Deactivate Alarmfunction Command)"},
    {1, "EAFC (Activate  Alarmfunction Command)"},
};
// Looked up with p3 of a 12-byte message, while the other tables of this row type are looked up
// with p2 of an 8-byte one.
constexpr FixedText kModes[] = {
    {0, "CM (Change Mode): Mapped Groups"},
    {1, "CM (Change Mode): HSV to Yxy(CC DT8)"},
    {2, "CM (Change Mode): HSV to RGBWAF (CC DT8)"},
    {3, "CM (Change Mode): HSV to Primary(Color) N(CC DT8)"},
    {4, "CM (Change Mode): Tunable White"},
    {5, "CM (Change Mode): RGBW to RGBWAF (CC DT8)"},
    {255, "CM (Change Mode): Request Mode and group mapping"},
};
// FindCode relies on this order; a misplaced row stops the build here and cannot go missing at run
// time.
static_assert(std::ranges::is_sorted(kRequests, {}, &FixedText::code));
static_assert(std::ranges::is_sorted(kAcknowledgements, {}, &FixedText::code));
static_assert(std::ranges::is_sorted(kAddressing, {}, &FixedText::code));
static_assert(std::ranges::is_sorted(kAlarms, {}, &FixedText::code));
static_assert(std::ranges::is_sorted(kModes, {}, &FixedText::code));

// Leaves the placeholder for a code outside the table.
void AssignFixed(std::span<const FixedText> table, int code, TextBuffer& out)
{
    if (const FixedText* row = FindCode(table, code))
        out.Assign(row->text);
}

std::string DeviceName(int kind)
{
    switch (kind) {
    case 1:
        return "EVG";
    case 2:
        return LangText(Text::kGroup);
    case 255:
        return LangText(Text::kAsterisk);
    default:
        return "???";
    }
}

std::string WeekdayName(int day)
{
    // The day comes from an unsigned data byte, so checking the upper end is enough to stay inside
    // the table.
    return day <= 6 ? LangText(Text::kWeekdays[day]) : std::string("???");
}

void DecodeShortTunnel(const CommandInput& in, TextBuffer& out)
{
    const int p2 = in.P(2);
    switch (in.P(1)) {
    case 0:
        return AssignFixed(kRequests, p2, out);
    case 1:
        return AssignFixed(kAcknowledgements, p2, out);
    case 2:
        return AssignFixed(kAddressing, p2, out);
    case 3:
        // Modes run from 0 to 15; a higher p2 keeps the placeholder.
        if (p2 <= 15)
            out.Assign(FormatLangText(Text::kMode_798, p2));
        return;
    case 4:
        // 85 lies outside the numbered profiles 0 to 15 and has its own text. The remaining values
        // keep the placeholder.
        if (p2 == 85)
            out.Assign(LangText(Text::kDefault));
        else if (p2 <= 15)
            out.Assign(FormatLangText(Text::kProfile, p2));
        return;
    case 5:
        return AssignFixed(kAlarms, p2, out);
    default:
        return;
    }
}

// Messages that address one device of the tunnel: "<text>: <device>=p4, <field>=p5, <field>=p6".
struct DeviceMessage {
    std::uint8_t code;
    std::string_view head;
    std::string_view second;
    std::string_view third;
};
// Codes 1 to 6 share one layout and differ only in their labels; the other p2 codes have formats
// of their own in the switch below.
constexpr DeviceMessage kDeviceMessages[] = {
    {1, "SEVGGC (Set EVG Group)", "Group", "Reserved"},        {2, "DEVGGC (Delete EVG Group)", "Group", "Reserved"},
    {3, "SLSC (Set Lightlevel Scene)", "Scene", "Lightlevel"}, {4, "DSC (Delete Scene)", "Scene", "Reserved"},
    {5, "SLC (Set Lightlevel)", "Lichtlevel", "Fadetime"},     {6, "RSC (Recall Scene)", "Scene", "Fadetime"},
};
static_assert(std::ranges::is_sorted(kDeviceMessages, {}, &DeviceMessage::code));

// Handles 12-byte frames with p1 = 1. The table is asked first, so the switch sees only p2 codes
// outside 1 to 6.
void DecodeMediumDeviceMessage(const CommandInput& in, TextBuffer& out)
{
    const int p2 = in.P(2);
    const int p3 = in.P(3);
    const int p4 = in.P(4);
    const int p5 = in.P(5);
    const int p6 = in.P(6);
    if (const DeviceMessage* row = FindCode(kDeviceMessages, p2)) {
        out.Clear();
        return out.AppendFormat("{}: {}={}, {}={}, {}={}", row->head, DeviceName(p3), p4, row->second, p5, row->third,
                                p6);
    }
    switch (p2) {
    case 0:
        return out.Assign(
            fmt::format("EVGDR (EVG Data Request): EVG={}, Data={}, Cache={}, Reserved={}", p3, p4, p5, p6));
    case 7:
        return out.Assign(fmt::format("EVGSR (EVG-Status): EVG={}", p3));
    case 8:
        // p3 counts the DALI bytes that follow. With p3 = 2, p4 = 0xFE and p5 = 0x80 the text ends
        // in "FE80"; a count outside 1 to 3 keeps the placeholder.
        if (p3 == 1)
            return out.Assign(fmt::format("DTC/R (DALI Tunel): {:02X}", p4));
        if (p3 == 2)
            return out.Assign(fmt::format("DTC/R (DALI Tunel): {:02X}{:02X}", p4, p5));
        if (p3 == 3)
            return out.Assign(fmt::format("DTC/R (DALI Tunel): {:02X}{:02X}{:02X}", p4, p5, p6));
        return;
    case 9:
        return out.Assign(fmt::format("Map output-ports to DALI groups: O1={}, O2={}, O3={}, O4={}", p3, p4, p5, p6));
    case 10:
        return AssignFixed(kModes, p3, out);
    case 11:
        if (p3 == 0)
            out.Assign(fmt::format("RAR: Request Random Address {}", p4));
        return;
    case 12:
        return out.Assign(fmt::format("SAA (Status Auto Adressing): State={} EVGcount={}", p3, p4));
    case 13:
        return out.Assign(fmt::format("EVGS (EVG-Status): EVGaddr={}, State={}", p3, p4));
    case 14:
        return out.Assign(fmt::format("EVGL (EVG-List number of addresses): EVGcount={}", p3));
    case 15:
        // The random address has 24 bits with p4 as the highest byte, shown in decimal: 1, 2, 3
        // gives 66051.
        return out.Assign(
            fmt::format("EVGRA (EVG-Random Address): EVGID={}, EVGrndaddr={}", p3, p4 << 16 | p5 << 8 | p6));
    case 16:
        return out.Assign("TUNNEL COMMAND");
    case 17:
        // After p1 and p2 the frame has room for four values, so the eight relays are split
        // between codes 17 and 18.
        return out.Assign(fmt::format("Map relais to DALI groups: R1={}, R2={}, R3={}, R4={}", p3, p4, p5, p6));
    case 18:
        return out.Assign(fmt::format("Map relais to DALI groups: R5={}, R6={}, R7={}, R8={}", p3, p4, p5, p6));
    default:
        return;
    }
}

void DecodeMediumTunnel(const CommandInput& in, TextBuffer& out)
{
    const int p3 = in.P(3);
    if (in.P(1) == 1)
        return DecodeMediumDeviceMessage(in, out);
    if (in.P(1) != 0)
        return;
    if (in.P(2) == 0) {
        out.Clear();
        // Only four data bytes are left after p1 and p2, so the first two of the six version
        // fields are always 0.
        return out.AppendFormat(
            "EHFIRP (External Hardware Firmware Information): Version={:X} {:X} {:X} {:X} {:X} {:X}", 0, 0, p3, in.P(4),
            in.P(5), in.P(6));
    }
    if (in.P(2) == 1) {
        // Device values 1 to 3 share one name; any other, 0 included, is shown as a number.
        const std::string device = p3 >= 1 && p3 <= 3 ? std::string("BJF") : FormatLangText(Text::kVersion, p3);
        out.Clear();
        out.AppendFormat("DDRP (Device Discovery Response): {}, HwVersion={:X}, FwVersion={:X}", device, in.P(4),
                         in.P(5));
    }
}

// Data bytes p[first] .. p[first + N - 1].
template <std::size_t N>
std::array<int, N> DataBytes(const CommandInput& in, int first)
{
    std::array<int, N> bytes{};
    // P() gives 0 for bytes the caller does not hold, so the array is filled completely even from
    // a short area.
    for (std::size_t i = 0; i < N; ++i)
        bytes[i] = in.P(first + static_cast<int>(i));
    return bytes;
}

// Adds to out, so both callers clear it first. The weekday comes last in the frame, in p8, but
// stands before the date from p2 to p4 and the time from p5 to p7.
void AppendDateTime(const CommandInput& in, TextBuffer& out, std::string_view head)
{
    out.AppendFormat("{}: {} {:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", head, WeekdayName(in.P(8)), in.P(2), in.P(3),
                     in.P(4), in.P(5), in.P(6), in.P(7));
}

void DecodeLongTunnel(const CommandInput& in, TextBuffer& out)
{
    // The array starts at p2, so p[i] is data byte i + 2, and p[12] is p14, the last data byte of
    // a 20-byte frame.
    const auto p = DataBytes<13>(in, 2);  // p2 .. p14
    switch (in.P(1)) {
    case 0:
        out.Clear();
        // p2 to p13 appear as hex digits, while p14 follows as the decimal CRC.
        return out.AppendFormat(
            "DBS (Data Block Sequenzer): {:02X}{:02X} {:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X} "
            "CRC={}",
            p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12]);
    // The one case that reads in.context, which must therefore be set for 20-byte frames. The
    // source decides between two quite different layouts of the same code.
    case 1:
        out.Clear();
        // Modules send their device data; the system sends the interface its clock.
        if (in.context->SourceIsModule())
            return out.AppendFormat(
                "EVG Data: Ds#={}, {:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}, CRC={}", p[0],
                p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12]);
        return AppendDateTime(in, out, "set date/time");
    case 2:
        out.Clear();
        // p2 is the number of the data set and p3 to p13 are its eleven addresses; p14 is not
        // shown.
        return out.AppendFormat("EVG List: Ds#={}, Addresses={}-{}-{}-{}-{}-{}-{}-{}-{}-{}-{}", p[0], p[1], p[2], p[3],
                                p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]);
    case 3:
        out.Clear();
        // p2 is the mode and p3 to p6 are the groups of the four outputs.
        return out.AppendFormat("EVG Mode={}, output-port groups: O1={}, O2={}, O3={}, O4={}", p[0], p[1], p[2], p[3],
                                p[4]);
    case 4:
        out.Clear();
        return AppendDateTime(in, out, "date/time");
    case 5:
        out.Clear();
        // All eight relay groups fit into this length, in p2 to p9; the 12-byte form needs two
        // messages for them.
        return out.AppendFormat("relais groups: R1={}, R2={}, R3={}, R4={}, R5={}, R6={}, R7={}, R8={}", p[0], p[1],
                                p[2], p[3], p[4], p[5], p[6], p[7]);
    default:
        return;
    }
}

}  // namespace

void DecodeDaliTunnelText(const CommandInput& in, TextBuffer& out)
{
    // Each length numbers p1 on its own: p1 = 1 is an acknowledgement in 8 bytes, a device message
    // in 12, and device data or a clock setting in 20. A new code therefore belongs in the decoder
    // of its length. Other lengths keep the placeholder.
    switch (in.length) {
    case 8:
        return DecodeShortTunnel(in, out);
    case 12:
        return DecodeMediumTunnel(in, out);
    case 20:
        return DecodeLongTunnel(in, out);
    default:
        return;
    }
}
