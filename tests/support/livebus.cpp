// livebus.cpp — the live model, the request queue and the request mailbox as bus tests start and leave them.
#include "tests/support/livebus.h"

#include "buscommunication/ownstampwrites.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "tests/support/sendrequests.h"

void ResetLiveBus(int ownSegment, std::atomic<std::int64_t>& clockMs)
{
    Settings().vekPlusId = 1;
    AllModuleData& model = LiveModel();
    model.Clear();
    model.SetOwnSegment(ownSegment);
    model.CreateSegment(ownSegment, 255);
    RequestQueue& queue = GlobalRequestQueue();
    queue.Clear();
    queue.SetPerSegmentMode(false);
    queue.SetClock([&clockMs] { return clockMs += 20000; });
    SetSendRequestClock([&clockMs] { return clockMs += 20000; });
    DropPausedRequests();
    ForgetOwnStampWrites();
    DrainRequests();
}

void ReleaseLiveBus()
{
    RequestQueue& queue = GlobalRequestQueue();
    queue.Clear();
    queue.SetClock({});
    DropPausedRequests();
    SetSendRequestClock({});
    DrainRequests();
    LiveModel().Clear();
}
