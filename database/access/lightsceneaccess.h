// lightsceneaccess.h — the light scenes of a module over the locked model.
#pragma once

#include "database/parameterrecords.h"

class AllModuleData;

int CountLightScenes(AllModuleData& model, int segment, int module, int scene);
bool GetLightScene(AllModuleData& model, int segment, int module, int scene, int table, LightSceneRecord& record);
void SetLightScene(AllModuleData& model, int segment, int module, int scene, int table, const LightSceneRecord& record);
