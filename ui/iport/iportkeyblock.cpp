// iportkeyblock.cpp — reading and writing the parts of a display key panel's key-command block.
#include "ui/iport/iportkeyblock.h"

#include <cstring>

#include "common/utf8text.h"

namespace {

constexpr std::size_t kSwitchingTimes = 7;
constexpr std::size_t kKeyStride = 36;
constexpr std::size_t kEventStride = 12;
constexpr std::size_t kEntryStride = 3;
constexpr int kMinuteBits = kNoSwitchingTime;   // all 11 minute bits of the word
constexpr std::uint8_t kDayBits = 0x7F;

}  // namespace

std::size_t SwitchingTimeOffset(int key, int event, int entry)
{
    return kSwitchingTimes + kKeyStride * static_cast<std::size_t>(key) + kEventStride * static_cast<std::size_t>(event) +
           kEntryStride * static_cast<std::size_t>(entry);
}

SwitchingTime ReadSwitchingTime(const IPortExtendedBlockRecord& block, int key, int event, int entry)
{
    const std::size_t at = SwitchingTimeOffset(key, event, entry);
    const int word = block.bytes[at] << 8 | block.bytes[at + 1];
    return {word & kMinuteBits, word >> 12 & 3, word >> 14 & 3, block.bytes[at + 2]};
}

void WriteSwitchingTime(IPortExtendedBlockRecord& block, int key, int event, int entry, const SwitchingTime& time)
{
    const std::size_t at = SwitchingTimeOffset(key, event, entry);
    const auto word = static_cast<std::uint16_t>((time.minuteOfDay & kMinuteBits) + ((time.firstChoice & 3) << 12) +
                                                 ((time.secondChoice & 3) << 14));
    block.bytes[at] = static_cast<std::uint8_t>(word >> 8);
    block.bytes[at + 1] = static_cast<std::uint8_t>(word & 0xFF);
    block.bytes[at + 2] = static_cast<std::uint8_t>(time.days & kDayBits);
}

KeyTexts ReadKeyTexts(const IPortExtendedBlockRecord& block)
{
    KeyTexts texts;
    const auto* area = reinterpret_cast<const char*>(block.bytes.data() + KeyBlockByte::kTexts);
    std::size_t at = 0;
    for (std::string& text : texts) {
        if (at >= kKeyTextAreaSize)
            break;
        const std::size_t length = strnlen(area + at, kKeyTextAreaSize - at);
        text.assign(area + at, length);
        at += length + 1;
    }
    return texts;
}

void WriteKeyTexts(IPortExtendedBlockRecord& block, const KeyTexts& texts)
{
    std::uint8_t* area = block.bytes.data() + KeyBlockByte::kTexts;
    std::memset(area, 0, kKeyTextAreaSize);
    std::size_t at = 0;
    for (const std::string& text : texts) {
        if (at >= kKeyTextAreaSize)
            break;
        const std::string fitting = Utf8Prefix(text, kKeyTextAreaSize - at - 1);
        std::memcpy(area + at, fitting.data(), fitting.size());
        at += fitting.size() + 1;
    }
}

std::size_t KeyTextsSize(const KeyTexts& texts)
{
    std::size_t size = 0;
    for (const std::string& text : texts)
        size += text.size() + 1;
    return size;
}

void LimitKeyText(KeyTexts& texts, std::size_t index)
{
    const std::size_t size = KeyTextsSize(texts);
    if (size <= kKeyTextAreaSize || index >= texts.size())
        return;
    const std::size_t others = size - texts[index].size();
    texts[index] = Utf8Prefix(texts[index], others < kKeyTextAreaSize ? kKeyTextAreaSize - others : 0);
}

int CalendarBaseYear(const IPortExtendedBlockRecord& block)
{
    return block.bytes[KeyBlockByte::kBaseYear] | block.bytes[KeyBlockByte::kBaseYear + 1] << 8;
}

void SetCalendarBaseYear(IPortExtendedBlockRecord& block, int year)
{
    block.bytes[KeyBlockByte::kBaseYear] = static_cast<std::uint8_t>(year & 0xFF);
    block.bytes[KeyBlockByte::kBaseYear + 1] = static_cast<std::uint8_t>(year >> 8 & 0xFF);
}

std::size_t CalendarDayByte(int yearIndex, int month, int day)
{
    return static_cast<std::size_t>(4 * (12 * yearIndex + month) + (day - 1) / 8);
}

std::uint8_t CalendarDayBit(int day)
{
    return static_cast<std::uint8_t>(0x80 >> ((day - 1) % 8));
}

void ShiftCalendarYears(std::uint8_t* table, std::size_t size, int years)
{
    const std::size_t heldYears = size / kCalendarYearBytes;
    const std::size_t steps = static_cast<std::size_t>(years < 0 ? -years : years);
    if (steps >= heldYears) {
        std::memset(table, 0, size);
        return;
    }
    const std::size_t moved = steps * kCalendarYearBytes;
    if (years > 0) {
        std::memmove(table, table + moved, size - moved);
        std::memset(table + size - moved, 0, moved);
    } else if (years < 0) {
        std::memmove(table + moved, table, size - moved);
        std::memset(table, 0, moved);
    }
}
