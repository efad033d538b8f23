// devicetimezone.cpp — device time zones from ICU's annual rules, and their twelve-byte form.
#include "common/devicetimezone.h"

#include <ctime>
#include <memory>
#include <optional>

#include <unicode/basictz.h>
#include <unicode/dtrule.h>
#include <unicode/tzrule.h>
#include <unicode/unistr.h>

#include "common/logging.h"
#include "common/timezones.h"

namespace {

constexpr int kLastWeek = 5;
constexpr int kMillisPerMinute = 60000;

// An empty optional means the list has not been built yet, which differs from a list that holds no
// zones.
std::optional<std::vector<DeviceZone>>& HeldDeviceZones()
{
    static std::optional<std::vector<DeviceZone>> zones;
    return zones;
}

// The week of a day-of-week rule that ICU gives as "on or after" or "on or before" a day.
int WeekOfRule(const icu::DateTimeRule& rule)
{
    const int day = rule.getRuleDayOfMonth();
    switch (rule.getDateRuleType()) {
    case icu::DateTimeRule::DOW:
        // ICU counts a negative week from the end of the month; it becomes the last week here.
        return rule.getRuleWeekInMonth() < 0 ? kLastWeek : std::min(rule.getRuleWeekInMonth(), kLastWeek);
    // "On or after the 8th" covers days 8 to 14 and gives (8 + 6) / 7 = week 2.
    case icu::DateTimeRule::DOW_GEQ_DOM: return std::min((day + 6) / 7, kLastWeek);
    // "On or before the 14th" gives week 2, and from the 28th on it counts as the last week. The
    // lower bound of 1 matters because week 0 would mark an absolute date.
    case icu::DateTimeRule::DOW_LEQ_DOM: return day >= 28 ? kLastWeek : std::max(day / 7, 1);
    default: return 0;
    }
}

// The transition in the local time that runs before it: `before` is that time's offset from UTC.
ZoneTransition TransitionOf(const icu::DateTimeRule& rule, int rawOffset, int savingsBefore)
{
    ZoneTransition t;
    // ICU counts months from 0 and weekdays from 1 for Sunday, the reverse of ZoneTransition.
    t.month = rule.getRuleMonth() + 1;
    t.week = WeekOfRule(rule);
    if (t.week == 0)
        t.day = rule.getRuleDayOfMonth();
    else
        t.dayOfWeek = rule.getRuleDayOfWeek() - 1;
    // A rule in wall time is already local and stays as it is. The others are shifted: 01:00 UTC
    // at an offset of one hour with one hour of savings becomes 03:00.
    int millis = rule.getRuleMillisInDay();
    if (rule.getTimeRuleType() == icu::DateTimeRule::UTC_TIME)
        millis += rawOffset + savingsBefore;
    else if (rule.getTimeRuleType() == icu::DateTimeRule::STANDARD_TIME)
        millis += savingsBefore;
    // The second modulo brings a negative time back into the day: -60 minutes becomes 1380, which
    // is 23:00.
    const int minutes = ((millis / kMillisPerMinute) % 1440 + 1440) % 1440;
    t.hour = minutes / 60;
    t.minute = minutes % 60;
    return t;
}

DeviceZone DeviceZoneOf(const TimeZoneInfo& info, UDate now)
{
    DeviceZone zone;
    zone.keyName = info.keyName;
    zone.displayName = info.displayName;
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(info.zoneId)));
    const int raw = tz->getRawOffset();
    // ICU's offset is positive east of UTC and the bias is the opposite: one hour ahead gives -60.
    zone.bias = -raw / kMillisPerMinute;
    auto* basic = dynamic_cast<icu::BasicTimeZone*>(tz.get());
    // Without annual rules to ask for, the zone keeps its bias and both transitions stay at month
    // 0, which means no summer time.
    if (basic == nullptr)
        return zone;
    icu::InitialTimeZoneRule* initial = nullptr;
    icu::AnnualTimeZoneRule* standard = nullptr;
    icu::AnnualTimeZoneRule* daylight = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    basic->getSimpleRulesNear(now, initial, standard, daylight, status);
    // The rules handed out belong to the caller. They are taken over before the status check so
    // that the early return frees them too.
    std::unique_ptr<icu::TimeZoneRule> ownInitial(initial);
    std::unique_ptr<icu::TimeZoneRule> ownStandard(standard);
    std::unique_ptr<icu::TimeZoneRule> ownDaylight(daylight);
    if (U_FAILURE(status) || standard == nullptr || daylight == nullptr || daylight->getDSTSavings() == 0)
        return zone;
    const int savings = daylight->getDSTSavings();
    zone.daylightBias = -savings / kMillisPerMinute;
    // Summer time starts while standard time runs, so no savings apply yet. Standard time starts
    // while summer time still runs, so its local time includes the savings.
    zone.daylightDate = TransitionOf(*daylight->getRule(), raw, 0);
    zone.standardDate = TransitionOf(*standard->getRule(), raw, savings);
    return zone;
}

std::vector<DeviceZone> SystemDeviceZones()
{
    std::vector<DeviceZone> zones;
    // ICU counts milliseconds since 1970. One moment serves for the whole list, so its zones are
    // judged at the same time.
    const UDate now = static_cast<UDate>(std::time(nullptr)) * 1000.0;
    for (const TimeZoneInfo& info : GetTimeZones())
        zones.push_back(DeviceZoneOf(info, now));
    FILE_LOG->info("SystemDeviceZones {}", zones.size());
    return zones;
}

// The first byte holds the month from 0 in its low four bits, bit 4 for weeks 1 to 4 and bit 5 for
// the last week. The second Sunday of March at 02:00 gives 0x12, 0x10, 0x02; the last Sunday gives
// 0x22, 0x00, 0x02.
std::array<std::uint8_t, 3> EncodeTransition(const ZoneTransition& t)
{
    const bool relative = t.week >= 1 && t.week < kLastWeek;
    auto month = static_cast<unsigned>((t.month - 1) & 0xF);
    if (relative)
        month |= 1U << 4;
    if (t.week == kLastWeek)
        month |= 1U << 5;
    // The upper five bits hold the day of an absolute date or the week 1 to 4, the lower three the
    // weekday. The last week is told by the month byte alone and leaves the upper bits 0.
    const unsigned day = t.week == 0 ? static_cast<unsigned>(t.day) << 3
                                     : static_cast<unsigned>(t.dayOfWeek & 7) | (relative ? static_cast<unsigned>(t.week) << 3 : 0);
    const unsigned time = static_cast<unsigned>(t.hour & 0x1F) | static_cast<unsigned>(t.minute & 3) << 5;
    return {static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(time)};
}

}  // namespace

std::array<std::uint8_t, kDeviceTimeZoneBytes> EncodeDeviceTimeZone(const DeviceZone& zone)
{
    std::array<std::uint8_t, kDeviceTimeZoneBytes> bytes{};
    // Quarter hours let the bias fit a signed byte: -60 minutes is -4, stored as 0xFC.
    bytes[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(zone.bias / 15));
    // Month 0 means no summer time, and bytes 1 to 7 then keep their zeros.
    if (zone.daylightDate.month != 0) {
        bytes[1] = static_cast<std::uint8_t>(static_cast<std::int8_t>(zone.daylightBias / 15));
        const auto start = EncodeTransition(zone.daylightDate);
        const auto end = EncodeTransition(zone.standardDate);
        std::copy(start.begin(), start.end(), bytes.begin() + 2);
        std::copy(end.begin(), end.end(), bytes.begin() + 5);
    }
    const std::uint32_t id = TimeZoneIdOfKeyName(zone.keyName);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(id >> (8 * i));
    return bytes;
}

// The reference stays valid, but SetDeviceZones replaces the contents behind it, so element
// references and positions must not be kept across that call.
const std::vector<DeviceZone>& DeviceZones()
{
    auto& zones = HeldDeviceZones();
    if (!zones)
        zones = SystemDeviceZones();
    return *zones;
}

// Even an empty list counts as built, so DeviceZones does not ask the system afterwards.
void SetDeviceZones(std::vector<DeviceZone> zones) { HeldDeviceZones() = std::move(zones); }

// Ids are not stored but derived from each key name, the same way EncodeDeviceTimeZone does it.
// The first match wins.
int FindDeviceZone(std::uint32_t id)
{
    const auto& zones = DeviceZones();
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (TimeZoneIdOfKeyName(zones[i].keyName) == id)
            return static_cast<int>(i);
    return -1;
}
