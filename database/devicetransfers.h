// devicetransfers.h — the model's I-Port device transfers: answers fed to them, waiting ones started, stalled ones ended.
#pragma once

#include <chrono>
#include <span>

struct AfterUnlock;
class AllModuleData;

// Feeds a transfer answer (kind 2 acknowledgements, 14 data; none when `answer` is empty) to
// the module, then starts one waiting transfer: in this segment first, then in id order.
// True when a transfer was started. The unlocked form leaves what the answer asks of others
// (reports, answers for the request queue) in `after`, for the caller to run once it has
// released the mutex.
bool ContinueTransfersUnlocked(AllModuleData& model, int segment, int module, std::span<const std::uint8_t> answer,
                               int kind, AfterUnlock* after = nullptr);
bool ContinueTransfers(AllModuleData& model, int segment, int module, std::span<const std::uint8_t> answer, int kind);
// Ends every bound transfer that made no progress for too long (the device reports it) and
// frees its slot for a waiting one. ContinueTransfers runs it on each call without an answer.
void WatchTransfersUnlocked(AllModuleData& model, std::chrono::steady_clock::time_point now);
