// timezones.h — the system's time zones under their Windows key names, with display names and 32-bit ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TimeZoneInfo {
    std::string keyName;      // Windows key name, for example "W. Europe Standard Time"
    std::string zoneId;       // the tz database zone that stands for it, for example "Europe/Berlin"
    std::string displayName;  // "(UTC+01:00) " and the zone's name and city in the user's language
    std::uint32_t id = 0;     // TimeZoneIdOfKeyName(keyName), stored in devices and projects
};

// Every Windows zone that ICU maps to a zone of the system tz database, sorted by key name;
// built once on first use.
const std::vector<TimeZoneInfo>& GetTimeZones();

// The id devices store for a zone: over the key name in UTF-16 little endian, a CRC-32 whose
// shift copies the sign bit. Ids already stored depend on this, so it is not the plain CRC-32.
std::uint32_t TimeZoneIdOfKeyName(std::string_view keyName);

// Display name of zone number index; none past the end of the list.
std::optional<std::string> GetTimeZoneDisplayName(int index);

// Number of the zone with that id plus 1, and its display name; -1 and an empty name when
// no zone has it.
int FindTimeZoneById(std::uint32_t id, std::string& displayName);
