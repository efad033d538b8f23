// ipsession.h — the bus session over TCP to the gateway: login, round-trip measurement, encrypted telegram lines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "buscommunication/ipdevice.h"
#include "buscommunication/jxtlines.h"
#include "buscommunication/jxtlogin.h"
#include "buscommunication/jxtsecuritymanager.h"
#include "buscommunication/sessionbase.h"


// The answer time the request queue adds to its waits: three times the slowest measured round
// trip (microseconds) in milliseconds, plus 500. Unmeasured slots (-1) do not count.
int AnswerTimeoutOfRoundTrips(std::span<const std::int32_t> roundTripsUs);

class IpSession final : public SessionBase {
public:
    static constexpr int kRoundTrips = 10;
    static constexpr int kPingEveryMs = 10000;
    static constexpr int kSilenceLimitMs = 15000;
    // The whole login, measurement included, ends within this; else it fails like a silent one.
    static constexpr int kLoginLimitMs = 15000;
    // The gateway answers every step of the login at once: a login it leaves without a byte
    // this long is given up, so the next attempt reaches a gateway that answers again.
    static constexpr int kLoginAnswerLimitMs = 2000;
    static constexpr int kSecureSendPauseMs = 60;
    // The login's measurement telegrams go out this far apart on the session's clock.
    static constexpr int kMeasurementEveryMs = 100;
    static constexpr std::size_t kMaxLoginTextLength = 32;

    IpSession() = default;
    ~IpSession() override = default;

    // Login name and password are cut to 32 characters. The security password goes to the
    // security manager only; false when it refuses it (7 characters or fewer).
    void SetLogin(std::string_view user, std::string_view password);
    bool SetSecurityPassword(std::string_view text) { return security_.SetPassword(text); }

    bool Connect() override;
    // The measured round trips and the telegram count go on from the lost connection.
    void CarryOverLink(const SessionBase& lost) override;
    bool KeepAlive() override;
    int GetAnswerTimeout() override { return AnswerTimeoutOfRoundTrips(roundTrips_); }
    IoDevice& GetDevice() override { return device_; }
    bool IsConnected() override;
    bool IsLocalConnection() override { return false; }
    void ReceiveLoop() override;
    bool SendTelegram(const Telegram& telegram, int length) override;

    bool SendPing();
    IpDevice& Transport() { return device_; }
    bool IsSecure() const { return secureMode_; }

private:
    // Opens a connection and starts its login dialogue afresh; false when the connect failed.
    bool OpenForLogin(std::optional<JxtLogin>& login);
    // How long a login step may go unanswered before a reconnection tries a new connection:
    // the link's answer time once its round trips are known.
    int StepAnswerLimitMs() const;
    void HandleLoginLine(JxtLogin& login, std::string_view line, bool& result);
    void StartMeasurementOrSkip();
    void SendMeasurement();
    // The gateway returned too few of the measurement telegrams: the user is told, the link is lost.
    void GiveUpMeasurement();
    void TakeMeasurementEcho(std::string_view text);
    void HandleOnlineLine(std::string_view line);
    void HandleTelegramLine(std::string_view text);
    bool WriteText(std::string_view text);
    // A line that cannot fit the buffer can never end: the connection is given up.
    bool ReportLineTooLong();

    IpDevice device_;
    std::array<std::int32_t, kRoundTrips> roundTrips_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int64_t lastMeasurementMs_ = 0;   // the session's clock: when the next one is due
    std::int64_t lastMeasurementUs_ = 0;   // the monotonic clock: the round trip's start
    std::int32_t telegramCounter_ = 0;
    std::string user_;
    std::string password_;
    JXTSecurityManager security_;
    bool secureMode_ = false;
    JxtLineBuffer lines_;
};
