// ipsession.cpp — the gateway session: login dialogue, round-trip measurement, pings and telegram lines.
#include "buscommunication/ipsession.h"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <optional>
#include <thread>

#include "buscommunication/jxtlogin.h"
#include "buscommunication/linktrouble.h"
#include "buscommunication/requestqueue.h"
#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/ownsender.h"
#include "common/settingsinifile.h"
#include "platform/localtime.h"
#include "protocol/commandframe.h"
#include "protocol/monitorrecord.h"
#include "protocol/telegramframe.h"

namespace {

constexpr int kLoginReadTimeoutMs = 10;
// Between the connects a reconnection's attempt makes while the gateway refuses them.
constexpr int kLoginRetryPauseMs = 100;
constexpr std::int32_t kMaxMeasurementTelegrams = 100;
constexpr int kInvalidLineHoldMs = 1000;
constexpr int kCouplerDisconnected = 213;
constexpr int kCouplerConnected = 214;
constexpr int kLineTooLong = 1028;
constexpr int kLoginSilent = 1039;
constexpr int kGatewaySilent = 1041;
constexpr int kNoRoundTrip = 1043;

std::int64_t MicrosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The measurement telegram comes from an id no station uses while the program is id 1.
std::uint8_t MeasurementSourceId()
{
    return OwnBusId() == 1 ? 3 : 1;
}

}  // namespace

int AnswerTimeoutOfRoundTrips(std::span<const std::int32_t> roundTripsUs)
{
    std::int64_t slowest = 0;
    for (const std::int32_t us : roundTripsUs)
        if (us >= 0)
            slowest = std::max<std::int64_t>(slowest, us);
    return static_cast<int>(slowest * 3 / 1000 + 500);
}

void IpSession::SetLogin(std::string_view user, std::string_view password)
{
    user_ = std::string(user.substr(0, std::min(user.size(), kMaxLoginTextLength)));
    password_ = std::string(password.substr(0, std::min(password.size(), kMaxLoginTextLength)));
}

bool IpSession::WriteText(std::string_view text)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return device_.Send(bytes) == static_cast<int>(bytes.size());
}

bool IpSession::ReportLineTooLong()
{
    PostErrorMessage(kError, kConnectionCategory, kLineTooLong, static_cast<int>(JxtLineBuffer::kCapacity));
    device_.Close();
    SetState(SessionState::kConnectionLost);
    return false;
}

// ---- Login

bool IpSession::Connect()
{
    bool result = false;
    std::optional<JxtLogin> login;
    const std::int64_t attemptStartMs = Now();
    // A reconnection keeps trying for a while within its attempt: a gateway that listens or
    // answers again is reached at once, not after the pause before the next attempt.
    const auto mayTryAgain = [&] { return IsReconnection() && Now() - attemptStartMs < kLoginAnswerLimitMs; };
    if (!OpenForLogin(login) && !mayTryAgain()) {
        ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
        return false;
    }
    // A gateway that falls silent during the login must not hold the session in it for ever,
    // nor one that keeps talking without ever finishing it.
    linkTimer.StartAt(kLoginAnswerLimitMs, Now());
    TimeoutTimer loginLimit;
    loginLimit.StartAt(kLoginLimitMs, Now());
    const auto giveUp = [&] {
        // Silent while measuring: the gateway logged in but returns no measurement telegram.
        if (login && login->Step() == JxtLogin::kMeasuring) {
            GiveUpMeasurement();
            return;
        }
        PostLinkTrouble(kError, kConnectionCategory, kLoginSilent, login ? login->Step() : 0);
        ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
    };
    std::int64_t lastByteMs = Now();
    std::int64_t nextOpenMs = Now() + kLoginRetryPauseMs;
    while (GetState() == SessionState::kConnect) {
        if (loginLimit.IsExpiredAt(Now())) {
            giveUp();
            break;
        }
        if (!device_.IsOpen()) {
            if (!mayTryAgain()) {
                ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kLoginReadTimeoutMs));
            if (Now() >= nextOpenMs && !OpenForLogin(login))
                nextOpenMs = Now() + kLoginRetryPauseMs;
            lastByteMs = Now();
            continue;
        }
        const std::span<std::uint8_t> room = lines_.FreeSpace();
        if (room.empty()) {
            ReportLineTooLong();
            break;
        }
        const int n = device_.Read(room);
        if (n < 0) {
            device_.Close();
            if (mayTryAgain()) {
                nextOpenMs = Now() + kLoginRetryPauseMs;
                continue;
            }
            ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
            probeTimer.StartAt(0, Now());
            linkTimer.StartAt(0, Now());
            break;
        }
        if (n == 0) {
            // Looked at only when nothing waits: what came counts, however late this thread looks.
            if (linkTimer.IsExpiredAt(Now())) {
                giveUp();
                break;
            }
            if (IsReconnection() && login->Step() < JxtLogin::kMeasuring && Now() - lastByteMs >= StepAnswerLimitMs()) {
                // A step left unanswered on this connection is not answered later, even by a
                // gateway that answers again: a new connection finds out sooner.
                if (!mayTryAgain()) {
                    giveUp();
                    break;
                }
                device_.Close();
                nextOpenMs = Now();
                continue;
            }
            if (login->Step() == JxtLogin::kMeasuring && Now() - lastMeasurementMs_ > kMeasurementEveryMs) {
                SendMeasurement();
                if (telegramCounter_ > kMaxMeasurementTelegrams)
                    GiveUpMeasurement();
            }
            continue;
        }
        lines_.Commit(static_cast<std::size_t>(n));
        linkTimer.StartAt(kLoginAnswerLimitMs, Now());
        lastByteMs = Now();
        std::string_view line;
        while (GetState() == SessionState::kConnect && lines_.NextLine(line))
            HandleLoginLine(*login, line, result);
    }
    // Online the gateway may stay quiet between its pings.
    if (result)
        linkTimer.StartAt(kSilenceLimitMs, Now());
    FILE_LOG->info("Login ended with state 0x{:x}, secure {}", GetState(), secureMode_);
    return result;
}

bool IpSession::OpenForLogin(std::optional<JxtLogin>& login)
{
    lines_.Clear();
    if (!device_.Open())
        return false;
    device_.SetReadTimeoutMs(kLoginReadTimeoutMs);
    login.emplace(security_, user_, password_);
    return true;
}

int IpSession::StepAnswerLimitMs() const
{
    if (std::ranges::any_of(roundTrips_, [](std::int32_t us) { return us < 0; }))
        return kLoginAnswerLimitMs;
    return std::min(AnswerTimeoutOfRoundTrips(roundTrips_), kLoginAnswerLimitMs);
}

void IpSession::CarryOverLink(const SessionBase& lost)
{
    if (const auto* gateway = dynamic_cast<const IpSession*>(&lost)) {
        roundTrips_ = gateway->roundTrips_;
        telegramCounter_ = gateway->telegramCounter_;
    }
}

void IpSession::HandleLoginLine(JxtLogin& login, std::string_view line, bool& result)
{
    const LoginReply reply = login.HandleLine(line);
    if (reply.couplerConnected)
        linkUp = 1;
    if (!reply.text.empty() && !WriteText(reply.text)) {
        ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
        return;
    }
    switch (reply.outcome) {
    case LoginOutcome::LoggedIn:
        if (!SendPing())
            ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
        break;
    case LoginOutcome::Lost:
        ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
        break;
    case LoginOutcome::Stop:
        ChangeState(SessionState::kConnect, SessionState::kStop);
        break;
    case LoginOutcome::NativeMode:
        secureMode_ = true;
        result = true;
        GlobalRequestQueue().SetSendPause(kSecureSendPauseMs);
        // The session base asks the coupler behind the gateway for its id at the segment scan.
        interfaceId = 0;
        StartMeasurementOrSkip();
        break;
    case LoginOutcome::Measure:
        TakeMeasurementEcho(line.substr(1));
        break;
    case LoginOutcome::Continue:
        break;
    }
    if (login.Step() != JxtLogin::kMeasuring || reply.outcome == LoginOutcome::NativeMode)
        return;
    if (std::ranges::none_of(roundTrips_, [](std::int32_t us) { return us < 0; }))
        ChangeState(SessionState::kConnect, SessionState::kSegmentBroadcast);
    else if (telegramCounter_ > kMaxMeasurementTelegrams)
        GiveUpMeasurement();
}

void IpSession::GiveUpMeasurement()
{
    PostLinkTrouble(kError, kConnectionCategory, kNoRoundTrip, 0);
    ChangeState(SessionState::kConnect, SessionState::kConnectionLost);
}

void IpSession::StartMeasurementOrSkip()
{
    if (const int delay = Settings().vrtkDelay.load(); delay != 0)
        roundTrips_.fill(delay);
    // Round trips given or kept from the lost connection of a reconnection are not measured again.
    if (std::ranges::none_of(roundTrips_, [](std::int32_t us) { return us < 0; })) {
        ChangeState(SessionState::kConnect, SessionState::kSegmentBroadcast);
        return;
    }
    lastMeasurementMs_ = Now();
}

void IpSession::SendMeasurement()
{
    Telegram telegram = CommandFrame(OwnSenderAs(MeasurementSourceId()), 0, OwnBusId(), kLengthBits6, {0x00});
    FinaliseTelegram(telegram);
    if (!SendTelegram(telegram, kMinTelegramLength))
        return;
    ++telegramCounter_;
    lastMeasurementMs_ = Now();
    lastMeasurementUs_ = MicrosecondsNow();
}

void IpSession::TakeMeasurementEcho(std::string_view text)
{
    Telegram telegram;
    const int count = DecodeTelegramLine(text, security_, telegram);
    int length = 0;
    if (count == 0 || !ValidateTelegram(std::span(telegram.bytes).first(static_cast<std::size_t>(count)), length))
        return;
    if (!FilterReceived(telegram) || telegram.bytes[5] != 0 || telegram.bytes[0] != MeasurementSourceId())
        return;
    const auto slot = std::ranges::find(roundTrips_, -1);
    if (slot != roundTrips_.end())
        *slot = static_cast<std::int32_t>(std::min<std::int64_t>(MicrosecondsNow() - lastMeasurementUs_, INT32_MAX));
}

// ---- Online

bool IpSession::SendPing()
{
    const std::string line = fmt::format("^ping{}\n", telegramCounter_);
    if (!WriteText(line)) {
        SetState(SessionState::kConnectionLost);
        return false;
    }
    ++telegramCounter_;
    // Only received bytes restart the silence watchdog: a ping that went out shows nothing of
    // the gateway, and restarting it here would keep a silent gateway connected for ever.
    probeTimer.StartAt(kPingEveryMs, Now());
    return true;
}

bool IpSession::KeepAlive()
{
    const std::int64_t now = Now();
    if (linkTimer.IsExpiredAt(now)) {
        // Reported here: the login time-outs of the reconnection that follows do not say why.
        PostLinkTrouble(kError, kConnectionCategory, kGatewaySilent, 0);
        SetState(SessionState::kConnectionLost);
        linkTimer.StartAt(0, now);   // once per loss; the next connect starts it again
        return false;
    }
    if (probeTimer.IsExpiredAt(now))
        return SendPing();
    return true;
}

bool IpSession::IsConnected()
{
    return (GetState() & SessionState::kConnectedStates) != 0 && device_.IsOpen() && linkUp.load() != 0;
}

bool IpSession::SendTelegram(const Telegram& telegram, int length)
{
    // Without the encrypted mode nothing is sent: telegrams never travel in clear.
    if (!secureMode_)
        return false;
    const std::string line = EncodeTelegramLine(std::span(telegram.bytes).first(static_cast<std::size_t>(length)), security_);
    return !line.empty() && WriteText(line);
}

void IpSession::ReceiveLoop()
{
    device_.SetReadTimeoutMs(0);
    const std::span<std::uint8_t> room = lines_.FreeSpace();
    if (room.empty()) {
        ReportLineTooLong();
        return;
    }
    const int n = device_.Read(room);
    if (n < 0) {
        SetState(SessionState::kConnectionLost);
        return;
    }
    if (n == 0)
        return;
    lines_.Commit(static_cast<std::size_t>(n));
    std::string_view line;
    while (lines_.NextLine(line))
        HandleOnlineLine(line);
    linkTimer.StartAt(kSilenceLimitMs, Now());
}

void IpSession::HandleOnlineLine(std::string_view line)
{
    if (line.empty())
        return;
    if (line.front() == '#') {
        if (secureMode_)
            HandleTelegramLine(line.substr(1));
        return;
    }
    if (line.front() != '$' && line.front() != '(')
        return;
    if (line.find("$io:#KIV:disconnected") != std::string_view::npos) {
        linkUp = 0;
        PostErrorMessage(kInformation, kSessionCategory, kCouplerDisconnected, 0);
    } else if (line.find("$io:#KIV:connected") != std::string_view::npos) {
        linkUp = 1;
        PostErrorMessage(kInformation, kSessionCategory, kCouplerConnected, 0);
    }
}

void IpSession::HandleTelegramLine(std::string_view text)
{
    Telegram telegram;
    const int count = DecodeTelegramLine(text, security_, telegram);
    if (count == 0)
        return;
    int length = 0;
    if (ValidateTelegram(std::span(telegram.bytes).first(static_cast<std::size_t>(count)), length)) {
        DispatchFrame(telegram);
        return;
    }
    // What the gateway passed on is no frame: shown as raw bytes, and sending pauses while the
    // line may be disturbed.
    MonitorRecord record;
    record.time = GetLocalTime();
    record.telegram.bytes[1] = 0xFF;
    record.telegram.bytes[2] = static_cast<std::uint8_t>(TelegramLengthOfHeader(telegram.bytes[1]));
    std::copy_n(telegram.bytes.begin(), std::min(count, 14), record.telegram.bytes.begin() + 6);
    BusMoniMailbox.PushOrCount(record);
    GlobalRequestQueue().HoldSending(kInvalidLineHoldMs);
}
