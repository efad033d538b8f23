// requestqueuebench.cpp — one segment table filled to capacity and drained by a scripted session.
#include <benchmark/benchmark.h>

#include "buscommunication/requestqueue.h"
#include "protocol/telegramframe.h"

namespace {

constexpr std::uint8_t kOwnId = 1;

// Distinct status requests 6E F8 n to modules 5..254, answered by 6E 78.
Telegram Request(int i)
{
    Telegram t;
    t.bytes[0] = kOwnId;
    t.bytes[1] = kLengthBits8 | kHeaderAnswerWanted;
    t.bytes[4] = static_cast<std::uint8_t>(5 + i % 250);
    t.bytes[5] = 0x6E;
    t.bytes[6] = 0xF8;
    t.bytes[7] = static_cast<std::uint8_t>(i / 250);
    FinaliseTelegram(t);
    return t;
}

Telegram Answer(std::uint8_t module)
{
    Telegram t;
    t.bytes[0] = module;
    t.bytes[1] = kLengthBits8;
    t.bytes[4] = kOwnId;
    t.bytes[5] = 0x6E;
    t.bytes[6] = 0x78;
    return t;
}

// Appends until the table is full, with the duplicate test every builder's append makes.
int Fill(RequestQueue& queue)
{
    int stored = 0;
    for (int i = 0; i < kTableCapacity - 1; ++i)
        stored += queue.Append(Request(i), 1, 0, 0, 0) == StoreResult::Stored ? 1 : 0;
    stored += queue.PushFront(Request(kTableCapacity - 1), 1, 0, 0) == StoreResult::Stored ? 1 : 0;
    return stored;
}

// Pick, echo, answer: one request at a time, as on a quiet bus.
int Drain(RequestQueue& queue)
{
    int done = 0;
    Telegram sent;
    int login = 0;
    while (queue.PickNextFromCurrent(sent, login) == PickResult::kSend) {
        sent.bytes[0] = ReverseByteBits(sent.bytes[0]);
        queue.ConfirmTransmitted(sent);
        queue.MatchAnswer(Answer(sent.bytes[4]));
        ++done;
    }
    return done;
}

void FillAndDrain(benchmark::State& state)
{
    RequestQueue queue;
    for (auto _ : state) {
        if (Fill(queue) != Drain(queue))
            state.SkipWithError("not every stored request was sent and answered");
    }
    state.SetItemsProcessed(state.iterations() * kTableCapacity);
}
BENCHMARK(FillAndDrain)->Unit(benchmark::kMillisecond);

void DrainOnly(benchmark::State& state)
{
    RequestQueue queue;
    for (auto _ : state) {
        state.PauseTiming();
        const int stored = Fill(queue);
        state.ResumeTiming();
        if (Drain(queue) != stored)
            state.SkipWithError("not every stored request was sent and answered");
    }
    state.SetItemsProcessed(state.iterations() * kTableCapacity);
}
BENCHMARK(DrainOnly)->Unit(benchmark::kMillisecond);

}  // namespace
