// silentsegments.h — telling a segment that fell silent from a single module that went.
#pragma once

#include <array>
#include <cstdint>

// One module that stops answering leaves its segment talking; a segment whose coupler or line
// went leaves every module of it silent at once. A far segment is given up as soon as one
// request to it has used up its repeats while requests to another of its modules went
// unanswered too, with nothing heard from that segment in between: its modules ask in
// parallel, so that is known within the repeats of a single request. A coupler that used up its
// repeats takes its segment with it. The own segment is the link itself, which its session
// watches: only requests to two of its modules that used up all their repeats give it up.
// Segments by their segment byte (0 for the own segment). Session thread only.
class SilentSegments {
public:
    enum class Verdict : std::uint8_t {
        Report,         // one more unanswered request: reported as such
        NowSilent,      // the segment has just fallen silent: give up the rest of it
        AlreadySilent,  // the segment was given up before: nothing more to say
    };

    // A frame from the segment reached the program.
    void Heard(std::uint8_t segmentByte);
    // A request to the module went unanswered and is asked again.
    void Repeated(std::uint8_t segmentByte, std::uint8_t module);
    // A request to the module used up its repeats.
    Verdict Unanswered(std::uint8_t segmentByte, std::uint8_t module, bool isCoupler);
    bool IsSilent(std::uint8_t segmentByte) const { return silent_[segmentByte]; }
    void Clear();

private:
    void NoteQuiet(std::uint8_t segmentByte, std::uint8_t module);

    static constexpr std::uint8_t kNone = 0;
    // Per segment byte, since the segment was last heard: the first module a request went
    // unanswered to (kNone: none), whether requests to another module went unanswered too, and
    // whether the segment was given up.
    std::array<std::uint8_t, 256> firstQuiet_{};
    std::array<bool, 256> othersQuiet_{};
    std::array<bool, 256> silent_{};
};
