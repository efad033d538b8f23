// stepmodeaccess.h — the mains option and the dimming-step bit of the configuration words, and the key commands they adapt.
#pragma once

class AllModuleData;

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
