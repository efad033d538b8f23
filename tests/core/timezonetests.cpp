// timezonetests.cpp — the zone list under Windows key names, display names and stored zone ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/timezones.h"

namespace {

// Returns a pointer into the list, or null when no zone has this key, so callers assert before
// they use it.
const TimeZoneInfo* FindZone(const std::string& keyName)
{
    const auto& zones = GetTimeZones();
    const auto it = std::ranges::find(zones, keyName, &TimeZoneInfo::keyName);
    return it == zones.end() ? nullptr : &*it;
}

}  // namespace

// The ids differ from the plain CRC-32 of the same bytes, so an ordinary CRC function cannot stand
// in for this one without changing them.
TEST(TimeZones, IdIsTheSignKeepingChecksum)
{
    // Reference values; the plain CRC-32 of the same bytes is given beside them.
    EXPECT_EQ(TimeZoneIdOfKeyName("W. Europe Standard Time"), 0x0AA2BB00u);  // CRC-32 0xC4B3BD0A
    EXPECT_EQ(TimeZoneIdOfKeyName("UTC"), 0xCC9C51D4u);                      // CRC-32 0x72BABCD4
    EXPECT_EQ(TimeZoneIdOfKeyName("GMT Standard Time"), 0xF5CADCB7u);
    EXPECT_EQ(TimeZoneIdOfKeyName(""), 0u);
}

TEST(TimeZones, ListHoldsWindowsKeysWithNamesAndIds)
{
    const TimeZoneInfo* berlin = FindZone("W. Europe Standard Time");
    ASSERT_NE(berlin, nullptr);
    EXPECT_EQ(berlin->zoneId, "Europe/Berlin");
    EXPECT_EQ(berlin->id, 0x0AA2BB00u);
    EXPECT_TRUE(berlin->displayName.starts_with("(UTC+01:00) ")) << berlin->displayName;
    // The prefix with its blank is 12 characters long, so a longer text proves that a name follows
    // it.
    EXPECT_GT(berlin->displayName.size(), 12u);

    const TimeZoneInfo* pacific = FindZone("Pacific Standard Time");
    ASSERT_NE(pacific, nullptr);
    EXPECT_TRUE(pacific->displayName.starts_with("(UTC-08:00) ")) << pacific->displayName;
    const TimeZoneInfo* india = FindZone("India Standard Time");
    ASSERT_NE(india, nullptr);
    EXPECT_TRUE(india->displayName.starts_with("(UTC+05:30) ")) << india->displayName;

    const auto& zones = GetTimeZones();
    // Zone numbers in the tests below are positions in this list, so its order decides which zone
    // a number means.
    EXPECT_TRUE(std::ranges::is_sorted(zones, {}, &TimeZoneInfo::keyName));
    EXPECT_TRUE(std::ranges::none_of(zones, [](const TimeZoneInfo& z) { return z.displayName.empty(); }));
}

// Numbers count from 0 here, so the size of the list is the first one without a zone. Numbers out
// of range give an empty result.
TEST(TimeZones, DisplayNameByNumber)
{
    const auto& zones = GetTimeZones();
    ASSERT_FALSE(zones.empty());
    EXPECT_EQ(GetTimeZoneDisplayName(0), zones.front().displayName);
    EXPECT_FALSE(GetTimeZoneDisplayName(static_cast<int>(zones.size())));
    EXPECT_FALSE(GetTimeZoneDisplayName(-1));
}

// Unlike GetTimeZoneDisplayName, this counts from 1, so 1 is taken off before indexing. An unknown
// id gives -1.
TEST(TimeZones, FindById)
{
    std::string name;
    const int number = FindTimeZoneById(0x0AA2BB00u, name);
    ASSERT_GE(number, 1);
    const TimeZoneInfo& zone = GetTimeZones()[static_cast<std::size_t>(number - 1)];
    EXPECT_EQ(zone.keyName, "W. Europe Standard Time");
    EXPECT_EQ(name, zone.displayName);

    // A miss must clear the caller's text, so that no earlier name stays behind.
    name = "left over";
    EXPECT_EQ(FindTimeZoneById(0x12345678u, name), -1);
    EXPECT_EQ(name, "");
}
