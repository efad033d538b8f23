// silentsegmentstests.cpp — when unanswered requests give a segment up, and when they only name a module.
#include <gtest/gtest.h>

#include <vector>

#include "buscommunication/silentsegments.h"

namespace {

using Verdict = SilentSegments::Verdict;

// Replays short event sequences against SilentSegments and compares the verdicts it returns.
// Heard, repeated and unanswered requests go in as events, and the unanswered ones yield a
// verdict. State builds up within a case, so the order of its events decides the result: hearing a
// segment wipes the earlier evidence against it.
constexpr std::uint8_t kOwn = 0;
constexpr std::uint8_t kFar = 12;
constexpr std::uint8_t kOtherFar = 13;
constexpr std::uint8_t kFarCoupler = 41;

struct Event {
    enum Kind { Heard, Repeated, Unanswered, UnansweredCoupler } kind;
    std::uint8_t segment;
    std::uint8_t module;
};

struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<Verdict> verdicts;   // of the events that are unanswered requests, in order
};

}  // namespace

TEST(SilentSegments, AFarSegmentGoesWithTheFirstRequestThatUsedItsRepeatsWhileAnotherModuleWasQuietToo)
{
    using enum Event::Kind;
    // Module 30's repeats plus module 31's make two quiet modules in segment 12, so its first
    // unanswered request gives NowSilent and the next AlreadySilent. Repeats in segment 13 do not
    // count against 12, and a coupler needs no second witness. In segment 0 repeats are ignored,
    // so it takes unanswered requests from both 20 and 21.
    const Case cases[] = {
        {"one module of a far segment", {{Repeated, kFar, 30}, {Repeated, kFar, 30}, {Unanswered, kFar, 30}},
         {Verdict::Report}},
        {"two modules of a far segment",
         {{Repeated, kFar, 30}, {Repeated, kFar, 31}, {Unanswered, kFar, 30}, {Unanswered, kFar, 31}},
         {Verdict::NowSilent, Verdict::AlreadySilent}},
        {"the segment was heard in between",
         {{Repeated, kFar, 30}, {Heard, kFar, 0}, {Repeated, kFar, 31}, {Unanswered, kFar, 31}},
         {Verdict::Report}},
        {"another segment was quiet", {{Repeated, kOtherFar, 30}, {Unanswered, kFar, 31}}, {Verdict::Report}},
        {"its coupler", {{UnansweredCoupler, kFar, kFarCoupler}}, {Verdict::NowSilent}},
        {"heard again after it was given up",
         {{Repeated, kFar, 30}, {Unanswered, kFar, 31}, {Heard, kFar, 0}, {Unanswered, kFar, 30}},
         {Verdict::NowSilent, Verdict::Report}},
        {"the own segment: repeats say nothing",
         {{Repeated, kOwn, 20}, {Repeated, kOwn, 21}, {Unanswered, kOwn, 20}, {Unanswered, kOwn, 21}},
         {Verdict::Report, Verdict::NowSilent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object per case keeps evidence from one sequence out of the next.
        SilentSegments segments;
        std::vector<Verdict> verdicts;
        for (const Event& e : c.events) {
            switch (e.kind) {
            case Heard: segments.Heard(e.segment); break;
            case Repeated: segments.Repeated(e.segment, e.module); break;
            case Unanswered: verdicts.push_back(segments.Unanswered(e.segment, e.module, false)); break;
            case UnansweredCoupler: verdicts.push_back(segments.Unanswered(e.segment, e.module, true)); break;
            }
        }
        // Comparing whole vectors also catches a missing or extra verdict.
        EXPECT_EQ(verdicts, c.verdicts);
    }
}
