// rs232session.h — the bus session over the USB bus coupler: raw frames on a serial line.
#pragma once

#include "buscommunication/d2xxdevice.h"
#include "buscommunication/sessionbase.h"

// The coupler echoes every telegram on the bus, so silence means a dead link: a probe goes out
// after 5 s without a byte, and 6 s without one count as a lost connection.
class Rs232Session final : public SessionBase {
public:
    static constexpr int kProbeAfterMs = 5000;
    static constexpr int kSilenceLimitMs = 6000;
    // The bytes of one frame follow each other on the line; after this long without a byte, an
    // incomplete frame in the buffer will not complete.
    static constexpr int kQuietLineMs = 50;

    Rs232Session() = default;
    ~Rs232Session() override = default;

    bool Connect() override;
    bool KeepAlive() override;
    int GetAnswerTimeout() override { return 0; }
    IoDevice& GetDevice() override { return device_; }
    bool IsConnected() override;
    bool IsLocalConnection() override { return true; }
    void ReceiveLoop() override;
    bool SendTelegram(const Telegram& telegram, int length) override;

    D2xxDevice& Adapter() { return device_; }

private:
    // The keep-alive probe from and to the own id, written straight to the adapter.
    bool SendKeepAliveProbe();
    void SwitchToFastLine();

    D2xxDevice device_;
    std::int64_t lastByteMs_ = 0;
};
