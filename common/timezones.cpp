// timezones.cpp — the system's time zones under their Windows key names, from ICU's Windows zone mapping.
#include "common/timezones.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/tznames.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

#include "common/logging.h"
#include "common/textencoding.h"

namespace {

// Builds one list that pairs Windows zone names with tz database zones, then answers lookups from
// it. ZonesByWindowsKey groups ICU's zones by Windows key name, and BuildTimeZones takes from each
// group the first zone that exists in the system's folder, adding its display name and id.
// GetTimeZones keeps the finished list; one lookup goes by position, the other by id.
std::string ToUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::filesystem::path SystemZoneFolder()
{
    // An empty TZDIR counts as unset, so both cases use the default folder.
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

// Windows key name -> tz database zones ICU maps to it, ICU's own choice of zone first.
std::map<std::string, std::vector<icu::UnicodeString>> ZonesByWindowsKey()
{
    std::map<std::string, std::vector<icu::UnicodeString>> zones;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UEnumeration, decltype(&uenum_close)> all(ucal_openTimeZones(&status), uenum_close);
    if (U_FAILURE(status)) {
        FILE_LOG->error("OpenTimeZones {}", u_errorName(status));
        return zones;
    }
    std::array<UChar, 128> key{};
    int32_t length = 0;
    while (const UChar* zone = uenum_unext(all.get(), &length, &status)) {
        // Each mapping gets its own status: a failure left in the enumeration's status would make
        // uenum_unext return null and end the loop early. A key length of 0 means the zone has no
        // Windows name.
        UErrorCode mapStatus = U_ZERO_ERROR;
        const int32_t keyLength = ucal_getWindowsTimeZoneID(zone, length, key.data(), key.size(), &mapStatus);
        if (U_SUCCESS(mapStatus) && keyLength > 0)
            zones[ToUtf8(icu::UnicodeString(key.data(), keyLength))].emplace_back(zone, length);
    }
    for (auto& [keyName, ids] : zones) {
        UErrorCode mapStatus = U_ZERO_ERROR;
        const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(keyName);
        std::array<UChar, 128> preferred{};
        // Without a region ICU gives its default zone for the key. Putting it first makes it the
        // preferred candidate; it may then stand in the list twice, which does no harm because
        // only the first existing zone is used.
        const int32_t preferredLength = ucal_getTimeZoneIDForWindowsID(
            wide.getBuffer(), wide.length(), nullptr, preferred.data(), preferred.size(), &mapStatus);
        if (U_SUCCESS(mapStatus) && preferredLength > 0)
            ids.insert(ids.begin(), icu::UnicodeString(preferred.data(), preferredLength));
    }
    return zones;
}

// "(UTC+01:00) Central European Time (Berlin)"; zones without a city ("Etc/GMT+12") show only the name.
std::string BuildDisplayName(const icu::UnicodeString& zoneId, const icu::Locale& locale,
                             const icu::TimeZoneNames* names)
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(zoneId));
    // The raw offset is in milliseconds and leaves out daylight saving time. The sign is split off
    // so it appears once: -12600000 ms gives -210 minutes, magnitude 210, and so "-03:30".
    const int offsetMinutes = zone->getRawOffset() / 60000;
    const int magnitude = std::abs(offsetMinutes);
    std::string text = fmt::format("(UTC{}{:02d}:{:02d}) ", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                                   magnitude % 60);
    icu::UnicodeString name;
    zone->getDisplayName(false, icu::TimeZone::LONG_GENERIC, locale, name);
    text += ToUtf8(name);
    icu::UnicodeString city;
    if (names)
        names->getExemplarLocationName(zoneId, city);
    if (!city.isBogus() && !city.isEmpty())
        text += fmt::format(" ({})", ToUtf8(city));
    return text;
}

std::vector<TimeZoneInfo> BuildTimeZones()
{
    const std::filesystem::path systemZones = SystemZoneFolder();
    const icu::Locale locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::TimeZoneNames> names(icu::TimeZoneNames::createInstance(locale, status));
    std::vector<TimeZoneInfo> list;
    for (const auto& [keyName, ids] : ZonesByWindowsKey()) {
        for (const icu::UnicodeString& id : ids) {
            const std::string zoneId = ToUtf8(id);
            std::error_code ec;
            // The error_code form throws nothing: a path that can't be checked counts as missing,
            // and the next candidate gets its turn.
            if (!std::filesystem::exists(systemZones / zoneId, ec))
                continue;                       // not in this system's tz database: try the next zone
            list.push_back({keyName, zoneId, BuildDisplayName(id, locale, U_SUCCESS(status) ? names.get() : nullptr),
                            TimeZoneIdOfKeyName(keyName)});
            // One entry per key name. A key with no existing candidate adds none, and the map's
            // order leaves the list sorted by key name.
            break;
        }
    }
    if (list.empty())
        FILE_LOG->warn("NoTimeZones {}", systemZones.string());
    return list;
}

// Effect of eight shift steps on each byte value, lowest bit first, worked out at compile time.
// Entry 128 shifts down to 1 in seven steps, and the eighth turns it into 0xEDB88320.
constexpr std::array<std::uint32_t, 256> kCrc32Table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

}  // namespace

const std::vector<TimeZoneInfo>& GetTimeZones()
{
    // Built on the first call by one thread while others wait, then unchanged, so references into
    // the list stay valid.
    static const std::vector<TimeZoneInfo> zones = BuildTimeZones();
    return zones;
}

std::uint32_t TimeZoneIdOfKeyName(std::string_view keyName)
{
    std::int32_t c = -1;
    // With a negative c the shift fills the top byte with ones: -1 stays -1, where an unsigned
    // shift would give 0x00FFFFFF.
    const auto step = [&c](std::uint8_t byte) {
        // The shift keeps the sign: ids stored in devices were made this way.
        c = (c >> 8) ^ static_cast<std::int32_t>(kCrc32Table[static_cast<std::uint8_t>(c ^ byte)]);
    };
    // Low byte first, then high byte: "W" feeds 0x57 and then 0x00. Swapping the two steps would
    // change the ids.
    for (const char16_t unit : Utf8ToWide(keyName)) {
        step(static_cast<std::uint8_t>(unit & 0xFF));
        step(static_cast<std::uint8_t>(unit >> 8));
    }
    return ~static_cast<std::uint32_t>(c);
}

std::optional<std::string> GetTimeZoneDisplayName(int index)
{
    const auto& zones = GetTimeZones();
    if (index < 0 || static_cast<std::size_t>(index) >= zones.size())
        return std::nullopt;
    return zones[static_cast<std::size_t>(index)].displayName;
}

int FindTimeZoneById(std::uint32_t id, std::string& displayName)
{
    const auto& zones = GetTimeZones();
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (zones[i].id == id) {
            displayName = zones[i].displayName;
            // Counted from 1, so the first zone gives 1; subtract 1 before using the result as an
            // index for GetTimeZoneDisplayName.
            return static_cast<int>(i) + 1;
        }
    }
    displayName.clear();
    return -1;
}
