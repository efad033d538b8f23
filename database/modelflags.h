// modelflags.h — the flag words, item status, id lists and clipboard kind of the locked model.
#pragma once

#include <cstdint>
#include <span>

#include "common/viewkinds.h"

class AllModuleData;
struct ModuleData;

// What the view clipboard holds, one bit each in the model's clipboard-kind mask: the records of
// a view of a kind (the bit of the kind's own number), or a part of a module's keys. The key
// view's kind stands for a whole key; a whole key, a key table and a key entry replace one another.
enum ClipboardKind : int {
    kClipboardWholeKey = kKeyViewKind,
    kClipboardKeyTable = 21,
    kClipboardKeyEntry = 22,
};
static_assert(static_cast<int>(kClipboardKeyTable) > kLastViewKind, "the key parts have bits of their own");
// What a view's copy or cut leaves in the clipboard.
constexpr ClipboardKind ClipboardKindOfView(int viewKind) { return static_cast<ClipboardKind>(viewKind); }

// A missing segment or module gives the empty result and changes nothing. The Unlocked forms and
// the id lists expect the caller to hold the mutex.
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
// The clipboard now holds the kind, beside the view kinds it held before; a part of the keys
// replaces the other parts. A kind that is no view kind and no part of the keys changes nothing
// and is never held.
void SetClipboardKind(AllModuleData& model, ClipboardKind kind);
bool ClipboardHasKind(AllModuleData& model, ClipboardKind kind);
void GetItemData(AllModuleData& model, int segment, int module, int item, std::span<std::uint8_t> out);
std::uint16_t GetItemStatus(AllModuleData& model, int segment, int module, int item, std::uint16_t mask);
// Items first..last; last -1 means first alone.
void SetItemStatusBits(AllModuleData& model, int segment, int module, int first, std::uint16_t bits, int last = -1);
void ClearItemStatusBits(AllModuleData& model, int segment, int module, int first, std::uint16_t bits, int last = -1);
// The request for the item is on its way (module -1: every module of the segment).
void MarkItemRequested(AllModuleData& model, int segment, int module, int item);
void MarkMissingItemsForRead(AllModuleData& model, int segment, int module);
void SetPendingModuleId(AllModuleData& model, int segment, int module, int newId);
// Segments whose flags share a bit with mask (0: all); ids ascending into `out` when it has room.
int GetSegmentIds(const AllModuleData& model, std::uint32_t mask, std::span<std::uint8_t> out = {});
int GetSegmentIdsLocked(AllModuleData& model, std::uint32_t mask, std::span<std::uint8_t> out = {});
int GetModuleIds(const AllModuleData& model, int segment, std::uint32_t include, std::uint32_t exclude,
                 std::span<std::uint8_t> out = {});
int GetModuleIdsLocked(AllModuleData& model, int segment, std::uint32_t include, std::uint32_t exclude,
                       std::span<std::uint8_t> out = {});
// Whether a module of the segment is being read or programmed, asked of the modules themselves.
bool SegmentHasBusyModules(AllModuleData& model, int segment);
// Segments searched, or with a module being read or programmed, asked the same way.
int CountBusySegments(AllModuleData& model);
// The lowest id 5..254 without a module; 0 when none or the segment is missing.
int GetFirstFreeModuleId(AllModuleData& model, int segment);
