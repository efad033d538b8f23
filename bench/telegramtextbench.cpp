// telegramtextbench.cpp — telegrams per second through the translator and the bus-monitor line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "protocol/telegram.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/monitor/monitoraddresscolumn.h"
#include "telegramtexts/telegramtext.h"

namespace {

constexpr int kStreamLength = 100000;

// A fixed pseudo-random stream: every command code, all four frame lengths, mixed addressing.
const std::vector<Telegram>& Stream()
{
    // Built on the first call and shared by both benchmarks; they fetch it before their timed
    // loops, so making it is not measured.
    static const std::vector<Telegram> stream = [] {
        std::mt19937 random(20240305);
        std::vector<Telegram> telegrams(kStreamLength);
        for (Telegram& t : telegrams) {
            for (auto& byte : t.bytes)
                byte = static_cast<std::uint8_t>(random());
            const int lengthCode = static_cast<int>(random() % 4);
            // Bits 6-7 get 0 to 2, bits 2-3 the length code, bit 1 a flag, and the rest stay zero:
            // draws of 1, 3 and 1 give 64 + 12 + 2 = 0x4E.
            t.bytes[1] = static_cast<std::uint8_t>((random() % 3) << 6 | lengthCode << 2 | (random() % 2) << 1);
            // The remainder is 0 to 122, so byte 3 lies between 5 and 127.
            t.bytes[3] = static_cast<std::uint8_t>(5 + random() % 123);
        }
        return telegrams;
    }();
    return stream;
}

void BM_DecodeTelegramText(benchmark::State& state)
{
    const std::vector<Telegram>& stream = Stream();
    char line[350];
    const DecodeContext context;
    for (auto _ : state) {
        for (const Telegram& t : stream) {
            DecodeTelegramText(line, sizeof line, std::span(t.bytes).subspan(5), GetTelegramLength(t), false, context, false);
            benchmark::DoNotOptimize(line);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_DecodeTelegramText)->Unit(benchmark::kMillisecond);

// What the monitor does per received telegram: address column, context, command text.
void BM_MonitorLine(benchmark::State& state)
{
    const std::vector<Telegram>& stream = Stream();
    const bool wide = state.range(0) != 0;
    char line[350];
    for (auto _ : state) {
        for (const Telegram& t : stream) {
            // The command text is written from offset n on, so its room shrinks by the same n:
            // after 40 characters, 310 of the 350 are left.
            const std::size_t n = FormatMonitorAddressColumn(line, sizeof line, t, wide);
            // Byte 3 goes into one of two arguments and the other gets 0: with byte 1 at 0x4E and
            // byte 3 at 20 the third is 20, with byte 1 at 0x0E the first is.
            const bool toSegment = (t.bytes[1] >> 6) == 1;
            const DecodeContext context = GetDecodeContextByAddress(toSegment ? 0 : t.bytes[3], t.bytes[0],
                                                                    toSegment ? t.bytes[3] : 0, t.bytes[4]);
            // Both conditions must hold; with random bytes that is about one telegram in 512.
            const bool allGroup = (t.bytes[1] & 0x02) != 0 && t.bytes[4] == 4;
            DecodeTelegramText(line + n, sizeof line - n, std::span(t.bytes).subspan(5), GetTelegramLength(t), allGroup,
                               context, false);
            benchmark::DoNotOptimize(line);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
// Two runs over the same stream: argument 0 formats the address column with wide false, 1 with
// wide true.
BENCHMARK(BM_MonitorLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
