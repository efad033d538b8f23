// liveanswers.h — the live values a module reports, stored into and copied out of the locked model.
#pragma once

#include <cstdint>
#include <span>

class AllModuleData;
struct LiveStates;
struct Telegram;

// Telegrams are frames as received (numbers big-endian).
void StoreMeasuredValues(AllModuleData& model, int segment, int module, const Telegram& telegram);
bool GetLiveValueBlock(AllModuleData& model, int segment, int module, std::span<std::uint8_t, 24> out);
void StoreAnalogAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram);
// index 0 or 1; couplers and modules before kFirstWithIndexedValues keep no indexed values.
void StoreIndexedValue(AllModuleData& model, int segment, int module, int index, const Telegram& telegram);
// Byte 7's source code; false when present already, when the list is full or the module missing.
bool AddDetectedSource(AllModuleData& model, int segment, int module, const Telegram& telegram);
bool RemoveDetectedSource(AllModuleData& model, int segment, int module, std::uint8_t code);
void StoreCounterAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram);
bool GetCounterBlockA(AllModuleData& model, int segment, int module, std::span<std::uint32_t, 8> out);
bool GetCounterBlockB(AllModuleData& model, int segment, int module, std::span<std::uint32_t, 8> out);
void StoreScaleAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram);
void StoreOutputStatus(AllModuleData& model, int segment, int module, const Telegram& telegram);
void StoreStatusPair(AllModuleData& model, int segment, int module, const Telegram& telegram);
// A copy for the status windows; false for a missing module.
bool GetLiveStates(AllModuleData& model, int segment, int module, LiveStates& out);
