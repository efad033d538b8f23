// statusvalues.cpp — one copy of a module's status answers, counters and motor values under one hold of the model mutex.
#include "database/queries/statusvalues.h"

#include <algorithm>

#include "database/allmoduledata.h"

namespace {

// The counters array: status counters A, counter block A, counter block B, status counters B.
constexpr std::size_t kCountersAAt = 0;
constexpr std::size_t kBlockAAt = 4;
constexpr std::size_t kBlockBAt = 12;
constexpr std::size_t kCountersBAt = 20;

template <std::size_t N>
void CopyCountersFrom(const ModuleData& m, std::size_t first, std::array<std::uint32_t, N>& out)
{
    std::copy_n(m.counters.begin() + static_cast<std::ptrdiff_t>(first), N, out.begin());
}

}  // namespace

bool GetModuleStatusValues(AllModuleData& model, int segment, int module, ModuleStatusValues& out)
{
    auto lock = model.Lock();
    const ModuleData* m = model.GetModuleUnlocked(segment, module);
    if (!m)
        return false;
    const ModuleData::IPortStatus& s = m->iportStatus;
    out.lampStates = s.states;
    out.sumStates = {s.stateWord[0], s.stateWord[1], s.stateWord[2], s.stateWord[3], s.stateShort[0], s.stateShort[1]};
    out.runTimeMs = s.clockMs;
    out.keyLockBits = s.clockExtra;
    for (std::size_t c = 0; c < 4; ++c) {
        out.levelA[c] = s.channels[3 * c];
        out.levelB[c] = s.channels[3 * c + 1];
        out.rampCode[c] = s.channels[3 * c + 2];
        out.valueD[c] = s.channelValues[3 * c];
        out.valueE[c] = s.channelValues[3 * c + 1];
    }
    out.relayStatus = s.status;
    out.motorPositions = m->live.scaleBytes;
    out.motorTimes = m->live.scaleFactors;
    CopyCountersFrom(*m, kCountersAAt, out.countersA);
    CopyCountersFrom(*m, kBlockAAt, out.blockA);
    CopyCountersFrom(*m, kBlockBAt, out.blockB);
    CopyCountersFrom(*m, kCountersBAt, out.countersB);
    return true;
}
