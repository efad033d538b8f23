// ownsegment.cpp — the own segment id, kept atomic because every bus thread compares against it.
#include "common/ownsegment.h"

#include <atomic>

namespace {
std::atomic<int> ownSegment{0};
}  // namespace

int OwnSegmentId()
{
    return ownSegment.load(std::memory_order_relaxed);
}

void SetOwnSegmentId(int segment)
{
    ownSegment.store(segment, std::memory_order_relaxed);
}
