// sendrequestthread.h — the thread that turns posted requests into bus work.
#pragma once

#include <cstdint>
#include <functional>

#include "protocol/sendrequestitem.h"

// The thread body: pops SendRequestMailbox one item at a time and carries it out, until it
// pops {StopSendRequestThread}. Started once by the main window.
void SendRequestThread();

// Carries out one request; false only for {StopSendRequestThread}. Unknown kinds do nothing.
bool DispatchSendRequest(const SendRequestItem& item);

// ---- Pollers that post their own kind again wait this long between rounds, so the thread
// never spins on a request whose answer is still on its way.
inline constexpr std::int64_t kRepostPauseMs = 250;
// Posts the item to SendRequestMailbox once `ms` have passed. From another thread the
// send-request thread is woken with an ignored item, so it sees the new due time.
void PostRequestAfterPause(const SendRequestItem& item, std::int64_t ms = kRepostPauseMs);
// Moves the items that are due into the mailbox; the milliseconds until the next one is due,
// -1 when none waits. The thread loop calls it before every pop.
std::int64_t ReleaseDueRequests();
// A telegram from the module has been worked off into the model: the pollers of its read (the
// wait for its identity and the check that its read is complete) look again now, not at the end
// of their pause, so the read goes on as soon as the answer it waited for is in. An item already
// queued again is not doubled. The segment as its telegrams carry it: the own segment is 0.
void ReleasePausedReads(int segmentByte, int module);
// Answers of the module came in and wait to be worked off: their requests have left the queue,
// though what they carry is not in the model yet. A busy machine may work them off late.
bool AnswersWaitFrom(int segmentByte, int module);
// Forgets every waiting item, as the session does when it empties the mailbox.
void DropPausedRequests();
// Forgets the waiting items aimed at the segment (as its telegrams carry it: the own segment is
// 0): a segment given up has no read going on whose pollers could look again.
void DropPausedRequestsOf(int segmentByte);
// Monotonic milliseconds for the pauses; an empty clock restores the steady clock.
void SetSendRequestClock(std::function<std::int64_t()> clock);
