// devicetimezonetests.cpp — the twelve bytes a device keeps for a time zone, from the system's annual rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "common/devicetimezone.h"

namespace {

const DeviceZone* FindDeviceZoneByKey(const std::string& keyName)
{
    const auto& zones = DeviceZones();
    const auto it = std::ranges::find(zones, keyName, &DeviceZone::keyName);
    return it == zones.end() ? nullptr : &*it;
}

}  // namespace

// Bias and rules as the system gives them: last-week, first-week and second-week rules in both
// hemispheres, and a zone without summer time.
TEST(DeviceTimeZone, SystemRulesGiveTheDeviceBytes)
{
    struct Case {
        const char* keyName;
        std::array<std::uint8_t, 8> bytes;
    };
    const Case cases[] = {
        {"W. Europe Standard Time", {0xFC, 0xFC, 0x22, 0x00, 0x02, 0x29, 0x00, 0x03}},
        {"Pacific Standard Time", {0x20, 0xFC, 0x12, 0x10, 0x02, 0x1A, 0x08, 0x02}},
        {"AUS Eastern Standard Time", {0xD8, 0xFC, 0x19, 0x08, 0x02, 0x13, 0x08, 0x03}},
        {"Tokyo Standard Time", {0xDC, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const DeviceZone* zone = FindDeviceZoneByKey(c.keyName);
        ASSERT_NE(zone, nullptr) << c.keyName;
        const auto bytes = EncodeDeviceTimeZone(*zone);
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), bytes.begin())) << c.keyName;
    }
    const auto berlin = EncodeDeviceTimeZone(*FindDeviceZoneByKey("W. Europe Standard Time"));
    EXPECT_EQ(berlin[8], 0x00);   // the id 0x0AA2BB00, low byte first
    EXPECT_EQ(berlin[9], 0xBB);
    EXPECT_EQ(berlin[10], 0xA2);
    EXPECT_EQ(berlin[11], 0x0A);
}

TEST(DeviceTimeZone, FoundByIdAtItsOwnPosition)
{
    const auto& zones = DeviceZones();
    ASSERT_GT(zones.size(), 2u);
    EXPECT_EQ(FindDeviceZone(0x0AA2BB00u), static_cast<int>(FindDeviceZoneByKey("W. Europe Standard Time") - zones.data()));
    EXPECT_EQ(FindDeviceZone(0x12345678u), -1);
}
