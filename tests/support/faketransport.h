// faketransport.h — a scripted byte link and a session on it, for the session thread's tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "buscommunication/iodevice.h"
#include "buscommunication/sessionbase.h"
#include "protocol/telegram.h"

// Connect results come from a script (empty script: success); writes are captured and, when
// echoing, come back as received bytes like on the bus; tests inject further bytes.
class FakeTransport : public IoDevice {
public:
    FakeTransport();
    ~FakeTransport() override;

    // ---- Script
    void ScriptConnects(std::initializer_list<bool> results);
    void SetEcho(bool on) { echo_ = on; }
    void FailWrites(bool on) { failWrites_ = on; }
    void Inject(std::span<const std::uint8_t> bytes);
    void InjectTelegram(const Telegram& wireForm);
    // Telegrams written so far, as written (wire form).
    std::vector<Telegram> Written();
    void ClearWritten();
    int ConnectAttempts() const { return connectAttempts_.load(); }
    // Called with every written telegram (wire form) on the writing thread, after its echo; it
    // answers as the bus would, by injecting bytes or changing the model.
    void SetResponder(std::function<void(const Telegram&)> responder);

    // ---- What the session calls
    bool Open();
    void Close() override;
    bool IsOpen() const override { return open_.load(); }
    bool Write(std::span<const std::uint8_t> bytes) override;
    int Read(std::span<std::uint8_t> bytes) override;
    int PollHandle() const override;

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    std::atomic<bool> open_{false};
    std::atomic<bool> echo_{false};
    std::atomic<bool> failWrites_{false};
    std::atomic<int> connectAttempts_{0};
    std::mutex mutex_;
    std::deque<bool> connectScript_;
    std::vector<Telegram> written_;
    std::function<void(const Telegram&)> responder_;
};

// A USB-like session on a FakeTransport; the transport is shared, so a test keeps scripting
// it while sessions come and go.
class ScriptedSession : public SessionBase {
public:
    explicit ScriptedSession(std::shared_ptr<FakeTransport> transport) : transport_(std::move(transport)) {}
    ~ScriptedSession() override = default;

    bool Connect() override;
    void Disconnect() override;
    int GetAnswerTimeout() override { return 0; }
    IoDevice& GetDevice() override { return *transport_; }
    bool IsConnected() override;
    bool IsLocalConnection() override { return local_.load(); }
    void ReceiveLoop() override;
    bool SendTelegram(const Telegram& telegram, int length) override;

    // Tests drive these without a running thread.
    void SetLinkUp(bool up) { linkUp = up ? 1 : 0; }
    void SetProbePending(bool on) { probePending = on ? 1 : 0; }
    bool ProbePending() const { return probePending.load() != 0; }
    void QueryInterface() { SendInterfaceQuery(); }
    void Feed(std::span<const std::uint8_t> bytes) { ProcessReceivedBytes(bytes); }
    // The gateway's kind of link, where the scans ask more often.
    void SetLocal(bool local) { local_ = local; }
    // The scans, for tests that run one on their own thread.
    using SessionBase::ModuleBroadcast;
    using SessionBase::ModuleRead;
    using SessionBase::SearchSegmentModules;
    using SessionBase::SegmentBroadcast;

private:
    std::shared_ptr<FakeTransport> transport_;
    std::atomic<bool> local_{true};
};
