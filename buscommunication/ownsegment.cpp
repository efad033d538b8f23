// ownsegment.cpp — the own segment id as one atomic byte.
#include "ownsegment.h"

#include <atomic>

namespace {
std::atomic<std::uint8_t> ownSegmentId{0};
}  // namespace

std::uint8_t OwnSegmentId()
{
    return ownSegmentId.load(std::memory_order_relaxed);
}

void SetOwnSegmentId(std::uint8_t id)
{
    ownSegmentId.store(id, std::memory_order_relaxed);
}
