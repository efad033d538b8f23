// pipelinerig.cpp — the read/program pipeline driven round by round on the test thread.
#include "tests/sim/pipelinerig.h"

#include "buscommunication/interprettelegram.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "protocol/telegramframe.h"
#include "tests/support/languagefixture.h"
#include "tests/support/sessionsupport.h"

// Drives the request path in lockstep on the calling thread: Step dispatches waiting requests,
// lets the session write, feeds the simulated modules' answers back through the transport and
// interprets what the session has received. RunUntilQuiet repeats that until IsQuiet has seen
// enough idle rounds. The model, mailboxes and queue live outside the rig, so the constructor
// resets them before building the segment and the destructor empties them again.
PipelineRig::PipelineRig()
{
    UseFixtureLanguageTexts();
    Settings().vekPlusId = kOwnId;
    AllModuleData& model = LiveModel();
    model.Clear();
    model.CreateSegment(kSegment, 0);
    model.SetOwnSegment(kSegment);
    SetOwnSegmentId(kSegment);
    ResetBusSide();
    // Queue, dispatcher and session share one hand-moved clock, so pauses elapse as it is
    // advanced, without real waiting.
    GlobalRequestQueue().SetClock(clock.AsClock());
    SetSendRequestClock(clock.AsClock());
    session_ = std::make_unique<ScriptedSession>(transport_);
    session_->SetClock(clock.AsClock());
    session_->SetLinkUp(true);
    transport_->Open();
    transport_->SetEcho(true);
}

PipelineRig::~PipelineRig()
{
    ResetBusSide();
    LiveModel().Clear();
    SetOwnSegmentId(0);
}

void PipelineRig::Step()
{
    ReleaseDueRequests();
    SendRequestItem item;
    while (SendRequestMailbox.TryPop(item)) {
        dispatched.push_back(item);
        DispatchSendRequest(item);
    }
    session_->SendNext();
    const std::vector<Telegram> written = transport_->Written();
    transport_->ClearWritten();
    for (Telegram request : written) {
        // SimulatedModules::Answer compares byte 0 with the bus id 1; in wire order that id reads
        // 0x80 and the request would be ignored.
        request.bytes[0] = ReverseByteBits(request.bytes[0]);
        sent.push_back(request);
        for (Telegram answer : modules.Answer(request)) {
            FinaliseTelegram(answer);
            transport_->InjectTelegram(answer);
            quietRounds_ = 0;
        }
    }
    Telegram received;
    // As the receive-processing thread works them off: the answer's module's read pollers look again.
    while (SessionReceiveMailbox.TryPop(received)) {
        InterpretTelegram(received);
        ReleasePausedReads(received.bytes[3], received.bytes[0]);
    }
    DrainAll(BusMoniMailbox);
    clock.Advance(10);
}

bool PipelineRig::IsQuiet()
{
    const bool idle = SendRequestMailbox.Count() == 0 && SendRequestMailbox.OverflowCount() == 0 &&
                      ReleaseDueRequests() < 0 && GlobalRequestQueue().IsEmpty() && SessionReceiveMailbox.Count() == 0;
    // Four idle rounds in a row are needed. The count survives between calls, so after a quiet run
    // one more idle round is enough.
    quietRounds_ = idle ? quietRounds_ + 1 : 0;
    // A few quiet rounds in a row: answers still in the pipe have been read by then.
    return quietRounds_ > 3;
}

bool PipelineRig::RunUntilQuiet(int maxSteps)
{
    for (int i = 0; i < maxSteps; ++i) {
        Step();
        if (IsQuiet())
            return true;
    }
    return false;
}
