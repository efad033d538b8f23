// moduledataports.cpp — the P-Port configuration and the port configuration of a module.
#include "database/moduledata.h"

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/moduleports.h"

namespace {

// The port item's data bytes as both directions read them. Byte 2: bit 7 is the record's flag,
// the other bits are the module's own.
constexpr std::uint8_t kPortFlagBit = 0x80;
// Byte 3: the record's three flags and its mode bits. A store always sets the second flag and
// the bits between, whatever the record says.
constexpr std::array<std::uint8_t, 3> kPortFlagBits{0x01, 0x02, 0x10};
constexpr std::uint8_t kPortModeBits = 0xC0;
constexpr std::uint8_t kPortAlwaysSetBits = 0x2E;
// Byte 4: the record's mask, inverted.
constexpr std::uint8_t kPortMaskBits = 0x3F;
// Byte 5: the extra key's table in the high nibble and its key in bits 0..2; 0 for none, and
// 0xFF for table 3 with key 4.
constexpr std::uint8_t kNoPortExtras = 0;
constexpr std::uint8_t kPortExtrasAllSet = 0xFF;
constexpr std::array<std::uint8_t, 2> kPortExtrasOfAllSet{3, 4};
constexpr int kPortExtraTableShift = 4;
constexpr std::uint8_t kPortExtraKeyBits = 0x07;

}  // namespace

bool ModuleData::GetPPortConfig(PPortRecord& record)
{
    record = PPortRecord{};
    if (IsCoupler() || !items[Item::kPPort].IsKnown())
        return false;
    const auto& d = items[Item::kPPort].data;
    if (Firmware() >= kFirstWithBinarySensors) {
        if (!Bit(d[1], 7)) {
            record.relayPart = 1;
            record.shutterMode1To4 = !Bit(d[1], 0);
            record.shutterMode5To8 = !Bit(d[1], 1);
            record.switchDelay = d[1] >> 2 & 3;
            record.timeLimit = !Bit(d[1], 4);
            record.motorPositioning = !Bit(d[1], 6);
            record.relayOption = d[3] & 7;
        }
        if (!Bit(d[2], 7)) {
            record.sensorPart = 1;
            record.sensorKind = Bit(d[2], 6);
            record.sensorOption = Bit(d[2], 1);
        }
        return true;
    }
    if (d[1] >= 0x20 && d[1] <= 0x27) {
        record.sensorPart = 1;
        record.sensorOption = d[1] & 2;
    } else if (d[1] >= 0x28 && d[1] <= 0x2F) {
        record.relayPart = 1;
        record.shutterMode1To4 = Bit(d[1], 0);
        record.shutterMode5To8 = Bit(d[1], 1);
        record.olderRelayFlag = !Bit(d[1], 2);
    }
    return true;
}

void ModuleData::SetPPortConfig(const PPortRecord& record)
{
    if (IsCoupler())
        return;
    auto& d = items[Item::kPPort].data;
    if (Firmware() >= kFirstWithBinarySensors) {
        if (record.relayPart) {
            std::uint8_t x = static_cast<std::uint8_t>(0x73 + ((record.switchDelay & 3) << 2));
            if (record.shutterMode1To4)
                x &= ~0x01;
            if (record.shutterMode5To8)
                x &= ~0x02;
            if (record.timeLimit)
                x &= ~0x10;
            if (record.motorPositioning)
                x &= ~0x40;
            d[1] = x;
            d[3] = record.relayOption & 7;
        } else {
            d[1] = 0xFF;
            d[3] = 0xFF;
        }
        // The sensor part's other bits are the module's own; its option (the sampling time) is
        // the user's and must be clearable as well as settable.
        if (!record.sensorPart) {
            d[2] = 0xFF;
        } else {
            std::uint8_t sensor = d[2];
            // The clipboard has no sensor of its own: it takes the copied module's part and kind,
            // so that a paste shows the option again.
            if (IsClipboard())
                sensor = static_cast<std::uint8_t>((sensor & ~0xC0) | (record.sensorKind != 0 ? 0x40 : 0));
            d[2] = static_cast<std::uint8_t>((sensor & ~0x02) | (record.sensorOption != 0 ? 0x02 : 0));
        }
    } else if (record.sensorPart) {
        d[1] = record.sensorOption != 0 ? 0x22 : 0x20;
    } else if (record.relayPart) {
        d[1] = static_cast<std::uint8_t>(0x28 + (record.shutterMode1To4 ? 1 : 0) + (record.shutterMode5To8 ? 2 : 0));
    } else {
        d[1] = 0xFF;
    }
    MarkItemEdited(Item::kPPort);
}

bool ModuleData::GetPortConfig(PortRecord& record)
{
    record = PortRecord{};
    if (IsCoupler() || !items[Item::kPort].IsKnown())
        return false;
    const auto& d = items[Item::kPort].data;
    record.portType = d[1];
    record.flag = (d[2] & kPortFlagBit) != 0;
    for (std::size_t i = 0; i < kPortFlagBits.size(); ++i)
        record.flags[i] = (d[3] & kPortFlagBits[i]) != 0;
    record.modeBits = d[3] & kPortModeBits;
    record.mask = ~d[4] & kPortMaskBits;
    if (d[5] != kNoPortExtras && Firmware() >= kFirstWithPortExtras) {
        record.extraFlag = 1;
        record.extraValues = d[5] == kPortExtrasAllSet
                                 ? kPortExtrasOfAllSet
                                 : std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(d[5] >> kPortExtraTableShift),
                                                               static_cast<std::uint8_t>(d[5] & kPortExtraKeyBits)};
    }
    return true;
}

void ModuleData::SetPortConfig(const PortRecord& record)
{
    if (IsCoupler())
        return;
    auto& d = items[Item::kPort].data;
    d[1] = record.portType;
    d[2] = static_cast<std::uint8_t>((d[2] & ~kPortFlagBit) | (record.flag ? kPortFlagBit : 0));
    d[3] = static_cast<std::uint8_t>(kPortAlwaysSetBits | (record.flags[0] ? kPortFlagBits[0] : 0) |
                                     (record.flags[2] ? kPortFlagBits[2] : 0) | (record.modeBits & kPortModeBits));
    d[4] = static_cast<std::uint8_t>(~record.mask & kPortMaskBits);
    d[5] = kNoPortExtras;
    if (record.extraFlag && Firmware() >= kFirstWithPortExtras)
        d[5] = record.extraValues == kPortExtrasOfAllSet
                   ? kPortExtrasAllSet
                   : static_cast<std::uint8_t>(record.extraValues[0] << kPortExtraTableShift |
                                               (record.extraValues[1] & kPortExtraKeyBits));
    MarkItemEdited(Item::kPort);
}
