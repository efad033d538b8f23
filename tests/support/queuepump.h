// queuepump.h — a clock tests move by hand and a scripted session that empties a request queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "buscommunication/requestqueue.h"
#include "protocol/telegram.h"

// Starts far from 0, so "0 = none" stamps never meet it.
class FakeClock {
public:
    RequestQueue::Clock AsClock()
    {
        return [this] {
            ++reads_;
            return nowMs_.load();
        };
    }
    void Advance(std::int64_t ms) { nowMs_ += ms; }
    std::int64_t Now() const { return nowMs_.load(); }
    // How often the queue has read the time: a waiter on another thread has taken its
    // deadline once this count moved past the one before it started.
    int Reads() const { return reads_.load(); }

private:
    std::atomic<std::int64_t> nowMs_{1'000'000'000};
    std::atomic<int> reads_{0};
};

// A telegram as it leaves a pick, turned back into normal bit order.
struct PickedTelegram {
    int result = 0;
    int loginAction = 0;
    Telegram telegram;
};

// Plays the session thread: picks, echoes, answers and ticks, all on the caller's thread.
class QueuePump {
public:
    QueuePump(RequestQueue& queue, FakeClock& clock) : queue_(queue), clock_(clock) {}

    // One pick from the current table; the telegram comes back in normal bit order.
    PickedTelegram Pick();
    // The bus echo of a picked telegram.
    void Echo(const PickedTelegram& picked) { queue_.ConfirmTransmitted(picked.telegram); }
    void Answer(const Telegram& answer) { queue_.MatchAnswer(answer); }
    // n answer ticks: each moves the clock past 100 ms and lets the queue count.
    void Tick(int n = 1);

private:
    RequestQueue& queue_;
    FakeClock& clock_;
};

// A telegram from `source` with the given header, segment byte, target and bytes from 5 on,
// in normal bit order and without a checksum (answers are matched without one).
Telegram MakeTelegram(std::uint8_t source, std::uint8_t header, std::uint8_t segment, std::uint8_t target,
                      std::initializer_list<std::uint8_t> fromByte5);
// The same, finalised for storing in the queue (byte 0 in wire order, checksum set).
Telegram MakeRequest(std::uint8_t source, std::uint8_t header, std::uint8_t segment, std::uint8_t target,
                     std::initializer_list<std::uint8_t> fromByte5);
// A plain 6-byte acknowledgement from a module.
Telegram MakeAck(std::uint8_t source, std::uint8_t segment = 0);
