// telegramscan.cpp — throughput of finding frames in received bytes, as every byte from the bus passes it.
#include <benchmark/benchmark.h>

#include <vector>

#include "protocol/telegramframe.h"

namespace {

// A receive buffer of finalised 8- and 20-byte frames with a garbage byte between them.
std::vector<std::uint8_t> MakeStream()
{
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 200; ++i) {
        Telegram t;
        FillTelegramHeader(t, FrameSender{1, 0}, 0, static_cast<std::uint8_t>(5 + i % 200), 0, false,
                           i % 2 == 0 ? kLengthBits8 : kLengthBits20);
        t.bytes[5] = 0x12;
        FinaliseTelegram(t);
        stream.push_back(0);
        stream.insert(stream.end(), t.bytes.begin(), t.bytes.begin() + GetTelegramLength(t));
    }
    return stream;
}

void BM_FindTelegram(benchmark::State& state)
{
    const std::vector<std::uint8_t> original = MakeStream();
    std::vector<std::uint8_t> stream;
    for (auto _ : state) {
        state.PauseTiming();
        stream = original;   // finding restores byte 0 in place
        state.ResumeTiming();
        std::size_t pos = 0;
        FoundTelegram found;
        while (FindTelegram(std::span(stream).subspan(pos), found))
            pos += found.skipped + static_cast<std::size_t>(found.length);
        benchmark::DoNotOptimize(pos);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(original.size()));
}
BENCHMARK(BM_FindTelegram);

}  // namespace
