// livebus.h — the live model, the request queue and the request mailbox as bus tests start and leave them.
#pragma once

#include <atomic>
#include <cstdint>

// Own bus id 1; an empty project whose own segment is `ownSegment` (with a placeholder coupler);
// an empty queue in one-table mode whose clock moves 20 s on every read, so that keyed waits
// give up at once and builders run to their end on the test thread; an empty "SendRequest"
// mailbox, whose paused posts are due at the next look (the send-request clock jumps too).
void ResetLiveBus(int ownSegment, std::atomic<std::int64_t>& clockMs);
// Empties queue, mailbox and model and gives queue and send-request thread their own clocks back.
void ReleaseLiveBus();
