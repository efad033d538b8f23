// interprettelegram.h — what a telegram from the bus means for the project: presence, answers, reports, follow-ups.
#pragma once

#include <cstdint>

#include "common/awakeevent.h"
#include "protocol/telegram.h"

// Interprets one telegram the session took from the bus (byte 0 in normal bit order): keeps
// the modules' presence, stores answers into their items (which drives the read cascades),
// stores live values, collects components without id, reacts to acknowledgement codes and
// posts the follow-up requests. Runs on the receive-processing thread; never waits for the bus.
void InterpretTelegram(const Telegram& telegram);

// Makes the session's receive-processing thread interpret every telegram it takes.
void InstallTelegramInterpretation();

// Answers whose index lies outside the items of their kind are dropped and counted here.
std::uint64_t DroppedTelegramCount();

// Same code and the same four argument bytes: an equal event waits already.
bool IsSameAwakeEvent(const AwakeEvent& queued, const AwakeEvent& given);
