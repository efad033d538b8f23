// silentsegments.cpp — counting unanswered modules per segment until the segment is heard again.
#include "buscommunication/silentsegments.h"

// Keeps three facts per segment byte that decide whether an unanswered module is reported alone or
// its whole segment is given up. Heard resets them, so quiet modules add up only while nothing is
// heard in between.
void SilentSegments::Heard(std::uint8_t segmentByte)
{
    firstQuiet_[segmentByte] = kNone;
    othersQuiet_[segmentByte] = false;
    silent_[segmentByte] = false;
}

void SilentSegments::Repeated(std::uint8_t segmentByte, std::uint8_t module)
{
    if (segmentByte != 0)
        NoteQuiet(segmentByte, module);
}

SilentSegments::Verdict SilentSegments::Unanswered(std::uint8_t segmentByte, std::uint8_t module, bool isCoupler)
{
    if (silent_[segmentByte])
        return Verdict::AlreadySilent;
    NoteQuiet(segmentByte, module);
    // For far segment 5, a repeat to module 12 followed by module 30 using up its repeats sets
    // othersQuiet_ just above, so this same call gives the segment up.
    if (!othersQuiet_[segmentByte] && !(isCoupler && segmentByte != 0))
        return Verdict::Report;
    silent_[segmentByte] = true;
    return Verdict::NowSilent;
}

void SilentSegments::NoteQuiet(std::uint8_t segmentByte, std::uint8_t module)
{
    std::uint8_t& first = firstQuiet_[segmentByte];
    if (first == kNone)
        first = module;
    else if (first != module)
        othersQuiet_[segmentByte] = true;
}

void SilentSegments::Clear()
{
    firstQuiet_.fill(kNone);
    othersQuiet_.fill(false);
    silent_.fill(false);
}
