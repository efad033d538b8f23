// moduledataliveanswers.cpp — analog values and statistics counters that a module reports on request.
#include <algorithm>

#include "common/byteorder.h"
#include "database/moduledata.h"
#include "protocol/commandcodes.h"

namespace {

// Sub-code of a statistics answer -> the counters its (up to three) values fill.
struct CounterRun {
    std::uint8_t subCode;
    std::uint8_t first;
    std::uint8_t count;
};
// Rows stay sorted by sub-code for the binary search in StoreCounters. A count above 3 would read
// past the 20-byte telegram.
constexpr CounterRun kCounterRuns[] = {
    {1, 0, 3},   {4, 3, 1},   {21, 4, 3},  {24, 7, 3},  {27, 10, 2},
    {51, 12, 3}, {54, 15, 3}, {57, 18, 2}, {81, 20, 3}, {84, 23, 1},
};
static_assert(std::ranges::is_sorted(kCounterRuns, {}, &CounterRun::subCode));

}  // namespace

void ModuleData::StoreAnalogValues(std::span<const std::uint8_t, 20> telegram)
{
    if (!IsCoupler() && Firmware() >= kFirstWithNewVariables) {
        // In this layout byte 6 carries the channel plus 128, so 130 selects channel 2; anything
        // outside the array is ignored.
        const int channel = telegram[6] - 128;
        if (channel < 0 || channel >= static_cast<int>(analogChannels.size()))
            return;
        AnalogChannel& c = analogChannels[channel];
        c.word = GetU16Be(telegram, 16);
        for (std::size_t i = 0; i < 4; ++i)
            c.values[i] = GetU16Be(telegram, 8 + 2 * i);
        return;
    }
    // Couplers and older firmware use one channel, with five values from byte 6 instead of four
    // from byte 8.
    AnalogChannel& c = analogChannels[0];
    c.word = GetU16Be(telegram, 16);
    for (std::size_t i = 0; i < 5; ++i)
        c.values[i] = GetU16Be(telegram, 6 + 2 * i);
}

void ModuleData::StoreCounters(std::span<const std::uint8_t, 20> telegram)
{
    if (telegram[6] != CounterCode::kStatistics)
        return;
    const auto run = std::ranges::lower_bound(kCounterRuns, telegram[7], {}, &CounterRun::subCode);
    // The search stops at the first sub-code not below the wanted one, so 22 lands on row 24 and
    // must be rejected.
    if (run == std::end(kCounterRuns) || run->subCode != telegram[7])
        return;
    // Sub-code 27 fills counters 10 and 11 from bytes 8 and 12.
    for (int i = 0; i < run->count; ++i)
        counters[run->first + i] = GetU32Be(telegram, 8 + 4 * static_cast<std::size_t>(i));
}
