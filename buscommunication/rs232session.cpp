// rs232session.cpp — connecting the USB coupler, the fast-coupler switch, probes, sending and receiving frames.
#include "buscommunication/rs232session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

#include "buscommunication/linktrouble.h"
#include "buscommunication/requestqueue.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/logging.h"
#include "common/ownsender.h"
#include "common/settingsinifile.h"
#include "protocol/commandframe.h"
#include "protocol/telegramframe.h"

namespace {

constexpr int kLinkLost = 1027;
constexpr int kReadFailed = 1136;
constexpr int kWriteFailed = 1143;
// The switch telegram must leave at the old rate before the line changes: its 8 bytes take 8.3 ms
// at 9600 baud, and the adapter may still hold them in its own buffer behind a USB frame or two.
// The line changes once kSwitchDrain has passed and the telegram's echo is in, which shows it
// left; without an echo, after kSwitchDrainLimit.
constexpr auto kSwitchDrain = std::chrono::milliseconds(10);
constexpr auto kSwitchDrainLimit = std::chrono::milliseconds(50);
// While bytes keep arriving the adapter sends nothing; a bus that never falls silent gives up the
// telegram after this many attempts, 1 ms apart.
constexpr int kMaxSendAttempts = 500;
constexpr std::size_t kReadChunk = 256;
constexpr int kMaxReadsPerPass = 8;

}  // namespace

bool Rs232Session::Connect()
{
    bool listed = true;
    if (device_.Name().empty()) {
        // Only a coupler is taken without asking: another serial device must not receive telegrams.
        const std::vector<AdapterRow> rows = D2xxDevice::ListDevices();
        listed = !rows.empty() && NamesBusCoupler(rows.front().description);
        if (listed)
            device_.SetName(rows.front().description + " " + rows.front().serial);
    }
    if (listed)
        device_.Open();
    if (!listed || !device_.IsOpen()) {
        ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
        return false;
    }
    RequestQueue& queue = GlobalRequestQueue();
    if (device_.IsFastCoupler()) {
        SwitchToFastLine();
        queue.SetPerSegmentMode((device_.Flags() & D2xxDevice::kVhzCoupler) != 0);
        queue.SetSendPause(Settings().vhzDelay.load());
        interfaceId = 0;
    } else {
        queue.SetPerSegmentMode(false);
        queue.SetSendPause(0);
    }
    bool result = false;
    // A disconnect while connecting has changed the state: it stays, so the scans never start.
    if (SendKeepAliveProbe()) {
        linkUp = 1;
        ChangeState(SessionState::kConnect, SessionState::kSegmentBroadcast);
        result = true;
    } else {
        PostLinkTrouble(kError, kAdapterCategory, kLinkLost, 0);
        ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
    }
    linkTimer.StartAt(kSilenceLimitMs, Now());
    FILE_LOG->info("Connect {}: {}", device_.Name(), result);
    return result;
}

void Rs232Session::SwitchToFastLine()
{
    Telegram switchTelegram = CommandFrame(OwnSender(), 0, 0xFF, kLengthBits8, {0xFE, 0x01, 0x04});
    FinaliseTelegram(switchTelegram);
    const int before = std::max(device_.BytesToRead(), 0);
    const auto limit = std::chrono::steady_clock::now() + kSwitchDrainLimit;
    SendTelegram(switchTelegram, 8);
    std::this_thread::sleep_for(kSwitchDrain);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
    device_.WaitForBytesToRead(before + 8, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    // A failed switch is reported; the connect goes on and the probe shows whether the line works.
    device_.SetLineParameters(D2xxDevice::kBaud115200);
}

bool Rs232Session::SendKeepAliveProbe()
{
    Telegram probe = CommandFrame(OwnSender(), 0, OwnBusId(), kLengthBits6, {0x00});
    FinaliseTelegram(probe);
    const int written = device_.Send(std::span(probe.bytes).first(kMinTelegramLength));
    if (written == 6 || written == 0) {
        probeTimer.StartAt(kProbeAfterMs, Now());
        return true;
    }
    PostLinkTrouble(kError, kAdapterCategory, kLinkLost, 0);
    SetState(SessionState::kConnectionLost);
    return false;
}

bool Rs232Session::KeepAlive()
{
    const std::int64_t now = Now();
    if (linkTimer.IsExpiredAt(now)) {
        PostLinkTrouble(kError, kAdapterCategory, kLinkLost, 0);
        SetState(SessionState::kConnectionLost);
        linkTimer.StartAt(0, now);
        probeTimer.StartAt(0, now);
        return false;
    }
    if (probeTimer.IsExpiredAt(now))
        return SendKeepAliveProbe();
    return true;
}

bool Rs232Session::IsConnected()
{
    return (GetState() & SessionState::kConnectedStates) != 0 && device_.PollHandle() != -1;
}

bool Rs232Session::SendTelegram(const Telegram& telegram, int length)
{
    const auto bytes = std::span(telegram.bytes).first(static_cast<std::size_t>(length));
    int written = 0;
    for (int attempt = 0; attempt < kMaxSendAttempts; ++attempt) {
        written = device_.Send(bytes);
        if (written != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (written == length)
        return true;
    if (written < 0) {
        PostErrorMessage(kError, kAdapterCategory, kWriteFailed, 0);
        SetState(SessionState::kConnectionLost);
    }
    return false;
}

void Rs232Session::ReceiveLoop()
{
    device_.SetReadTimeoutMs(0);
    std::array<std::uint8_t, kReadChunk> chunk{};
    bool received = false;
    for (int pass = 0; pass < kMaxReadsPerPass; ++pass) {
        const int n = device_.Read(chunk);
        if (n < 0) {
            PostErrorMessage(kError, kAdapterCategory, kReadFailed, 0);
            SetState(SessionState::kConnectionLost);
            return;
        }
        if (n == 0)
            break;
        received = true;
        ProcessReceivedBytes(std::span(chunk).first(static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) < chunk.size())
            break;
    }
    const std::int64_t now = Now();
    if (!received) {
        if (receiveFill > 0 && now - lastByteMs_ > kQuietLineMs)
            DropStalledBytes();
        return;
    }
    lastByteMs_ = now;
    probeTimer.StartAt(kProbeAfterMs, now);
    linkTimer.StartAt(kSilenceLimitMs, now);
}
