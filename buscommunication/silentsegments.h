// silentsegments.h — telling a segment that fell silent from a single module that went.
#pragma once

#include <array>
#include <cstdint>

// One module that stops answering leaves its segment talking; a segment whose coupler or line
// went leaves every module of it silent at once. Requests to two different modules of one
// segment that used up all their repeats, with nothing heard from that segment in between,
// mark the segment as silent until it is heard again. Segments by their segment byte (0 for
// the own segment). Session thread only.
class SilentSegments {
public:
    enum class Verdict : std::uint8_t {
        Report,         // one more unanswered request: reported as such
        NowSilent,      // the segment has just fallen silent: give up the rest of it
        AlreadySilent,  // the segment was given up before: nothing more to say
    };

    // A frame from the segment reached the program.
    void Heard(std::uint8_t segmentByte);
    // A request to the module used up its repeats.
    Verdict Unanswered(std::uint8_t segmentByte, std::uint8_t module);
    void Clear();

private:
    static constexpr std::uint8_t kNone = 0;
    // Per segment byte: the module of the first unanswered request since the segment was last
    // heard (kNone: none), and whether the segment was given up.
    std::array<std::uint8_t, 256> firstUnanswered_{};
    std::array<bool, 256> silent_{};
};
