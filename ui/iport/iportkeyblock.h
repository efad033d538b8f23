// iportkeyblock.h — the key-command block of a display key panel: switching times, key texts and calendars.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/iport/iportdevicerecords.h"

inline constexpr int kKeyBlockKeys = 8;
inline constexpr int kKeyBlockEvents = 3;          // short press, long press, release
inline constexpr int kTimesPerEvent = 4;
inline constexpr int kKeyBlockStrings = kKeyBlockKeys * (1 + kKeyBlockEvents);
inline constexpr std::size_t kKeyTextAreaSize = 768;
inline constexpr int kNoSwitchingTime = 2047;      // minute of day of an entry without a time
inline constexpr int kMinutesPerDay = 1440;
inline constexpr std::size_t kHolidayTableSize = 960;      // 20 years
inline constexpr std::size_t kSecondCalendarSize = 96;     // 2 years
inline constexpr std::size_t kCalendarYearBytes = 48;

// Bytes 0-6 of the block.
namespace KeyBlockByte {
inline constexpr std::size_t kTable = 0;
inline constexpr std::size_t kKeyEnables = 1;
inline constexpr std::size_t kShortEnables = 2;     // long press and release follow
inline constexpr std::size_t kFirstOption = 5;
inline constexpr std::size_t kSecondOption = 6;
inline constexpr std::size_t kTexts = 295;
inline constexpr std::size_t kBaseYear = 1063;
inline constexpr std::size_t kHolidayTable = 1067;
inline constexpr std::size_t kSecondCalendar = 2031;
}  // namespace KeyBlockByte

// One switching time of a key event: when, which calendar rules and on which weekdays.
struct SwitchingTime {
    int minuteOfDay = kNoSwitchingTime;
    int firstChoice = 0;      // 0-3
    int secondChoice = 0;     // 0-3
    std::uint8_t days = 0;    // bit 0 = Monday .. bit 6 = Sunday

    friend bool operator==(const SwitchingTime&, const SwitchingTime&) = default;
};

std::size_t SwitchingTimeOffset(int key, int event, int entry);
SwitchingTime ReadSwitchingTime(const IPortExtendedBlockRecord& block, int key, int event, int entry);
// Minute, first choice & 3 and second choice, cut to the 16-bit word; day bit 7 always clear.
void WriteSwitchingTime(IPortExtendedBlockRecord& block, int key, int event, int entry, const SwitchingTime& time);

// The 32 strings of the text area: key 1's name, its three event texts, then keys 2 to 8. Read
// only inside the area: a string without terminator ends at the area's end, the rest are empty.
using KeyTexts = std::array<std::string, kKeyBlockStrings>;
KeyTexts ReadKeyTexts(const IPortExtendedBlockRecord& block);
// Packs the strings one after the other, zero-terminated; the rest of the area is zero. A set
// beyond the area is cut at a whole character, never written past it.
void WriteKeyTexts(IPortExtendedBlockRecord& block, const KeyTexts& texts);
// Bytes the strings take in the area, terminators included.
std::size_t KeyTextsSize(const KeyTexts& texts);
// Cuts string `index` to its longest beginning, at a whole character, with which the set fits.
void LimitKeyText(KeyTexts& texts, std::size_t index);
inline std::size_t KeyTextIndex(int key, int slot) { return static_cast<std::size_t>(key * 4 + slot); }

int CalendarBaseYear(const IPortExtendedBlockRecord& block);
void SetCalendarBaseYear(IPortExtendedBlockRecord& block, int year);

// Where the bit of a day (day 1-31, month 0-11) lies in a calendar table of `yearIndex` = year - base year.
std::size_t CalendarDayByte(int yearIndex, int month, int day);
std::uint8_t CalendarDayBit(int day);

// Moves the years of a calendar table as its base year moves by `years` (later base: positive):
// every day keeps its date; years that fall out are dropped and years that come in are empty.
void ShiftCalendarYears(std::uint8_t* table, std::size_t size, int years);
