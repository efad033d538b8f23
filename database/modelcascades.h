// modelcascades.h — the read cascades' steps over the locked model: transponders, keys, items, light scenes, the T-Port.
#pragma once

class AllModuleData;

// The read cascades' steps; those that may end a cascade start the I-Port device read after
// releasing the mutex.
void UpdateTransponderCascade(AllModuleData& model, int segment, int module);
int NextTransponderRequest(AllModuleData& model, int segment, int module);
bool NextKeyRequest(AllModuleData& model, int segment, int module, int& tableCode, int& keyCode, bool prepare);
bool NextItemRequest(AllModuleData& model, int segment, int module, int first, int last, int& parameter);
bool UpdateLightSceneCascade(AllModuleData& model, int segment, int module);
bool NextLightSceneRequest(AllModuleData& model, int segment, int module, int& table, int& scene);
bool UpdateTPortCascade(AllModuleData& model, int segment, int module);
