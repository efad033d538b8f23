// moduleinfoaccess.h — the module's OEM text, coupler information, settings record and segment-coupler settings.
#pragma once

#include <string>

#include "database/allmoduledata.h"

bool GetOemText(AllModuleData& model, int segment, int module, std::string& utf8);
void SetSettingsRecord(AllModuleData& model, int segment, int module, const SettingsRecord& record);
bool GetCouplerInfo(AllModuleData& model, int segment, int module, CouplerInfo& record);
void SetSegmentCouplerSettings(AllModuleData& model, int segment, int module, const CouplerSettings& record);
