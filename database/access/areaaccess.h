// areaaccess.h — the locked accessors that hand a parameter area to the module's own conversion.
#pragma once

#include <cstdint>

#include "database/moduleareas.h"

// Gives callers a module's parameter areas as plain values and records, so they need not touch the
// raw item bytes. A module is addressed by segment and module number, and some areas take a
// further index for the register, lamp, code or slot. Getters fill an object that the caller owns
// and return a result to check before using it. Apart from the I-port device call the setters
// return nothing, so a caller gets no sign when a write was turned down.
class AllModuleData;

bool GetFeatureNibble(AllModuleData& model, int segment, int module, std::uint8_t& nibbles);
bool GetConfigWord(AllModuleData& model, int segment, int module, std::uint32_t& word);
void SetConfigWord(AllModuleData& model, int segment, int module, std::uint32_t word);
bool GetThresholdRegister(AllModuleData& model, int segment, int module, int reg, ThresholdRegisterRecord& record);
void SetThresholdRegister(AllModuleData& model, int segment, int module, int reg,
                          const ThresholdRegisterRecord& record);
bool GetLamp(AllModuleData& model, int segment, int module, int lamp, LampRecord& record);
// Accepts lamps 0 to 11; another index returns before the module is looked up, and nothing is
// written.
void SetLamp(AllModuleData& model, int segment, int module, int lamp, const LampRecord& record);
bool GetSums(AllModuleData& model, int segment, int module, SumsRecord& record);
// Takes only as many sums from the record as the module's identity reports; later entries in the
// record are ignored.
void SetSums(AllModuleData& model, int segment, int module, const SumsRecord& record);
bool GetTransponderCode(AllModuleData& model, int segment, int module, int code, TransponderCode& record);
// Accepts codes 0 to 15. A write touches the code's own bytes and also its bit in an enable word
// that all sixteen codes share.
void SetTransponderCode(AllModuleData& model, int segment, int module, int code, const TransponderCode& record);
bool GetStatusReceivers(AllModuleData& model, int segment, int module, StatusReceivers& record);
void SetStatusReceivers(AllModuleData& model, int segment, int module, const StatusReceivers& record);
bool GetSettingsRecord(AllModuleData& model, int segment, int module, SettingsRecord& record);
void SetSettingsRecord(AllModuleData& model, int segment, int module, const SettingsRecord& record);
// The one setter here with a result, so test it instead of assuming the device was set.
bool SetIPortDevice(AllModuleData& model, int segment, int module, int slot, std::uint8_t type);
bool GetIPortSettings(AllModuleData& model, int segment, int module, IPortSettings& record);
void SetIPortSettings(AllModuleData& model, int segment, int module, const IPortSettings& record);
bool GetPPortConfig(AllModuleData& model, int segment, int module, PPortRecord& record);
void SetPPortConfig(AllModuleData& model, int segment, int module, const PPortRecord& record);
bool GetPortConfig(AllModuleData& model, int segment, int module, PortRecord& record);
void SetPortConfig(AllModuleData& model, int segment, int module, const PortRecord& record);
// Returns an int where the other getters return bool.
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
bool GetOutputs(AllModuleData& model, int segment, int module, OutputRecord& record);
void SetOutputs(AllModuleData& model, int segment, int module, const OutputRecord& record);
