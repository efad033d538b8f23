// buslinkfixture.h — tests that go online over a real transport: a fresh bus side before each, no session after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

// The program's own bus id in these tests.
inline constexpr std::uint8_t kLinkOwnId = 1;

// Reconnection timers are not armed: a lost link stays lost until the test connects again.
class BusLinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
