// sessionsupport.cpp — the request queue and the bus mailboxes back in their start state.
#include "tests/support/sessionsupport.h"

#include "buscommunication/busconnection.h"
#include "buscommunication/ownstampwrites.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"
#include "tests/support/postederrors.h"
#include "tests/support/sendrequests.h"

// Brings the shared request queue, the send clock and the mailboxes back to a fixed start state
// between tests, and tells how far the current session has come.
void ResetBusSide()
{
    RequestQueue& queue = GlobalRequestQueue();
    queue.Clear();
    queue.HoldSending(0);
    queue.SetSendPause(0);
    queue.StartSendPause();
    queue.SetClock({});
    queue.SetLink(true, 0);
    queue.SetPerSegmentMode(false);
    queue.SetRetryCount(RequestQueue::kStartRetryCount);
    // Goes before DrainRequests, which first releases due posts, so that nothing held back by a
    // pause survives into the next test.
    DropPausedRequests();
    SetSendRequestClock({});
    ForgetOwnStampWrites();
    DrainRequests();
    DrainAll(SessionReceiveMailbox);
    DrainAll(BusMoniMailbox);
    BusMoniMailbox.TakeDropped();
    DrainAll(AwakeMailbox);
    TakeErrorTexts();
}

bool IsSessionOnline()
{
    // The shared pointer keeps the session alive during the checks, even if another thread drops
    // it meanwhile.
    const std::shared_ptr<SessionBase> session = CurrentSession();
    return session && IsConnected() && session->GetState() == SessionState::kOnline;
}

bool EventuallyOnline()
{
    // Four rounds of about 5 s each give the 20 s limit.
    for (int i = 0; i < 4; ++i)
        if (Eventually(IsSessionOnline))
            return true;
    return false;
}

bool IsSessionStopped()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    return session && session->GetState() == SessionState::kStopped;
}
