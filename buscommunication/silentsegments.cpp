// silentsegments.cpp — counting unanswered modules per segment until the segment is heard again.
#include "buscommunication/silentsegments.h"

void SilentSegments::Heard(std::uint8_t segmentByte)
{
    firstUnanswered_[segmentByte] = kNone;
    silent_[segmentByte] = false;
}

SilentSegments::Verdict SilentSegments::Unanswered(std::uint8_t segmentByte, std::uint8_t module)
{
    if (silent_[segmentByte])
        return Verdict::AlreadySilent;
    std::uint8_t& first = firstUnanswered_[segmentByte];
    if (first == kNone || first == module) {
        first = module;
        return Verdict::Report;
    }
    silent_[segmentByte] = true;
    return Verdict::NowSilent;
}

void SilentSegments::Clear()
{
    firstUnanswered_.fill(kNone);
    silent_.fill(false);
}
