// indicatoraccess.h — the setters of the lamps, sums, timer, transponder codes and status receivers of a regular module.
#pragma once

#include "database/allmoduledata.h"

void SetLamp(AllModuleData& model, int segment, int module, int lamp, const LampRecord& record);
void SetSums(AllModuleData& model, int segment, int module, const SumsRecord& record);
void SetTransponderCode(AllModuleData& model, int segment, int module, int code, const TransponderCode& record);
void SetStatusReceivers(AllModuleData& model, int segment, int module, const StatusReceivers& record);
void SetTimer(AllModuleData& model, int segment, int module, const TimerRecord& record);
