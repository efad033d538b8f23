// moduleinfoaccess.h — the module's OEM text and the coupler information.
#pragma once

#include <string>

#include "database/parameterrecords.h"

class AllModuleData;

bool GetOemText(AllModuleData& model, int segment, int module, std::string& utf8);
bool GetCouplerInfo(AllModuleData& model, int segment, int module, CouplerInfo& record);
