// afterunlock.h — what a model operation leaves to do once the model lock is released.
#pragma once

#include <vector>

#include "database/moduleareas.h"
#include "protocol/telegram.h"

// Collected under the model mutex, run after it is released: posting a report may wait for room
// in the "Error" mailbox, and matching an answer may lock the model again.
struct AfterUnlock {
    std::vector<DeferredReport> reports;
    std::vector<Telegram> answers;   // for the request queue's answer matching, byte 0 in normal order
};

void PostDeferredReports(const std::vector<DeferredReport>& reports);
void RunAfterUnlock(const AfterUnlock& work);
