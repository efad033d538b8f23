// portaccess.h — the T-Port settings and mapping, the I-Port codes and the I-Port devices' versions over the locked model.
#pragma once

#include <cstdint>

#include "database/parameterrecords.h"

class AllModuleData;

bool GetTPortSettings(AllModuleData& model, int segment, int module, TPortSettings& record);
void SetTPortSettings(AllModuleData& model, int segment, int module, const TPortSettings& record);
bool GetIPortCodes(AllModuleData& model, int segment, int module, IPortCodes& record);
void SetIPortCodes(AllModuleData& model, int segment, int module, const IPortCodes& record);
bool GetIPortDeviceVersion(AllModuleData& model, int segment, int module, std::uint8_t type, std::uint8_t& version,
                           std::uint8_t& subVersion);
std::uint32_t GetIPortDeviceKeyMask(AllModuleData& model, int segment, int module, std::uint8_t type);
// The keys the module's I-Port devices use, all devices together: low byte table 7, next byte table 8.
std::uint16_t GetIPortKeyMask(AllModuleData& model, int segment, int module);
bool GetTPortMapping(AllModuleData& model, int segment, int module, TPortMapping& record);
void SetTPortMapping(AllModuleData& model, int segment, int module, const TPortMapping& record);
