// pipelinerig.h — the whole read/program pipeline on the test thread: send-request dispatch, a
// scripted session with a moved-by-hand clock, simulated modules and the telegram interpretation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/sendrequestitem.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/support/faketransport.h"
#include "tests/support/queuepump.h"

// Own segment 7, the program's bus id 1. Builds the live model's segment and resets the
// queue and the mailboxes; the destructor leaves them empty again.
class PipelineRig {
public:
    static constexpr int kSegment = 7;
    static constexpr std::uint8_t kOwnId = 1;

    PipelineRig();
    ~PipelineRig();
    PipelineRig(const PipelineRig&) = delete;
    PipelineRig& operator=(const PipelineRig&) = delete;

    // One round: carries out the waiting requests, lets the session send one telegram, hands
    // what went out to the modules and interprets what came back; then 10 ms pass.
    void Step();
    // Rounds until nothing is left to do (mailbox, pauses, queue and bus all quiet), at most
    // `maxSteps`; true when it became quiet.
    bool RunUntilQuiet(int maxSteps = 20000);

    // Every request the thread carried out, in order.
    std::vector<SendRequestItem> dispatched;
    // Telegrams that went out, in normal bit order.
    std::vector<Telegram> sent;
    FakeClock clock;
    SimulatedModules modules{kOwnId};

private:
    bool IsQuiet();

    std::shared_ptr<FakeTransport> transport_ = std::make_shared<FakeTransport>();
    std::unique_ptr<ScriptedSession> session_;
    int quietRounds_ = 0;
};
