// ptycoupler.h — a USB bus coupler behind a pseudo-terminal: echoes frames at the line rate set.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/couplerinterface.h"
#include "tests/sim/frameresponder.h"

// The adapter shows up in a folder of udev-like links that KIV_SERIAL_BY_ID names, so the
// program finds it as "<product> <serial>". The coupler reads the rate the program set on the
// line, records it with every chunk of bytes, and paces what it sends back at that rate: each
// frame comes back as its echo, then the responder's answers. The line carries one thing at a
// time. The fast couplers (TFZ2, VHZ) keep what the program sends while the line is busy: a frame
// that was already waiting goes on the line the moment the bytes before it have left, so the
// coupler thread's own slowness to look is not taken for time the program let pass. The plain
// coupler keeps nothing (a frame sent into a busy line would be lost on a real bus), so a frame
// goes on the line when the coupler thread takes it. It answers the interface query itself (from
// kSimCouplerId).
class PtyCoupler {
public:

    struct Chunk {
        std::vector<std::uint8_t> bytes;
        int baud = 0;   // the line rate when the bytes arrived
    };

    PtyCoupler(std::string product, std::string serial);
    ~PtyCoupler();
    PtyCoupler(const PtyCoupler&) = delete;
    PtyCoupler& operator=(const PtyCoupler&) = delete;

    const std::filesystem::path& LinkFolder() const { return folder_; }
    std::string AdapterName() const { return product_ + " " + serial_; }

    void SetResponder(FrameResponder responder);
    // The identity bytes the coupler reports to the id query (see AnswerInterfaceQuery).
    void SetInterfaceIdentity(std::vector<std::uint8_t> identity);
    // A silent coupler neither echoes nor answers.
    void SetSilent(bool silent) { silent_ = silent; }
    // Bytes to the program as if they came from the bus, paced like the rest.
    void Inject(std::span<const std::uint8_t> bytes);

    std::vector<Chunk> Received();
    // The frames received so far, byte 0 in normal bit order.
    std::vector<Telegram> Frames();
    void ClearReceived();
    // Wire bytes sent to the program so far.
    std::size_t BytesSent() const { return bytesSent_.load(); }
    int CurrentBaud() const;
    // A line slower than its rate: the bytes go back at this share (percent) of the rate set.
    void SetLineSpeedPercent(int percent) { speedPercent_ = std::clamp(percent, 1, 100); }
    // The rate the bytes really travel at.
    int LineBaud() const { return std::max(CurrentBaud() * speedPercent_.load() / 100, 1); }

private:
    using LineClock = std::chrono::steady_clock;

    void Loop();
    // `waitingSince`: when the first of these bytes was seen waiting, if the coupler saw them
    // while it was busy; the others were there by the read.
    void Take(std::span<const std::uint8_t> bytes, int baud, std::optional<LineClock::time_point> waitingSince);
    // Puts the bytes on the line from `start` on, or once the line is free when that is later.
    void SendPaced(std::span<const std::uint8_t> bytes, LineClock::time_point start);

    std::string product_;
    std::string serial_;
    std::filesystem::path folder_;
    int master_ = -1;
    int slave_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> speedPercent_{100};
    std::vector<std::uint8_t> identity_{std::begin(kSimCouplerIdentity), std::end(kSimCouplerIdentity)};   // guarded by mutex_
    std::atomic<std::size_t> bytesSent_{0};
    std::mutex mutex_;
    FrameResponder responder_;
    std::vector<Chunk> received_;
    std::vector<Telegram> frames_;
    std::vector<std::uint8_t> pending_;   // bytes not yet forming a frame
    std::vector<std::uint8_t> injected_;
    const bool keepsWaitingFrames_;
    // The coupler thread's own: when the line has carried its last byte, and when bytes from the
    // program were first seen waiting while it was busy (fast couplers only).
    LineClock::time_point lineFree_{};
    std::optional<LineClock::time_point> seenWaiting_;
    std::thread thread_;
};
