// iportdevicetransfers.h — a module's I-Port devices over the locked model: their reads, states, fragments and transfers.
#pragma once

#include <cstdint>
#include <span>

#include "database/iport/iporttransferlink.h"

class AllModuleData;
struct ModuleData;

// Functions ending in Unlocked expect the caller to hold the mutex.

// The transfer option word of a request no view waits on.
inline constexpr std::uint32_t kNoTransferOption = 0x10000;
// Asks the module anew for its device list and reads its devices again.
void StartIPortRead(AllModuleData& model, int segment, int module);
// The device's type byte and `state` its state bits 0x300CC; 0 (state 0) for an empty slot,
// 0 without touching `state` for a slot outside 0..4.
int GetIPortDeviceState(AllModuleData& model, int segment, int module, int slot, std::uint32_t& state);
// The same of a module the caller holds under the mutex, for a caller reading many slots at once.
int GetIPortDeviceStateUnlocked(const ModuleData& m, int slot, std::uint32_t& state);
int FindIPortDeviceSlotUnlocked(const AllModuleData& model, int segment, int module, std::uint8_t type);
// The type byte and the device's address bits on the port; 0 and mask 0 for other types.
int GetIPortDeviceAddressMask(AllModuleData& model, int segment, int module, int slot, std::uint8_t& mask);
// The data length of a present device (0 for none) and its fragment count when it has data.
int GetIPortDeviceBlockInfo(AllModuleData& model, int segment, int module, int slot, int& fragmentCount);
// Fragment record: byte 1 device type, byte 2 fragment number from 1, bytes 4..13 data.
void StoreIPortFragment(AllModuleData& model, int segment, int module, std::span<const std::uint8_t, 14> fragment);
bool GetIPortFragment(AllModuleData& model, int segment, int module, std::uint8_t type, int number,
                      std::span<std::uint8_t, 14> out);
// The DALI gateway's answer (kind 2, 6 or 14); its result, 0 when the module has no gateway.
std::uint32_t HandleType178DeviceAnswer(AllModuleData& model, int segment, int module,
                                        std::span<const std::uint8_t> data, int kind);
// Starts the gateway's address scan; false while one runs or without a gateway.
bool StartType178DeviceTransfer(AllModuleData& model, int segment, int module, std::uint32_t callerValue);
void ResetType178DeviceTransfer(AllModuleData& model, int segment, int module);
// Takes a transfer slot and starts reading (kind 2) or writing (3) the device in `deviceSlot`.
// With `first` the first record is composed into it for the caller to send; without, it is
// sent at once. False when no slot is free or the device cannot take the transfer.
bool StartDeviceTransfer(AllModuleData& model, int segment, int module, int deviceSlot, int kind,
                         TransferRecord* first = nullptr);
// A transfer of the first device of `type`, by sub-kind (0 a plain read), with the option
// word the views wait on; the option word goes back to none when nothing could be sent.
bool StartDeviceTransferByType(AllModuleData& model, int segment, int module, std::uint8_t type, int subKind,
                               std::uint32_t option, std::int32_t value);
std::uint32_t GetTransferOptionUnlocked(const AllModuleData& model, int segment, int module);
void ResetTransferOptionUnlocked(AllModuleData& model, int segment, int module);
std::uint32_t TakeTransferOption(AllModuleData& model, int segment, int module);
// Deletes the module's devices of `type` (-1: all); without keepSlot its transfer slot goes too.
void RemoveIPortDevicesUnlocked(AllModuleData& model, int segment, int module, bool keepSlot, int type);
