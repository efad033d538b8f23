// buslinkfixture.h — tests that go online over a real transport: a fresh bus side before each, no session after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/queuepump.h"
#include "tests/support/recordinguitimer.h"

// The program's own bus id in these tests.
inline constexpr std::uint8_t kLinkOwnId = 1;

// Reconnection timers are recorded, never fired: a lost link stays lost until the test connects
// again or fires the timer.
class BusLinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Goes online through the adapter `adapter` (empty: the one the session picks) among the
    // adapter links in the folder `links`.
    void ConnectOverCoupler(const std::filesystem::path& links, const std::string& adapter);
    // Goes online to the gateway on the loopback port with the test login and security password,
    // and waits, bounded, until the login is over. The login measures the round trip with
    // telegrams one spacing apart on the link's clock, so the wait moves the clock on. The
    // session empties the request mailbox just after the login: a test that posts requests
    // waits until the session is online (`EventuallyOnline`).
    void ConnectOverGateway(int port, const std::string& password = "bus-pass");
    // The same links for the sessions the next ConnectBus calls make, without connecting.
    void UseCoupler(const std::filesystem::path& links, const std::string& adapter);
    void UseGateway(int port, const std::string& password = "bus-pass");

    // Connects with `connect`, waits until online and disconnects, `cycles` times after a first
    // round: the process then holds as many descriptors and threads as after that first one.
    void ExpectConnectCyclesLeaveTheProcessAsItWas(int cycles, const std::function<void()>& connect);

    // Moves the link's clock past a wait of `waitMs` and waits, bounded, for `done`; up to
    // `moves` times. Bytes or a line the peer sent before it fell silent may reach the session
    // only after the clock moved, and the session's wait then starts anew.
    bool AdvancePastWaitUntil(int waitMs, const std::function<bool()>& done, int moves = 3);

    // The link's clock; it stands still unless a test moves it, so no keep-alive mixes in.
    FakeClock clock;
    RecordingUiTimer timer;

private:
    // Moves the link's clock on, one measurement spacing a look, while the session starts and
    // logs in; false when the login has not ended within the bounded wait.
    bool EventuallyPastLogin();
};
