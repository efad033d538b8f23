// parameteraccess.h — the parameter areas of a module, each converted over the locked model.
#pragma once

#include <cstdint>
#include <string>

#include "database/allmoduledata.h"

// Parameter accessors: each takes the lock, looks the module up and converts one area
// (segment 0 = own segment, 128 = the scratch and template modules). Getters preset their
// record and give false (or 0) for a missing module or unknown items; setters do nothing for a
// missing module and mark what must be programmed.
bool GetOemText(AllModuleData& model, int segment, int module, std::string& utf8);
bool GetFeatureNibble(AllModuleData& model, int segment, int module, std::uint8_t& nibbles);
bool GetConfigWord(AllModuleData& model, int segment, int module, std::uint32_t& word);
void SetConfigWord(AllModuleData& model, int segment, int module, std::uint32_t word);
// Option on = 60 Hz mains. Switching it on is refused (false, nothing changed) while a module
// is too old for it.
bool SetProjectOption(AllModuleData& model, bool sixtyHz);
// The dimming-step bit of the configuration words.
bool AllModulesSupportConfigBit14(AllModuleData& model);
bool HasOpenKeyViewForConfigBit14(AllModuleData& model, int value);
void AdaptKeyCommandsForTargetUnlocked(AllModuleData& model, int segment, int module, int value);
// The key commands aimed at every module whose step bit the value would change, adapted to it;
// the bits themselves stay (the bus side sets them with the modules).
void AdaptKeyCommandsForConfigBit14(AllModuleData& model, int value);
// Segment or module -1: every module. True when a module changed.
bool SetConfigBit14(AllModuleData& model, int segment, int module, int value);
bool GetThresholdRegister(AllModuleData& model, int segment, int module, int reg, ThresholdRegisterRecord& record);
void SetThresholdRegister(AllModuleData& model, int segment, int module, int reg,
                          const ThresholdRegisterRecord& record);
bool GetLamp(AllModuleData& model, int segment, int module, int lamp, LampRecord& record);
void SetLamp(AllModuleData& model, int segment, int module, int lamp, const LampRecord& record);
bool GetSums(AllModuleData& model, int segment, int module, SumsRecord& record);
void SetSums(AllModuleData& model, int segment, int module, const SumsRecord& record);
int CountLightScenes(AllModuleData& model, int segment, int module, int scene);
bool GetLightScene(AllModuleData& model, int segment, int module, int scene, int table, LightSceneRecord& record);
void SetLightScene(AllModuleData& model, int segment, int module, int scene, int table, const LightSceneRecord& record);
bool GetTransponderCode(AllModuleData& model, int segment, int module, int code, TransponderCode& record);
void SetTransponderCode(AllModuleData& model, int segment, int module, int code, const TransponderCode& record);
bool GetStatusReceivers(AllModuleData& model, int segment, int module, StatusReceivers& record);
void SetStatusReceivers(AllModuleData& model, int segment, int module, const StatusReceivers& record);
bool GetSettingsRecord(AllModuleData& model, int segment, int module, SettingsRecord& record);
void SetSettingsRecord(AllModuleData& model, int segment, int module, const SettingsRecord& record);
bool GetCouplerInfo(AllModuleData& model, int segment, int module, CouplerInfo& record);
bool GetTPortSettings(AllModuleData& model, int segment, int module, TPortSettings& record);
void SetTPortSettings(AllModuleData& model, int segment, int module, const TPortSettings& record);
bool SetIPortDevice(AllModuleData& model, int segment, int module, int slot, std::uint8_t type);
bool GetIPortSettings(AllModuleData& model, int segment, int module, IPortSettings& record);
void SetIPortSettings(AllModuleData& model, int segment, int module, const IPortSettings& record);
bool GetIPortCodes(AllModuleData& model, int segment, int module, IPortCodes& record);
void SetIPortCodes(AllModuleData& model, int segment, int module, const IPortCodes& record);
bool GetIPortDeviceVersion(AllModuleData& model, int segment, int module, std::uint8_t type, std::uint8_t& version,
                           std::uint8_t& subVersion);
std::uint32_t GetIPortDeviceKeyMask(AllModuleData& model, int segment, int module, std::uint8_t type);
bool GetPPortConfig(AllModuleData& model, int segment, int module, PPortRecord& record);
void SetPPortConfig(AllModuleData& model, int segment, int module, const PPortRecord& record);
bool GetPortConfig(AllModuleData& model, int segment, int module, PortRecord& record);
void SetPortConfig(AllModuleData& model, int segment, int module, const PortRecord& record);
// Entry 0 and 1 are the key's first and second command, 2k and 2k + 1 those of its k-th link.
bool GetKeyCommand(AllModuleData& model, int segment, int module, int table, int key, int entry, KeyEntry& record);
void SetKeyCommand(AllModuleData& model, int segment, int module, int table, int key, int entry,
                   const KeyEntry& record);
int GetKeyCommands(AllModuleData& model, int segment, int module, int table, int key, KeyCommandList& list);
int SetKeyCommands(AllModuleData& model, int segment, int module, int table, int key, const KeyCommandList& list);
void DeleteKeyCommands(AllModuleData& model, int segment, int module, int table, int key);   // key -1: all eight
int GetKeyTable(AllModuleData& model, int segment, int module, int table, KeyTableLists& lists);
void SetKeyTable(AllModuleData& model, int segment, int module, int table, const KeyTableLists& lists);
// KeyCheck codes: whether the module can take the new commands.
int CheckKeyCommands(AllModuleData& model, int segment, int module, int table, int key, const KeyCommandList& list);
int CheckKeyTable(AllModuleData& model, int segment, int module, int table, const KeyTableLists& lists);
// Points the target list's links at the target module's timed-key slots, so the list can be
// written there, and copies the comments of the key and its entries to the target. With a
// backup list (not -1) the target's comments are first kept for the view's discard.
void CopyKeyCommands(AllModuleData& model, int sourceSegment, int sourceModule, int sourceTable, int sourceKey,
                     const KeyCommandList& source, int targetSegment, int targetModule, int targetTable, int targetKey,
                     KeyCommandList& target, int backupList);
bool ResetTimedKeySlots(AllModuleData& model, int segment, int module);
void FreeTimedKeySlot(AllModuleData& model, int segment, int module, int table, int key);
bool GetTPortMapping(AllModuleData& model, int segment, int module, TPortMapping& record);
void SetTPortMapping(AllModuleData& model, int segment, int module, const TPortMapping& record);
int GetVariables(AllModuleData& model, int segment, int module, VariablesRecord& record);
void SetVariables(AllModuleData& model, int segment, int module, const VariablesRecord& record);
bool GetVariablesOld(AllModuleData& model, int segment, int module, VariablesOldRecord& record);
void SetVariablesOld(AllModuleData& model, int segment, int module, const VariablesOldRecord& record);
bool GetRegulators(AllModuleData& model, int segment, int module, RegulatorRecord& record);
void SetRegulators(AllModuleData& model, int segment, int module, const RegulatorRecord& record);
bool GetSegmentCouplerSettings(AllModuleData& model, int segment, int module, CouplerSettings& record);
void SetSegmentCouplerSettings(AllModuleData& model, int segment, int module, const CouplerSettings& record);
bool GetTimer(AllModuleData& model, int segment, int module, TimerRecord& record);
void SetTimer(AllModuleData& model, int segment, int module, const TimerRecord& record);
bool GetMotorRunTimes(AllModuleData& model, int segment, int module, MotorRunTimes& record);
void SetMotorRunTimes(AllModuleData& model, int segment, int module, const MotorRunTimes& record);
bool GetOutputs(AllModuleData& model, int segment, int module, OutputRecord& record);
void SetOutputs(AllModuleData& model, int segment, int module, const OutputRecord& record);
bool GetOutputExtras(AllModuleData& model, int segment, int module, OutputExtras& record);
void SetOutputExtras(AllModuleData& model, int segment, int module, const OutputExtras& record);
// Carries the template module (128, 1) into the module, area by area; one error box lists the
// areas the module did not take. False, changing nothing, when either module is missing.
bool ApplyTemplate(AllModuleData& model, int segment, int module);
