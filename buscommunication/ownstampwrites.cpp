// ownstampwrites.cpp — the program's own change stamp on its way into each module.
#include "buscommunication/ownstampwrites.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "buscommunication/requestqueue.h"
#include "buscommunication/requestqueuecommon.h"

namespace {

struct OwnStamp {
    std::uint32_t queued = 0;          // own stamp writes queued so far
    std::uint32_t queuedWhenAsked = 0; // of those, queued before the module was last asked
    // Command and data bytes of the last write, as the queue holds it until it is answered.
    std::uint8_t command = 0;
    std::uint8_t data0 = 0;
    std::uint8_t data1 = 0;
};

std::mutex stampsMutex;
std::map<std::pair<int, int>, OwnStamp> stamps;

std::pair<int, int> KeyOf(int segment, int module)
{
    return {TableSegmentByte(segment), module};
}

std::optional<OwnStamp> Find(int segment, int module)
{
    std::lock_guard lock(stampsMutex);
    const auto it = stamps.find(KeyOf(segment, module));
    if (it == stamps.end())
        return std::nullopt;
    return it->second;
}

}  // namespace

void NoteOwnStampQueued(const Telegram& write)
{
    const auto& b = write.bytes;
    std::lock_guard lock(stampsMutex);
    OwnStamp& stamp = stamps[KeyOf(b[3], b[4])];
    ++stamp.queued;
    stamp.command = b[5];
    stamp.data0 = b[6];
    stamp.data1 = b[7];
}

bool OwnStampAwaitsAnswer(int segment, int module)
{
    const std::optional<OwnStamp> stamp = Find(segment, module);
    return stamp && GlobalRequestQueue().IsPending(segment, module, false, stamp->command, stamp->data0, stamp->data1);
}

void NoteStampAsked(int segment, int module)
{
    std::lock_guard lock(stampsMutex);
    OwnStamp& stamp = stamps[KeyOf(segment, module)];
    stamp.queuedWhenAsked = stamp.queued;
}

bool OwnStampQueuedSinceAsked(int segment, int module)
{
    const std::optional<OwnStamp> stamp = Find(segment, module);
    return stamp && stamp->queued != stamp->queuedWhenAsked;
}

void ForgetOwnStampWrites()
{
    std::lock_guard lock(stampsMutex);
    stamps.clear();
}
