// outputextrasaccess.h — the motors' run times and the outputs' extra settings over the locked model.
#pragma once

#include "database/parameterrecords.h"

class AllModuleData;

bool GetMotorRunTimes(AllModuleData& model, int segment, int module, MotorRunTimes& record);
void SetMotorRunTimes(AllModuleData& model, int segment, int module, const MotorRunTimes& record);
bool GetOutputExtras(AllModuleData& model, int segment, int module, OutputExtras& record);
void SetOutputExtras(AllModuleData& model, int segment, int module, const OutputExtras& record);
