// livebus.cpp — the live model, the request queue and the request mailbox as bus tests start and leave them.
#include "tests/support/livebus.h"

#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "tests/support/sessionsupport.h"

void ResetLiveBus(int ownSegment, std::atomic<std::int64_t>& clockMs)
{
    Settings().vekPlusId = 1;
    AllModuleData& model = LiveModel();
    model.Clear();
    model.SetOwnSegment(ownSegment);
    model.CreateSegment(ownSegment, 255);
    ResetBusSide();
    RequestQueue& queue = GlobalRequestQueue();
    queue.SetClock([&clockMs] { return clockMs += 20000; });
    SetSendRequestClock([&clockMs] { return clockMs += 20000; });
}

void ReleaseLiveBus()
{
    ResetBusSide();
    LiveModel().Clear();
}
