// devicetimezone.h — the time zone as a device keeps it: bias, daylight bias, the two annual rules and the zone id.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// An annual transition as a date without a year. Month 0: the zone has no such transition.
struct ZoneTransition {
    int month = 0;       // 1..12
    int week = 0;        // 1..4, 5 for the last week; 0 for an absolute date
    int dayOfWeek = 0;   // 0 = Sunday, relative rules only
    int day = 0;         // day of the month, absolute dates only
    int hour = 0;        // local time before the transition
    int minute = 0;
};

struct DeviceZone {
    std::string keyName;        // the Windows key name the zone id is made of
    std::string displayName;
    int bias = 0;               // minutes: UTC = local time + bias
    int daylightBias = 0;       // minutes added to the bias in summer time; 0 without
    ZoneTransition standardDate;   // start of standard time
    ZoneTransition daylightDate;   // start of summer time
};

inline constexpr std::size_t kDeviceTimeZoneBytes = 12;

// Bytes 0-11: bias / 15, daylight bias / 15, the start of summer time and of standard time in
// three bytes each (all zero without summer time), then the zone id, low byte first.
std::array<std::uint8_t, kDeviceTimeZoneBytes> EncodeDeviceTimeZone(const DeviceZone& zone);

// The zones a device can be given, in the order of the system's zone list, with the rules in
// force now. Built on first use; tests put their own in place.
const std::vector<DeviceZone>& DeviceZones();
void SetDeviceZones(std::vector<DeviceZone> zones);
// The position of the zone with the id in DeviceZones(), -1 for none.
int FindDeviceZone(std::uint32_t id);
