// iportflashdevicedatasettings.cpp — a flash device's general settings, channel and extended-settings records and key mask.
#include <algorithm>

#include "common/byteorder.h"
#include "database/iport/imagebits.h"
#include "database/iport/iportflashdevicedata.h"

namespace {

// The three LED modes of types 66-69 take 0, 1 and 3: image value 2 (and 3) reads as 3.
std::uint8_t LedModeFromImage(int bits)
{
    // Callers shift the LED byte but do not mask it, so the neighbouring fields are cut off here.
    // Byte 0x24 gives mode 0 for the first LED, 1 for the second (0x24 >> 2 is 9, & 3 is 1) and 3
    // for the third (image value 2).
    return static_cast<std::uint8_t>((bits & 3) >= 2 ? 3 : bits & 3);
}

// Reverses LedModeFromImage() for modes 0, 1 and 3. A mode of 2 is stored as 2 and therefore reads
// back as 3.
int LedModeToImage(std::uint8_t mode)
{
    return mode == 3 ? 2 : mode & 3;
}

bool IsLedTableType(std::uint8_t type)
{
    return type >= 66 && type <= 69;
}

// These types keep input mode and input option in image byte 0. Type 84 is left out; its table row
// is Plain.
bool IsTdjType(std::uint8_t type)
{
    return type == 83 || (type >= 85 && type <= 87);
}

// These types keep input mode and input option in image byte 1, so that byte must exist for a set
// to take effect.
bool IsWzvType(std::uint8_t type)
{
    return type >= 123 && type <= 126;
}

// Image bytes of the five tables of types 72 and 73: table 1 on the even bytes 0-10, table 2 on
// the odd bytes 1-11, then three runs of six.
constexpr int TableImageByte(int table, int i)
{
    // The runs start at 12, 20 and 30, so bytes 18, 19 and 26 to 29 belong to no table and a set
    // leaves them alone. The highest byte is 30 + 5 = 35, which is why 36 bytes are required.
    switch (table) {
    case 0: return 2 * i;
    case 1: return 2 * i + 1;
    case 2: return 12 + i;
    case 3: return 20 + i;
    default: return 30 + i;
    }
}

// The image bytes the extended settings of a device reach.
std::size_t ExtSettingsImageBytes(std::uint32_t settingsBits, std::uint8_t type)
{
    // Each size is one more than the highest byte the matching branch touches, such as byte 9 for
    // type 31 and byte 49 for the other value-source types. The first matching bit wins. A branch
    // that starts reaching further needs a larger size here, as ImageBytes() checks only this
    // many.
    if (settingsBits & SettingsBit::kDmxChannels) return 20;
    if (settingsBits & SettingsBit::kTimeZone) return 12;
    if (settingsBits & SettingsBit::kEventRows) return 36;
    if (settingsBits & SettingsBit::kValueSource) return type == 31 ? 10 : 50;
    if (settingsBits & SettingsBit::kDeviceCommands) return 5;
    if (settingsBits & SettingsBit::kThreeWay) return 1;
    return 2;
}

}  // namespace

// Gives the position of the two mode bits in image byte 0 for both reading and writing. For type
// 16 the shift is 1, so byte 0x05 means mode 2; for type 130 it is 2, so mode 2 is stored as 0x08.
int IPortFlashDeviceData::SettingsModeShift() const
{
    if (type == 5)
        return 0;
    if (type == 130 || type == 131 || (type >= 134 && type <= 137) || type == 140 || type == 141)
        return 2;
    return 1;
}

bool IPortFlashDeviceData::GetSettings(bool, IPortSettingsRecord& out)
{
    out = IPortSettingsRecord{};
    // The LED table types read up to byte 32 + 3 * 2 + 2 = 40, so 41 bytes must lie in one block.
    // On failure the record stays reset.
    const std::uint8_t* image = ImageBytes(0, IsLedTableType(type) ? 41 : 1);
    if (!image || !UsableAt(0))
        return false;
    const std::uint8_t b0 = image[0];
    const std::uint8_t* b1 = ImageBytes(1, 1);
    // Byte 1 is optional: a one-byte image, as types 16 to 23 have, counts as zero there.
    const std::uint8_t byte1 = b1 ? *b1 : 0;
    if (keyCount > 0 || (settingsBits & SettingsBit::kKeyMode)) {
        out.mode = b0 >> SettingsModeShift() & 3;
        if (settingsBits & SettingsBit::kTwoWayOption)
            out.flag7 = IsBitSet(b0, 7);
        if (settingsBits & SettingsBit::kKeyOption)
            out.flag0 = IsBitSet(b0, 0);
        if (ledFieldCount > 0) {
            // Polarity differs by type. A set bit means mode 1 for types 29, 30 and 31 but mode 0
            // for 33 and 34. Types 68 and 69 have a fixed first LED, so its image bits are not
            // consulted.
            if (type == 29 || type == 30)
                out.ledMode1 = IsBitSet(b0, 3) ? 1 : 2;
            else if (type == 31)
                out.ledMode1 = IsBitSet(b0, 5) ? 1 : 2;
            else if (type == 33 || type == 34)
                out.ledMode1 = IsBitSet(b0, 5) ? 0 : 1;
            else if (type == 66 || type == 67)
                out.ledMode1 = LedModeFromImage(image[31]);
            else if (type == 68 || type == 69)
                out.ledMode1 = 1;
            if (IsLedTableType(type)) {
                out.ledMode2 = LedModeFromImage(image[31] >> 2);
                out.ledMode3 = LedModeFromImage(image[31] >> 4);
                const std::uint8_t modes[3] = {out.ledMode1, out.ledMode2, out.ledMode3};
                for (int led = 0; led < 3; ++led) {
                    if (modes[led] != 3)
                        continue;
                    // Each LED owns three bytes, at 32, 35 and 38. The third packs two fields:
                    // 0x21 yields 2 from bits 4-5 and 1 from bits 0-1. Only mode 3 uses them.
                    const std::uint8_t* d = image + 32 + 3 * led;
                    out.ledDetails[static_cast<std::size_t>(led)] = {d[0], d[1], static_cast<std::uint8_t>(d[2] >> 4 & 3),
                                                                     static_cast<std::uint8_t>(d[2] & 3)};
                }
            }
        }
    }
    // Type 5 stores the flag inverted in byte 1, so a clear bit reads as on; the others store it
    // directly in byte 0.
    if (settingsBits & SettingsBit::kDimmingSteps)
        out.flag800 = type == 5 ? !IsBitSet(byte1, 0) : (type == 29 || type == 30) ? IsBitSet(b0, 4) : IsBitSet(b0, 3);
    if (settingsBits & SettingsBit::kLateOption)
        out.flag100 = IsBitSet(b0, type == 123 ? 5 : 4);
    if (settingsBits & SettingsBit::kHintOption)
        out.flag10 = IsBitSet(b0, 4);
    if (settingsBits & SettingsBit::kDebounce)
        out.value20 = b0 & 3;
    if (settingsBits & SettingsBit::kSupply)
        out.value40 = b0 >> 6 & 3;
    if (settingsBits & SettingsBit::kInputMode)
        out.value80 = (type == 26 || type == 27) ? b0 >> 6 & 3 : IsTdjType(type) ? b0 & 3 : IsWzvType(type) ? byte1 & 3 : 0;
    if (settingsBits & SettingsBit::kInputOption)
        out.flag200 = IsTdjType(type) ? IsBitSet(b0, 4) : IsWzvType(type) ? IsBitSet(byte1, 0) : 0;
    // Options outside the type's mask are hidden: byte 0x25 with mask 0x1F gives 0x05.
    if (settingsBits & SettingsBit::kOptionBits)
        out.options = static_cast<std::uint16_t>(b0 & 0x3F & optionMask);
    if (settingsBits & SettingsBit::kRadioOption)
        out.flag1000 = IsBitSet(b0, 4);
    // An image of types 68 and 69 that was never written reports the device's own defaults.
    if ((type == 68 || type == 69) && !IsBitSet(b0, 6)) {
        // Replaces what was decoded above, while the LED modes and details keep their image
        // values. These defaults agree with the bytes GetExtSettings() seeds.
        out.mode = 2;
        out.flag7 = 0;
        out.flag0 = 1;
        out.flag100 = type == 68 ? 1 : 0;
    }
    return true;
}

bool IPortFlashDeviceData::SetSettings(const IPortSettingsRecord& record)
{
    int blockIndex = -1;
    std::uint8_t* image = ImageBytes(0, IsLedTableType(type) ? 41 : 1, &blockIndex);
    if (!image)
        return false;
    // Except for types 100 and 101 the byte is built from zero, which is why most branches below
    // only ever set bits. It also drops extended settings kept in byte 0, such as bit 6 of type
    // 31, so SetExtSettings() has to come after this call.
    std::uint8_t b0 = (type == 100 || type == 101) ? image[0] : 0;
    std::uint8_t* b1 = ImageBytes(1, 1);
    if (keyCount > 0 || (settingsBits & SettingsBit::kKeyMode)) {
        b0 |= static_cast<std::uint8_t>((record.mode & 3) << SettingsModeShift());
        if (settingsBits & SettingsBit::kTwoWayOption)
            SetBit(b0, 7, record.flag7 != 0);
        if (settingsBits & SettingsBit::kKeyOption)
            SetBit(b0, 0, record.flag0 != 0);
        if (ledFieldCount > 0) {
            if ((type == 29 || type == 30) && record.ledMode1 == 1)
                SetBit(b0, 3, true);
            if (type == 31 && record.ledMode1 == 1)
                SetBit(b0, 5, true);
            if ((type == 33 || type == 34) && record.ledMode1 == 0)
                SetBit(b0, 5, true);
            if (IsLedTableType(type)) {
                // The first LED of types 68 and 69 is written as 1 whatever the record says,
                // matching GetSettings(). For type 66, modes 3, 1, 0 give 2 | 1 << 2 | 0 = 0x06.
                const int first = (type == 66 || type == 67) ? LedModeToImage(record.ledMode1) : 1;
                image[31] = static_cast<std::uint8_t>(first | LedModeToImage(record.ledMode2) << 2 |
                                                      LedModeToImage(record.ledMode3) << 4);
                const std::uint8_t modes[3] = {record.ledMode1, record.ledMode2, record.ledMode3};
                for (int led = 0; led < 3; ++led) {
                    // An LED in another mode keeps its old detail bytes in the image.
                    if (modes[led] != 3 || (led == 0 && (type == 68 || type == 69)))
                        continue;
                    const auto& d = record.ledDetails[static_cast<std::size_t>(led)];
                    std::uint8_t* at = image + 32 + 3 * led;
                    at[0] = d[0];
                    at[1] = d[1];
                    at[2] = static_cast<std::uint8_t>((d[2] & 3) << 4 | (d[3] & 3));
                }
            }
        }
    }
    if (settingsBits & SettingsBit::kDimmingSteps) {
        // Type 5 writes byte 1 directly and inverted, so here a cleared flag sets the bit.
        if (type == 5) {
            if (b1)
                SetBit(*b1, 0, record.flag800 == 0);
        } else if (record.flag800) {
            SetBit(b0, (type == 29 || type == 30) ? 4 : 3, true);
        }
    }
    if ((settingsBits & SettingsBit::kLateOption) && record.flag100)
        SetBit(b0, type == 123 ? 5 : 4, true);
    if ((settingsBits & SettingsBit::kHintOption) && record.flag10)
        SetBit(b0, 4, true);
    if (settingsBits & SettingsBit::kDebounce)
        b0 |= static_cast<std::uint8_t>(record.value20 & 3);
    if (settingsBits & SettingsBit::kSupply)
        b0 |= static_cast<std::uint8_t>((record.value40 & 3) << 6);
    if (settingsBits & SettingsBit::kInputMode) {
        if (type == 26 || type == 27)
            b0 |= static_cast<std::uint8_t>((record.value80 & 3) << 6);
        else if (IsTdjType(type))
            b0 |= static_cast<std::uint8_t>(record.value80 & 3);
        else if (IsWzvType(type) && b1)
            *b1 = static_cast<std::uint8_t>(record.value80 & 3);
    }
    // Has to follow the input mode, whose assignment replaces the whole of byte 1 and would wipe
    // this bit.
    if ((settingsBits & SettingsBit::kInputOption) && record.flag200) {
        if (IsTdjType(type))
            SetBit(b0, 4, true);
        else if (IsWzvType(type) && b1)
            SetBit(*b1, 0, true);
    }
    if (settingsBits & SettingsBit::kOptionBits)
        b0 |= static_cast<std::uint8_t>(record.options & optionMask & 0x3F);
    if ((settingsBits & SettingsBit::kRadioOption) && record.flag1000)
        SetBit(b0, 4, true);
    // Must precede MarkBlockChanged(), which sets bit 6 of this byte for types 68 and 69; stored
    // afterwards, the new byte would erase that mark.
    image[0] = b0;
    MarkBlockChanged(blockIndex);
    return true;
}

// Output entries take 5 bytes and input entries 4, and indexes count the outputs first. For type
// 68 with 6 outputs, output 2 starts at 1 + 5 * 2 = 11 and index 7, the second input, at 41 + 4 *
// 1 = 45. Bytes 31 to 40 between them hold the LED table.
int IPortFlashDeviceData::GetChannelBlock(int index, bool isInput) const
{
    switch (type) {
    case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23:
    case 29: case 30: case 33: case 34: case 66: case 67:
        return isInput ? -1 : 1 + 5 * index;
    case 54:
        return isInput ? -1 : 20 + 5 * index;
    case 68: case 69:
        return isInput ? 41 + 4 * (index - outputCount) : 1 + 5 * index;
    case 31:
        return isInput ? 1 + 4 * (index - outputCount) : -1;
    default:
        return -1;
    }
}

bool IPortFlashDeviceData::GetChannel(bool, int index, IPortChannelRecord& out)
{
    out = IPortChannelRecord{};
    if (index < 0 || index >= outputCount + inputCount)
        return false;
    const bool isInput = index >= outputCount;
    const int address = GetChannelBlock(index, isInput);
    // The address test comes before the cast, since -1 would otherwise turn into a huge unsigned
    // address.
    const std::uint8_t* e = address < 0 ? nullptr : ImageBytes(static_cast<std::uint32_t>(address), isInput ? 4 : 5);
    if (!e || !UsableAt(static_cast<std::uint32_t>(address)))
        return false;
    const std::uint8_t flags = isInput ? e[3] : e[4];
    if (!isInput) {
        // Bit 1 of an output's flag byte stands for mode 15; only the mode is reported and the
        // other fields stay reset.
        if (flags & 0x2) {
            out.channelMode = 15;
            return true;
        }
        // An unused output is not an error: the call succeeds with the reset record. An unused
        // input is decoded in full instead and shows up through `valid`.
        if (!(flags & 0x1))
            return true;
    }
    out.first = e[0];
    out.second = e[1];
    out.channelMode = e[2];
    if (isInput)
        out.valid = flags & 1;
    // The field order in the byte is bits7, bits5, bits6 from bit 2 upwards: 0x65 gives bits7 = 1,
    // bits5 = 2 and bits6 = 1.
    out.bits5 = flags >> 4 & 3;
    out.bits6 = flags >> 6 & 3;
    out.bits7 = flags >> 2 & 3;
    return true;
}

bool IPortFlashDeviceData::SetChannel(int index, const IPortChannelRecord& record)
{
    if (index < 0 || index >= outputCount + inputCount)
        return false;
    const bool isInput = index >= outputCount;
    const int address = GetChannelBlock(index, isInput);
    int blockIndex = -1;
    std::uint8_t* e = address < 0 ? nullptr : ImageBytes(static_cast<std::uint32_t>(address), isInput ? 4 : 5, &blockIndex);
    if (!e)
        return false;
    // The reverse of GetChannel(): bits7 = 1, bits5 = 2, bits6 = 1 make 0x64, and the in-use bit
    // turns it into 0x65.
    const int twoBits = (record.bits7 & 3) << 2 | (record.bits5 & 3) << 4 | (record.bits6 & 3) << 6;
    if (isInput) {
        e[0] = record.first;
        e[1] = record.second;
        e[2] = record.channelMode;
        // Mode 0xFF marks the input unused. Bit 1 must survive because SetExtSettings() keeps a
        // value-source flag there: for type 31 the flag bytes of the two inputs are image bytes 4
        // and 8.
        e[3] = static_cast<std::uint8_t>((record.channelMode != 0xFF ? 1 : 0) | (e[3] & 2) | twoBits);
    } else if (record.channelMode == 0xFF) {
        // The fourth byte of an output entry is left alone in each output branch, and GetChannel()
        // does not read it.
        std::fill_n(e, 3, std::uint8_t{0});
        e[4] = 0;
    } else if (record.channelMode == 15) {
        e[0] = record.first;
        e[1] = record.second;
        e[2] = 0;
        // Bit 0 stays clear and the two-bit fields are dropped, so GetChannel() recognises mode 15
        // by bit 1 alone.
        e[4] = 2;
    } else {
        e[0] = record.first;
        e[1] = record.second;
        e[2] = record.channelMode;
        e[4] = static_cast<std::uint8_t>(1 | twoBits);
    }
    MarkBlockChanged(blockIndex);
    return true;
}

// More than a read: for types 68 and 69 and for the two-number devices it may put default bytes
// into the image. It does not call MarkBlockChanged(), so these bytes alone do not request a
// write.
bool IPortFlashDeviceData::GetExtSettings(bool defaults, IPortExtSettingsRecord& out)
{
    out = IPortExtSettingsRecord{};
    std::uint8_t* b = ImageBytes(0, ExtSettingsImageBytes(settingsBits, type));
    if (!b)
        return false;
    const bool usable = UsableAt(0);
    if ((type == 68 || type == 69) && (defaults || !usable || !IsBitSet(b[0], 6))) {
        // The seeded bytes decode to the defaults in GetSettings(): 0x55 and 0x45 both give mode 2
        // and bit 0 set, and differ in bit 4. Bit 6 is set too, so the image counts as written
        // from now on.
        b[0] = type == 68 ? 0x55 : 0x45;
        b[49] = type == 68 ? 197 : 214;
        out[0] = b[49];
        return true;
    }
    if (settingsBits & SettingsBit::kAnalogRanges) {
        out.Put<std::uint32_t>(0, b[0] >> 5 & 3);
        out.Put<std::uint32_t>(4, b[1] >> 5 & 3);
    } else if (settingsBits & SettingsBit::kOutputFrequency) {
        // The order is crossed: image byte 0 goes to record offset 4 and byte 1 to offset 0.
        // SetExtSettings() crosses it back.
        out.Put<std::uint32_t>(4, b[0]);
        out.Put<std::uint32_t>(0, b[1]);
    } else if (settingsBits & SettingsBit::kDmxChannels) {
        std::copy_n(b, 20, out.bytes.begin());
    } else if (settingsBits & SettingsBit::kTimeZone) {
        // The image holds three 32-bit values in big-endian order, at bytes 0, 4 and 8.
        for (std::size_t at = 0; at < 12; at += 4)
            out.Put<std::uint32_t>(at, GetU32Be(std::span(b, 12), at));
    } else if (settingsBits & SettingsBit::kEventRows) {
        // The record lists the five tables one after another, six entries each. Table 1, entry 2
        // is record byte 8 and image byte 5.
        for (int table = 0; table < 5; ++table)
            for (int i = 0; i < 6; ++i)
                out[static_cast<std::size_t>(6 * table + i)] = b[TableImageByte(table, i)];
    } else if (settingsBits & SettingsBit::kValueSource) {
        // Both layouts hold the same fields at different places; out[1] exists only for type 31
        // and stays reset otherwise.
        if (type == 31) {
            out[0] = b[9];
            out[1] = IsBitSet(b[0], 6);
            out[2] = IsBitSet(b[4], 1);
            out[3] = IsBitSet(b[0], 4);
            out[4] = IsBitSet(b[8], 1);
        } else {
            out[0] = b[49];
            out[2] = IsBitSet(b[44], 1);
            out[3] = IsBitSet(b[0], 5);
            out[4] = IsBitSet(b[48], 1);
        }
    } else if (settingsBits & SettingsBit::kThreeWay) {
        out[0] = b[0] >> 4 & 3;
    } else if (settingsBits & SettingsBit::kTwoNumbers) {
        // Two zero bytes count as not yet set and are replaced by 4 and 9 in the image as well, so
        // later reads find them there.
        if (b[0] == 0 && b[1] == 0) {
            b[0] = 0x04;
            b[1] = 0x09;
        }
        out[0] = b[0];
        out[1] = b[1];
    } else if (settingsBits & SettingsBit::kDeviceCommands) {
        out[0] = b[4];
    }
    return true;
}

// Uses the same branch order and byte positions as GetExtSettings(), so a change to one layout has
// to be made in both.
bool IPortFlashDeviceData::SetExtSettings(const IPortExtSettingsRecord& record)
{
    int blockIndex = -1;
    std::uint8_t* b = ImageBytes(0, ExtSettingsImageBytes(settingsBits, type), &blockIndex);
    if (!b)
        return false;
    if (settingsBits & SettingsBit::kAnalogRanges) {
        // Clears bits 5 to 7 and stores the value in bits 5 and 6: 3 over byte 0x12 gives 0x72.
        b[0] = static_cast<std::uint8_t>((b[0] & 0x1F) | (record.Get<std::uint32_t>(0) & 3) << 5);
        b[1] = static_cast<std::uint8_t>((b[1] & 0x1F) | (record.Get<std::uint32_t>(4) & 3) << 5);
    } else if (settingsBits & SettingsBit::kOutputFrequency) {
        b[0] = static_cast<std::uint8_t>(record.Get<std::uint32_t>(4));
        b[1] = static_cast<std::uint8_t>(record.Get<std::uint32_t>(0));
    } else if (settingsBits & SettingsBit::kDmxChannels) {
        std::copy_n(record.bytes.begin(), 20, b);
    } else if (settingsBits & SettingsBit::kTimeZone) {
        for (std::size_t at = 0; at < 12; at += 4)
            PutU32Be(std::span(b, 12), at, record.Get<std::uint32_t>(at));
    } else if (settingsBits & SettingsBit::kEventRows) {
        for (int table = 0; table < 5; ++table)
            for (int i = 0; i < 6; ++i)
                b[TableImageByte(table, i)] = record[static_cast<std::size_t>(6 * table + i)];
    } else if (settingsBits & SettingsBit::kValueSource) {
        if (type == 31) {
            b[9] = record[0];
            // Single bits are changed in place because these bytes are shared with the general
            // settings (byte 0) and the flag bytes of the input channels (bytes 4 and 8).
            SetBit(b[0], 6, record[1] != 0);
            SetBit(b[4], 1, record[2] != 0);
            SetBit(b[0], 4, record[3] != 0);
            SetBit(b[8], 1, record[4] != 0);
        } else {
            b[49] = record[0];
            SetBit(b[44], 1, record[2] != 0);
            SetBit(b[0], 5, record[3] != 0);
            SetBit(b[48], 1, record[4] != 0);
        }
    } else if (settingsBits & SettingsBit::kThreeWay) {
        // Replaces only bits 4 and 5: byte 0xC5 with value 2 becomes 0xE5.
        b[0] = static_cast<std::uint8_t>((b[0] & ~0x30) | (record[0] & 3) << 4);
    } else if (settingsBits & SettingsBit::kTwoNumbers) {
        b[0] = record[0];
        b[1] = record[1];
    }
    MarkBlockChanged(blockIndex);
    return true;
}

std::uint32_t IPortFlashDeviceData::GetKeyMask()
{
    if (type == 64 || type == 76) {
        IPortExtSettingsRecord ext;
        if (!GetExtSettings(false, ext) || ext[2] != 15)
            return 0;
        return type == 64 ? 0xF000 : 0xF0FF;
    }
    IPortSettingsRecord settings;
    // The mask depends on flag7; images of types 68 and 69 never written report it as 0 and so
    // give an empty mask.
    if ((type != 31 && type != 68 && type != 69) || !GetSettings(false, settings) || !settings.flag7)
        return 0;
    if (type == 31)
        return settings.ledMode1 == 1 ? 0x300 : 0xF00;
    std::uint32_t mask = 0;
    const std::uint8_t modes[3] = {settings.ledMode1, settings.ledMode2, settings.ledMode3};
    // Each LED owns two mask bits: mode 0 takes the lower one, mode 1 both, mode 3 none. Modes 1,
    // 0, 3 give 0x3 | 0x1 << 2 = 0x7.
    for (int led = 0; led < 3; ++led) {
        if (modes[led] == 0)
            mask |= 0x1u << (2 * led);
        else if (modes[led] == 1)
            mask |= 0x3u << (2 * led);
    }
    // Type 69 uses the upper byte, so the same modes give 0x700.
    return type == 69 ? mask << 8 : mask;
}
