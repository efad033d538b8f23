// modelbusoperations.h — the bus layer's operations over the locked model.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "database/allmoduledata.h"

struct AfterUnlock;
struct Telegram;

// Operations of the bus layer: flag words, item status, read and programming marks,
// resets, polling, read completion, read cascades, id lists and progress. A missing segment
// or module gives the empty result and changes nothing. The Unlocked forms, the id lists,
// IsProgrammingPending and SetClipboardKind expect the caller to hold the mutex.
std::uint32_t GetSegmentFlags(AllModuleData& model, int segment, std::uint32_t mask);
void SetSegmentFlags(AllModuleData& model, int segment, std::uint32_t bits);
void SetSegmentFlagsUnlocked(AllModuleData& model, int segment, std::uint32_t bits);
void ClearSegmentFlags(AllModuleData& model, int segment, std::uint32_t bits);
void ClearSegmentFlagsUnlocked(AllModuleData& model, int segment, std::uint32_t bits);
std::uint32_t GetModuleFlags(AllModuleData& model, int segment, int module, std::uint32_t mask);
void SetModuleFlags(AllModuleData& model, int segment, int module, std::uint32_t bits);
void ClearModuleFlags(AllModuleData& model, int segment, int module, std::uint32_t bits);
ModuleData* ClearModuleFlagsUnlocked(AllModuleData& model, int segment, int module, std::uint32_t bits);
void MarkModuleChanged(AllModuleData& model, int segment, int module);
// 255 for the placeholder coupler, 0 when the segment is missing.
int GetSegmentCouplerId(AllModuleData& model, int segment);
void SetClipboardKind(AllModuleData& model, int viewKind);
void GetItemData(AllModuleData& model, int segment, int module, int item, std::span<std::uint8_t> out);
std::uint16_t GetItemStatus(AllModuleData& model, int segment, int module, int item, std::uint16_t mask);
// Items first..last; last -1 means first alone.
void SetItemStatusBits(AllModuleData& model, int segment, int module, int first, std::uint16_t bits, int last = -1);
void ClearItemStatusBits(AllModuleData& model, int segment, int module, int first, std::uint16_t bits, int last = -1);
// The request for the item is on its way (module -1: every module of the segment).
void MarkItemRequested(AllModuleData& model, int segment, int module, int item);
void MarkMissingItemsForRead(AllModuleData& model, int segment, int module);
void SetPendingModuleId(AllModuleData& model, int segment, int module, int newId);
// Segment -1: every segment; module -1: every module of the segment.
void MarkForRead(AllModuleData& model, int segment, int module, bool readOption);
void MarkLightScenesForRead(AllModuleData& model, int segment, int module);
void MarkForProgramming(AllModuleData& model, int segment, int module, bool all);
void ResetScanState(AllModuleData& model);
void ResetBusState(AllModuleData& model, bool offline);
// A segment that no longer answers: its modules stay with what was read but count as unseen
// and take part in no read or programming pass, what they were asked and did not answer is
// stale, and their transfer slots are free.
void MarkSegmentSilent(AllModuleData& model, int segment);
void ResetModuleOnlineState(AllModuleData& model, int segment, int module);
// Compares the segment argument with the segments' own ids, so 0 matches nothing.
bool IsProgrammingPending(const AllModuleData& model, int segment, int module);
// The session thread's idle step: re-reads modules whose requests or devices failed.
void PollDueModules(AllModuleData& model);
// A module whose read stayed incomplete: its missing items are asked for again.
void RequestReread(AllModuleData& model, int segment, int module);
bool CheckSegmentReadComplete(AllModuleData& model, int segment);
// 0 items outstanding, 1 a device still reading, 2 complete or not being read.
int CheckModuleReadComplete(AllModuleData& model, int segment, int module);
// The read cascades' steps; those that may end a cascade start the I-Port device read after
// releasing the mutex.
void UpdateTransponderCascade(AllModuleData& model, int segment, int module);
int NextTransponderRequest(AllModuleData& model, int segment, int module);
bool NextKeyRequest(AllModuleData& model, int segment, int module, int& tableCode, int& keyCode, bool prepare);
bool NextItemRequest(AllModuleData& model, int segment, int module, int first, int last, int& parameter);
bool UpdateLightSceneCascade(AllModuleData& model, int segment, int module);
bool NextLightSceneRequest(AllModuleData& model, int segment, int module, int& table, int& scene);
bool UpdateTPortCascade(AllModuleData& model, int segment, int module);
// Segments whose flags share a bit with mask (0: all); ids ascending into `out` when it has room.
int GetSegmentIds(const AllModuleData& model, std::uint32_t mask, std::span<std::uint8_t> out = {});
int GetSegmentIdsLocked(AllModuleData& model, std::uint32_t mask, std::span<std::uint8_t> out = {});
int GetModuleIds(const AllModuleData& model, int segment, std::uint32_t include, std::uint32_t exclude,
                 std::span<std::uint8_t> out = {});
int GetModuleIdsLocked(AllModuleData& model, int segment, std::uint32_t include, std::uint32_t exclude,
                       std::span<std::uint8_t> out = {});
// The lowest id 5..254 without a module; 0 when none or the segment is missing.
int GetFirstFreeModuleId(AllModuleData& model, int segment);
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
// A module's answer for an item; the I-Port devices are read once its cascades are through.
ItemAnswer ReceiveItem(AllModuleData& model, int segment, int module, int item, std::span<const std::uint8_t> data);
// True for the answer a diagnosis waits for.
bool HandleIPortAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram);
// A request that used up its repeats; true when the module's read state changed.
bool HandleRequestTimeout(AllModuleData& model, int segment, int module, std::uint8_t command, std::uint8_t data0,
                          const Telegram& telegram);
// 0 in step with the project, -1 differs, 1 otherwise (also for a missing module).
int CheckChangeStamp(AllModuleData& model, int segment, int module, std::span<const std::uint8_t, 14> answer,
                     bool store);
// The progress bar of a module view: items and device blocks read, or requests sent while programming.
int GetProgressPercent(AllModuleData& model, int segment, int module);
