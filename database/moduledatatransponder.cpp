// moduledatatransponder.cpp — the sixteen transponder codes of a module and their enable bits.
#include "database/moduledata.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/moduletransponder.h"

namespace {

constexpr int kTransponderCodeCount = 16;
// Two codes share an item, six data bytes each from data byte 2 on.
constexpr int kCodeBytes = 6;
// Byte 0 of a code: its number in the high nibble, its kind in bits 0..2; 0xFF for no code.
constexpr std::uint8_t kNoCode = 0xFF;
constexpr int kCodeNumberShift = 4;
constexpr std::uint8_t kCodeKindBits = 0x07;
// Bytes 2..5 hold the code's eight hex digits; a code of six digits has byte 2 at 0xFF.
constexpr std::uint8_t kSixDigitMark = 0xFF;
constexpr std::size_t kSixDigits = 6;
// Data bytes 4..5 of the enable item: a set bit disables its code.
constexpr int kEnableWordAt = 4;

int CodeItem(int code)
{
    return Item::kTransponderFirst + code / 2;
}

int CodeAt(int code)
{
    return 2 + kCodeBytes * (code & 1);
}

std::uint16_t CodeBit(int code)
{
    return static_cast<std::uint16_t>(1u << code);
}

bool IsTransponderCode(int code)
{
    return code >= 0 && code < kTransponderCodeCount;
}

// Hex digit pairs of a code text into bytes; a pair that is no hex number leaves its byte 0xFF.
void HexPairs(const char* text, std::size_t length, std::uint8_t* out, int pairs)
{
    for (int i = 0; i < pairs; ++i) {
        out[i] = 0xFF;
        const std::size_t at = 2 * static_cast<std::size_t>(i);
        if (at + 2 > length)
            continue;
        std::uint8_t value = 0;
        const auto [end, error] = std::from_chars(text + at, text + at + 2, value, 16);
        if (error == std::errc() && end == text + at + 2)
            out[i] = value;
    }
}

}  // namespace

bool ModuleData::GetTransponderCode(int code, TransponderCode& record)
{
    record = TransponderCode{};
    if (!IsTransponderCode(code) || IsCoupler())
        return false;
    const ModuleItem& enable = items[Item::kTransponderEnable];
    if (enable.IsKnown() && (ItemU16(enable, kEnableWordAt) & CodeBit(code)))
        return true;
    const ModuleItem& item = items[CodeItem(code)];
    if (!item.IsKnown())
        return false;
    const std::uint8_t* b = item.data.data() + CodeAt(code);
    record.used = b[0] != kNoCode;
    record.kind = b[0] & kCodeKindBits;
    record.number = b[0] >> kCodeNumberShift;
    const std::string text = b[2] == kSixDigitMark ? fmt::format("{:02X}{:02X}{:02X}", b[3], b[4], b[5])
                                                   : fmt::format("{:02X}{:02X}{:02X}{:02X}", b[2], b[3], b[4], b[5]);
    text.copy(record.text.data(), record.text.size() - 1);
    return true;
}

bool ModuleData::SetTransponderCode(int code, const TransponderCode& record)
{
    if (!IsTransponderCode(code) || IsCoupler())
        return false;
    std::uint8_t* c = items[CodeItem(code)].data.data() + CodeAt(code);
    const std::size_t length = strnlen(record.text.data(), record.text.size());
    const bool enabled = record.used != 0;
    if (enabled && length > 0) {
        c[0] = static_cast<std::uint8_t>(record.number << kCodeNumberShift | (record.kind & kCodeKindBits));
        if (length <= kSixDigits) {
            c[2] = kSixDigitMark;
            HexPairs(record.text.data(), length, c + 3, 3);
        } else {
            HexPairs(record.text.data(), length, c + 2, 4);
        }
    } else {
        c[0] = kNoCode;
    }
    // Only the code's own item is marked; the enable word is changed without a mark.
    ModuleItem& enable = items[Item::kTransponderEnable];
    const std::uint16_t word = ItemU16(enable, kEnableWordAt);
    PutItemU16(enable, kEnableWordAt,
               enabled ? static_cast<std::uint16_t>(word & ~CodeBit(code)) : static_cast<std::uint16_t>(word | CodeBit(code)));
    MarkItemEdited(CodeItem(code));
    return true;
}
